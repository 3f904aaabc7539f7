#include "zo/ui/shipped_face.h"

#include <string>

#include "zo/platform/embedded_resources.h"

namespace zo::ui {

FontDescriptor CopyShippedFaceDescriptor(std::string_view faceName) {
  if (faceName.empty()) return nullptr;
  const std::string fileName = std::string(faceName) + ".ttf";
  if (const platform::EmbeddedFontResource* embedded = platform::FindEmbeddedFont(fileName)) {
    if (FontDescriptor face = FaceFromMemory({embedded->data, embedded->size})) return face;
  }
  return FindShippedFaceFile(faceName);
}

}  // namespace zo::ui
