#pragma once
// Tick time: every time value of the models is a signed 64-bit count of ticks at
// 254,016,000,000 ticks per second, a rate that divides exactly by the common
// frame and sample rates. This file joins tick time to frame rates, sample
// rates and stream time bases, and splits, formats and parses timecode.
//
// Arithmetic rounds half away from zero and saturates at the signed 64-bit
// limits instead of wrapping; products are formed in 128 bits, so rates with
// very large parts are computed exactly and saturate rather than overflow.
// A `Rational` with a zero part stands for "no rate" and is handled explicitly
// by every function. All functions are pure and safe on any thread.

#include <string>
#include <string_view>

namespace zo {

inline constexpr long long kTicksPerSecond = 254'016'000'000LL;
inline constexpr long long kTicksPerMinute = kTicksPerSecond * 60;
inline constexpr long long kTicksPerHour = kTicksPerMinute * 60;

// As a frame rate: num/den frames per second (30000/1001). As a stream time
// base: num/den seconds per unit (1/90000).
struct Rational {
  long long num = 0;
  long long den = 1;
};

// Equal as ratios (30000/1001 and 60000/2002), by exact cross products.
inline bool SameRatio(const Rational& a, const Rational& b) {
  return static_cast<__int128>(a.num) * b.den == static_cast<__int128>(b.num) * a.den;
}

// A split timecode. When `negative` is set the four numbers are those of the
// magnitude; `dropFrame` says the numbers follow drop-frame labelling.
struct TimeCode {
  int hours = 0;
  int minutes = 0;
  int seconds = 0;
  int frames = 0;
  bool negative = false;
  bool dropFrame = false;
};

namespace detail {

// a × b / c through a 128-bit product, rounded half away from zero and
// saturated to the signed 64-bit range; 0 when c is 0.
long long MulDivRound(long long a, long long b, long long c);
// As MulDivRound, truncated toward zero.
long long MulDivTruncate(long long a, long long b, long long c);

}  // namespace detail

// Index of the frame containing `ticks` (floor, so -1 tick is in frame -1);
// 0 for no rate or a rate whose frame duration is not positive.
long long TicksToFrame(long long ticks, const Rational& rate);
// Start of frame `frame`, from the exact rational; 0 for no rate.
long long FrameToTicks(long long frame, const Rational& rate);
// Start of the frame containing `ticks`; 0 for no rate.
long long SnapToFrame(long long ticks, const Rational& rate);
// Nearest frame start (half a frame snaps forward); `ticks` unchanged for no
// rate or a negative rate.
long long SnapToNearestFrame(long long ticks, const Rational& rate);

// Sample count, rounded half away from zero; 0 for a rate of 0 or below.
long long TicksToSamples(long long ticks, int sampleRate);
// Time in units of `timeBase` (seconds per unit), rounded; 0 for no time base.
long long TicksToStreamTime(long long ticks, const Rational& timeBase);

// True exactly for the 30000/1001 and 60000/1001 families (in any reduced or
// unreduced writing).
bool RateUsesDropFrame(const Rational& rate);

TimeCode TicksToTimeCode(long long ticks, const Rational& rate);
// "HH:MM:SS:FF" (";" before the frames for drop frame), "-" for negative.
std::wstring FormatTimeCode(const TimeCode& timeCode);
// As FormatTimeCode without leading zero hours and minutes ("05:03").
std::wstring FormatTimeCodeCompact(const TimeCode& timeCode);
std::wstring FormatTicks(long long ticks, const Rational& rate);
// "m:ss" below one hour, else "h:mm:ss"; whole seconds, truncated.
std::wstring FormatDurationShort(long long ticks);

// Parses "[-][[[HH:]MM:]SS:]FF" (separators ':', ';' or '.', freely mixed) or a
// plain frame count. A ';' at a drop-frame rate selects drop-frame counting.
// White space around the text is ignored (see IsTimeCodeWhiteSpace). Returns
// false and leaves *out untouched on failure.
bool ParseTimeCode(std::wstring_view text, const Rational& rate, long long* out);

// Parses what a user types into a timecode field: ".12" (absolute frame),
// "+12"/"-12" (frames relative to `current`), "5." / "2.." / "1..." (seconds,
// minutes, hours), a timecode for ParseTimeCode, or packed HHMMSSFF digits.
// Returns false and leaves *out untouched on failure, including any result
// that would reach the 64-bit limit.
bool ParseTimeCodeEntry(std::wstring_view text, const Rational& rate, long long current,
                        long long* out);

// The fixed white-space set that the timecode parsers trim, independent of the
// C library locale: U+0009..U+000D, U+0020, U+1680, U+2000..U+2006,
// U+2008..U+200A, U+2028, U+2029, U+205F and U+3000 (the no-break spaces
// U+00A0, U+2007 and U+202F are not white space here).
bool IsTimeCodeWhiteSpace(wchar_t c);

}  // namespace zo
