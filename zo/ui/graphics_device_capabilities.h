#pragma once
// What a graphics device offers: the copyable record GraphicsDevice::Initialize
// fills. Every field it does not set stays zero.

#include <cstdint>
#include <string>

namespace zo::ui {

struct GraphicsDeviceCapabilities {
  uint32_t created = 0;          ///< 1 for a created device
  bool hardwareAdapter = false;  ///< not a low-power, removable adapter
  bool gpuDecode = false;        ///< GPU video decoding can be used
  bool extraFlag1 = false;
  bool extraFlag2 = false;
  uint32_t reservedWord = 0;
  std::wstring deviceName;
  uint64_t reserved64a = 0;
  uint64_t reserved64b = 0;
  uint32_t maxTextureDimension = 0;  ///< largest texture side in pixels; 0 = no limit
};

}  // namespace zo::ui
