#include "reelmint/exporting/export_frame_finishing.h"

#include <algorithm>
#include <cmath>

#include "reelmint/engine/caption_picture.h"
#include "reelmint/exporting/caption_track.h"
#include "reelmint/project/caption_style_presets.h"
#include "reelmint/project/effect_factory.h"
#include "reelmint/project/sequence.h"
#include "reelmint/project/track.h"
#include "zo/core/look_presets.h"
#include "zo/core/text.h"

namespace rmt::exporting {
namespace {

using rmt::engine::ProgramFramePlan;
using rmt::engine::ProgramVideoLayerPlan;

// The Look effect's type number in the effect table.
constexpr rmt::project::EffectType kLookEffectType{18};

struct FrameSizes {
  double sequenceWidth = 0;  // the canvas the layers are placed on
  double sequenceHeight = 0;
  double outputWidth = 0;  // the rendered picture
  double outputHeight = 0;
};

// Both sizes, each falling back to the other; nothing when either is unusable.
std::optional<FrameSizes> SizesOf(const ProgramFramePlan& plan) {
  FrameSizes s;
  s.sequenceWidth = plan.outputWidth > 0 ? plan.outputWidth : plan.renderWidth;
  s.sequenceHeight = plan.outputHeight > 0 ? plan.outputHeight : plan.renderHeight;
  s.outputWidth = plan.renderWidth > 0 ? plan.renderWidth : plan.outputWidth;
  s.outputHeight = plan.renderHeight > 0 ? plan.renderHeight : plan.outputHeight;
  if (s.sequenceWidth <= 0 || s.sequenceHeight <= 0 || s.outputWidth <= 0 || s.outputHeight <= 0)
    return std::nullopt;
  return s;
}

void MarkFinishingBoundary(ProgramFramePlan& plan) { plan.outputTreatmentLayerCount = plan.layers.size(); }

// Column 0..2 and row 0..2 of a nine-point position; past 8 is top left.
int ColumnOf(ExportOverlayPosition position) {
  const auto p = static_cast<uint32_t>(position);
  return p > 8 ? 0 : static_cast<int>(p % 3);
}
int RowOf(ExportOverlayPosition position) {
  const auto p = static_cast<uint32_t>(position);
  return p > 8 ? 0 : static_cast<int>(p / 3);
}

// A Look effect with the named built-in preset's values over the defaults.
std::optional<rmt::project::Effect> MakeLookPresetEffect(std::wstring_view name, uint64_t effectId) {
  const int index = zo::look::FindLookPreset(name);
  if (index < 0) return std::nullopt;
  const zo::look::LookPreset& preset = zo::look::LookPresetCatalog()[static_cast<size_t>(index)];
  rmt::project::Effect look = rmt::project::MakeEffect(kLookEffectType, effectId);
  for (rmt::project::EffectParam& param : look.params) param.value = zo::Curve{param.defaultValue, {}};
  for (const zo::look::LookPresetValue& pair : preset.values) {
    rmt::project::EffectParam* param = look.Find(pair.key);
    if (param == nullptr) continue;
    param->value = zo::Curve{std::clamp(pair.value, param->minimum, param->maximum), {}};
  }
  return look;
}

struct TextBoxMetrics {
  double width = 0;  // W, H: the rendered picture
  double height = 0;
  double margin = 0;     // g
  double widestBox = 0;  // B
  double fontSize = 0;   // f
};

TextBoxMetrics MetricsFor(double width, double height, double size) {
  TextBoxMetrics m;
  m.width = width;
  m.height = height;
  m.margin = std::max(0.035 * height, 4.0);
  m.widestBox = std::max(width - 2 * m.margin, 1.0);
  double f = size * height / 100.0;
  if (f > height) f = height;
  if (!(f >= 8)) f = 8;  // also for a height below 8
  m.fontSize = f;
  return m;
}

void PlaceBox(const TextBoxMetrics& m, ExportOverlayPosition position, int32_t offsetX, int32_t offsetY,
              rmt::project::TitleText& title) {
  const double bw = title.boxWidth;
  const double bh = title.boxHeight;
  double left = m.margin;
  switch (ColumnOf(position)) {
    case 1:
      left = (m.width - bw) / 2;
      break;
    case 2:
      left = m.width - bw - m.margin;
      break;
    default:
      break;
  }
  double top = m.margin;
  switch (RowOf(position)) {
    case 1:
      top = (m.height - bh) / 2;
      break;
    case 2:
      top = m.height - bh - m.margin;
      break;
    default:
      break;
  }
  title.boxX = left + offsetX;
  title.boxY = top + offsetY;
}

std::optional<ProgramVideoLayerPlan> BuildTextOverlayLayer(
    const ProgramFramePlan& plan, const std::wstring& text, ExportOverlayPosition position, int32_t offsetX,
    int32_t offsetY, double size, double backgroundOpacity, double clipOpacity, uint64_t clipId) {
  if (text.empty()) return std::nullopt;
  const std::optional<FrameSizes> sizes = SizesOf(plan);
  if (!sizes) return std::nullopt;
  const TextBoxMetrics m = MetricsFor(sizes->outputWidth, sizes->outputHeight, size);
  const double f = m.fontSize;
  const double px = std::max(0.35 * f, 4.0);
  const double py = std::max(0.18 * f, 2.0);

  ProgramVideoLayerPlan layer;
  layer.title = true;
  rmt::project::Clip& clip = layer.clip;
  clip.id = clipId;
  clip.kind = rmt::project::ClipKind::Title;
  clip.opacity = zo::Curve{clipOpacity, {}};
  clip.motion.CenterIn(sizes->sequenceWidth, sizes->sequenceHeight);

  rmt::project::TitleText& title = clip.title;
  title = rmt::project::TitleText{};
  title.text = text;
  title.fontSize = f;
  title.multiline = false;
  title.wordWrap = false;
  title.boxWidth = std::min(0.68 * f * static_cast<double>(text.size()) + 2 * px, m.widestBox);
  title.boxHeight = std::min(1.45 * f + 2 * py, m.height);
  title.align = rmt::project::TextAlign::Center;
  title.verticalAlign = rmt::project::TextVerticalAlign::Middle;
  title.paddingLeft = title.paddingRight = px;
  title.paddingTop = title.paddingBottom = py;
  title.fill = zo::Color{1, 1, 1, 1};
  title.backgroundEnabled = true;
  title.backgroundColor =
      zo::Color{0, 0, 0, static_cast<float>(std::clamp(backgroundOpacity, 0.0, 100.0) / 100.0)};
  title.backgroundRadius = 0.12 * f;
  PlaceBox(m, position, offsetX, offsetY, title);
  return layer;
}

bool IsWordBreak(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r'; }

// Lines the text takes at `perLine` characters, words placed greedily.
int64_t CountWrappedLines(const std::wstring& text, int64_t perLine) {
  int64_t total = 0;
  size_t pieceStart = 0;
  for (;;) {
    const size_t pieceEnd = std::min(text.find(L'\n', pieceStart), text.size());
    int64_t lines = 0;
    int64_t lineLength = 0;
    size_t i = pieceStart;
    while (i < pieceEnd) {
      if (IsWordBreak(text[i])) {
        ++i;
        continue;
      }
      size_t j = i;
      while (j < pieceEnd && !IsWordBreak(text[j])) ++j;
      const auto word = static_cast<int64_t>(j - i);
      if (word > perLine) {
        lines += (word + perLine - 1) / perLine;
        lineLength = word % perLine == 0 ? perLine : word % perLine;
      } else if (lines > 0 && lineLength + 1 + word <= perLine) {
        lineLength += 1 + word;
      } else {
        ++lines;
        lineLength = word;
      }
      i = j;
    }
    total += std::max<int64_t>(lines, 1);
    if (pieceEnd >= text.size()) break;
    pieceStart = pieceEnd + 1;
  }
  return std::max<int64_t>(total, 1);
}

std::wstring FileNameText(const std::filesystem::path& path, bool withExtension) {
  return zo::ToWide((withExtension ? path.filename() : path.stem()).string());
}

bool UsableRate(const zo::Rational& rate) { return rate.num >= 1 && rate.den >= 1; }

}  // namespace

void ApplyToneMapping(ProgramFramePlan& plan, const ToneMappingSettings& settings) {
  if (!settings.enabled) return;
  const bool known =
      settings.method == ToneMappingMethod::ByChannel || settings.method == ToneMappingMethod::MaxRgb;
  plan.toneMapping = true;
  plan.toneMapMethod = known ? static_cast<int32_t>(settings.method) : 0;
  plan.toneMapExposure = static_cast<float>(settings.exposure);
  plan.toneMapHighlightSaturation = static_cast<float>(settings.highlightSaturation);
  plan.toneMapKnee = static_cast<float>(settings.knee);
  MarkFinishingBoundary(plan);
}

void ApplyOutputLook(ProgramFramePlan& plan, const OutputLookSettings& settings,
                     std::shared_ptr<const zo::color::CubeLut> lut) {
  if (!settings.enabled) return;
  if (settings.source == OutputLookSource::CubeFile) {
    plan.outputLut = std::move(lut);
  } else if (std::optional<rmt::project::Effect> look = MakeLookPresetEffect(settings.presetName, 1)) {
    plan.outputLook = std::move(*look);
  }
  MarkFinishingBoundary(plan);
}

void ApplySdrConform(ProgramFramePlan& plan, const SdrConformSettings& settings) {
  if (!settings.enabled) return;
  plan.sdrConform = true;
  plan.sdrBrightness = static_cast<float>(settings.brightness);
  plan.sdrContrast = static_cast<float>(settings.contrast);
  plan.sdrSoftKnee = static_cast<float>(settings.softKnee);
  MarkFinishingBoundary(plan);
}

std::optional<ProgramVideoLayerPlan> BuildImageOverlayLayer(const ProgramFramePlan& plan,
                                                            const ImageOverlaySettings& settings,
                                                            const rmt::project::MediaItem& image) {
  if (!settings.enabled || image.videoStreams < 1 || image.width <= 0 || image.height <= 0)
    return std::nullopt;
  const std::optional<FrameSizes> sizes = SizesOf(plan);
  if (!sizes) return std::nullopt;
  const double W = sizes->outputWidth;
  const double H = sizes->outputHeight;
  const double sx = W / sizes->sequenceWidth;
  const double sy = H / sizes->sequenceHeight;
  const double s = std::clamp(settings.size, 1.0, 100.0) / 100.0;
  const double w = s * image.width * (settings.absoluteSizing ? 1.0 : sx);
  const double h = s * image.height * (settings.absoluteSizing ? 1.0 : sy);
  const double columnX[3] = {w / 2, W / 2, W - w / 2};
  const double rowY[3] = {h / 2, H / 2, H - h / 2};
  const double x = columnX[ColumnOf(settings.position)];
  const double y = rowY[RowOf(settings.position)];

  ProgramVideoLayerPlan layer;
  layer.media = image;
  layer.media.id = kImageOverlayClipId;
  rmt::project::Clip& clip = layer.clip;
  clip.id = kImageOverlayClipId;
  clip.sourceId = kImageOverlayClipId;
  clip.kind = rmt::project::ClipKind::Video;
  clip.name = L"Image Overlay";
  rmt::project::Motion& motion = clip.motion;
  motion.positionX = zo::Curve{(x + settings.offsetX) / sx, {}};
  motion.positionY = zo::Curve{(y + settings.offsetY) / sy, {}};
  motion.positionSpatial.clear();
  motion.anchorX = zo::Curve{image.width / 2.0, {}};
  motion.anchorY = zo::Curve{image.height / 2.0, {}};
  if (settings.absoluteSizing) {
    motion.scale = zo::Curve{settings.size / sy, {}};
    motion.scaleWidth = zo::Curve{settings.size / sx, {}};
    motion.uniformScale = false;
  } else {
    motion.scale = zo::Curve{settings.size, {}};
    motion.uniformScale = true;
  }
  clip.opacity = zo::Curve{settings.opacity, {}};
  return layer;
}

void ApplyImageOverlay(ProgramFramePlan& plan, const ImageOverlaySettings& settings,
                       const std::optional<rmt::project::MediaItem>& image) {
  if (!image) return;
  if (std::optional<ProgramVideoLayerPlan> layer = BuildImageOverlayLayer(plan, settings, *image))
    plan.layers.push_back(std::move(*layer));
}

std::optional<ProgramVideoLayerPlan> BuildNameOverlayLayer(const ProgramFramePlan& plan,
                                                           const NameOverlaySettings& settings,
                                                           const std::filesystem::path& sourcePath,
                                                           const std::filesystem::path& outputPath) {
  if (!settings.enabled) return std::nullopt;
  std::wstring name;
  switch (settings.format) {
    case NameOverlayFormat::SourceFileName:
      name = FileNameText(sourcePath, true);
      break;
    case NameOverlayFormat::SourceFileNameNoExtension:
      name = FileNameText(sourcePath, false);
      break;
    case NameOverlayFormat::OutputFileName:
      name = FileNameText(outputPath, true);
      break;
    case NameOverlayFormat::OutputFileNameNoExtension:
      name = FileNameText(outputPath, false);
      break;
    default:
      break;
  }
  const std::wstring text = settings.prefix + name + settings.suffix;
  std::optional<ProgramVideoLayerPlan> layer =
      BuildTextOverlayLayer(plan, text, settings.position, settings.offsetX, settings.offsetY, settings.size,
                            settings.opacity, 100.0, kNameOverlayClipId);
  if (!layer) return layer;

  const std::optional<FrameSizes> sizes = SizesOf(plan);
  const TextBoxMetrics m = MetricsFor(sizes->outputWidth, sizes->outputHeight, settings.size);
  rmt::project::TitleText& title = layer->clip.title;
  const double c = 0.68 * m.fontSize;
  const bool hasBreak = text.find_first_of(L"\n\r") != std::wstring::npos;
  if (!hasBreak &&
      c * static_cast<double>(text.size()) + title.paddingLeft + title.paddingRight <= m.widestBox)
    return layer;
  title.multiline = true;
  title.wordWrap = true;
  title.boxWidth = m.widestBox;
  const double room = std::max(m.widestBox - title.paddingLeft - title.paddingRight, 1.0);
  const auto perLine = std::max<int64_t>(static_cast<int64_t>(std::floor(room / std::max(c, 1.0))), 1);
  const int64_t lines = CountWrappedLines(text, perLine);
  title.boxHeight =
      std::min(title.paddingTop + 1.35 * m.fontSize * static_cast<double>(lines) + title.paddingBottom,
               std::max(m.height - 2 * m.margin, 1.0));
  PlaceBox(m, settings.position, settings.offsetX, settings.offsetY, title);
  return layer;
}

void ApplyNameOverlay(ProgramFramePlan& plan, const NameOverlaySettings& settings,
                      const std::filesystem::path& sourcePath, const std::filesystem::path& outputPath) {
  if (std::optional<ProgramVideoLayerPlan> layer =
          BuildNameOverlayLayer(plan, settings, sourcePath, outputPath))
    plan.layers.push_back(std::move(*layer));
}

std::optional<ProgramVideoLayerPlan> BuildTimecodeOverlayLayer(const ProgramFramePlan& plan,
                                                               const TimecodeOverlaySettings& settings,
                                                               int64_t frameTicks, int64_t startTicks,
                                                               const zo::Rational& sequenceRate,
                                                               const zo::Rational& exportRate) {
  if (!settings.enabled) return std::nullopt;
  zo::Rational rate{0, 0};
  if (settings.source == TimecodeSource::MediaFile) rate = sequenceRate;
  if (settings.source == TimecodeSource::Generated) rate = {settings.rateNumerator, settings.rateDenominator};
  if (!UsableRate(rate)) {
    if (UsableRate(exportRate))
      rate = exportRate;
    else if (UsableRate(sequenceRate))
      rate = sequenceRate;
    else
      rate = {24, 1};
  }
  int64_t ticks = frameTicks;
  if (settings.source == TimecodeSource::Generated) ticks = frameTicks + settings.generatedStart - startTicks;
  ticks += zo::detail::MulDivRound(settings.offsetFrames, rate.den * zo::kTicksPerSecond, rate.num);
  const std::wstring text = zo::FormatTimeCode(zo::TicksToTimeCode(ticks, rate));
  return BuildTextOverlayLayer(plan, text, settings.position, settings.offsetX, settings.offsetY,
                               settings.size, 75.0, settings.opacity, kTimecodeOverlayClipId);
}

void ApplyTimecodeOverlay(ProgramFramePlan& plan, const TimecodeOverlaySettings& settings, int64_t frameTicks,
                          int64_t startTicks, const zo::Rational& sequenceRate,
                          const zo::Rational& exportRate) {
  if (std::optional<ProgramVideoLayerPlan> layer =
          BuildTimecodeOverlayLayer(plan, settings, frameTicks, startTicks, sequenceRate, exportRate))
    plan.layers.push_back(std::move(*layer));
}

std::optional<ProgramVideoLayerPlan> BuildCaptionBurnInLayer(const ProgramFramePlan& plan,
                                                             const CaptionSettings& settings,
                                                             const CaptionTrack& track, int64_t frameTicks) {
  if (settings.exportMode != CaptionExportMode::BurnIn) return std::nullopt;
  const std::wstring text = CaptionTextAt(track, frameTicks);
  if (text.empty()) return std::nullopt;
  const int32_t width = plan.outputWidth > 0 ? plan.outputWidth : plan.renderWidth;
  const int32_t height = plan.outputHeight > 0 ? plan.outputHeight : plan.renderHeight;
  if (width <= 0 || height <= 0) return std::nullopt;
  // The span every showing cue shares: the latest start and the earliest end.
  bool found = false;
  int64_t spanStart = 0;
  int64_t spanEnd = 0;
  for (const CaptionCue& cue : track.cues) {
    if (cue.start > frameTicks) break;
    if (frameTicks >= cue.end) continue;
    spanStart = found ? std::max(spanStart, cue.start) : cue.start;
    spanEnd = found ? std::min(spanEnd, cue.end) : cue.end;
    found = true;
  }
  if (!found || spanEnd <= spanStart) {
    spanStart = frameTicks;
    spanEnd = frameTicks + 1;
  }
  return rmt::engine::BuildCaptionLayer(rmt::project::BroadcastCaptionStyle(), text, spanStart, spanEnd - spanStart,
                                        width, height);
}

void ApplyCaptionBurnIn(ProgramFramePlan& plan, const CaptionSettings& settings,
                        const std::shared_ptr<const CaptionTrack>& track, int64_t frameTicks) {
  if (track == nullptr) return;
  if (std::optional<ProgramVideoLayerPlan> layer = BuildCaptionBurnInLayer(plan, settings, *track, frameTicks))
    plan.layers.push_back(std::move(*layer));
}

std::vector<int64_t> ForcedKeyframeFramesAtCuts(const rmt::project::Sequence& sequence, int64_t startTicks,
                                                int64_t endTicks, const zo::Rational& rate) {
  std::vector<int64_t> frames;
  if (rate.num == 0 || rate.den == 0) return frames;
  if (startTicks >= endTicks) endTicks = sequence.Duration();
  if (startTicks >= endTicks) return frames;
  for (const rmt::project::Track* track : sequence.AllTracks()) {
    if (track->Kind() != rmt::project::TrackKind::Video || !track->Fields().enabled || track->Fields().muted)
      continue;
    for (size_t i = 0; i < track->ClipCount(); ++i) {
      const rmt::project::Clip& clip = track->ClipAtPosition(i);
      using rmt::project::ClipKind;
      if (!clip.enabled || clip.kind == ClipKind::Title || clip.kind == ClipKind::Graphic ||
          clip.kind == ClipKind::Backdrop || clip.kind == ClipKind::Particle ||
          clip.kind == ClipKind::Caption)
        continue;
      if (clip.timelineStart <= startTicks || clip.timelineStart >= endTicks) continue;
      const int64_t frame = zo::TicksToFrame(clip.timelineStart - startTicks, rate);
      if (frame >= 1) frames.push_back(frame);
    }
  }
  std::sort(frames.begin(), frames.end());
  frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
  return frames;
}

rmt::project::Project CaptureProjectSnapshotForExport(const rmt::project::Project& project) {
  rmt::project::Project snapshot = project;
  snapshot.EnsureUnique();
  return snapshot;
}

}  // namespace rmt::exporting
