#include "reelmint/exporting/export_request.h"

#include <gtest/gtest.h>

#include <utility>

#include "reelmint/exporting/export_completion.h"

namespace rmt::exporting {
namespace {

TEST(ExportRequestTest, DefaultsAndMoves) {
  ExportRequest request;
  EXPECT_EQ(request.sequenceId, 0u);
  EXPECT_EQ(request.videoCodec, rmt::media::ExportVideoCodec::H264);
  EXPECT_EQ(request.audioCodec, rmt::media::ExportAudioCodec::Aac);
  EXPECT_EQ(request.videoBitRate, 20'000'000);
  EXPECT_EQ(request.audioBitRate, 320'000);
  EXPECT_EQ(request.audioSampleRate, 0);
  EXPECT_EQ(request.outputLook.presetName, L"Teal and Orange");
  EXPECT_EQ(request.gifColors, 256);
  EXPECT_EQ(request.gifDither, rmt::media::GifDither::FloydSteinberg);
  EXPECT_EQ(request.color, kDefaultExportColor);
  EXPECT_TRUE(request.allowHardwareDecoding);

  request.outputPath = "/out/a-long-enough-name-to-live-on-the-heap.mov";
  request.metadata.title = L"A title that is long enough to live on the heap";
  request.sequenceId = 7;
  ExportRequest moved(std::move(request));
  EXPECT_EQ(moved.sequenceId, 7u);
  EXPECT_EQ(moved.metadata.title, L"A title that is long enough to live on the heap");
  EXPECT_TRUE(request.metadata.title.empty());  // NOLINT(bugprone-use-after-move)
  EXPECT_TRUE(request.outputPath.empty());
  EXPECT_EQ(request.captionTrack, nullptr);
  request = std::move(moved);
  EXPECT_EQ(request.sequenceId, 7u);
}

TEST(ExportRequestTest, CompletionCopiesTheRecord) {
  ExportQueue::Completed record;
  record.ok = true;
  record.outputPath = "/out/clip.mov";
  record.framesWritten = 240;
  record.encoderName = L"libx264";
  record.titleFontSubstitutions.push_back({L"Missing Sans", L"Inter", 3});
  record.warnings = "The XMP sidecar could not be installed.";
  ExportCompletion completion = MakeExportCompletion(record);
  EXPECT_TRUE(completion.ok);
  EXPECT_TRUE(completion.error.empty());
  EXPECT_EQ(completion.warnings, record.warnings);
  EXPECT_EQ(completion.framesWritten, 240);
  ASSERT_EQ(completion.titleFontSubstitutions.size(), 1u);
  EXPECT_EQ(completion.titleFontSubstitutions[0].second, L"Inter");
  EXPECT_FALSE(completion.sourceFailure.has_value());

  record.ok = false;
  record.sourceFailure = ExportQueue::SourceFailure{"decode_failure", 48000, 0, 96000, {24, 1}, L"clip",
                                                    "/media/clip.mov", L"Cannot decode", L"Relink", "bad data"};
  completion = MakeExportCompletion(record);
  ASSERT_TRUE(completion.sourceFailure.has_value());
  EXPECT_EQ(completion.sourceFailure->kind, "decode_failure");
  EXPECT_EQ(completion.sourceFailure->rate.num, 24);
  EXPECT_EQ(completion.sourceFailure->decoderMessage, "bad data");
}

}  // namespace
}  // namespace rmt::exporting
