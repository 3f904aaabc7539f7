#include "reelmint/project/color_description.h"

#include <span>
#include <string_view>

namespace rmt::project {
namespace {

struct Row {
  const wchar_t* label;
  const char* token;
  std::span<const char* const> accepted;  // the token comes first
};

constexpr const char* kLinear[] = {"linear"};
constexpr const char* kGamma[] = {"gamma"};
constexpr const Row kBlendSpaces[] = {
    {L"Linear light", "linear", kLinear},
    {L"Gamma-compatible", "gamma", kGamma},
};

constexpr const char* kAuto[] = {"auto"};
constexpr const char* kRgb[] = {"rgb"};
constexpr const char* kMatrix601[] = {"bt601", "601", "smpte170m"};
constexpr const char* kMatrix709[] = {"bt709", "709"};
constexpr const char* kMatrix2020[] = {"bt2020", "2020", "bt2020nc"};
constexpr const Row kMatrices[] = {
    {L"Auto", "auto", kAuto},
    {L"RGB", "rgb", kRgb},
    {L"Rec. 601", "bt601", kMatrix601},
    {L"Rec. 709", "bt709", kMatrix709},
    {L"Rec. 2020", "bt2020", kMatrix2020},
};

constexpr const char* kLimited[] = {"limited", "tv", "mpeg"};
constexpr const char* kFull[] = {"full", "pc", "jpeg"};
constexpr const Row kRanges[] = {
    {L"Auto", "auto", kAuto},
    {L"Limited", "limited", kLimited},
    {L"Full", "full", kFull},
};

constexpr const char* kSrgb[] = {"srgb"};
constexpr const char* kBt1886[] = {"bt1886", "1886", "bt709"};
constexpr const char* kGamma22[] = {"gamma22", "2.2"};
constexpr const char* kPq[] = {"pq", "smpte2084"};
constexpr const char* kHlg[] = {"hlg", "arib-std-b67"};
constexpr const Row kTransfers[] = {
    {L"Auto", "auto", kAuto},
    {L"sRGB", "srgb", kSrgb},
    {L"Rec. 1886", "bt1886", kBt1886},
    {L"Gamma 2.2", "gamma22", kGamma22},
    {L"Linear", "linear", kLinear},
    {L"PQ", "pq", kPq},
    {L"HLG", "hlg", kHlg},
};

constexpr const char* kPrimaries601[] = {"bt601", "601", "smpte170m"};
constexpr const char* kPrimaries709[] = {"bt709", "709", "srgb"};
constexpr const char* kPrimaries2020[] = {"bt2020", "2020"};
constexpr const char* kP3[] = {"dcip3", "p3", "display-p3"};
constexpr const Row kPrimaries[] = {
    {L"Auto", "auto", kAuto},
    {L"Rec. 601", "bt601", kPrimaries601},
    {L"Rec. 709", "bt709", kPrimaries709},
    {L"Rec. 2020", "bt2020", kPrimaries2020},
    {L"DCI-P3", "dcip3", kP3},
};

template <size_t N>
const Row& RowOf(const Row (&rows)[N], uint8_t value) {
  return value < N ? rows[value] : rows[0];
}

template <typename Enum, size_t N>
bool Parse(const Row (&rows)[N], const char* text, Enum& out) {
  if (!text) return false;
  const std::string_view wanted(text);
  for (size_t i = 0; i < N; ++i) {
    for (const char* spelling : rows[i].accepted) {
      if (wanted == spelling) {
        out = static_cast<Enum>(i);
        return true;
      }
    }
  }
  return false;
}

uint8_t Raw(auto value) { return static_cast<uint8_t>(value); }

}  // namespace

const wchar_t* BlendSpaceLabel(BlendSpace value) { return RowOf(kBlendSpaces, Raw(value)).label; }
const wchar_t* ColorMatrixLabel(ColorMatrix value) { return RowOf(kMatrices, Raw(value)).label; }
const wchar_t* ColorRangeLabel(ColorRange value) { return RowOf(kRanges, Raw(value)).label; }
const wchar_t* ColorTransferLabel(ColorTransfer value) { return RowOf(kTransfers, Raw(value)).label; }
const wchar_t* ColorPrimariesLabel(ColorPrimaries value) { return RowOf(kPrimaries, Raw(value)).label; }

const char* BlendSpaceToken(BlendSpace value) { return RowOf(kBlendSpaces, Raw(value)).token; }
const char* ColorMatrixToken(ColorMatrix value) { return RowOf(kMatrices, Raw(value)).token; }
const char* ColorRangeToken(ColorRange value) { return RowOf(kRanges, Raw(value)).token; }
const char* ColorTransferToken(ColorTransfer value) { return RowOf(kTransfers, Raw(value)).token; }
const char* ColorPrimariesToken(ColorPrimaries value) { return RowOf(kPrimaries, Raw(value)).token; }

bool ParseBlendSpace(const char* text, BlendSpace& out) { return Parse(kBlendSpaces, text, out); }
bool ParseColorMatrix(const char* text, ColorMatrix& out) { return Parse(kMatrices, text, out); }
bool ParseColorRange(const char* text, ColorRange& out) { return Parse(kRanges, text, out); }
bool ParseColorTransfer(const char* text, ColorTransfer& out) { return Parse(kTransfers, text, out); }
bool ParseColorPrimaries(const char* text, ColorPrimaries& out) { return Parse(kPrimaries, text, out); }

}  // namespace rmt::project
