#include "zo/audio/output_audio_device.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "zo/audio/audio_ring_buffer.h"
#include "zo/audio/null_audio_backend.h"

namespace zo::audio {
namespace {

using std::chrono::milliseconds;
using std::chrono::nanoseconds;
using std::chrono::steady_clock;

AudioBackendDevice Sink(std::string id, std::string name, bool isDefault, int channels = 2) {
  return AudioBackendDevice{std::move(id), std::move(name), isDefault, 48000, channels};
}

class OutputDeviceTest : public ::testing::Test {
 protected:
  OutputDeviceTest() {
    auto backend = std::make_unique<NullAudioBackend>();
    script_ = backend->GetScript();
    clock_ = backend->GetClock();
    script_->outputs = {Sink("speakers", "Speakers", true), Sink("usb", "USB Headset", false)};
    device_ = std::make_unique<OutputAudioDevice>(std::move(backend));
  }

  std::shared_ptr<NullAudioBackend::Script> script_;
  std::shared_ptr<NullAudioBackend::Clock> clock_;
  std::unique_ptr<OutputAudioDevice> device_;
};

TEST_F(OutputDeviceTest, RejectsInvalidFormatsAndStaysStopped) {
  AudioRingBuffer stereo(64, 2);
  AudioRingBuffer wide(64, 33);
  struct Case {
    int rate, channels;
    AudioRingBuffer* ring;
  } cases[] = {{48000, 33, &wide}, {0, 2, &stereo}, {48000, 2, nullptr}, {48000, 1, &stereo}, {48000, 0, &stereo}};
  for (const Case& c : cases) {
    EXPECT_FALSE(device_->Start(c.rate, c.channels, c.ring));
    EXPECT_EQ(device_->LastError(), "The audio output format is invalid.");
    EXPECT_FALSE(device_->Running());
  }
  EXPECT_EQ(script_->openCalls, 0);
}

TEST_F(OutputDeviceTest, MissingDevicesAndServerFailures) {
  AudioRingBuffer ring(64, 2);
  device_->SetPreferredDevice("gone");
  EXPECT_FALSE(device_->Start(48000, 2, &ring));
  EXPECT_EQ(device_->LastError(), "The selected audio output is not connected.");

  device_->SetPreferredDevice("");
  script_->outputs = {Sink("speakers", "Speakers", false)};  // no default
  EXPECT_FALSE(device_->Start(48000, 2, &ring));
  EXPECT_EQ(device_->LastError(), "No system audio output is available.");

  script_->outputs = {Sink("speakers", "Speakers", true, /*channels=*/0)};
  EXPECT_FALSE(device_->Start(48000, 2, &ring));
  EXPECT_EQ(device_->LastError(), "No system audio output is available.");

  script_->outputs = {Sink("speakers", "Speakers", true)};
  struct Case {
    AudioOpenResult::Failure failure;
    int status;
    std::string detail, sentence;
  } cases[] = {
      {AudioOpenResult::Failure::DeviceNotOpened, 5, "", "The selected audio output could not be opened (PulseAudio 5)."},
      {AudioOpenResult::Failure::LayoutUnsupported, 0, "", "The audio output channel layout is unsupported."},
      {AudioOpenResult::Failure::StartFailed, 0, "Connection refused",
       "PulseAudio could not start the audio output: Connection refused."},
      {AudioOpenResult::Failure::StartFailed, 0, "", "PulseAudio could not start the audio output."},
  };
  for (const Case& c : cases) {
    script_->openFailure = c.failure;
    script_->openFailureStatus = c.status;
    script_->openFailureDetail = c.detail;
    EXPECT_FALSE(device_->Start(48000, 2, &ring));
    EXPECT_EQ(device_->LastError(), c.sentence);
    EXPECT_FALSE(device_->Running());
    EXPECT_FALSE(clock_->StreamOpen());
  }
  EXPECT_FALSE(device_->StartCapture(48000, 2, &ring));
  EXPECT_EQ(device_->LastError(), "This audio device provides playback only.");
}

TEST_F(OutputDeviceTest, OnlyTheRequestedOutputCountsAsStarted) {
  AudioRingBuffer ring(64, 2);
  device_->SetPreferredDevice("usb");
  script_->openedDeviceId = "speakers";  // the server put the stream elsewhere
  EXPECT_FALSE(device_->Start(48000, 2, &ring));
  EXPECT_EQ(device_->LastError(), "PulseAudio did not open the requested audio output.");
  EXPECT_FALSE(device_->Running());
  EXPECT_FALSE(clock_->StreamOpen());
  EXPECT_TRUE(device_->ActiveDevice().id.empty());

  script_->openedDeviceId.reset();
  ASSERT_TRUE(device_->Start(48000, 2, &ring));
  EXPECT_TRUE(device_->LastError().empty());
  EXPECT_EQ(script_->lastOpen.deviceId, "usb");
  EXPECT_EQ(device_->ActiveDevice().id, "usb");
  EXPECT_EQ(device_->ActiveDevice().name, L"USB Headset");
  device_->Stop();
  EXPECT_TRUE(device_->ActiveDevice().id.empty());
  EXPECT_EQ(script_->closeCalls, script_->openCalls);

  device_->SetPreferredDevice("");
  ASSERT_TRUE(device_->Start(44100, 2, &ring));
  EXPECT_EQ(script_->lastOpen.deviceId, "") << "the default output is left to the server";
  EXPECT_EQ(device_->ActiveDevice().id, "speakers");
  EXPECT_TRUE(device_->ActiveDevice().isDefault);
}

TEST_F(OutputDeviceTest, RendersTheRingAndFillsShortCallbacksWithSilence) {
  AudioRingBuffer ring(1024, 2);
  ASSERT_TRUE(device_->Start(48000, 2, &ring));
  std::vector<float> in(100 * 2);
  for (size_t i = 0; i < in.size(); ++i) in[i] = (i % 2 ? -0.25f : 0.5f);
  ring.Write(in.data(), 100);

  std::vector<float> out = clock_->Pump(512);
  ASSERT_EQ(out.size(), 1024u);
  EXPECT_EQ(std::vector<float>(out.begin(), out.begin() + 200), in);
  EXPECT_TRUE(std::all_of(out.begin() + 200, out.end(), [](float s) { return s == 0.0f; }));
  EXPECT_EQ(device_->Underruns(), 1u);

  ring.Write(in.data(), 100);
  ring.endOfStream.store(true);
  clock_->Pump(512);
  EXPECT_EQ(device_->Underruns(), 1u) << "a drained finite stream is no underrun";

  AudioLevels levels = device_->TakeLevels();
  EXPECT_EQ(levels.channels, 2);
  EXPECT_FLOAT_EQ(levels.peaks[0], 0.5f);
  EXPECT_FLOAT_EQ(levels.peaks[1], 0.25f);
  levels = device_->TakeLevels();
  EXPECT_EQ(levels.peaks[0], 0.0f);
  EXPECT_EQ(device_->CapturedFrames(), 0u);
  EXPECT_EQ(device_->Overruns(), 0u);
}

TEST_F(OutputDeviceTest, PlanarBuffers) {
  AudioRingBuffer ring(64, 2);
  ASSERT_TRUE(device_->Start(48000, 2, &ring));
  const float in[] = {0.1f, 0.2f, 0.3f, 0.4f};
  ring.Write(in, 2);
  float left[4] = {9, 9, 9, 9}, right[4] = {9, 9, 9, 9};
  float* planes[] = {left, right};
  ASSERT_TRUE(clock_->PumpInto(planes, 2, 4));
  EXPECT_EQ(std::vector<float>(left, left + 4), (std::vector<float>{0.1f, 0.3f, 0, 0}));
  EXPECT_EQ(std::vector<float>(right, right + 4), (std::vector<float>{0.2f, 0.4f, 0, 0}));
  EXPECT_FLOAT_EQ(device_->TakeLevels().peaks[1], 0.4f);
}

TEST_F(OutputDeviceTest, PlayedFramesFollowLatencyAndTheClock) {
  AudioRingBuffer ring(4096, 1);
  script_->outputs = {Sink("speakers", "Speakers", true, 1)};
  ASSERT_TRUE(device_->Start(48000, 1, &ring));
  ASSERT_TRUE(clock_->ReportLatency(256));
  clock_->Pump(488);
  clock_->SetTimeNs(2'000'000'000);
  clock_->Pump(512);
  EXPECT_EQ(device_->PlayedFrames(), 744u);

  const steady_clock::time_point stamp{nanoseconds(2'000'000'000)};
  EXPECT_EQ(device_->PlayedFramesAt(stamp), 744u);
  EXPECT_EQ(device_->PlayedFramesAt(stamp - milliseconds(3)), 744u);
  EXPECT_EQ(device_->PlayedFramesAt(stamp + milliseconds(5)), 744u + 240u);
  EXPECT_EQ(device_->PlayedFramesAt(stamp + milliseconds(50)), 744u + 512u) << "capped at one callback";

  ASSERT_TRUE(clock_->ReportLatency(5000));
  EXPECT_EQ(device_->PlayedFrames(), 0u);
  clock_->Pump(16);
  EXPECT_EQ(device_->PlayedFramesAt(stamp), 0u);

  // A new start forgets the old counters.
  ASSERT_TRUE(device_->Start(48000, 1, &ring));
  EXPECT_EQ(device_->PlayedFrames(), 0u);
  EXPECT_EQ(device_->PlayedFramesAt(stamp), 0u);
  EXPECT_EQ(device_->Underruns(), 0u);
}

TEST_F(OutputDeviceTest, AnOutputChangeStopsWithAReasonUntilTheNextStart) {
  AudioRingBuffer ring(64, 2);
  ASSERT_TRUE(device_->Start(48000, 2, &ring));
  ASSERT_TRUE(clock_->SignalOutputChanged());
  EXPECT_FALSE(device_->Running());
  EXPECT_EQ(device_->StopReason(), "The system audio output changed.");
  clock_->SignalOutputChanged();
  device_->Stop();
  EXPECT_EQ(device_->StopReason(), "The system audio output changed.") << "survives Stop";
  ASSERT_TRUE(device_->Start(48000, 2, &ring));
  EXPECT_TRUE(device_->StopReason().empty());
  EXPECT_TRUE(device_->Running());
}

// Output changes arriving from another thread while the owner stops and starts
// again never reach a torn-down stream and never outlive Stop.
TEST_F(OutputDeviceTest, OutputChangesRaceWithStop) {
  AudioRingBuffer ring(256, 2);
  std::atomic<bool> done{false};
  std::thread server([&] {
    std::vector<float> buffer(64 * 2);
    float* data = buffer.data();
    while (!done.load()) {
      clock_->PumpInto(&data, 1, 64);
      clock_->SignalOutputChanged();
    }
  });
  for (int i = 0; i < 200; ++i) {
    ring.Reset();
    device_->Start(48000, 2, &ring);
    device_->Stop();
  }
  done.store(true);
  server.join();
  EXPECT_FALSE(device_->Running());
  EXPECT_EQ(script_->closeCalls, script_->openCalls);
}

}  // namespace
}  // namespace zo::audio
