#include "reelmint/exporting/caption_sidecar.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "reelmint/exporting/tests/scratch_dir.h"

namespace rmt::exporting {
namespace {

using rmt::media::ExportContainer;
using F = SubtitleExportFormat;

constexpr int64_t kSecond = 254'016'000'000;

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(CaptionSidecarTest, SubRipAndWebVttFilesByteForByte) {
  const std::filesystem::path dir = testing::ScratchDir("caption-sidecar");
  CaptionTrack track;
  track.cues = {{3 * kSecond / 2, 3 * kSecond, L"Hello"}};
  std::string error;
  ASSERT_TRUE(WriteCaptionSidecar(dir / "film.mp4", track, kSecond, 10 * kSecond, &error)) << error;
  EXPECT_EQ(ReadFile(dir / "film.srt"), "1\r\n00:00:00,500 --> 00:00:02,000\r\nHello\r\n\r\n");

  ASSERT_TRUE(WriteCaptionSidecarAs(dir / "film.mp4", track, kSecond, 10 * kSecond, CaptionSidecarFormat::WebVtt,
                                    {24, 1}, &error))
      << error;
  EXPECT_EQ(ReadFile(dir / "film.vtt"), "WEBVTT\n\n00:00:00.500 --> 00:00:02.000\nHello\n");
  std::filesystem::remove_all(dir);
}

TEST(CaptionSidecarTest, EmptyCuesTakeNoNumberAndLinesAreCleaned) {
  const std::filesystem::path dir = testing::ScratchDir("caption-sidecar");
  CaptionTrack track;
  track.cues = {{0, kSecond, L"  first\r\nsecond  \t\rthird\n\n"},
                {kSecond, 2 * kSecond, L" \n\t \r\n"},
                {2 * kSecond, 3 * kSecond, L"after"},
                {360000 * kSecond, 360001 * kSecond, L"late"}};
  std::string error;
  ASSERT_TRUE(WriteCaptionSidecar(dir / "film", track, 0, 360002 * kSecond, &error)) << error;
  EXPECT_EQ(ReadFile(dir / "film.srt"),
            "1\r\n00:00:00,000 --> 00:00:01,000\r\n  first\r\nsecond\r\nthird\r\n\r\n"
            "2\r\n00:00:02,000 --> 00:00:03,000\r\nafter\r\n\r\n"
            "3\r\n100:00:00,000 --> 100:00:01,000\r\nlate\r\n\r\n");
  std::filesystem::remove_all(dir);
}

TEST(CaptionSidecarTest, EscapingSurvivesTheRoundTripThroughTheReader) {
  EXPECT_EQ(EscapeCaptionMarkup("<i>x & y", CaptionSyntax::SubRip), "&lt;i>x & y");
  EXPECT_EQ(EscapeCaptionMarkup("<i>x & y", CaptionSyntax::WebVtt), "&lt;i&gt;x &amp; y");
  EXPECT_EQ(EscapeCaptionMarkup("&lt; <c.x> a>b", CaptionSyntax::SubRip), "&amp;lt; <c.x> a>b");
  // One search for the ">" serves every "<" before it, however many there are.
  const std::string brackets = std::string(1 << 20, '<') + ">";
  EXPECT_EQ(EscapeCaptionMarkup(brackets, CaptionSyntax::SubRip), brackets);

  const std::filesystem::path dir = testing::ScratchDir("caption-sidecar");
  const wchar_t* texts[] = {L"<i>italic</i> & <b>", L"&amp; &quot;q&quot; &lt;", L"</FONT color=x> <u",
                            L"a < b > c", L"caf\u00e9 \u65e5\u672c"};
  for (const wchar_t* text : texts) {
    CaptionTrack track;
    track.cues = {{0, kSecond, text}};
    std::string error;
    ASSERT_TRUE(WriteCaptionSidecar(dir / "film.mov", track, 0, kSecond, &error)) << error;
    CaptionTrack read;
    ASSERT_TRUE(LoadSrtCaptions(dir / "film.srt", &read, &error, nullptr)) << error;
    ASSERT_EQ(read.cues.size(), 1u);
    EXPECT_EQ(read.cues[0].text, text);
  }
  std::filesystem::remove_all(dir);
}

TEST(CaptionSidecarTest, CueTimesSnapToFrames) {
  const zo::Rational rate{24, 1};
  const int64_t frame = kSecond / 24;
  EXPECT_EQ(CaptionFrameCeiling(kSecond / 100, rate), frame);
  EXPECT_EQ(CaptionFrameCeiling(2 * frame, rate), 2 * frame);
  EXPECT_EQ(CaptionFrameCeiling(-1, rate), 0);
  EXPECT_EQ(CaptionFrameCeiling(12345, {0, 1}), 12345);
  EXPECT_EQ(CaptionFrameCeiling(12345, {24, 0}), 12345);

  std::vector<CaptionCue> cues = {{kSecond / 100, kSecond / 50, L"short"}, {frame / 2, 3 * frame, L"on a boundary"}};
  QuantizeCaptionCues(cues, rate);
  EXPECT_EQ(cues[0].start, frame);
  EXPECT_EQ(cues[0].end, 2 * frame);  // one frame long
  EXPECT_EQ(cues[1].start, frame);
  EXPECT_EQ(cues[1].end, 3 * frame);

  // 29.97: the boundaries are those of the exact rational.
  const zo::Rational ntsc{30000, 1001};
  EXPECT_EQ(CaptionFrameCeiling(1, ntsc), zo::FrameToTicks(1, ntsc));
  EXPECT_EQ(QuantizeCaptionTrack(CaptionTrack{{{1, 2, L"x"}}}, ntsc).cues[0].end, zo::FrameToTicks(2, ntsc));

  // Snapping may push the last end past the range; the SubRip file keeps it.
  const std::filesystem::path dir = testing::ScratchDir("caption-sidecar");
  CaptionTrack track{{{0, kSecond / 100, L"tail"}}};
  std::string error;
  ASSERT_TRUE(WriteCaptionSidecarAs(dir / "clip.mkv", track, 0, kSecond / 100, CaptionSidecarFormat::SubRip, rate,
                                    &error))
      << error;
  EXPECT_EQ(ReadFile(dir / "clip.srt"), "1\r\n00:00:00,000 --> 00:00:00,041\r\ntail\r\n\r\n");
  std::filesystem::remove_all(dir);
}

TEST(CaptionSidecarTest, FailuresLeaveNothingBehind) {
  const std::filesystem::path dir = testing::ScratchDir("caption-sidecar");
  CaptionTrack track{{{kSecond, 2 * kSecond, L"Hello"}, {3 * kSecond, 4 * kSecond, L"   "}}};
  struct Case {
    std::filesystem::path exportPath;
    int64_t start;
    int64_t end;
    CaptionSidecarFormat format;
    const char* error;
  };
  const Case cases[] = {
      {dir / "a.mp4", kSecond, kSecond, CaptionSidecarFormat::SubRip, "The caption export range is invalid."},
      {dir / "a.mp4", kSecond, kSecond, CaptionSidecarFormat::WebVtt, "The caption export range is invalid."},
      {dir / "a.mp4", 5 * kSecond, 9 * kSecond, CaptionSidecarFormat::SubRip,
       "No caption cues intersect the exported range."},
      {dir / "a.mp4", 3 * kSecond, 9 * kSecond, CaptionSidecarFormat::WebVtt,
       "No caption cues intersect the exported range."},
      {dir / "gone" / "a.mp4", 0, 9 * kSecond, CaptionSidecarFormat::SubRip,
       "The SubRip destination folder is unavailable."},
      {dir / "gone" / "a.mp4", 0, 9 * kSecond, CaptionSidecarFormat::WebVtt,
       "The WebVTT caption sidecar could not be installed."},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(WriteCaptionSidecarAs(c.exportPath, track, c.start, c.end, c.format, {24, 1}, &error));
    EXPECT_EQ(error, c.error);
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir));
  std::filesystem::remove_all(dir);
}

TEST(CaptionSidecarTest, PublishFailureTexts) {
  using R = zo::platform::AtomicFileWriteResult;
  EXPECT_EQ(CaptionPublishFailureText(R::Ok), "");
  EXPECT_EQ(CaptionPublishFailureText(R::InvalidDestination), "The SubRip destination path is invalid.");
  EXPECT_EQ(CaptionPublishFailureText(R::WriteFailed), "The temporary SubRip file could not be written.");
  EXPECT_EQ(CaptionPublishFailureText(R::DestinationBusy), "The SubRip destination is in use by another application.");
  EXPECT_EQ(CaptionPublishFailureText(R::DestinationChanged),
            "The SubRip destination changed while the export was being prepared. Try again.");
  EXPECT_EQ(CaptionPublishFailureText(R::ReplaceFailed),
            "The SubRip file was written, but it could not replace the destination.");
  EXPECT_EQ(CaptionPublishFailureText(static_cast<R>(42)), "The SubRip caption sidecar could not be installed.");
}

TEST(CaptionDeliveryTest, ChoicesByContainer) {
  const std::vector<F> all = {F::Embedded, F::SubRip, F::WebVtt};
  const std::vector<F> sidecars = {F::SubRip, F::WebVtt};
  EXPECT_EQ(CaptionDeliveriesFor(ExportContainer::Mp4), all);
  EXPECT_EQ(CaptionDeliveriesFor(ExportContainer::QuickTime), all);
  EXPECT_EQ(CaptionDeliveriesFor(ExportContainer::Matroska), all);
  EXPECT_EQ(CaptionDeliveriesFor(ExportContainer::Mxf), sidecars);
  EXPECT_EQ(CaptionDeliveriesFor(ExportContainer::Wave), sidecars);
  EXPECT_EQ(CaptionDeliveriesFor(ExportContainer::AnimatedGif), sidecars);
  EXPECT_TRUE(CaptionDeliveriesFor(ExportContainer::ImageSequence).empty());

  EXPECT_EQ(CaptionDeliveryFor(F::Embedded, ExportContainer::Mp4).embeddedTrack, 1);
  EXPECT_EQ(CaptionDeliveryFor(F::Embedded, ExportContainer::QuickTime).explanation,
            L"Timed Text carries text and timing. The style, the placement, and Spoken Word are not in the file, "
            L"and some players do not show it.");
  EXPECT_EQ(CaptionDeliveryFor(F::SubRip, ExportContainer::Mxf).explanation,
            L"SubRip carries text and timing only. The style, the placement, and Spoken Word are not in the file.");
  EXPECT_EQ(CaptionDeliveryFor(F::WebVtt, ExportContainer::Mp4).explanation,
            L"WebVTT carries text and timing. The style, the placement, and Spoken Word are not in the file.");
  EXPECT_EQ(CaptionDeliveryFor(F::Embedded, ExportContainer::Mxf).explanation,
            L"This container cannot carry a subtitle track. Choose MP4, MOV, or MKV, or write a sidecar.");
  EXPECT_EQ(CaptionDeliveryFor(F::Embedded, ExportContainer::Matroska).embeddedTrack, 2);
  const CaptionDelivery webm = CaptionDeliveryFor(F::Embedded, ExportContainer::WebM);
  EXPECT_FALSE(webm.supported);
  EXPECT_EQ(webm.explanation,
            L"Reelmint does not deliver WebM, so there is no WebM file to embed a WebVTT track in.");
  const CaptionDelivery vtt = CaptionDeliveryFor(F::WebVtt, ExportContainer::ImageSequence);
  EXPECT_FALSE(vtt.supported);
  EXPECT_EQ(vtt.sidecarExtension, L".vtt");
  const CaptionDelivery odd = CaptionDeliveryFor(static_cast<F>(9), ExportContainer::Mp4);
  EXPECT_FALSE(odd.supported);
  EXPECT_EQ(odd.explanation, L"The transcript is not written to the file.");
  EXPECT_TRUE(CaptionDeliveryFor(F::None, ExportContainer::ImageSequence).supported);

  EXPECT_TRUE(CaptionSidecarPathForDelivery(F::Embedded, "/out/film.mov").empty());
  EXPECT_TRUE(CaptionSidecarPathForDelivery(F::SubRip, "").empty());
  EXPECT_EQ(CaptionSidecarPathForDelivery(F::WebVtt, "/out/film.mov"), std::filesystem::path("/out/film.vtt"));
  EXPECT_EQ(CaptionSidecarPath("/out/film"), std::filesystem::path("/out/film.srt"));
  EXPECT_EQ(CaptionSidecarFormatFor(F::None), CaptionSidecarFormat::SubRip);
  EXPECT_TRUE(CaptionDeliveryWritesSidecar(F::WebVtt));
  EXPECT_FALSE(CaptionDeliveryWritesSidecar(F::Embedded));
}

}  // namespace
}  // namespace rmt::exporting
