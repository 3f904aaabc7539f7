// Recording of draw commands and their side tables.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "zo/ui/display_list.h"

namespace zo::ui::render {

static_assert(sizeof(wchar_t) == 4, "the text pool holds 32-bit characters");

const char* ToString(CommandKind kind) {
  switch (kind) {
    case CommandKind::Rect:
      return "rect";
    case CommandKind::Pattern:
      return "pattern";
    case CommandKind::RoundedRect:
      return "rounded rect";
    case CommandKind::Line:
      return "line";
    case CommandKind::Circle:
      return "circle";
    case CommandKind::TextRun:
      return "text run";
    case CommandKind::Image:
      return "image";
    case CommandKind::Icon:
      return "icon";
    case CommandKind::Triangle:
      return "triangle";
  }
  return "unknown";
}

std::uint8_t ClassOf(CommandKind kind) {
  switch (kind) {
    case CommandKind::Rect:
    case CommandKind::Pattern:
    case CommandKind::Line:
    case CommandKind::Circle:
    case CommandKind::Triangle:
      return 1;
    case CommandKind::RoundedRect:
      return 2;
    case CommandKind::TextRun:
      return 3;
    case CommandKind::Image:
      return 4;
    case CommandKind::Icon:
      return 5;
  }
  return 0;
}

namespace {

Command Make(CommandKind kind, const Rect& rect, std::uint32_t color) {
  Command c;
  c.kind = static_cast<std::uint8_t>(kind);
  c.rect[0] = rect.x;
  c.rect[1] = rect.y;
  c.rect[2] = rect.width;
  c.rect[3] = rect.height;
  c.color = color;
  return c;
}

}  // namespace

DisplayList::DisplayList() { ResetState(); }

void DisplayList::Push(const Command& command) {
  commands.push_back(command);
  Command& stored = commands.back();
  stored.batchClass = ClassOf(static_cast<CommandKind>(stored.kind));
  Stamp(stored);
  sealed = false;
}

void DisplayList::Stamp(Command& command) const {
  const std::uint32_t clip = clipStack.back();
  command.clipIndex = static_cast<std::uint16_t>(clip & 0xFFFFu);
  command.clipTransformIndex = static_cast<std::uint16_t>(clip >> 16);
  command.transformIndex = transformStack.back();
  command.color = ApplyOpacity(command.color);
}

std::uint32_t DisplayList::ApplyOpacity(std::uint32_t color) const {
  const float o = opacityStack.back();
  if (o >= 1.0f) return color;
  const float a = static_cast<float>(color >> 24);
  const std::uint32_t scaled = std::min(255u, static_cast<std::uint32_t>(a * o + 0.5f));
  return (color & 0x00FFFFFFu) | (scaled << 24);
}

void DisplayList::AddRect(const Rect& rect, std::uint32_t color) { Push(Make(CommandKind::Rect, rect, color)); }

void DisplayList::AddPattern(const Rect& rect, std::uint32_t color, std::uint32_t patternId, float cellSize) {
  Command c = Make(CommandKind::Pattern, rect, color);
  c.data = patternId;
  c.metric = cellSize > 0 ? cellSize : 1.0f;
  Push(c);
}

void DisplayList::AddRectOutline(const Rect& rect, std::uint32_t color, float width) {
  Command c = Make(CommandKind::Rect, rect, color);
  c.metric = width;
  c.flags = kCommandOutline;
  Push(c);
}

void DisplayList::AddRoundedRect(const Rect& rect, float radius, std::uint32_t color) {
  Command c = Make(CommandKind::RoundedRect, rect, color);
  c.metric = radius;
  Push(c);
}

void DisplayList::AddRoundedRectOutline(const Rect& rect, float radius, std::uint32_t color, float width) {
  Command c = Make(CommandKind::RoundedRect, rect, color);
  c.metric = radius;
  c.flags = kCommandOutline;
  // 8.8 fixed point; NaN and non-positive widths store 0.
  c.data = width > 0 ? static_cast<std::uint32_t>(std::min(width, 255.99f) * 256.0f + 0.5f) : 0;
  Push(c);
}

void DisplayList::AddCircle(Point centre, float radius, std::uint32_t color) {
  Command c = Make(CommandKind::Circle, Rect{centre.x - radius, centre.y - radius, 2 * radius, 2 * radius}, color);
  c.metric = radius;
  Push(c);
}

void DisplayList::AddLine(Point a, Point b, std::uint32_t color, float width) {
  Command c = Make(CommandKind::Line, Rect{a.x, a.y, b.x, b.y}, color);
  c.metric = width;
  c.flags = kCommandOutline;
  Push(c);
}

void DisplayList::AddTriangle(Point a, Point b, Point c, std::uint32_t color, std::uint32_t edgeMask) {
  const float twiceArea = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
  if (!(std::fabs(twiceArea) > 1e-6f)) return;
  triangles.push_back(TriangleRef{a.x, a.y, b.x, b.y, c.x, c.y, edgeMask});
  const float left = std::min({a.x, b.x, c.x});
  const float top = std::min({a.y, b.y, c.y});
  const float right = std::max({a.x, b.x, c.x});
  const float bottom = std::max({a.y, b.y, c.y});
  Command cmd = Make(CommandKind::Triangle, Rect{left, top, right - left, bottom - top}, color);
  cmd.data = static_cast<std::uint32_t>(triangles.size() - 1);
  Push(cmd);
}

void DisplayList::AddText(const Rect& box, std::uint32_t color, std::wstring_view text, float size,
                          std::uint16_t family, std::uint16_t runFlags) {
  TextRunRef run;
  run.offset = static_cast<std::uint32_t>(textPool.size());
  run.length = static_cast<std::uint32_t>(text.size());
  run.fontSize = size;
  run.fontFamily = family;
  run.runFlags = runFlags;
  textPool.insert(textPool.end(), text.begin(), text.end());
  textRuns.push_back(run);
  Command c = Make(CommandKind::TextRun, box, color);
  c.data = static_cast<std::uint32_t>(textRuns.size() - 1);
  Push(c);
}

void DisplayList::AddTextRun(const Rect& box, std::uint32_t color, std::uint32_t run) {
  Command c = Make(CommandKind::TextRun, box, color);
  c.data = run;
  Push(c);
}

void DisplayList::AddIcon(const Rect& box, std::uint32_t color, std::uint32_t icon) {
  Command c = Make(CommandKind::Icon, box, color);
  c.data = icon;
  Push(c);
}

void DisplayList::AddIconMarkup(const Rect& box, std::uint32_t color, std::string_view markup) {
  IconRef ref{static_cast<std::uint32_t>(markupPool.size()), static_cast<std::uint32_t>(markup.size())};
  markupPool.insert(markupPool.end(), markup.begin(), markup.end());
  iconRefs.push_back(ref);
  Command c = Make(CommandKind::Icon, box, color);
  c.data = static_cast<std::uint32_t>(iconRefs.size() - 1);
  Push(c);
}

void DisplayList::AddImage(const Rect& rect, std::uint32_t slot, float opacity) {
  AddImageGraded(rect, slot, opacity, 0, 0, 1, 1, nullptr, false, false);
}

void DisplayList::AddImageRegion(const Rect& rect, std::uint32_t slot, float opacity, float u0, float v0, float u1,
                                 float v1, bool nearest) {
  AddImageGraded(rect, slot, opacity, u0, v0, u1, v1, nullptr, false, nearest);
}

void DisplayList::AddImageGraded(const Rect& rect, std::uint32_t slot, float opacity, float u0, float v0, float u1,
                                 float v1, const float* matrix, bool linearSource, bool nearest) {
  ImageRef ref;
  ref.slot = slot;
  ref.u0 = u0;
  ref.v0 = v0;
  ref.u1 = u1;
  ref.v1 = v1;
  ref.linearSource = linearSource ? 1 : 0;
  ref.nearest = nearest ? 1 : 0;
  if (matrix != nullptr) {
    if (colorMatrices.empty()) {
      ColorMatrixRef identity;
      identity.m[0] = identity.m[5] = identity.m[10] = identity.m[15] = 1.0f;
      colorMatrices.push_back(identity);
    }
    ColorMatrixRef graded;
    std::memcpy(graded.m, matrix, sizeof graded.m);
    colorMatrices.push_back(graded);
    ref.colorMatrix = static_cast<std::uint32_t>(colorMatrices.size() - 1);
  }
  images.push_back(ref);
  Command c = Make(CommandKind::Image, rect, 0);
  c.data = static_cast<std::uint32_t>(images.size() - 1);
  c.metric = opacity * opacityStack.back();
  Push(c);
}

std::wstring_view DisplayList::TextOf(const TextRunRef& run) const {
  const std::uint64_t end = std::uint64_t{run.offset} + run.length;
  if (run.offset > textPool.size() || end > textPool.size()) return {};
  return std::wstring_view(textPool.data() + run.offset, run.length);
}

std::string_view DisplayList::MarkupOf(const IconRef& icon) const {
  const std::uint64_t end = std::uint64_t{icon.offset} + icon.length;
  if (icon.offset > markupPool.size() || end > markupPool.size()) return {};
  return std::string_view(markupPool.data() + icon.offset, icon.length);
}

std::uint32_t HashResourceKey(std::string_view bytes) {
  std::uint32_t h = 2166136261u;
  for (const char ch : bytes) {
    h ^= static_cast<unsigned char>(ch);
    h *= 16777619u;
  }
  return h <= 1 ? 1 : h;
}

}  // namespace zo::ui::render
