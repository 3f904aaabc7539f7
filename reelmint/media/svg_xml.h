#pragma once
// The pugixml side of the SVG document helpers, for the SVG reader and the
// SMIL animation that keep a document of their own.

#include <string>
#include <vector>

namespace pugi {
class xml_document;
class xml_node;
}  // namespace pugi

namespace rmt::media::detail {

// The namespace URI that applies to `element` through its prefix (or the
// default namespace), searched on the element and then its ancestors.
std::string NamespaceOf(pugi::xml_node element);

// Loads with pugixml's default options; the error names pugixml's offset and
// description.
bool LoadSvgXml(pugi::xml_document& doc, const std::string& text, std::string& error);

// InspectSvgXml on a loaded document; `changed` tells whether the document
// lost prefixes or elements.
bool InspectSvgDocument(pugi::xml_document& doc, std::vector<std::string>& features, std::string& error,
                        bool& changed);

// UTF-8, no indentation, no XML declaration.
std::string WriteSvgXml(const pugi::xml_document& doc);

}  // namespace rmt::media::detail
