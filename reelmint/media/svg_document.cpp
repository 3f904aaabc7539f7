#include "reelmint/media/svg_document.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string_view>
#include <system_error>
#include <unordered_set>
#include <utility>

#include <pugixml.hpp>

#include "reelmint/media/svg_image.h"
#include "reelmint/media/svg_xml.h"
#include "zo/core/text.h"

namespace rmt::media::detail {
namespace {

constexpr std::string_view kElementLimit = "The SVG exceeds the element or nesting limit.";

bool HasPrefix(std::string_view name) { return name.find(':') != std::string_view::npos; }

std::string_view LocalName(std::string_view name) {
  const size_t colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

void AddFeature(std::vector<std::string>& features, const char* name) {
  if (std::find(features.begin(), features.end(), name) == features.end()) features.emplace_back(name);
}

const char* FeatureOfElement(std::string_view local) {
  if (local == "text" || local == "tspan") return kFeatureText;
  if (local == "filter") return kFeatureFilters;
  if (local == "image") return kFeatureImages;
  if (local == "use") return kFeatureUse;
  if (local == "foreignObject") return kFeatureForeignObject;
  if (local == "animate" || local == "set" || local == "animateColor" || local == "animateMotion" ||
      local == "animateTransform" || local == "discard") {
    return kFeatureSmil;
  }
  if (local == "script") return kFeatureScripts;
  return nullptr;
}

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

pugi::xml_node FirstTextChild(pugi::xml_node element) {
  for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
    if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) return child;
  }
  return {};
}

struct Pending {
  pugi::xml_node element;
  int depth;
  bool underDropped;  // an ancestor is dropped
};

}  // namespace

std::string NamespaceOf(pugi::xml_node element) {
  const std::string_view name = element.name();
  const size_t colon = name.find(':');
  const std::string wanted =
      colon == std::string_view::npos ? std::string("xmlns") : "xmlns:" + std::string(name.substr(0, colon));
  for (pugi::xml_node node = element; node && node.type() == pugi::node_element; node = node.parent()) {
    if (pugi::xml_attribute attribute = node.attribute(wanted.c_str())) return attribute.value();
  }
  return {};
}

std::string ReadSvgFile(const std::filesystem::path& path) {
  std::error_code ec;
  if (path.empty() || !std::filesystem::is_regular_file(path, ec) || ec) return {};
  const auto size = std::filesystem::file_size(path, ec);
  if (ec || size == 0 || size > kSvgMaxBytes) return {};
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::string text(static_cast<size_t>(size), '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  if (static_cast<size_t>(in.gcount()) != text.size()) return {};
  if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF &&
      static_cast<unsigned char>(text[1]) == 0xBB && static_cast<unsigned char>(text[2]) == 0xBF) {
    text.erase(0, 3);
  }
  return text;
}

bool CssHasAnimation(std::string_view css) {
  const size_t n = css.size();
  size_t i = 0;
  while (i < n) {
    const char c = css[i];
    if (c == '"' || c == '\'') {
      size_t j = i + 1;
      while (j < n && css[j] != c) j += css[j] == '\\' ? 2 : 1;
      if (j >= n) return false;
      i = j + 1;
      continue;
    }
    if (c == '/' && i + 1 < n && css[i + 1] == '*') {
      const size_t end = css.find("*/", i + 2);
      if (end == std::string_view::npos) return false;
      i = end + 2;
      continue;
    }
    // Only ASCII letters count: no byte above 127 is a letter in the C locale.
    if (IsAsciiLetter(c) || c == '-') {
      size_t j = i + 1;
      while (j < n && (IsAsciiLetter(css[j]) || IsAsciiDigit(css[j]) || css[j] == '_' || css[j] == '-')) ++j;
      std::string ident(css.substr(i, j - i));
      for (char& ch : ident) ch = static_cast<char>(zo::AsciiToLower(static_cast<unsigned char>(ch)));
      if (i > 0 && css[i - 1] == '@' && (ident == "keyframes" || ident == "-webkit-keyframes")) return true;
      size_t k = j;
      while (k < n && zo::IsAsciiSpace(css[k])) ++k;
      if (k < n && css[k] == ':') {
        const std::string_view id = ident;
        if (id == "animation" || id == "-webkit-animation" || id.starts_with("animation-") ||
            id.starts_with("-webkit-animation-")) {
          return true;
        }
      }
      i = j;
      continue;
    }
    ++i;
  }
  return false;
}

bool LoadSvgXml(pugi::xml_document& doc, const std::string& text, std::string& error) {
  const pugi::xml_parse_result parsed = doc.load_buffer(text.data(), text.size(), pugi::parse_default,
                                                        pugi::encoding_utf8);
  if (!parsed) {
    error = "The SVG XML is invalid at byte " + std::to_string(parsed.offset) + ": " + parsed.description();
    return false;
  }
  return true;
}

bool InspectSvgDocument(pugi::xml_document& doc, std::vector<std::string>& features, std::string& error,
                        bool& changed) {
  changed = false;
  pugi::xml_node root;
  for (pugi::xml_node node = doc.first_child(); node; node = node.next_sibling()) {
    if (node.type() != pugi::node_element) continue;
    if (root) {
      error = "The SVG XML contains more than one document root.";
      return false;
    }
    root = node;
  }
  if (!root) {
    // pugixml reports this itself; kept for documents it lets through.
    error = "The SVG XML is invalid at byte 0: No document element found";
    return false;
  }

  const std::string_view rootName = root.name();
  const bool lenient = NamespaceOf(root).empty() && !HasPrefix(rootName);
  const auto isSvgElement = [lenient](pugi::xml_node element) {
    const std::string ns = NamespaceOf(element);
    if (ns == kSvgNamespace) return true;
    return lenient && ns.empty() && !HasPrefix(element.name());
  };
  if (LocalName(rootName) != "svg" || !isSvgElement(root)) {
    error = "The document root is not an SVG element.";
    return false;
  }

  std::vector<pugi::xml_node> renames;
  std::vector<pugi::xml_node> removals;
  std::vector<Pending> stack;
  stack.push_back({root, 1, false});
  int visited = 0;
  while (!stack.empty()) {
    const Pending current = stack.back();
    stack.pop_back();
    if (visited >= kSvgMaxElements || current.depth > kSvgMaxDepth) {
      error = std::string(kElementLimit);
      return false;
    }
    ++visited;
    const pugi::xml_node element = current.element;
    const std::string_view name = element.name();
    const std::string_view local = LocalName(name);
    const bool svgElement = isSvgElement(element);
    const bool dropped = current.underDropped || !svgElement ||
                         local == "desc" || local == "title" || local == "metadata";
    if (dropped) {
      // Descendants of a dropped element leave with it.
      if (!current.underDropped) removals.push_back(element);
    } else {
      if (const char* feature = FeatureOfElement(local)) AddFeature(features, feature);
      if (local == "style") {
        if (pugi::xml_node css = FirstTextChild(element); css && CssHasAnimation(css.value())) {
          AddFeature(features, kFeatureCssAnimation);
        }
      }
      int attributes = 0;
      for (pugi::xml_attribute attribute = element.first_attribute(); attribute;
           attribute = attribute.next_attribute()) {
        if (++attributes > kSvgMaxAttributes) {
          error = "An SVG element exceeds the attribute limit.";
          return false;
        }
        const std::string_view attributeName = attribute.name();
        if (attributeName == "style" && CssHasAnimation(attribute.value())) {
          AddFeature(features, kFeatureCssAnimation);
        }
        if (attributeName.size() > 2 && attributeName.starts_with("on")) AddFeature(features, kFeatureScripts);
      }
      if (HasPrefix(name)) renames.push_back(element);
    }
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
      if (child.type() != pugi::node_element) continue;
      if (visited + static_cast<int>(stack.size()) >= kSvgMaxElements) {
        error = std::string(kElementLimit);
        return false;
      }
      stack.push_back({child, current.depth + 1, dropped});
    }
  }

  if (renames.empty() && removals.empty()) return true;
  for (pugi::xml_node element : renames) {
    const std::string local(LocalName(element.name()));
    element.set_name(local.c_str());
    pugi::xml_attribute xmlns = element.attribute("xmlns");
    if (!xmlns) xmlns = element.append_attribute("xmlns");
    xmlns.set_value(kSvgNamespace);
  }
  for (auto it = removals.rbegin(); it != removals.rend(); ++it) {
    if (pugi::xml_node parent = it->parent()) parent.remove_child(*it);
  }
  changed = true;
  return true;
}

std::string WriteSvgXml(const pugi::xml_document& doc) {
  struct Writer : pugi::xml_writer {
    std::string out;
    void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
  } writer;
  doc.save(writer, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
  return std::move(writer.out);
}

bool InspectSvgXml(std::string& text, std::vector<std::string>& features, std::string& error) {
  pugi::xml_document doc;
  if (!LoadSvgXml(doc, text, error)) return false;
  bool changed = false;
  if (!InspectSvgDocument(doc, features, error, changed)) return false;
  if (changed) text = WriteSvgXml(doc);
  return true;
}

ParsedSvg ParseSvg(std::string text) {
  ParsedSvg result;
  if (text.empty()) {
    result.error = "The SVG file is empty.";
    return result;
  }
  if (text.size() > kSvgMaxBytes) {
    result.error = "This SVG is larger than 16 MB.";
    return result;
  }
  pugi::xml_document doc;
  bool changed = false;
  if (!LoadSvgXml(doc, text, result.error) ||
      !InspectSvgDocument(doc, result.unsupportedFeatures, result.error, changed)) {
    return result;
  }
  std::unique_ptr<SvgImage> image = ReadSvgImage(doc);
  if (!image) {
    result.error = "Reelmint could not parse this SVG. Check that the file is well-formed.";
    return result;
  }
  const auto representable = [](float side) {
    return std::isfinite(side) && side > 0 && static_cast<double>(side) < 2147483648.0;
  };
  if (!representable(image->width) || !representable(image->height)) {
    result.error = "This SVG does not declare finite, representable dimensions in width, height, or viewBox.";
    return result;
  }
  result.image = std::move(image);
  return result;
}

}  // namespace rmt::media::detail
