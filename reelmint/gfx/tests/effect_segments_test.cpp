#include "reelmint/gfx/effect_segments.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "shaders/compositor/compositor_constants.h"
#include "zo/platform/soft_gpu_device.h"
#include "zo/platform/soft_gpu_resources.h"

namespace rmt::gfx {
namespace {

using shaders::compositor::MetalEffect;

// Records every lease and hands out real (tiny) textures unless told to fail.
class FakePlates : public BackdropPlateSource {
 public:
  FakePlates() : device_(zo::platform::SoftGpuDevice::Create()) {}

  LeasedBackdropPlate AcquireHeld(const CompositeEffect&, std::uint32_t width, std::uint32_t height,
                                  CompositeBlendSpace) override {
    calls.push_back("held " + std::to_string(width) + "x" + std::to_string(height));
    if (fail) return {};
    return {Texture(), heldEntry, heldAlreadyDrawn};
  }
  LeasedBackdropPlate AcquireAnimated(std::uint32_t width, std::uint32_t height, std::uint32_t divisor) override {
    calls.push_back("animated " + std::to_string(width) + "x" + std::to_string(height) + "/" +
                    std::to_string(divisor));
    if (fail) return {};
    return {Texture(), nullptr, false};
  }

  std::vector<std::string> calls;
  bool fail = false;
  bool heldAlreadyDrawn = false;
  HeldBackdropEntry* heldEntry = reinterpret_cast<HeldBackdropEntry*>(&calls);

 private:
  std::shared_ptr<zo::platform::SoftGpuTexture> Texture() {
    zo::platform::SoftGpuTextureDescriptor d;
    d.pixelFormat = zo::platform::SoftGpuPixelFormat::kRgba16Float;
    return device_->NewTexture(d);
  }
  std::shared_ptr<zo::platform::SoftGpuDevice> device_;
};

CompositeEffect Effect(std::uint32_t kind, std::vector<std::pair<int, float>> slots = {}) {
  CompositeEffect e;
  e.kind = kind;
  e.parameters[CompositeEffect::kMixSlot] = 100.0f;
  for (auto [slot, value] : slots) e.parameters[static_cast<std::size_t>(slot)] = value;
  return e;
}

CompositeLayer Layer(std::vector<CompositeEffect> effects, int w = 64, int h = 32) {
  CompositeLayer layer;
  layer.sourceWidth = w;
  layer.sourceHeight = h;
  layer.effects = std::move(effects);
  return layer;
}

const MetalEffect& Record(const EffectRecordWriter& writer, std::uint64_t offset, int index = 0) {
  return *reinterpret_cast<const MetalEffect*>(writer.Bytes().data() + offset + sizeof(MetalEffect) * index);
}

// "n" a segment of n records, "n+b" with a blur pass, "n+s" with a stylised pass.
std::string Shape(const std::vector<EffectSegment>& segments) {
  std::string out;
  for (const EffectSegment& s : segments) {
    if (!out.empty()) out += ' ';
    out += std::to_string(s.recordCount);
    if (s.blur) out += "+b";
    if (s.stylised != StylisedPass::kNone) out += "+s";
  }
  return out;
}

TEST(EffectSegmentsTest, CutsStacksWhereEffectsNeedFinishedPixels) {
  constexpr std::uint32_t kBrightness = 2, kColorAdjust = 3, kSharpen = 7, kVhs = 20;
  struct Case {
    const char* name;
    std::vector<CompositeEffect> effects;
    const char* shape;
  };
  const std::vector<Case> cases = {
      {"empty stack", {}, "0"},
      {"fusable effects", {Effect(kBrightness), Effect(kColorAdjust), Effect(12)}, "3"},
      {"blur in the middle", {Effect(kColorAdjust), Effect(1), Effect(kColorAdjust)}, "1+b 1"},
      {"blur first", {Effect(1)}, "0+b 0"},
      {"transform first", {Effect(0), Effect(kColorAdjust)}, "1 1"},
      {"transform last", {Effect(kColorAdjust), Effect(0)}, "1 1"},
      {"key without choke fuses", {Effect(kColorAdjust), Effect(4, {{4, 0.0f}})}, "2"},
      {"key with choke cuts", {Effect(kColorAdjust), Effect(4, {{4, 10.0f}})}, "1 1"},
      {"backdrop style 36 fuses", {Effect(kColorAdjust), Effect(14, {{0, 36.0f}})}, "2"},
      {"backdrop style 37 cuts", {Effect(kColorAdjust), Effect(14, {{0, 37.0f}})}, "1 1"},
      {"particle plate last", {Effect(kColorAdjust), Effect(13)}, "2 0"},
      {"particle plate in the middle", {Effect(13), Effect(kColorAdjust)}, "1 1"},
      {"neighbourhood effects", {Effect(kColorAdjust), Effect(kSharpen), Effect(kVhs)}, "1 1 1"},
      {"stylised pass", {Effect(kColorAdjust), Effect(51), Effect(kColorAdjust)}, "1+s 1"},
      {"aperture is not a record", {Effect(kColorAdjust), Effect(47), Effect(kColorAdjust)}, "2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlates plates;
    EffectRecordWriter writer;
    std::vector<EffectSegment> segments;
    ASSERT_EQ(CutLayerSegments(Layer(c.effects), CompositeBlendSpace::kLinear, writer, plates, &segments),
              SegmentStatus::kOk);
    EXPECT_EQ(Shape(segments), c.shape);
    const EffectSegment& last = segments.back();
    EXPECT_FALSE(last.blur);
    EXPECT_EQ(last.stylised, StylisedPass::kNone);
  }
}

TEST(EffectSegmentsTest, GroupsStartOnBoundariesAndCarryKindsAndSlots) {
  FakePlates plates;
  EffectRecordWriter writer;
  std::vector<EffectSegment> segments;
  auto blur = Effect(1, {{0, 12.0f}, {1, 0.5f}, {94, 150.0f}});
  ASSERT_EQ(CutLayerSegments(Layer({Effect(3, {{5, 0.25f}}), blur, Effect(2)}), CompositeBlendSpace::kLinear, writer,
                             plates, &segments),
            SegmentStatus::kOk);
  ASSERT_EQ(segments.size(), 2u);
  EXPECT_EQ(segments[0].recordOffset, 0u);
  EXPECT_EQ(segments[1].recordOffset, 1536u);  // 1344 rounded up to 256
  EXPECT_EQ(writer.Bytes().size(), 1536u + 1344u);
  EXPECT_EQ(writer.RecordCount(), 3u);  // two records and the blur pass
  EXPECT_EQ(Record(writer, 0).header[0], 3u);
  EXPECT_EQ(Record(writer, 0).parameters[1][1], 0.25f);
  EXPECT_EQ(Record(writer, 1536).header[0], 2u);
  EXPECT_TRUE(segments[0].blur);
  EXPECT_EQ(segments[0].blurRadius, 12.0f);
  EXPECT_TRUE(segments[0].blurTransparentOutside);
  EXPECT_EQ(segments[0].blurMix, 1.0f);
  EXPECT_FALSE(segments[0].backdropOnly);
  EXPECT_TRUE(std::all_of(writer.Bytes().begin() + 1344, writer.Bytes().begin() + 1536,
                          [](std::uint8_t b) { return b == 0; }));
}

TEST(EffectSegmentsTest, FirstBackdropOwnsThePlateAndLaterOnesDrawInline) {
  FakePlates plates;
  EffectRecordWriter writer;
  std::vector<EffectSegment> segments;
  auto held = Effect(14, {{0, 25.0f}, {95, 1.0f}});
  auto inline_ = Effect(14, {{0, 3.0f}});
  ASSERT_EQ(CutLayerSegments(Layer({Effect(0), held, inline_}, 100, 51), CompositeBlendSpace::kGamma, writer, plates,
                             &segments),
            SegmentStatus::kOk);
  ASSERT_EQ(segments.size(), 2u);
  const EffectSegment& s = segments[1];
  EXPECT_TRUE(s.backdropOnly);
  EXPECT_EQ(plates.calls, std::vector<std::string>{"held 100x51"});  // style 25: divisor 1
  const MetalEffect& owner = Record(writer, s.recordOffset, 0);
  const MetalEffect& second = Record(writer, s.recordOffset, 1);
  EXPECT_EQ(owner.header[1], 1u);
  EXPECT_EQ(owner.header[2], 1u);
  EXPECT_EQ(owner.header[3], 1u);  // gamma blend space
  EXPECT_EQ(second.header[2], 0u);
  EXPECT_EQ(second.header[3], 0u);
  EXPECT_EQ(s.plateRecordOffset, s.recordOffset);
  EXPECT_TRUE(s.heldOverlayStyle);
  EXPECT_TRUE(s.drawPlate);
  EXPECT_TRUE(s.heldPlateDrawn);
  EXPECT_EQ(s.heldEntry, plates.heldEntry);
  EXPECT_NE(s.plateTexture, nullptr);

  // Already in the cache: nothing to draw.
  FakePlates cached;
  cached.heldAlreadyDrawn = true;
  EffectSegment again;
  ASSERT_EQ(writer.BuildSegment(std::span(&held, 1), 100, 51, CompositeBlendSpace::kLinear, cached, &again),
            SegmentStatus::kOk);
  EXPECT_FALSE(again.drawPlate);
  EXPECT_FALSE(again.heldPlateDrawn);

  // A lease that fails fails the builder.
  FakePlates failing;
  failing.fail = true;
  EXPECT_EQ(writer.BuildSegment(std::span(&inline_, 1), 100, 51, CompositeBlendSpace::kLinear, failing, &again),
            SegmentStatus::kPlateFailed);
}

TEST(EffectSegmentsTest, BackdropPlateDivisorFollowsStyleTierAndLayerSize) {
  struct Case {
    float style, resolution;
    std::uint32_t w, h, divisor;
  };
  const Case cases[] = {
      {20, 0, 3840, 2160, 4}, {20, 0, 1920, 1080, 2}, {10, 0, 3840, 2160, 1}, {10, 0, 640, 360, 1},
      {3, 0, 3840, 2160, 2},  {3, 0, 1920, 1080, 1},  {40, 0, 3840, 2160, 1}, {20, 1, 3840, 2160, 1},
      {20, 2, 640, 360, 2},   {0, 3, 640, 360, 4},    {0, 7, 640, 360, 4},    {NAN, 0, 3840, 2160, 2},
      {NAN, 0, 640, 360, 1},  {20, NAN, 640, 360, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.style << " " << c.resolution << " " << c.w << "x" << c.h);
    EXPECT_EQ(BackdropPlateDivisor(Effect(14, {{0, c.style}, {11, c.resolution}}), c.w, c.h), c.divisor);
  }
  FakePlates plates;
  EffectRecordWriter writer;
  std::vector<EffectSegment> segments;
  ASSERT_EQ(CutLayerSegments(Layer({Effect(14, {{0, 20.0f}})}, 3840, 2160), CompositeBlendSpace::kLinear, writer,
                             plates, &segments),
            SegmentStatus::kOk);
  EXPECT_EQ(plates.calls, std::vector<std::string>{"animated 960x540/4"});
  EXPECT_EQ(segments[0].plateSize[0], 960u);
}

TEST(EffectSegmentsTest, ParticlesRenumberPlatesAndFillTheirConstants) {
  FakePlates plates;
  EffectRecordWriter writer;
  auto particles = Effect(15);
  particles.particleCount = 9000;
  particles.particleBlend = -3;
  particles.particleEmission = 2;
  for (int i = 0; i < CompositeEffect::kParticleValueCount; ++i) particles.particleValues[i] = 100.0f + i;
  particles.particleRamp[15] = {0.1f, 0.2f, 0.3f, 0.4f};
  std::vector<CompositeEffect> effects = {particles, Effect(13, {{0, 2.0f}}), Effect(13, {{0, 3.0f}}),
                                          Effect(13, {{0, 0.4f}})};
  EffectSegment s;
  ASSERT_EQ(writer.BuildSegment(effects, 40, 30, CompositeBlendSpace::kLinear, plates, &s), SegmentStatus::kOk);
  EXPECT_TRUE(s.hasParticles);
  EXPECT_EQ(s.particleInstances, 4000u);
  EXPECT_EQ(s.particleBlend, 0);
  const MetalEffect& render = Record(writer, s.recordOffset, 0);
  EXPECT_EQ(render.header[0], 13u);
  EXPECT_EQ(render.parameters[0][0], 0.0f);
  EXPECT_EQ(Record(writer, s.recordOffset, 1).parameters[0][0], 3.0f);
  EXPECT_EQ(Record(writer, s.recordOffset, 2).parameters[0][0], 3.0f);
  EXPECT_EQ(Record(writer, s.recordOffset, 3).parameters[0][0], 1.0f);

  std::uint32_t meta[4];
  float vectors[10][4];
  float ramp[16][4];
  std::memcpy(meta, s.particleConstants.data(), sizeof meta);
  std::memcpy(vectors, s.particleConstants.data() + 16, sizeof vectors);
  std::memcpy(ramp, s.particleConstants.data() + 176, sizeof ramp);
  EXPECT_EQ(meta[0], 4000u);
  EXPECT_EQ(meta[1], 2u);
  EXPECT_EQ(vectors[0][0], 40.0f);
  EXPECT_EQ(vectors[0][1], 30.0f);
  EXPECT_EQ(vectors[0][3], 101.0f);
  EXPECT_EQ(vectors[1][2], 108.0f);  // emitter angle, value 8
  EXPECT_EQ(vectors[2][0], 104.0f);  // emitter rect, values 4..7
  EXPECT_EQ(vectors[9][2], 136.0f);
  EXPECT_EQ(vectors[9][3], 0.0f);
  EXPECT_EQ(ramp[15][3], 0.4f);

  // Without a Particles effect plate indices stay.
  EffectSegment plain;
  ASSERT_EQ(writer.BuildSegment(std::span(effects).subspan(1, 1), 40, 30, CompositeBlendSpace::kLinear, plates,
                                &plain),
            SegmentStatus::kOk);
  EXPECT_EQ(Record(writer, plain.recordOffset).parameters[0][0], 2.0f);
}

TEST(EffectSegmentsTest, LookPyramidOnlyForTheFirstEffectOfASegment) {
  FakePlates plates;
  EffectRecordWriter writer;
  std::vector<EffectSegment> segments;
  auto look = Effect(8, {{90, 1.0f}});
  // Look cuts before itself, so each Look is first in its segment.
  ASSERT_EQ(CutLayerSegments(Layer({look, Effect(3)}), CompositeBlendSpace::kLinear, writer, plates, &segments),
            SegmentStatus::kOk);
  EXPECT_TRUE(segments[0].needsLookPyramid);
  EXPECT_EQ(segments[0].pyramidThreshold, -1.0f);

  EffectSegment s;
  std::vector<CompositeEffect> second = {Effect(3), look};
  ASSERT_EQ(writer.BuildSegment(second, 8, 8, CompositeBlendSpace::kLinear, plates, &s), SegmentStatus::kOk);
  EXPECT_FALSE(s.needsLookPyramid);
  EXPECT_EQ(Record(writer, s.recordOffset, 1).parameters[22][2], 0.0f);  // slot 90 cleared

  std::vector<CompositeEffect> flare = {Effect(29, {{0, 1.0f}, {1, 40.0f}})};
  ASSERT_EQ(writer.BuildSegment(flare, 8, 8, CompositeBlendSpace::kLinear, plates, &s), SegmentStatus::kOk);
  EXPECT_TRUE(s.needsLookPyramid);
  EXPECT_FLOAT_EQ(s.pyramidThreshold, 0.4f);
  std::vector<CompositeEffect> shaftsOff = {Effect(30, {{0, 1.0f}, {3, 0.0f}, {4, 40.0f}})};
  ASSERT_EQ(writer.BuildSegment(shaftsOff, 8, 8, CompositeBlendSpace::kLinear, plates, &s), SegmentStatus::kOk);
  EXPECT_FALSE(s.needsLookPyramid);

  // A solid layer has no picture to build a pyramid from.
  segments.clear();
  CompositeLayer solid = Layer({look});
  solid.solid = true;
  ASSERT_EQ(CutLayerSegments(solid, CompositeBlendSpace::kLinear, writer, plates, &segments), SegmentStatus::kOk);
  EXPECT_FALSE(segments[0].needsLookPyramid);
  EXPECT_EQ(Record(writer, segments[0].recordOffset).parameters[22][2], 0.0f);
}

TEST(EffectSegmentsTest, StylisedPassCarriesMixSlotsAndAnalogFinishEncoding) {
  FakePlates plates;
  EffectRecordWriter writer;
  std::vector<EffectSegment> segments;
  CompositeLayer layer = Layer({Effect(49, {{24, 7.0f}, {30, 2.5f}, {94, 40.0f}})});
  layer.sourceTransfer = CompositeTransfer::kHlg;
  layer.sourcePrimaries = CompositePrimaries::kBt2020;
  ASSERT_EQ(CutLayerSegments(layer, CompositeBlendSpace::kLinear, writer, plates, &segments), SegmentStatus::kOk);
  ASSERT_EQ(segments.size(), 2u);
  EXPECT_EQ(segments[0].stylised, StylisedPass::kAnalogFinish);
  float block[132];
  std::memcpy(block, segments[0].passConstants.data(), sizeof block);
  EXPECT_FLOAT_EQ(block[2], 0.4f);
  EXPECT_EQ(block[4 + 24], 5.0f);
  EXPECT_EQ(block[4 + 25], 2.0f);
  EXPECT_EQ(block[4 + 30], 2.5f);
}

TEST(EffectSegmentsTest, FrameHoldsAtMost512RecordsIncludingPasses) {
  auto stack = [](int n) { return std::vector<CompositeEffect>(static_cast<std::size_t>(n), Effect(3)); };
  for (auto [records, status] : {std::pair{511, SegmentStatus::kOk}, std::pair{512, SegmentStatus::kRecordLimit}}) {
    SCOPED_TRACE(records);
    FakePlates plates;
    EffectRecordWriter writer;
    std::vector<EffectSegment> segments;
    auto effects = stack(records);
    effects.push_back(Effect(1));
    EXPECT_EQ(CutLayerSegments(Layer(effects), CompositeBlendSpace::kLinear, writer, plates, &segments), status);
  }
  FakePlates plates;
  EffectRecordWriter writer;
  std::vector<EffectSegment> segments;
  EXPECT_EQ(CutLayerSegments(Layer(stack(513)), CompositeBlendSpace::kLinear, writer, plates, &segments),
            SegmentStatus::kRecordLimit);

  // Output records after a full frame of layer records do not fit.
  EffectRecordWriter full;
  segments.clear();
  ASSERT_EQ(CutLayerSegments(Layer(stack(512)), CompositeBlendSpace::kLinear, full, plates, &segments),
            SegmentStatus::kOk);
  CompositeRequest request;
  OutputRecords output;
  EXPECT_TRUE(AppendOutputRecords(request, full, &output));  // nothing enabled
  request.outputLookEnabled = true;
  EXPECT_FALSE(AppendOutputRecords(request, full, &output));
}

TEST(EffectSegmentsTest, OutputRecordsInOrderEachInItsOwnGroup) {
  CompositeRequest request;
  request.toneMapEnabled = true;
  request.toneMapExposure = 1.5f;
  request.toneMapMethod = 2;
  request.outputLookEnabled = true;
  request.outputLook.parameters[90] = 1.0f;
  request.sdrConformEnabled = true;
  request.sdrConformSoftKnee = 0.25f;
  EffectRecordWriter writer;
  OutputRecords output;
  ASSERT_TRUE(AppendOutputRecords(request, writer, &output));
  EXPECT_EQ(output.toneMapOffset, 0u);
  EXPECT_EQ(output.lookOffset, 1536u);
  EXPECT_EQ(output.sdrConformOffset, 3072u);
  EXPECT_TRUE(output.lookNeedsPyramid);
  EXPECT_EQ(Record(writer, 0).header[0], 101u);
  EXPECT_EQ(Record(writer, 0).parameters[0][0], 1.5f);
  EXPECT_EQ(Record(writer, 0).parameters[0][3], 2.0f);
  EXPECT_EQ(Record(writer, 1536).header[0], 8u);
  EXPECT_EQ(Record(writer, 3072).header[0], 102u);
  EXPECT_EQ(Record(writer, 3072).parameters[0][2], 0.25f);
  EXPECT_EQ(writer.RecordCount(), 3u);
}

}  // namespace
}  // namespace rmt::gfx
