#pragma once
// The font files a project can import: our own small sfnt reader takes the
// family names from each face's 'name' table (a single font or every face of
// a TrueType collection). No font engine is involved. Stateless; any thread.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "reelmint/media/media_probe_result.h"

namespace rmt::media {

struct OpenTypeFontProbe {
  // In order of discovery, without case-insensitive duplicates.
  std::vector<std::wstring> families;
  std::string error;  // empty on success (then there is at least one family)
};

// Reads the file (at most 32 MiB) and lists the family of every face.
OpenTypeFontProbe ProbeOpenTypeFont(const std::filesystem::path& path);

// A media probe result whose item lists the file's families, with codec
// "opentype" and the file's source identity.
MediaProbeResult ProbeFontMedia(const std::filesystem::path& path);

// Writes a minimal TrueType file named `family` (two empty glyphs, only the
// space character mapped), replacing any file at `path`. False for an empty
// or over-long family name or when the file cannot be written.
bool WriteMinimalTrueTypeFile(const std::filesystem::path& path, std::wstring_view family);

namespace detail {
// Appends the family of the face whose offset table is at `offset`; true when
// `families` is non-empty afterwards.
bool ReadFontFamilies(const uint8_t* bytes, size_t size, size_t offset, std::vector<std::wstring>& families);
}  // namespace detail

}  // namespace rmt::media
