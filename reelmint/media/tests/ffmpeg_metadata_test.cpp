#include "reelmint/media/ffmpeg_metadata.h"

#include <gtest/gtest.h>

#include <string>

extern "C" {
#include <libavutil/dict.h>
}

namespace rmt::media::detail {
namespace {

TEST(FFmpegMetadata, ContainerFirstSkippingEmptyAndOversizedTags) {
  AVDictionary* container = nullptr;
  AVDictionary* stream = nullptr;
  av_dict_set(&container, "title", std::string(70000, 'x').c_str(), 0);
  av_dict_set(&stream, "title", "Stream title", 0);
  av_dict_set(&container, "author", "", 0);
  av_dict_set(&stream, "author", "Stream author", 0);
  av_dict_set(&container, "creator", "Container creator", 0);
  av_dict_set(&container, "comment", "Caf\xC3\xA9", 0);
  EXPECT_EQ(MetadataValue(container, stream, {"title"}), L"Stream title");
  // Key order decides before container or stream does.
  EXPECT_EQ(MetadataValue(container, stream, {"artist", "author", "creator"}), L"Stream author");
  EXPECT_EQ(MetadataValue(container, nullptr, {"description", "comment"}), L"Caf\u00E9");
  EXPECT_EQ(MetadataValue(nullptr, nullptr, {"title"}), L"");
  av_dict_free(&container);
  av_dict_free(&stream);
}

TEST(FFmpegMetadata, XmpListItems) {
  const std::string xmp =
      "<x:xmpmeta><rdf:RDF><rdf:Description>"
      "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">Fish &lt;&amp;&gt; chips &unknown; &amp</rdf:li>"
      "</rdf:Alt></dc:title>"
      "<dc:subject><rdf:Bag><rdf:li>a</rdf:li><rdf:li></rdf:li><rdf:li>b &amp; c</rdf:li></rdf:Bag></dc:subject>"
      "<dc:creator><rdf:Seq><rdf:li>Open"
      "</rdf:Seq></dc:creator><dc:rights><rdf:Alt></rdf:Alt>"
      "</rdf:Description></rdf:RDF></x:xmpmeta>";
  EXPECT_EQ(XmpListValue(xmp, "subject", true), L"a, b & c");
  EXPECT_EQ(XmpListValue(xmp, "subject", false), L"a");
  EXPECT_EQ(XmpListValue(xmp, "title", false), L"Fish <&> chips &unknown; &amp");
  EXPECT_EQ(XmpListValue(xmp, "creator", true), L"");  // item ends past the closing tag
  EXPECT_EQ(XmpListValue(xmp, "rights", true), L"");   // no closing tag
  EXPECT_EQ(XmpListValue(xmp, "date", true), L"");
}

}  // namespace
}  // namespace rmt::media::detail
