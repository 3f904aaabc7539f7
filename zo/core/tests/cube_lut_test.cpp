#include "zo/core/cube_lut.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace zo::color {
namespace {

// A 3D table of size n whose entry at (r, g, b) is (r, g, b) / (n - 1).
std::string IdentityCube(int n, std::string_view eol = "\n") {
  std::string text = "LUT_3D_SIZE " + std::to_string(n);
  text += eol;
  for (int b = 0; b < n; ++b) {
    for (int g = 0; g < n; ++g) {
      for (int r = 0; r < n; ++r) {
        const double d = n - 1;
        text += std::to_string(r / d) + " " + std::to_string(g / d) + " " + std::to_string(b / d);
        text += eol;
      }
    }
  }
  return text;
}

CubeLut IdentityLut(uint32_t n) {
  CubeLut lut;
  lut.is3d = 1;
  lut.size = n;
  for (uint32_t b = 0; b < n; ++b) {
    for (uint32_t g = 0; g < n; ++g) {
      for (uint32_t r = 0; r < n; ++r) {
        const float d = static_cast<float>(n - 1);
        lut.values.push_back({static_cast<float>(r) / d, static_cast<float>(g) / d, static_cast<float>(b) / d});
      }
    }
  }
  return lut;
}

std::string Rows(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "0 0.5 1\n";
  return text;
}

// A table the parser must never touch on failure.
CubeLut Sentinel() {
  CubeLut lut;
  lut.is3d = 0;
  lut.size = 2;
  lut.values = {{9, 9, 9}, {8, 8, 8}};
  return lut;
}

void ExpectUntouched(const CubeLut& lut) {
  EXPECT_EQ(lut.is3d, 0);
  EXPECT_EQ(lut.size, 2u);
  ASSERT_EQ(lut.values.size(), 2u);
  EXPECT_EQ(lut.values[0][0], 9.0f);
}

TEST(CubeLutParseTest, AcceptsCompleteTables) {
  CubeLut lut = Sentinel();
  std::string error = "unchanged";
  ASSERT_TRUE(ParseCubeLut("LUT_3D_SIZE 2\n" + Rows(8), &lut, &error));
  EXPECT_EQ(lut.is3d, 1);
  EXPECT_EQ(lut.size, 2u);
  EXPECT_EQ(lut.values.size(), 8u);
  EXPECT_EQ(lut.values[7], (std::array<float, 3>{0.0f, 0.5f, 1.0f}));
  EXPECT_EQ(lut.domainMin, (std::array<float, 3>{0, 0, 0}));
  EXPECT_EQ(lut.domainMax, (std::array<float, 3>{1, 1, 1}));

  const std::string full =
      "# made by hand\n"
      "TITLE \"warm film\"\n"
      "TITLE \"x\" \"y\"\n"
      "\tDOMAIN_MIN -0.5 0\t0 # comment\n"
      "DOMAIN_MAX 2 +1.5 1e0\n"
      "LUT_1D_SIZE 3\n"
      "\n"
      "0 0 0\n"
      "  .5 5e-1 0.50  \n"
      "1 1e-50 1.\n";
  ASSERT_TRUE(ParseCubeLut(full, &lut, &error));
  EXPECT_EQ(lut.is3d, 0);
  EXPECT_EQ(lut.size, 3u);
  EXPECT_EQ(lut.domainMin, (std::array<float, 3>{-0.5f, 0, 0}));
  EXPECT_EQ(lut.domainMax, (std::array<float, 3>{2.0f, 1.5f, 1.0f}));
  EXPECT_EQ(lut.values[2], (std::array<float, 3>{1.0f, 0.0f, 1.0f}));
  EXPECT_EQ(error, "unchanged");

  EXPECT_TRUE(ParseCubeLut("LUT_1D_SIZE 65\n" + Rows(65), &lut, nullptr));
  EXPECT_TRUE(ParseCubeLut(IdentityCube(3, "\r\n"), &lut, nullptr));
  EXPECT_TRUE(ParseCubeLut(IdentityCube(3, "\r"), &lut, nullptr));
  EXPECT_EQ(lut.values.size(), 27u);
}

TEST(CubeLutParseTest, RejectsWithTheLineAndMessage) {
  const std::string kSize = "LUT size must appear once and be from 2 through 65.";
  const std::string kRow = "A LUT row must contain exactly three finite values.";
  const std::string kIncomplete = "The LUT must contain one complete 1D or cubic 3D table with a valid domain.";
  const struct {
    std::string text;
    std::string error;
  } cases[] = {
      {"LUT_3D_SIZE 2\n" + Rows(7), kIncomplete},
      {"LUT_3D_SIZE 2\n" + Rows(9), "Line 10: The LUT contains more rows than its declared size."},
      {"", kIncomplete},
      {"# only a comment\n\n", kIncomplete},
      {"LUT_3D_SIZE 1\n", "Line 1: " + kSize},
      {"LUT_3D_SIZE 66\n", "Line 1: " + kSize},
      {"LUT_3D_SIZE -2\n", "Line 1: " + kSize},
      {"LUT_3D_SIZE +2\n", "Line 1: " + kSize},
      {"LUT_3D_SIZE 0x2\n", "Line 1: " + kSize},
      {"LUT_3D_SIZE 99999999999999999999\n", "Line 1: " + kSize},
      {"LUT_3D_SIZE\n", "Line 1: " + kSize},
      {"LUT_3D_SIZE 2 3\n", "Line 1: " + kSize},
      {"LUT_3D_SIZE 2.0\n", "Line 1: " + kSize},
      {"LUT_1D_SIZE 2\nLUT_3D_SIZE 2\n", "Line 2: " + kSize},
      {"LUT_3D_SIZE 2\n" + Rows(8) + "LUT_3D_SIZE 2\n", "Line 10: " + kSize},
      {"0 0 0\nLUT_3D_SIZE 2\n", "Line 1: A LUT size must precede data rows."},
      {"lut_3d_size 2\n", "Line 1: A LUT size must precede data rows."},
      {"LUT_3D_SIZE 2\n0 0 0\nDOMAIN_MAX 1 1 1\n",
       "Line 3: DOMAIN_MAX must contain three finite values before LUT rows."},
      {"DOMAIN_MIN 0 0\n", "Line 1: DOMAIN_MIN must contain three finite values before LUT rows."},
      {"DOMAIN_MIN 0 0 0\nDOMAIN_MIN 0 0 0\n", "Line 2: DOMAIN_MIN must contain three finite values before LUT rows."},
      {"DOMAIN_MAX 1 nan 1\n", "Line 1: DOMAIN_MAX must contain three finite values before LUT rows."},
      {"DOMAIN_MIN 0 0.5 0\nDOMAIN_MAX 1 0.5 1\nLUT_1D_SIZE 2\n" + Rows(2), kIncomplete},
      {"DOMAIN_MIN 1 0 0\nDOMAIN_MAX 0 1 1\nLUT_1D_SIZE 2\n" + Rows(2), kIncomplete},
      {"TITLE \"a # b\"\n", "Line 1: TITLE must be quoted."},
      {"TITLE\n", "Line 1: TITLE must be quoted."},
      {"TITLE x\n", "Line 1: TITLE must be quoted."},
      {"TITLE \"\n", "Line 1: TITLE must be quoted."},
      {"TITLE \"open\n", "Line 1: TITLE must be quoted."},
      {"LUT_3D_SIZE 2\n0 0\n", "Line 2: " + kRow},
      {"LUT_3D_SIZE 2\n0 0 0 0\n", "Line 2: " + kRow},
      {"LUT_3D_SIZE 2\n0 nan 0\n", "Line 2: " + kRow},
      {"LUT_3D_SIZE 2\n0 0 inf\n", "Line 2: " + kRow},
      {"LUT_3D_SIZE 2\n0 0 -infinity\n", "Line 2: " + kRow},
      {"LUT_3D_SIZE 2\n0 0 1e50\n", "Line 2: " + kRow},
      {"LUT_3D_SIZE 2\n0 0 0x1p3\n", "Line 2: " + kRow},
      {"LUT_3D_SIZE 2\n0 0 1,5\n", "Line 2: " + kRow},
      {"LUT_3D_SIZE 2\n0 0 1e\n", "Line 2: " + kRow},
      {"LUT_3D_SIZE 2\n0 0 +-1\n", "Line 2: " + kRow},
      {"LUT_3D_SIZE 2\n0 0 +\n", "Line 2: " + kRow},
      {"LUT_3D_SIZE 2\n0 0\v0\n", "Line 2: " + kRow},
      {std::string("LUT_3D_SIZE 2\n0 0 0\0\n", 21), "Line 2: " + kRow},
      {"LUT_3D_SIZE 2\nLUT_3D_INPUT_RANGE 0 1\n", "Line 2: " + kRow},
      // Line ends: CRLF is one, CR alone is one, LF CR is two.
      {"LUT_3D_SIZE 2\r\n# note\r\n\r\nbad\r\n", "Line 4: " + kRow},
      {"LUT_3D_SIZE 2\r# note\r\rbad\r", "Line 4: " + kRow},
      {"LUT_3D_SIZE 2\n\rbad\n", "Line 3: " + kRow},
  };
  for (const auto& c : cases) {
    CubeLut lut = Sentinel();
    std::string error;
    EXPECT_FALSE(ParseCubeLut(c.text, &lut, &error)) << testing::PrintToString(c.text);
    EXPECT_EQ(error, c.error) << testing::PrintToString(c.text);
    ExpectUntouched(lut);
    EXPECT_FALSE(ParseCubeLut(c.text, &lut, nullptr));
  }
}

TEST(CubeLutParseTest, NullDestinationIsRefused) {
  std::string error;
  EXPECT_FALSE(ParseCubeLut("LUT_1D_SIZE 2\n" + Rows(2), nullptr, &error));
  EXPECT_EQ(error, "No LUT destination was provided.");
  EXPECT_FALSE(ParseCubeLut("", nullptr, nullptr));
}

// Random damage to a valid file must never crash, and a failed parse must
// leave the destination alone.
TEST(CubeLutParseTest, HostileInputNeverCrashes) {
  const std::string base = "TITLE \"t\"\nDOMAIN_MIN 0 0 0\nLUT_3D_SIZE 2\r\n" + Rows(8);
  const std::string alphabet = "0123456789.-+eE \t\r\n#\"TITLELUT_3D_SIZEDOMAIN_MAXnaif\v\f\x80\xff";
  std::mt19937 rng(12345);
  for (int round = 0; round < 5000; ++round) {
    std::string text = base;
    const int edits = 1 + static_cast<int>(rng() % 6);
    for (int e = 0; e < edits; ++e) {
      const size_t at = text.empty() ? 0 : rng() % (text.size() + 1);
      const char ch = alphabet[rng() % alphabet.size()];
      switch (rng() % 3) {
        case 0: text.insert(at, 1, ch); break;
        case 1: if (at < text.size()) text.erase(at, 1); break;
        default: if (at < text.size()) text[at] = ch; break;
      }
    }
    CubeLut lut = Sentinel();
    std::string error;
    if (ParseCubeLut(text, &lut, &error)) {
      EXPECT_TRUE(lut.IsValid());
    } else {
      EXPECT_FALSE(error.empty());
      ExpectUntouched(lut);
    }
  }
}

TEST(CubeLutSampleTest, OneDimensionalIdentityAndDomainEdges) {
  CubeLut lut;
  ASSERT_TRUE(ParseCubeLut("LUT_1D_SIZE 2\n0 0 0\n1 1 1\n", &lut, nullptr));
  for (float v : {0.0f, 0.1f, 0.25f, 0.5f, 0.999f, 1.0f}) {
    const float in[3] = {v, v, v};
    float out[3] = {-1, -1, -1};
    ASSERT_TRUE(SampleCubeLut(lut, in, out));
    EXPECT_FLOAT_EQ(out[0], v);
    EXPECT_FLOAT_EQ(out[2], v);
  }
  // Each channel reads only its own column.
  ASSERT_TRUE(ParseCubeLut("LUT_1D_SIZE 3\n0.1 0.2 0.3\n0.4 0.5 0.6\n0.7 0.8 0.9\n", &lut, nullptr));
  const float in[3] = {-4.0f, 0.5f, 7.0f};
  float out[3];
  ASSERT_TRUE(SampleCubeLut(lut, in, out));
  EXPECT_EQ(out[0], 0.1f);  // below the minimum: the first entry
  EXPECT_EQ(out[1], 0.5f);
  EXPECT_EQ(out[2], 0.9f);  // beyond the maximum: the last entry exactly
}

TEST(CubeLutSampleTest, TrilinearBetweenGridPointsAndOddInputs) {
  CubeLut lut = IdentityLut(2);
  lut.values[7] = {2.0f, 2.0f, 2.0f};  // the (1, 1, 1) corner
  lut.domainMax = {2.0f, 2.0f, 2.0f};
  const float mid[3] = {1.0f, 1.0f, 1.0f};
  float out[3];
  ASSERT_TRUE(SampleCubeLut(lut, mid, out));
  // The mean of the eight corners: four hold 1 in each channel, one holds 2.
  EXPECT_EQ(out[0], 5.0f / 8.0f);
  EXPECT_EQ(out[1], 5.0f / 8.0f);
  EXPECT_EQ(out[2], 5.0f / 8.0f);
  const float corner[3] = {0.5f, 1.5f, 0.0f};  // a quarter of red, three quarters of green
  ASSERT_TRUE(SampleCubeLut(lut, corner, out));
  EXPECT_EQ(out[0], 0.25f);
  EXPECT_EQ(out[1], 0.75f);
  EXPECT_EQ(out[2], 0.0f);

  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const float odd[3] = {nan, inf, -inf};
  ASSERT_TRUE(SampleCubeLut(lut, odd, out));
  EXPECT_EQ(out[0], 0.0f);  // NaN reads as the domain minimum
  EXPECT_EQ(out[1], 1.0f);
  EXPECT_EQ(out[2], 0.0f);
}

TEST(CubeLutSampleTest, InvalidTablesAndNullPointersAreNeverSampled) {
  const float in[3] = {0.5f, 0.5f, 0.5f};
  float out[3] = {7, 7, 7};
  CubeLut good = IdentityLut(2);
  EXPECT_FALSE(SampleCubeLut(good, nullptr, out));
  EXPECT_FALSE(SampleCubeLut(good, in, nullptr));
  std::vector<CubeLut> bad(6, good);
  bad[0].values.pop_back();
  bad[1].values[3][1] = std::numeric_limits<float>::quiet_NaN();
  bad[2].domainMax[2] = bad[2].domainMin[2];
  bad[3].domainMin[0] = -std::numeric_limits<float>::infinity();
  bad[4].size = 66;
  bad[5].is3d = 0;  // eight triples are not a 1D table of size 2
  for (const CubeLut& lut : bad) {
    EXPECT_FALSE(lut.IsValid());
    EXPECT_FALSE(SampleCubeLut(lut, in, out));
  }
  EXPECT_EQ(out[0], 7.0f);
  CubeLut empty;
  EXPECT_FALSE(empty.IsValid());
}

std::vector<uint16_t> Ramp16() {
  std::vector<uint16_t> pixels;
  for (uint32_t v = 0; v < 65536; ++v) {
    pixels.push_back(static_cast<uint16_t>(v));
    pixels.push_back(static_cast<uint16_t>(65535 - v));
    pixels.push_back(static_cast<uint16_t>((v * 7919u) & 0xffffu));
  }
  return pixels;
}

TEST(CubeLutApplyTest, IdentityAtFullStrengthKeepsEveryCode) {
  const std::vector<uint16_t> original = Ramp16();
  for (uint32_t n : {2u, 17u, 33u}) {
    std::vector<uint16_t> pixels = original;
    ApplyCubeLutRgb16(IdentityLut(n), pixels.data(), pixels.size() / 3, 1.0f);
    EXPECT_EQ(pixels, original) << "size " << n;
  }
}

TEST(CubeLutApplyTest, StrengthMixesAndInvalidInputChangesNothing) {
  CubeLut invert;
  ASSERT_TRUE(ParseCubeLut("LUT_1D_SIZE 2\n1 1 1\n0 0 0\n", &invert, nullptr));
  const std::vector<uint16_t> original = Ramp16();
  const float none[] = {0.0f, -1.0f, -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()};
  for (float strength : none) {
    std::vector<uint16_t> pixels = original;
    ApplyCubeLutRgb16(invert, pixels.data(), pixels.size() / 3, strength);
    EXPECT_EQ(pixels, original) << strength;
  }
  std::vector<uint16_t> pixels = original;
  CubeLut broken = invert;
  broken.values.pop_back();
  ApplyCubeLutRgb16(broken, pixels.data(), pixels.size() / 3, 1.0f);
  ApplyCubeLutRgb16(invert, pixels.data(), 0, 1.0f);
  ApplyCubeLutRgb16(invert, nullptr, 5, 1.0f);
  EXPECT_EQ(pixels, original);

  uint16_t px[6] = {0, 65535, 1000, 0, 65535, 1000};
  ApplyCubeLutRgb16(invert, px, 1, 0.5f);  // half way: everything meets at the middle
  EXPECT_EQ(px[0], 32768);  // 32767.5 rounds away from zero
  EXPECT_EQ(px[1], 32768);
  EXPECT_EQ(px[2], 32768);
  EXPECT_EQ(px[3], 0);  // the second pixel is beyond the count
  ApplyCubeLutRgb16(invert, px + 3, 1, 7.0f);  // strength above 1 acts as 1
  EXPECT_EQ(px[3], 65535);
  EXPECT_EQ(px[4], 0);
  EXPECT_EQ(px[5], 64535);

  // Outputs beyond [0, 1] are clamped.
  CubeLut loud;
  ASSERT_TRUE(ParseCubeLut("LUT_1D_SIZE 2\n-3 -3 -3\n5 5 5\n", &loud, nullptr));
  uint16_t mid[3] = {1, 32768, 65534};
  ApplyCubeLutRgb16(loud, mid, 1, 1.0f);
  EXPECT_EQ(mid[0], 0);
  EXPECT_EQ(mid[2], 65535);
}

// The in-place path must give exactly what sampling one colour at a time
// gives, whichever instruction set the image loop was built for.
TEST(CubeLutApplyTest, MatchesSamplingPixelByPixel) {
  CubeLut lut = IdentityLut(5);
  for (size_t i = 0; i < lut.values.size(); ++i) {
    std::array<float, 3>& v = lut.values[i];
    v = {v[0] * v[0] * 1.1f - 0.02f, 0.3f + 0.5f * v[1] * v[2], 1.0f - 0.7f * v[2] + 0.1f * v[0]};
  }
  lut.domainMin = {-0.1f, 0.0f, 0.05f};
  lut.domainMax = {1.0f, 0.9f, 1.2f};
  const std::vector<uint16_t> original = Ramp16();
  std::vector<uint16_t> pixels = original;
  const float strength = 0.37f;
  ApplyCubeLutRgb16(lut, pixels.data(), pixels.size() / 3, strength);
  for (size_t i = 0; i < original.size(); i += 3 * 7) {
    float in[3];
    for (int c = 0; c < 3; ++c) in[c] = static_cast<float>(original[i + c]) * (1.0f / 65535.0f);
    float out[3];
    ASSERT_TRUE(SampleCubeLut(lut, in, out));
    for (int c = 0; c < 3; ++c) {
      const float mixed = std::clamp(in[c] + (out[c] - in[c]) * strength, 0.0f, 1.0f);
      const auto expected = static_cast<uint16_t>(std::lround(mixed * 65535.0f));
      ASSERT_EQ(pixels[i + c], expected) << "pixel " << i / 3 << " channel " << c;
    }
  }
}

class CubeLutLoadTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("cube_lut_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::filesystem::path Write(const std::string& name, const std::string& bytes) {
    const std::filesystem::path path = dir_ / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  std::filesystem::path dir_;
};

TEST_F(CubeLutLoadTest, ReadsTheFileAsBytes) {
  CubeLut lut = Sentinel();
  std::string error;
  ASSERT_TRUE(LoadCubeLut(Write("ok.cube", IdentityCube(5, "\r\n")), &lut, &error)) << error;
  EXPECT_EQ(lut.size, 5u);
  EXPECT_EQ(lut.values.size(), 125u);

  lut = Sentinel();
  EXPECT_FALSE(LoadCubeLut(Write("bad.cube", "LUT_3D_SIZE 2\r\n\r\n1 2\r\n"), &lut, &error));
  EXPECT_EQ(error, "Line 3: A LUT row must contain exactly three finite values.");
  ExpectUntouched(lut);
}

TEST_F(CubeLutLoadTest, MissingUnreadableAndOversizedFiles) {
  CubeLut lut = Sentinel();
  std::string error;
  EXPECT_FALSE(LoadCubeLut({}, &lut, &error));
  EXPECT_EQ(error, "No LUT file was selected.");
  EXPECT_FALSE(LoadCubeLut(dir_ / "absent.cube", &lut, &error));
  EXPECT_EQ(error, "The LUT file could not be opened.");
  EXPECT_FALSE(LoadCubeLut(dir_, &lut, &error));
  EXPECT_EQ(error, "The LUT file could not be opened.");

  // A sparse file just over the limit is refused without being read.
  const std::filesystem::path big = Write("big.cube", "LUT_1D_SIZE 2\n");
  std::filesystem::resize_file(big, kMaxCubeLutFileBytes + 1);
  EXPECT_FALSE(LoadCubeLut(big, &lut, &error));
  EXPECT_EQ(error, "The LUT file is larger than 64 MB and was not read.");
  ExpectUntouched(lut);

  EXPECT_FALSE(LoadCubeLut(Write("x.cube", "LUT_1D_SIZE 2\n"), nullptr, &error));
  EXPECT_EQ(error, "No LUT destination was provided.");
}

TEST_F(CubeLutLoadTest, EndlessDeviceIsHeldToTheLimit) {
  if (!std::filesystem::exists("/dev/zero")) GTEST_SKIP() << "no /dev/zero";
  CubeLut lut = Sentinel();
  std::string error;
  EXPECT_FALSE(LoadCubeLut("/dev/zero", &lut, &error));
  EXPECT_EQ(error, "The LUT file is larger than 64 MB and was not read.");
  ExpectUntouched(lut);
}

}  // namespace
}  // namespace zo::color
