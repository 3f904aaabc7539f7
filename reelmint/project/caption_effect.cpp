#include "reelmint/project/caption_effect.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string_view>

#include "reelmint/project/caption_effect_table.h"
#include "reelmint/project/caption_style_presets.h"
#include "reelmint/project/clip.h"
#include "reelmint/project/saturating_ticks.h"
#include "reelmint/project/sequence.h"
#include "reelmint/project/track.h"
#include "reelmint/project/transcript_reading.h"

namespace rmt::project {
namespace {

constexpr size_t kSourceTrack = 0;
constexpr size_t kFont = 1;
constexpr size_t kFontMedia = 2;
constexpr size_t kFirstStyleValue = 3;  // "Size"
constexpr size_t kLastStyleValue = 63;  // "Text Case"
constexpr size_t kAnimation = 64;
constexpr size_t kFirstRule = 65;
constexpr double kTicksPerSecond = 254016000000.0;
constexpr double kTicksPerMillisecond = 254016000.0;

template <typename C>
auto Channel(C& color, size_t channel) -> decltype(&color.r) {
  switch (channel) {
    case 0:
      return &color.r;
    case 1:
      return &color.g;
    case 2:
      return &color.b;
    default:
      return &color.a;
  }
}

// The colour whose channels start at `index`, and the channel, or null.
template <typename S>
auto ColorAt(size_t index, S& s, size_t* channel) -> decltype(&s.look.fill) {
  struct Block {
    size_t first;
    decltype(&s.look.fill) color;
  };
  const Block blocks[] = {{16, &s.look.fill},        {22, &s.look.strokeColor},   {31, &s.look.shadowColor},
                          {36, &s.look.backgroundColor}, {50, &s.highlight.spokenFill}, {54, &s.highlight.saidFill}};
  for (const Block& block : blocks) {
    if (index >= block.first && index < block.first + 4) {
      *channel = index - block.first;
      return block.color;
    }
  }
  return nullptr;
}

// The style or rules value of a scalar or choice parameter, before scaling.
double StyleValue(size_t index, const CaptionStyle& style, const TranscriptRules& rules) {
  size_t channel = 0;
  if (const zo::Color* color = ColorAt(index, style, &channel)) return *Channel(*color, channel);
  const TitleText& look = style.look;
  switch (index) {
    case 3: return style.fontSizeFraction;
    case 4: return style.opacity;
    case 5: return look.bold ? 1 : 0;
    case 6: return look.italic ? 1 : 0;
    case 7: return look.tracking;
    case 8: return look.lineHeight;
    case 9: return look.wordWrap ? 1 : 0;
    case 10: return static_cast<double>(look.align);
    case 11: return static_cast<double>(look.verticalAlign);
    case 12: return look.paddingLeft;
    case 13: return look.paddingTop;
    case 14: return look.paddingRight;
    case 15: return look.paddingBottom;
    case 20: return look.strokeEnabled ? 1 : 0;
    case 21: return look.strokeWidth;
    case 26: return look.shadowEnabled ? 1 : 0;
    case 27: return look.shadowOffsetX;
    case 28: return look.shadowOffsetY;
    case 29: return look.shadowBlur;
    case 30: return look.shadowOpacity;
    case 35: return look.backgroundEnabled ? 1 : 0;
    case 40: return look.backgroundRadius;
    case 41: return static_cast<double>(look.backgroundFit);
    case 42: return static_cast<double>(style.placement.anchor);
    case 43: return style.placement.marginFraction;
    case 44: return style.placement.sideMarginFraction;
    case 45: return style.placement.widthFraction;
    case 46: return style.placement.heightFraction;
    case 47: return style.placement.customX;
    case 48: return style.placement.customY;
    case 49: return style.highlight.enabled ? 1 : 0;
    case 58: return style.highlight.comingOpacity;
    case 59: return style.highlight.spokenScale;
    case 60: return static_cast<double>(style.highlight.attack);
    case 61: return static_cast<double>(style.window);
    case 62: return style.runWords;
    case 63: return static_cast<double>(style.textCase);
    case 65: return rules.charsPerLine;
    case 66: return rules.maxLines;
    case 67: return static_cast<double>(rules.minDuration);
    case 68: return static_cast<double>(rules.maxDuration);
    case 69: return static_cast<double>(rules.minGap);
    case 70: return rules.charsPerSecond;
    default: return 0;
  }
}

int32_t RoundToInt(double v) {
  const double r = std::round(v);
  if (r <= static_cast<double>(INT32_MIN)) return INT32_MIN;
  if (r >= static_cast<double>(INT32_MAX)) return INT32_MAX;
  return static_cast<int32_t>(r);
}

long long RoundToTicks(double v) {
  const double r = std::round(v);
  if (r <= -9.2e18) return LLONG_MIN;
  if (r >= 9.2e18) return LLONG_MAX;
  return static_cast<long long>(r);
}

template <typename E>
E ChoiceValue(double v, size_t index) {
  const int32_t last = static_cast<int32_t>(CaptionEffectTableRow(index).choiceCount) - 1;
  return static_cast<E>(std::clamp(RoundToInt(v), 0, last));
}

// Lays a parameter value (scale already divided out) onto the record.
void ApplyValue(size_t index, double v, CaptionStyle& style, TranscriptRules& rules) {
  size_t channel = 0;
  if (zo::Color* color = ColorAt(index, style, &channel)) {
    *Channel(*color, channel) = static_cast<float>(v);
    return;
  }
  TitleText& look = style.look;
  const bool on = v >= 0.5;
  switch (index) {
    case 3: style.fontSizeFraction = v; break;
    case 4: style.opacity = v; break;
    case 5: look.bold = on; break;
    case 6: look.italic = on; break;
    case 7: look.tracking = v; break;
    case 8: look.lineHeight = v; break;
    case 9: look.wordWrap = on; break;
    case 10: look.align = ChoiceValue<TextAlign>(v, index); break;
    case 11: look.verticalAlign = ChoiceValue<TextVerticalAlign>(v, index); break;
    case 12: look.paddingLeft = v; break;
    case 13: look.paddingTop = v; break;
    case 14: look.paddingRight = v; break;
    case 15: look.paddingBottom = v; break;
    case 20: look.strokeEnabled = on; break;
    case 21: look.strokeWidth = v; break;
    case 26: look.shadowEnabled = on; break;
    case 27: look.shadowOffsetX = v; break;
    case 28: look.shadowOffsetY = v; break;
    case 29: look.shadowBlur = v; break;
    case 30: look.shadowOpacity = v; break;
    case 35: look.backgroundEnabled = on; break;
    case 40: look.backgroundRadius = v; break;
    case 41: look.backgroundFit = ChoiceValue<TitleBackgroundFit>(v, index); break;
    case 42: style.placement.anchor = ChoiceValue<CaptionAnchor>(v, index); break;
    case 43: style.placement.marginFraction = v; break;
    case 44: style.placement.sideMarginFraction = v; break;
    case 45: style.placement.widthFraction = v; break;
    case 46: style.placement.heightFraction = v; break;
    case 47: style.placement.customX = v; break;
    case 48: style.placement.customY = v; break;
    case 49: style.highlight.enabled = on; break;
    case 58: style.highlight.comingOpacity = v; break;
    case 59: style.highlight.spokenScale = v; break;
    case 61: style.window = ChoiceValue<CaptionWindow>(v, index); break;
    case 62: style.runWords = RoundToInt(v); break;
    case 63: style.textCase = ChoiceValue<CaptionTextCase>(v, index); break;
    case 65: rules.charsPerLine = RoundToInt(v); break;
    case 66: rules.maxLines = RoundToInt(v); break;
    case 70: rules.charsPerSecond = v; break;
    default: break;
  }
}

std::vector<EffectParam> BuildParams(const CaptionStyle& style, const TranscriptRules& rules) {
  std::vector<EffectParam> params(kCaptionEffectParamCount);
  for (size_t i = 0; i < kCaptionEffectParamCount; ++i) {
    const CaptionEffectRow& row = CaptionEffectTableRow(i);
    EffectParam& p = params[i];
    p.name = row.name;
    p.kind = row.kind;
    p.minimum = row.minimum;
    p.maximum = row.maximum;
    p.step = row.step;
    p.toggle = row.toggle;
    for (size_t c = 0; c < row.choiceCount; ++c) p.choices.emplace_back(row.choices[c]);
    switch (i) {
      case kSourceTrack:
        break;
      case kFont:
        p.text = style.look.fontFamily;
        break;
      case kFontMedia:
        p.reference = style.look.fontMediaId;
        break;
      case kAnimation:
        p.animation = EffectAnimationValue(style.look.animation);
        break;
      default:
        p.value = zo::Curve{StyleValue(i, style, rules) * row.scale, {}};
        break;
    }
  }
  return params;
}

const std::vector<EffectParam>& SharedDefaults() {
  static const std::vector<EffectParam> defaults = [] {
    std::vector<EffectParam> list = BuildParams(MakeCaptionStyle(CaptionStylePreset::Broadcast), DefaultTranscriptRules());
    for (EffectParam& p : list) p.defaultValue = p.value.constant;
    return list;
  }();
  return defaults;
}

const EffectParam* FindParam(const Effect& effect, std::wstring_view name, size_t* hint) {
  if (*hint < effect.params.size() && effect.params[*hint].name == name) return &effect.params[(*hint)++];
  ++*hint;
  for (const EffectParam& p : effect.params) {
    if (p.name == name) return &p;
  }
  return nullptr;
}

EffectParam* FindParam(Effect& effect, std::wstring_view name) {
  for (EffectParam& p : effect.params) {
    if (p.name == name) return &p;
  }
  return nullptr;
}

const EffectParam* FindParam(const Effect& effect, std::wstring_view name) {
  for (const EffectParam& p : effect.params) {
    if (p.name == name) return &p;
  }
  return nullptr;
}

// The parameter's value at the time, clamped to its range; nothing when
// missing or not finite.
std::optional<double> ValueAt(const EffectParam* p, long long time) {
  if (p == nullptr) return std::nullopt;
  const double v = p->value.Evaluate(time);
  if (!std::isfinite(v)) return std::nullopt;
  return std::min(std::max(v, p->minimum), p->maximum);
}

}  // namespace

std::vector<EffectParam> CaptionEffectParams(const CaptionStyle& style, const TranscriptRules& rules) {
  std::vector<EffectParam> params = BuildParams(style, rules);
  const std::vector<EffectParam>& defaults = SharedDefaults();
  for (size_t i = 0; i < params.size(); ++i) params[i].defaultValue = defaults[i].defaultValue;
  return params;
}

CaptionEffectValues EvaluateCaptionEffect(const Effect& effect, long long time) {
  CaptionEffectValues out;
  out.rules = DefaultTranscriptRules();
  CaptionStyle& style = out.style;
  TranscriptRules& rules = out.rules;
  size_t hint = kFirstStyleValue;
  for (size_t i = kFirstStyleValue; i <= kLastStyleValue; ++i) {
    const CaptionEffectRow& row = CaptionEffectTableRow(i);
    const std::optional<double> v = ValueAt(FindParam(effect, row.name, &hint), time);
    if (!v) continue;
    if (i == 60) {
      style.highlight.attack = RoundToTicks(*v * kTicksPerMillisecond);
    } else {
      ApplyValue(i, *v / row.scale, style, rules);
    }
  }
  if (const EffectParam* font = FindParam(effect, CaptionEffectTableRow(kFont).name)) {
    style.look.fontFamily = font->text;
  }
  if (const EffectParam* media = FindParam(effect, CaptionEffectTableRow(kFontMedia).name)) {
    style.look.fontMediaId = media->reference;
  }
  if (const EffectParam* animation = FindParam(effect, CaptionEffectTableRow(kAnimation).name)) {
    if (animation->animation.HasAnimation()) style.look.animation = *animation->animation.Get();
  }
  ++hint;
  for (size_t i = kFirstRule; i < kCaptionEffectParamCount; ++i) {
    const CaptionEffectRow& row = CaptionEffectTableRow(i);
    const std::optional<double> v = ValueAt(FindParam(effect, row.name, &hint), time);
    if (!v) continue;
    switch (i) {
      case 67: rules.minDuration = RoundToTicks(*v * kTicksPerSecond); break;
      case 68: rules.maxDuration = RoundToTicks(*v * kTicksPerSecond); break;
      case 69: rules.minGap = RoundToTicks(*v * kTicksPerSecond); break;
      default: ApplyValue(i, *v / row.scale, style, rules); break;
    }
  }
  rules.maxDuration = std::max(rules.maxDuration, rules.minDuration);
  SanitizeCaptionStyle(&style);
  return out;
}

void SetCaptionEffectAppearance(Effect& effect, const CaptionStyle& style, const TranscriptRules& rules) {
  if (effect.type != kCaptionsEffectType) return;
  const CaptionEffectValues shown = EvaluateCaptionEffect(effect, 0);
  const std::vector<EffectParam> oldList = CaptionEffectParams(shown.style, shown.rules);
  std::vector<EffectParam> newList = CaptionEffectParams(style, rules);
  for (size_t i = 0; i < newList.size(); ++i) {
    const EffectParam* existing = FindParam(effect, newList[i].name);
    if (existing == nullptr) continue;
    const bool unchanged = std::any_of(oldList.begin(), oldList.end(), [&](const EffectParam& p) {
      return p.name == newList[i].name && p == newList[i];
    });
    if (i == kSourceTrack || unchanged) newList[i] = *existing;
  }
  effect.params = std::move(newList);
}

uint64_t CaptionEffectSourceTrack(const Effect& effect) {
  if (effect.type != kCaptionsEffectType) return 0;
  const EffectParam* source = FindParam(effect, CaptionEffectTableRow(kSourceTrack).name);
  return source == nullptr ? 0 : source->reference;
}

CaptionEffectSource ResolveCaptionEffectSource(const Sequence& sequence, const Effect& effect, long long time) {
  CaptionEffectSource out;
  const EffectParam* source = effect.type == kCaptionsEffectType
                                  ? FindParam(effect, CaptionEffectTableRow(kSourceTrack).name)
                                  : nullptr;
  if (source == nullptr || source->reference == 0) return out;
  if (source->referenceScope != 0 && source->referenceScope != sequence.Id()) {
    out.status = CaptionEffectSourceStatus::OtherSequence;
    return out;
  }
  out.track = sequence.FindTrack(source->reference);
  if (out.track == nullptr || out.track->Kind() != TrackKind::Transcript) {
    out.status = CaptionEffectSourceStatus::MissingTrack;
    return out;
  }
  if (!out.track->Fields().enabled) {
    out.status = CaptionEffectSourceStatus::TrackDisabled;
    return out;
  }
  const Clip* clip = out.track->ClipAt(time);
  if (clip != nullptr && clip->kind != ClipKind::Transcript) clip = nullptr;
  out.clip = clip;
  if (out.track->ClipCount() == 0) {
    out.status = CaptionEffectSourceStatus::NoWords;
  } else if (clip == nullptr) {
    out.status = CaptionEffectSourceStatus::NoCaptionAtTime;
  } else if (!clip->enabled) {
    out.status = CaptionEffectSourceStatus::ClipDisabled;
  } else if (clip->transcript.words.empty()) {
    out.status = CaptionEffectSourceStatus::NoWords;
  } else {
    out.status = CaptionEffectSourceStatus::Resolved;
  }
  return out;
}

const wchar_t* CaptionEffectSourceMessage(CaptionEffectSourceStatus status) {
  switch (status) {
    case CaptionEffectSourceStatus::Resolved:
      return L"The captions follow this transcript track.";
    case CaptionEffectSourceStatus::MissingTrack:
      return L"Missing transcript track. Choose a replacement source.";
    case CaptionEffectSourceStatus::OtherSequence:
      return L"The transcript belongs to another sequence. Choose a source in this sequence.";
    case CaptionEffectSourceStatus::TrackDisabled:
      return L"The source transcript track is disabled.";
    case CaptionEffectSourceStatus::NoWords:
      return L"This transcript track has no words yet.";
    case CaptionEffectSourceStatus::NoCaptionAtTime:
      return L"No caption at the playhead.";
    case CaptionEffectSourceStatus::ClipDisabled:
      return L"The source transcript clip is disabled.";
    case CaptionEffectSourceStatus::ClipsOverlap:
      return L"Transcript clips overlap. Move or trim them before displaying captions.";
    default:
      return L"Choose a Transcript track.";
  }
}

std::optional<TranscriptRules> CaptionTrackReadingRules(const Sequence& sequence, uint64_t clipId,
                                                        uint64_t effectId, uint64_t transcriptTrackId,
                                                        long long sequenceTime) {
  const Track* track = sequence.FindTrack(transcriptTrackId);
  if (track == nullptr || track->Kind() != TrackKind::Transcript) return std::nullopt;
  const Clip* clip = sequence.FindClip(clipId);
  if (clip == nullptr) return std::nullopt;
  for (const Effect& effect : clip->effects) {
    if (effect.id != effectId || effect.type != kCaptionsEffectType) continue;
    const EffectParam* source = FindParam(effect, CaptionEffectTableRow(kSourceTrack).name);
    if (source == nullptr || source->reference != transcriptTrackId) return std::nullopt;
    if (source->referenceScope != 0 && source->referenceScope != sequence.Id()) return std::nullopt;
    const long long local = SaturatingSub(sequenceTime, clip->timelineStart);
    return EvaluateCaptionEffect(effect, local).rules;
  }
  return std::nullopt;
}

std::optional<TranscriptRules> CaptionEffectReadingRules(const Sequence& sequence, uint64_t clipId,
                                                         uint64_t effectId, uint64_t transcriptClipId,
                                                         long long sequenceTime) {
  const Track* track = sequence.FindTrackOfClip(transcriptClipId);
  if (track == nullptr) return std::nullopt;
  return CaptionTrackReadingRules(sequence, clipId, effectId, track->Id(), sequenceTime);
}

bool ClipAcceptsCaptions(const Clip& clip) {
  switch (clip.kind) {
    case ClipKind::Audio:
    case ClipKind::Adjustment:
    case ClipKind::Transcript:
    case ClipKind::Caption:
      return false;
    default:
      return true;
  }
}

}  // namespace rmt::project
