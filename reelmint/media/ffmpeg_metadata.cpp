#include "reelmint/media/ffmpeg_metadata.h"

extern "C" {
#include <libavutil/dict.h>
}

#include <cstring>

#include "zo/core/text.h"

namespace rmt::media::detail {
namespace {

constexpr std::size_t kMaxTagBytes = 65536;

std::string Unescape(std::string_view text) {
  static constexpr struct {
    std::string_view entity;
    char c;
  } kEntities[] = {{"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&quot;", '"'}, {"&apos;", '\''}};
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] != '&') {
      out += text[i++];
      continue;
    }
    const std::size_t semi = text.find(';', i);
    if (semi == std::string_view::npos) {
      out += text[i++];
      continue;
    }
    const std::string_view entity = text.substr(i, semi - i + 1);
    bool known = false;
    for (const auto& e : kEntities) {
      if (entity == e.entity) {
        out += e.c;
        known = true;
        break;
      }
    }
    if (!known) out += entity;
    i = semi + 1;
  }
  return out;
}

}  // namespace

std::wstring MetadataValue(const AVDictionary* container, const AVDictionary* stream,
                           std::initializer_list<const char*> keys) {
  for (const char* key : keys) {
    for (const AVDictionary* dict : {container, stream}) {
      if (dict == nullptr) continue;
      const AVDictionaryEntry* entry = av_dict_get(dict, key, nullptr, 0);
      if (entry == nullptr || entry->value == nullptr) continue;
      const std::size_t length = std::strlen(entry->value);
      if (length == 0 || length > kMaxTagBytes) continue;
      return zo::ToWide(std::string_view(entry->value, length));
    }
  }
  return {};
}

std::wstring XmpListValue(std::string_view xmp, std::string_view name, bool allItems) {
  const std::string open = "<dc:" + std::string(name);
  const std::string close = "</dc:" + std::string(name) + ">";
  const std::size_t start = xmp.find(open);
  if (start == std::string_view::npos) return {};
  const std::size_t end = xmp.find(close, start);
  if (end == std::string_view::npos) return {};

  std::wstring joined;
  std::size_t pos = start;
  for (;;) {
    const std::size_t item = xmp.find("<rdf:li", pos);
    if (item == std::string_view::npos || item >= end) break;
    const std::size_t textStart = xmp.find('>', item);
    if (textStart == std::string_view::npos || textStart >= end) break;
    const std::size_t itemEnd = xmp.find("</rdf:li>", textStart);
    if (itemEnd == std::string_view::npos || itemEnd > end) break;
    const std::string text = Unescape(xmp.substr(textStart + 1, itemEnd - textStart - 1));
    pos = itemEnd + 9;
    if (text.empty()) continue;
    if (!joined.empty()) joined += L", ";
    joined += zo::ToWide(text);
    if (!allItems) break;
  }
  return joined;
}

}  // namespace rmt::media::detail
