#include "reelmint/exporting/xmp_sidecar.h"

#include <fstream>

#include "zo/core/text.h"
#include "zo/platform/durable_file.h"

namespace rmt::exporting {
namespace {

constexpr char kRdfNamespace[] = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";
constexpr char kDublinCoreNamespace[] = "http://purl.org/dc/elements/1.1/";
constexpr char kXmpBasicNamespace[] = "http://ns.adobe.com/xap/1.0/";

void AppendSequence(std::string* packet, std::string_view name, std::wstring_view value) {
  if (value.empty()) return;
  *packet += "   <dc:";
  *packet += name;
  *packet += "><rdf:Seq><rdf:li>";
  *packet += EscapeXml(value);
  *packet += "</rdf:li></rdf:Seq></dc:";
  *packet += name;
  *packet += ">\n";
}

// Splits at commas and semicolons, trims blanks, drops empty pieces.
void AppendKeywords(std::string* packet, std::wstring_view keywords) {
  if (keywords.empty()) return;
  *packet += "   <dc:subject><rdf:Bag>";
  size_t start = 0;
  while (start <= keywords.size()) {
    size_t end = keywords.find_first_of(L",;", start);
    if (end == std::wstring_view::npos) end = keywords.size();
    std::wstring_view piece = keywords.substr(start, end - start);
    while (!piece.empty() && zo::IsAsciiSpace(piece.front())) piece.remove_prefix(1);
    while (!piece.empty() && zo::IsAsciiSpace(piece.back())) piece.remove_suffix(1);
    if (!piece.empty()) {
      *packet += "<rdf:li>";
      *packet += EscapeXml(piece);
      *packet += "</rdf:li>";
    }
    start = end + 1;
  }
  *packet += "</rdf:Bag></dc:subject>\n";
}

}  // namespace

std::string EscapeXml(std::string_view utf8) {
  std::string escaped;
  escaped.reserve(utf8.size());
  for (const char c : utf8) {
    switch (c) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      case '"': escaped += "&quot;"; break;
      case '\'': escaped += "&apos;"; break;
      default:
        // Control characters other than tab and line ends cannot stand in XML.
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') {
          escaped += "\xEF\xBF\xBD";
        } else {
          escaped += c;
        }
    }
  }
  return escaped;
}

std::string EscapeXml(std::wstring_view text) { return EscapeXml(std::string_view(zo::ToUtf8(text))); }

void AppendAlternative(std::string* packet, std::string_view name, std::wstring_view value) {
  if (value.empty()) return;
  *packet += "   <dc:";
  *packet += name;
  *packet += "><rdf:Alt><rdf:li xml:lang=\"x-default\">";
  *packet += EscapeXml(value);
  *packet += "</rdf:li></rdf:Alt></dc:";
  *packet += name;
  *packet += ">\n";
}

std::string BuildXmpSidecar(const ExportMetadata& metadata) {
  std::string packet;
  packet += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  packet += "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n";
  packet += "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\" x:xmptk=\"Reelmint\">\n";
  packet += std::string(" <rdf:RDF xmlns:rdf=\"") + kRdfNamespace + "\">\n";
  packet += std::string("  <rdf:Description rdf:about=\"\" xmlns:dc=\"") + kDublinCoreNamespace +
            "\" xmlns:xmp=\"" + kXmpBasicNamespace + "\" xmp:CreatorTool=\"Reelmint\">\n";
  AppendAlternative(&packet, "title", metadata.title);
  AppendSequence(&packet, "creator", metadata.creator);
  AppendAlternative(&packet, "description", metadata.description);
  AppendAlternative(&packet, "rights", metadata.rights);
  AppendSequence(&packet, "date", metadata.date);
  AppendKeywords(&packet, metadata.keywords);
  packet += "  </rdf:Description>\n </rdf:RDF>\n</x:xmpmeta>\n<?xpacket end=\"w\"?>\n";
  return packet;
}

bool WriteXmpSidecar(const std::filesystem::path& outputPath, const ExportMetadata& metadata) {
  if (outputPath.empty()) return false;
  const std::string packet = BuildXmpSidecar(metadata);
  return zo::platform::CreateFileAtomically(MetadataSidecarPath(outputPath), [&](const std::filesystem::path& staging) {
    std::ofstream out(staging, std::ios::binary | std::ios::trunc);
    out.write(packet.data(), static_cast<std::streamsize>(packet.size()));
    out.flush();
    return static_cast<bool>(out);
  });
}

}  // namespace rmt::exporting
