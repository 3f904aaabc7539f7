#include "reelmint/media/font_probe.h"
#include "reelmint/media/tests/test_media.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace rmt::media {
namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<uint8_t>;

const fs::path kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

fs::path Dir() {
  return rmt::media::testing::TestScratchDir("font_probe_test");
}

fs::path Write(const std::string& name, const Bytes& bytes) {
  const fs::path path = Dir() / name;
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
  return path;
}

void U16(Bytes& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v >> 8));
  b.push_back(static_cast<uint8_t>(v));
}
void U32(Bytes& b, uint32_t v) {
  U16(b, v >> 16);
  U16(b, v & 0xFFFF);
}
Bytes Utf16(std::u16string_view text) {
  Bytes b;
  for (char16_t c : text) U16(b, c);
  return b;
}

struct NameRecord {
  uint16_t platform, encoding, language, id;
  Bytes text;
  uint16_t lengthOverride = 0;  // non-zero: a length that runs past the table
};

// One sfnt face holding only a 'name' table with `records`, for a file in
// which the face starts at byte `base`.
Bytes Face(const std::vector<NameRecord>& records, uint32_t base = 0) {
  Bytes name;
  U16(name, 0);
  U16(name, static_cast<uint32_t>(records.size()));
  U16(name, static_cast<uint32_t>(6 + 12 * records.size()));
  Bytes strings;
  for (const NameRecord& r : records) {
    for (uint32_t v : {uint32_t{r.platform}, uint32_t{r.encoding}, uint32_t{r.language}, uint32_t{r.id},
                       uint32_t{r.lengthOverride ? r.lengthOverride : static_cast<uint16_t>(r.text.size())},
                       static_cast<uint32_t>(strings.size())}) {
      U16(name, v);
    }
    strings.insert(strings.end(), r.text.begin(), r.text.end());
  }
  name.insert(name.end(), strings.begin(), strings.end());
  Bytes face;
  U32(face, 0x00010000);
  for (uint32_t v : {1u, 16u, 0u, 0u}) U16(face, v);
  face.insert(face.end(), {'n', 'a', 'm', 'e'});
  U32(face, 0);
  U32(face, base + 28);  // table right after the directory
  U32(face, static_cast<uint32_t>(name.size()));
  face.insert(face.end(), name.begin(), name.end());
  return face;
}

// A collection declaring `declared` faces; `offsets` overrides the offset
// list when given.
Bytes Collection(const std::vector<std::vector<NameRecord>>& faces, uint32_t declared,
                 std::vector<uint32_t> offsets = {}) {
  Bytes out{'t', 't', 'c', 'f'};
  U32(out, 0x00010000);
  U32(out, declared);
  const size_t listSize = 4 * std::max(faces.size(), offsets.size());
  Bytes bodies;
  std::vector<uint32_t> starts;
  for (const auto& records : faces) {
    const uint32_t base = static_cast<uint32_t>(12 + listSize + bodies.size());
    starts.push_back(base);
    const Bytes face = Face(records, base);
    bodies.insert(bodies.end(), face.begin(), face.end());
  }
  for (uint32_t offset : offsets.empty() ? starts : offsets) U32(out, offset);
  out.insert(out.end(), bodies.begin(), bodies.end());
  return out;
}

std::vector<std::wstring> Families(const Bytes& file) {
  const OpenTypeFontProbe probe = ProbeOpenTypeFont(Write("case.ttf", file));
  EXPECT_TRUE(probe.error.empty()) << probe.error;
  return probe.families;
}

std::string FreeTypeFamily(const fs::path& path, long* glyphs = nullptr, unsigned* space = nullptr) {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  std::string family;
  if (FT_Init_FreeType(&library) == 0) {
    if (FT_New_Face(library, path.c_str(), 0, &face) == 0) {
      family = face->family_name ? face->family_name : "";
      if (glyphs) *glyphs = face->num_glyphs;
      if (space) *space = FT_Get_Char_Index(face, ' ');
      FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
  }
  return family;
}

TEST(FontProbe, ReadsAnInstalledFaceLikeFreeType) {
  if (!fs::exists(kDejaVu)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
  const OpenTypeFontProbe probe = ProbeOpenTypeFont(kDejaVu);
  ASSERT_TRUE(probe.error.empty()) << probe.error;
  ASSERT_EQ(probe.families.size(), 1u);
  EXPECT_EQ(probe.families[0], L"DejaVu Sans");
  EXPECT_EQ(FreeTypeFamily(kDejaVu), "DejaVu Sans");

  const MediaProbeResult media = ProbeFontMedia(kDejaVu);
  ASSERT_TRUE(media.Succeeded()) << media.error;
  EXPECT_EQ(media.path, kDejaVu);
  EXPECT_EQ(media.item.name, L"DejaVuSans.ttf");
  EXPECT_EQ(media.item.fontFamilies, std::vector<std::wstring>{L"DejaVu Sans"});
  EXPECT_EQ(media.item.codec, L"opentype");
  EXPECT_TRUE(media.item.geometryKnown);
  EXPECT_FALSE(media.item.offline);
  EXPECT_FALSE(media.item.stillImage);
  EXPECT_EQ(media.item.fileSize, fs::file_size(kDejaVu));
  EXPECT_NE(media.item.identityLow, 0u);
  EXPECT_EQ(media.item.width, 0);

  // A damaged copy: cut in half, the name table lies past the end.
  std::ifstream in(kDejaVu, std::ios::binary);
  Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  bytes.resize(bytes.size() / 2);
  const MediaProbeResult damaged = ProbeFontMedia(Write("damaged.ttf", bytes));
  EXPECT_EQ(damaged.error, "The file is not a TrueType or OpenType font Reelmint can read.");
  EXPECT_TRUE(damaged.item.fontFamilies.empty());
}

TEST(FontProbe, MinimalFontIsReadBackByFreeType) {
  const fs::path path = Dir() / "minimal.ttf";
  ASSERT_TRUE(WriteMinimalTrueTypeFile(path, L"Kletter Probe"));
  long glyphs = 0;
  unsigned space = 0;
  EXPECT_EQ(FreeTypeFamily(path, &glyphs, &space), "Kletter Probe");
  EXPECT_EQ(glyphs, 2);
  EXPECT_EQ(space, 1u);
  EXPECT_EQ(ProbeOpenTypeFont(path).families, std::vector<std::wstring>{L"Kletter Probe"});
  // The whole file sums to the magic value once the adjustment is in.
  std::ifstream in(path, std::ios::binary);
  const Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  uint32_t sum = 0;
  for (size_t i = 0; i < bytes.size(); i += 4) {
    uint32_t word = 0;
    for (size_t k = 0; k < 4; ++k) word = (word << 8) | (i + k < bytes.size() ? bytes[i + k] : 0);
    sum += word;
  }
  EXPECT_EQ(sum, 0xB1B0AFBAu);
  EXPECT_FALSE(WriteMinimalTrueTypeFile(Dir() / "none.ttf", L""));
  EXPECT_FALSE(WriteMinimalTrueTypeFile(Dir() / "missing-folder" / "x.ttf", L"X"));
}

TEST(FontProbe, NameRecordChoice) {
  const Bytes family = Utf16(u"Family");
  EXPECT_EQ(Families(Face({{3, 1, 0x409, 1, family}, {3, 1, 0x409, 16, Utf16(u"Typographic")}})),
            std::vector<std::wstring>{L"Typographic"});
  EXPECT_EQ(Families(Face({{3, 1, 0x409, 4, Utf16(u"Full Name")}})), std::vector<std::wstring>{L"Full Name"});
  EXPECT_EQ(Families(Face({{1, 0, 0, 1, Bytes{'A', 0x8E, 'B'}}})), std::vector<std::wstring>{L"A\u008EB"});
  // German only when nothing preferred fills the slot; the first text wins among others.
  EXPECT_EQ(Families(Face({{3, 1, 1031, 1, Utf16(u"Deutsch")}, {3, 1, 0x409, 1, Utf16(u"English")}})),
            std::vector<std::wstring>{L"English"});
  EXPECT_EQ(Families(Face({{3, 1, 1031, 1, Utf16(u"Deutsch")}, {3, 1, 1036, 1, Utf16(u"Francais")}})),
            std::vector<std::wstring>{L"Deutsch"});
  EXPECT_EQ(Families(Face({{0, 3, 0, 1, Utf16(u"Unicode")}, {3, 1, 1031, 1, Utf16(u"Deutsch")}})),
            std::vector<std::wstring>{L"Unicode"});
  // A record running past the table is ignored; the others still count.
  EXPECT_EQ(Families(Face({{3, 1, 0x409, 16, Utf16(u"Broken"), 400}, {3, 1, 0x409, 1, family}})),
            std::vector<std::wstring>{L"Family"});
  // Odd-length Windows text and Mac text in another encoding give nothing.
  const OpenTypeFontProbe none =
      ProbeOpenTypeFont(Write("none.ttf", Face({{3, 1, 0x409, 1, Bytes{0, 'A', 0}}, {1, 1, 0, 1, Bytes{'A'}}})));
  EXPECT_EQ(none.error, "The file is not a TrueType or OpenType font Reelmint can read.");
}

TEST(FontProbe, Collections) {
  const std::vector<NameRecord> a{{3, 1, 0x409, 1, Utf16(u"Shared")}};
  const std::vector<NameRecord> b{{3, 1, 0x409, 1, Utf16(u"SHARED")}};
  const std::vector<NameRecord> c{{3, 1, 0x409, 1, Utf16(u"Other")}};
  EXPECT_EQ(Families(Collection({a, b, c}, 3)), (std::vector<std::wstring>{L"Shared", L"Other"}));
  const struct {
    Bytes file;
    const char* error;
  } refused[] = {
      {Collection({a}, 0), "The font collection names more faces than Reelmint will read."},
      {Collection({a}, 65), "The font collection names more faces than Reelmint will read."},
      {Collection({}, 2), "The font collection header is truncated."},
  };
  for (const auto& r : refused) EXPECT_EQ(ProbeOpenTypeFont(Write("c.ttc", r.file)).error, r.error);
  // A face whose offset points outside the file is skipped; the others count.
  const Bytes stray = Collection({a}, 2, {20, 0xFFFFFF00u});
  EXPECT_EQ(Families(stray), std::vector<std::wstring>{L"Shared"});
}

TEST(FontProbe, FileErrorsAndSizes) {
  EXPECT_EQ(ProbeOpenTypeFont(Dir() / "missing.ttf").error, "The font file could not be opened.");
  EXPECT_EQ(ProbeOpenTypeFont(Write("empty.ttf", {})).error, "The font file is empty.");
  EXPECT_EQ(ProbeOpenTypeFont(Write("short.ttf", Bytes(11, 1))).error, "The file is not a font Reelmint can read.");
  EXPECT_EQ(ProbeOpenTypeFont(Write("random.ttf", Bytes{7, 200, 3, 99, 1, 2, 3, 4, 5, 6, 7, 8})).error,
            "The file is not a TrueType or OpenType font Reelmint can read.");
  const fs::path big = Write("big.ttf", Bytes(16, 0));
  fs::resize_file(big, 33554432);
  EXPECT_EQ(ProbeOpenTypeFont(big).error, "The file is not a TrueType or OpenType font Reelmint can read.");
  fs::resize_file(big, 33554433);
  EXPECT_EQ(ProbeOpenTypeFont(big).error, "The font file is larger than Reelmint will read.");
  fs::remove(big);
  EXPECT_EQ(ProbeFontMedia(Dir() / "missing.otf").error,
            "The media file was not found or is not a regular file. Check that it was not moved, then choose the "
            "source file again.");
  const MediaProbeResult notFont = ProbeFontMedia(Write("empty.otf", {}));
  EXPECT_EQ(notFont.error, "The font file is empty.");
  EXPECT_EQ(notFont.item.name, L"empty.otf");
}

}  // namespace
}  // namespace rmt::media
