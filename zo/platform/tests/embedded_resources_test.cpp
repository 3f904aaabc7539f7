#include "zo/platform/embedded_resources.h"

#include <gtest/gtest.h>

namespace zo::platform {
namespace {

const unsigned char kBytesA[] = {0x89, 'P', 'N', 'G'};
const unsigned char kBytesB[] = {1, 2, 3};

TEST(EmbeddedImages, FirstRegistrationOfANameWins) {
  static const EmbeddedImage kFirst[] = {
      {"test_image_a", kBytesA, sizeof kBytesA},
      {"test_image_empty", kBytesA, 0},
      {"test_image_null", nullptr, 4},
      {"", kBytesA, sizeof kBytesA},
  };
  static const EmbeddedImage kSecond[] = {
      {"test_image_a", kBytesB, sizeof kBytesB},
      {"test_image_b", kBytesB, sizeof kBytesB},
  };
  const size_t before = EmbeddedImageCount();
  EXPECT_TRUE(RegisterEmbeddedImages(kFirst));
  EXPECT_EQ(EmbeddedImageCount(), before + 1);
  EXPECT_TRUE(RegisterEmbeddedImages(kSecond));
  EXPECT_EQ(EmbeddedImageCount(), before + 2);

  const EmbeddedImage* a = FindEmbeddedImage("test_image_a");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->data, kBytesA);
  EXPECT_EQ(a, &kFirst[0]);
  EXPECT_EQ(FindEmbeddedImage("test_image_b"), &kSecond[1]);
  EXPECT_EQ(FindEmbeddedImage("test_image_empty"), nullptr);
  EXPECT_EQ(FindEmbeddedImage("test_image_null"), nullptr);
  EXPECT_EQ(FindEmbeddedImage(""), nullptr);
  EXPECT_EQ(FindEmbeddedImage("TEST_IMAGE_A"), nullptr);
}

TEST(EmbeddedFonts, LookupMatchesTheTableExactly) {
  for (const EmbeddedFontResource& font : EmbeddedFontResources()) {
    EXPECT_EQ(FindEmbeddedFont(font.fileName), &font);
  }
  EXPECT_EQ(FindEmbeddedFont("inter-regular.ttf"), nullptr);
  EXPECT_EQ(FindEmbeddedFont(""), nullptr);
}

}  // namespace
}  // namespace zo::platform
