#include "zo/ui/image_file.h"

#include <gtest/gtest.h>
#include <lcms2.h>
#include <png.h>
#include <turbojpeg.h>

#include <cerrno>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "zo/platform/tests/faulty_file_ops.h"
#include "zo/platform/tests/test_folder.h"

namespace zo::ui {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

// ---- Fixture makers: files written by the libraries themselves ----

struct PngSpec {
  int width = 1;
  int height = 1;
  int bitDepth = 8;
  int colorType = PNG_COLOR_TYPE_RGBA;
  bool interlaced = false;
  Bytes samples;  // rows as PNG stores them (16-bit samples big-endian)
  std::vector<png_color> palette;
  Bytes paletteAlpha;
  Bytes icc;
  png_fixed_point gamma = 0;  // gAMA; 0 for none
  int rowsToWrite = -1;       // fewer than height: stop after these (a cut-off file)
  bool storedOnly = false;    // no compression, so rows reach the file at once
};

void AppendToString(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}
void FlushNothing(png_structp) {}

// Only trivially destructible locals here: libpng leaves by longjmp.
bool WritePngRaw(const PngSpec* spec, png_bytepp rows, Bytes* out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, out, AppendToString, FlushNothing);
  if (spec->storedOnly) png_set_compression_level(png, 0);
  png_set_IHDR(png, info, spec->width, spec->height, spec->bitDepth, spec->colorType,
               spec->interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (!spec->palette.empty())
    png_set_PLTE(png, info, spec->palette.data(), static_cast<int>(spec->palette.size()));
  if (!spec->paletteAlpha.empty()) {
    png_set_tRNS(png, info, const_cast<png_bytep>(spec->paletteAlpha.data()),
                 static_cast<int>(spec->paletteAlpha.size()), nullptr);
  }
  if (!spec->icc.empty()) {
    png_set_iCCP(png, info, "test", PNG_COMPRESSION_TYPE_BASE, spec->icc.data(),
                 static_cast<png_uint_32>(spec->icc.size()));
  }
  if (spec->gamma != 0) png_set_gAMA_fixed(png, info, spec->gamma);
  png_write_info(png, info);
  if (spec->rowsToWrite >= 0) {
    for (int y = 0; y < spec->rowsToWrite; ++y) png_write_row(png, rows[y]);
  } else {
    png_write_image(png, rows);
    png_write_end(png, info);
  }
  png_destroy_write_struct(&png, &info);
  return true;
}

Bytes MakePng(const PngSpec& spec) {
  const std::size_t rowBytes = spec.samples.size() / static_cast<std::size_t>(spec.height);
  std::vector<png_bytep> rows(spec.height);
  for (int y = 0; y < spec.height; ++y) rows[y] = const_cast<png_bytep>(spec.samples.data()) + y * rowBytes;
  Bytes out;
  EXPECT_TRUE(WritePngRaw(&spec, rows.data(), &out));
  return out;
}

Bytes MakeJpeg(const Bytes& pixels, int width, int height, int pixelFormat, int subsampling = TJSAMP_444) {
  tjhandle handle = tjInitCompress();
  unsigned char* jpeg = nullptr;
  unsigned long size = 0;
  EXPECT_EQ(tjCompress2(handle, pixels.data(), width, 0, height, pixelFormat, &jpeg, &size, subsampling, 100,
                        TJFLAG_ACCURATEDCT),
            0);
  Bytes out(jpeg, jpeg + size);
  tjFree(jpeg);
  tjDestroy(handle);
  return out;
}

// Inserts the profile after SOI as APP2 segments of at most `pieceSize` bytes.
Bytes WithIccSegments(const Bytes& jpeg, const Bytes& profile, std::size_t pieceSize) {
  const std::size_t count = (profile.size() + pieceSize - 1) / pieceSize;
  Bytes out(jpeg.begin(), jpeg.begin() + 2);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t begin = i * pieceSize;
    const std::size_t n = std::min(pieceSize, profile.size() - begin);
    const std::size_t length = 2 + 14 + n;
    const unsigned char header[] = {0xFF, 0xE2, static_cast<unsigned char>(length >> 8),
                                    static_cast<unsigned char>(length & 0xFF)};
    out.insert(out.end(), header, header + 4);
    const char tag[] = "ICC_PROFILE";
    out.insert(out.end(), tag, tag + 12);
    out.push_back(static_cast<unsigned char>(i + 1));
    out.push_back(static_cast<unsigned char>(count));
    out.insert(out.end(), profile.begin() + begin, profile.begin() + begin + n);
  }
  out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
  return out;
}

Bytes SaveProfile(cmsHPROFILE profile) {
  cmsUInt32Number size = 0;
  cmsSaveProfileToMem(profile, nullptr, &size);
  Bytes bytes(size);
  cmsSaveProfileToMem(profile, bytes.data(), &size);
  cmsCloseProfile(profile);
  return bytes;
}

// sRGB primaries and white with linear tone curves: a linear 128 is sRGB 188.
Bytes LinearRgbProfile() {
  cmsCIExyY white = {0.3127, 0.3290, 1.0};
  cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};
  cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
  cmsToneCurve* curves[3] = {linear, linear, linear};
  Bytes bytes = SaveProfile(cmsCreateRGBProfile(&white, &primaries, curves));
  cmsFreeToneCurve(linear);
  return bytes;
}

// Display P3 primaries with a 2.2 gamma.
Bytes P3LikeProfile() {
  cmsCIExyY white = {0.3127, 0.3290, 1.0};
  cmsCIExyYTRIPLE primaries = {{0.680, 0.320, 1.0}, {0.265, 0.690, 1.0}, {0.150, 0.060, 1.0}};
  cmsToneCurve* curve = cmsBuildGamma(nullptr, 2.2);
  cmsToneCurve* curves[3] = {curve, curve, curve};
  Bytes bytes = SaveProfile(cmsCreateRGBProfile(&white, &primaries, curves));
  cmsFreeToneCurve(curve);
  return bytes;
}

Bytes LinearGrayProfile() {
  cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
  Bytes bytes = SaveProfile(cmsCreateGrayProfile(cmsD50_xyY(), linear));
  cmsFreeToneCurve(linear);
  return bytes;
}

// A CMYK input profile that sends every ink combination to one Lab colour:
// a decoder that used it shows that colour everywhere.
Bytes ConstantCmykProfile(const cmsCIELab& colour) {
  cmsHPROFILE profile = cmsCreateProfilePlaceholder(nullptr);
  cmsSetProfileVersion(profile, 4.3);
  cmsSetDeviceClass(profile, cmsSigInputClass);
  cmsSetColorSpace(profile, cmsSigCmykData);
  cmsSetPCS(profile, cmsSigLabData);
  cmsUInt16Number encoded[3];
  cmsFloat2LabEncoded(encoded, &colour);
  std::vector<cmsUInt16Number> table;
  for (int i = 0; i < 16; ++i) table.insert(table.end(), encoded, encoded + 3);
  cmsPipeline* pipeline = cmsPipelineAlloc(nullptr, 4, 3);
  // Curves around the table: the A-CLUT-B layout the lutAtoB tag stores.
  cmsPipelineInsertStage(pipeline, cmsAT_END, cmsStageAllocToneCurves(nullptr, 4, nullptr));
  cmsPipelineInsertStage(pipeline, cmsAT_END, cmsStageAllocCLut16bit(nullptr, 2, 4, 3, table.data()));
  cmsPipelineInsertStage(pipeline, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, nullptr));
  cmsWriteTag(profile, cmsSigAToB0Tag, pipeline);
  cmsPipelineFree(pipeline);
  return SaveProfile(profile);
}

DecodedImage Decode(const Bytes& bytes) { return DecodeImageBytes(bytes.data(), bytes.size()); }

// A pixel as written in the header: B, G, R, A in memory.
std::uint32_t Bgra(unsigned b, unsigned g, unsigned r, unsigned a) {
  return (std::uint32_t{a} << 24) | (r << 16) | (g << 8) | b;
}

unsigned Channel(std::uint32_t pixel, int index) { return (pixel >> (8 * index)) & 0xFFu; }

void ExpectNear(std::uint32_t actual, std::uint32_t expected, int tolerance, const std::string& what) {
  for (int c = 0; c < 4; ++c) {
    EXPECT_NEAR(static_cast<int>(Channel(actual, c)), static_cast<int>(Channel(expected, c)), tolerance)
        << what << ", channel "
        << "BGRA"[c];
  }
}

bool IsEmpty(const DecodedImage& image) {
  return image.pixels.empty() && image.width == 0 && image.height == 0;
}

class PixelLimitGuard {
 public:
  ~PixelLimitGuard() { SetImagePixelLimit(kDefaultImagePixelLimit); }
};

// ---- Decoding ----

TEST(ImageFileDecodeTest, PngVariantsExpandToPremultipliedBgra) {
  struct Case {
    const char* name;
    PngSpec spec;
    std::vector<std::uint32_t> expected;
  };
  PngSpec rgba;
  rgba.width = 3;
  rgba.samples = {255, 0, 0, 128, /**/ 0, 0, 255, 255, /**/ 10, 20, 30, 0};
  PngSpec rgb16;
  rgb16.width = 2;
  rgb16.bitDepth = 16;
  rgb16.colorType = PNG_COLOR_TYPE_RGB;
  // 0x12F0 scales to 19 (dropping the low byte would give 18).
  rgb16.samples = {0xFF, 0xFF, 0x80, 0x80, 0x00, 0x00, /**/ 0x12, 0xF0, 0x01, 0x01, 0x00, 0x00};
  PngSpec palette;
  palette.width = 3;
  palette.colorType = PNG_COLOR_TYPE_PALETTE;
  palette.palette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  palette.paletteAlpha = {255, 128, 0};
  palette.samples = {0, 1, 2};
  PngSpec grayAlpha;
  grayAlpha.width = 2;
  grayAlpha.colorType = PNG_COLOR_TYPE_GRAY_ALPHA;
  grayAlpha.samples = {200, 255, /**/ 200, 51};
  PngSpec gray1;
  gray1.width = 8;
  gray1.bitDepth = 1;
  gray1.colorType = PNG_COLOR_TYPE_GRAY;
  gray1.samples = {0xA0};  // 1 0 1 0 0 0 0 0
  PngSpec gray16Alpha;
  gray16Alpha.bitDepth = 16;
  gray16Alpha.colorType = PNG_COLOR_TYPE_GRAY_ALPHA;
  gray16Alpha.samples = {0xFF, 0xFF, 0x80, 0x80};
  PngSpec linearGamma;  // a linear file: 128 is sRGB-ish 186
  linearGamma.colorType = PNG_COLOR_TYPE_RGB;
  linearGamma.samples = {128, 128, 128};
  linearGamma.gamma = PNG_FP_1;

  const Case cases[] = {
      {"rgba", rgba, {Bgra(0, 0, 128, 128), Bgra(255, 0, 0, 255), 0}},
      {"rgb16", rgb16, {Bgra(0, 128, 255, 255), Bgra(0, 1, 19, 255)}},
      {"palette+tRNS", palette, {Bgra(0, 0, 255, 255), Bgra(0, 128, 0, 128), 0}},
      {"gray+alpha", grayAlpha, {Bgra(200, 200, 200, 255), Bgra(40, 40, 40, 51)}},
      {"gray 1-bit",
       gray1,
       {Bgra(255, 255, 255, 255), Bgra(0, 0, 0, 255), Bgra(255, 255, 255, 255), Bgra(0, 0, 0, 255),
        Bgra(0, 0, 0, 255), Bgra(0, 0, 0, 255), Bgra(0, 0, 0, 255), Bgra(0, 0, 0, 255)}},
      {"gray16+alpha", gray16Alpha, {Bgra(128, 128, 128, 128)}},
      {"gAMA 1.0", linearGamma, {Bgra(186, 186, 186, 255)}},
  };
  for (const Case& c : cases) {
    const DecodedImage image = Decode(MakePng(c.spec));
    ASSERT_EQ(image.width, c.spec.width) << c.name;
    ASSERT_EQ(image.height, c.spec.height) << c.name;
    ASSERT_EQ(image.pixels.size(), c.expected.size()) << c.name;
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
      ExpectNear(image.pixels[i], c.expected[i], 1, std::string(c.name) + " pixel " + std::to_string(i));
    }
  }
}

TEST(ImageFileDecodeTest, InterlacedPngIsReadWhole) {
  PngSpec spec;
  spec.width = 11;
  spec.height = 9;
  spec.interlaced = true;
  for (int y = 0; y < spec.height; ++y) {
    for (int x = 0; x < spec.width; ++x) {
      const unsigned char sample[] = {static_cast<unsigned char>(x * 20), static_cast<unsigned char>(y * 25),
                                      static_cast<unsigned char>(x + y), 255};
      spec.samples.insert(spec.samples.end(), sample, sample + 4);
    }
  }
  const DecodedImage image = Decode(MakePng(spec));
  ASSERT_EQ(image.width, 11);
  ASSERT_EQ(image.height, 9);
  for (int y = 0; y < 9; ++y) {
    for (int x = 0; x < 11; ++x) {
      EXPECT_EQ(image.pixels[y * 11 + x], Bgra(x + y, y * 25, x * 20, 255)) << x << "," << y;
    }
  }
}

TEST(ImageFileDecodeTest, EmbeddedProfilesAreConvertedToSrgb) {
  // The linear profile turns 128 into 188; gAMA 1.0 beside it must not be
  // applied a second time (that would give about 225).
  PngSpec rgb;
  rgb.colorType = PNG_COLOR_TYPE_RGB;
  rgb.samples = {128, 128, 128};
  rgb.icc = LinearRgbProfile();
  rgb.gamma = PNG_FP_1;
  ExpectNear(Decode(MakePng(rgb)).pixels.at(0), Bgra(188, 188, 188, 255), 2, "PNG linear RGB profile");

  // Alpha is kept through the conversion, then premultiplied.
  PngSpec rgba;
  rgba.samples = {128, 128, 128, 102};
  rgba.icc = LinearRgbProfile();
  ExpectNear(Decode(MakePng(rgba)).pixels.at(0), Bgra(75, 75, 75, 102), 2, "PNG profile with alpha");

  PngSpec gray;
  gray.colorType = PNG_COLOR_TYPE_GRAY;
  gray.samples = {128};
  gray.icc = LinearGrayProfile();
  ExpectNear(Decode(MakePng(gray)).pixels.at(0), Bgra(188, 188, 188, 255), 2, "PNG linear grey profile");

  // Display P3 green lies outside sRGB: red and blue clip to 0.
  PngSpec p3;
  p3.colorType = PNG_COLOR_TYPE_RGB;
  p3.samples = {0, 255, 0};
  p3.icc = P3LikeProfile();
  ExpectNear(Decode(MakePng(p3)).pixels.at(0), Bgra(0, 255, 0, 255), 2, "P3 green");
  PngSpec p3Red = p3;
  p3Red.samples = {200, 100, 50};
  const std::uint32_t converted = Decode(MakePng(p3Red)).pixels.at(0);
  EXPECT_GT(Channel(converted, 2), 200u) << "P3 red is more saturated than sRGB red";

  // JPEG: the profile split over two APP2 segments.
  Bytes bgrx(16 * 16 * 4, 128);
  const Bytes linear = LinearRgbProfile();
  const Bytes tagged = WithIccSegments(MakeJpeg(bgrx, 16, 16, TJPF_BGRX), linear, linear.size() / 2 + 1);
  const DecodedImage jpeg = Decode(tagged);
  ASSERT_EQ(jpeg.width, 16);
  ExpectNear(jpeg.pixels[8 * 16 + 8], Bgra(188, 188, 188, 255), 3, "JPEG APP2 profile");

  // A damaged profile (a piece missing) is ignored: the file reads as sRGB.
  Bytes damaged = WithIccSegments(MakeJpeg(bgrx, 16, 16, TJPF_BGRX), linear, linear.size() / 3 + 1);
  const std::size_t secondPiece = 2 + 4 + 14 + linear.size() / 3 + 1;
  damaged[secondPiece + 4 + 12] = 7;  // sequence number beyond the count
  ExpectNear(Decode(damaged).pixels.at(8 * 16 + 8), Bgra(128, 128, 128, 255), 2, "damaged profile");
}

TEST(ImageFileDecodeTest, JpegChannelOrderGreyAndCmyk) {
  // Two 8 x 8 blocks so that each colour is flat within its block.
  Bytes bgrx;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 16; ++x) {
      const unsigned char px[] = {static_cast<unsigned char>(x < 8 ? 255 : 0), 0,
                                  static_cast<unsigned char>(x < 8 ? 0 : 255), 0};
      bgrx.insert(bgrx.end(), px, px + 4);
    }
  }
  const DecodedImage colour = Decode(MakeJpeg(bgrx, 16, 8, TJPF_BGRX));
  ASSERT_EQ(colour.width, 16);
  ASSERT_EQ(colour.height, 8);
  ExpectNear(colour.pixels[4 * 16 + 3], Bgra(255, 0, 0, 255), 3, "blue");
  ExpectNear(colour.pixels[4 * 16 + 12], Bgra(0, 0, 255, 255), 3, "red");

  const DecodedImage grey = Decode(MakeJpeg(Bytes(64, 90), 8, 8, TJPF_GRAY, TJSAMP_GRAY));
  ASSERT_EQ(grey.width, 8);
  ExpectNear(grey.pixels[27], Bgra(90, 90, 90, 255), 1, "grey");

  // Inverted CMYK (255 = no ink): C=255 M=0 Y=255 K=255 is magenta, and K at
  // half ink is mid grey. TurboJPEG stores it as YCCK.
  Bytes cmyk;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 16; ++x) {
      const unsigned char px[] = {255, static_cast<unsigned char>(x < 8 ? 0 : 255), 255,
                                  static_cast<unsigned char>(x < 8 ? 255 : 128)};
      cmyk.insert(cmyk.end(), px, px + 4);
    }
  }
  const DecodedImage fromCmyk = Decode(MakeJpeg(cmyk, 16, 8, TJPF_CMYK));
  ASSERT_EQ(fromCmyk.width, 16);
  ExpectNear(fromCmyk.pixels[4 * 16 + 3], Bgra(255, 0, 255, 255), 3, "CMYK magenta");
  ExpectNear(fromCmyk.pixels[4 * 16 + 12], Bgra(128, 128, 128, 255), 3, "CMYK grey");

  // With an embedded CMYK profile the profile decides (here: sRGB green).
  cmsCIELab green;
  cmsHPROFILE srgb = cmsCreate_sRGBProfile();
  cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
  cmsHTRANSFORM toLab = cmsCreateTransform(srgb, TYPE_RGB_8, lab, TYPE_Lab_DBL, INTENT_PERCEPTUAL, 0);
  const unsigned char rgbGreen[] = {0, 255, 0};
  cmsDoTransform(toLab, rgbGreen, &green, 1);
  cmsDeleteTransform(toLab);
  cmsCloseProfile(lab);
  cmsCloseProfile(srgb);
  const DecodedImage profiled =
      Decode(WithIccSegments(MakeJpeg(cmyk, 16, 8, TJPF_CMYK), ConstantCmykProfile(green), 60000));
  ASSERT_EQ(profiled.width, 16);
  ExpectNear(profiled.pixels[4 * 16 + 3], Bgra(0, 255, 0, 255), 3, "CMYK through its profile");
  ExpectNear(profiled.pixels[4 * 16 + 12], Bgra(0, 255, 0, 255), 3, "CMYK through its profile");
}

TEST(ImageFileDecodeTest, UnusualChromaSamplingDecodes) {
  // 4:4:1 (chroma halved vertically twice) has no TurboJPEG name in this
  // version; the decoder reads the frame header itself.
  Bytes bgrx(32 * 32 * 4, 0);
  for (std::size_t i = 0; i < bgrx.size(); i += 4) bgrx[i + 2] = 200;
  Bytes jpeg = MakeJpeg(bgrx, 32, 32, TJPF_BGRX, TJSAMP_444);
  // Patch the luma sampling factors of SOF0 to 1x4 so chroma is 4:4:1.
  for (std::size_t i = 2; i + 12 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
      jpeg[i + 11] = 0x14;
      break;
    }
  }
  const DecodedImage image = Decode(jpeg);
  EXPECT_EQ(image.width, 32);
  EXPECT_EQ(image.height, 32);
}

TEST(ImageFileDecodeTest, SizeLimitIsCheckedBeforeDecoding) {
  PixelLimitGuard restore;
  // The header claims 40,000 x 30,000 (1.2e9 pixels); real rows follow.
  PngSpec huge;
  huge.width = 40000;
  huge.height = 30000;
  huge.colorType = PNG_COLOR_TYPE_GRAY;
  huge.samples.assign(40000, 7);  // one row, written before the file is cut off
  std::vector<png_bytep> rows{huge.samples.data()};
  huge.rowsToWrite = 1;
  huge.storedOnly = true;
  Bytes hugeFile;
  ASSERT_TRUE(WritePngRaw(&huge, rows.data(), &hugeFile));
  ASSERT_NE(std::string(hugeFile.begin(), hugeFile.end()).find("IDAT"), std::string::npos);
  EXPECT_TRUE(IsEmpty(Decode(hugeFile)));
  SetImagePixelLimit(kMaxImagePixelLimit);
  EXPECT_TRUE(IsEmpty(Decode(hugeFile)));

  // A JPEG frame header claiming 65,535 x 65,535.
  Bytes jpeg = MakeJpeg(Bytes(8 * 8 * 4, 50), 8, 8, TJPF_BGRX);
  for (std::size_t i = 2; i + 9 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
      std::fill(jpeg.begin() + i + 5, jpeg.begin() + i + 9, 0xFF);
      break;
    }
  }
  EXPECT_TRUE(IsEmpty(Decode(jpeg)));

  // The limit itself: a 4 x 3 picture at a limit of 12 reads, at 11 not.
  PngSpec small;
  small.width = 4;
  small.height = 3;
  small.samples.assign(4 * 3 * 4, 255);
  const Bytes png = MakePng(small);
  const Bytes smallJpeg = MakeJpeg(Bytes(4 * 3 * 4, 50), 4, 3, TJPF_BGRX);
  SetImagePixelLimit(12);
  EXPECT_EQ(Decode(png).pixels.size(), 12u);
  EXPECT_EQ(Decode(smallJpeg).pixels.size(), 12u);
  SetImagePixelLimit(11);
  EXPECT_TRUE(IsEmpty(Decode(png)));
  EXPECT_TRUE(IsEmpty(Decode(smallJpeg)));

  SetImagePixelLimit(0);
  EXPECT_EQ(ImagePixelLimit(), 1u);
  SetImagePixelLimit(std::uint64_t{1} << 40);
  EXPECT_EQ(ImagePixelLimit(), kMaxImagePixelLimit);
  EXPECT_LE(kMaxImagePixelLimit * 4, 0x7FFFFFFFu);
}

TEST(ImageFileDecodeTest, TruncatedAndDamagedFilesNeverCrash) {
  PngSpec spec;
  spec.width = 24;
  spec.height = 20;
  spec.bitDepth = 16;
  spec.interlaced = true;
  std::mt19937 random(1234);
  for (int i = 0; i < 24 * 20 * 8; ++i) spec.samples.push_back(static_cast<unsigned char>(random()));
  const Bytes png = MakePng(spec);
  Bytes bgrx(24 * 20 * 4);
  for (auto& b : bgrx) b = static_cast<unsigned char>(random());
  const Bytes jpeg = MakeJpeg(bgrx, 24, 20, TJPF_BGRX, TJSAMP_420);

  ASSERT_EQ(Decode(png).pixels.size(), 480u);
  ASSERT_EQ(Decode(jpeg).pixels.size(), 480u);
  for (const Bytes* file : {&png, &jpeg}) {
    for (std::size_t n = 1; n < file->size(); n += 3) {
      const DecodedImage image = DecodeImageBytes(file->data(), n);
      if (!IsEmpty(image)) {
        EXPECT_EQ(image.pixels.size(), 480u) << n;
        EXPECT_EQ(image.width, 24) << n;
      }
    }
  }
  // A PNG cut in its image data is refused; a JPEG cut in its scan data
  // still gives the whole picture (the rest grey), as libjpeg decodes it.
  EXPECT_TRUE(IsEmpty(DecodeImageBytes(png.data(), png.size() / 2)));
  EXPECT_EQ(DecodeImageBytes(jpeg.data(), jpeg.size() * 3 / 4).pixels.size(), 480u);
  EXPECT_TRUE(IsEmpty(DecodeImageBytes(jpeg.data(), 40)));

  // Random damage: a few bytes overwritten, many times over.
  for (const Bytes* file : {&png, &jpeg}) {
    for (int round = 0; round < 400; ++round) {
      Bytes damaged = *file;
      const int hits = 1 + static_cast<int>(random() % 4);
      for (int h = 0; h < hits; ++h) {
        damaged[2 + random() % (damaged.size() - 2)] = static_cast<unsigned char>(random());
      }
      const DecodedImage image = Decode(damaged);
      EXPECT_EQ(image.pixels.size(), static_cast<std::size_t>(image.width) * image.height);
    }
  }
}

TEST(ImageFileDecodeTest, OnlyPngAndJpegAreRead) {
  const std::string others[] = {
      std::string("GIF89a\x01\x00\x01\x00\x80\x00\x00", 13),
      std::string("BM\x3a\x00\x00\x00\x00\x00\x00\x00\x36\x00\x00\x00", 14),
      std::string("II*\x00\x08\x00\x00\x00", 8),
      std::string("\x00\x00\x00\x18"
                  "ftypheic",
                  12),
      std::string("\x89PNG", 4),
      std::string("\xFF\xD8", 2),
  };
  for (const std::string& bytes : others) {
    EXPECT_TRUE(IsEmpty(DecodeImageBytes(bytes.data(), bytes.size()))) << bytes;
  }
  EXPECT_TRUE(IsEmpty(DecodeImageBytes(nullptr, 10)));
  EXPECT_TRUE(IsEmpty(DecodeImageBytes("x", 0)));
}

TEST(ImageFileDecodeTest, LoadImageFileReadsFilesByContent) {
  platform::testing::TestFolder folder;
  PngSpec spec;
  spec.width = 2;
  spec.samples = {1, 2, 3, 255, 4, 5, 6, 255};
  const Bytes png = MakePng(spec);
  const fs::path named = folder.work() / "picture.jpg";  // the name does not matter
  platform::testing::WriteBytes(named, std::string(png.begin(), png.end()));
  const DecodedImage image = LoadImageFile(named);
  ASSERT_EQ(image.width, 2);
  EXPECT_EQ(image.pixels[1], Bgra(6, 5, 4, 255));

  platform::testing::WriteBytes(folder.work() / "notes.png", "not a picture at all");
  EXPECT_TRUE(IsEmpty(LoadImageFile(folder.work() / "notes.png")));
  EXPECT_TRUE(IsEmpty(LoadImageFile(folder.work() / "missing.png")));
  EXPECT_TRUE(IsEmpty(LoadImageFile(folder.work())));
  EXPECT_TRUE(IsEmpty(LoadImageFile(fs::path())));
}

// ---- Encoding ----

TEST(ImageFileEncodeTest, RefusesBadInputWithEmptyOutput) {
  const std::vector<std::uint32_t> pixels(16, Bgra(1, 2, 3, 255));
  struct Case {
    const char* name;
    const void* pixels;
    int width, height, bytesPerRow;
  };
  const Case cases[] = {
      {"null pixels", nullptr, 4, 4, 16},
      {"zero width", pixels.data(), 0, 4, 16},
      {"negative height", pixels.data(), 4, -1, 16},
      {"short rows", pixels.data(), 4, 4, 15},
      {"width * 4 overflows", pixels.data(), 0x40000000, 1, 0x7FFFFFFF},
  };
  for (const Case& c : cases) {
    for (const ImageEncodeFormat format : {ImageEncodeFormat::Png, ImageEncodeFormat::Jpeg}) {
      std::vector<unsigned char> out(5, 9);
      EXPECT_FALSE(EncodeImageBytes(c.pixels, c.width, c.height, c.bytesPerRow, true, format, 90, out))
          << c.name;
      EXPECT_TRUE(out.empty()) << c.name;
    }
  }
}

TEST(ImageFileEncodeTest, PngRoundTripsAndIsTaggedSrgb) {
  // 5 x 3 opaque premultiplied pixels in rows padded to 7 words.
  std::vector<std::uint32_t> padded(7 * 3, 0xDEADBEEF);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 5; ++x) padded[y * 7 + x] = Bgra(x * 50, y * 100, 255 - x * 7, 255);
  }
  std::vector<unsigned char> png;
  ASSERT_TRUE(EncodeImageBytes(padded.data(), 5, 3, 7 * 4, true, ImageEncodeFormat::Png, 0, png));
  const std::string text(png.begin(), png.end());
  EXPECT_EQ(text.compare(0, 4, "\x89PNG"), 0);
  EXPECT_NE(text.find("sRGB"), std::string::npos);
  const DecodedImage image = DecodeImageBytes(png.data(), png.size());
  ASSERT_EQ(image.width, 5);
  ASSERT_EQ(image.height, 3);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 5; ++x) EXPECT_EQ(image.pixels[y * 5 + x], padded[y * 7 + x]) << x << "," << y;
  }

  // Transparency: half-transparent red, premultiplied or straight, reads
  // back premultiplied; an unknown format value writes PNG.
  const std::uint32_t premultiplied[] = {Bgra(0, 0, 128, 128), 0};
  const std::uint32_t straight[] = {Bgra(0, 0, 255, 128), Bgra(9, 9, 9, 0)};
  std::vector<unsigned char> a, b;
  ASSERT_TRUE(EncodeImageBytes(premultiplied, 2, 1, 8, true, ImageEncodeFormat::Png, 0, a));
  ASSERT_TRUE(EncodeImageBytes(straight, 2, 1, 8, false, static_cast<ImageEncodeFormat>(7), 0, b));
  EXPECT_EQ(b[1], 'P');
  for (const auto* bytes : {&a, &b}) {
    const DecodedImage read = DecodeImageBytes(bytes->data(), bytes->size());
    ASSERT_EQ(read.pixels.size(), 2u);
    EXPECT_EQ(read.pixels[0], Bgra(0, 0, 128, 128));
    EXPECT_EQ(read.pixels[1], 0u);
  }
}

TEST(ImageFileEncodeTest, JpegClampsQualityAndFlattensOntoBlack) {
  std::vector<std::uint32_t> pixels(16 * 16, Bgra(40, 120, 200, 255));
  std::vector<unsigned char> q0, q1, q100, q250;
  ASSERT_TRUE(EncodeImageBytes(pixels.data(), 16, 16, 64, true, ImageEncodeFormat::Jpeg, 0, q0));
  ASSERT_TRUE(EncodeImageBytes(pixels.data(), 16, 16, 64, true, ImageEncodeFormat::Jpeg, 1, q1));
  ASSERT_TRUE(EncodeImageBytes(pixels.data(), 16, 16, 64, true, ImageEncodeFormat::Jpeg, 100, q100));
  ASSERT_TRUE(EncodeImageBytes(pixels.data(), 16, 16, 64, true, ImageEncodeFormat::Jpeg, 250, q250));
  EXPECT_EQ(q0, q1);
  EXPECT_EQ(q100, q250);
  EXPECT_NE(q1, q100);
  EXPECT_EQ(q100[0], 0xFF);
  EXPECT_EQ(q100[1], 0xD8);
  ExpectNear(DecodeImageBytes(q100.data(), q100.size()).pixels.at(100), Bgra(40, 120, 200, 255), 2, "q100");

  // Straight half-transparent colour lands at half brightness.
  std::vector<std::uint32_t> straight(16 * 16, Bgra(40, 120, 200, 128));
  std::vector<unsigned char> flat;
  ASSERT_TRUE(EncodeImageBytes(straight.data(), 16, 16, 64, false, ImageEncodeFormat::Jpeg, 100, flat));
  ExpectNear(DecodeImageBytes(flat.data(), flat.size()).pixels.at(100), Bgra(20, 60, 100, 255), 2, "flat");
}

// ---- Saving ----

TEST(ImageFileSaveTest, SavePngFileReplacesTheFileWhole) {
  platform::testing::TestFolder folder;
  const fs::path target = folder.work() / "frame.png";
  const std::uint32_t first[] = {Bgra(1, 2, 3, 255), Bgra(0, 0, 64, 64)};
  ASSERT_TRUE(SavePngFile(target, first, 2, 1, true));
  DecodedImage read = LoadImageFile(target);
  ASSERT_EQ(read.pixels.size(), 2u);
  EXPECT_EQ(read.pixels[0], first[0]);
  EXPECT_EQ(read.pixels[1], first[1]);

  const std::uint32_t second[] = {Bgra(9, 8, 7, 255), Bgra(6, 5, 4, 255), Bgra(3, 2, 1, 255),
                                  Bgra(0, 0, 0, 255)};
  ASSERT_TRUE(SavePngFile(target, second, 2, 2, false));
  read = LoadImageFile(target);
  ASSERT_EQ(read.width, 2);
  ASSERT_EQ(read.height, 2);
  EXPECT_EQ(read.pixels[2], second[2]);
  EXPECT_EQ(platform::testing::Listing(folder.work()), std::vector<std::string>{"frame.png"});
}

TEST(ImageFileSaveTest, FailedSaveLeavesThePreviousFile) {
  platform::testing::TestFolder folder;
  const fs::path target = folder.work() / "frame.png";
  const std::uint32_t pixel[] = {Bgra(10, 20, 30, 255)};
  platform::testing::WriteBytes(target, "previous");

  // Bad arguments.
  EXPECT_FALSE(SavePngFile(target, nullptr, 1, 1, true));
  EXPECT_FALSE(SavePngFile(target, pixel, 0, 1, true));
  EXPECT_FALSE(SavePngFile(target, pixel, 1, -1, true));
  EXPECT_FALSE(SavePngFile(fs::path(), pixel, 1, 1, true));

  // The new file cannot be flushed, or cannot be moved into place.
  using platform::testing::Op;
  for (const Op op : {Op::SyncFile, Op::Rename}) {
    platform::testing::FaultyFileOps faulty;
    faulty.FailAt(op, 1, EIO, /*sticky=*/true);
    const platform::ScopedFileOpsOverride use(faulty);
    EXPECT_FALSE(SavePngFile(target, pixel, 1, 1, true)) << platform::testing::OpName(op);
    EXPECT_GT(faulty.faults(), 0) << platform::testing::OpName(op);
  }
  EXPECT_EQ(platform::testing::ReadBytes(target), "previous");
  EXPECT_EQ(platform::testing::Listing(folder.work()), std::vector<std::string>{"frame.png"});

  // A folder that does not exist.
  EXPECT_FALSE(SavePngFile(folder.work() / "missing" / "frame.png", pixel, 1, 1, true));
  EXPECT_FALSE(fs::exists(folder.work() / "missing"));
}

}  // namespace
}  // namespace zo::ui
