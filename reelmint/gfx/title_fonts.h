#pragma once
// Which family a title is drawn in, the faces of the built-in title
// families, and the hand-over of the project's font files.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "zo/ui/text_engine.h"

namespace rmt::gfx {

struct TitleFontResolution {
  std::wstring family;         // the family to draw with
  std::wstring missingFamily;  // the requested family when it is not available
  bool substituted = false;    // `family` stands in for a missing family

  bool operator==(const TitleFontResolution&) const = default;
};

/// The family a title asking for `family` (with the font media item
/// `fontMediaId`, 0 for none) is drawn in. Results are cached process-wide
/// (at most 64 keys) until the font generations change. Any thread.
TitleFontResolution ResolveTitleFont(std::wstring_view family, std::uint64_t fontMediaId);

/// The shipped face of a built-in title family ("Urbanist" or "Satoshi",
/// "Silkscreen", the DOS pixel families), bold or regular; null for any other
/// family or when the face is not shipped.
zo::ui::FontDescriptor BundledTitleFontDescriptor(std::wstring_view family, bool bold);

/// The face that holds the family: a mapped face when `fontMediaId` is not 0
/// and a mapped file provides the family, else the regular face of a built-in
/// title family (made once per process); null for anything else.
zo::ui::FontDescriptor TitleFontCollection(std::wstring_view family, std::uint64_t fontMediaId);

/// Hands the project's font files to the mapped font collection.
void SyncTitleFontFiles(const std::vector<std::filesystem::path>& paths);

}  // namespace rmt::gfx
