#include "zo/core/theme.h"

#include <string_view>

namespace zo {

SurfaceMaterial SurfaceMaterialFromToken(const char* token) {
  if (!token) return SurfaceMaterial::Satin;
  const std::string_view text(token);
  if (text == "matte") return SurfaceMaterial::Matte;
  if (text == "gloss") return SurfaceMaterial::Gloss;
  if (text == "flat") return SurfaceMaterial::Flat;
  if (text == "grain") return SurfaceMaterial::Grain;
  return SurfaceMaterial::Satin;
}

const char* SurfaceMaterialToken(SurfaceMaterial material) {
  switch (material) {
    case SurfaceMaterial::Matte:
      return "matte";
    case SurfaceMaterial::Gloss:
      return "gloss";
    case SurfaceMaterial::Flat:
      return "flat";
    case SurfaceMaterial::Grain:
      return "grain";
    default:
      return "satin";
  }
}

const Color& ThemeClipColor(const Theme& theme, int clipKind) {
  switch (clipKind) {
    case 1:
      return theme.clipColorKind1;
    case 2:
    case 11:
      return theme.clipColorKind2;
    case 4:
      return theme.clipColorKind4;
    case 5:
      return theme.clipColorKind5;
    default:
      return theme.clipColor;
  }
}

}  // namespace zo
