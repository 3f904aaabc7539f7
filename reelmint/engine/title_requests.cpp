#include "reelmint/engine/title_requests.h"

#include <bit>
#include <string_view>

#include "reelmint/gfx/title_font_services.h"
#include "reelmint/gfx/title_rasterizer.h"
#include "reelmint/project/title_animation_presets.h"
#include "reelmint/project/title_unit_schedule.h"

namespace rmt::engine {
namespace {

constexpr long long kTicksPerSecond = 254016000000LL;

class KeyBuilder {
 public:
  void Absorb(uint64_t v) { h_ ^= v + 0x9e3779b97f4a7c15ull + (h_ << 6) + (h_ >> 2); }
  void Int(long long v) { Absorb(static_cast<uint64_t>(v)); }
  void Flag(bool v) { Absorb(v ? 1 : 0); }
  void Real(double v) { Absorb(v == 0.0 ? 0 : std::bit_cast<uint64_t>(v)); }
  void Text(std::wstring_view text) { Absorb(HashText(text)); }
  void Color(const zo::Color& c) {
    Real(c.r);
    Real(c.g);
    Real(c.b);
    Real(c.a);
  }
  uint64_t Value() const { return h_; }

  // FNV-1a over the UTF-32 bytes, low byte first.
  static uint64_t HashText(std::wstring_view text) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (wchar_t c : text) {
      const auto v = static_cast<uint32_t>(c);
      for (int shift = 0; shift < 32; shift += 8) {
        h ^= (v >> shift) & 0xFF;
        h *= 0x100000001b3ull;
      }
    }
    return h;
  }

 private:
  uint64_t h_ = 0;
};

gfx::TitleUnitDraw UnitDraw(const project::TitleUnitFrame& frame, uint64_t begin, uint64_t end, int32_t height) {
  gfx::TitleUnitDraw draw;
  draw.begin = static_cast<uint32_t>(begin);
  draw.end = static_cast<uint32_t>(end);
  draw.offsetX = static_cast<float>(frame.offsetX * height);
  draw.offsetY = static_cast<float>(frame.offsetY * height);
  draw.scaleX = static_cast<float>(frame.scaleX);
  draw.scaleY = static_cast<float>(frame.scaleY);
  draw.rotation = static_cast<float>(frame.rotation);
  draw.skewX = static_cast<float>(frame.skewX);
  draw.skewY = static_cast<float>(frame.skewY);
  draw.opacity = static_cast<float>(frame.opacity);
  draw.colorMix = static_cast<float>(frame.colorMix);
  draw.color = frame.color;
  return draw;
}

}  // namespace

std::vector<gfx::TitleUnitDraw> BuildTitleUnitDraws(const project::TitleText& title, int32_t height,
                                                    long long animationTime, long long clipDuration,
                                                    const project::CaptionSpokenState* /*spoken*/) {
  // Spoken-word highlights and unit programs are evaluated by the caption
  // and program code of the project model once it offers them; until then a
  // title's unit frames are the only source of unit draws.
  std::vector<gfx::TitleUnitDraw> draws;
  const std::vector<project::TitleUnitFrame> frames =
      project::EvaluateTitleUnitFrames(title.text, title.animation, animationTime, clipDuration);
  if (frames.empty()) return draws;
  const std::vector<project::TitleUnitSpan> spans = project::TitleAnimationUnitSpans(title.text, title.animation.unit);
  if (spans.size() != frames.size()) return draws;
  draws.reserve(frames.size());
  for (std::size_t i = 0; i < frames.size(); ++i) draws.push_back(UnitDraw(frames[i], spans[i].begin, spans[i].end, height));
  return draws;
}

gfx::TitleRenderRequest BuildTitleRequest(const project::TitleText& title, int32_t width, int32_t height,
                                          long long animationTime, long long clipDuration,
                                          const project::CaptionSpokenState* spoken) {
  gfx::TitleRenderRequest r;
  r.width = width;
  r.height = height;
  r.text = title.VisibleTextAt(animationTime, clipDuration);
  r.fontFamily = title.fontFamily;
  r.fontMediaId = title.fontMediaId;
  r.fontSize = static_cast<float>(title.fontSize);
  r.bold = title.bold;
  r.italic = title.italic;
  r.tracking = static_cast<float>(title.tracking);
  r.lineHeight = static_cast<float>(title.lineHeight);
  r.wordWrap = title.wordWrap;
  r.paddingLeft = static_cast<float>(title.paddingLeft);
  r.paddingTop = static_cast<float>(title.paddingTop);
  r.paddingRight = static_cast<float>(title.paddingRight);
  r.paddingBottom = static_cast<float>(title.paddingBottom);
  r.hugText = title.hugText;
  r.fill = title.fill;
  r.strokeEnabled = title.strokeEnabled;
  r.strokeWidth = static_cast<float>(title.strokeWidth);
  r.strokeColor = title.strokeColor;
  r.shadowEnabled = title.shadowEnabled;
  r.shadowOffsetX = static_cast<float>(title.shadowOffsetX);
  r.shadowOffsetY = static_cast<float>(title.shadowOffsetY);
  r.shadowBlur = static_cast<float>(title.shadowBlur);
  r.shadowOpacity = static_cast<float>(title.shadowOpacity);
  r.shadowColor = title.shadowColor;
  r.backgroundEnabled = title.backgroundEnabled;
  r.backgroundColor = title.backgroundColor;
  r.backgroundRadius = static_cast<float>(title.backgroundRadius);

  double x = 0, y = 0, w = 0, h = 0;
  title.ResolveBox(width, height, &x, &y, &w, &h);
  r.boxX = static_cast<float>(x);
  r.boxY = static_cast<float>(y);
  r.boxWidth = static_cast<float>(w);
  r.boxHeight = static_cast<float>(h);

  const auto align = static_cast<int32_t>(title.align);
  r.align = align >= 0 && align <= 3 ? align : 1;
  const auto vertical = static_cast<int32_t>(title.verticalAlign);
  r.verticalAlign = vertical == 0 ? 0 : vertical == 2 ? 2 : 1;
  const auto fit = static_cast<int32_t>(title.backgroundFit);
  r.backgroundFit = fit == 1 || fit == 2 ? fit : 0;
  r.unitDraws = BuildTitleUnitDraws(title, height, animationTime, clipDuration, spoken);
  return r;
}

uint64_t HashTitle(const project::TitleText& title, int32_t width, int32_t height, long long animationTime,
                   long long clipDuration, const project::CaptionSpokenState* spoken) {
  KeyBuilder key;
  key.Absorb(KeyBuilder::HashText(title.VisibleTextAt(animationTime, clipDuration)));
  key.Text(title.fontFamily);
  key.Absorb(title.fontMediaId);
  key.Absorb(gfx::font_services::MappedFontCollectionGeneration());
  key.Absorb(gfx::font_services::FontCatalogGeneration());
  key.Int(width);
  key.Int(height);
  key.Real(title.fontSize);
  key.Flag(title.bold);
  key.Flag(title.italic);
  key.Real(title.tracking);
  key.Real(title.lineHeight);
  key.Flag(title.wordWrap);
  key.Real(title.boxX);
  key.Real(title.boxY);
  key.Real(title.boxWidth);
  key.Real(title.boxHeight);
  key.Int(static_cast<int32_t>(title.align));
  key.Int(static_cast<int32_t>(title.verticalAlign));
  key.Real(title.paddingLeft);
  key.Real(title.paddingTop);
  key.Real(title.paddingRight);
  key.Real(title.paddingBottom);
  key.Flag(title.hugText);
  key.Color(title.fill);
  key.Flag(title.strokeEnabled);
  key.Real(title.strokeWidth);
  key.Color(title.strokeColor);
  key.Flag(title.shadowEnabled);
  key.Real(title.shadowOffsetX);
  key.Real(title.shadowOffsetY);
  key.Real(title.shadowBlur);
  key.Real(title.shadowOpacity);
  key.Color(title.shadowColor);
  key.Flag(title.backgroundEnabled);
  key.Color(title.backgroundColor);
  key.Real(title.backgroundRadius);
  key.Int(static_cast<int32_t>(title.backgroundFit));
  key.Flag(title.animation.enabled);
  key.Int(static_cast<int32_t>(title.animation.preset));
  key.Int(static_cast<int32_t>(title.animation.unit));
  key.Int(title.animation.entranceDuration);
  for (const gfx::TitleUnitDraw& d : BuildTitleUnitDraws(title, height, animationTime, clipDuration, spoken)) {
    key.Int(d.begin);
    key.Int(d.end);
    key.Real(d.offsetX);
    key.Real(d.offsetY);
    key.Real(d.scaleX);
    key.Real(d.scaleY);
    key.Real(d.rotation);
    key.Real(d.skewX);
    key.Real(d.skewY);
    key.Real(d.opacity);
    key.Real(d.colorMix);
    key.Color(d.color);
  }
  return key.Value();
}

bool SnapshotTitleHugBox(project::TitleText* title, int32_t width, int32_t height) {
  if (title == nullptr || !title->hugText) return false;
  project::TitleText copy = *title;
  copy.animation.enabled = false;
  const gfx::TitleRenderRequest request = BuildTitleRequest(copy, width, height, 0, kTicksPerSecond, nullptr);
  gfx::TitleRasterizer rasterizer;
  const std::optional<gfx::TitleLayoutMetrics> metrics = rasterizer.Measure(request, {});
  title->hugText = false;
  if (!metrics || !(metrics->plate.right > metrics->plate.left) || !(metrics->plate.bottom > metrics->plate.top)) {
    return false;
  }
  const gfx::TitleRect& plate = metrics->plate;
  const double k = title->align == project::TextAlign::Center ? 0.5 : title->align == project::TextAlign::Right ? 1.0 : 0.0;
  title->boxX = plate.left - k;
  title->boxY = plate.top;
  title->boxWidth = double{plate.right} - plate.left + 1;
  title->boxHeight = double{plate.bottom} - plate.top;
  return true;
}

}  // namespace rmt::engine
