#pragma once
// The font services titles draw with: which families the program embeds,
// which the text engine's catalogue has, the project's mapped font files and
// the generation counters title caches compare. Built over the text engine's
// private font catalogue, which never changes while the program runs, so the
// catalogue generation stays 0; the mapped collection's generation rises
// whenever the set of mapped files changes.
//
// Every function is safe on any thread.

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "zo/ui/text_engine.h"

namespace rmt::gfx::font_services {

// Generation of the installed and embedded fonts.
std::uint64_t FontCatalogGeneration();

// Generation of the mapped (project) font collection; read atomically.
std::uint64_t MappedFontCollectionGeneration();

// True when, ignoring case, the family names a title family whose faces
// ship inside the program ("Satoshi" counts as "Urbanist", the DOS pixel
// families as "unscii") and its regular face is actually present. False for
// an empty name.
bool IsEmbeddedFontFamily(std::wstring_view family);

// Embedded, or a family of the text engine's catalogue (ignoring case).
bool FontFamilyAvailable(std::wstring_view family);

// True when one of the mapped files provides the family (ignoring case).
bool MappedFontFamilyAvailable(std::wstring_view family);

// Replaces the mapped files: the set is normalised (sorted, duplicates and
// empty paths dropped); when it differs from the current set the collection
// is rebuilt and its generation raised, else nothing happens. Files that are
// not fonts are left out of the collection.
void SetMappedFontFiles(std::vector<std::filesystem::path> paths);

// A mapped face of the family with the traits nearest to those asked for;
// null when no mapped file provides the family.
zo::ui::FontDescriptor MappedFontFace(std::wstring_view family, bool bold, bool italic);

}  // namespace rmt::gfx::font_services
