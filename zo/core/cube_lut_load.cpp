#include <fstream>
#include <system_error>

#include "zo/core/cube_lut.h"

namespace zo::color {
namespace {

constexpr char kTooLargeMessage[] = "The LUT file is larger than 64 MB and was not read.";
static_assert(kMaxCubeLutFileBytes == 64u * 1024u * 1024u, "the message names the limit");

void SetMessage(std::string* error, const char* message) {
  if (error != nullptr) *error = message;
}

}  // namespace

bool LoadCubeLut(const std::filesystem::path& path, CubeLut* lut, std::string* error) {
  if (path.empty()) {
    SetMessage(error, "No LUT file was selected.");
    return false;
  }
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(path, ec);
  if (!ec && std::filesystem::is_directory(status)) {
    SetMessage(error, "The LUT file could not be opened.");
    return false;
  }
  // A regular file's size is known up front; anything else (a device, a
  // pipe) is held to the same limit while it is read.
  if (!ec && std::filesystem::is_regular_file(status)) {
    const std::uintmax_t bytes = std::filesystem::file_size(path, ec);
    if (!ec && bytes > kMaxCubeLutFileBytes) {
      SetMessage(error, kTooLargeMessage);
      return false;
    }
  }
  std::ifstream file(path, std::ios::binary);
  if (!file.is_open()) {
    SetMessage(error, "The LUT file could not be opened.");
    return false;
  }
  if (lut == nullptr) return ParseCubeLut({}, nullptr, error);

  std::string text;
  char chunk[1 << 16];
  while (file) {
    file.read(chunk, sizeof chunk);
    const std::streamsize got = file.gcount();
    if (got <= 0) break;
    if (text.size() + static_cast<size_t>(got) > kMaxCubeLutFileBytes) {
      SetMessage(error, kTooLargeMessage);
      return false;
    }
    text.append(chunk, static_cast<size_t>(got));
  }
  if (file.bad()) {
    SetMessage(error, "The LUT file could not be opened.");
    return false;
  }
  return ParseCubeLut(text, lut, error);
}

}  // namespace zo::color
