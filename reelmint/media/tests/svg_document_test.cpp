#include "reelmint/media/svg_document.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "reelmint/media/svg_image.h"
#include "reelmint/media/tests/test_media.h"

namespace rmt::media::detail {
namespace {

namespace fs = std::filesystem;

constexpr const char* kNs = "http://www.w3.org/2000/svg";

struct Inspected {
  bool ok = false;
  std::string text;
  std::vector<std::string> features;
  std::string error;
};

Inspected Inspect(std::string text) {
  Inspected out;
  out.text = std::move(text);
  out.ok = InspectSvgXml(out.text, out.features, out.error);
  return out;
}

std::string Nested(int depth) {
  std::string text = "<svg>";
  for (int i = 1; i < depth; ++i) text += "<g>";
  for (int i = 1; i < depth; ++i) text += "</g>";
  return text + "</svg>";
}

std::string Flat(int elements) {
  std::string text = "<svg>";
  for (int i = 1; i < elements; ++i) text += "<g/>";
  return text + "</svg>";
}

std::string WithAttributes(int count) {
  std::string text = "<svg><rect";
  for (int i = 0; i < count; ++i) text += " a" + std::to_string(i) + "=\"1\"";
  return text + "/></svg>";
}

TEST(SvgDocument, RefusesWhatIsNotOneSvgRoot) {
  const struct {
    std::string text;
    std::string error;
  } cases[] = {
      {"<svg><g></svg>", "The SVG XML is invalid at byte "},
      {"<!-- nothing -->", "The SVG XML is invalid at byte "},
      {"<svg/><svg/>", "The SVG XML contains more than one document root."},
      {"<html/>", "The document root is not an SVG element."},
      {"<svg xmlns=\"urn:other\"/>", "The document root is not an SVG element."},
      {"<x:svg xmlns:x=\"urn:other\"/>", "The document root is not an SVG element."},
  };
  for (const auto& c : cases) {
    const Inspected r = Inspect(c.text);
    EXPECT_FALSE(r.ok) << c.text;
    EXPECT_TRUE(r.error.starts_with(c.error)) << c.text << " -> " << r.error;
    EXPECT_EQ(r.text, c.text) << "a failed inspection leaves the text alone";
  }
  const Inspected broken = Inspect("<svg><g></svg>");
  EXPECT_EQ(broken.error, "The SVG XML is invalid at byte 10: Start-end tags mismatch");
  EXPECT_EQ(Inspect("  ").error, "The SVG XML is invalid at byte 2: No document element found");
}

TEST(SvgDocument, LenientAndNamespacedRootsAreAccepted) {
  Inspected plain = Inspect("<svg><rect/></svg>");
  EXPECT_TRUE(plain.ok) << plain.error;
  EXPECT_EQ(plain.text, "<svg><rect/></svg>") << "nothing to clean: text untouched";
  EXPECT_TRUE(Inspect(std::string("<svg xmlns=\"") + kNs + "\"/>").ok);
}

TEST(SvgDocument, PrefixedSvgElementsLoseTheirPrefix) {
  const Inspected r = Inspect(std::string("<s:svg xmlns:s=\"") + kNs +
                              "\" width=\"4\" height=\"4\"><s:rect width=\"4\" height=\"4\" fill=\"red\"/></s:svg>");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_NE(r.text.find(std::string("<svg xmlns:s=\"") + kNs + "\" width=\"4\" height=\"4\" xmlns=\"" + kNs + "\">"),
            std::string::npos)
      << r.text;
  EXPECT_NE(r.text.find(std::string("<rect width=\"4\" height=\"4\" fill=\"red\" xmlns=\"") + kNs + "\""),
            std::string::npos)
      << r.text;
  const ParsedSvg parsed = ParseSvg(r.text);
  ASSERT_TRUE(parsed.image) << parsed.error;
  EXPECT_EQ(parsed.image->shapes.size(), 1u);
}

TEST(SvgDocument, DropsForeignAndDescriptiveSubtrees) {
  const Inspected r = Inspect(
      "<svg xmlns:x=\"urn:x\"><desc><text/><rect/></desc><title>t</title><metadata><g/></metadata>"
      "<x:thing><rect/></x:thing><rect id=\"kept\"/></svg>");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.text, "<svg xmlns:x=\"urn:x\"><rect id=\"kept\"/></svg>");
  EXPECT_TRUE(r.features.empty()) << "text inside desc is no feature";
}

TEST(SvgDocument, RecordsUnsupportedFeaturesOnceInOrder) {
  const Inspected r = Inspect(
      "<svg><use/><text><tspan/></text><filter/><image/><foreignObject/><animate/><set/><script/>"
      "<rect onclick=\"x\" on=\"y\"/><style>@keyframes spin {}</style><use/></svg>");
  ASSERT_TRUE(r.ok) << r.error;
  // Children are handled last first.
  const std::vector<std::string> expected{"symbol reuse", "SVG animation (CSS)", "SVG scripts",
                                          "SVG animation (SMIL)", "HTML foreign objects", "embedded images",
                                          "filters", "text"};
  EXPECT_EQ(r.features, expected);
  EXPECT_TRUE(Inspect("<svg><rect on=\"1\"/></svg>").features.empty());
}

TEST(SvgDocument, LimitsOfElementsDepthAndAttributes) {
  EXPECT_TRUE(Inspect(Flat(20000)).ok);
  EXPECT_EQ(Inspect(Flat(20001)).error, "The SVG exceeds the element or nesting limit.");
  EXPECT_TRUE(Inspect(Nested(128)).ok);
  EXPECT_EQ(Inspect(Nested(129)).error, "The SVG exceeds the element or nesting limit.");
  EXPECT_TRUE(Inspect(WithAttributes(256)).ok);
  EXPECT_EQ(Inspect(WithAttributes(257)).error, "An SVG element exceeds the attribute limit.");
  // Far deeper than the limit: refused without deep recursion anywhere.
  EXPECT_EQ(Inspect(Nested(200000)).error, "The SVG exceeds the element or nesting limit.");
}

TEST(SvgDocument, EntitiesAreNeverExpanded) {
  // A "billion laughs" document: entities stay unexpanded text, nothing grows.
  std::string text = "<?xml version=\"1.0\"?><!DOCTYPE svg [<!ENTITY a \"aaaaaaaaaa\">";
  for (int i = 1; i < 10; ++i) {
    const std::string prev(1, static_cast<char>('a' + i - 1));
    std::string body;
    for (int k = 0; k < 10; ++k) body += "&" + prev + ";";
    text += "<!ENTITY " + std::string(1, static_cast<char>('a' + i)) + " \"" + body + "\">";
  }
  text += "]><svg width=\"2\" height=\"2\"><desc>&j;&j;&j;</desc><rect width=\"2\" height=\"2\"/></svg>";
  const ParsedSvg parsed = ParseSvg(text);
  ASSERT_TRUE(parsed.image) << parsed.error;
  EXPECT_EQ(parsed.image->shapes.size(), 1u);
}

TEST(SvgDocument, CssAnimationTest) {
  const struct {
    const char* css;
    bool animated;
  } cases[] = {
      {"@keyframes spin { from {} }", true},
      {"@-webkit-keyframes spin {}", true},
      {"keyframes: 1", false},
      {"Animation-Name: spin", true},
      {"-webkit-animation-duration : 2s", true},
      {"animation:spin 1s", true},
      {"content: 'animation: x'", false},
      {"/* animation: x */ fill: red", false},
      {"fill: red /* animation: unterminated", false},
      {"content: \"unterminated animation:", false},
      {"animations: 1", false},
      {"a:hover { fill: red }", false},
      {"\xC3\xA9" "animation: x", true},
  };
  for (const auto& c : cases) EXPECT_EQ(CssHasAnimation(c.css), c.animated) << c.css;
  EXPECT_EQ(Inspect("<svg><rect style=\"ANIMATION-name: x\"/></svg>").features,
            std::vector<std::string>{"SVG animation (CSS)"});
  EXPECT_TRUE(Inspect("<svg><rect style=\"fill: url('animation: x')\"/></svg>").features.empty());
}

TEST(SvgDocument, ParseErrorsAndSizes) {
  EXPECT_EQ(ParseSvg("").error, "The SVG file is empty.");
  EXPECT_EQ(ParseSvg(std::string(kSvgMaxBytes + 1, ' ')).error, "This SVG is larger than 16 MB.");
  const char* unusable[] = {
      "<svg/>",
      "<svg width=\"1e30\" height=\"10\"/>",
      "<svg width=\"nan\" height=\"nan\"/>",
      "<svg viewBox=\"0 0 inf 5\"/>",
  };
  for (const char* text : unusable) {
    EXPECT_EQ(ParseSvg(text).error,
              "This SVG does not declare finite, representable dimensions in width, height, or viewBox.")
        << text;
  }
  const ParsedSvg sized = ParseSvg("<svg width=\"1in\" height=\"72pt\"/>");
  ASSERT_TRUE(sized.image) << sized.error;
  EXPECT_FLOAT_EQ(sized.image->width, 96);
  EXPECT_FLOAT_EQ(sized.image->height, 96);
  const ParsedSvg boxed = ParseSvg("<svg viewBox=\"0 0 30 20\"/>");
  ASSERT_TRUE(boxed.image) << boxed.error;
  EXPECT_FLOAT_EQ(boxed.image->width, 30);
  EXPECT_FLOAT_EQ(boxed.image->height, 20);
  const ParsedSvg bounded = ParseSvg("<svg><rect x=\"5\" y=\"5\" width=\"10\" height=\"4\"/></svg>");
  ASSERT_TRUE(bounded.image) << bounded.error;
  EXPECT_FLOAT_EQ(bounded.image->width, 10);
  EXPECT_FLOAT_EQ(bounded.image->height, 4);
}

TEST(SvgDocument, ReadsFilesUnderTheLimitWithoutByteOrderMark) {
  const fs::path dir = rmt::media::testing::TestScratchDir("svg_document_test");
  const auto write = [&](const char* name, const std::string& bytes) {
    std::ofstream(dir / name, std::ios::binary) << bytes;
    return dir / name;
  };
  const std::string svg = "<svg width=\"3\" height=\"2\"/>";
  EXPECT_EQ(ReadSvgFile(write("bom.svg", "\xEF\xBB\xBF" + svg)), svg);
  EXPECT_EQ(ReadSvgFile(write("plain.svg", svg)), svg);
  EXPECT_EQ(ReadSvgFile(write("empty.svg", "")), "");
  EXPECT_EQ(ReadSvgFile(dir / "missing.svg"), "");
  EXPECT_EQ(ReadSvgFile(dir), "");
  const fs::path big = dir / "big.svg";
  {
    std::ofstream out(big, std::ios::binary);
    out << svg;
  }
  fs::resize_file(big, kSvgMaxBytes);
  EXPECT_EQ(ReadSvgFile(big).size(), kSvgMaxBytes);
  fs::resize_file(big, kSvgMaxBytes + 1);
  EXPECT_EQ(ReadSvgFile(big), "");
}

}  // namespace
}  // namespace rmt::media::detail
