#include "zo/audio/native_audio_reader.h"

#include <gtest/gtest.h>

#include <cmath>

#include "zo/audio/ieee_extended.h"
#include "zo/audio/tests/audio_test_support.h"
#include "zo/platform/tests/test_folder.h"

namespace zo::audio {
namespace {

using testing::Bytes;
using testing::Form;
using testing::PutBE;
using testing::PutChunk;
using testing::PutLE;
using testing::Riff;
using testing::WavFormat;
using platform::testing::TestFolder;

constexpr char kUnsupported[] = "The WAV or AIFF structure or sample format is unsupported.";

class NativeAudioReaderTest : public ::testing::Test {
 protected:
  // Writes the bytes and opens them; the reader keeps the result.
  bool Open(const Bytes& bytes) {
    const auto path = folder_.work() / ("f" + std::to_string(counter_++));
    testing::WriteFile(path, bytes);
    return reader_.Open(path);
  }
  std::vector<float> ReadAll() {
    std::vector<float> out(reader_.FrameCount() * reader_.Format().channels);
    EXPECT_EQ(reader_.ReadFrames(out.data(), static_cast<uint32_t>(reader_.FrameCount())), reader_.FrameCount());
    return out;
  }
  static Bytes Wav(const Bytes& fmt, const Bytes& data) {
    Bytes chunks;
    PutChunk(chunks, "fmt ", fmt);
    PutChunk(chunks, "data", data);
    return Riff(chunks);
  }
  static Bytes Comm(uint16_t channels, uint32_t frames, uint16_t bits, const char* compression = nullptr,
                    uint32_t rate = 44100) {
    Bytes c;
    PutBE(c, channels, 2);
    PutBE(c, frames, 4);
    PutBE(c, bits, 2);
    uint8_t r[10];
    EncodeExtendedSampleRate(rate, r);
    c.insert(c.end(), r, r + 10);
    if (compression != nullptr) testing::Put(c, std::string_view(compression, 4));
    return c;
  }
  static Bytes Aiff(const Bytes& comm, const Bytes& samples, const char* kind = "AIFF") {
    Bytes ssnd(8, 0);
    ssnd.insert(ssnd.end(), samples.begin(), samples.end());
    Bytes chunks;
    PutChunk(chunks, "COMM", comm, true);
    PutChunk(chunks, "SSND", ssnd, true);
    return Form(kind, chunks);
  }

  TestFolder folder_{/*in_memory=*/true};
  NativeAudioReader reader_;
  int counter_ = 0;
};

TEST_F(NativeAudioReaderTest, ShortAndMissingFiles) {
  EXPECT_FALSE(reader_.Open(folder_.work() / "missing.wav"));
  EXPECT_EQ(reader_.LastError(), "The native audio file is missing or too short.");
  EXPECT_FALSE(Open(Bytes(11, 'R')));
  EXPECT_EQ(reader_.LastError(), "The native audio file is missing or too short.");
  EXPECT_FALSE(reader_.Open(folder_.work()));  // a folder is not a file
  EXPECT_EQ(reader_.LastError(), "The native audio file is missing or too short.");
  EXPECT_FALSE(Open(Riff({})));
  EXPECT_EQ(reader_.LastError(), kUnsupported);
  EXPECT_FALSE(reader_.IsOpen());
}

TEST_F(NativeAudioReaderTest, StructureChecks) {
  const Bytes fmt16 = WavFormat(1, 2, 48000, 16);
  Bytes fmt_bad_align = fmt16;
  fmt_bad_align[12] = 3;
  Bytes fmt_adpcm = fmt16;
  fmt_adpcm[0] = 2;
  Bytes ext18 = WavFormat(0xFFFE, 1, 48000, 32);
  ext18.resize(18, 0);
  struct Case {
    const char* name;
    Bytes file;
  } cases[] = {
      {"data not a multiple of the frame size", Wav(fmt16, Bytes(10, 0))},
      {"block align disagrees", Wav(fmt_bad_align, Bytes(8, 0))},
      {"other format tag", Wav(fmt_adpcm, Bytes(8, 0))},
      {"extensible tag in a short fmt", Wav(ext18, Bytes(8, 0))},
      {"12-bit integer", Wav(WavFormat(1, 1, 48000, 12), Bytes(8, 0))},
      {"16-bit float", Wav(WavFormat(3, 1, 48000, 16), Bytes(8, 0))},
      {"no channels", Wav(WavFormat(1, 0, 48000, 16), Bytes(8, 0))},
      {"65 channels", Wav(WavFormat(1, 65, 48000, 8), Bytes(65, 0))},
      {"rate 768001", Wav(WavFormat(1, 1, 768001, 16), Bytes(8, 0))},
      {"fmt of 15 bytes", Wav(Bytes(fmt16.begin(), fmt16.end() - 1), Bytes(8, 0))},
      {"RF64", [&] { Bytes b = Wav(fmt16, Bytes(8, 0)); b[0] = 'R', b[1] = 'F', b[2] = '6', b[3] = '4'; return b; }()},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(Open(c.file)) << c.name;
    EXPECT_EQ(reader_.LastError(), kUnsupported) << c.name;
  }
  Bytes only_fmt;
  PutChunk(only_fmt, "fmt ", fmt16);
  EXPECT_FALSE(Open(Riff(only_fmt)));
  Bytes big_fmt = fmt16;
  big_fmt.resize(4097, 0);
  EXPECT_FALSE(Open(Wav(big_fmt, Bytes(8, 0))));
}

TEST_F(NativeAudioReaderTest, ExtensibleFloatAndChunkOrder) {
  Bytes ext = WavFormat(0xFFFE, 1, 48000, 32);
  PutLE(ext, 22, 2);
  PutLE(ext, 32, 2);
  PutLE(ext, 4, 4);
  PutLE(ext, 3, 2);  // sub-format: IEEE float
  ext.resize(40, 0);
  Bytes samples;
  PutLE(samples, 0x3F000000, 4);  // 0.5f
  // "data" before "fmt " is fine.
  Bytes chunks;
  PutChunk(chunks, "data", samples);
  PutChunk(chunks, "fmt ", ext);
  ASSERT_TRUE(Open(Riff(chunks))) << reader_.LastError();
  EXPECT_EQ(reader_.Format().encoding, NativeAudioSampleEncoding::Float);
  EXPECT_EQ(reader_.Format().bitsPerSample, 32);
  EXPECT_EQ(ReadAll(), std::vector<float>{0.5f});
}

TEST_F(NativeAudioReaderTest, PreservedChunksAndPadBytes) {
  Bytes chunks;
  PutChunk(chunks, "fmt ", WavFormat(1, 1, 8000, 8));
  PutChunk(chunks, "LIST", {'a', 'b', 'c'});  // odd: pad byte follows
  PutChunk(chunks, "ds64", Bytes(28, 0));
  PutChunk(chunks, "data", {1, 2});
  PutChunk(chunks, "data", {128, 255, 0});  // a later data chunk replaces the earlier
  PutChunk(chunks, "JUNK", {});
  ASSERT_TRUE(Open(Riff(chunks))) << reader_.LastError();
  ASSERT_EQ(reader_.PreservedChunks().size(), 2u);
  EXPECT_EQ(std::string(reader_.PreservedChunks()[0].id.data(), 4), "LIST");
  EXPECT_EQ(reader_.PreservedChunks()[0].data, (Bytes{'a', 'b', 'c'}));
  EXPECT_EQ(std::string(reader_.PreservedChunks()[1].id.data(), 4), "JUNK");
  EXPECT_EQ(reader_.FrameCount(), 3u);
  EXPECT_EQ(ReadAll(), (std::vector<float>{0.0f, 0.9921875f, -1.0f}));

  // The same structure cut just before the last chunk's pad byte.
  Bytes cut;
  PutChunk(cut, "fmt ", WavFormat(1, 1, 8000, 8));
  PutChunk(cut, "data", {1, 2});
  PutChunk(cut, "LIST", {'a', 'b', 'c'}, false, std::nullopt, /*pad=*/false);
  EXPECT_FALSE(Open(Riff(cut)));
  cut.push_back(0);
  EXPECT_TRUE(Open(Riff(cut)));

  // Sound data that ends the file may lack its pad byte (as sox writes
  // odd-sized AIFF); anywhere else it may not.
  Bytes wav_tail;
  PutChunk(wav_tail, "fmt ", WavFormat(1, 1, 8000, 8));
  PutChunk(wav_tail, "data", {1, 2, 3}, false, std::nullopt, /*pad=*/false);
  ASSERT_TRUE(Open(Riff(wav_tail)));
  EXPECT_EQ(reader_.FrameCount(), 3u);
  Bytes ssnd = {0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3};
  Bytes aiff_tail;
  PutChunk(aiff_tail, "COMM", Comm(1, 3, 8), true);
  PutChunk(aiff_tail, "SSND", ssnd, true, std::nullopt, /*pad=*/false);
  ASSERT_TRUE(Open(Form("AIFF", aiff_tail)));
  EXPECT_EQ(reader_.FrameCount(), 3u);
  Bytes inner;
  PutChunk(inner, "SSND", ssnd, true, std::nullopt, /*pad=*/false);
  PutChunk(inner, "COMM", Comm(1, 3, 8), true);
  EXPECT_FALSE(Open(Form("AIFF", inner)));
}

TEST_F(NativeAudioReaderTest, HostileSizes) {
  const Bytes fmt16 = WavFormat(1, 1, 48000, 16);
  struct Case {
    const char* name;
    Bytes file;
  } cases[] = {
      {"unfinished recording", [&] {
         Bytes c;
         PutChunk(c, "fmt ", fmt16);
         PutChunk(c, "data", Bytes(64, 0), false, 0xFFFFFFFFu);
         return Riff(c);
       }()},
      {"chunk larger than the file", [&] {
         Bytes c;
         PutChunk(c, "fmt ", fmt16);
         PutChunk(c, "data", Bytes(4, 0));
         PutChunk(c, "LIST", Bytes(4, 0), false, 0x7FFFFFF0u);
         return Riff(c);
       }()},
      {"fmt larger than the file", [&] {
         Bytes c;
         PutChunk(c, "fmt ", fmt16, false, 4000);
         return Riff(c);
       }()},
      {"SSND offset past its chunk", [&] {
         Bytes ssnd;
         PutBE(ssnd, 100, 4);
         PutBE(ssnd, 0, 4);
         ssnd.resize(20, 0);
         Bytes c;
         PutChunk(c, "COMM", Comm(1, 0, 16), true);
         PutChunk(c, "SSND", ssnd, true);
         return Form("AIFF", c);
       }()},
      {"SSND of 7 bytes", [&] {
         Bytes c;
         PutChunk(c, "COMM", Comm(1, 0, 16), true);
         PutChunk(c, "SSND", Bytes(7, 0), true);
         return Form("AIFF", c);
       }()},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(Open(c.file)) << c.name;
    EXPECT_EQ(reader_.LastError(), kUnsupported) << c.name;
  }
  // Trailing bytes too few for another header end the walk.
  Bytes tail = Wav(fmt16, Bytes(4, 0));
  tail.insert(tail.end(), {1, 2, 3, 4, 5, 6, 7});
  EXPECT_TRUE(Open(tail));
}

TEST_F(NativeAudioReaderTest, PreservedChunksAreBounded) {
  Bytes chunks;
  PutChunk(chunks, "fmt ", WavFormat(1, 1, 48000, 8));
  PutChunk(chunks, "data", {128});
  for (std::size_t i = 0; i < kMaxPreservedChunks + 10; ++i) PutChunk(chunks, "note", {static_cast<uint8_t>(i)});
  ASSERT_TRUE(Open(Riff(chunks)));
  EXPECT_EQ(reader_.PreservedChunks().size(), kMaxPreservedChunks);

  // Bytes: a chunk that would pass the budget is skipped, a later small one kept.
  Bytes big;
  PutChunk(big, "fmt ", WavFormat(1, 1, 48000, 8));
  PutChunk(big, "aaaa", Bytes(kMaxPreservedChunkBytes - 10, 1));
  PutChunk(big, "bbbb", Bytes(11, 2));
  PutChunk(big, "cccc", Bytes(10, 3));
  PutChunk(big, "data", {128});
  ASSERT_TRUE(Open(Riff(big)));
  ASSERT_EQ(reader_.PreservedChunks().size(), 2u);
  EXPECT_EQ(std::string(reader_.PreservedChunks()[1].id.data(), 4), "cccc");
}

TEST_F(NativeAudioReaderTest, IntegerConversions) {
  Bytes s24;
  for (uint32_t v : {0x800000u, 0x7FFFFFu, 0x000001u, 0xFFFFFFu}) PutLE(s24, v, 3);
  ASSERT_TRUE(Open(Wav(WavFormat(1, 1, 48000, 24), s24)));
  EXPECT_EQ(ReadAll(), (std::vector<float>{-1.0f, 8388607.0f / 8388608.0f, 1.0f / 8388608.0f, -1.0f / 8388608.0f}));

  Bytes s16;
  for (uint32_t v : {0x8000u, 0x7FFFu, 0x4000u}) PutLE(s16, v, 2);
  ASSERT_TRUE(Open(Wav(WavFormat(1, 1, 48000, 16), s16)));
  EXPECT_EQ(ReadAll(), (std::vector<float>{-1.0f, 32767.0f / 32768.0f, 0.5f}));

  Bytes s32;
  for (uint32_t v : {0x80000000u, 0x40000000u}) PutLE(s32, v, 4);
  ASSERT_TRUE(Open(Wav(WavFormat(1, 1, 48000, 32), s32)));
  EXPECT_EQ(ReadAll(), (std::vector<float>{-1.0f, 0.5f}));

  Bytes f64;
  PutLE(f64, 0x3FD5555555555555ull, 8);  // 1/3
  ASSERT_TRUE(Open(Wav(WavFormat(3, 1, 48000, 64), f64)));
  EXPECT_EQ(ReadAll(), std::vector<float>{1.0f / 3.0f});
}

TEST_F(NativeAudioReaderTest, AiffVariants) {
  Bytes be16;
  PutBE(be16, 0x4000, 2);
  PutBE(be16, 0xC000, 2);
  ASSERT_TRUE(Open(Aiff(Comm(2, 0, 16), be16))) << reader_.LastError();
  EXPECT_EQ(reader_.Format().container, NativeAudioContainer::Aiff);
  EXPECT_EQ(reader_.Format().sampleRate, 44100u);
  EXPECT_EQ(reader_.FrameCount(), 1u);  // 0 in COMM: taken from SSND
  EXPECT_EQ(ReadAll(), (std::vector<float>{0.5f, -0.5f}));

  EXPECT_FALSE(Open(Aiff(Comm(2, 2, 16), be16)));  // COMM disagrees with SSND

  Bytes le16;
  PutLE(le16, 0x4000, 2);
  ASSERT_TRUE(Open(Aiff(Comm(1, 1, 16, "sowt"), le16, "AIFC")));
  EXPECT_EQ(ReadAll(), std::vector<float>{0.5f});
  ASSERT_TRUE(Open(Aiff(Comm(1, 2, 16, "twos"), be16, "AIFC")));
  EXPECT_EQ(ReadAll(), (std::vector<float>{0.5f, -0.5f}));

  Bytes bef;
  PutBE(bef, 0xBF400000u, 4);  // -0.75f
  ASSERT_TRUE(Open(Aiff(Comm(1, 1, 16 /* ignored */, "fl32"), bef, "AIFC")));
  EXPECT_EQ(reader_.Format().encoding, NativeAudioSampleEncoding::Float);
  EXPECT_EQ(reader_.Format().bitsPerSample, 32);
  EXPECT_EQ(ReadAll(), std::vector<float>{-0.75f});
  Bytes bed;
  PutBE(bed, 0x3FE8000000000000ull, 8);  // 0.75
  ASSERT_TRUE(Open(Aiff(Comm(1, 1, 0, "FL64"), bed, "AIFC")));
  EXPECT_EQ(ReadAll(), std::vector<float>{0.75f});

  EXPECT_FALSE(Open(Aiff(Comm(1, 1, 16, "ulaw"), be16, "AIFC")));
  EXPECT_FALSE(Open(Aiff(Comm(1, 1, 16), be16, "AIFC")));  // AIFF-C needs a 22-byte COMM

  Bytes s8 = {0x80, 0x7F, 0x00};
  ASSERT_TRUE(Open(Aiff(Comm(1, 3, 8), s8)));
  EXPECT_EQ(ReadAll(), (std::vector<float>{-1.0f, 127.0f / 128.0f, 0.0f}));

  // FVER is dropped, other chunks are kept.
  Bytes chunks;
  PutChunk(chunks, "FVER", {0xA2, 0x80, 0x51, 0x40}, true);
  PutChunk(chunks, "COMM", Comm(1, 0, 8, "NONE"), true);
  PutChunk(chunks, "NAME", {'x'}, true);
  PutChunk(chunks, "SSND", {0, 0, 0, 0, 0, 0, 0, 0, 5}, true);
  ASSERT_TRUE(Open(Form("AIFC", chunks)));
  ASSERT_EQ(reader_.PreservedChunks().size(), 1u);
  EXPECT_EQ(reader_.PreservedChunks()[0].data, Bytes{'x'});
}

TEST(ExtendedSampleRate, Decode) {
  auto bytes = [](uint16_t exponent, uint64_t mantissa) {
    Bytes b;
    PutBE(b, exponent, 2);
    PutBE(b, mantissa, 8);
    return b;
  };
  // 44100.4 = 0xAC44 66666... at exponent 16383 + 15.
  const uint64_t m44100_4 = (0xAC44ull << 48) | (0x6666ull << 32) | 0x66666666ull;
  const uint64_t m44100_5 = (0xAC44ull << 48) | (0x8000ull << 32);
  struct Case {
    Bytes b;
    std::optional<uint32_t> rate;
  } cases[] = {
      {bytes(16383 + 15, m44100_4), 44100},
      {bytes(16383 + 15, m44100_5), 44101},
      {bytes(16383 - 1, 1ull << 63), std::nullopt},         // 0.5
      {bytes(16383, 1ull << 63), 1},                        // 1
      {bytes(16383 + 19, 768000ull << 44), 768000},
      {bytes(16383 + 19, (768000ull << 44) | 1), std::nullopt},  // just above
      {bytes(0x7FFF, 1ull << 63), std::nullopt},            // infinity
      {bytes(0, 0), std::nullopt},
      {bytes(0x8000 | (16383 + 15), m44100_4), std::nullopt},  // negative
      {bytes(16383 + 80, 1ull << 63), std::nullopt},        // 2^80
      {bytes(16446, 48000), 48000},                         // unnormalised mantissa
      {bytes(16446 + 4, 48000), 768000},
      {bytes(16446 + 5, 48000), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeExtendedSampleRate(c.b.data()), c.rate);
}

TEST_F(NativeAudioReaderTest, ReadingAndSeeking) {
  Bytes data;
  for (int i = 0; i < 1000; ++i) PutLE(data, static_cast<uint16_t>(i), 2);
  ASSERT_TRUE(Open(Wav(WavFormat(1, 1, 48000, 16), data)));
  std::vector<float> out(1000);
  ASSERT_TRUE(reader_.SeekFrame(700));
  EXPECT_EQ(reader_.ReadFrames(out.data(), 1000), 300u);
  EXPECT_EQ(out[0], 700.0f / 32768.0f);
  EXPECT_EQ(reader_.ReadFrames(out.data(), 1000), 0u);
  EXPECT_TRUE(reader_.SeekFrame(1000));
  EXPECT_EQ(reader_.ReadFrames(out.data(), 1), 0u);
  EXPECT_FALSE(reader_.SeekFrame(1001));
  EXPECT_TRUE(reader_.SeekFrame(2));
  EXPECT_EQ(reader_.ReadFrames(nullptr, 1), 0u);
  EXPECT_EQ(reader_.ReadFrames(out.data(), 0), 0u);
  EXPECT_EQ(reader_.ReadFrames(out.data(), 1), 1u);
  EXPECT_EQ(out[0], 2.0f / 32768.0f);

  reader_.Close();
  EXPECT_FALSE(reader_.IsOpen());
  EXPECT_EQ(reader_.FrameCount(), 0u);
  EXPECT_FALSE(reader_.SeekFrame(0));
  EXPECT_EQ(reader_.ReadFrames(out.data(), 1), 0u);
}

TEST_F(NativeAudioReaderTest, FileShrunkUnderTheReader) {
  Bytes data(4000, 0);
  const Bytes file = Wav(WavFormat(1, 1, 48000, 16), data);
  const auto path = folder_.work() / "shrinks.wav";
  testing::WriteFile(path, file);
  ASSERT_TRUE(reader_.Open(path));
  std::filesystem::resize_file(path, 44 + 100);
  std::vector<float> out(2000);
  EXPECT_EQ(reader_.ReadFrames(out.data(), 2000), 0u);  // short read: nothing, position kept
  EXPECT_EQ(reader_.ReadFrames(out.data(), 10), 0u);    // stays failed until a seek
  ASSERT_TRUE(reader_.SeekFrame(0));
  EXPECT_EQ(reader_.ReadFrames(out.data(), 10), 10u);
}

}  // namespace
}  // namespace zo::audio
