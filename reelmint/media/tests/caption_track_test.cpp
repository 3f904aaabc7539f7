#include "reelmint/media/caption_track.h"

#include <gtest/gtest.h>

namespace rmt::media::detail {
namespace {

TEST(CaptionTrackTest, StyleHeaderIsTheFixedScriptHeader) {
  const std::string& header = CaptionStyleHeader();
  EXPECT_EQ(header.size(), 548u);
  EXPECT_EQ(header.rfind("[Script Info]\n", 0), 0u);
  EXPECT_EQ(header.back(), '\n');
  EXPECT_NE(header.find("\n\n[V4+ Styles]\n"), std::string::npos);
}

TEST(CaptionTrackTest, PlainTextEscaping) {
  const std::string wj = "\xE2\x81\xA0";
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"a\r\nb", "a\\Nb"},
      {"a\rb", "a\\Nb"},
      {"a\n\nb", "a\\N\\Nb"},
      {"\r\r\n", "\\N\\N"},
      {"C:\\new", "C:\\" + wj + "new"},
      {"\\N \\h", "\\" + wj + "N \\" + wj + "h"},
      {"{\\b1}bold", "{" + wj + "\\b1}bold"},
      // Shown as typed by FFmpeg's dialogue reader: left alone.
      {"a\\b {x} \\{ \\\\", "a\\b {x} \\{ \\\\"},
      {"caf\xC3\xA9", "caf\xC3\xA9"},
  };
  for (const Case& c : cases) EXPECT_EQ(PlainTextToAss(c.in), c.out) << c.in;
}

TEST(CaptionTrackTest, SubRipMarkupIsGuarded) {
  const std::string wj = "\xE2\x81\xA0";
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"<b>x</b>", "<" + wj + "b>x</" + wj + "b>"},
      {"<font color=red>", "<" + wj + "font color=red>"},
      {"< b>", "<" + wj + " b>"},
      {"<foo>", "<" + wj + "foo>"},
      // No closing ">" before the next "<", or nothing between: plain already.
      {"5 < 6", "5 < 6"},
      {"a <<b>", "a <<" + wj + "b>"},
      {"<> </>", "<> </>"},
      {"x>y", "x>y"},
  };
  for (const Case& c : cases) EXPECT_EQ(GuardSubRipMarkup(c.in), c.out) << c.in;
}

TEST(CaptionTrackTest, CueWithoutTrackIsRefused) {
  CaptionTrack track;
  EXPECT_FALSE(track.WriteCue({0, 100, L"x"}, 0));
  EXPECT_EQ(track.LastError(), "The embedded caption cue is invalid.");
}

}  // namespace
}  // namespace rmt::media::detail
