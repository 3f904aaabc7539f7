// Line layout: font fallback per character, ICU for scripts and the
// bidirectional algorithm, HarfBuzz for shaping each run.

#include "zo/ui/text_engine_layout.h"

#include <hb.h>
#include <unicode/ubidi.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>

#include <algorithm>
#include <map>
#include <memory>

#include "zo/ui/text_engine_internal.h"

namespace zo::ui {
namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kZeroWidthSpace = 0x200B;

char32_t Repaired(wchar_t w) {
  const auto v = static_cast<std::uint32_t>(w);
  if (v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return kReplacement;
  return static_cast<char32_t>(v);
}

// Marks, joiners, variation selectors and emoji modifiers belong to the
// character before them and are drawn with its face.
bool FollowsPrevious(char32_t c) {
  const auto category = U_MASK(u_charType(static_cast<UChar32>(c)));
  if ((category & U_GC_M_MASK) != 0) return true;
  if (c >= 0x1F3FB && c <= 0x1F3FF) return true;
  return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_DEFAULT_IGNORABLE_CODE_POINT);
}

bool IsControlLike(char32_t c) {
  const auto type = u_charType(static_cast<UChar32>(c));
  return type == U_CONTROL_CHAR || type == U_LINE_SEPARATOR || type == U_PARAGRAPH_SEPARATOR;
}

// What HarfBuzz is given: controls become an invisible, zero-width
// character and a tab becomes a space, so neither draws a missing-glyph box.
char32_t ForShaping(char32_t c) {
  if (c == U'\t') return U' ';
  return IsControlLike(c) ? kZeroWidthSpace : c;
}

std::vector<UScriptCode> ResolveScripts(const std::u32string& text) {
  std::vector<UScriptCode> scripts(text.size(), USCRIPT_COMMON);
  UScriptCode last = USCRIPT_INVALID_CODE;
  std::size_t pendingFrom = 0;  // characters before the first real script take it too
  for (std::size_t i = 0; i < text.size(); ++i) {
    UErrorCode error = U_ZERO_ERROR;
    UScriptCode script = uscript_getScript(static_cast<UChar32>(text[i]), &error);
    if (U_FAILURE(error)) script = USCRIPT_COMMON;
    if (script == USCRIPT_COMMON || script == USCRIPT_INHERITED) {
      scripts[i] = last == USCRIPT_INVALID_CODE ? USCRIPT_COMMON : last;
      continue;
    }
    if (last == USCRIPT_INVALID_CODE) {
      for (std::size_t k = pendingFrom; k < i; ++k) scripts[k] = script;
    }
    scripts[i] = script;
    last = script;
  }
  return scripts;
}

hb_script_t HarfBuzzScript(UScriptCode script) {
  const char* name = uscript_getShortName(script);
  return name != nullptr ? hb_script_from_string(name, -1) : HB_SCRIPT_COMMON;
}

struct BidiResult {
  std::vector<UBiDiLevel> levels;  // per character
  bool rightToLeft = false;
};

BidiResult ResolveLevels(const std::u32string& text) {
  BidiResult result;
  result.levels.assign(text.size(), 0);
  std::u16string utf16;
  std::vector<std::size_t> firstUnit;  // per character: its first UTF-16 unit
  utf16.reserve(text.size());
  firstUnit.reserve(text.size());
  for (char32_t c : text) {
    firstUnit.push_back(utf16.size());
    if (c > 0xFFFF) {
      utf16.push_back(static_cast<char16_t>(0xD7C0 + (c >> 10)));
      utf16.push_back(static_cast<char16_t>(0xDC00 | (c & 0x3FF)));
    } else {
      utf16.push_back(static_cast<char16_t>(c));
    }
  }
  UErrorCode error = U_ZERO_ERROR;
  std::unique_ptr<UBiDi, decltype(&ubidi_close)> bidi(ubidi_openSized(static_cast<int32_t>(utf16.size()), 0, &error),
                                                     &ubidi_close);
  if (U_FAILURE(error) || bidi == nullptr) return result;
  ubidi_setPara(bidi.get(), reinterpret_cast<const UChar*>(utf16.data()), static_cast<int32_t>(utf16.size()),
                UBIDI_DEFAULT_LTR, nullptr, &error);
  if (U_FAILURE(error)) return result;
  result.rightToLeft = (ubidi_getParaLevel(bidi.get()) & 1) != 0;
  const UBiDiLevel* levels = ubidi_getLevels(bidi.get(), &error);
  if (U_FAILURE(error) || levels == nullptr) return result;
  for (std::size_t i = 0; i < text.size(); ++i) result.levels[i] = levels[firstUnit[i]];
  return result;
}

struct LogicalRun {
  std::size_t begin = 0;
  std::size_t end = 0;
  UBiDiLevel level = 0;
  std::size_t fontIndex = 0;
  UScriptCode script = USCRIPT_COMMON;
};

struct ClusterBox {
  float left = 0;
  float right = 0;
};

}  // namespace

TextLayout TextLayout::Create(std::wstring_view text, const Font& font) {
  TextLayout layout;
  if (!font) return layout;
  layout.valid_ = true;
  layout.font_ = font;
  layout.text_.reserve(text.size());
  for (wchar_t w : text) layout.text_.push_back(Repaired(w));
  const std::u32string& chars = layout.text_;
  const std::size_t count = chars.size();

  const FontMetrics primaryMetrics = MetricsOf(font);
  layout.ascent_ = primaryMetrics.ascent;
  layout.descent_ = primaryMetrics.descent;
  layout.leading_ = primaryMetrics.leading;
  layout.leadingEdges_.assign(count, 0);
  layout.characterAdvances_.assign(count, 0);
  if (count == 0) return layout;

  // Faces, one per character.
  hb_font_t* primary = text_engine::ShapingFontOf(*font.Face());
  auto primaryHas = [primary](char32_t c) {
    hb_codepoint_t glyph = 0;
    return primary != nullptr && hb_font_get_nominal_glyph(primary, c, &glyph) && glyph != 0;
  };
  std::vector<Font> fonts{font};
  std::vector<std::size_t> fontOf(count, 0);
  for (std::size_t i = 0; i < count; ++i) {
    const char32_t c = chars[i];
    if (i > 0 && FollowsPrevious(c)) {
      fontOf[i] = fontOf[i - 1];
      continue;
    }
    if (IsControlLike(c) || c == U' ' || primaryHas(c)) continue;
    const FontDescriptor fallback = FallbackFaceFor(font.Face(), c);
    if (fallback == nullptr) continue;  // nobody has it: the primary's missing glyph shows
    auto known = std::find_if(fonts.begin(), fonts.end(), [&](const Font& f) { return f.Face() == fallback; });
    if (known == fonts.end()) {
      Font created = Font::Create(fallback, font.Size());
      if (!created) continue;
      fonts.push_back(created);
      known = fonts.end() - 1;
    }
    fontOf[i] = static_cast<std::size_t>(known - fonts.begin());
  }

  const std::vector<UScriptCode> scripts = ResolveScripts(chars);
  const BidiResult bidi = ResolveLevels(chars);
  layout.rightToLeft_ = bidi.rightToLeft;

  std::vector<LogicalRun> logical;
  for (std::size_t i = 0; i < count; ++i) {
    if (logical.empty() || logical.back().level != bidi.levels[i] || logical.back().fontIndex != fontOf[i] ||
        logical.back().script != scripts[i]) {
      logical.push_back(LogicalRun{i, i + 1, bidi.levels[i], fontOf[i], scripts[i]});
    } else {
      logical.back().end = i + 1;
    }
  }
  std::vector<UBiDiLevel> runLevels;
  for (const LogicalRun& run : logical) runLevels.push_back(run.level);
  std::vector<int32_t> visualToLogical(logical.size());
  ubidi_reorderVisual(runLevels.data(), static_cast<int32_t>(runLevels.size()), visualToLogical.data());

  std::u32string shaping(chars);
  for (char32_t& c : shaping) c = ForShaping(c);

  std::unique_ptr<hb_buffer_t, decltype(&hb_buffer_destroy)> buffer(hb_buffer_create(), &hb_buffer_destroy);
  static const hb_language_t kLanguage = hb_language_from_string("und", -1);  // never the process locale
  float pen = 0;
  for (int32_t logicalIndex : visualToLogical) {
    const LogicalRun& source = logical[static_cast<std::size_t>(logicalIndex)];
    GlyphRun run;
    run.font = fonts[source.fontIndex];
    run.rightToLeft = (source.level & 1) != 0;
    run.begin = source.begin;
    run.end = source.end;
    run.x = pen;

    hb_font_t* shapingFont = text_engine::ShapingFontOf(*run.font.Face());
    const int unitsPerEm = text_engine::UnitsPerEmOf(*run.font.Face());
    if (shapingFont != nullptr && unitsPerEm > 0) {
      hb_buffer_clear_contents(buffer.get());
      hb_buffer_add_utf32(buffer.get(), reinterpret_cast<const std::uint32_t*>(shaping.data()),
                          static_cast<int>(shaping.size()), static_cast<unsigned>(source.begin),
                          static_cast<int>(source.end - source.begin));
      hb_buffer_set_direction(buffer.get(), run.rightToLeft ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
      hb_buffer_set_script(buffer.get(), HarfBuzzScript(source.script));
      hb_buffer_set_language(buffer.get(), kLanguage);
      hb_shape(shapingFont, buffer.get(), nullptr, 0);
      unsigned glyphCount = 0;
      const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer.get(), &glyphCount);
      const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer.get(), &glyphCount);
      const float scale = run.font.Size() / static_cast<float>(unitsPerEm);
      run.glyphs.reserve(glyphCount);
      for (unsigned g = 0; g < glyphCount; ++g) {
        const float advance = static_cast<float>(positions[g].x_advance) * scale;
        run.glyphs.push_back(infos[g].codepoint);
        run.clusters.push_back(infos[g].cluster);
        run.positions.push_back(pen);
        run.advances.push_back(advance);
        run.offsets.push_back(Point{static_cast<float>(positions[g].x_offset) * scale,
                                    -static_cast<float>(positions[g].y_offset) * scale});
        pen += advance;
      }
    }
    run.width = pen - run.x;

    // Caret edges and character advances from the run's clusters.
    std::map<std::uint32_t, ClusterBox> boxes;
    for (std::size_t g = 0; g < run.glyphs.size(); ++g) {
      const float a = run.positions[g];
      const float b = a + run.advances[g];
      auto [it, inserted] = boxes.try_emplace(run.clusters[g], ClusterBox{std::min(a, b), std::max(a, b)});
      if (!inserted) {
        it->second.left = std::min(it->second.left, std::min(a, b));
        it->second.right = std::max(it->second.right, std::max(a, b));
      }
    }
    for (auto it = boxes.begin(); it != boxes.end(); ++it) {
      const std::size_t first = it == boxes.begin() ? run.begin : it->first;
      const auto next = std::next(it);
      const std::size_t last = next == boxes.end() ? run.end : next->first;
      if (last <= first) continue;
      const float share = (it->second.right - it->second.left) / static_cast<float>(last - first);
      for (std::size_t k = first; k < last; ++k) {
        const float step = share * static_cast<float>(k - first);
        layout.leadingEdges_[k] = run.rightToLeft ? it->second.right - step : it->second.left + step;
        layout.characterAdvances_[k] = share;
      }
    }
    if (boxes.empty()) {
      for (std::size_t k = run.begin; k < run.end; ++k) layout.leadingEdges_[k] = run.x;
    }

    const FontMetrics metrics = MetricsOf(run.font);
    layout.ascent_ = std::max(layout.ascent_, metrics.ascent);
    layout.descent_ = std::max(layout.descent_, metrics.descent);
    layout.leading_ = std::max(layout.leading_, metrics.leading);
    layout.runs_.push_back(std::move(run));
  }
  layout.width_ = pen;
  return layout;
}

float TextLayout::OffsetForIndex(std::size_t index) const {
  if (index < leadingEdges_.size()) return leadingEdges_[index];
  return rightToLeft_ ? 0.0f : width_;
}

}  // namespace zo::ui
