#include "reelmint/media/graphics_surface_device.h"

#include <gtest/gtest.h>

#include <vector>

#include "reelmint/media/frame_cache.h"
#include "reelmint/media/gpu_video_converter.h"
#include "reelmint/media/video_frame.h"
#include "zo/ui/graphics_device.h"

namespace rmt::media {
namespace {

// A 3 x 2 BGRA picture whose rows carry 4 bytes of padding each.
VideoFrame PaddedPicture() {
  VideoFrame frame;
  frame.width = 3;
  frame.height = 2;
  frame.rowBytes = 16;
  frame.pixels = std::make_shared<std::vector<uint8_t>>(32, 0xEE);
  for (int y = 0; y < 2; ++y) {
    for (int i = 0; i < 12; ++i) (*frame.pixels)[static_cast<size_t>(y * 16 + i)] = static_cast<uint8_t>(y * 12 + i);
  }
  frame.timestamp = 0;
  frame.duration = 100;
  return frame;
}

std::vector<uint8_t> PackedBytes() {
  std::vector<uint8_t> bytes(24);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i);
  return bytes;
}

TEST(GraphicsSurfaceDeviceTest, UploadsPaddedRowsAndCopiesGpuPictures) {
  auto device = zo::ui::GraphicsDevice::CreateDefault(true, true, 0, {});
  ASSERT_TRUE(device);
  GpuVideoConverter converter;
  converter.Configure(device, MakeGraphicsSurfaceDevice(device));
  const std::optional<VideoFrame> uploaded = converter.Convert(PaddedPicture(), true);
  ASSERT_TRUE(uploaded) << converter.LastError();
  ASSERT_EQ(uploaded->storage, 1);
  std::vector<uint8_t> read;
  ASSERT_TRUE(device->ReadBgra8(uploaded->nativeSurface, 3, 2, &read));
  EXPECT_EQ(read, PackedBytes());

  const auto surfaces = MakeGraphicsSurfaceDevice(device);
  const std::optional<VideoSurfaceTexture> copy = surfaces->CopyBgra8(*uploaded);
  ASSERT_TRUE(copy);
  EXPECT_NE(copy->texture, uploaded->nativeSurface);
  read.clear();
  ASSERT_TRUE(device->ReadBgra8(copy->texture, 3, 2, &read));
  EXPECT_EQ(read, PackedBytes());
}

TEST(GraphicsSurfaceDeviceTest, WithoutADeviceEverythingFails) {
  const auto surfaces = MakeGraphicsSurfaceDevice(nullptr);
  std::string error;
  EXPECT_FALSE(surfaces->UploadBgra8(PaddedPicture(), false, &error));
  EXPECT_EQ(error, "Metal could not allocate a presentation surface.");
  EXPECT_FALSE(surfaces->CopyBgra8(PaddedPicture()));
}

}  // namespace
}  // namespace rmt::media
