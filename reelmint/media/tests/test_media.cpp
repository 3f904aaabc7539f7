#include "reelmint/media/tests/test_media.h"

#include <unistd.h>

#include <array>
#include <fstream>
#include <iterator>
#include <cstdlib>
#include <system_error>

namespace rmt::media::testing {
namespace {

namespace fs = std::filesystem;

struct Recipe {
  const char* name;
  const char* args;  // between the input options and the output path
};

// Each a few frames; the whole set is made in well under a second.
constexpr std::array<Recipe, 9> kRecipes = {{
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

zo::platform::Json Ffprobe(const fs::path& file) {
  std::ifstream in(file.string() + ".json", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  zo::platform::Json json;
  zo::platform::Json::Parse(text, &json);
  return json;
}

}  // namespace rmt::media::testing
