#pragma once
// Resources compiled into the program: PNG images looked up by name, and the
// font files the font catalogue loads by file name.
//
// Image tables are static data of the program, registered once (typically
// during static initialisation) and never copied or freed; the registry only
// grows and lives until the process ends. Registration and lookup take one
// mutex and may run on any thread. The font table is constant data.

#include <cstddef>
#include <span>
#include <string_view>

namespace zo::platform {

struct EmbeddedImage {
  std::string_view name;
  const unsigned char* data = nullptr;  // encoded PNG bytes
  std::size_t size = 0;
};

struct EmbeddedFontResource {
  std::string_view fileName;
  const unsigned char* data = nullptr;
  std::size_t size = 0;
};

// Adds every image with a non-empty name, data and size. A name already
// registered keeps its first image. The table must outlive the process's use
// of it (static data). Always true.
bool RegisterEmbeddedImages(std::span<const EmbeddedImage> images);

// The registered image of that name, or null (at once for an empty name).
const EmbeddedImage* FindEmbeddedImage(std::string_view name);

// How many distinct names are registered.
std::size_t EmbeddedImageCount();

// The font files built into the program, in table order.
std::span<const EmbeddedFontResource> EmbeddedFontResources();

// The font record whose file name equals `fileName` byte for byte, or null.
const EmbeddedFontResource* FindEmbeddedFont(std::string_view fileName);

}  // namespace zo::platform
