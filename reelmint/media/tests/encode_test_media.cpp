#include "reelmint/media/tests/encode_test_media.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "zo/platform/soft_gpu_device.h"
#include "zo/platform/soft_gpu_resources.h"

// libx265's 10-bit encoder keeps one allocation for the life of the process;
// it is not ours to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libx265.so\n"; }

// FFmpeg's worker pools (swscale slices, frame threads, buffer reference
// counts) order their work with atomics inside libraries that are not built
// for the thread sanitizer, so it cannot see that ordering.
extern "C" const char* __tsan_default_suppressions() {
  return "race:libswscale.so\nrace:libavutil.so\nrace:libavcodec.so\n";
}

namespace rmt::media::testing {
namespace {

std::string Quote(const std::string& arg) {
  std::string out = "'";
  for (char c : arg) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

}  // namespace

ScratchDir::ScratchDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/rmt-encode-XXXXXX";
  if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

ScratchDir::~ScratchDir() {
  std::error_code ec;
  if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

std::string RunTool(const std::vector<std::string>& args, int* status) {
  std::string command;
  for (const std::string& a : args) command += Quote(a) + " ";
  command += "2>&1";
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    if (status != nullptr) *status = -1;
    return out;
  }
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  const int rc = pclose(pipe);
  if (status != nullptr) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return out;
}

bool HaveFfmpegTools() {
  // Looked up on PATH rather than run: every test runs in a process of its own.
  static const bool have = [] {
    const char* path = std::getenv("PATH");
    auto found = [&](const char* tool) {
      std::string list = path != nullptr ? path : "";
      size_t start = 0;
      while (start <= list.size()) {
        const size_t end = std::min(list.find(':', start), list.size());
        const std::filesystem::path candidate = std::filesystem::path(list.substr(start, end - start)) / tool;
        if (access(candidate.c_str(), X_OK) == 0) return true;
        start = end + 1;
      }
      return false;
    };
    return found("ffmpeg") && found("ffprobe");
  }();
  return have;
}

zo::platform::Json ProbeFile(const std::filesystem::path& file, const std::vector<std::string>& extra) {
  std::vector<std::string> args = {"ffprobe", "-v", "error", "-print_format", "json", "-show_streams",
                                   "-show_format", "-count_frames"};
  args.insert(args.end(), extra.begin(), extra.end());
  args.push_back("file:" + file.string());
  // stderr is joined to stdout; errors are kept out by -v error on a good file.
  const std::string text = RunTool(args);
  zo::platform::Json json;
  zo::platform::Json::Parse(text, &json);
  return json;
}

double PsnrAgainstRaw(const std::filesystem::path& encoded, const std::filesystem::path& rawBgra, int width,
                      int height) {
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  const std::string out = RunTool({"ffmpeg", "-hide_banner", "-nostats", "-i", "file:" + encoded.string(), "-f",
                                   "rawvideo", "-pix_fmt", "bgra", "-s", size, "-i", "file:" + rawBgra.string(),
                                   "-lavfi", "[0:v]format=rgb24[a];[1:v]format=rgb24[b];[a][b]psnr", "-f", "null",
                                   "-"});
  const size_t at = out.find("average:");
  if (at == std::string::npos) return -1;
  const char* begin = out.data() + at + 8;
  if (out.compare(at + 8, 3, "inf") == 0) return 100;
  double value = -1;
  std::from_chars(begin, out.data() + out.size(), value);
  return value;
}

std::string CaptionsAsSrt(const std::filesystem::path& file) {
  return RunTool({"ffmpeg", "-v", "error", "-i", "file:" + file.string(), "-map", "0:s:0", "-f", "srt", "-"});
}

std::vector<uint8_t> DecodeFirstFrame(const std::filesystem::path& file, const std::string& pixelFormat) {
  const std::string out = RunTool({"ffmpeg", "-v", "error", "-i", "file:" + file.string(), "-frames:v", "1", "-f",
                                   "rawvideo", "-pix_fmt", pixelFormat, "-"});
  return std::vector<uint8_t>(out.begin(), out.end());
}

std::vector<uint8_t> PatternFrame(int width, int height, int index) {
  std::vector<uint8_t> bytes(static_cast<size_t>(width) * height * 4);
  const int blockX = (index * 3) % std::max(width - 8, 1);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint8_t* p = &bytes[(static_cast<size_t>(y) * width + x) * 4];
      const bool block = x >= blockX && x < blockX + 8 && y >= height / 4 && y < height / 4 + 8;
      p[0] = block ? 250 : static_cast<uint8_t>(x * 255 / std::max(width - 1, 1));   // blue
      p[1] = block ? 250 : static_cast<uint8_t>(y * 255 / std::max(height - 1, 1));  // green
      p[2] = block ? 30 : static_cast<uint8_t>(128 + 60 * ((x / 8 + y / 8) % 2));     // red
      p[3] = 255;
    }
  }
  return bytes;
}

SoftGpuProvider::SoftGpuProvider() : device_(zo::platform::SoftGpuDevice::Create()) {
  // The graphics device opens the system device; make that this one.
  zo::platform::ScopedSoftGpuSystemDevice scope(device_);
  graphics_ = zo::ui::GraphicsDevice::CreateDefault(true, true, 0, {});
}
SoftGpuProvider::~SoftGpuProvider() = default;

std::shared_ptr<zo::platform::SoftGpuTexture> SoftGpuProvider::Texture(int width, int height, const void* pixels,
                                                                       zo::platform::SoftGpuPixelFormat format) {
  zo::platform::SoftGpuTextureDescriptor desc;
  desc.width = static_cast<uint32_t>(width);
  desc.height = static_cast<uint32_t>(height);
  desc.pixelFormat = format;
  desc.usage = zo::platform::kSoftGpuUsageShaderRead | zo::platform::kSoftGpuUsageRenderTarget;
  auto texture = device_->NewTexture(desc);
  if (texture != nullptr && pixels != nullptr) {
    texture->ReplaceRegion({0, 0, desc.width, desc.height}, pixels, static_cast<size_t>(width) * 4);
  }
  return texture;
}

}  // namespace rmt::media::testing
