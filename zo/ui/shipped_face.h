#pragma once
// The faces the program ships, found by face name ("Inter-Bold").

#include <string_view>

#include "zo/ui/text_engine.h"

namespace zo::ui {

// The face of that name as shipped with the program: first from the font
// files built into the program ("<name>.ttf"), else the installed shipped
// face whose PostScript name it is. Null when the face is nowhere to be
// found. Any thread.
FontDescriptor CopyShippedFaceDescriptor(std::string_view faceName);

}  // namespace zo::ui
