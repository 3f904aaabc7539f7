#include "reelmint/media/tests/test_media.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <fstream>
#include <iterator>
#include <cstdlib>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace rmt::media::testing {
namespace {

namespace fs = std::filesystem;

struct Recipe {
  const char* name;
  const char* args;  // between the input options and the output path
};

// Each a few frames; the whole set is made in well under a second.
constexpr std::array<Recipe, 24> kRecipes = {{
    {"h264.mp4",
     "-f lavfi -i testsrc=size=64x48:rate=25:duration=0.2 -f lavfi -i sine=frequency=440:sample_rate=48000:duration=0.2 "
     "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac -metadata title=Hello -metadata artist=Maker -shortest"},
    {"tone.wav", "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=0.1 -ac 2"},
    {"tagged.mkv",
     "-f lavfi -i testsrc=size=64x48:rate=30000/1001:duration=0.1 -vf setsar=4/3 -c:v ffv1 -pix_fmt yuv422p10le "
     "-field_order bt -color_primaries bt470bg -color_trc smpte170m -colorspace smpte170m -color_range pc"},
    // Stream copy keeps the rotate tag as a display matrix.
    {"rotated.mp4", "-i {dir}/h264.mp4 -c copy -metadata:s:v:0 rotate=90"},
    {"clip.ts", "-i {dir}/h264.mp4 -c copy"},
    {"still.png", "-f lavfi -i testsrc=size=32x24:rate=1 -frames:v 1"},
    {"still.jpg", "-f lavfi -i testsrc=size=32x24:rate=1 -frames:v 1"},
    {"anim.gif", "-f lavfi -i testsrc=size=32x24:rate=10:duration=0.5"},
    {"single.gif", "-f lavfi -i testsrc=size=32x24:rate=10 -frames:v 1"},
    // Decoders: codecs, containers, tags and timing.
    {"hevc8.mp4",
     "-f lavfi -i testsrc=size=64x48:rate=25:duration=0.2 -c:v libx265 -preset ultrafast -pix_fmt yuv420p "
     "-x265-params log-level=error -tag:v hvc1"},
    {"hevc10.mp4",
     "-f lavfi -i testsrc=size=64x48:rate=25:duration=0.2 -c:v libx265 -preset ultrafast -pix_fmt yuv420p10le "
     "-x265-params log-level=error -tag:v hvc1"},
    {"h264.mkv", "-f lavfi -i testsrc=size=64x48:rate=25:duration=0.2 -c:v libx264 -preset ultrafast -pix_fmt yuv420p"},
    {"colour.mp4",
     "-f lavfi -i testsrc=size=64x48:rate=25:duration=0.12 -c:v libx264 -preset ultrafast -pix_fmt yuv420p "
     "-color_primaries bt709 -color_trc bt709 -colorspace bt709 -color_range tv"},
    // Luma 16 + 8 * frame number, lossless, a key picture every 10 frames
    // with B pictures between: exact seeks can be checked by pixel value.
    {"frames.mp4",
     "-f lavfi -i color=c=black:size=32x32:rate=25:duration=1 -vf geq=lum='16+8*N':cb=128:cr=128 "
     "-c:v libx264 -preset ultrafast -qp 0 -g 10 -bf 2 -pix_fmt yuv420p"},
    // Matroska pictures of 1 ms and of 30 ms.
    {"ms1.mkv", "-f lavfi -i testsrc=size=16x16:rate=1000:duration=0.003 -c:v ffv1"},
    {"ms30.mkv", "-f lavfi -i testsrc=size=16x16:rate=1000/30:duration=0.09 -c:v ffv1"},
    // GIF delays of 1 cs, which players and FFmpeg's demuxer show as 10 cs.
    {"fast.gif", "-f lavfi -i testsrc=size=16x16:rate=100:duration=0.05"},
    // A white flash and a 1 kHz beep together at 0.5 s, in a TS whose
    // clock starts at 10 s; the video has B pictures so its first time
    // lies after the audio's.
    {"sync.ts",
     "-f lavfi -i color=c=black:size=32x32:rate=25:duration=1 "
     "-f lavfi -i aevalsrc='if(between(t\\,0.5\\,0.54)\\,sin(2*PI*1000*t)\\,0)':s=48000:d=1 "
     "-vf geq=lum='if(between(T\\,0.499\\,0.539)\\,235\\,16)':cb=128:cr=128 -c:v libx264 -preset ultrafast -bf 2 "
     "-c:a mp2 -output_ts_offset 10"},
    // Audio: a chirp (its samples tell positions apart) in lossless FLAC.
    {"chirp.flac", "-f lavfi -i aevalsrc='0.5*sin(2*PI*(200+400*t)*t)':s=48000:d=2"},
    {"tone48.aac", "-f lavfi -i sine=frequency=440:sample_rate=48000:duration=0.5 -c:a aac"},
    {"tone22.aac", "-f lavfi -i sine=frequency=440:sample_rate=22050:duration=0.5 -c:a aac"},
    {"cover.mp3",
     "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=0.3 -i {dir}/still.png -map 0 -map 1 -c:a libmp3lame "
     "-c:v png -disposition:v attached_pic"},
    {"stereo.wav", "-f lavfi -i aevalsrc='0.25*sin(2*PI*300*t)|0.5*sin(2*PI*500*t)':s=44100:d=0.5"},
    {"ramp.wav", "-f lavfi -i aevalsrc='t-0.5':s=8000:d=1 -c:a pcm_f32le"},
}};

bool Run(const std::string& command) { return std::system(command.c_str()) == 0; }

std::string Quote(const fs::path& p) { return "'" + p.string() + "'"; }  // our own folder: no quotes in it

std::string Expand(std::string text, const fs::path& dir) {
  for (std::size_t at; (at = text.find("{dir}")) != std::string::npos;) text.replace(at, 5, dir.string());
  return text;
}

bool AllMade(const fs::path& dir) {
  std::error_code ec;
  for (const Recipe& r : kRecipes) {
    if (!fs::exists(dir / r.name, ec) || !fs::exists(dir / (std::string(r.name) + ".json"), ec)) return false;
  }
  return true;
}

fs::path MakeAll(std::string* why) {
  if (AllMade(RMT_MEDIA_TEST_DIR)) return RMT_MEDIA_TEST_DIR;
  if (!Run("ffmpeg -version >/dev/null 2>&1") || !Run("ffprobe -version >/dev/null 2>&1")) {
    *why = "the ffmpeg and ffprobe tools are not installed (scripts/setup.sh installs them)";
    return {};
  }
  const fs::path dir = RMT_MEDIA_TEST_DIR;
  std::error_code ec;
  fs::create_directories(dir, ec);
  // Tests run in parallel processes: each file is made under a private name
  // and renamed into place, so a reader sees a whole file or none.
  const std::string token = std::to_string(getpid());
  for (const Recipe& r : kRecipes) {
    const fs::path out = dir / r.name;
    if (fs::exists(out, ec) && fs::exists(dir / (std::string(r.name) + ".json"), ec)) continue;
    const fs::path part = dir / (std::string("part-") + token + "-" + r.name);
    const std::string cmd = "ffmpeg -nostdin -v error -y " + Expand(r.args, dir) + " " + Quote(part);
    if (!Run(cmd)) {
      *why = "ffmpeg could not make " + std::string(r.name);
      fs::remove(part, ec);
      return {};
    }
    // ffprobe's answer is kept beside the file, so each test reads it at no cost.
    const fs::path probePart = dir / (std::string("part-") + token + "-" + r.name + ".json");
    if (!Run("ffprobe -v quiet -print_format json -show_streams -show_format " + Quote(part) + " > " +
             Quote(probePart))) {
      *why = "ffprobe could not read " + std::string(r.name);
      fs::remove(part, ec);
      return {};
    }
    fs::rename(probePart, dir / (std::string(r.name) + ".json"), ec);
    fs::rename(part, out, ec);
  }
  return dir;
}

}  // namespace

const fs::path& TestMediaDir(std::string* why) {
  static std::string reason;
  static const fs::path dir = MakeAll(&reason);
  if (why != nullptr) *why = reason;
  return dir;
}

std::vector<uint8_t> CommandOutput(const std::string& command) {
  std::vector<uint8_t> out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  uint8_t buffer[65536];
  for (std::size_t n; (n = fread(buffer, 1, sizeof(buffer), pipe)) > 0;) out.insert(out.end(), buffer, buffer + n);
  if (pclose(pipe) != 0) out.clear();
  return out;
}

namespace {

// A command's output kept beside the test media under `name`, so that each
// oracle runs once per build tree.
std::vector<uint8_t> CachedOutput(const fs::path& name, const std::string& command) {
  std::ifstream in(name, std::ios::binary);
  if (in) return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<uint8_t> out = CommandOutput(command);
  if (out.empty()) return out;
  const fs::path part = name.string() + ".part-" + std::to_string(getpid());
  std::ofstream(part, std::ios::binary).write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
  std::error_code ec;
  fs::rename(part, name, ec);
  return out;
}

}  // namespace

std::vector<uint8_t> FfmpegBgra(const fs::path& file) {
  return CachedOutput(file.string() + ".bgra", "ffmpeg -nostdin -v error -noautorotate -i " + Quote(file) +
                       " -sws_flags bilinear -pix_fmt bgra -f rawvideo -");
}

std::vector<float> FfmpegSamples(const fs::path& file, double startSeconds, int rate, int channels) {
  char start[32] = {};
  std::to_chars(start, start + sizeof(start) - 1, startSeconds, std::chars_format::fixed, 6);
  const std::vector<uint8_t> bytes = CachedOutput(
      file.string() + "." + start + "-" + std::to_string(rate) + "-" + std::to_string(channels) + ".f32",
      "ffmpeg -nostdin -v error -ss " + std::string(start) + " -i " + Quote(file) + " -vn -ac " +
                    std::to_string(channels) + " -ar " + std::to_string(rate) + " -f f32le -");
  std::vector<float> samples(bytes.size() / sizeof(float));
  if (!samples.empty()) std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
  return samples;
}

zo::platform::Json Ffprobe(const fs::path& file) {
  std::ifstream in(file.string() + ".json", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  zo::platform::Json json;
  zo::platform::Json::Parse(text, &json);
  return json;
}

std::filesystem::path TestScratchDir(const std::string& stem) {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = stem;
  if (test != nullptr) name += std::string("_") + test->test_suite_name() + "_" + test->name();
  const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / name;
  std::filesystem::create_directories(dir);
  return dir;
}

}  // namespace rmt::media::testing
