#include "zo/core/tick_time.h"

#include <gtest/gtest.h>

#include <climits>

namespace zo {
namespace {

constexpr long long kSecond = kTicksPerSecond;
constexpr Rational kFps25{25, 1};
constexpr Rational kNtsc{30000, 1001};
constexpr Rational kNtsc60{60000, 1001};
constexpr long long kFrame25 = 10'160'640'000;

TEST(TickTimeTest, MulDivRoundsHalfAwayAndSaturates) {
  struct Case {
    long long a, b, c, round, truncate;
  } cases[] = {
      {5, 1, 2, 3, 2},
      {-5, 1, 2, -3, -2},
      {5, -1, -2, 3, 2},
      {-5, -1, -2, -3, -2},
      {7, 1, 0, 0, 0},
      {1LL << 62, 4, 1, LLONG_MAX, LLONG_MAX},
      {-(1LL << 62), 4, 1, LLONG_MIN, LLONG_MIN},
      {LLONG_MIN, 1, 1, LLONG_MIN, LLONG_MIN},
      {LLONG_MIN, -1, 1, LLONG_MAX, LLONG_MAX},
      {LLONG_MIN, LLONG_MIN, LLONG_MIN, LLONG_MIN, LLONG_MIN},
      {LLONG_MAX, LLONG_MAX, LLONG_MAX, LLONG_MAX, LLONG_MAX},
      // The 128-bit product is exact: (2^62)·6/8 = 3·2^60.
      {1LL << 62, 6, 8, 3LL << 60, 3LL << 60},
      {LLONG_MAX, 3, LLONG_MAX, 3, 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(detail::MulDivRound(c.a, c.b, c.c), c.round) << c.a << " " << c.b << " " << c.c;
    EXPECT_EQ(detail::MulDivTruncate(c.a, c.b, c.c), c.truncate) << c.a << " " << c.b << " " << c.c;
  }
}

TEST(TickTimeTest, FramesFloorAndStartFromExactRational) {
  EXPECT_EQ(TicksToFrame(-1, kFps25), -1);
  EXPECT_EQ(TicksToFrame(kFrame25 - 1, kFps25), 0);
  EXPECT_EQ(TicksToFrame(kFrame25, kFps25), 1);
  EXPECT_EQ(TicksToFrame(-kFrame25, kFps25), -1);
  EXPECT_EQ(TicksToFrame(-kFrame25 - 1, kFps25), -2);
  EXPECT_EQ(TicksToFrame(kSecond, Rational{0, 1}), 0);
  EXPECT_EQ(TicksToFrame(kSecond, Rational{25, 0}), 0);
  EXPECT_EQ(TicksToFrame(kSecond, Rational{-25, 1}), 0);

  EXPECT_EQ(FrameToTicks(1, kNtsc), 8'475'667'200);
  EXPECT_EQ(FrameToTicks(1800, kNtsc), 15'256'200'960'000);
  EXPECT_EQ(FrameToTicks(-1, kFps25), -kFrame25);
  EXPECT_EQ(FrameToTicks(5, Rational{0, 1}), 0);
  EXPECT_EQ(FrameToTicks(24, Rational{24000, 1001}), 24 * 10'594'584'000LL);

  EXPECT_EQ(SnapToFrame(kFrame25 + 5, kFps25), kFrame25);
  EXPECT_EQ(SnapToFrame(-5, kFps25), -kFrame25);
  EXPECT_EQ(SnapToFrame(77, Rational{0, 1}), 0);
}

TEST(TickTimeTest, SnapToNearestFrame) {
  EXPECT_EQ(SnapToNearestFrame(5'080'319'999, kFps25), 0);
  EXPECT_EQ(SnapToNearestFrame(5'080'320'000, kFps25), kFrame25);
  EXPECT_EQ(SnapToNearestFrame(-5'080'320'000, kFps25), 0);
  EXPECT_EQ(SnapToNearestFrame(-5'080'320'001, kFps25), -kFrame25);
  EXPECT_EQ(SnapToNearestFrame(123, Rational{0, 1}), 123);
  EXPECT_EQ(SnapToNearestFrame(123, Rational{-25, 1}), 123);
  EXPECT_EQ(SnapToNearestFrame(123, Rational{25, -1}), 123);
  // At the top of the range the next frame start saturates instead of wrapping.
  EXPECT_EQ(SnapToNearestFrame(LLONG_MAX, Rational{kSecond, 1}), LLONG_MAX);
  EXPECT_EQ(SnapToNearestFrame(LLONG_MIN, Rational{kSecond, 1}), LLONG_MIN);
}

TEST(TickTimeTest, SamplesAndStreamTime) {
  EXPECT_EQ(TicksToSamples(kSecond, 48000), 48000);
  EXPECT_EQ(TicksToSamples(2'646'000, 48000), 1);
  EXPECT_EQ(TicksToSamples(2'645'999, 48000), 0);
  EXPECT_EQ(TicksToSamples(-2'646'000, 48000), -1);
  EXPECT_EQ(TicksToSamples(kSecond, 0), 0);
  EXPECT_EQ(TicksToSamples(kSecond, -48000), 0);
  EXPECT_EQ(TicksToSamples(5'760'000, 44100), 1);
  EXPECT_EQ(TicksToSamples(LLONG_MIN, INT_MAX), -77'975'563'032'811'761LL);

  EXPECT_EQ(TicksToStreamTime(kSecond, Rational{1, 90000}), 90000);
  EXPECT_EQ(TicksToStreamTime(-kSecond / 2, Rational{1001, 30000}), -15);
  EXPECT_EQ(TicksToStreamTime(kSecond, Rational{0, 90000}), 0);
  EXPECT_EQ(TicksToStreamTime(kSecond, Rational{1, 0}), 0);
}

TEST(TickTimeTest, LargeRatePartsAreExactAndSaturate) {
  // Both parts far beyond 36,310,201: the same rate as 30000/1001.
  constexpr Rational kScaled{30000LL * 1'000'000'000LL, 1001LL * 1'000'000'000LL};
  for (long long frame : {0LL, 1LL, 1800LL, -7LL, 107'892LL}) {
    EXPECT_EQ(FrameToTicks(frame, kScaled), FrameToTicks(frame, kNtsc));
    EXPECT_EQ(TicksToFrame(FrameToTicks(frame, kNtsc) + 1, kScaled), frame);
  }
  EXPECT_EQ(FormatTicks(FrameToTicks(1800, kNtsc), kScaled), L"00:01:00;02");

  // A frame lasting ~2^63 seconds: its duration and every start beyond frame 0
  // saturate, and frame indices follow the saturated duration.
  constexpr Rational kSlow{1, LLONG_MAX};
  EXPECT_EQ(FrameToTicks(1, kSlow), LLONG_MAX);
  EXPECT_EQ(FrameToTicks(-1, kSlow), LLONG_MIN);
  EXPECT_EQ(FrameToTicks(LLONG_MIN, kSlow), LLONG_MIN);
  EXPECT_EQ(TicksToFrame(LLONG_MAX, kSlow), 1);
  EXPECT_EQ(TicksToFrame(LLONG_MIN, kSlow), -2);
  EXPECT_EQ(SnapToNearestFrame(LLONG_MAX, kSlow), LLONG_MAX);
  EXPECT_EQ(SnapToNearestFrame(LLONG_MIN, kSlow), LLONG_MIN);
  EXPECT_EQ(TicksToTimeCode(LLONG_MIN, kSlow).frames, 0);

  // A time base of 2^63 - 1 seconds per unit, and one with a huge negative den.
  EXPECT_EQ(TicksToStreamTime(LLONG_MAX, Rational{LLONG_MAX, 1}), 0);
  EXPECT_EQ(TicksToStreamTime(LLONG_MAX, Rational{1, LLONG_MIN}), LLONG_MIN);
  EXPECT_EQ(TicksToStreamTime(LLONG_MIN, Rational{1, LLONG_MIN}), LLONG_MAX);
  EXPECT_EQ(TicksToStreamTime(kSecond, Rational{1, 1'000'000'000'000LL}), 1'000'000'000'000LL);
}

TEST(TickTimeTest, DropFrameRates) {
  EXPECT_TRUE(RateUsesDropFrame(kNtsc));
  EXPECT_TRUE(RateUsesDropFrame(kNtsc60));
  EXPECT_TRUE(RateUsesDropFrame(Rational{60000, 2002}));
  EXPECT_TRUE(RateUsesDropFrame(Rational{-30000, -1001}));
  EXPECT_FALSE(RateUsesDropFrame(Rational{-30000, 1001}));
  EXPECT_FALSE(RateUsesDropFrame(Rational{2997, 100}));
  EXPECT_FALSE(RateUsesDropFrame(Rational{24000, 1001}));
  EXPECT_FALSE(RateUsesDropFrame(Rational{30000, 0}));
  EXPECT_FALSE(RateUsesDropFrame(Rational{0, 1001}));
  EXPECT_FALSE(RateUsesDropFrame(Rational{LLONG_MIN, LLONG_MIN}));
}

TEST(TickTimeTest, DropFrameLabelsFormatAndParseBack) {
  struct Case {
    Rational rate;
    long long frame;
    const wchar_t* text;
  } cases[] = {
      {kNtsc, 0, L"00:00:00;00"},         {kNtsc, 2, L"00:00:00;02"},
      {kNtsc, 1799, L"00:00:59;29"},      {kNtsc, 1800, L"00:01:00;02"},
      {kNtsc, 17'982, L"00:10:00;00"},    {kNtsc, 107'892, L"01:00:00;00"},
      {kNtsc60, 3599, L"00:00:59;59"},    {kNtsc60, 3600, L"00:01:00;04"},
      {kNtsc60, 35'964, L"00:10:00;00"},  {kNtsc, 17'981, L"00:09:59;29"},
  };
  for (const Case& c : cases) {
    const long long start = FrameToTicks(c.frame, c.rate);
    EXPECT_EQ(FormatTicks(start, c.rate), c.text) << c.frame;
    // Any time inside the frame carries the same label.
    EXPECT_EQ(FormatTicks(FrameToTicks(c.frame + 1, c.rate) - 1, c.rate), c.text) << c.frame;
    long long parsed = -1;
    ASSERT_TRUE(ParseTimeCode(c.text, c.rate, &parsed)) << c.text;
    EXPECT_EQ(parsed, start) << c.text;
  }
}

TEST(TickTimeTest, DropFrameRoundTripSkipsOnlyDroppedLabels) {
  for (const Rational& rate : {kNtsc, kNtsc60}) {
    const int drop = rate.num == 30000 ? 2 : 4;
    for (long long frame = 0; frame < 400'000; frame += 7) {
      const long long start = FrameToTicks(frame, rate);
      const TimeCode tc = TicksToTimeCode(start, rate);
      ASSERT_TRUE(tc.dropFrame);
      if (tc.seconds == 0 && tc.minutes % 10 != 0) {
        ASSERT_GE(tc.frames, drop) << frame;
      }
      long long parsed = 0;
      ASSERT_TRUE(ParseTimeCode(FormatTimeCode(tc), rate, &parsed));
      ASSERT_EQ(parsed, start) << frame;
    }
  }
}

TEST(TickTimeTest, TimeCodeSplitAndFormat) {
  EXPECT_EQ(FormatTicks(-61 * kSecond, kFps25), L"-00:01:01:00");
  EXPECT_EQ(FormatTicks(-1, kFps25), L"-00:00:00:00");
  EXPECT_EQ(FormatTicks(100 * 3600 * kSecond + 3 * kFrame25, kFps25), L"100:00:00:03");
  EXPECT_EQ(FormatTicks(LLONG_MIN, kFps25), L"-10086:10:01:01");

  const TimeCode zero = TicksToTimeCode(12345, Rational{0, 1});
  EXPECT_EQ(zero.hours + zero.minutes + zero.seconds + zero.frames, 0);
  EXPECT_FALSE(zero.negative);
  EXPECT_FALSE(zero.dropFrame);
  // The flags are set even when a negative rate leaves the numbers at zero.
  const TimeCode flags = TicksToTimeCode(-kSecond, Rational{-30000, -1001});
  EXPECT_TRUE(flags.negative);
  EXPECT_TRUE(flags.dropFrame);

  // 25/2 counts 13 frames a second.
  const TimeCode half = TicksToTimeCode(FrameToTicks(14, Rational{25, 2}), Rational{25, 2});
  EXPECT_EQ(half.seconds, 1);
  EXPECT_EQ(half.frames, 1);

  struct Compact {
    TimeCode tc;
    const wchar_t* text;
  } compact[] = {
      {TimeCode{0, 0, 5, 3, false, false}, L"05:03"},
      {TimeCode{0, 0, 5, 3, false, true}, L"05;03"},
      {TimeCode{0, 2, 5, 3, true, false}, L"-02:05:03"},
      {TimeCode{1, 0, 0, 0, false, true}, L"01:00:00;00"},
      {TimeCode{0, 0, -5, 3, false, false}, L"-5:03"},
      {TimeCode{0, 0, 0, 123, false, false}, L"00:123"},
  };
  for (const Compact& c : compact) EXPECT_EQ(FormatTimeCodeCompact(c.tc), c.text);
  // Texts never exceed the 31 characters of the format buffer.
  EXPECT_EQ(FormatTimeCode(TimeCode{INT_MIN, INT_MIN, INT_MIN, INT_MIN, true, false}).size(), 31u);
}

TEST(TickTimeTest, DurationShort) {
  struct Case {
    long long ticks;
    const wchar_t* text;
  } cases[] = {
      {59 * kSecond + 9 * kSecond / 10, L"0:59"},
      {3600 * kSecond, L"1:00:00"},
      {-75 * kSecond, L"-1:15"},
      {0, L"0:00"},
      {-1, L"-0:00"},
      {3599 * kSecond, L"59:59"},
      {(125 * 3600 + 61) * kSecond, L"125:01:01"},
      {LLONG_MIN, L"-10086:10:01"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatDurationShort(c.ticks), c.text) << c.ticks;
}

TEST(TickTimeTest, ParseTimeCode) {
  struct Case {
    const wchar_t* text;
    Rational rate;
    bool ok;
    long long ticks;
  } cases[] = {
      {L"1.2:3;4", kFps25, true, (3600 + 120 + 3) * kSecond + 4 * kFrame25},
      {L"99999", kFps25, true, 99'999 * kFrame25},
      {L"  -00:00:01:00 \t", kFps25, true, -kSecond},
      {L"\u3000" L"01:00\u2029", kFps25, true, kSecond},
      {L"1000000:00:00:00", kFps25, true, LLONG_MAX},  // beyond the tick range: saturates
      {L"-1000000:00:00:00", kFps25, true, -LLONG_MAX},
      {L"00000001:00", kFps25, true, kSecond},
      {L"01:00:00:00", kNtsc, true, FrameToTicks(107'892 + 108, kNtsc)},  // ':' counts without drop
      {L"00:60:00", kFps25, false, 0},
      {L"00:00:00:25", kFps25, false, 0},
      {L"+00:01", kFps25, false, 0},
      {L":05", kFps25, false, 0},
      {L"1::2", kFps25, false, 0},
      {L"1:", kFps25, false, 0},
      {L"-", kFps25, false, 0},
      {L"", kFps25, false, 0},
      {L" \n ", kFps25, false, 0},
      {L"\u00A0" L"01:00", kFps25, false, 0},  // a no-break space is not white space
      {L"1:2:3:4:5", kFps25, false, 0},
      {L"1000001", kFps25, false, 0},
      {L"99999999999999999999999", kFps25, false, 0},
      {L"1 :00", kFps25, false, 0},
      {L"01:00", Rational{0, 1}, false, 0},
      {L"01:00", Rational{25, 0}, false, 0},
      {L"01:00", Rational{-25, 1}, false, 0},  // no positive frame count per second
      // A frame count beyond the 64-bit range is refused, not wrapped.
      {L"1:00", Rational{LLONG_MAX, 1}, true, kSecond},
      {L"2:00", Rational{LLONG_MAX, 1}, false, 0},
  };
  for (const Case& c : cases) {
    long long out = 42;
    EXPECT_EQ(ParseTimeCode(c.text, c.rate, &out), c.ok) << static_cast<const void*>(c.text);
    EXPECT_EQ(out, c.ok ? c.ticks : 42);
  }
  EXPECT_FALSE(ParseTimeCode(L"01:00", kFps25, nullptr));
}

TEST(TickTimeTest, ParseTimeCodeEntry) {
  const long long current = 10 * kSecond;
  struct Case {
    const wchar_t* text;
    Rational rate;
    bool ok;
    long long ticks;
  } cases[] = {
      {L"+12", kFps25, true, current + 12 * kFrame25},
      {L"-250", kFps25, true, 0},
      {L"-500", kFps25, true, -10 * kSecond},
      {L"5.", kFps25, true, 5 * kSecond},
      {L"2..", kFps25, true, 120 * kSecond},
      {L"1...", kFps25, true, 3600 * kSecond},
      {L".12", kFps25, true, 12 * kFrame25},
      {L"1000", kFps25, true, 10 * kSecond},
      {L"12", kFps25, true, 12 * kFrame25},
      {L"190", kFps25, true, kSecond + 90 * kFrame25},
      {L"1000000", kFps25, true, 3600 * kSecond},
      {L"\t-1:00 ", kFps25, true, -kSecond},
      {L"00:00:02:00", kFps25, true, 2 * kSecond},
      // Packed digits at a drop-frame rate count drop frame without a ';'.
      {L"10002", kNtsc, true, FrameToTicks(1800, kNtsc)},
      {L"1000000", kNtsc, true, FrameToTicks(107'892, kNtsc)},
      // 00:01:60:00 is not a valid label, so no frames are dropped.
      {L"16000", kNtsc, true, FrameToTicks(3600, kNtsc)},
      {L"+5.", kFps25, false, 0},
      {L"....", kFps25, false, 0},
      {L"5....", kFps25, false, 0},
      {L".", kFps25, false, 0},
      {L".1a", kFps25, false, 0},
      {L"   ", kFps25, false, 0},
      {L"+1:00", kFps25, false, 0},
      {L"+", kFps25, false, 0},
      {L"-", kFps25, false, 0},
      {L"+1a", kFps25, false, 0},
      {L"-5.", kFps25, false, 0},
      {L"12a", kFps25, false, 0},
      {L"12", Rational{0, 1}, false, 0},
      {L"99999999999999999999", kFps25, false, 0},
      {L".9223372036854775807", kFps25, false, 0},
      {L"9999999999999999.", kFps25, false, 0},
      {L"12", Rational{-25, 1}, false, 0},
  };
  for (const Case& c : cases) {
    long long out = 42;
    EXPECT_EQ(ParseTimeCodeEntry(c.text, c.rate, current, &out), c.ok) << static_cast<const void*>(c.text);
    EXPECT_EQ(out, c.ok ? c.ticks : 42);
  }
  long long out = 0;
  EXPECT_FALSE(ParseTimeCodeEntry(L"+1", kFps25, LLONG_MAX - 1, &out));
  EXPECT_FALSE(ParseTimeCodeEntry(L"-1", kFps25, LLONG_MIN + 1, &out));
  EXPECT_TRUE(ParseTimeCodeEntry(L"-1", kFps25, LLONG_MAX, &out));
  EXPECT_EQ(out, LLONG_MAX - kFrame25);
  EXPECT_FALSE(ParseTimeCodeEntry(L"12", kFps25, 0, nullptr));
}

TEST(TickTimeTest, WhiteSpaceSetIsFixed) {
  for (wchar_t c : {L' ', L'\t', L'\n', L'\v', L'\f', L'\r', L'\u1680', L'\u2000', L'\u2006',
                    L'\u2008', L'\u200A', L'\u2028', L'\u2029', L'\u205F', L'\u3000'}) {
    EXPECT_TRUE(IsTimeCodeWhiteSpace(c)) << static_cast<int>(c);
  }
  for (wchar_t c : {L'\0', L'a', L'0', L'\u0085', L'\u00A0', L'\u2007', L'\u200B', L'\u202F',
                    L'\uFEFF', static_cast<wchar_t>(0x10FFFF), static_cast<wchar_t>(-1)}) {
    EXPECT_FALSE(IsTimeCodeWhiteSpace(c)) << static_cast<int>(c);
  }
}

}  // namespace
}  // namespace zo
