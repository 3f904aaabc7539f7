// Against a running sound server (CI starts PulseAudio with a null sink). Each
// test that plays loads a null sink of its own and plays only into it.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>
#include <thread>
#include <vector>

#include "pulse_test_server.h"
#include "zo/audio/audio_device.h"
#include "zo/audio/audio_ring_buffer.h"

namespace zo::audio {
namespace {

using testing::PulseTestServer;

constexpr int kRate = 48000;

class PulseOutputTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(server_.Ready()) << "no sound server to test against"; }

  // Waits for an event of the real server, bounded so a broken server fails.
  template <typename Condition>
  static bool WaitFor(Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (!condition()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }

  PulseTestServer server_;
};

TEST_F(PulseOutputTest, ListsTheServersSinks) {
  const std::string sink = server_.AddNullSink("list", "ZoListed");
  ASSERT_FALSE(sink.empty());
  std::string error;
  const auto outputs = EnumerateAudioDevices(AudioDeviceKind::Output, {}, &error);
  EXPECT_TRUE(error.empty()) << error;
  const auto it = std::find_if(outputs.begin(), outputs.end(), [&](const AudioDeviceInfo& d) { return d.id == sink; });
  ASSERT_NE(it, outputs.end());
  EXPECT_EQ(it->name, L"ZoListed");
  EXPECT_EQ(it->sampleRate, kRate);
  EXPECT_EQ(it->channels, 2);
  EXPECT_EQ(std::count_if(outputs.begin(), outputs.end(), [](const AudioDeviceInfo& d) { return d.isDefault; }), 1);
  EXPECT_TRUE(outputs.front().isDefault);
  EXPECT_TRUE(HasAudioDevice(AudioDeviceKind::Output));

  // Monitor sources are loopback, not microphones.
  const auto inputs = EnumerateAudioDevices(AudioDeviceKind::Input, {}, &error);
  EXPECT_TRUE(error.empty()) << error;
  for (const AudioDeviceInfo& input : inputs) EXPECT_EQ(input.id.find(".monitor"), std::string::npos) << input.id;
}

// A 1 kHz tone played into a null sink comes back from its monitor source.
TEST_F(PulseOutputTest, PlaysAToneIntoTheChosenSink) {
  const std::string sink = server_.AddNullSink("tone", "ZoTone");
  ASSERT_FALSE(sink.empty());
  constexpr float kAmplitude = 0.5f;
  AudioRingBuffer ring(kRate, 2);
  std::vector<float> tone(kRate * 2);
  for (int i = 0; i < kRate; ++i) {
    const float s = kAmplitude * std::sin(2.0f * std::numbers::pi_v<float> * 1000.0f * static_cast<float>(i) / kRate);
    tone[static_cast<size_t>(i) * 2] = s;
    tone[static_cast<size_t>(i) * 2 + 1] = s;
  }
  ASSERT_EQ(ring.Write(tone.data(), kRate), static_cast<uint64_t>(kRate));

  ASSERT_TRUE(server_.StartRecording(sink));
  auto device = AudioDevice::Create();
  device->SetPreferredDevice(sink);
  ASSERT_TRUE(device->Start(kRate, 2, &ring)) << device->LastError();
  EXPECT_TRUE(device->Running());
  EXPECT_EQ(device->ActiveDevice().id, sink);
  EXPECT_EQ(device->ActiveDevice().name, L"ZoTone");

  // Half a second, of which the first part may precede the stream. A loaded
  // machine may start the stream late or leave short holes in it, so the tone
  // is judged by its period and its peak level rather than by a fixed window.
  const std::vector<float> recorded = server_.Record(kRate / 2);
  ASSERT_EQ(recorded.size(), static_cast<size_t>(kRate / 2) * 2);
  std::vector<size_t> rising;  // left-channel frames where the tone crosses zero upwards
  float peak = 0;
  for (size_t i = 2; i < recorded.size(); i += 2) {
    peak = std::max(peak, std::fabs(recorded[i]));
    if (recorded[i - 2] < 0 && recorded[i] >= 0) rising.push_back(i / 2);
  }
  ASSERT_GE(rising.size(), 20u) << "too little of the tone came back";
  std::vector<size_t> periods;
  for (size_t k = 1; k < rising.size(); ++k) periods.push_back(rising[k] - rising[k - 1]);
  std::nth_element(periods.begin(), periods.begin() + periods.size() / 2, periods.end());
  EXPECT_NEAR(static_cast<double>(periods[periods.size() / 2]), kRate / 1000.0, 1.0);  // 1 kHz
  EXPECT_NEAR(peak, kAmplitude, 0.05);

  EXPECT_GT(device->PlayedFrames(), 0u);
  EXPECT_LE(device->PlayedFrames(), static_cast<uint64_t>(kRate));
  const AudioLevels levels = device->TakeLevels();
  EXPECT_NEAR(levels.peaks[0], kAmplitude, 0.01);
  device->Stop();
  EXPECT_FALSE(device->Running());
  EXPECT_TRUE(device->StopReason().empty());
}

TEST_F(PulseOutputTest, TheDefaultOutputAndAMissingOne) {
  AudioRingBuffer ring(4800, 2);
  auto device = AudioDevice::Create();
  ASSERT_TRUE(device->Start(kRate, 2, &ring)) << device->LastError();
  EXPECT_TRUE(device->ActiveDevice().isDefault);
  EXPECT_FALSE(device->ActiveDevice().id.empty());
  device->Stop();

  device->SetPreferredDevice("zo_test_no_such_sink");
  EXPECT_FALSE(device->Start(kRate, 2, &ring));
  EXPECT_EQ(device->LastError(), "The selected audio output is not connected.");
  EXPECT_FALSE(device->Running());
}

// The sink going away or being suspended under a running stream stops the
// device with a reason; it does not restart by itself.
TEST_F(PulseOutputTest, LosingTheSinkStopsWithAReason) {
  for (const bool remove : {true, false}) {
    SCOPED_TRACE(remove ? "removed" : "suspended");
    uint32_t module = 0;
    const std::string sink = server_.AddNullSink(remove ? "gone" : "asleep", "ZoLost", &module);
    ASSERT_FALSE(sink.empty());
    ASSERT_TRUE(server_.Suspend(sink, false));
    AudioRingBuffer ring(4800, 2);
    auto device = AudioDevice::Create();
    device->SetPreferredDevice(sink);
    ASSERT_TRUE(device->Start(kRate, 2, &ring)) << device->LastError();
    EXPECT_TRUE(device->Running());
    ASSERT_TRUE(remove ? server_.Unload(module) : server_.Suspend(sink, true));
    EXPECT_TRUE(WaitFor([&] { return !device->Running(); }));
    EXPECT_EQ(device->StopReason(), "The system audio output changed.");
    device->Stop();
    EXPECT_EQ(device->StopReason(), "The system audio output changed.");
  }
}

}  // namespace
}  // namespace zo::audio
