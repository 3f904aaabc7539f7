#include "zo/core/tick_time.h"

#include <climits>
#include <numeric>
#include <utility>

namespace zo {
namespace {

using U128 = unsigned __int128;
using I128 = __int128;

constexpr U128 kSignedMaxMagnitude = static_cast<U128>(LLONG_MAX);
constexpr U128 kSignedMinMagnitude = kSignedMaxMagnitude + 1;

unsigned long long Magnitude(long long v) {
  // 0 - v in unsigned arithmetic also covers LLONG_MIN.
  return v < 0 ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
}

// The magnitude and sign of a × b × k / (c × m), before it is made signed.
struct Quotient {
  U128 magnitude = 0;
  bool negative = false;
  bool overflow = false;  // the exact quotient is at least 2^65
};

// Computes |a| × |b| × k and |c| × m in 128 bits (k, m > 0, c != 0). |a| × |b|
// is below 2^127 and |c| × m stays far below 2^127 for the factors used here;
// when the product with k overflows, the divisor is at most 2^63 (m is 1 then),
// so the true quotient is beyond any 64-bit result and the caller saturates.
Quotient Divide(long long a, long long b, unsigned long long k, long long c, unsigned long long m,
                bool round) {
  Quotient q;
  q.negative = ((a < 0) ^ (b < 0) ^ (c < 0)) != 0;  // an odd number of negative operands
  U128 product = static_cast<U128>(Magnitude(a)) * Magnitude(b);
  if (k != 1 && __builtin_mul_overflow(product, static_cast<U128>(k), &product)) {
    q.overflow = true;
    return q;
  }
  const U128 divisor = static_cast<U128>(Magnitude(c)) * m;
  q.magnitude = product / divisor;
  const U128 remainder = product % divisor;
  if (round && remainder >= divisor - remainder) ++q.magnitude;  // 2r >= d without overflow
  return q;
}

long long Saturate(const Quotient& q) {
  if (q.negative) {
    if (q.overflow || q.magnitude >= kSignedMinMagnitude) return LLONG_MIN;
    return -static_cast<long long>(q.magnitude);
  }
  if (q.overflow || q.magnitude > kSignedMaxMagnitude) return LLONG_MAX;
  return static_cast<long long>(q.magnitude);
}

long long SaturatingNegate(long long v) { return v == LLONG_MIN ? LLONG_MAX : -v; }

bool HasZeroPart(const Rational& r) { return r.num == 0 || r.den == 0; }

// den × ticks-per-second / num, rounded; the caller rules out a zero part.
long long FrameDuration(const Rational& rate) {
  return Saturate(Divide(rate.den, kTicksPerSecond, 1, rate.num, 1, true));
}

// The ceiling of num/den as (num + den - 1) / den; the caller rules out den 0.
long long NominalFps(const Rational& rate) {
  const I128 fps = (static_cast<I128>(rate.num) + rate.den - 1) / rate.den;
  if (fps > LLONG_MAX) return LLONG_MAX;
  if (fps < LLONG_MIN) return LLONG_MIN;
  return static_cast<long long>(fps);
}

long long FloorDivide(long long a, long long b) {  // b > 0
  long long q = a / b;
  if (a % b != 0 && a < 0) --q;
  return q;
}

int ClampToInt(unsigned long long v) { return v > INT_MAX ? INT_MAX : static_cast<int>(v); }

// ---- Formatting -------------------------------------------------------------

// Every text is formatted into a buffer of 32 wide characters.
constexpr size_t kFormatCapacity = 31;

// Appends v as printf's "%0<width>lld" does: the sign counts toward the width.
void AppendNumber(std::wstring& out, long long v, int width) {
  wchar_t digits[20];
  int n = 0;
  unsigned long long m = Magnitude(v);
  do {
    digits[n++] = static_cast<wchar_t>(L'0' + m % 10);
    m /= 10;
  } while (m != 0);
  int pad = width - n - (v < 0 ? 1 : 0);
  if (v < 0) out.push_back(L'-');
  for (; pad > 0; --pad) out.push_back(L'0');
  while (n > 0) out.push_back(digits[--n]);
}

std::wstring Finish(std::wstring text) {
  if (text.size() > kFormatCapacity) text.resize(kFormatCapacity);
  return text;
}

// ---- Parsing ----------------------------------------------------------------

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }
bool IsSeparator(wchar_t c) { return c == L':' || c == L';' || c == L'.'; }

std::wstring_view Trim(std::wstring_view text) {
  while (!text.empty() && IsTimeCodeWhiteSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsTimeCodeWhiteSpace(text.back())) text.remove_suffix(1);
  return text;
}

bool ContainsSeparator(std::wstring_view text) {
  for (wchar_t c : text) {
    if (IsSeparator(c)) return true;
  }
  return false;
}

// One or more decimal digits and nothing else, accumulated in signed 64 bits;
// false when the value would overflow.
bool ParseDigits(std::wstring_view text, long long* value) {
  if (text.empty()) return false;
  long long v = 0;
  for (wchar_t c : text) {
    if (!IsDigit(c)) return false;
    if (__builtin_mul_overflow(v, 10LL, &v) || __builtin_add_overflow(v, c - L'0', &v)) return false;
  }
  *value = v;
  return true;
}

// Frames to ticks for typed entries: rounded like FrameToTicks, but a result
// whose magnitude reaches the 64-bit limit fails instead of saturating.
bool EntryFramesToTicks(long long frames, const Rational& rate, long long* ticks) {
  const Quotient q = Divide(frames, rate.den, kTicksPerSecond, rate.num, 1, true);
  if (q.overflow || q.magnitude >= kSignedMaxMagnitude) return false;
  *ticks = q.negative ? -static_cast<long long>(q.magnitude) : static_cast<long long>(q.magnitude);
  return true;
}

// Frames skipped by drop-frame labelling up to minute `totalMinutes`.
long long DroppedFrames(long long fps, long long totalMinutes) {
  return fps / 15 * (totalMinutes - totalMinutes / 10);
}

}  // namespace

namespace detail {

long long MulDivRound(long long a, long long b, long long c) {
  if (c == 0) return 0;
  return Saturate(Divide(a, b, 1, c, 1, true));
}

long long MulDivTruncate(long long a, long long b, long long c) {
  if (c == 0) return 0;
  return Saturate(Divide(a, b, 1, c, 1, false));
}

}  // namespace detail

long long TicksToFrame(long long ticks, const Rational& rate) {
  if (HasZeroPart(rate)) return 0;
  const long long d = FrameDuration(rate);
  if (d <= 0) return 0;
  return FloorDivide(ticks, d);
}

long long FrameToTicks(long long frame, const Rational& rate) {
  if (HasZeroPart(rate)) return 0;
  return Saturate(Divide(frame, rate.den, kTicksPerSecond, rate.num, 1, true));
}

long long SnapToFrame(long long ticks, const Rational& rate) {
  return FrameToTicks(TicksToFrame(ticks, rate), rate);
}

long long SnapToNearestFrame(long long ticks, const Rational& rate) {
  if (HasZeroPart(rate)) return ticks;
  if ((rate.num < 0) != (rate.den < 0)) return ticks;
  const long long d = FrameDuration(rate);
  if (d <= 0) return ticks;
  const long long f = FloorDivide(ticks, d);
  const long long s = FrameToTicks(f, rate);
  if (2 * (static_cast<I128>(ticks) - s) < d) return s;
  return f == LLONG_MAX ? LLONG_MAX : FrameToTicks(f + 1, rate);
}

long long TicksToSamples(long long ticks, int sampleRate) {
  if (sampleRate <= 0) return 0;
  return Saturate(Divide(ticks, sampleRate, 1, kTicksPerSecond, 1, true));
}

long long TicksToStreamTime(long long ticks, const Rational& timeBase) {
  if (HasZeroPart(timeBase)) return 0;
  return Saturate(Divide(ticks, timeBase.den, 1, timeBase.num, kTicksPerSecond, true));
}

bool RateUsesDropFrame(const Rational& rate) {
  if (rate.den == 0) return false;
  if ((rate.num < 0) != (rate.den < 0)) return false;
  const unsigned long long num = Magnitude(rate.num);
  const unsigned long long den = Magnitude(rate.den);
  const unsigned long long g = std::gcd(num, den);
  if (g == 0) return false;
  return den / g == 1001 && (num / g == 30000 || num / g == 60000);
}

TimeCode TicksToTimeCode(long long ticks, const Rational& rate) {
  TimeCode tc;
  if (HasZeroPart(rate)) return tc;
  tc.dropFrame = RateUsesDropFrame(rate);
  tc.negative = ticks < 0;
  const long long d = FrameDuration(rate);
  const unsigned long long n = d < 1 ? 0 : Magnitude(ticks) / static_cast<unsigned long long>(d);
  const long long nominal = NominalFps(rate);
  if (nominal < 1) return tc;
  const auto fps = static_cast<unsigned long long>(nominal);

  unsigned long long s = 0;
  if (!tc.dropFrame) {
    s = n / fps;
    tc.frames = ClampToInt(n - s * fps);
  } else {
    const unsigned long long drop = fps / 15;
    const unsigned long long perMinute = fps * 60 - drop;
    const unsigned long long perTen = perMinute * 10 + drop;
    const unsigned long long blocks = n / perTen;
    const unsigned long long r = n % perTen;
    const unsigned long long m = r < drop ? 0 : (r - drop) / perMinute;
    const unsigned long long q = r - m * perMinute;
    tc.frames = ClampToInt(q % fps);
    s = (blocks * 10 + m) * 60 + q / fps;
  }
  tc.hours = ClampToInt(s / 3600);
  tc.minutes = static_cast<int>(s / 60 % 60);
  tc.seconds = static_cast<int>(s % 60);
  return tc;
}

std::wstring FormatTimeCode(const TimeCode& tc) {
  std::wstring text;
  if (tc.negative) text.push_back(L'-');
  AppendNumber(text, tc.hours, 2);
  text.push_back(L':');
  AppendNumber(text, tc.minutes, 2);
  text.push_back(L':');
  AppendNumber(text, tc.seconds, 2);
  text.push_back(tc.dropFrame ? L';' : L':');
  AppendNumber(text, tc.frames, 2);
  return Finish(std::move(text));
}

std::wstring FormatTimeCodeCompact(const TimeCode& tc) {
  if (tc.hours != 0) return FormatTimeCode(tc);
  std::wstring text;
  if (tc.negative) text.push_back(L'-');
  if (tc.minutes != 0) {
    AppendNumber(text, tc.minutes, 2);
    text.push_back(L':');
  }
  AppendNumber(text, tc.seconds, 2);
  text.push_back(tc.dropFrame ? L';' : L':');
  AppendNumber(text, tc.frames, 2);
  return Finish(std::move(text));
}

std::wstring FormatTicks(long long ticks, const Rational& rate) {
  return FormatTimeCode(TicksToTimeCode(ticks, rate));
}

std::wstring FormatDurationShort(long long ticks) {
  const unsigned long long m = Magnitude(ticks);
  const auto minutes = static_cast<long long>(m / kTicksPerMinute % 60);
  const auto seconds = static_cast<long long>(m / kTicksPerSecond % 60);
  std::wstring text;
  if (ticks < 0) text.push_back(L'-');
  if (m < static_cast<unsigned long long>(kTicksPerHour)) {
    AppendNumber(text, minutes, 0);
  } else {
    AppendNumber(text, static_cast<long long>(m / kTicksPerHour), 0);
    text.push_back(L':');
    AppendNumber(text, minutes, 2);
  }
  text.push_back(L':');
  AppendNumber(text, seconds, 2);
  return Finish(std::move(text));
}

bool IsTimeCodeWhiteSpace(wchar_t c) {
  const auto u = static_cast<unsigned long>(c);
  if (u == 0x20 || (u >= 0x09 && u <= 0x0D)) return true;
  if (u < 0x1680) return false;
  return u == 0x1680 || (u >= 0x2000 && u <= 0x2006) || (u >= 0x2008 && u <= 0x200A) ||
         u == 0x2028 || u == 0x2029 || u == 0x205F || u == 0x3000;
}

bool ParseTimeCode(std::wstring_view text, const Rational& rate, long long* out) {
  if (out == nullptr || HasZeroPart(rate)) return false;
  text = Trim(text);
  if (text.empty()) return false;
  bool negative = false;
  if (text.front() == L'-') {
    negative = true;
    text.remove_prefix(1);
    if (text.empty()) return false;
  }

  constexpr long long kFieldLimit = 1'000'000;
  long long fields[4] = {};
  int count = 0;
  bool semicolon = false;
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && !IsSeparator(text[i])) continue;
    if (count == 4) return false;
    long long value = 0;
    const std::wstring_view field = text.substr(start, i - start);
    if (!ParseDigits(field, &value) || value > kFieldLimit) return false;
    fields[count++] = value;
    if (i < text.size() && text[i] == L';') semicolon = true;
    start = i + 1;
  }

  const long long fps = NominalFps(rate);
  if (fps < 1) return false;
  long long hours = 0, minutes = 0, seconds = 0, frames = 0;
  switch (count) {
    case 1: frames = fields[0]; break;
    case 2: seconds = fields[0], frames = fields[1]; break;
    case 3: minutes = fields[0], seconds = fields[1], frames = fields[2]; break;
    default: hours = fields[0], minutes = fields[1], seconds = fields[2], frames = fields[3]; break;
  }
  if (count > 1 && (frames >= fps || seconds > 59 || minutes > 59)) return false;

  // The fields are at most 1,000,000 each, so the count fits in 128 bits; a
  // count beyond the 64-bit frame range is refused rather than wrapped.
  I128 frameCount = frames + static_cast<I128>(seconds + minutes * 60 + hours * 3600) * fps;
  if (RateUsesDropFrame(rate) && semicolon) frameCount -= DroppedFrames(fps, hours * 60 + minutes);
  if (frameCount > LLONG_MAX) return false;

  const long long ticks = FrameToTicks(static_cast<long long>(frameCount), rate);
  *out = negative ? SaturatingNegate(ticks) : ticks;
  return true;
}

bool ParseTimeCodeEntry(std::wstring_view text, const Rational& rate, long long current,
                        long long* out) {
  if (out == nullptr || HasZeroPart(rate)) return false;
  text = Trim(text);
  if (text.empty()) return false;

  // ".12": an absolute frame number.
  if (text.front() == L'.') {
    long long frame = 0;
    if (!ParseDigits(text.substr(1), &frame)) return false;
    return EntryFramesToTicks(frame, rate, out);
  }

  // "+12" / "-12": frames relative to the current time.
  if (text.size() > 1 && (text.front() == L'+' || text.front() == L'-') && !ContainsSeparator(text)) {
    long long frames = 0, delta = 0, result = 0;
    if (!ParseDigits(text.substr(1), &frames)) return false;
    if (!EntryFramesToTicks(frames, rate, &delta)) return false;
    const bool overflow = text.front() == L'+' ? __builtin_add_overflow(current, delta, &result)
                                               : __builtin_sub_overflow(current, delta, &result);
    if (overflow) return false;
    *out = result;
    return true;
  }

  const long long fps = NominalFps(rate);

  // "5." seconds, "2.." minutes, "1..." hours.
  size_t dots = 0;
  while (dots < text.size() && text[text.size() - 1 - dots] == L'.') ++dots;
  if (dots > 0) {
    if (dots > 3) return false;
    long long value = 0;
    if (!ParseDigits(text.substr(0, text.size() - dots), &value)) return false;
    const long long unit = dots == 1 ? 1 : dots == 2 ? 60 : 3600;
    long long frames = 0;
    if (__builtin_mul_overflow(value, unit, &frames) || __builtin_mul_overflow(frames, fps, &frames)) {
      return false;
    }
    return EntryFramesToTicks(frames, rate, out);
  }

  if (ContainsSeparator(text)) return ParseTimeCode(text, rate, out);

  // Packed HHMMSSFF digits, read from the right.
  bool negative = false;
  if (text.front() == L'-') {
    negative = true;
    text.remove_prefix(1);
  }
  long long value = 0;
  if (!ParseDigits(text, &value)) return false;
  if (fps < 1) return false;
  const long long frames = value % 100;
  const long long seconds = value / 100 % 100;
  const long long minutes = value / 10'000 % 100;
  const long long hours = value / 1'000'000;
  long long count = 0;
  if (__builtin_mul_overflow(hours, 3600LL, &count) ||
      __builtin_add_overflow(count, minutes * 60 + seconds, &count) ||
      __builtin_mul_overflow(count, fps, &count) || __builtin_add_overflow(count, frames, &count)) {
    return false;
  }
  if (RateUsesDropFrame(rate) && minutes < 60 && seconds < 60 && frames < fps) {
    count -= DroppedFrames(fps, hours * 60 + minutes);
    if (count < 0) return false;
  }
  long long ticks = 0;
  if (!EntryFramesToTicks(count, rate, &ticks)) return false;
  *out = negative ? -ticks : ticks;
  return true;
}

}  // namespace zo
