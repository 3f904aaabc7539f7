#include "reelmint/exporting/caption_track.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <random>
#include <string>

#include "reelmint/exporting/tests/scratch_dir.h"

namespace rmt::exporting {
namespace {

constexpr int64_t kSecond = 254'016'000'000;
constexpr int64_t kMs = 254'016'000;

void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Utf16(const std::string& ascii, bool bigEndian, bool mark) {
  std::string out;
  if (mark) out += bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (const char c : ascii) {
    if (bigEndian) {
      out += '\0';
      out += c;
    } else {
      out += c;
      out += '\0';
    }
  }
  return out;
}

const char kTwoCues[] =
    "1\n00:00:01,000 --> 00:00:02,500\nHello\nworld\n\n"
    "2\n00:00:03,000 --> 00:00:04,000\nBye\n";

TEST(SrtReadingTest, ReadsCuesWithTimesAndLines) {
  CaptionTrack track;
  std::string error;
  SrtParseReport report;
  ASSERT_TRUE(ParseSrtCaptions(kTwoCues, &track, &error, &report)) << error;
  ASSERT_EQ(track.cues.size(), 2u);
  EXPECT_EQ(track.cues[0], (CaptionCue{kSecond, 2500 * kMs, L"Hello\nworld"}));
  EXPECT_EQ(track.cues[1], (CaptionCue{3 * kSecond, 4 * kSecond, L"Bye"}));
  EXPECT_EQ(report.skippedBlocks, 0);
  EXPECT_EQ(report.firstSkippedLine, 0);
}

TEST(SrtReadingTest, Utf16FilesReadLikeTheirUtf8Twins) {
  CaptionTrack utf8;
  ASSERT_TRUE(ParseSrtCaptions(kTwoCues, &utf8, nullptr, nullptr));
  std::string windows = "1\r\n00:00:01,000 --> 00:00:02,500\r\nHello\r\nworld\r\n\r\n"
                        "2\r\n00:00:03,000 --> 00:00:04,000\r\nBye\r\n\r\n";
  for (const auto& [bigEndian, mark] : {std::pair{false, true}, {true, true}, {true, false}, {false, false}}) {
    CaptionTrack track;
    std::string error;
    ASSERT_TRUE(ParseSrtCaptions(Utf16(windows, bigEndian, mark), &track, &error, nullptr))
        << "big endian " << bigEndian << " mark " << mark << ": " << error;
    EXPECT_EQ(track, utf8);
  }
  // A UTF-8 byte order mark is dropped too.
  CaptionTrack marked;
  ASSERT_TRUE(ParseSrtCaptions(std::string("\xEF\xBB\xBF") + kTwoCues, &marked, nullptr, nullptr));
  EXPECT_EQ(marked, utf8);
}

TEST(SrtReadingTest, TimestampForms) {
  struct Case {
    const char* timing;
    bool accepted;
    int64_t start;
    int64_t end;
  };
  const Case cases[] = {
      {"00:00:01.5 --> 00:00:02.25", true, 1500 * kMs, 2250 * kMs},
      {"00:00:01,000 --> 00:00:02,000 X1:100 X2:200", true, kSecond, 2 * kSecond},
      {"  00:00:01,000-->00:00:02,000  ", true, kSecond, 2 * kSecond},
      {"100:00:00,000 --> 100:00:01,000", true, 360000 * kSecond, 360001 * kSecond},
      {"0:0:1,000 --> 00:00:02,000", false, 0, 0},         // nine characters
      {"00:60:00,000 --> 01:00:01,000", false, 0, 0},      // minutes out of range
      {"00:00:01,0000 --> 00:00:02,000", false, 0, 0},     // four fraction digits
      {"00:00:01 --> 00:00:02", false, 0, 0},              // no fraction
      {"00:00:02,000 --> 00:00:02,000", false, 0, 0},      // start equals end
      {"00:00:03,000 --> 00:00:02,000", false, 0, 0},      // inverted
      {"-1:00:00,000 --> 00:00:02,000", false, 0, 0},      // sign
      {"10086:10:00,000 --> 10086:10:01,077", true, 36310200000 * kMs, 36310201077 * kMs},  // the largest time
      {"10086:10:00,000 --> 10086:10:01,078", false, 0, 0},  // one millisecond past it
      {"99999999999:00:00,000 --> 00:00:01,000", false, 0, 0},
  };
  for (const Case& c : cases) {
    const std::string text = std::string("1\n") + c.timing + "\nText\n\n2\n00:00:09,000 --> 00:00:10,000\nLast\n";
    CaptionTrack track;
    SrtParseReport report;
    ASSERT_TRUE(ParseSrtCaptions(text, &track, nullptr, &report)) << c.timing;
    if (c.accepted) {
      ASSERT_EQ(track.cues.size(), 2u) << c.timing;
      const CaptionCue& cue = track.cues[0].text == L"Text" ? track.cues[0] : track.cues[1];
      EXPECT_EQ(cue.start, c.start) << c.timing;
      EXPECT_EQ(cue.end, c.end) << c.timing;
      EXPECT_EQ(report.skippedBlocks, 0) << c.timing;
    } else {
      EXPECT_EQ(track.cues.size(), 1u) << c.timing;
      EXPECT_EQ(report.skippedBlocks, 1) << c.timing;
      EXPECT_EQ(report.firstSkippedLine, 1) << c.timing;
    }
  }
}

TEST(SrtReadingTest, BlocksWithoutIndexSkippedBlocksAndOrder) {
  const char text[] =
      "\n\n00:00:05,000 --> 00:00:06,000\nno index\n\n"     // line 3
      "7\n00:00:01,000 --> 00:00:02,500\nfirst\n\n"         // line 6
      "8\n00:00:03,000 --> 00:00:03,000\nempty span\n\n"    // line 10, skipped
      "9\n00:00:03,000 --> 00:00:04,000\n<i> </i>\n\n"      // line 14, only a space: skipped
      "10\n\n"                                              // line 18, no timing: skipped
      "11\nnot a timing line\ntext\n\n"                    // line 20, skipped with its text
      "12\n00:00:01,000 --> 00:00:01,500\nsame start\n";    // line 24
  CaptionTrack track;
  SrtParseReport report;
  std::string error;
  ASSERT_TRUE(ParseSrtCaptions(text, &track, &error, &report)) << error;
  ASSERT_EQ(track.cues.size(), 3u);
  EXPECT_EQ(track.cues[0].text, L"first");  // equal starts keep file order
  EXPECT_EQ(track.cues[1].text, L"same start");
  EXPECT_EQ(track.cues[2], (CaptionCue{5 * kSecond, 6 * kSecond, L"no index"}));
  EXPECT_EQ(report.skippedBlocks, 4);
  EXPECT_EQ(report.firstSkippedLine, 10);
}

TEST(SrtReadingTest, TagsAndEntities) {
  struct Case {
    const char* line;
    const wchar_t* text;
  };
  const Case cases[] = {
      {"&lt;b&gt;", L"<b>"},  // decoded entities are never tags
      {"<i>word</i>", L"word"},
      {"<B>Loud</B> <Font color=\"red\">red</font>", L"Loud red"},
      {"<c.yellow>class</c>", L"<c.yellow>class</c>"},
      {"a < b > c", L"a < b > c"},
      {"</>x<>", L"</>x<>"},
      {"Tom &amp; Jerry &quot;&unknown; &", L"Tom & Jerry \"&unknown; &"},
      {"<i", L"<i"},
      {"  spaced  ", L"  spaced  "},
  };
  for (const Case& c : cases) {
    CaptionTrack track;
    ASSERT_TRUE(ParseSrtCaptions(std::string("1\n00:00:01,000 --> 00:00:02,000\n") + c.line + "\n", &track,
                                 nullptr, nullptr))
        << c.line;
    ASSERT_EQ(track.cues.size(), 1u);
    EXPECT_EQ(track.cues[0].text, c.text) << c.line;
  }
}

TEST(SrtReadingTest, LinesFullOfOpeningBracketsAreReadInOnePass) {
  // Every "<" looks for its ">": a long line of them, with the ">" far away
  // or missing, must not make the reader search the rest of the line again
  // for each one.
  const std::string brackets(1 << 20, '<');
  const std::string tags = [] {
    std::string text;
    for (int i = 0; i < (1 << 18); ++i) text += "<b ";
    return text;
  }();
  for (const std::string& line : {brackets, brackets + ">", tags}) {
    CaptionTrack track;
    const std::string bytes = "1\n00:00:01,000 --> 00:00:02,000\n" + line + "\n";
    ASSERT_TRUE(ParseSrtCaptions(bytes, &track, nullptr, nullptr));
    ASSERT_EQ(track.cues.size(), 1u);
    EXPECT_EQ(track.cues[0].text.size(), line.size());  // none of them is a tag
  }
}

TEST(SrtReadingTest, MalformedInputIsRefusedWithASentence) {
  struct Case {
    std::string bytes;
    const char* error;
  };
  const Case cases[] = {
      {"WEBVTT\n\n00:00:01.000 --> 00:00:02.000\nHi\n", "WebVTT is not supported. Use SRT."},
      {" \twebvtt", "WebVTT is not supported. Use SRT."},
      {Utf16("WEBVTT\n", false, true), "WebVTT is not supported. Use SRT."},
      {std::string("1\n00:00:01,000 --> 00:00:02,000\nA") + '\0' + "B\n", "The SubRip file must use UTF-8 or UTF-16 text."},
      {"", "The SubRip file contains no caption cues."},
      {"just some words\nwith no timing\n", "The SubRip file contains no caption cues."},
      {"1\n-->\n", "The SubRip file contains no caption cues."},
      {"-->", "The SubRip file contains no caption cues."},
      {"\xFF\xFE", "The SubRip file contains no caption cues."},
      {"\xFE\xFF\x00", "The SubRip file contains no caption cues."},
      {"\xC3\x28\xA0\xA1\xF0\x28\x8C\xBC", "The SubRip file contains no caption cues."},
  };
  for (const Case& c : cases) {
    CaptionTrack track;
    track.cues.push_back({1, 2, L"kept"});
    std::string error;
    EXPECT_FALSE(ParseSrtCaptions(c.bytes, &track, &error, nullptr));
    EXPECT_EQ(error, c.error);
    ASSERT_EQ(track.cues.size(), 1u);  // the track is left as it was
    EXPECT_EQ(track.cues[0].text, L"kept");
  }
  std::string error;
  EXPECT_FALSE(ParseSrtCaptions(kTwoCues, nullptr, &error, nullptr));
  EXPECT_EQ(error, "The caption destination is unavailable.");
}

TEST(SrtReadingTest, NoByteSequenceCrashesTheReader) {
  std::mt19937 random(20261218);
  const std::string alphabet = std::string("0123456789:,.-> \t\r\n<>/&;ibufont\xFF\xFE\xEF\xBB\xBF") + '\0';
  for (int round = 0; round < 400; ++round) {
    std::string bytes(random() % 300, '\0');
    for (char& c : bytes) {
      c = (random() % 4 == 0) ? static_cast<char>(random() % 256) : alphabet[random() % alphabet.size()];
    }
    CaptionTrack track;
    std::string error;
    SrtParseReport report;
    if (ParseSrtCaptions(bytes, &track, &error, &report)) {
      EXPECT_FALSE(track.cues.empty());
      for (const CaptionCue& cue : track.cues) EXPECT_LT(cue.start, cue.end);
    } else {
      EXPECT_FALSE(error.empty());
    }
    EXPECT_GE(report.skippedBlocks, 0);
  }
}

TEST(SrtLoadingTest, FileChecksComeBeforeReading) {
  const std::filesystem::path dir = testing::ScratchDir("srt-load");
  WriteBytes(dir / "good.srt", kTwoCues);
  WriteBytes(dir / "captions.VTT", kTwoCues);
  WriteBytes(dir / "empty.srt", "");
  std::filesystem::create_directory(dir / "folder.srt");
  std::filesystem::create_symlink(dir / "good.srt", dir / "link.srt");
  std::filesystem::create_symlink("/dev/zero", dir / "zero.srt");
  ASSERT_EQ(::mkfifo((dir / "pipe.srt").c_str(), 0600), 0);
  {
    std::ofstream big(dir / "big.srt", std::ios::binary);
  }
  std::filesystem::resize_file(dir / "big.srt", 20u * 1024 * 1024);

  struct Case {
    const char* name;
    const char* error;
  };
  const Case cases[] = {
      {"good.srt", ""},
      {"link.srt", ""},
      {"missing.srt", "The SubRip caption file does not exist."},
      {"folder.srt", "The SubRip caption file does not exist."},
      {"zero.srt", "The SubRip caption file does not exist."},  // a device is never read
      {"pipe.srt", "The SubRip caption file does not exist."},  // nor is a pipe opened
      {"captions.VTT", "WebVTT is not supported. Use SRT."},
      {"empty.srt", "The SubRip caption file is empty or larger than 16 MiB."},
      {"big.srt", "The SubRip caption file is empty or larger than 16 MiB."},
  };
  for (const Case& c : cases) {
    CaptionTrack track;
    std::string error;
    SrtParseReport report;
    const bool loaded = LoadSrtCaptions(dir / c.name, &track, &error, &report);
    EXPECT_EQ(loaded, std::string(c.error).empty()) << c.name;
    EXPECT_EQ(error, c.error) << c.name;
    if (loaded) {
      EXPECT_EQ(track.cues.size(), 2u);
    }
  }
  EXPECT_TRUE(PathLooksLikeWebVtt("/a/b.Vtt"));
  EXPECT_FALSE(PathLooksLikeWebVtt("/a/vtt"));
  std::filesystem::remove_all(dir);
}

TEST(CaptionTrackQueriesTest, TextAtTimeAndCuesForRange) {
  CaptionTrack track;
  track.cues = {{0, 2 * kSecond, L"one"}, {kSecond, 3 * kSecond, L"two"}, {5 * kSecond, 6 * kSecond, L"three"}};
  EXPECT_EQ(CaptionTextAt(track, kSecond + 1), L"one\ntwo");
  EXPECT_EQ(CaptionTextAt(track, 2 * kSecond), L"two");  // an end is not inside
  EXPECT_EQ(CaptionTextAt(track, 4 * kSecond), L"");

  const std::vector<CaptionCue> cues = CaptionCuesForRange(track, kSecond + kSecond / 2, 5 * kSecond + kSecond / 2);
  ASSERT_EQ(cues.size(), 3u);
  EXPECT_EQ(cues[0], (CaptionCue{0, kSecond / 2, L"one"}));
  EXPECT_EQ(cues[1], (CaptionCue{0, 3 * kSecond / 2, L"two"}));
  EXPECT_EQ(cues[2], (CaptionCue{7 * kSecond / 2, 4 * kSecond, L"three"}));
  EXPECT_TRUE(CaptionCuesForRange(track, 3 * kSecond, 5 * kSecond).empty());
  EXPECT_TRUE(CaptionCuesForRange(track, kSecond, kSecond).empty());
}

}  // namespace
}  // namespace rmt::exporting
