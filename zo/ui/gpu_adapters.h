#pragma once
// Graphics adapters and what they can do: the description of an enumerated
// adapter, its capability record, the remembered identity of a chosen adapter,
// and the searches that find it again.
//
// The requirement sentences and the summary speak in Direct3D terms (feature
// level, shader model, binding tier, root signature); on the Metal-style
// software device the values behind them come from its GPU families.
//
// Everything here is a value or a free function over values; any thread.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zo::gpu {

enum class AdapterKind : uint8_t {
  Discrete = 0,
  Integrated = 1,
  Software = 2,
};

enum class VideoCodec : uint8_t {
  H264 = 0,
  Hevc8 = 1,
  Hevc10 = 2,
  Av1_8 = 3,
  Av1_10 = 4,
  Vp9_8 = 5,
  Vp9_10 = 6,
  Mpeg2 = 7,
  Vc1 = 8,
};

/// "Discrete", "Integrated", "Software", else "Unknown".
const char* ToString(AdapterKind kind);
/// "H264", "HEVC 8-bit", ..., else "Unknown".
const char* ToString(VideoCodec codec);

/// An enumerated adapter. Unknown PCI parts are -1; a location is valid when
/// bus <= 255, device <= 31 and function <= 7 (compared unsigned).
struct AdapterDescription {
  int32_t index = -1;
  std::string name;
  AdapterKind kind = static_cast<AdapterKind>(3);
  uint32_t vendorId = 0;
  uint32_t deviceId = 0;
  std::string driverVersion;
  uint64_t dedicatedMemory = 0;
  uint64_t sharedMemory = 0;
  uint64_t registryId = 0;
  uint32_t drmMajor = 0;
  uint32_t drmMinor = 0;
  int32_t pciBus = -1;
  int32_t pciDevice = -1;
  int32_t pciFunction = -1;
  uint32_t subsystemId = 0;
  uint32_t revision = 0;
  /// A larger count makes the adapter the preferred one among duplicates.
  uint32_t weightHint = 0;
  bool remote = false;  ///< not read on this platform
};

/// True when the three parts form a valid PCI location.
bool IsValidPciLocation(int32_t bus, int32_t device, int32_t function);

/// An adapter's description followed by what it can do.
struct GpuCapabilities : AdapterDescription {
  uint32_t featureLevelMajor = 0;
  uint32_t featureLevelMinor = 0;
  uint32_t shaderModelMajor = 0;
  uint32_t shaderModelMinor = 0;
  uint32_t bindingTier = 0;
  bool rootSignature11 = false;
  bool computeQueues = false;
  bool typedLoads = false;
  uint32_t maxSamplerTables = 0;
  uint32_t maxViewTables = 0;
  bool conservativeRaster = false;
  bool viewInstancing = false;
  uint32_t copyQueueCount = 0;
  uint32_t videoQueueCount = 0;
  bool meshShaders = false;
  uint32_t maxTextureDimension = 0;
  bool unifiedMemory = false;  ///< printed as "UMA"
  bool cacheCoherentUnifiedMemory = false;
  bool tearingSupported = false;
  std::vector<VideoCodec> decodeCodecs;
  std::vector<VideoCodec> encodeCodecs;
  uint64_t reservedMask = 0;
  /// False when the system's graphics runtime is in use.
  bool ownRuntime = false;

  bool SupportsDecode(VideoCodec codec) const;
  bool SupportsEncode(VideoCodec codec) const;
  /// One line: name (kind), driver, feature level, shader model, binding tier,
  /// and the UMA and system-runtime suffixes.
  std::string Summary() const;
  /// One sentence per unmet minimum requirement of the GPU runtime.
  std::vector<std::string> UnmetRequirements() const;
};

/// What is remembered of a chosen adapter.
struct AdapterIdentity {
  uint64_t registryId = 0;
  std::string name;
  uint32_t vendorId = 0;
  uint32_t deviceId = 0;
  uint32_t subsystemId = 0;
  uint32_t revision = 0;
  int32_t pciBus = -1;
  int32_t pciDevice = -1;
  int32_t pciFunction = -1;
};

/// The identity of `adapter`; an invalid PCI location becomes (-1, -1, -1).
AdapterIdentity IdentityOf(const AdapterDescription& adapter);
/// The index of the remembered adapter in `adapters`, -1 when not found;
/// software adapters are never returned.
int64_t FindAdapter(const std::vector<AdapterDescription>& adapters, const AdapterIdentity& identity);
/// The adapter to use when the user chose none: the first that is not a
/// software adapter, -1 when there is none. The identifiers and the preferred
/// kind do not change the choice on this platform.
int64_t AutomaticAdapter(const std::vector<AdapterDescription>& adapters, std::span<const uint32_t> ids,
                         AdapterKind preferred);

/// Whether an environment value of ZO_GPU_ALLOW_WARP counts as set: present
/// and starting with "1".
bool SoftwareAdapterSwitchSet(const char* value);

}  // namespace zo::gpu
