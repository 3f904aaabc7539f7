#include "reelmint/media/font_probe.h"

#include <array>
#include <fstream>
#include <system_error>

#include "zo/core/text.h"
#include "zo/platform/path_text.h"

namespace rmt::media {
namespace {

constexpr uint64_t kMaxFontBytes = 33554432;  // 32 MiB
constexpr uint32_t kMaxFaces = 64;
constexpr const char* kNotAFont = "The file is not a TrueType or OpenType font Reelmint can read.";

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
uint32_t U32(const uint8_t* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
         (static_cast<uint32_t>(p[2]) << 8) | p[3];
}
bool Fits(size_t size, uint64_t offset, uint64_t length) { return offset <= size && length <= size - offset; }

// Bytes 128-255 keep their values (U+0080-U+00FF); they are not translated
// through the Mac OS Roman table.
std::wstring MacRoman(const uint8_t* bytes, size_t count) {
  std::wstring out;
  for (size_t i = 0; i < count; ++i) {
    if (bytes[i] != 0) out.push_back(static_cast<wchar_t>(bytes[i]));
  }
  return out;
}

void AddUnique(std::vector<std::wstring>& families, const std::wstring& family) {
  if (family.empty()) return;
  for (const std::wstring& known : families) {
    if (known.size() != family.size()) continue;
    bool same = true;
    for (size_t i = 0; i < known.size() && same; ++i) {
      same = zo::AsciiToLower(known[i]) == zo::AsciiToLower(family[i]);
    }
    if (same) return;
  }
  families.push_back(family);
}

}  // namespace

namespace detail {

bool ReadFontFamilies(const uint8_t* bytes, size_t size, size_t offset, std::vector<std::wstring>& families) {
  if (!Fits(size, offset, 12)) return false;
  const uint32_t version = U32(bytes + offset);
  if (version != 0x00010000u && version != 0x74727565u /* true */ && version != 0x4F54544Fu /* OTTO */) return false;
  const uint16_t tables = U16(bytes + offset + 4);
  if (tables < 1 || tables > 128 || !Fits(size, offset + 12, static_cast<uint64_t>(tables) * 16)) return false;
  const uint8_t* name = nullptr;
  uint32_t nameLength = 0;
  for (uint16_t i = 0; i < tables; ++i) {
    const uint8_t* record = bytes + offset + 12 + static_cast<size_t>(i) * 16;
    if (U32(record) != 0x6E616D65u /* name */) continue;
    const uint32_t tableOffset = U32(record + 8);
    nameLength = U32(record + 12);
    if (nameLength <= 5 || !Fits(size, tableOffset, nameLength)) return false;
    name = bytes + tableOffset;
    break;
  }
  if (!name) return false;
  const uint16_t count = U16(name + 2);
  const uint16_t storage = U16(name + 4);
  if (count < 1 || count > 256 || !Fits(nameLength, 6, static_cast<uint64_t>(count) * 12)) return false;

  // Slots for name ids 1 (family), 4 (full name) and 16 (typographic family).
  std::array<std::wstring, 3> slots;
  for (uint16_t i = 0; i < count; ++i) {
    const uint8_t* record = name + 6 + static_cast<size_t>(i) * 12;
    const uint16_t platform = U16(record);
    const uint16_t encoding = U16(record + 2);
    const uint16_t language = U16(record + 4);
    const uint16_t nameId = U16(record + 6);
    const uint16_t length = U16(record + 8);
    const uint64_t start = static_cast<uint64_t>(storage) + U16(record + 10);
    const int slot = nameId == 1 ? 0 : nameId == 4 ? 1 : nameId == 16 ? 2 : -1;
    if (slot < 0 || !Fits(nameLength, start, length)) continue;
    const uint8_t* text = name + start;
    std::wstring value;
    if (platform == 0 || platform == 3) {
      if (length < 2 || length % 2 != 0) continue;
      for (size_t k = 0; k + 1 < length; k += 2) {
        const uint16_t unit = U16(text + k);
        if (unit != 0) value.push_back(static_cast<wchar_t>(unit));  // surrogates stay as they are
      }
    } else if (platform == 1 && encoding == 0) {
      value = MacRoman(text, length);
    } else {
      continue;
    }
    if (value.empty()) continue;
    const bool preferred = platform == 0 || (platform == 3 && language == 0x0409);
    std::wstring& target = slots[static_cast<size_t>(slot)];
    if (target.empty() || preferred) target = std::move(value);
  }
  const std::wstring& family = !slots[2].empty() ? slots[2] : !slots[0].empty() ? slots[0] : slots[1];
  AddUnique(families, family);
  return !families.empty();
}

}  // namespace detail

OpenTypeFontProbe ProbeOpenTypeFont(const std::filesystem::path& path) {
  OpenTypeFontProbe probe;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    probe.error = "The font file could not be opened.";
    return probe;
  }
  in.seekg(0, std::ios::end);
  const std::streamoff end = in.tellg();
  if (end < 1) {
    probe.error = end < 0 ? "The font file could not be read." : "The font file is empty.";
    return probe;
  }
  if (static_cast<uint64_t>(end) > kMaxFontBytes) {
    probe.error = "The font file is larger than Reelmint will read.";
    return probe;
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(end));
  in.seekg(0, std::ios::beg);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (static_cast<size_t>(in.gcount()) != bytes.size()) {
    probe.error = "The font file could not be read.";
    return probe;
  }
  const size_t size = bytes.size();
  if (size <= 11) {
    probe.error = "The file is not a font Reelmint can read.";
    return probe;
  }
  bool found = false;
  if (U32(bytes.data()) == 0x74746366u /* ttcf */) {
    const uint32_t faces = U32(bytes.data() + 8);
    if (faces == 0 || faces > kMaxFaces) {
      probe.error = "The font collection names more faces than Reelmint will read.";
      return probe;
    }
    if (static_cast<uint64_t>(faces) * 4 + 12 > size) {
      probe.error = "The font collection header is truncated.";
      return probe;
    }
    for (uint32_t i = 0; i < faces; ++i) {
      found |= detail::ReadFontFamilies(bytes.data(), size, U32(bytes.data() + 12 + static_cast<size_t>(i) * 4),
                                        probe.families);
    }
  } else {
    found = detail::ReadFontFamilies(bytes.data(), size, 0, probe.families);
  }
  if (!found || probe.families.empty()) {
    probe.families.clear();
    probe.error = kNotAFont;
  }
  return probe;
}

MediaProbeResult ProbeFontMedia(const std::filesystem::path& path) {
  MediaProbeResult result;
  result.path = path;
  result.item.path = path;
  result.item.name = zo::platform::WideFromPathBytes(path.filename().native());
  std::error_code ec;
  if (path.empty() || !std::filesystem::is_regular_file(path, ec) || ec) {
    result.error =
        "The media file was not found or is not a regular file. Check that it was not moved, then choose the "
        "source file again.";
    return result;
  }
  OpenTypeFontProbe probe = ProbeOpenTypeFont(path);
  if (!probe.error.empty() || probe.families.empty()) {
    result.error = probe.error.empty() ? kNotAFont : probe.error;
    return result;
  }
  rmt::project::MediaItem& item = result.item;
  item.fontFamilies = std::move(probe.families);
  item.codec = L"opentype";
  item.duration = 0;
  item.videoDuration = 0;
  item.stillImage = false;
  item.geometryKnown = true;
  item.offline = false;
  ApplySourceIdentity(ReadSourceIdentity(path), item);
  return result;
}

}  // namespace rmt::media
