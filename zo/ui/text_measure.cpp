#include "zo/ui/text_measure.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>

#include "zo/core/active_theme.h"
#include "zo/core/ui_text.h"
#include "zo/ui/text_engine_layout.h"
#include "zo/ui/text_measure_internal.h"
#include "zo/ui/text_paragraph.h"

namespace zo::ui {
namespace {

struct MeasureTextKey {
  std::wstring text;
  std::int32_t size = 0;  // tenths
  std::uint8_t bold = 0;
  std::int32_t wrapWidth = 0;  // tenths
  std::uint16_t family = 0;
  std::uint64_t themeGeneration = 0;
  std::uint8_t italic = 0;

  bool operator==(const MeasureTextKey&) const = default;
};

struct MeasureTextKeyHash {
  std::size_t operator()(const MeasureTextKey& key) const {
    std::uint64_t seed = std::hash<std::wstring>{}(key.text);
    auto combine = [&seed](std::uint64_t v) {
      seed ^= v + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2);
    };
    combine(static_cast<std::uint64_t>(static_cast<std::int64_t>(key.size)));
    combine(key.bold);
    combine(static_cast<std::uint64_t>(static_cast<std::int64_t>(key.wrapWidth)));
    combine(key.family);
    combine(key.themeGeneration);
    combine(key.italic);
    return static_cast<std::size_t>(seed);
  }
};

// The process-wide cache. Layout happens outside the lock; two threads
// measuring the same new text both lay it out and the first insert wins.
struct UiMeasureCache {
  std::mutex mutex;
  std::unordered_map<MeasureTextKey, Size, MeasureTextKeyHash> sizes;
  std::deque<MeasureTextKey> order;
  std::uint64_t hits = 0;
  std::uint64_t misses = 0;
};

UiMeasureCache& Cache() {
  static UiMeasureCache cache;
  return cache;
}

}  // namespace

namespace detail {

float EffectiveTextSize(float size, FontFamily family) {
  if (size > 0) return size;
  return family == kMonoFontFamily ? GetTheme().monoFontSize : GetTheme().fontSize;
}

Size MeasureStyledText(const AttributedString& styled, float wrapWidth) {
  if (wrapWidth < kNoWrapWidth) {
    const WrappedParagraph paragraph = WrapParagraph(styled.text, styled.font, wrapWidth);
    return Size{paragraph.width, std::ceil(paragraph.height)};
  }
  const TextLayout line = TextLayout::Create(styled.text, styled.font);
  if (!line.IsValid()) return Size{};
  return Size{std::min(line.Width(), wrapWidth), line.Height()};
}

UiTextMeasureCacheStats UiTextMeasureCacheStatistics() {
  UiMeasureCache& cache = Cache();
  std::lock_guard<std::mutex> lock(cache.mutex);
  return UiTextMeasureCacheStats{cache.sizes.size(), cache.hits, cache.misses};
}

void ResetUiTextMeasureCache() {
  UiMeasureCache& cache = Cache();
  std::lock_guard<std::mutex> lock(cache.mutex);
  cache.sizes.clear();
  cache.order.clear();
  cache.hits = cache.misses = 0;
}

}  // namespace detail

Size MeasureUiText(std::wstring_view text, float size, bool bold, float wrapWidth, FontFamily family,
                   bool translate, bool italic) {
  if (text.empty()) return Size{};
  size = detail::EffectiveTextSize(size, family);
  std::wstring shown = translate ? TranslateUiText(text) : std::wstring(text);
  // NaN is held to the smallest width, like any width below 1.
  wrapWidth = wrapWidth >= 1.0f ? std::min(wrapWidth, 1000000.0f) : 1.0f;

  MeasureTextKey key{
      std::move(shown), detail::Tenths(size), static_cast<std::uint8_t>(bold),  detail::Tenths(wrapWidth),
      family,           ThemeGeneration(),    static_cast<std::uint8_t>(italic)};
  UiMeasureCache& cache = Cache();
  {
    std::lock_guard<std::mutex> lock(cache.mutex);
    const auto found = cache.sizes.find(key);
    if (found != cache.sizes.end()) {
      ++cache.hits;
      return found->second;
    }
    ++cache.misses;
  }

  const std::optional<AttributedString> styled =
      AttributedText(key.text, size, bold, GetTheme().text, 1.0, family, italic);
  if (!styled) return Size{};
  const Size measured = detail::MeasureStyledText(*styled, wrapWidth);

  std::lock_guard<std::mutex> lock(cache.mutex);
  if (cache.sizes.size() >= detail::kTextCacheCapacity && !cache.order.empty()) {
    cache.sizes.erase(cache.order.front());
    cache.order.pop_front();
  }
  if (cache.sizes.try_emplace(key, measured).second) cache.order.push_back(std::move(key));
  return measured;
}

float UiTextLineHeight(float size, bool bold, FontFamily family, bool italic) {
  return MeasureUiText(L"Mg", size, bold, 1000000.0f, family, true, italic).height;
}

}  // namespace zo::ui
