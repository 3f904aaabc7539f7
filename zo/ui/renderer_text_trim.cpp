// Cutting a single line of text to a width with "...": the cut positions of
// a text are measured once per style and cached, so every later width is a
// binary search. Cuts fall only between grapheme clusters.

#include <algorithm>

#include "zo/core/active_theme.h"
#include "zo/core/ui_text.h"
#include "zo/ui/font_resolution.h"
#include "zo/ui/renderer.h"
#include "zo/ui/renderer_text_state.h"
#include "zo/ui/text_breaks.h"
#include "zo/ui/text_engine_layout.h"
#include "zo/ui/text_measure_internal.h"

namespace zo::ui {

std::wstring_view Renderer::TrimEllipsisText() { return L"..."; }

bool Renderer::MeasureTrimStops(const std::wstring& text, float size, bool bold, FontFamily family,
                                bool italic, TextTrimMetrics& metrics) {
  if (text.empty()) return false;
  const std::optional<AttributedString> styled =
      AttributedText(text, size, bold, GetTheme().text, 1.0, family, italic);
  if (!styled) return false;
  const TextLayout line = TextLayout::Create(styled->text, styled->font);
  if (!line.IsValid()) return false;

  // The room the first n characters take is the sum of their advances; in
  // a left-to-right line that is the caret offset after them, and unlike the
  // offset it grows with n in mixed-direction text too.
  const std::vector<float>& advances = line.CharacterAdvances();
  const std::vector<bool> clusters = GraphemeBoundaries(std::u32string_view(line.Text()));
  metrics.stops.clear();
  metrics.stops.reserve(advances.size());
  double x = 0;
  for (std::size_t i = 0; i < advances.size(); ++i) {
    x += advances[i];
    if (clusters[i + 1])
      metrics.stops.push_back(TrimStop{static_cast<float>(x), static_cast<std::uint32_t>(i + 1)});
  }
  metrics.width = line.Width();
  const TextLayout ellipsis = TextLayout::Create(TrimEllipsisText(), styled->font);
  if (ellipsis.IsValid()) metrics.ellipsisWidth = ellipsis.Width();
  return true;
}

bool Renderer::TrimLocalizedText(const std::wstring& text, float maxWidth, float size, bool bold,
                                 FontFamily family, bool italic, std::wstring& out) {
  if (!(maxWidth > 0) || text.empty() || text.find(L'\n') != std::wstring::npos) return false;
  size = detail::EffectiveTextSize(size, family);
  TextState& state = Text();
  TextLayoutKey key{text,           0.0f,   detail::Tenths(size), bold ? 1 : 0,
                    italic ? 1 : 0, family, ThemeGeneration()};
  ++state.counters.trims;
  auto found = state.trimCache.find(key);
  if (found != state.trimCache.end()) {
    ++state.counters.trimHits;
  } else {
    TextTrimMetrics fresh;
    if (!MeasureTrimStops(text, size, bold, family, italic, fresh)) return false;
    if (state.trimCache.size() >= detail::kTextCacheCapacity && !state.trimOrder.empty()) {
      state.trimCache.erase(state.trimOrder.front());
      state.trimOrder.pop_front();
    }
    found = state.trimCache.try_emplace(key, std::move(fresh)).first;
    state.trimOrder.push_back(std::move(key));
  }
  const TextTrimMetrics& metrics = found->second;
  if (metrics.width <= maxWidth + 0.5f) return false;
  if (metrics.stops.empty()) return false;

  // The first stop past the room left beside the ellipsis; a stop exactly
  // at it still fits.
  const float available = maxWidth - metrics.ellipsisWidth;
  const auto past = std::upper_bound(metrics.stops.begin(), metrics.stops.end(), available,
                                     [](float room, const TrimStop& stop) { return room < stop.x; });
  auto kept = past;  // one past the last stop that fits
  std::uint32_t keep = kept == metrics.stops.begin() ? 0 : std::prev(kept)->n;
  // Drop white space before the ellipsis, a whole cluster at a time.
  while (keep > 0 && (text[keep - 1] == L' ' || text[keep - 1] == L'\t')) {
    --kept;
    const std::uint32_t before = kept == metrics.stops.begin() ? 0 : std::prev(kept)->n;
    if (before != keep - 1) break;  // the space carries marks: a cluster of its own, kept
    keep = before;
  }
  out.assign(text, 0, keep);
  out.append(TrimEllipsisText());
  return true;
}

std::wstring Renderer::TrimTextToWidth(std::wstring_view text, float maxWidth, float size, bool bold,
                                       FontFamily family, bool italic, TextKind kind) {
  std::wstring shown = kind == TextKind::Interface ? TranslateUiText(text) : std::wstring(text);
  std::wstring out;
  if (TrimLocalizedText(shown, maxWidth, size, bold, family, italic, out)) return out;
  return shown;
}

}  // namespace zo::ui
