#include <gtest/gtest.h>

#include <stop_token>
#include <string>
#include <vector>

#include "zo/audio/audio_backend.h"
#include "zo/audio/null_audio_backend.h"
#include "zo/audio/playback_channel_layout.h"

namespace zo::audio {
namespace {

AudioBackendDevice Dev(std::string id, std::string name, bool isDefault = false, int channels = 2) {
  return AudioBackendDevice{std::move(id), std::move(name), isDefault, 44100, channels};
}

std::vector<std::string> Ids(const std::vector<AudioDeviceInfo>& list) {
  std::vector<std::string> ids;
  for (const AudioDeviceInfo& info : list) ids.push_back(info.id);
  return ids;
}

TEST(EnumerateAudioDevices, OutputsSortDefaultFirstThenByName) {
  NullAudioBackend backend;
  auto script = backend.GetScript();
  script->outputs = {Dev("b", "B"),           Dev("hdmi", "HDMI", true), Dev("a", "A"),
                     Dev("ab", "AB"),         Dev("noname", ""),         Dev("silent", "Silent", false, 0),
                     Dev("", "Without id"),   Dev("u", "\xC3\x9C" "ber")};
  std::string error = "stale";
  const auto list = detail::EnumerateAudioDevices(backend, AudioDeviceKind::Output, {}, &error);
  EXPECT_TRUE(error.empty());
  EXPECT_EQ(Ids(list), (std::vector<std::string>{"hdmi", "a", "ab", "b", "noname", "u"}));
  EXPECT_EQ(list[4].name, L"noname") << "a device without a name is listed under its id";
  EXPECT_EQ(list[5].name, L"\u00DCber");
  EXPECT_TRUE(list[0].isDefault);
  EXPECT_EQ(list[0].sampleRate, 44100);
  EXPECT_EQ(list[0].channels, 2);
}

TEST(EnumerateAudioDevices, InputsKeepServerOrderAfterTheDefault) {
  NullAudioBackend backend;
  auto script = backend.GetScript();
  script->inputs = {Dev("z", "Z"), Dev("mic", "Mic", true), Dev("a", "", false, 0)};
  const auto list = detail::EnumerateAudioDevices(backend, AudioDeviceKind::Input, {}, nullptr);
  EXPECT_EQ(Ids(list), (std::vector<std::string>{"mic", "z", "a"}));
  EXPECT_TRUE(list[2].name.empty());
  EXPECT_TRUE(detail::HasAudioDevice(backend, AudioDeviceKind::Input));
  EXPECT_FALSE(detail::HasAudioDevice(backend, AudioDeviceKind::Output));
}

TEST(EnumerateAudioDevices, FailuresGiveAnEmptyListAndASentence) {
  NullAudioBackend backend;
  auto script = backend.GetScript();
  std::string error;
  script->outputListStatus = 6;
  EXPECT_TRUE(detail::EnumerateAudioDevices(backend, AudioDeviceKind::Output, {}, &error).empty());
  EXPECT_EQ(error, "PulseAudio could not enumerate audio outputs (6).");
  EXPECT_FALSE(detail::HasAudioDevice(backend, AudioDeviceKind::Output));

  script->outputListStatus = 0;
  script->outputs.assign(1025, Dev("x", "X"));
  EXPECT_TRUE(detail::EnumerateAudioDevices(backend, AudioDeviceKind::Output, {}, &error).empty());
  EXPECT_EQ(error, "PulseAudio returned an invalid audio device list.");

  script->inputListStatus = 6;
  EXPECT_TRUE(detail::EnumerateAudioDevices(backend, AudioDeviceKind::Input, {}, &error).empty());
  EXPECT_EQ(error, "PulseAudio could not enumerate audio input devices. Restart the application, then try again.");
}

TEST(EnumerateAudioDevices, AStopGivesAnEmptyListWithoutError) {
  NullAudioBackend backend;
  auto script = backend.GetScript();
  script->outputs = {Dev("a", "A", true)};
  std::stop_source before;
  before.request_stop();
  std::string error = "stale";
  EXPECT_TRUE(detail::EnumerateAudioDevices(backend, AudioDeviceKind::Output, before.get_token(), &error).empty());
  EXPECT_TRUE(error.empty());
  EXPECT_EQ(script->listCalls, 0) << "an early stop does not even ask the server";

  std::stop_source during;
  script->duringList = [&] { during.request_stop(); };
  script->outputListStatus = 6;  // a failure caused by the stop is no error either
  EXPECT_TRUE(detail::EnumerateAudioDevices(backend, AudioDeviceKind::Output, during.get_token(), &error).empty());
  EXPECT_TRUE(error.empty());
}

TEST(PlaybackChannelLayout, NamedLayoutsAndDiscreteOthers) {
  using P = SpeakerPosition;
  const auto six = detail::PlaybackChannelLayoutFor(6);
  EXPECT_FALSE(six.discrete);
  EXPECT_EQ(six.channels, 6);
  EXPECT_EQ(six.positions[3], P::LowFrequency);
  EXPECT_EQ(six.positions[5], P::RearRight);
  EXPECT_EQ(detail::PlaybackChannelLayoutFor(1).positions[0], P::Mono);
  EXPECT_EQ(detail::PlaybackChannelLayoutFor(3).positions[2], P::LowFrequency);
  EXPECT_EQ(detail::PlaybackChannelLayoutFor(7).positions[4], P::RearCenter);
  EXPECT_EQ(detail::PlaybackChannelLayoutFor(8).positions[7], P::SideRight);

  const auto ten = detail::PlaybackChannelLayoutFor(10);
  EXPECT_TRUE(ten.discrete);
  EXPECT_EQ(ten.channels, 10);
  EXPECT_EQ(ten.positions[9], P::Discrete);
  const auto none = detail::PlaybackChannelLayoutFor(0);
  EXPECT_TRUE(none.discrete);
  EXPECT_EQ(none.channels, 0);
}

}  // namespace
}  // namespace zo::audio
