#include "reelmint/media/svg_animation.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "zo/core/text.h"

#include <pugixml.hpp>

#include "reelmint/media/svg_document.h"
#include "reelmint/media/svg_image.h"
#include "reelmint/media/svg_number.h"
#include "reelmint/media/svg_video_frame.h"
#include "reelmint/media/svg_xml.h"
#include "reelmint/project/media_item.h"

namespace rmt::media {
namespace {

constexpr double kTicksPerSecond = 254016000000.0;
constexpr double kTickLimit = 9223372036854775808.0;  // 2^63
constexpr int64_t kMinimumStream = 8467200000;         // 1/30 s
constexpr size_t kMaxValues = 4096;

constexpr const char* kAnimatable[] = {"r",       "x",       "y",           "x1",           "x2",
                                       "y1",      "y2",      "cx",          "cy",           "rx",
                                       "ry",      "width",   "height",      "opacity",      "fill-opacity",
                                       "stroke-width", "stroke-opacity", "stroke-dashoffset"};
constexpr const char* kAllowedOnSmil[] = {"id",      "attributeName", "attributeType", "begin",  "dur",
                                          "end",     "repeatCount",   "repeatDur",     "fill",   "calcMode",
                                          "values",  "keyTimes",      "keySplines",    "from",   "to",
                                          "by"};
constexpr const char* kUnits[] = {"", "%", "px", "em", "ex", "in", "cm", "mm", "pt", "pc"};

bool OneOf(std::string_view value, const auto& list) {
  return std::any_of(std::begin(list), std::end(list), [&](const char* item) { return value == item; });
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

struct Value {
  double number = 0;
  std::string unit;
};

// A number with an optional unit; `plain` allows no unit at all.
std::optional<Value> Number(std::string_view text, bool plain) {
  text = detail::TrimSvg(text);
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  if (!text.empty() && (text[0] == '+')) return std::nullopt;
  size_t used = 0;
  const auto number = detail::ReadSvgNumberPrefix(text, used);
  if (!number) return std::nullopt;
  const std::string_view rest = detail::TrimSvg(text.substr(used));
  if (plain ? !rest.empty() : !OneOf(rest, kUnits)) return std::nullopt;
  return Value{*number, std::string(rest)};
}

// Items of a semicolon list, each trimmed; none when there are more than
// `limit`.
std::optional<std::vector<std::string_view>> List(std::string_view text, size_t limit) {
  std::vector<std::string_view> items;
  size_t pos = 0;
  while (true) {
    const size_t end = text.find(';', pos);
    items.push_back(detail::TrimSvg(text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos)));
    if (items.size() > limit) return std::nullopt;
    if (end == std::string_view::npos) break;
    pos = end + 1;
  }
  return items;
}

std::optional<double> ClockSeconds(std::string_view text) {
  text = detail::TrimSvg(text);
  if (text.find(':') != std::string_view::npos) {
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
      negative = text[0] == '-';
      text.remove_prefix(1);
    }
    std::vector<std::string_view> parts;
    size_t pos = 0;
    while (true) {
      const size_t colon = text.find(':', pos);
      parts.push_back(text.substr(pos, colon == std::string_view::npos ? std::string_view::npos : colon - pos));
      if (colon == std::string_view::npos) break;
      pos = colon + 1;
    }
    if (parts.size() > 3) return std::nullopt;
    const auto twoDigits = [](std::string_view part) -> std::optional<int> {
      if (part.size() != 2 || !IsDigit(part[0]) || !IsDigit(part[1])) return std::nullopt;
      return (part[0] - '0') * 10 + (part[1] - '0');
    };
    double hours = 0;
    if (parts.size() == 3) {
      if (parts[0].empty() || !std::all_of(parts[0].begin(), parts[0].end(), IsDigit)) return std::nullopt;
      const auto [p, ec] = std::from_chars(parts[0].data(), parts[0].data() + parts[0].size(), hours);
      if (ec != std::errc() || p != parts[0].data() + parts[0].size()) return std::nullopt;
    }
    const auto minutes = twoDigits(parts[parts.size() - 2]);
    if (!minutes || *minutes >= 60) return std::nullopt;
    std::string_view secondsText = parts.back();
    const auto whole = twoDigits(secondsText.substr(0, 2));
    if (!whole || *whole >= 60) return std::nullopt;
    double seconds = *whole;
    if (secondsText.size() > 2) {
      const std::string_view fraction = secondsText.substr(2);
      if (fraction.size() < 2 || fraction[0] != '.' ||
          !std::all_of(fraction.begin() + 1, fraction.end(), IsDigit)) {
        return std::nullopt;
      }
      double f = 0;
      const std::string spelled = "0" + std::string(fraction);
      const auto [p, ec] = std::from_chars(spelled.data(), spelled.data() + spelled.size(), f);
      if (ec != std::errc() && ec != std::errc::result_out_of_range) return std::nullopt;
      (void)p;
      seconds += f;
    }
    const double total = hours * 3600 + *minutes * 60 + seconds;
    return negative ? -total : total;
  }
  size_t used = 0;
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  if (!text.empty() && text[0] == '+') return std::nullopt;
  const auto number = detail::ReadSvgNumberPrefix(text, used);
  if (!number) return std::nullopt;
  const std::string_view unit = text.substr(used);
  if (unit.empty() || unit == "s") return *number;
  if (unit == "ms") return *number * 0.001;
  if (unit == "min") return *number * 60;
  if (unit == "h") return *number * 3600;
  return std::nullopt;
}

std::string FormatValue(double value) {
  char buffer[64];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 17);
  if (ec != std::errc()) return {};
  return std::string(buffer, end);
}

}  // namespace

namespace detail {

std::optional<int64_t> ParseSvgClock(std::string_view text) {
  const auto seconds = ClockSeconds(text);
  if (!seconds) return std::nullopt;
  const double ticks = std::round(*seconds * kTicksPerSecond);
  if (!std::isfinite(ticks) || std::fabs(ticks) >= kTickLimit) return std::nullopt;
  return static_cast<int64_t>(ticks);
}

}  // namespace detail

struct SvgAnimation::Impl {
  struct Track {
    pugi::xml_node target;
    std::string attribute;
    std::string baseValue;
    bool hadAttribute = false;
    std::string unit;
    bool freeze = false;
    bool discrete = false;
    int64_t begin = 0;
    int64_t simpleDuration = 0;
    int64_t activeDuration = 0;
    std::vector<double> values;
    std::vector<double> keyTimes;
    std::vector<std::array<double, 4>> keySplines;
  };

  std::string source;
  std::string lastError;
  pugi::xml_document document;
  int32_t outputWidth = 0;
  int32_t outputHeight = 0;
  std::vector<Track> tracks;
  int64_t documentEnd = 0;

  bool Fail(std::string sentence) {
    lastError = std::move(sentence);
    tracks.clear();
    documentEnd = 0;
    return false;
  }

  bool ReadTrack(pugi::xml_node element);
  double Evaluate(const Track& track, int64_t time, bool& base) const;
};

bool SvgAnimation::Impl::ReadTrack(pugi::xml_node element) {
  const bool isSet = std::string_view(element.name()) == "set";
  Track track;
  track.target = element.parent();
  track.attribute = element.attribute("attributeName").value();
  if (!OneOf(track.attribute, kAnimatable)) {
    return Fail("SVG animation of this attribute is not implemented: " + track.attribute);
  }
  for (pugi::xml_attribute a = element.first_attribute(); a; a = a.next_attribute()) {
    const std::string_view name = a.name();
    if (name == "xmlns" || name.starts_with("xmlns:") || OneOf(name, kAllowedOnSmil)) continue;
    return Fail("SVG animation attribute is not implemented: " + std::string(name));
  }
  if (pugi::xml_attribute type = element.attribute("attributeType")) {
    const std::string_view value = type.value();
    if (value != "XML" && value != "auto") return Fail("SVG CSS animation targets are not implemented.");
  }
  for (const Track& other : tracks) {
    if (other.target == track.target && other.attribute == track.attribute) {
      return Fail("Composed SVG animations of the same attribute are not implemented.");
    }
  }
  if (pugi::xml_attribute base = track.target.attribute(track.attribute.c_str())) {
    track.hadAttribute = true;
    track.baseValue = base.value();
  }
  if (pugi::xml_attribute begin = element.attribute("begin")) {
    const auto ticks = detail::ParseSvgClock(begin.value());
    if (!ticks) return Fail("This SVG animation begin time is not implemented.");
    track.begin = *ticks;
  }
  {
    const auto dur = element.attribute("dur") ? detail::ParseSvgClock(element.attribute("dur").value())
                                              : std::nullopt;
    if (!dur || *dur <= 0) return Fail("This SVG animation requires a finite positive duration.");
    track.simpleDuration = *dur;
  }
  const pugi::xml_attribute repeatCountAttribute = element.attribute("repeatCount");
  double repeatCount = 1;
  if (repeatCountAttribute && detail::TrimSvg(repeatCountAttribute.value()) != "indefinite") {
    const auto count = Number(repeatCountAttribute.value(), true);
    if (!count || !(count->number > 0)) return Fail("This SVG animation repeat count is not implemented.");
    repeatCount = count->number;
  }
  const double product = std::round(repeatCount * static_cast<double>(track.simpleDuration));
  if (!(product < kTickLimit)) return Fail("The SVG animation duration exceeds the timeline limit.");
  track.activeDuration = static_cast<int64_t>(product);
  if (pugi::xml_attribute repeatDur = element.attribute("repeatDur");
      repeatDur && detail::TrimSvg(repeatDur.value()) != "indefinite") {
    const auto ticks = detail::ParseSvgClock(repeatDur.value());
    if (!ticks || *ticks <= 0) return Fail("Invalid SVG repeat duration.");
    if (!repeatCountAttribute || track.activeDuration > *ticks) track.activeDuration = *ticks;
  }
  if (pugi::xml_attribute end = element.attribute("end")) {
    const auto ticks = detail::ParseSvgClock(end.value());
    if (!ticks || *ticks < track.begin ||
        static_cast<double>(*ticks) - static_cast<double>(track.begin) >= kTickLimit) {
      return Fail("This SVG animation end time is not implemented.");
    }
    track.activeDuration = std::min(*ticks - track.begin, track.activeDuration);
  }
  if (track.begin > 0 && track.activeDuration > std::numeric_limits<int64_t>::max() - track.begin) {
    return Fail("The SVG animation end exceeds the timeline limit.");
  }
  const std::string_view fill = detail::TrimSvg(element.attribute("fill").value());
  if (fill.empty() || fill == "remove") track.freeze = false;
  else if (fill == "freeze") track.freeze = true;
  else return Fail("Invalid SVG animation fill mode.");

  enum class Mode { Linear, Paced, Spline, Discrete } mode = Mode::Linear;
  if (isSet) {
    mode = Mode::Discrete;
  } else {
    const std::string_view calc = detail::TrimSvg(element.attribute("calcMode").value());
    if (calc.empty() || calc == "linear") mode = Mode::Linear;
    else if (calc == "paced") mode = Mode::Paced;
    else if (calc == "spline") mode = Mode::Spline;
    else if (calc == "discrete") mode = Mode::Discrete;
    else return Fail("This SVG calculation mode is not implemented.");
  }
  track.discrete = mode == Mode::Discrete;

  std::vector<Value> values;
  if (isSet) {
    const auto to = Number(element.attribute("to").value(), false);
    if (!to) return Fail("Invalid SVG set value.");
    track.unit = to->unit;
    track.values = {to->number};
    track.keyTimes = {0};
  } else {
    if (pugi::xml_attribute list = element.attribute("values")) {
      const auto items = List(list.value(), kMaxValues);
      if (!items) return Fail("Invalid or mixed-unit SVG animation values.");
      for (std::string_view item : *items) {
        const auto value = item.empty() ? std::nullopt : Number(item, false);
        if (!value || (!values.empty() && value->unit != values.front().unit)) {
          return Fail("Invalid or mixed-unit SVG animation values.");
        }
        values.push_back(*value);
      }
    } else if (pugi::xml_attribute from = element.attribute("from")) {
      const auto first = Number(from.value(), false);
      if (!first) return Fail("Invalid SVG animation from value.");
      values.push_back(*first);
      if (pugi::xml_attribute to = element.attribute("to")) {
        const auto second = Number(to.value(), false);
        if (!second) return Fail("Invalid SVG animation to value.");
        values.push_back(*second);
      } else if (pugi::xml_attribute by = element.attribute("by")) {
        const auto step = Number(by.value(), false);
        if (!step) return Fail("Invalid SVG animation by value.");
        const double sum = first->number + step->number;
        if (!std::isfinite(sum)) return Fail("SVG animation value exceeds the numeric limit.");
        values.push_back(Value{sum, step->unit});
      } else {
        return Fail("The SVG animation has no target value.");
      }
      if (values[1].unit != values[0].unit) return Fail("Invalid or mixed-unit SVG animation values.");
    } else {
      return Fail("SVG underlying-value animation is not implemented.");
    }
    track.unit = values.front().unit;
    for (const Value& v : values) track.values.push_back(v.number);

    const size_t n = track.values.size();
    if (mode == Mode::Paced) {
      std::vector<double> distance(n, 0);
      for (size_t i = 1; i < n; ++i) {
        distance[i] = distance[i - 1] + std::fabs(track.values[i] - track.values[i - 1]);
        if (!std::isfinite(distance[i])) return Fail("SVG paced animation distance exceeds the numeric limit.");
      }
      const double total = distance.back();
      if (total > 0) {
        for (double& d : distance) d /= total;
      }
      track.keyTimes = std::move(distance);
    } else if (pugi::xml_attribute keyTimes = element.attribute("keyTimes")) {
      const auto items = List(keyTimes.value(), kMaxValues);
      if (!items || items->size() != n) return Fail("Invalid SVG animation key times.");
      for (std::string_view item : *items) {
        const auto t = Number(item, true);
        if (!t || t->number < 0 || t->number > 1 || (!track.keyTimes.empty() && t->number < track.keyTimes.back())) {
          return Fail("Invalid SVG animation key times.");
        }
        track.keyTimes.push_back(t->number);
      }
      if (track.keyTimes.front() != 0 || (n > 1 && !track.discrete && track.keyTimes.back() != 1)) {
        return Fail("Invalid SVG animation key times.");
      }
    } else {
      for (size_t i = 0; i < n; ++i) {
        if (track.discrete) track.keyTimes.push_back(static_cast<double>(i) / static_cast<double>(n));
        else track.keyTimes.push_back(n >= 2 ? static_cast<double>(i) / static_cast<double>(n - 1) : 0.0);
      }
    }
    if (mode == Mode::Spline && n > 1) {
      const auto groups = element.attribute("keySplines") ? List(element.attribute("keySplines").value(), kMaxValues)
                                                          : std::nullopt;
      if (!groups || groups->size() != n - 1) return Fail("Invalid SVG animation key splines.");
      for (std::string_view group : *groups) {
        std::array<double, 4> spline{};
        size_t pos = 0;
        for (int k = 0; k < 4; ++k) {
          if (k > 0) {
            // Separated by white space, a comma, or a comma with white space around it.
            const size_t before = pos;
            while (pos < group.size() && zo::IsAsciiSpace(group[pos])) ++pos;
            if (pos < group.size() && group[pos] == ',') {
              ++pos;
              while (pos < group.size() && zo::IsAsciiSpace(group[pos])) ++pos;
            }
            if (pos == before) return Fail("Invalid SVG animation key splines.");
          }
          size_t used = 0;
          const auto v = detail::ReadSvgNumberPrefix(group.substr(pos), used);
          if (!v || *v < 0 || *v > 1 || group.substr(pos).starts_with("+")) {
            return Fail("Invalid SVG animation key splines.");
          }
          spline[static_cast<size_t>(k)] = *v;
          pos += used;
        }
        if (!detail::TrimSvg(group.substr(pos)).empty()) return Fail("Invalid SVG animation key splines.");
        track.keySplines.push_back(spline);
      }
    }
  }
  documentEnd = std::max(documentEnd, track.begin + track.activeDuration);
  tracks.push_back(std::move(track));
  return true;
}

double SvgAnimation::Impl::Evaluate(const Track& track, int64_t time, bool& base) const {
  base = false;
  if (time < track.begin || track.activeDuration < 1) {
    base = true;
    return 0;
  }
  double p;
  const int64_t elapsed = time - track.begin;
  if (elapsed < track.activeDuration) {
    p = static_cast<double>(elapsed % track.simpleDuration) / static_cast<double>(track.simpleDuration);
  } else {
    if (!track.freeze) {
      base = true;
      return 0;
    }
    const int64_t r = track.activeDuration % track.simpleDuration;
    p = r == 0 ? 1.0 : static_cast<double>(r) / static_cast<double>(track.simpleDuration);
  }
  size_t i = 0;
  for (size_t k = 0; k < track.keyTimes.size(); ++k) {
    if (track.keyTimes[k] <= p) i = k;
  }
  double value = track.values[i];
  if (!track.discrete && i + 1 < track.values.size()) {
    const double span = track.keyTimes[i + 1] - track.keyTimes[i];
    double t = span > 0 ? std::clamp((p - track.keyTimes[i]) / span, 0.0, 1.0) : 1.0;
    if (!track.keySplines.empty() && t > 0 && t < 1) {
      const auto& s = track.keySplines[i];
      const auto bezier = [](double u, double a, double b) {
        return u * u * u + 3 * u * (1 - u) * (1 - u) * a + 3 * u * u * (1 - u) * b;
      };
      double lo = 0;
      double hi = 1;
      for (int step = 0; step < 48; ++step) {
        const double mid = (lo + hi) / 2;
        if (bezier(mid, s[0], s[2]) < t) lo = mid;
        else hi = mid;
      }
      t = bezier((lo + hi) / 2, s[1], s[3]);
    }
    value = std::lerp(track.values[i], track.values[i + 1], t);
  }
  return value;
}

SvgAnimation::SvgAnimation() : impl_(std::make_unique<Impl>()) {}
SvgAnimation::~SvgAnimation() = default;

bool SvgAnimation::Open(const std::filesystem::path& path, int32_t width, int32_t height) {
  return OpenBytes(detail::ReadSvgFile(path), width, height);
}

bool SvgAnimation::OpenBytes(std::string text, int32_t width, int32_t height) {
  impl_ = std::make_unique<Impl>();
  Impl& impl = *impl_;
  impl.source = std::move(text);
  if (impl.source.size() > detail::kSvgMaxBytes) return impl.Fail("This SVG is larger than 16 MB.");
  detail::ParsedSvg parsed = detail::ParseSvg(impl.source);
  if (!parsed.image) return impl.Fail(parsed.error);
  const auto& features = parsed.unsupportedFeatures;
  if (std::find(features.begin(), features.end(), detail::kFeatureCssAnimation) != features.end() ||
      std::find(features.begin(), features.end(), detail::kFeatureScripts) != features.end()) {
    return impl.Fail("SVG CSS and scripted animation evaluation is not implemented.");
  }
  std::string cleaned = impl.source;
  std::vector<std::string> ignored;
  std::string error;
  if (!detail::InspectSvgXml(cleaned, ignored, error)) return impl.Fail(error);
  if (!impl.document.load_buffer(cleaned.data(), cleaned.size(), pugi::parse_default, pugi::encoding_utf8)) {
    return impl.Fail("The SVG animation document could not be loaded.");
  }
  const auto side = [](int32_t requested, float own) {
    if (requested >= 1) return static_cast<int64_t>(requested);
    return std::max<int64_t>(1, std::llround(static_cast<double>(own)));
  };
  const int64_t outWidth = side(width, parsed.image->width);
  const int64_t outHeight = side(height, parsed.image->height);
  if (outWidth > kSvgMaxRasterSide || outHeight > kSvgMaxRasterSide) {
    return impl.Fail("The SVG animation raster dimensions exceed the supported limit.");
  }
  impl.outputWidth = static_cast<int32_t>(outWidth);
  impl.outputHeight = static_cast<int32_t>(outHeight);

  std::vector<pugi::xml_node> stack{impl.document.document_element()};
  while (!stack.empty()) {
    const pugi::xml_node element = stack.back();
    stack.pop_back();
    const std::string_view name = element.name();
    if (name == "set" || name == "animate") {
      if (!impl.ReadTrack(element)) return false;
    } else if (name == "discard" || name == "animateColor" || name == "animateMotion" || name == "animateTransform") {
      return impl.Fail("This SVG animation element is not implemented: " + std::string(name));
    }
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
      if (child.type() == pugi::node_element) stack.push_back(child);
    }
  }
  if (impl.tracks.empty()) return impl.Fail("The SVG contains no supported animation tracks.");
  return true;
}

int64_t SvgAnimation::Duration() const { return impl_->documentEnd; }

const std::string& SvgAnimation::LastError() const { return impl_->lastError; }

SvgRaster SvgAnimation::FrameAt(int64_t time) {
  Impl& impl = *impl_;
  SvgRaster raster;
  if (!impl.lastError.empty() || impl.tracks.empty()) {
    raster.error = impl.lastError.empty() ? "The SVG animation is not open." : impl.lastError;
    return raster;
  }
  for (const Impl::Track& track : impl.tracks) {
    pugi::xml_node target = track.target;
    const char* name = track.attribute.c_str();
    if (track.hadAttribute) {
      pugi::xml_attribute a = target.attribute(name);
      if (!a) a = target.append_attribute(name);
      a.set_value(track.baseValue.c_str());
    } else {
      target.remove_attribute(name);
    }
    bool base = false;
    const double value = impl.Evaluate(track, time, base);
    if (base) continue;
    std::string text = FormatValue(value);
    if (text.empty() || text.size() >= 64) {
      raster.error = "The SVG animation value could not be formatted.";
      return raster;
    }
    text += track.unit;
    pugi::xml_attribute a = target.attribute(name);
    if (!a) a = target.append_attribute(name);
    a.set_value(text.c_str());
  }
  raster = RasterizeSvgBytes(detail::WriteSvgXml(impl.document), impl.outputWidth, impl.outputHeight);
  auto& features = raster.unsupportedFeatures;
  features.erase(std::remove(features.begin(), features.end(), detail::kFeatureSmil), features.end());
  return raster;
}

std::optional<VideoFrame> SvgAnimation::DecodeNext(const rmt::project::MediaItem& item, int64_t* position) {
  if (position == nullptr) return std::nullopt;
  const int64_t end = std::max(Duration(), kMinimumStream);
  if (*position >= end) return std::nullopt;
  const int64_t frameTicks = VectorFrameTicks(item.frameRate);
  const int64_t at = std::max<int64_t>(0, *position);
  const int64_t time = at - at % frameTicks;
  SvgRaster raster = FrameAt(time);
  if (!raster.Usable()) {
    impl_->lastError = raster.error.empty() ? "The SVG animation frame could not be drawn." : raster.error;
    return std::nullopt;
  }
  VideoFrame frame = MakeSvgVideoFrame(raster, item);
  frame.timestamp = time;
  frame.duration = std::min(end - time, frameTicks);
  *position = frame.timestamp + frame.duration;
  return frame;
}

std::string SvgAnimation::DocumentTextForTesting() const { return detail::WriteSvgXml(impl_->document); }

SvgProbe ProbeSvgBytes(std::string text) {
  SvgProbe probe;
  detail::ParsedSvg parsed = detail::ParseSvg(text);
  probe.unsupportedFeatures = std::move(parsed.unsupportedFeatures);
  if (!parsed.image) {
    probe.error = std::move(parsed.error);
    return probe;
  }
  const auto side = [](float own) {
    return static_cast<int32_t>(std::clamp<int64_t>(std::llround(static_cast<double>(own)), 1,
                                                    std::numeric_limits<int32_t>::max()));
  };
  probe.width = side(parsed.image->width);
  probe.height = side(parsed.image->height);
  auto& features = probe.unsupportedFeatures;
  const auto smil = std::find(features.begin(), features.end(), detail::kFeatureSmil);
  if (smil != features.end()) {
    SvgAnimation animation;
    if (animation.OpenBytes(std::move(text), 1, 1)) {
      probe.durationTicks = std::max(animation.Duration(), kMinimumStream);
      features.erase(smil);
    } else {
      probe.animationError = animation.LastError();
    }
  }
  return probe;
}

SvgProbe ProbeSvgFile(const std::filesystem::path& path) {
  std::string text = detail::ReadSvgFile(path);
  if (!text.empty()) return ProbeSvgBytes(std::move(text));
  SvgProbe probe;
  std::error_code ec;
  if (path.empty() || !std::filesystem::is_regular_file(path, ec) || ec) {
    probe.error = "The SVG file was not found or is not a regular file.";
  } else if (const auto size = std::filesystem::file_size(path, ec); !ec && size > detail::kSvgMaxBytes) {
    probe.error = "This SVG is larger than 16 MB. Export a simpler file and import that.";
  } else {
    probe.error = "The SVG file is empty or could not be read.";
  }
  return probe;
}

}  // namespace rmt::media
