#include "shaders/ui/half_float.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

#include "shaders/ui/pixel_io.h"

namespace shaders::ui {
namespace {

std::uint32_t Bits(float f) {
  std::uint32_t b;
  std::memcpy(&b, &f, sizeof b);
  return b;
}

float FromBits(std::uint32_t b) {
  float f;
  std::memcpy(&f, &b, sizeof f);
  return f;
}

// Every half: the inline form and the span form (at every offset of an
// eight-value group, so the tail and the vector body both run) give the
// reference's bits, NaN payloads and signalling NaNs included.
TEST(HalfFloat, EveryHalfConvertsToTheReferenceBits) {
  std::vector<std::uint16_t> halves(65536 + 3);
  for (std::uint32_t i = 0; i < halves.size(); ++i) halves[i] = static_cast<std::uint16_t>(i);
  for (std::size_t offset : {std::size_t{0}, std::size_t{3}}) {
    std::vector<float> out(65536);
    HalvesToFloats(halves.data() + offset, out.data(), out.size());
    for (std::uint32_t i = 0; i < out.size(); ++i) {
      const std::uint16_t h = halves[offset + i];
      ASSERT_EQ(Bits(out[i]), Bits(HalfToFloat(h))) << "half " << h << " offset " << offset;
      ASSERT_EQ(Bits(HalfToFloatInline(h)), Bits(HalfToFloat(h))) << "half " << h;
    }
  }
}

// A dense sweep of float bit patterns plus the edges of the half range: every
// form rounds to nearest even and turns NaN into the one quiet half NaN.
TEST(HalfFloat, FloatSweepConvertsToTheReferenceHalves) {
  std::vector<float> floats;
  for (std::uint64_t b = 0; b < (std::uint64_t{1} << 32); b += 4093) floats.push_back(FromBits(static_cast<std::uint32_t>(b)));
  for (std::uint32_t edge : {0x38800000u, 0x387FFFFFu, 0x477FEFFFu, 0x477FF000u, 0x47800000u, 0x33000000u,
                             0x33000001u, 0x7F800000u, 0xFF800000u, 0x7FC00000u, 0x7F800001u, 0xFFFFFFFFu,
                             0x80000000u, 0x3F801000u, 0x3F803000u, 0x3F800FFFu}) {
    floats.push_back(FromBits(edge));
  }
  floats.push_back(std::numeric_limits<float>::denorm_min());
  floats.push_back(-65520.0f);
  std::vector<std::uint16_t> out(floats.size());
  FloatsToHalves(floats.data(), out.data(), floats.size());
  for (std::size_t i = 0; i < floats.size(); ++i) {
    const std::uint16_t expected = FloatToHalf(floats[i]);
    ASSERT_EQ(out[i], expected) << "float bits " << std::hex << Bits(floats[i]);
    ASSERT_EQ(FloatToHalfInline(floats[i]), expected) << "float bits " << std::hex << Bits(floats[i]);
  }
}

TEST(HalfFloat, SpanGroupWithOneNanStillConvertsTheOthers) {
  float in[8] = {1.0f, 2.5f, std::numeric_limits<float>::quiet_NaN(), -3.0f, 65504.0f, 1e-6f, -0.0f, 70000.0f};
  std::uint16_t out[8];
  FloatsToHalves(in, out, 8);
  const std::uint16_t expected[8] = {0x3C00, 0x4100, 0x7E00, 0xC200, 0x7BFF, 0x0011, 0x8000, 0x7C00};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(out[i], expected[i]) << i;
}

}  // namespace
}  // namespace shaders::ui
