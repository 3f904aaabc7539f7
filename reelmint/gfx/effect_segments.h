#pragma once
// Cutting a layer's effect stack into ordered segments and packing their GPU
// effect records.
//
// Some effects need the finished pixels of everything before them (blurs,
// neighbourhood reads, warps) or a pass or plate of their own, so a stack
// cannot run as one dispatch. Every layer's stack is cut into segments that
// run in order in the layer's own pixel space; the last one is applied by the
// layer kernel while the layer is placed. Records of one frame go into one
// byte vector: every group (a segment or an output record) starts on a
// 256-byte boundary and holds 1344-byte records; at most 512 records (blur
// and stylised passes count as one each) fit in a frame.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "reelmint/gfx/composite_request.h"

namespace zo::platform {
class SoftGpuTexture;
}

namespace rmt::gfx {

struct HeldBackdropEntry;

/// Bytes of the constant block of a stylised pass: the frame size (two
/// uint32), the Mix (float), one padding float and the 128 parameter slots.
inline constexpr std::size_t kStylisedPassConstantBytes = 528;
/// Bytes of the particle constant block: eleven four-component vectors (the
/// first of uint32) and a 16-sample colour ramp.
inline constexpr std::size_t kParticleConstantBytes = 432;
/// Particles a segment draws at most.
inline constexpr std::uint32_t kMaxParticleInstances = 4000;

/// Which stylised pass follows a segment's records.
enum class StylisedPass : std::uint8_t {
  kNone,
  kAnalogTv,       // kind 48
  kAnalogFinish,   // kind 49
  kReceiver,       // kind 50
  kChromaticZoom,  // kind 51
  kPictureTube,    // kind 52
  kSwirlBokeh,     // kind 53
};

/// One segment of a layer's effect stack. Offsets address the frame's record
/// bytes; the plate texture is retained by the segment.
struct EffectSegment {
  std::uint64_t recordOffset = 0;
  std::int32_t recordCount = 0;
  bool needsLookPyramid = false;
  float pyramidThreshold = -1.0f;
  bool blur = false;
  float blurRadius = 0.0f;
  bool blurTransparentOutside = false;
  float blurMix = 0.0f;
  StylisedPass stylised = StylisedPass::kNone;
  alignas(16) std::array<std::uint8_t, kStylisedPassConstantBytes> passConstants{};
  HeldBackdropEntry* heldEntry = nullptr;
  std::uint64_t plateRecordOffset = 0;
  std::array<std::uint32_t, 2> plateSize{0, 0};
  bool heldPlateDrawn = false;
  std::shared_ptr<zo::platform::SoftGpuTexture> plateTexture;
  bool drawPlate = false;
  bool heldOverlayStyle = false;
  bool backdropOnly = true;
  bool hasParticles = false;
  alignas(16) std::array<std::uint8_t, kParticleConstantBytes> particleConstants{};
  std::uint32_t particleInstances = 0;
  std::int32_t particleBlend = 0;
};

/// A Backdrop plate the record builder leased. `texture` is null on failure.
struct LeasedBackdropPlate {
  std::shared_ptr<zo::platform::SoftGpuTexture> texture;
  HeldBackdropEntry* held = nullptr;  ///< the held cache entry; null for an animated plate
  bool alreadyDrawn = false;          ///< a held plate whose content is already in the cache
};

/// Where the record builder leases Backdrop plates (the compositor's plate
/// caches). A failed lease sets the compositor's last error itself, or not.
class BackdropPlateSource {
 public:
  virtual ~BackdropPlateSource() = default;
  virtual LeasedBackdropPlate AcquireHeld(const CompositeEffect& effect, std::uint32_t width, std::uint32_t height,
                                          CompositeBlendSpace space) = 0;
  virtual LeasedBackdropPlate AcquireAnimated(std::uint32_t width, std::uint32_t height, std::uint32_t divisor) = 0;
};

enum class SegmentStatus {
  kOk,
  kRecordLimit,   ///< the frame would exceed 512 records
  kPlateFailed,   ///< a Backdrop plate could not be leased
};

/// The Backdrop plate divisor (1, 2 or 4) for a layer of `width` × `height`.
std::uint32_t BackdropPlateDivisor(const CompositeEffect& effect, std::uint32_t width, std::uint32_t height);

/// Writes the particle constant block of a Particles effect.
void FillParticleConstants(const CompositeEffect& effect, std::uint32_t width, std::uint32_t height,
                           std::span<std::uint8_t, kParticleConstantBytes> block);

/// The record bytes of one frame and the running record count.
class EffectRecordWriter {
 public:
  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
  std::uint32_t RecordCount() const { return records_; }

  /// Builds the records of `effects` for a layer of `width` × `height` (each
  /// taken as at least 1) into `*segment`, which it resets first.
  SegmentStatus BuildSegment(std::span<const CompositeEffect> effects, std::uint32_t width, std::uint32_t height,
                             CompositeBlendSpace space, BackdropPlateSource& plates, EffectSegment* segment);

  /// Counts a blur or stylised pass against the limit; false when full.
  bool ReservePass();

  /// Zeroes parameter slot `slot` of the record at `recordOffset`.
  void ClearSlot(std::uint64_t recordOffset, int slot);

  /// Appends one output record group; false when 512 records already exist.
  struct OutputRecord {
    std::uint64_t offset = 0;
    bool needsLookPyramid = false;
  };
  bool AppendOutputRecord(const CompositeEffect& effect, std::uint32_t type, OutputRecord* record);

 private:
  std::uint64_t StartGroup(std::uint32_t records);

  std::vector<std::uint8_t> bytes_;
  std::uint32_t records_ = 0;
};

/// Cuts `layer`'s stack into segments appended to `*segments`.
SegmentStatus CutLayerSegments(const CompositeLayer& layer, CompositeBlendSpace space, EffectRecordWriter& writer,
                               BackdropPlateSource& plates, std::vector<EffectSegment>* segments);

/// The output colour records of a request, each in a group of its own.
struct OutputRecords {
  bool toneMap = false;
  std::uint64_t toneMapOffset = 0;
  bool look = false;
  std::uint64_t lookOffset = 0;
  bool lookNeedsPyramid = false;
  bool sdrConform = false;
  std::uint64_t sdrConformOffset = 0;

  bool Any() const { return toneMap || look || sdrConform; }
};

/// Appends the enabled output records; false when one does not fit.
bool AppendOutputRecords(const CompositeRequest& request, EffectRecordWriter& writer, OutputRecords* records);

}  // namespace rmt::gfx
