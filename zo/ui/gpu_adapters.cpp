#include "zo/ui/gpu_adapters.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>

#include "zo/platform/soft_gpu_device.h"
#include "zo/ui/gpu_capabilities_fill.h"
#include "zo/ui/gpu_platform.h"

namespace zo::gpu {
namespace {

// GPU families as the device names them.
constexpr uint32_t kFamilyApple3 = 1003;
constexpr uint32_t kFamilyApple6 = 1006;
constexpr uint32_t kFamilyApple7 = 1007;
constexpr uint32_t kFamilyMac2 = 2002;

bool Compatible(uint32_t a, uint32_t b) { return a == 0 || b == 0 || a == b; }

bool HasValidLocation(const AdapterDescription& a) {
  return IsValidPciLocation(a.pciBus, a.pciDevice, a.pciFunction);
}

bool HasValidLocation(const AdapterIdentity& a) { return IsValidPciLocation(a.pciBus, a.pciDevice, a.pciFunction); }

bool SameLocation(const AdapterDescription& a, const AdapterIdentity& b) {
  return a.pciBus == b.pciBus && a.pciDevice == b.pciDevice && a.pciFunction == b.pciFunction;
}

bool MatchesIds(const AdapterDescription& a, const AdapterIdentity& id) {
  return a.vendorId == id.vendorId && a.deviceId == id.deviceId && Compatible(a.subsystemId, id.subsystemId) &&
         Compatible(a.revision, id.revision);
}

std::atomic<bool>& SoftwareSetting() {
  static std::atomic<bool> allowed{false};
  return allowed;
}

}  // namespace

const char* ToString(AdapterKind kind) {
  switch (kind) {
    case AdapterKind::Discrete:
      return "Discrete";
    case AdapterKind::Integrated:
      return "Integrated";
    case AdapterKind::Software:
      return "Software";
  }
  return "Unknown";
}

const char* ToString(VideoCodec codec) {
  switch (codec) {
    case VideoCodec::H264:
      return "H264";
    case VideoCodec::Hevc8:
      return "HEVC 8-bit";
    case VideoCodec::Hevc10:
      return "HEVC 10-bit";
    case VideoCodec::Av1_8:
      return "AV1 8-bit";
    case VideoCodec::Av1_10:
      return "AV1 10-bit";
    case VideoCodec::Vp9_8:
      return "VP9 8-bit";
    case VideoCodec::Vp9_10:
      return "VP9 10-bit";
    case VideoCodec::Mpeg2:
      return "MPEG-2";
    case VideoCodec::Vc1:
      return "VC-1";
  }
  return "Unknown";
}

bool IsValidPciLocation(int32_t bus, int32_t device, int32_t function) {
  return static_cast<uint32_t>(bus) <= 255 && static_cast<uint32_t>(device) <= 31 &&
         static_cast<uint32_t>(function) <= 7;
}

bool GpuCapabilities::SupportsDecode(VideoCodec codec) const {
  return std::find(decodeCodecs.begin(), decodeCodecs.end(), codec) != decodeCodecs.end();
}

bool GpuCapabilities::SupportsEncode(VideoCodec codec) const {
  return std::find(encodeCodecs.begin(), encodeCodecs.end(), codec) != encodeCodecs.end();
}

std::string GpuCapabilities::Summary() const {
  std::string line = name;
  line += " (";
  line += ToString(kind);
  line += "), driver ";
  line += driverVersion.empty() ? std::string("unknown") : driverVersion;
  line += ", FL " + std::to_string(featureLevelMajor) + "_" + std::to_string(featureLevelMinor);
  line += ", SM " + std::to_string(shaderModelMajor) + "." + std::to_string(shaderModelMinor);
  line += ", binding tier " + std::to_string(bindingTier);
  if (unifiedMemory) line += ", UMA";
  if (!ownRuntime) line += ", system D3D12 runtime";
  return line;
}

std::vector<std::string> GpuCapabilities::UnmetRequirements() const {
  std::vector<std::string> unmet;
  if (featureLevelMajor <= 11) {
    unmet.push_back("Direct3D feature level 12_0 is required; this adapter reports " +
                    std::to_string(featureLevelMajor) + "_" + std::to_string(featureLevelMinor) + ".");
  }
  if (shaderModelMajor < 6 || (shaderModelMajor == 6 && shaderModelMinor <= 5)) {
    unmet.push_back("Shader Model 6.6 is required; this adapter reports " + std::to_string(shaderModelMajor) + "." +
                    std::to_string(shaderModelMinor) + ".");
  }
  if (bindingTier <= 1) {
    unmet.push_back("Resource Binding Tier 2 is required; this adapter reports tier " + std::to_string(bindingTier) +
                    ".");
  }
  if (!rootSignature11) unmet.push_back("Root Signature 1.1 is required and is not supported.");
  return unmet;
}

AdapterIdentity IdentityOf(const AdapterDescription& a) {
  AdapterIdentity id;
  id.registryId = a.registryId;
  id.name = a.name;
  id.vendorId = a.vendorId;
  id.deviceId = a.deviceId;
  id.subsystemId = a.subsystemId;
  id.revision = a.revision;
  if (HasValidLocation(a)) {
    id.pciBus = a.pciBus;
    id.pciDevice = a.pciDevice;
    id.pciFunction = a.pciFunction;
  }
  return id;
}

int64_t FindAdapter(const std::vector<AdapterDescription>& adapters, const AdapterIdentity& id) {
  const bool hasIds = id.vendorId != 0 || id.deviceId != 0;
  const bool searchable = hasIds || !id.name.empty();
  const auto usable = [](const AdapterDescription& a) { return a.kind != AdapterKind::Software; };

  if (id.registryId != 0) {
    int64_t first = -1;
    for (size_t i = 0; i < adapters.size(); ++i) {
      if (usable(adapters[i]) && adapters[i].registryId == id.registryId) {
        first = static_cast<int64_t>(i);
        break;
      }
    }
    if (!searchable) return first;
    if (first >= 0) {
      const AdapterDescription& a = adapters[static_cast<size_t>(first)];
      const bool confirmed = hasIds ? MatchesIds(a, id) : (!a.name.empty() && a.name == id.name);
      if (confirmed) {
        const bool bothValid = HasValidLocation(a) && HasValidLocation(id);
        if (!bothValid || SameLocation(a, id)) return first;
      }
    }
  }

  if (!searchable) return -1;
  std::vector<size_t> candidates;
  for (size_t i = 0; i < adapters.size(); ++i) {
    const AdapterDescription& a = adapters[i];
    if (!usable(a)) continue;
    if (hasIds ? MatchesIds(a, id) : a.name == id.name) candidates.push_back(i);
  }
  if (HasValidLocation(id)) {
    for (size_t i : candidates) {
      if (HasValidLocation(adapters[i]) && SameLocation(adapters[i], id)) return static_cast<int64_t>(i);
    }
  }
  return candidates.empty() ? -1 : static_cast<int64_t>(candidates.front());
}

int64_t AutomaticAdapter(const std::vector<AdapterDescription>& adapters, std::span<const uint32_t>, AdapterKind) {
  for (size_t i = 0; i < adapters.size(); ++i) {
    if (adapters[i].kind != AdapterKind::Software) return static_cast<int64_t>(i);
  }
  return -1;
}

bool SoftwareAdapterSwitchSet(const char* value) { return value != nullptr && value[0] == '1'; }

void FillCapabilities(const zo::platform::SoftGpuDevice& device, GpuCapabilities& caps) {
  const bool apple7 = device.SupportsFamily(kFamilyApple7);
  caps.name = device.Name();
  caps.kind = AdapterKind::Integrated;
  caps.registryId = device.RegistryId();
  if (device.HasUnifiedMemory()) {
    caps.sharedMemory = device.RecommendedMaxWorkingSetSize();
  } else {
    caps.dedicatedMemory = device.RecommendedMaxWorkingSetSize();
  }
  caps.featureLevelMajor = apple7 ? 12 : 11;
  caps.featureLevelMinor = 0;
  caps.shaderModelMajor = 6;
  caps.shaderModelMinor = apple7 ? 6 : 0;
  caps.bindingTier = apple7 ? 3 : 1;
  caps.rootSignature11 = apple7;
  caps.computeQueues = true;
  caps.typedLoads = apple7;
  caps.maxSamplerTables = apple7 ? 32 : 0;
  caps.maxViewTables = apple7 ? 32 : 0;
  caps.conservativeRaster = apple7;
  caps.viewInstancing = apple7;
  caps.copyQueueCount = 2;
  caps.videoQueueCount = device.SupportsFamily(kFamilyApple6) ? 2 : 0;
  caps.meshShaders = apple7;
  caps.maxTextureDimension =
      device.SupportsFamily(kFamilyApple3) || device.SupportsFamily(kFamilyMac2) ? 16384 : 8192;
  caps.unifiedMemory = device.HasUnifiedMemory();
  caps.cacheCoherentUnifiedMemory = device.HasUnifiedMemory();
  caps.tearingSupported = false;
  caps.ownRuntime = true;
}

std::vector<AdapterDescription> GpuPlatform::EnumerateAdapters() {
  std::vector<AdapterDescription> adapters;
  const auto device = zo::platform::SoftGpuSystemDefaultDevice();
  if (!device) return adapters;
  GpuCapabilities caps;
  FillCapabilities(*device, caps);
  caps.index = 0;
  adapters.push_back(static_cast<const AdapterDescription&>(caps));
  return adapters;
}

bool GpuPlatform::SoftwareAdapterAllowed() {
  static const bool environment = SoftwareAdapterSwitchSet(std::getenv("ZO_GPU_ALLOW_WARP"));
  return environment || SoftwareSetting().load();
}

void GpuPlatform::SetSoftwareAdapterAllowed(bool allowed) { SoftwareSetting().store(allowed); }

}  // namespace zo::gpu
