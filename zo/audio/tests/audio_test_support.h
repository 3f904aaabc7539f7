#pragma once
// Test support for the audio file formats: byte builders for hand-made
// files, whole-file reads, and finding and running peer tools (sox, ffprobe).

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace zo::audio::testing {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

inline void Put(Bytes& b, std::string_view text) { b.insert(b.end(), text.begin(), text.end()); }
inline void PutLE(Bytes& b, uint64_t v, int n) {
  for (int i = 0; i < n; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
inline void PutBE(Bytes& b, uint64_t v, int n) {
  for (int i = n - 1; i >= 0; --i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
inline uint32_t LE32(const Bytes& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
inline uint16_t LE16(const Bytes& b, std::size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }
inline uint32_t BE32(const Bytes& b, std::size_t at) {
  return (static_cast<uint32_t>(b[at]) << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3];
}
inline std::string Text(const Bytes& b, std::size_t at, std::size_t n) {
  return std::string(reinterpret_cast<const char*>(b.data()) + at, n);
}

// A chunk: id, size (as given, or the data's), data, pad byte when odd.
inline void PutChunk(Bytes& b, std::string_view id, const Bytes& data, bool big_endian = false,
                     std::optional<uint32_t> declared = std::nullopt, bool pad = true) {
  Put(b, id);
  const uint32_t size = declared.value_or(static_cast<uint32_t>(data.size()));
  big_endian ? PutBE(b, size, 4) : PutLE(b, size, 4);
  b.insert(b.end(), data.begin(), data.end());
  if (pad && data.size() % 2 != 0) b.push_back(0);
}

// The 16-byte "fmt " payload.
inline Bytes WavFormat(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits) {
  Bytes f;
  const uint16_t align = static_cast<uint16_t>(channels * bits / 8);
  PutLE(f, tag, 2);
  PutLE(f, channels, 2);
  PutLE(f, rate, 4);
  PutLE(f, uint64_t{align} * rate, 4);
  PutLE(f, align, 2);
  PutLE(f, bits, 2);
  return f;
}

// "RIFF" size "WAVE" followed by the given chunk bytes.
inline Bytes Riff(const Bytes& chunks) {
  Bytes b;
  Put(b, "RIFF");
  PutLE(b, chunks.size() + 4, 4);
  Put(b, "WAVE");
  b.insert(b.end(), chunks.begin(), chunks.end());
  return b;
}

inline Bytes Form(std::string_view kind, const Bytes& chunks) {
  Bytes b;
  Put(b, "FORM");
  PutBE(b, chunks.size() + 4, 4);
  Put(b, kind);
  b.insert(b.end(), chunks.begin(), chunks.end());
  return b;
}

inline void WriteFile(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline Bytes ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  const std::string text = s.str();
  return Bytes(text.begin(), text.end());
}

// The executable of that name on PATH, or nothing.
inline std::optional<fs::path> FindTool(std::string_view name) {
  const char* path = std::getenv("PATH");
  std::string_view rest = path != nullptr ? path : "/usr/bin:/bin";
  while (!rest.empty()) {
    const std::size_t colon = rest.find(':');
    const std::string_view dir = rest.substr(0, colon);
    if (!dir.empty()) {
      fs::path candidate = fs::path(std::string(dir)) / std::string(name);
      if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  return std::nullopt;
}

// Runs argv (no shell) and returns its standard output, or nothing when it
// could not start or exited with a failure.
inline std::optional<std::string> RunTool(const std::vector<std::string>& argv) {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return std::nullopt;
  const pid_t pid = ::fork();
  if (pid < 0) return std::nullopt;
  if (pid == 0) {
    ::dup2(pipe_fds[1], 1);
    ::close(pipe_fds[0]);
    ::close(pipe_fds[1]);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  ::close(pipe_fds[1]);
  std::string output;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(pipe_fds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    output.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(pipe_fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return output;
}

}  // namespace zo::audio::testing
