// Without a reachable sound server, listing and starting fail with sentences.
// The server address is pointed at a socket that does not exist.

#include <gtest/gtest.h>
#include <stdlib.h>

#include "zo/audio/audio_device.h"
#include "zo/audio/audio_ring_buffer.h"

namespace zo::audio {
namespace {

TEST(UnreachableSoundServer, ListingAndStartingFailWithSentences) {
  ASSERT_EQ(setenv("PULSE_SERVER", "unix:/nonexistent/zo-audio-test/native", 1), 0);
  std::string error;
  EXPECT_TRUE(EnumerateAudioDevices(AudioDeviceKind::Output, {}, &error).empty());
  EXPECT_EQ(error.rfind("PulseAudio could not enumerate audio outputs (", 0), 0u) << error;
  EXPECT_TRUE(EnumerateAudioDevices(AudioDeviceKind::Input, {}, &error).empty());
  EXPECT_EQ(error, "PulseAudio could not enumerate audio input devices. Restart the application, then try again.");
  EXPECT_FALSE(HasAudioDevice(AudioDeviceKind::Output));

  AudioRingBuffer ring(64, 2);
  auto device = AudioDevice::Create();
  EXPECT_FALSE(device->Start(48000, 2, &ring));
  EXPECT_EQ(device->LastError(), "No system audio output is available.");
  EXPECT_FALSE(device->Running());
}

}  // namespace
}  // namespace zo::audio
