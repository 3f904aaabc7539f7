#include "reelmint/exporting/xmp_sidecar.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "reelmint/exporting/tests/scratch_dir.h"

namespace rmt::exporting {
namespace {

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

const char kHead[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
    "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\" x:xmptk=\"Reelmint\">\n"
    " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
    "  <rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
    "xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmp:CreatorTool=\"Reelmint\">\n";
const char kTail[] = "  </rdf:Description>\n </rdf:RDF>\n</x:xmpmeta>\n<?xpacket end=\"w\"?>\n";

TEST(XmpSidecarTest, EmptyMetadataGivesTheFrameOnly) {
  ExportMetadata metadata;
  metadata.includeSource = true;
  EXPECT_EQ(BuildXmpSidecar(metadata), std::string(kHead) + kTail);
}

TEST(XmpSidecarTest, FieldsAreEscapedAndReadBack) {
  ExportMetadata metadata;
  metadata.title = L"Tom & Jerry's <Best> \"Cut\"";
  metadata.creator = L"Ren\u00e9e M\u00fcller";
  metadata.description = L"Line one\nline two";
  metadata.rights = L"\u00a9 2026";
  metadata.date = L"2026-12-18";
  metadata.keywords = L" travel ;beach,, sunset ";
  const std::string packet = BuildXmpSidecar(metadata);
  EXPECT_NE(packet.find("<rdf:li xml:lang=\"x-default\">Tom &amp; Jerry&apos;s &lt;Best&gt; &quot;Cut&quot;</rdf:li>"),
            std::string::npos);
  EXPECT_NE(packet.find("   <dc:creator><rdf:Seq><rdf:li>Ren\xC3\xA9" "e M\xC3\xBCller</rdf:li></rdf:Seq></dc:creator>\n"),
            std::string::npos);
  EXPECT_EQ(packet.find("&#"), std::string::npos);
  EXPECT_NE(packet.find("   <dc:subject><rdf:Bag><rdf:li>travel</rdf:li><rdf:li>beach</rdf:li><rdf:li>sunset</rdf:li>"
                        "</rdf:Bag></dc:subject>\n"),
            std::string::npos);
  // Order of the elements: title, creator, description, rights, date, subject.
  EXPECT_LT(packet.find("<dc:title>"), packet.find("<dc:creator>"));
  EXPECT_LT(packet.find("<dc:creator>"), packet.find("<dc:description>"));
  EXPECT_LT(packet.find("<dc:description>"), packet.find("<dc:rights>"));
  EXPECT_LT(packet.find("<dc:rights>"), packet.find("<dc:date>"));
  EXPECT_LT(packet.find("<dc:date>"), packet.find("<dc:subject>"));

  // An XML reader sees the same texts.
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_buffer(packet.data(), packet.size()));
  const pugi::xml_node description = doc.child("x:xmpmeta").child("rdf:RDF").child("rdf:Description");
  EXPECT_STREQ(description.attribute("xmp:CreatorTool").value(), "Reelmint");
  EXPECT_STREQ(description.child("dc:title").child("rdf:Alt").child("rdf:li").text().get(),
               "Tom & Jerry's <Best> \"Cut\"");
  EXPECT_STREQ(description.child("dc:creator").child("rdf:Seq").child("rdf:li").text().get(),
               "Ren\xC3\xA9" "e M\xC3\xBCller");
  EXPECT_STREQ(description.child("dc:date").child("rdf:Seq").child("rdf:li").text().get(), "2026-12-18");
  std::vector<std::string> words;
  for (const pugi::xml_node li : description.child("dc:subject").child("rdf:Bag").children("rdf:li")) {
    words.emplace_back(li.text().get());
  }
  EXPECT_EQ(words, (std::vector<std::string>{"travel", "beach", "sunset"}));
}

TEST(XmpSidecarTest, SeparatorsOnlyGiveAnEmptyBag) {
  ExportMetadata metadata;
  metadata.keywords = L" ; , ";
  EXPECT_EQ(BuildXmpSidecar(metadata),
            std::string(kHead) + "   <dc:subject><rdf:Bag></rdf:Bag></dc:subject>\n" + kTail);
}

TEST(XmpSidecarTest, WriteReplacesTheSidecarWhole) {
  const std::filesystem::path dir = testing::ScratchDir("xmp");
  ExportMetadata metadata;
  metadata.title = L"A much longer first title that the second write must not leave behind";
  ASSERT_TRUE(WriteXmpSidecar(dir / "clip.mov", metadata));
  metadata.title = L"Short";
  ASSERT_TRUE(WriteXmpSidecar(dir / "clip.mov", metadata));
  EXPECT_EQ(ReadFile(dir / "clip.xmp"), BuildXmpSidecar(metadata));
  EXPECT_FALSE(std::filesystem::exists(dir / "clip.mov"));
  // Nothing but the sidecar is left in the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
  EXPECT_FALSE(WriteXmpSidecar(dir / "missing" / "clip.mov", metadata));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace rmt::exporting

namespace rmt::exporting {
namespace {

TEST(XmpSidecarTest, EscapingKeepsTheXmlWellFormed) {
  EXPECT_EQ(EscapeXml(std::string_view("a<b>&\"'")), "a&lt;b&gt;&amp;&quot;&apos;");
  EXPECT_EQ(EscapeXml(std::string_view("tab\tline\nbell\x07")), "tab\tline\nbell\xEF\xBF\xBD");
  EXPECT_EQ(EscapeXml(std::wstring_view(L"caf\u00e9 \x01")), "caf\xC3\xA9 \xEF\xBF\xBD");
}

}  // namespace
}  // namespace rmt::exporting
