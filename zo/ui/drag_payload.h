#pragma once
// What a drag carries. A plain value that copies member by member.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "zo/core/geometry.h"

namespace zo::ui {

class Renderer;

struct DragPayload {
  std::string kind;                 // what is dragged; native file drags are "files"
  std::shared_ptr<void> data;       // the dragged objects of an in-program drag
  std::vector<std::wstring> paths;  // file paths carried by the drag
  bool inProgram = false;           // started inside the program; set by the host's BeginDrag

  // Worth dragging only with data or at least one path.
  bool Empty() const { return !data && paths.empty(); }
};

// Draws the dragged image with the pointer at the given window point.
using DragGhostPainter = std::function<void(Renderer&, Point)>;

}  // namespace zo::ui
