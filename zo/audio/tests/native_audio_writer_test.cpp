#include "zo/audio/native_audio_writer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <limits>

#include "zo/audio/ieee_extended.h"
#include "zo/audio/native_audio_limit.h"
#include "zo/audio/native_audio_reader.h"
#include "zo/audio/tests/audio_test_support.h"
#include "zo/platform/tests/faulty_file_ops.h"
#include "zo/platform/tests/test_folder.h"

namespace zo::audio {
namespace {

using testing::Bytes;
using testing::BE32;
using testing::LE16;
using testing::LE32;
using testing::ReadFile;
using testing::Text;
using platform::testing::TestFolder;

NativeAudioFormat Wav(uint16_t channels, uint16_t bits, bool is_float = false, uint32_t rate = 48000) {
  return {NativeAudioContainer::Wav, is_float ? NativeAudioSampleEncoding::Float : NativeAudioSampleEncoding::Integer,
          rate, channels, bits};
}
NativeAudioFormat Aiff(uint16_t channels, uint16_t bits, uint32_t rate = 48000) {
  return {NativeAudioContainer::Aiff, NativeAudioSampleEncoding::Integer, rate, channels, bits};
}
NativeAudioChunk Chunk(const char (&id)[5], Bytes data) {
  NativeAudioChunk c;
  for (int i = 0; i < 4; ++i) c.id[static_cast<std::size_t>(i)] = id[i];
  c.data = std::move(data);
  return c;
}

// Writes `samples` (interleaved) and finishes; returns the file's bytes.
Bytes WriteAll(const std::filesystem::path& path, const NativeAudioFormat& format, const std::vector<float>& samples,
               std::span<const NativeAudioChunk> chunks = {}) {
  NativeAudioWriter writer;
  EXPECT_TRUE(writer.Open(path, format, chunks)) << writer.LastError();
  EXPECT_TRUE(writer.WriteFrames(samples.data(), static_cast<uint32_t>(samples.size() / format.channels)));
  EXPECT_TRUE(writer.Finish()) << writer.LastError();
  return ReadFile(path);
}

TEST(NativeAudioWriter, RefusesInvalidFormats) {
  TestFolder folder(/*in_memory=*/true);
  const auto dest = folder.work() / "out.wav";
  const NativeAudioFormat refused[] = {
      {NativeAudioContainer::Aiff, NativeAudioSampleEncoding::Float, 48000, 2, 32},
      Wav(0, 16), Wav(65, 16), Wav(2, 16, false, 768001), Wav(2, 16, false, 0), Wav(2, 12), Wav(2, 16, true),
      {NativeAudioContainer::Wav, static_cast<NativeAudioSampleEncoding>(7), 48000, 2, 16},
      {static_cast<NativeAudioContainer>(2), NativeAudioSampleEncoding::Integer, 48000, 2, 16},
  };
  for (const NativeAudioFormat& f : refused) {
    NativeAudioWriter writer;
    EXPECT_FALSE(writer.Open(dest, f));
    EXPECT_EQ(writer.LastError(), "The native audio output format is invalid.");
    EXPECT_FALSE(writer.IsOpen());
  }
  NativeAudioWriter writer;
  EXPECT_FALSE(writer.Open({}, Wav(2, 16)));
  EXPECT_TRUE(writer.Open(dest, Wav(2, 16, false, 768000)));
  EXPECT_TRUE(writer.Open(folder.work() / "64.wav", Wav(64, 24)));
  EXPECT_TRUE(writer.Open(folder.work() / "f64.wav", Wav(1, 64, true)));
}

TEST(NativeAudioWriter, WavHeaderForMonoAndStereoIsPlainFormat) {
  TestFolder folder(/*in_memory=*/true);
  for (bool is_float : {false, true}) {
    const auto path = folder.work() / (is_float ? "f.wav" : "i.wav");
    const Bytes b = WriteAll(path, Wav(2, 32, is_float, 44100), {0.5f, -0.5f});
    ASSERT_EQ(b.size(), 44u + 8u);
    EXPECT_EQ(Text(b, 0, 4), "RIFF");
    EXPECT_EQ(LE32(b, 4), b.size() - 8);
    EXPECT_EQ(Text(b, 8, 8), "WAVEfmt ");
    EXPECT_EQ(LE32(b, 16), 16u);
    EXPECT_EQ(LE16(b, 20), is_float ? 3 : 1);
    EXPECT_EQ(LE16(b, 22), 2);
    EXPECT_EQ(LE32(b, 24), 44100u);
    EXPECT_EQ(LE32(b, 28), 44100u * 8);
    EXPECT_EQ(LE16(b, 32), 8);
    EXPECT_EQ(LE16(b, 34), 32);
    EXPECT_EQ(Text(b, 36, 4), "data");
    EXPECT_EQ(LE32(b, 40), 8u);
  }
}

TEST(NativeAudioWriter, WavHeaderForThreeOrMoreChannelsIsExtensible) {
  TestFolder folder(/*in_memory=*/true);
  struct Case {
    uint16_t channels;
    uint32_t mask;
    bool is_float;
  } cases[] = {{3, 0xB, false}, {6, 0x3F, true}, {7, 0x70F, false}, {8, 0x63F, false}, {9, 0, false}};
  for (const Case& c : cases) {
    const auto path = folder.work() / ("x" + std::to_string(c.channels) + ".wav");
    const Bytes b = WriteAll(path, Wav(c.channels, c.is_float ? 32 : 24, c.is_float),
                             std::vector<float>(c.channels, 0.25f));
    EXPECT_EQ(LE32(b, 16), 40u);
    EXPECT_EQ(LE16(b, 20), 0xFFFE);
    EXPECT_EQ(LE16(b, 36), 22);
    EXPECT_EQ(LE16(b, 38), c.is_float ? 32 : 24);
    EXPECT_EQ(LE32(b, 40), c.mask) << c.channels;
    const Bytes guid_tail = {0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    EXPECT_EQ(LE32(b, 44), c.is_float ? 3u : 1u);
    EXPECT_EQ(Bytes(b.begin() + 48, b.begin() + 60), guid_tail);
    EXPECT_EQ(Text(b, 60, 4), "data");
  }
}

TEST(NativeAudioWriter, ChannelMaskTable) {
  const uint32_t expected[] = {0, 0x4, 0x3, 0xB, 0x33, 0x37, 0x3F, 0x70F, 0x63F, 0, 0};
  for (uint32_t n = 0; n < std::size(expected); ++n) EXPECT_EQ(StandardWaveChannelMask(n), expected[n]) << n;
}

TEST(NativeAudioWriter, ExtraChunksGoBetweenFormatAndDataWithPadBytes) {
  TestFolder folder(/*in_memory=*/true);
  const std::vector<NativeAudioChunk> chunks = {Chunk("LIST", {1, 2, 3}), Chunk("data", {9, 9}),
                                                Chunk("fmt ", {9, 9}), Chunk("ds64", {9}), Chunk("bext", {7, 7})};
  const Bytes b = WriteAll(folder.work() / "c.wav", Wav(1, 8), {0.0f, 0.0f, 0.0f}, chunks);
  // fmt ends at 36; LIST(3) + pad; bext(2); then data.
  EXPECT_EQ(Text(b, 36, 4), "LIST");
  EXPECT_EQ(LE32(b, 40), 3u);
  EXPECT_EQ(Bytes(b.begin() + 44, b.begin() + 48), (Bytes{1, 2, 3, 0}));
  EXPECT_EQ(Text(b, 48, 4), "bext");
  EXPECT_EQ(Text(b, 58, 4), "data");
  // Three 8-bit frames: size 3, a pad byte, and a RIFF size that counts it.
  EXPECT_EQ(LE32(b, 62), 3u);
  ASSERT_EQ(b.size(), 66u + 3u + 1u);
  EXPECT_EQ(b.back(), 0);
  EXPECT_EQ(LE32(b, 4), b.size() - 8);

  // AIFF skips its own structural ids and keeps WAV's.
  const std::vector<NativeAudioChunk> aiff_chunks = {Chunk("COMM", {1}), Chunk("SSND", {1}), Chunk("FVER", {1}),
                                                     Chunk("data", {5}), Chunk("NAME", {'a', 'b'})};
  const Bytes a = WriteAll(folder.work() / "c.aif", Aiff(1, 16), {0.5f}, aiff_chunks);
  EXPECT_EQ(Text(a, 38, 4), "data");
  EXPECT_EQ(BE32(a, 42), 1u);
  EXPECT_EQ(Text(a, 48, 4), "NAME");
  EXPECT_EQ(Text(a, 58, 4), "SSND");
}

TEST(NativeAudioWriter, AiffHeaderAndPatchedSizes) {
  TestFolder folder(/*in_memory=*/true);
  const Bytes b = WriteAll(folder.work() / "a.aiff", Aiff(2, 24), {0.5f, -0.5f, 0.25f, -0.25f, 0.0f, 1.0f});
  EXPECT_EQ(Text(b, 0, 4), "FORM");
  EXPECT_EQ(BE32(b, 4), b.size() - 8);
  EXPECT_EQ(Text(b, 8, 8), "AIFFCOMM");
  EXPECT_EQ(BE32(b, 16), 18u);
  EXPECT_EQ(b[20] << 8 | b[21], 2);
  EXPECT_EQ(BE32(b, 22), 3u);  // frames
  EXPECT_EQ(b[26] << 8 | b[27], 24);
  EXPECT_EQ(Bytes(b.begin() + 28, b.begin() + 38), (Bytes{0x40, 0x0E, 0xBB, 0x80, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Text(b, 38, 4), "SSND");
  EXPECT_EQ(BE32(b, 42), 18u + 8u);
  EXPECT_EQ(BE32(b, 46), 0u);
  EXPECT_EQ(BE32(b, 50), 0u);
  // 0.5 at 24 bits, most significant byte first.
  EXPECT_EQ(Bytes(b.begin() + 54, b.begin() + 57), (Bytes{0x40, 0x00, 0x00}));
  EXPECT_EQ(b.size(), 54u + 18u);
}

TEST(NativeAudioWriter, ExtendedSampleRate) {
  uint8_t bytes[10];
  EncodeExtendedSampleRate(48000, bytes);
  EXPECT_EQ(Bytes(bytes, bytes + 10), (Bytes{0x40, 0x0E, 0xBB, 0x80, 0, 0, 0, 0, 0, 0}));
  for (uint32_t rate : {1u, 8000u, 11025u, 44100u, 96000u, 767999u, 768000u}) {
    EncodeExtendedSampleRate(rate, bytes);
    EXPECT_EQ(DecodeExtendedSampleRate(bytes), rate);
  }
  EncodeExtendedSampleRate(0, bytes);
  EXPECT_EQ(Bytes(bytes, bytes + 10), Bytes(10, 0));
}

TEST(NativeAudioWriter, IntegerScaleMatchesTheReader) {
  TestFolder folder(/*in_memory=*/true);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const Bytes b16 = WriteAll(folder.work() / "s16.wav", Wav(1, 16), {1.0f, -1.0f, 0.5f, 2.0f, nan, -inf, 0.999f});
  const int16_t expected16[] = {32767, -32768, 16384, 32767, 0, -32768, 32735};
  for (std::size_t i = 0; i < std::size(expected16); ++i) {
    EXPECT_EQ(static_cast<int16_t>(LE16(b16, 44 + 2 * i)), expected16[i]) << i;
  }
  const Bytes b8 = WriteAll(folder.work() / "u8.wav", Wav(1, 8), {0.0f, 1.0f, -1.0f, nan, 0.5f});
  EXPECT_EQ(Bytes(b8.begin() + 44, b8.begin() + 49), (Bytes{128, 255, 0, 128, 192}));
  const Bytes a8 = WriteAll(folder.work() / "s8.aif", Aiff(1, 8), {0.0f, 1.0f, -1.0f, -0.5f});
  EXPECT_EQ(Bytes(a8.begin() + 54, a8.begin() + 58), (Bytes{0x00, 0x7F, 0x80, 0xC0}));
  const Bytes b32 = WriteAll(folder.work() / "s32.wav", Wav(1, 32), {1.0f, -1.0f, 0.5f});
  EXPECT_EQ(LE32(b32, 44), 0x7FFFFFFFu);
  EXPECT_EQ(LE32(b32, 48), 0x80000000u);
  EXPECT_EQ(LE32(b32, 52), 0x40000000u);
}

// Every integer value of a width survives read and write unchanged, and a
// file we wrote reads and writes back to the same sample bytes.
TEST(NativeAudioWriter, OpenAndSaveKeepsEverySample) {
  TestFolder folder(/*in_memory=*/true);
  struct Case {
    NativeAudioContainer container;
    uint16_t bits;
  } cases[] = {{NativeAudioContainer::Wav, 8},  {NativeAudioContainer::Wav, 16}, {NativeAudioContainer::Wav, 24},
               {NativeAudioContainer::Wav, 32}, {NativeAudioContainer::Aiff, 8}, {NativeAudioContainer::Aiff, 16},
               {NativeAudioContainer::Aiff, 24}, {NativeAudioContainer::Aiff, 32}};
  for (const Case& c : cases) {
    // Raw sample bytes: every 16-bit pattern for 8 and 16 bits, a spread
    // with both extremes for the wider widths.
    const uint32_t width = c.bits / 8u;
    Bytes raw;
    const uint32_t count = c.bits == 16 ? 65536 : 4096;
    uint64_t lcg = 12345;
    for (uint32_t i = 0; i < count; ++i) {
      uint64_t v = i;
      if (width > 2) {
        lcg = lcg * 6364136223846793005ull + 1442695040888963407ull;
        v = i < 4 ? (i % 2 == 0 ? ~uint64_t{0} >> 1 : uint64_t{1} << 63) >> (64 - c.bits) : lcg >> (64 - c.bits);
        if (i == 1) v = uint64_t{1} << (c.bits - 1);           // most negative
        if (i == 0) v = (uint64_t{1} << (c.bits - 1)) - 1;     // most positive
        if (c.bits == 32 && i >= 4) v &= ~uint64_t{0xFF};      // a float's 24-bit significand
      }
      for (uint32_t k = 0; k < width; ++k) raw.push_back(static_cast<uint8_t>(v >> (8 * k)));
    }
    const bool wav = c.container == NativeAudioContainer::Wav;
    if (!wav) {
      for (std::size_t s = 0; s < raw.size(); s += width) std::reverse(raw.begin() + s, raw.begin() + s + width);
    }
    Bytes source;
    if (wav) {
      Bytes chunks;
      testing::PutChunk(chunks, "fmt ", testing::WavFormat(1, 1, 48000, c.bits));
      testing::PutChunk(chunks, "data", raw);
      source = testing::Riff(chunks);
    } else {
      Bytes comm;
      testing::PutBE(comm, 1, 2);
      testing::PutBE(comm, count, 4);
      testing::PutBE(comm, c.bits, 2);
      uint8_t rate[10];
      EncodeExtendedSampleRate(48000, rate);
      comm.insert(comm.end(), rate, rate + 10);
      Bytes ssnd(8, 0);
      ssnd.insert(ssnd.end(), raw.begin(), raw.end());
      Bytes chunks;
      testing::PutChunk(chunks, "COMM", comm, true);
      testing::PutChunk(chunks, "SSND", ssnd, true);
      source = testing::Form("AIFF", chunks);
    }
    const auto first = folder.work() / (wav ? "src.wav" : "src.aif");
    testing::WriteFile(first, source);

    // Open and save twice; the second save must equal the first, and both
    // must hold the original sample bytes.
    auto resave = [&](const std::filesystem::path& from, const std::filesystem::path& to) {
      NativeAudioReader reader;
      EXPECT_TRUE(reader.Open(from)) << reader.LastError();
      std::vector<float> samples(reader.FrameCount() * reader.Format().channels);
      EXPECT_EQ(reader.ReadFrames(samples.data(), static_cast<uint32_t>(reader.FrameCount())), reader.FrameCount());
      return WriteAll(to, reader.Format(), samples, reader.PreservedChunks());
    };
    const Bytes once = resave(first, folder.work() / "once");
    const Bytes twice = resave(folder.work() / "once", folder.work() / "twice");
    const std::size_t data_start = wav ? 44 : 54;
    ASSERT_EQ(once.size(), data_start + raw.size()) << c.bits;
    EXPECT_TRUE(std::equal(raw.begin(), raw.end(), once.begin() + static_cast<std::ptrdiff_t>(data_start)))
        << (wav ? "WAV " : "AIFF ") << c.bits << " bits changed on save";
    EXPECT_EQ(once, twice);
  }
}

TEST(NativeAudioWriter, FrameLimitCountsHeaderAndChunks) {
  // 16-bit stereo WAV with a plain 44-byte header: the RIFF size (file - 8)
  // must stay below 2^32, so fewer frames fit than 0xFFFFFFFF / 4.
  EXPECT_EQ(NativeAudioFrameLimit(NativeAudioContainer::Wav, 44, 4), 1073741814u);
  // 8-bit mono: an odd sample count needs its pad byte too.
  EXPECT_EQ(NativeAudioFrameLimit(NativeAudioContainer::Wav, 44, 1), 0xFFFFFFFFu - 36u - 1u);
  EXPECT_EQ(NativeAudioFrameLimit(NativeAudioContainer::Wav, 45, 1), 0xFFFFFFFFu - 37u);
  // AIFF: 54 bytes of header, SSND size = bytes + 8.
  EXPECT_EQ(NativeAudioFrameLimit(NativeAudioContainer::Aiff, 54, 4), (0xFFFFFFFFu - 46u) / 4);
  // A header of 4 GiB leaves nothing.
  EXPECT_EQ(NativeAudioFrameLimit(NativeAudioContainer::Wav, 0xFFFFFFFFull + 8, 2), 0u);
  EXPECT_EQ(NativeAudioFrameLimit(NativeAudioContainer::Wav, 0xFFFFFFFFull + 9, 2), 0u);
  EXPECT_EQ(NativeAudioFrameLimit(NativeAudioContainer::Wav, 44, 0), 0u);

  TestFolder folder(/*in_memory=*/true);
  NativeAudioWriter writer;
  const std::vector<NativeAudioChunk> chunks = {Chunk("LIST", Bytes(1000, 1))};
  ASSERT_TRUE(writer.Open(folder.work() / "big.wav", Wav(2, 16), chunks));
  const float frame[2] = {0.1f, 0.2f};
  ASSERT_TRUE(writer.WriteFrames(frame, 1));
  const uint64_t limit = NativeAudioFrameLimit(NativeAudioContainer::Wav, 44 + 1008, 4);
  // The refusal comes before a single sample is read from the (too small) buffer.
  EXPECT_FALSE(writer.WriteFrames(frame, static_cast<uint32_t>(limit)));
  EXPECT_EQ(writer.LastError(), "The native audio file exceeds the 32-bit container limit.");
  EXPECT_EQ(writer.FramesWritten(), 1u);
  EXPECT_TRUE(writer.Finish());
  EXPECT_EQ(ReadFile(folder.work() / "big.wav").size(), 44u + 1008u + 4u);
}

TEST(NativeAudioWriter, WriteFramesEdgeCalls) {
  TestFolder folder(/*in_memory=*/true);
  NativeAudioWriter writer;
  const float s[2] = {0, 0};
  EXPECT_TRUE(writer.WriteFrames(nullptr, 0));
  EXPECT_FALSE(writer.WriteFrames(s, 1));
  EXPECT_EQ(writer.LastError(), "");
  ASSERT_TRUE(writer.Open(folder.work() / "e.wav", Wav(2, 16)));
  EXPECT_TRUE(writer.WriteFrames(nullptr, 0));
  EXPECT_FALSE(writer.WriteFrames(nullptr, 1));
  std::filesystem::path staged;
  EXPECT_FALSE(writer.FinishStaged(nullptr));
  EXPECT_EQ(writer.LastError(), "The native audio staging destination is missing.");
  ASSERT_TRUE(writer.FinishStaged(&staged));
  EXPECT_FALSE(writer.IsOpen());
  // The caller owns the staging file now: Close leaves it.
  writer.Close();
  EXPECT_TRUE(std::filesystem::exists(staged));
  EXPECT_FALSE(std::filesystem::exists(folder.work() / "e.wav"));
  EXPECT_EQ(ReadFile(staged).size(), 44u);
}

TEST(NativeAudioWriter, UnfinishedWriterLeavesNothingAndFinishKeepsBackup) {
  TestFolder folder(/*in_memory=*/true);
  const auto dest = folder.work() / "sub" / "dest.wav";
  const Bytes old_bytes = WriteAll(dest, Wav(1, 16), {0.25f});
  {
    NativeAudioWriter writer;
    ASSERT_TRUE(writer.Open(dest, Wav(1, 16)));
    const float s[3] = {0.5f, 0.5f, 0.5f};
    ASSERT_TRUE(writer.WriteFrames(s, 3));
  }
  EXPECT_EQ(platform::testing::Listing(folder.work() / "sub"), std::vector<std::string>{"dest.wav"});
  EXPECT_EQ(ReadFile(dest), old_bytes);

  const Bytes new_bytes = WriteAll(dest, Wav(1, 16), {-0.25f, 0.75f});
  EXPECT_EQ(ReadFile(dest), new_bytes);
  EXPECT_EQ(ReadFile(folder.work() / "sub" / "dest.wav.bak"), old_bytes);
}

TEST(NativeAudioWriter, FolderAndStagingFailures) {
  TestFolder folder(/*in_memory=*/true);
  testing::WriteFile(folder.work() / "plain", {1});
  NativeAudioWriter writer;
  EXPECT_FALSE(writer.Open(folder.work() / "plain" / "x.wav", Wav(1, 16)));
  EXPECT_EQ(writer.LastError(), "The audio output directory could not be created.");

  platform::testing::FaultyFileOps faulty;
  faulty.FailAt(platform::testing::Op::CreateExclusive, 1, EACCES);
  {
    platform::ScopedFileOpsOverride override(faulty);
    EXPECT_FALSE(writer.Open(folder.work() / "x.wav", Wav(1, 16)));
  }
  EXPECT_EQ(writer.LastError(), "The audio staging file could not be opened in " + folder.work().string() +
                                    ". The folder must exist and be writable.");
  EXPECT_TRUE(platform::testing::Listing(folder.work()) == std::vector<std::string>{"plain"});

  // A commit that cannot replace the destination leaves no staging file and
  // the previous destination as it was.
  const auto dest = folder.work() / "keep.wav";
  const Bytes old_bytes = WriteAll(dest, Wav(1, 16), {0.25f});
  platform::testing::FaultyFileOps failing_rename;
  failing_rename.FailAt(platform::testing::Op::Rename, 1, EIO, /*sticky=*/true);
  ASSERT_TRUE(writer.Open(dest, Wav(1, 16)));
  const float s[1] = {0.5f};
  ASSERT_TRUE(writer.WriteFrames(s, 1));
  {
    platform::ScopedFileOpsOverride override(failing_rename);
    EXPECT_FALSE(writer.Finish());
  }
  EXPECT_EQ(writer.LastError(), "The native audio file could not be committed.");
  writer.Close();
  EXPECT_EQ(ReadFile(dest), old_bytes);
  EXPECT_EQ(platform::testing::Listing(folder.work()),
            (std::vector<std::string>{"keep.wav", "keep.wav.bak", "plain"}));
}

}  // namespace
}  // namespace zo::audio
