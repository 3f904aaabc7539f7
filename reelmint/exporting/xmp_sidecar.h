#pragma once
// The XMP packet of an export's metadata: Dublin Core elements in one
// rdf:Description inside the XMP packet wrapper. The same text is written
// next to the output as a sidecar and handed to the encoder for embedding.
// UTF-8 without a byte-order mark, lines ended by a single line feed.

#include <filesystem>
#include <string>
#include <string_view>

#include "reelmint/exporting/render_settings.h"

namespace rmt::exporting {

/// The packet of title, creator, description, rights, date and keywords;
/// empty fields are left out. `includeSource` and `sourceFields` take no part.
std::string BuildXmpSidecar(const ExportMetadata& metadata);

/// Appends `<dc:name><rdf:Alt><rdf:li xml:lang="x-default">value</rdf:li>...`
/// as one line; nothing for an empty value.
void AppendAlternative(std::string* packet, std::string_view name, std::wstring_view value);

/// `utf8` with & < > " ' replaced by their entities and control characters
/// other than tab, line feed and carriage return (which XML cannot hold)
/// replaced by U+FFFD; the wide form converts to UTF-8 first.
std::string EscapeXml(std::string_view utf8);
std::string EscapeXml(std::wstring_view text);

/// Writes the packet durably to MetadataSidecarPath(outputPath), replacing
/// any earlier sidecar as a whole. False when it could not be written or
/// installed (the caller words the warning).
bool WriteXmpSidecar(const std::filesystem::path& outputPath, const ExportMetadata& metadata);

}  // namespace rmt::exporting
