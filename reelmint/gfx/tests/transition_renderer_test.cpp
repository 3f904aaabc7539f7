#include "reelmint/gfx/transition_renderer.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "reelmint/gfx/smart_transition_program.h"
#include "reelmint/gfx/transition_recorder.h"
#include "reelmint/project/smart_transition_catalog.h"
#include "reelmint/project/smart_transition_render.h"
#include "shaders/transitions/transition_fragment.h"
#include "shaders/ui/half_float.h"
#include "zo/platform/soft_gpu_commands.h"
#include "zo/platform/soft_gpu_device.h"
#include "zo/platform/soft_gpu_resources.h"
#include "zo/ui/gpu_write_sync.h"
#include "zo/ui/graphics_device.h"

namespace rmt::gfx {
namespace {

using zo::platform::SoftGpuPixelFormat;
using zo::platform::SoftGpuTexture;
using Rgba = std::array<float, 4>;

// The standard plan; `passes` standard passes to the output with `blend`
// and fragment index `shader`. The plan's pass count follows.
template <int kPasses, std::uint32_t kBlend, std::int32_t kShader, bool kGeometry>
class TestProgram final : public SmartTransitionProgram {
 public:
  explicit TestProgram(const char* id) : id_(id) {}
  std::string_view PackageId() const override { return id_; }
  void Plan(const TransitionPlanContext& context, TransitionFramePlan& plan) const override {
    StandardTransitionPlan(context, plan);
    plan.passCount = kPasses;
    if (kGeometry) {
      plan.geometry = 1;
      plan.supersample = 2;
    }
  }
  void Render(const TransitionRenderContext& context, TransitionRecorder& recorder) const override {
    for (int i = 0; i < kPasses; ++i) {
      TransitionPass pass = StandardTransitionPass(context, CommonTransitionConstants(context.context));
      pass.blend = kBlend;
      pass.shader = kShader;
      if (kGeometry) pass.geometry = 1;
      recorder.Add(std::move(pass));
    }
  }

 private:
  const char* id_;
};

const TestProgram<1, kTransitionBlendReplace, 0, false> kStandard("testStandard");
const TestProgram<1, kTransitionBlendReplace, 1, false> kSecondShader("testSecondShader");
const TestProgram<2, kTransitionBlendAdditive, 0, false> kTwoAdditive("testTwoAdditive");
const TestProgram<1, kTransitionBlendReplace, 0, true> kSupersampled("testSupersampled");

const SmartTransitionProgram* TestPrograms(std::string_view id) {
  for (const SmartTransitionProgram* program :
       {static_cast<const SmartTransitionProgram*>(&kStandard), static_cast<const SmartTransitionProgram*>(&kSecondShader),
        static_cast<const SmartTransitionProgram*>(&kTwoAdditive),
        static_cast<const SmartTransitionProgram*>(&kSupersampled)}) {
    if (program->PackageId() == id) return program;
  }
  return nullptr;
}

project::TransitionPackage Package(std::string id, std::uint32_t capabilities = 0) {
  project::TransitionPackage package;
  package.id = std::move(id);
  package.capabilities = capabilities;
  return package;
}

class TransitionRendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    renderer_.SetProgramLookupForTesting(&TestPrograms);
    renderer_.Configure(graphics_);
    renderer_.SetTestFixtureShaderEnabled(true);
  }

  // A shared picture of one premultiplied colour.
  std::shared_ptr<SoftGpuTexture> Picture(Rgba rgba, SoftGpuPixelFormat format = SoftGpuPixelFormat::kRgba16Float,
                                          std::uint32_t w = 8, std::uint32_t h = 4) {
    zo::platform::SoftGpuTextureDescriptor d;
    d.pixelFormat = format;
    d.width = w;
    d.height = h;
    auto texture = native_->NewTexture(d);
    std::vector<std::uint8_t> texels(std::size_t{w} * h * texture->BytesPerPixel());
    for (std::size_t i = 0; i < std::size_t{w} * h; ++i) {
      std::uint8_t* p = texels.data() + i * texture->BytesPerPixel();
      if (format == SoftGpuPixelFormat::kRgba16Float) {
        for (int c = 0; c < 4; ++c) {
          const std::uint16_t half = shaders::ui::FloatToHalf(rgba[c]);
          std::memcpy(p + c * 2, &half, 2);
        }
      } else {
        const int order[4] = {format == SoftGpuPixelFormat::kBgra8Unorm ? 2 : 0, 1,
                              format == SoftGpuPixelFormat::kBgra8Unorm ? 0 : 2, 3};
        for (int c = 0; c < 4; ++c) p[order[c]] = static_cast<std::uint8_t>(rgba[c] * 255.0f + 0.5f);
      }
    }
    EXPECT_TRUE(texture->ReplaceRegion({0, 0, w, h}, texels.data(), std::size_t{w} * texture->BytesPerPixel()));
    return texture;
  }

  static TransitionInputFrame Frame(TransitionInputRequest request, const std::shared_ptr<SoftGpuTexture>& texture) {
    TransitionInputFrame frame;
    frame.request = request;
    frame.texture = texture ? texture->Handle() : nullptr;
    frame.keeper = texture;
    frame.width = texture ? static_cast<std::int32_t>(texture->Width()) : 0;
    frame.height = texture ? static_cast<std::int32_t>(texture->Height()) : 0;
    return frame;
  }

  TransitionRenderRequest Request(const project::TransitionPackage& package, double progress = 0.25,
                                  std::int32_t w = 8, std::int32_t h = 4) {
    TransitionRenderRequest request;
    request.package = &package;
    request.width = w;
    request.height = h;
    request.progress = progress;
    request.frames = {Frame(kOutgoingNow, red_), Frame(kIncomingNow, blue_)};
    return request;
  }

  // The output's pixels, read on the GPU behind the renderer's published write.
  std::vector<Rgba> Read(const TransitionSurface& surface) {
    auto source = zo::platform::SoftGpuRetain<SoftGpuTexture>(surface.texture);
    if (source == nullptr) return {};
    zo::platform::SoftGpuTextureDescriptor d;
    d.pixelFormat = SoftGpuPixelFormat::kRgba16Float;
    d.width = source->Width();
    d.height = source->Height();
    auto copy = native_->NewTexture(d);
    auto buffer = queue_->NewCommandBuffer();
    zo::ui::EncodeMetalGpuRead(surface.texture, buffer->Handle(), surface.keeper);
    auto blit = buffer->MakeBlitCommandEncoder();
    blit->CopyTexture(source, {0, 0, d.width, d.height}, copy, {0, 0});
    blit->EndEncoding();
    buffer->Commit();
    buffer->WaitUntilCompleted();
    EXPECT_EQ(buffer->Status(), zo::platform::SoftGpuCommandBufferStatus::kCompleted) << buffer->Error();
    std::vector<std::uint16_t> halves(std::size_t{d.width} * d.height * 4);
    EXPECT_TRUE(copy->GetBytes(halves.data(), std::size_t{d.width} * 8, {0, 0, d.width, d.height}));
    std::vector<Rgba> pixels(std::size_t{d.width} * d.height);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
      for (int c = 0; c < 4; ++c) pixels[i][c] = shaders::ui::HalfToFloat(halves[i * 4 + c]);
    }
    return pixels;
  }

  static void ExpectEveryPixel(const std::vector<Rgba>& pixels, Rgba expected) {
    ASSERT_FALSE(pixels.empty());
    for (const Rgba& p : pixels) {
      for (int c = 0; c < 4; ++c) ASSERT_NEAR(p[c], expected[c], 2e-3f) << "channel " << c;
    }
  }

  std::shared_ptr<zo::platform::SoftGpuDevice> native_ = zo::platform::SoftGpuDevice::Create();
  zo::platform::ScopedSoftGpuSystemDevice scope_{native_};
  std::shared_ptr<zo::ui::GraphicsDevice> graphics_ = zo::ui::GraphicsDevice::CreateDefault(true, true, 0, {});
  std::shared_ptr<zo::platform::SoftGpuCommandQueue> queue_ = native_->NewCommandQueue();
  std::shared_ptr<SoftGpuTexture> red_ = Picture({1, 0, 0, 1});
  std::shared_ptr<SoftGpuTexture> blue_ = Picture({0, 0, 1, 1});
  TransitionRenderer renderer_;
};

TEST_F(TransitionRendererTest, FixtureCrossfadesThePresentSides) {
  // The package has a program but no fragment of its own.
  const project::TransitionPackage package = Package("testStandard");
  std::optional<TransitionSurface> surface = renderer_.Render(Request(package, 0.25));
  ASSERT_TRUE(surface) << renderer_.LastError();
  EXPECT_TRUE(renderer_.LastError().empty());
  EXPECT_EQ(surface->width, 8);
  EXPECT_EQ(surface->height, 4);
  EXPECT_EQ(surface->bitDepth, 16);
  EXPECT_EQ(surface->color, (project::ColorInfo{project::ColorMatrix::Rgb, project::ColorRange::Full,
                                                project::ColorTransfer::Linear, project::ColorPrimaries::Bt709, 16}));
  EXPECT_EQ(renderer_.LastPassCount(), 1u);
  EXPECT_EQ(renderer_.LastSurfaceCount(), 0u);
  ExpectEveryPixel(Read(*surface), {0.75f, 0.0f, 0.25f, 1.0f});
  surface.reset();

  // A missing side takes the other's picture; progress is clamped.
  TransitionRenderRequest outgoingOnly = Request(package, 0.5);
  outgoingOnly.frames.pop_back();
  surface = renderer_.Render(outgoingOnly);
  ASSERT_TRUE(surface) << renderer_.LastError();
  ExpectEveryPixel(Read(*surface), {1, 0, 0, 1});
  surface.reset();
  surface = renderer_.Render(Request(package, 1.5));
  ASSERT_TRUE(surface) << renderer_.LastError();
  ExpectEveryPixel(Read(*surface), {0, 0, 1, 1});
  surface.reset();

  // Without the fixture the package's own fragment is needed.
  renderer_.SetTestFixtureShaderEnabled(false);
  EXPECT_FALSE(renderer_.Render(Request(package)));
  EXPECT_EQ(renderer_.LastError(), "This build has no Metal shader for the transition package testStandard pass 0.");
  EXPECT_EQ(renderer_.Residency().residentSlots, 0u);  // the failed frame's slot is released
}

TEST_F(TransitionRendererTest, CapabilitiesBeyondFullscreenPassesAreRefused) {
  struct Case {
    const char* id;
    std::uint32_t capabilities;
    const char* remaining;  // null: renders
  };
  const Case cases[] = {
      {"testStandard", 0x80, nullptr}, {"testStandard", 0x100, nullptr}, {"testStandard", 0x180, nullptr},
      {"testStandard", 0x1, "1"},      {"testStandard", 0x181, "1"},     {"testStandard", 0x70, "112"},
      // Supersampling needs geometry, and geometry is refused before the plan is looked at.
      {"testSupersampled", 0x8, "8"},
  };
  for (const Case& c : cases) {
    const project::TransitionPackage package = Package(c.id, c.capabilities);
    std::optional<TransitionSurface> surface = renderer_.Render(Request(package));
    if (c.remaining == nullptr) {
      EXPECT_TRUE(surface) << c.capabilities << ": " << renderer_.LastError();
      continue;
    }
    EXPECT_FALSE(surface) << c.capabilities;
    EXPECT_EQ(renderer_.LastError(),
              std::string("The transition package ") + c.id +
                  " declares a capability this renderer does not provide yet (capability bits " + c.remaining +
                  "). The 3D substrate and the generators are phase T3 onward.");
  }
}

TEST_F(TransitionRendererTest, ShaderIndexOneHasNoSource) {
  renderer_.SetTestFixtureShaderEnabled(false);
  const project::TransitionPackage package = Package("testSecondShader");
  EXPECT_FALSE(renderer_.Render(Request(package)));
  EXPECT_EQ(renderer_.LastError(),
            "This build has no Metal shader for the transition package testSecondShader pass 1.");
}

TEST_F(TransitionRendererTest, InputsMustBeTexturesInTheCompositorsFormats) {
  const project::TransitionPackage package = Package("testStandard");
  TransitionRenderRequest request = Request(package, 0.0);
  request.frames[0] = Frame(kOutgoingNow, Picture({0, 1, 0, 1}, SoftGpuPixelFormat::kBgra8Unorm));
  std::optional<TransitionSurface> surface = renderer_.Render(request);
  ASSERT_TRUE(surface) << renderer_.LastError();
  ExpectEveryPixel(Read(*surface), {0, 1, 0, 1});

  request.frames[0] = Frame(kOutgoingNow, Picture({0, 1, 0, 1}, SoftGpuPixelFormat::kRgba8Unorm));
  EXPECT_FALSE(renderer_.Render(request));
  EXPECT_EQ(renderer_.LastError(),
            "A Smart Transition was handed a picture in a format the excursion cannot sample. It takes the "
            "compositor's own output formats and does not convert its inputs.");

  request.frames[0] = Frame(kOutgoingNow, nullptr);
  EXPECT_FALSE(renderer_.Render(request));
  EXPECT_EQ(renderer_.LastError(), "A Smart Transition input frame has no texture.");
}

TEST_F(TransitionRendererTest, OutputRingHoldsTwoFramesInFlight) {
  const project::TransitionPackage package = Package("testStandard");
  std::optional<TransitionSurface> first = renderer_.Render(Request(package));
  std::optional<TransitionSurface> second = renderer_.Render(Request(package));
  ASSERT_TRUE(first && second) << renderer_.LastError();
  EXPECT_NE(first->texture, second->texture);
  const std::uint64_t created = renderer_.CreationCount();

  // Once the consumer drops one, the next frame reuses it.
  void* const dropped = first->texture;
  first.reset();
  std::optional<TransitionSurface> third = renderer_.Render(Request(package, 0.5));
  ASSERT_TRUE(third) << renderer_.LastError();
  EXPECT_EQ(third->texture, dropped);
  EXPECT_EQ(renderer_.CreationCount(), created);
  ExpectEveryPixel(Read(*third), {0.5f, 0, 0.5f, 1});

  // With both held, a further frame at the same size is refused.
  EXPECT_FALSE(renderer_.Render(Request(package)));
  EXPECT_EQ(renderer_.LastError(),
            "The previous Smart Transition frames are still in use. Try again after the current composite "
            "finishes.");
  // The held outputs stay valid.
  ExpectEveryPixel(Read(*second), {0.75f, 0, 0.25f, 1});
}

TEST_F(TransitionRendererTest, ReusesOutputsAndPipelinesAndMovesSizesToOtherSlots) {
  const project::TransitionPackage package = Package("testStandard");
  ASSERT_TRUE(renderer_.Render(Request(package))) << renderer_.LastError();
  // Device state, output, pipeline.
  EXPECT_EQ(renderer_.CreationCount(), 3u);
  ASSERT_TRUE(renderer_.Render(Request(package))) << renderer_.LastError();
  EXPECT_EQ(renderer_.CreationCount(), 3u);
  EXPECT_EQ(renderer_.Residency().residentSlots, 1u);

  // Another size is another slot with an empty ring: one new output.
  std::optional<TransitionSurface> wide = renderer_.Render(Request(package, 0.25, 16, 4));
  ASSERT_TRUE(wide) << renderer_.LastError();
  EXPECT_EQ(renderer_.CreationCount(), 4u);
  EXPECT_EQ(wide->width, 16);
  TransitionResidency residency = renderer_.Residency();
  EXPECT_EQ(residency.residentSlots, 2u);
  EXPECT_EQ(residency.pipelines, 1u);
  EXPECT_TRUE(residency.ready);
  EXPECT_FALSE(residency.reserved);

  // The fixture and the package's own fragment are cached apart.
  renderer_.SetTestFixtureShaderEnabled(false);
  EXPECT_FALSE(renderer_.Render(Request(package)));
  EXPECT_EQ(renderer_.Residency().pipelines, 1u);

  // Idle slots leave after 30 steps without use.
  for (int i = 0; i < 30; ++i) renderer_.StepResidency();
  EXPECT_EQ(renderer_.Residency().residentSlots, 1u);  // the wide slot, used last
  renderer_.StepResidency();
  EXPECT_EQ(renderer_.Residency().residentSlots, 0u);
}

TEST_F(TransitionRendererTest, PassesToOneTargetClearThenLoad) {
  const project::TransitionPackage package = Package("testTwoAdditive");
  TransitionRenderRequest request = Request(package, 0.0);
  request.frames[0] = Frame(kOutgoingNow, Picture({0.125f, 0.25f, 0, 0.25f}));
  for (int frame = 0; frame < 3; ++frame) {
    // Every frame starts from transparent black, also on a reused output.
    std::optional<TransitionSurface> surface = renderer_.Render(request);
    ASSERT_TRUE(surface) << renderer_.LastError();
    EXPECT_EQ(renderer_.LastPassCount(), 2u);
    ExpectEveryPixel(Read(*surface), {0.25f, 0.5f, 0, 0.5f});
  }
}

TEST_F(TransitionRendererTest, ReleaseRebuildsAndConfigureStartsOver) {
  const project::TransitionPackage package = Package("testStandard");
  ASSERT_TRUE(renderer_.Render(Request(package))) << renderer_.LastError();
  EXPECT_EQ(renderer_.CreationCount(), 3u);
  renderer_.Release();
  TransitionResidency residency = renderer_.Residency();
  EXPECT_FALSE(residency.ready);
  EXPECT_EQ(residency.pipelines, 0u);
  EXPECT_EQ(residency.residentSlots, 0u);
  std::optional<TransitionSurface> surface = renderer_.Render(Request(package, 0.75));
  ASSERT_TRUE(surface) << renderer_.LastError();
  EXPECT_EQ(renderer_.CreationCount(), 6u);
  ExpectEveryPixel(Read(*surface), {0.25f, 0, 0.75f, 1});

  // The same device changes nothing; another one starts over.
  renderer_.Configure(graphics_);
  EXPECT_EQ(renderer_.CreationCount(), 6u);
  renderer_.Configure(nullptr);
  EXPECT_EQ(renderer_.CreationCount(), 0u);
  EXPECT_FALSE(renderer_.Render(Request(package)));
  EXPECT_EQ(renderer_.LastError(), "The graphics device is unavailable. Restart the editor and try again.");
  EXPECT_EQ(renderer_.Residency().residentSlots, 0u);

  // A device with no native device underneath.
  renderer_.Configure(std::make_shared<zo::ui::GraphicsDevice>());
  EXPECT_FALSE(renderer_.Render(Request(package)));
  EXPECT_EQ(renderer_.LastError(), "The shared graphics device is not Metal.");
}

// With every slot in use the pool hands the least recently used slot to the
// new frame; that slot must stay resident for it (and be found again on the
// next frame) rather than be released as the evicted one.
TEST_F(TransitionRendererTest, AnEvictedSlotReusedForTheNewFrameStaysResident) {
  const project::TransitionPackage package = Package("testStandard");
  for (std::int32_t w = 1; w <= 4; ++w) ASSERT_TRUE(renderer_.Render(Request(package, 0.5, w, 2)));
  EXPECT_EQ(renderer_.Residency().residentSlots, 4u);
  const std::uint64_t creations = renderer_.CreationCount();
  ASSERT_TRUE(renderer_.Render(Request(package, 0.5, 5, 2)));
  EXPECT_EQ(renderer_.Residency().residentSlots, 4u);
  EXPECT_EQ(renderer_.CreationCount(), creations + 1);  // the new size's output
  // The same frame again reuses its slot and output: nothing new is made.
  std::optional<TransitionSurface> again = renderer_.Render(Request(package, 0.25, 5, 2));
  ASSERT_TRUE(again) << renderer_.LastError();
  EXPECT_EQ(renderer_.CreationCount(), creations + 1);
  EXPECT_EQ(renderer_.Residency().residentSlots, 4u);
  ExpectEveryPixel(Read(*again), {0.75f, 0, 0.25f, 1});
}

TEST_F(TransitionRendererTest, DeviceRefusalsReleaseTheSlot) {
  const project::TransitionPackage package = Package("testStandard");
  ASSERT_TRUE(renderer_.Render(Request(package))) << renderer_.LastError();  // device state exists
  struct Case {
    std::atomic<std::uint32_t>* fault;
    const char* sentence;
  };
  zo::platform::SoftGpuFaults& faults = native_->Faults();
  std::optional<TransitionSurface> held = renderer_.Render(Request(package, 0.5, 8, 8));  // fills another slot
  ASSERT_TRUE(held);
  const Case cases[] = {
      {&faults.failTextures, "The GPU could not allocate a Smart Transition surface."},
      {&faults.failCommandBuffers, "Metal could not create a Smart Transition command buffer."},
  };
  for (const Case& c : cases) {
    c.fault->store(1);
    EXPECT_FALSE(renderer_.Render(Request(package, 0.5, 4, 4)));
    EXPECT_EQ(renderer_.LastError(), c.sentence);
    c.fault->store(0);
    // Only the failed frame's slot went; the others stay.
    EXPECT_EQ(renderer_.Residency().residentSlots, 2u);
  }
  // The output handed out before stays valid.
  ExpectEveryPixel(Read(*held), {0.5f, 0, 0.5f, 1});
}

// Every package this build can draw goes through the renderer with its own
// program and fragment, and yields a finite, in-range picture.
TEST_F(TransitionRendererTest, EveryDrawablePackageRenders) {
  renderer_.SetProgramLookupForTesting(nullptr);
  renderer_.SetTestFixtureShaderEnabled(false);
  const TransitionInputRequest outgoingBoundary{TransitionInputSide::kOutgoing, TransitionInputMoment::kBoundary, 0.0};
  const TransitionInputRequest incomingBoundary{TransitionInputSide::kIncoming, TransitionInputMoment::kBoundary, 0.0};
  std::vector<const project::TransitionPackage*> packages;
  for (const project::TransitionPackage& package : project::SmartTransitionCatalog()) packages.push_back(&package);
  packages.push_back(project::FindRenderTransitionPackage("builtinKinetic"));
  packages.push_back(project::FindRenderTransitionPackage("builtinSpatial"));
  int rendered = 0;
  for (const project::TransitionPackage* package : packages) {
    ASSERT_NE(package, nullptr);
    const bool drawable = FindSmartTransitionProgram(package->id) != nullptr &&
                          shaders::transitions::FindTransitionFragment(package->id) != nullptr &&
                          (package->capabilities & ~0x180u) == 0;
    if (!drawable) continue;
    TransitionRenderRequest request = Request(*package, 0.5, 16, 8);
    request.seed = 1234;
    request.frames.push_back(Frame(outgoingBoundary, red_));
    request.frames.push_back(Frame(incomingBoundary, blue_));
    std::optional<TransitionSurface> surface = renderer_.Render(request);
    if (!surface && renderer_.LastError().ends_with(" planned a frame the caller did not supply.")) continue;
    ASSERT_TRUE(surface) << package->id << ": " << renderer_.LastError();
    ++rendered;
    for (const Rgba& pixel : Read(*surface)) {
      for (float channel : pixel) {
        ASSERT_TRUE(std::isfinite(channel)) << package->id;
        ASSERT_GE(channel, -1e-3f) << package->id;
      }
    }
  }
  EXPECT_GE(rendered, 2) << "dissolve and wipe at least";
}

}  // namespace
}  // namespace rmt::gfx
