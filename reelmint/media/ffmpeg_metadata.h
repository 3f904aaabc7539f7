#pragma once
// Text metadata of a probed file: container and stream tags, and the Dublin
// Core fields of an embedded XMP packet.

#include <initializer_list>
#include <string>
#include <string_view>

struct AVDictionary;

namespace rmt::media::detail {

// The first tag among `keys` (container before stream, key by key) that is
// not empty and at most 64 KiB, as wide text; empty when none is.
std::wstring MetadataValue(const AVDictionary* container, const AVDictionary* stream,
                           std::initializer_list<const char*> keys);

// The items of the dc:`name` list in raw XMP text, unescaped and joined with
// ", "; only the first non-empty item unless `allItems`.
std::wstring XmpListValue(std::string_view xmp, std::string_view name, bool allItems);

}  // namespace rmt::media::detail
