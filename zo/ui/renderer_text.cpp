// The renderer's text measurement: the measure cache, monospaced metrics,
// caret clusters, the text-fit audit and the text state's housekeeping.

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <utility>

#include "zo/core/active_theme.h"
#include "zo/core/ui_text.h"
#include "zo/ui/font_resolution.h"
#include "zo/ui/renderer.h"
#include "zo/ui/renderer_impl.h"
#include "zo/ui/renderer_text_state.h"
#include "zo/ui/text_engine_layout.h"
#include "zo/ui/text_measure_internal.h"

namespace zo::ui {

namespace detail {

std::uint64_t FloatHashBits(float value) {
  if (value == 0.0f) return 0;  // +0 and -0 alike
  return std::bit_cast<std::uint32_t>(value);
}

std::size_t TextLineKeyHash::operator()(const TextLineKey& key) const {
  std::uint64_t seed = std::hash<std::wstring>{}(key.text);
  HashCombine(seed, FloatHashBits(key.boxWidth));
  for (std::int32_t v : {key.size, key.bold, key.italic, key.family, key.trim})
    HashCombine(seed, SignedHashBits(v));
  HashCombine(seed, key.themeGeneration);
  return static_cast<std::size_t>(seed);
}

std::size_t ParagraphKeyHash::operator()(const ParagraphKey& key) const {
  std::uint64_t seed = std::hash<std::wstring>{}(key.text);
  HashCombine(seed, FloatHashBits(key.boxWidth));
  HashCombine(seed, FloatHashBits(key.boxHeight));
  HashCombine(seed, SignedHashBits(key.size * 31 + key.bold * 7 + key.horizontal * 3 + key.family));
  HashCombine(seed, key.themeGeneration);
  return static_cast<std::size_t>(seed);
}

std::size_t GlyphKeyHash::operator()(const GlyphKey& key) const {
  std::uint64_t seed = std::hash<const void*>{}(key.face);
  HashCombine(seed, FloatHashBits(key.size));
  HashCombine(seed, key.glyph);
  return static_cast<std::size_t>(seed);
}

}  // namespace detail

namespace {

std::wstring Decimal(int value) {
  char digits[16];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  return std::wstring(digits, result.ptr);
}

std::optional<AttributedString> Styled(std::wstring_view text, float size, bool bold, FontFamily family,
                                       bool italic) {
  return AttributedText(text, size, bold, GetTheme().text, 1.0, family, italic);
}

}  // namespace

std::size_t Renderer::TextLayoutKeyHash::operator()(const TextLayoutKey& key) const {
  std::uint64_t seed = std::hash<std::wstring>{}(key.text);
  detail::HashCombine(seed, detail::FloatHashBits(key.wrapWidth));
  for (std::int32_t v : {key.size, key.bold, key.italic, key.family}) {
    detail::HashCombine(seed, detail::SignedHashBits(v));
  }
  detail::HashCombine(seed, key.themeGeneration);
  return static_cast<std::size_t>(seed);
}

void Renderer::TextStateDeleter::operator()(TextState* state) const { delete state; }

Renderer::TextState& Renderer::Text() {
  if (text_ == nullptr) text_.reset(new TextState);
  return *text_;
}

void Renderer::ClearTextCaches() {
  if (text_ == nullptr) return;
  text_->measureCache.clear();
  text_->measureOrder.clear();
  text_->trimCache.clear();
  text_->trimOrder.clear();
  text_->lineCache.clear();
  text_->lineOrder.clear();
}

std::wstring Renderer::ShownText(std::wstring_view text, TextKind kind) const {
  if (kind == TextKind::Interface && translateText) return TranslateUiText(text);
  return std::wstring(text);
}

Size Renderer::MeasureText(std::wstring_view text, float size, bool bold, float maxWidth) {
  return MeasureText(text, size, bold, maxWidth, kUiFontFamily, false, TextKind::Verbatim);
}

Size Renderer::MeasureText(std::wstring_view text, float size, bool bold, float wrapWidth, FontFamily family,
                           bool italic, TextKind kind) {
  if (text.empty()) return Size{};
  // A NaN key would never be found again, not even to be evicted.
  if (std::isnan(wrapWidth)) wrapWidth = 1000000.0f;
  TextState& state = Text();
  TextLayoutKey key{ShownText(text, kind), wrapWidth, detail::Tenths(size), bold ? 1 : 0,
                    italic ? 1 : 0,        family,    ThemeGeneration()};
  ++state.counters.measures;
  if (const auto found = state.measureCache.find(key); found != state.measureCache.end()) {
    ++state.counters.lifetimeMeasureHits;
    ++state.counters.measureHits;
    return found->second;
  }
  const std::optional<AttributedString> styled = Styled(key.text, size, bold, family, italic);
  if (!styled) return Size{};
  const Size measured = detail::MeasureStyledText(*styled, wrapWidth);
  if (state.measureCache.size() >= detail::kTextCacheCapacity && !state.measureOrder.empty()) {
    state.measureCache.erase(state.measureOrder.front());
    state.measureOrder.pop_front();
  }
  if (state.measureCache.try_emplace(key, measured).second) state.measureOrder.push_back(std::move(key));
  return measured;
}

float Renderer::MonoAdvance(float size) {
  const std::optional<AttributedString> styled = Styled(L"0123456789", size, false, kMonoFontFamily, false);
  if (!styled) return 0;
  const TextLayout line = TextLayout::Create(styled->text, styled->font);
  return line.IsValid() ? line.Width() / 10.0f : 0.0f;
}

float Renderer::MonoLineHeight(float size) {
  const std::optional<AttributedString> styled = Styled(L"Mg", size, false, kMonoFontFamily, false);
  if (!styled) return 0;
  const TextLayout line = TextLayout::Create(styled->text, styled->font);
  return line.IsValid() ? line.Height() : 0.0f;
}

std::vector<Renderer::TextCluster> Renderer::MeasureTextClusters(std::wstring_view text, float size,
                                                                 bool bold, FontFamily family, bool italic) {
  std::vector<TextCluster> clusters;
  if (text.empty()) return clusters;
  const std::optional<AttributedString> styled = Styled(text, size, bold, family, italic);
  if (!styled) return clusters;
  const TextLayout line = TextLayout::Create(styled->text, styled->font);
  if (!line.IsValid()) return clusters;

  struct Box {
    std::size_t index;
    float left;
    float right;
  };
  std::vector<Box> boxes;
  for (const GlyphRun& run : line.Runs()) {
    if (run.glyphs.empty()) continue;
    boxes.clear();
    for (std::size_t g = 0; g < run.glyphs.size(); ++g) {
      const float a = run.positions[g];
      const float b = a + run.advances[g];
      boxes.push_back(Box{run.clusters[g], std::min(a, b), std::max(a, b)});
    }
    std::stable_sort(boxes.begin(), boxes.end(),
                     [](const Box& x, const Box& y) { return x.index < y.index; });
    for (std::size_t i = 0; i < boxes.size();) {
      Box merged = boxes[i];
      std::size_t next = i + 1;
      while (next < boxes.size() && boxes[next].index == merged.index) {
        merged.left = std::min(merged.left, boxes[next].left);
        merged.right = std::max(merged.right, boxes[next].right);
        ++next;
      }
      const std::size_t end = next < boxes.size() ? boxes[next].index : run.end;
      if (end > merged.index && end <= text.size()) {
        clusters.push_back(run.rightToLeft ? TextCluster{merged.index, end, merged.right, merged.left}
                                           : TextCluster{merged.index, end, merged.left, merged.right});
      }
      i = next;
    }
  }
  std::sort(clusters.begin(), clusters.end(),
            [](const TextCluster& a, const TextCluster& b) { return a.begin < b.begin; });
  return clusters;
}

void Renderer::NoteTextFit(std::wstring_view text, const Rect& rect, float size, bool bold, FontFamily family,
                           bool italic, TextKind kind) {
  if (text_ == nullptr || !text_->textFitDiagnostics || text.empty() || !(rect.width > 0)) return;
  const Rect& region = text_->textFitRegion;
  if (region.width > 0) {
    const float cx = rect.x + rect.width / 2;
    const float cy = rect.y + rect.height / 2;
    if (!(region.x <= cx && cx < region.x + region.width && region.y <= cy && cy < region.y + region.height))
      return;
  }
  const float width = MeasureText(text, size, bold, 1000000.0f, family, italic, kind).width;
  if (width <= rect.width + 0.5f) return;
  text_->textOverflows.push_back(ShownText(text, kind) + L" needs " +
                                 Decimal(static_cast<int>(width + 0.5f)) + L" dip in " +
                                 Decimal(static_cast<int>(rect.width + 0.5f)));
}

void Renderer::SetTextFitDiagnostics(bool on) { Text().textFitDiagnostics = on; }

bool Renderer::TextFitDiagnostics() const { return text_ != nullptr && text_->textFitDiagnostics; }

void Renderer::SetTextFitRegion(const Rect& region) { Text().textFitRegion = region; }

Rect Renderer::TextFitRegion() const { return text_ != nullptr ? text_->textFitRegion : Rect{}; }

const std::vector<std::wstring>& Renderer::TextOverflows() const {
  static const std::vector<std::wstring> kNone;
  return text_ != nullptr ? text_->textOverflows : kNone;
}

std::vector<std::wstring> Renderer::TakeTextOverflows() {
  if (text_ == nullptr) return {};
  return std::exchange(text_->textOverflows, {});
}

std::size_t Renderer::CachedTextMeasureCount() const {
  return text_ != nullptr ? text_->measureCache.size() : 0;
}

std::uint64_t Renderer::TextMeasureCacheHits() const {
  return text_ != nullptr ? text_->counters.lifetimeMeasureHits : 0;
}

std::size_t Renderer::CachedTextLayoutCount() const {
  return impl_ != nullptr && text_ != nullptr ? text_->lineCache.size() : 0;
}

std::size_t Renderer::CachedTextTrimCount() const { return text_ != nullptr ? text_->trimCache.size() : 0; }

const Renderer::TextCounters& Renderer::TextCounterValues() const {
  static const TextCounters kZero;
  return text_ != nullptr ? text_->counters : kZero;
}

}  // namespace zo::ui
