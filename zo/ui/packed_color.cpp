#include "zo/ui/packed_color.h"

namespace zo::ui::render {
namespace {

std::uint32_t Channel(float c) {
  // Written so that NaN lands on 0 rather than on an undefined conversion.
  if (!(c > 0.0f)) return 0;
  if (c >= 1.0f) return 255;
  return static_cast<std::uint32_t>(c * 255.0f + 0.5f);
}

}  // namespace

std::uint32_t PackColor(const Color& color) {
  return (Channel(color.a) << 24) | (Channel(color.r) << 16) | (Channel(color.g) << 8) | Channel(color.b);
}

Color UnpackColor(std::uint32_t packed) {
  return Color{static_cast<float>((packed >> 16) & 0xFF) / 255.0f, static_cast<float>((packed >> 8) & 0xFF) / 255.0f,
               static_cast<float>(packed & 0xFF) / 255.0f, static_cast<float>(packed >> 24) / 255.0f};
}

}  // namespace zo::ui::render
