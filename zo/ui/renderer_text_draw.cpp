// The text draw calls. Each writes once for both back ends: it records text
// runs into the display list when one is recording, and fills the glyph
// outlines of the text engine's layout into the bitmap frame when one is
// open, so the bitmap shows exactly the layout that was measured.

#include <algorithm>
#include <cmath>

#include "zo/core/active_theme.h"
#include "zo/ui/display_list.h"
#include "zo/ui/font_resolution.h"
#include "zo/ui/packed_color.h"
#include "zo/ui/renderer.h"
#include "zo/ui/renderer_impl.h"
#include "zo/ui/renderer_text_state.h"
#include "zo/ui/text_engine_layout.h"
#include "zo/ui/text_measure_internal.h"
#include "zo/ui/text_paragraph.h"

namespace zo::ui {
namespace {

// Alignments outside the named values draw as the first.
int HorizontalOf(TextAlignment a) {
  const int v = static_cast<int>(a);
  return v == 1 || v == 2 ? v : 0;
}
int VerticalOf(ParagraphAlignment a) {
  const int v = static_cast<int>(a);
  return v == 1 || v == 2 ? v : 0;
}

float AlignedX(const Rect& box, float lineWidth, int horizontal) {
  if (horizontal == 1) return box.x + (box.width - lineWidth) * 0.5f;
  if (horizontal == 2) return box.x + box.width - lineWidth;
  return box.x;
}

// The outline of one glyph, loaded once per renderer.
const GlyphOutline& CachedGlyph(
    std::unordered_map<detail::GlyphKey, GlyphOutline, detail::GlyphKeyHash>& cache, const Font& font,
    std::uint32_t glyph) {
  const detail::GlyphKey key{font.Face().get(), font.Size(), glyph};
  if (const auto found = cache.find(key); found != cache.end()) return found->second;
  if (cache.size() >= detail::kGlyphCacheCapacity) cache.clear();
  GlyphOutline outline;
  if (!LoadGlyphOutline(font, glyph, outline)) outline = GlyphOutline{};  // drawn as nothing
  return cache.emplace(key, std::move(outline)).first->second;
}

// One path per run of the line, relative to its origin on the baseline.
std::vector<GlyphOutline> LinePaths(
    const TextLayout& line, std::unordered_map<detail::GlyphKey, GlyphOutline, detail::GlyphKeyHash>& cache) {
  std::vector<GlyphOutline> paths;
  paths.reserve(line.Runs().size());
  for (const GlyphRun& run : line.Runs()) {
    GlyphOutline path;
    for (std::size_t g = 0; g < run.glyphs.size(); ++g) {
      const GlyphOutline& glyph = CachedGlyph(cache, run.font, run.glyphs[g]);
      const Point shift{run.positions[g] + run.offsets[g].x, run.offsets[g].y};
      path.verbs.insert(path.verbs.end(), glyph.verbs.begin(), glyph.verbs.end());
      for (const Point& p : glyph.points) path.points.push_back(Point{p.x + shift.x, p.y + shift.y});
    }
    if (!path.verbs.empty()) paths.push_back(std::move(path));
  }
  return paths;
}

void FillPaths(DrawContext& context, const std::vector<GlyphOutline>& paths, Point origin,
               const Color& color) {
  for (const GlyphOutline& path : paths) context.FillOutline(path, origin, color);
}

// The frame of a paragraph in a box: cut at the box height, unless the text
// overhangs it by at most one line, in which case the frame grows to hold it.
struct ParagraphFrame {
  WrappedParagraph paragraph;
  float height = 0;
  std::size_t lineCount = 0;  // lines that lie wholly inside the frame
};

ParagraphFrame FrameParagraph(const AttributedString& styled, const Rect& box) {
  ParagraphFrame frame;
  frame.paragraph = WrapParagraph(styled.text, styled.font, box.width);
  const float total = frame.paragraph.height;
  frame.height = box.height;
  if (total > box.height && total - box.height <= frame.paragraph.singleLineHeight)
    frame.height = std::ceil(total);
  constexpr float kTolerance = 1e-3f;
  for (const WrappedLine& line : frame.paragraph.lines) {
    if (line.top + line.Height() > frame.height + kTolerance) break;
    ++frame.lineCount;
  }
  return frame;
}

std::wstring WideOf(const std::u32string& text) {
  std::wstring out(text.size(), L'\0');
  for (std::size_t i = 0; i < text.size(); ++i) out[i] = static_cast<wchar_t>(text[i]);
  return out;
}

}  // namespace

void Renderer::DrawText(std::wstring_view text, const Rect& rect, const Color& color, float size, bool bold,
                        TextAlignment horizontal, ParagraphAlignment vertical, bool trim) {
  DrawText(text, rect, color, size, bold, horizontal, vertical, trim, kUiFontFamily, false,
           TextKind::Verbatim);
}

void Renderer::DrawText(std::wstring_view text, const Rect& box, const Color& color, float size, bool bold,
                        TextAlignment horizontal, ParagraphAlignment vertical, bool trim, FontFamily family,
                        bool italic, TextKind kind) {
  if (text.empty() || !(box.width > 0) || !(box.height > 0)) return;
  if (text.find(L'\n') != std::wstring_view::npos) {
    DrawParagraph(text, box, color, size, bold, horizontal, family, kind);
    return;
  }
  NoteTextFit(text, box, size, bold, family, italic, kind);
  const float effective = detail::EffectiveTextSize(size, family);
  TextState& state = Text();
  ++state.counters.textDraws;
  state.counters.textCharacters += text.size();
  Count(kCountText);
  const std::wstring shown = ShownText(text, kind);
  const int h = HorizontalOf(horizontal);
  const int v = VerticalOf(vertical);

  if (recordingList_ != nullptr) {
    const bool trimmed =
        trim && TrimLocalizedText(shown, box.width, effective, bold, family, italic, state.trimmedText);
    const std::uint16_t flags = static_cast<std::uint16_t>(
        (bold ? render::kTextRunBold : 0) | (italic ? render::kTextRunItalic : 0) |
        (h << render::kTextRunHorizontalShift) | (v << render::kTextRunVerticalShift));
    recordingList_->AddText(box, render::PackColor(color), trimmed ? state.trimmedText : shown, effective,
                            family, flags);
  }

  DrawContext* context = Context();
  if (context == nullptr) return;
  const float alpha = color.a * BitmapOpacity();
  detail::TextLineKey key{shown,        trim ? box.width : 0.0f, detail::Tenths(effective),
                          bold ? 1 : 0, italic ? 1 : 0,          family,
                          trim ? 1 : 0, ThemeGeneration()};
  auto found = state.lineCache.find(key);
  if (found == state.lineCache.end()) {
    const std::optional<AttributedString> styled =
        AttributedText(shown, effective, bold, color, alpha, family, italic);
    if (!styled) return;
    const bool trimmed =
        trim && TrimLocalizedText(shown, box.width, effective, bold, family, italic, state.trimmedText);
    const TextLayout line = TextLayout::Create(trimmed ? state.trimmedText : styled->text, styled->font);
    if (!line.IsValid()) return;
    detail::HeldTextLine held{LinePaths(line, state.glyphCache), line.Width(), line.Ascent(), line.Descent(),
                              line.Leading()};
    if (state.lineCache.size() >= detail::kTextCacheCapacity && !state.lineOrder.empty()) {
      state.lineCache.erase(state.lineOrder.front());
      state.lineOrder.pop_front();
    }
    found = state.lineCache.emplace(key, std::move(held)).first;
    state.lineOrder.push_back(std::move(key));
  }
  if (paintSuppression & kSuppressText) return;  // the line stays cached

  const detail::HeldTextLine& line = found->second;
  const float x = AlignedX(box, line.width, h);
  float baseline = box.y + line.ascent;
  if (v == 1) baseline = box.y + line.ascent + (box.height - line.ascent - line.descent) * 0.5f;
  if (v == 2) baseline = box.y + box.height - line.descent;
  // Clipped at the box's sides, never cut at the top or bottom of the line.
  const float top = std::min(box.y, baseline - line.ascent - 1);
  const float bottom = std::max(box.y + box.height, baseline + line.descent + 1);
  context->Save();
  context->ClipRect(Rect{box.x, top, box.width, bottom - top});
  FillPaths(*context, line.paths, Point{x, baseline}, Color{color.r, color.g, color.b, alpha});
  context->Restore();
}

void Renderer::DrawParagraph(std::wstring_view text, const Rect& box, const Color& color, float size,
                             bool bold, TextAlignment horizontal, FontFamily family, TextKind kind) {
  if (text.empty() || !(box.width > 0) || !(box.height > 0)) return;
  DrawContext* context = Context();
  if (recordingList_ == nullptr && context == nullptr) return;
  TextState& state = Text();
  ++state.counters.paragraphs;
  const std::wstring shown = ShownText(text, kind);
  const float effective = detail::EffectiveTextSize(size, family);
  const int h = HorizontalOf(horizontal);

  if (recordingList_ != nullptr) {
    detail::ParagraphKey key{shown,        box.width, box.height, detail::Tenths(effective),
                             bold ? 1 : 0, h,         family,     ThemeGeneration()};
    auto found = state.paragraphCache.find(key);
    if (found == state.paragraphCache.end()) {
      detail::ParagraphLayout layout;
      if (const std::optional<AttributedString> styled =
              AttributedText(shown, size, bold, color, 1.0, family, false)) {
        const ParagraphFrame frame = FrameParagraph(*styled, box);
        layout.frameHeight = frame.height;
        for (std::size_t i = 0; i < frame.lineCount; ++i) {
          const WrappedLine& line = frame.paragraph.lines[i];
          if (line.layout.Text().empty() || !(line.top < frame.height)) continue;
          layout.lines.push_back(detail::ParagraphLine{line.top, line.Height(), WideOf(line.layout.Text())});
        }
      }
      if (state.paragraphCache.size() >= detail::kParagraphCacheCapacity) state.paragraphCache.clear();
      found = state.paragraphCache.emplace(std::move(key), std::move(layout)).first;
    }
    const detail::ParagraphLayout& layout = found->second;
    if (!layout.lines.empty()) {
      const std::uint16_t flags = static_cast<std::uint16_t>((bold ? render::kTextRunBold : 0) |
                                                             (h << render::kTextRunHorizontalShift));
      recordingList_->PushClip(Rect{box.x, box.y, box.width, layout.frameHeight}, false);
      for (const detail::ParagraphLine& line : layout.lines) {
        recordingList_->AddText(Rect{box.x, box.y + line.y, box.width, line.height}, render::PackColor(color),
                                line.text, effective, family, flags);
      }
      recordingList_->PopClip();
    }
  }

  if (context == nullptr) return;
  const float alpha = color.a * BitmapOpacity();
  const std::optional<AttributedString> styled =
      AttributedText(shown, size, bold, color, alpha, family, false);
  if (!styled) return;
  const ParagraphFrame frame = FrameParagraph(*styled, box);
  if (paintSuppression & kSuppressParagraph) return;
  context->Save();
  context->ClipRect(Rect{box.x, box.y, box.width, frame.height});
  const Color ink{color.r, color.g, color.b, alpha};
  for (std::size_t i = 0; i < frame.lineCount; ++i) {
    const WrappedLine& line = frame.paragraph.lines[i];
    const Point origin{AlignedX(box, line.layout.Width(), h), box.y + line.top + line.layout.Ascent()};
    FillPaths(*context, LinePaths(line.layout, state.glyphCache), origin, ink);
  }
  context->Restore();
}

void Renderer::DrawNumericText(std::wstring_view text, const Rect& box, const Color& color, float size,
                               bool bold, TextAlignment horizontal, ParagraphAlignment vertical,
                               FontFamily family, bool italic) {
  if (text.empty() || !(box.width > 0) || !(box.height > 0)) return;
  const bool numeric = text.size() < 65 && std::all_of(text.begin(), text.end(), [](wchar_t c) {
                         return (c >= L'0' && c <= L'9') || c == L':' || c == L' ' || c == L'+' ||
                                c == L'-' || c == L'.' || c == L'/';
                       });
  if (!numeric) {
    DrawText(text, box, color, size, bold, horizontal, vertical, true, family, italic, TextKind::Interface);
    return;
  }
  float widths[64];
  float total = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    widths[i] = std::max(
        1.0f,
        MeasureText(text.substr(i, 1), size, bold, 1000000.0f, family, italic, TextKind::Interface).width);
    total += widths[i];
  }
  float x = box.x;
  const int h = HorizontalOf(horizontal);
  if (h == 1) x += (box.width - total) * 0.5f;
  if (h == 2) x += box.width - total;
  PushClip(box, false);
  for (std::size_t i = 0; i < text.size(); ++i) {
    DrawText(text.substr(i, 1), Rect{x, box.y, widths[i] + 1, box.height}, color, size, bold,
             TextAlignment::Leading, vertical, false, family, italic, TextKind::Interface);
    x += widths[i];
  }
  PopClip();
}

}  // namespace zo::ui
