#include "zo/core/look_params.h"

namespace zo::look {

const LookParamDesc* FindLookParam(std::wstring_view key) {
  for (const LookParamDesc& param : kLookParams) {
    // Compares the length first, then the characters.
    if (std::wstring_view(param.key) == key) return &param;
  }
  return nullptr;
}

std::string_view LookParamUnit(const LookParamDesc& param) {
  if (param.hue) return "hue_degrees";
  if (param.degrees) return "degrees";
  if (param.percent) return "percent";
  return {};
}

}  // namespace zo::look
