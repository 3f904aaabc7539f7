#include <array>
#include <fstream>
#include <string_view>
#include <vector>

#include "reelmint/media/font_probe.h"

// A minimal TrueType file: ten tables, two empty glyphs, the space character
// mapped to glyph 1, and the family name in the 'name' table.

namespace rmt::media {
namespace {

using Bytes = std::vector<uint8_t>;

void PutU16(Bytes& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value >> 8));
  out.push_back(static_cast<uint8_t>(value));
}
void PutU32(Bytes& out, uint32_t value) {
  PutU16(out, value >> 16);
  PutU16(out, value & 0xFFFF);
}
void PutZeros(Bytes& out, size_t count) { out.insert(out.end(), count, 0); }

uint32_t Checksum(const Bytes& data) {
  uint32_t sum = 0;
  for (size_t i = 0; i < data.size(); i += 4) {
    uint32_t word = 0;
    for (size_t k = 0; k < 4; ++k) word = (word << 8) | (i + k < data.size() ? data[i + k] : 0);
    sum += word;
  }
  return sum;
}

Bytes Os2() {
  Bytes t;
  PutU16(t, 0);     // version
  PutU16(t, 0);     // average width
  PutU16(t, 400);   // weight class
  PutU16(t, 5);     // width class
  PutZeros(t, 2 + 16 + 4 + 2 + 10);  // type, sub/superscript, strikeout, family class, panose
  PutU32(t, 1);     // Unicode range bit 0
  PutZeros(t, 12);  // Unicode ranges 2-4
  t.insert(t.end(), {'K', 'L', 'E', 'T'});
  PutU16(t, 0x0040);  // regular
  PutU16(t, 0x0020);
  PutU16(t, 0x007E);
  PutU16(t, 800);
  PutU16(t, static_cast<uint16_t>(-200));
  PutU16(t, 0);
  PutU16(t, 800);
  PutU16(t, 200);
  PutU32(t, 1);  // code page range bit 0
  PutU32(t, 0);
  PutZeros(t, 6);     // x height, cap height, default character
  PutU16(t, 0x0020);  // break character
  PutU16(t, 0);       // context
  return t;
}

Bytes Cmap() {
  Bytes t;
  PutU16(t, 0);
  PutU16(t, 1);
  PutU16(t, 3);
  PutU16(t, 1);
  PutU32(t, 12);
  for (uint32_t v : {4u, 32u, 0u, 4u, 4u, 1u, 0u,       // format, length, language, segments
                     0x0020u, 0xFFFFu, 0u,              // end codes, pad
                     0x0020u, 0xFFFFu,                  // start codes
                     0xFFE1u, 1u,                      // deltas: space -> glyph 1
                     0u, 0u}) {                         // range offsets
    PutU16(t, v);
  }
  return t;
}

Bytes Head() {
  Bytes t;
  PutU32(t, 0x00010000);
  PutU32(t, 0x00010000);
  PutU32(t, 0);  // checksum adjustment, set last
  PutU32(t, 0x5F0F3CF5);
  PutU16(t, 0);     // flags
  PutU16(t, 1000);  // units per em
  PutZeros(t, 16);  // created, modified
  for (uint32_t v : {0u, 0u, 700u, 800u, 0u, 8u, 2u, 0u, 0u}) PutU16(t, v);
  return t;
}

Bytes Hhea() {
  Bytes t;
  PutU32(t, 0x00010000);
  for (uint32_t v : {800u, static_cast<uint32_t>(static_cast<uint16_t>(-200)), 0u, 700u, 0u, 0u, 0u, 1u, 0u, 0u,
                     0u, 0u, 0u, 0u, 0u, 2u}) {
    PutU16(t, v);
  }
  return t;
}

Bytes Maxp() {
  Bytes t;
  PutU32(t, 0x00010000);
  PutU16(t, 2);
  PutU16(t, 4);
  PutZeros(t, 26);
  return t;
}

Bytes Name(const Bytes& family) {
  static constexpr std::u16string_view kRegular = u"Regular";
  Bytes t;
  PutU16(t, 0);
  PutU16(t, 5);
  PutU16(t, 66);
  const auto record = [&](uint16_t id, size_t length, size_t offset) {
    for (uint32_t v : {3u, 1u, 0x0409u, static_cast<uint32_t>(id), static_cast<uint32_t>(length),
                       static_cast<uint32_t>(offset)}) {
      PutU16(t, v);
    }
  };
  record(1, family.size(), 0);
  record(2, kRegular.size() * 2, family.size());
  record(4, family.size(), 0);
  record(6, family.size(), 0);
  record(16, family.size(), 0);
  t.insert(t.end(), family.begin(), family.end());
  for (char16_t c : kRegular) PutU16(t, c);
  return t;
}

}  // namespace

bool WriteMinimalTrueTypeFile(const std::filesystem::path& path, std::wstring_view family) {
  // Name lengths and offsets are 16-bit: a longer name cannot be stored.
  if (family.empty() || family.size() * 2 > 0xFFFF - 14) return false;
  Bytes familyBytes;
  for (wchar_t c : family) PutU16(familyBytes, static_cast<uint32_t>(c) & 0xFFFF);

  const Bytes os2 = Os2();
  if (os2.size() != 96) return false;
  Bytes post;
  PutU32(post, 0x00030000);
  PutZeros(post, 28);
  Bytes hmtx;
  for (uint32_t v : {500u, 0u, 250u, 0u}) PutU16(hmtx, v);
  Bytes loca;
  PutZeros(loca, 6);
  const std::array<std::pair<const char*, Bytes>, 10> tables{{
      {"OS/2", os2},
      {"cmap", Cmap()},
      {"glyf", Bytes(4, 0)},
      {"head", Head()},
      {"hhea", Hhea()},
      {"hmtx", hmtx},
      {"loca", loca},
      {"maxp", Maxp()},
      {"name", Name(familyBytes)},
      {"post", post},
  }};

  Bytes file;
  PutU32(file, 0x00010000);
  for (uint32_t v : {10u, 128u, 3u, 32u}) PutU16(file, v);
  size_t offset = 12 + tables.size() * 16;
  size_t headOffset = 0;
  for (const auto& [tag, data] : tables) {
    file.insert(file.end(), tag, tag + 4);
    PutU32(file, Checksum(data));
    PutU32(file, static_cast<uint32_t>(offset));
    PutU32(file, static_cast<uint32_t>(data.size()));
    if (std::string_view(tag) == "head") headOffset = offset;
    offset += (data.size() + 3) & ~size_t{3};
  }
  for (const auto& entry : tables) {
    const Bytes& data = entry.second;
    file.insert(file.end(), data.begin(), data.end());
    PutZeros(file, ((data.size() + 3) & ~size_t{3}) - data.size());
  }
  const uint32_t adjustment = 0xB1B0AFBAu - Checksum(file);
  for (int k = 0; k < 4; ++k) file[headOffset + 8 + static_cast<size_t>(k)] = static_cast<uint8_t>(adjustment >> (24 - 8 * k));

  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  out.close();
  return static_cast<bool>(out);
}

}  // namespace rmt::media
