#pragma once
// The interface's shader programs on the software GPU device, written as C++
// kernels over tiles of the target.
//
// The UI program draws the primitive instances of one batch: a vertex stage
// turns every instance into the set-up of its quad (or triangle) in device
// pixels, and a fragment stage shades any band of target rows from those
// set-ups, so bands run in parallel and every pixel sees the primitives in
// instance order. The layer program composites a paint layer's artwork
// over the target with a blend mode.
//
// The constant blocks and instance records below are the buffers the host
// binds; their byte layout is fixed (see the asserts). Colours are 8-bit
// sRGB-encoded values; a BGRA8 target holds premultiplied pixels after the
// pipeline's blending (source alpha, one minus source alpha; alpha one, one
// minus source alpha).
//
// Kernels keep no state; any thread, and several threads at once on disjoint
// row bands of one target.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace shaders::ui {

// Pixel formats by their Metal numbers.
enum class PixelFormat : std::uint32_t {
  R8Unorm = 10,
  RGBA16Float = 115,
  BGRA8Unorm = 80,
};

// Bytes of one texel of a format; 0 for a format the kernels do not read.
std::uint32_t BytesPerPixel(PixelFormat format);

// A texture's pixels as a kernel sees them.
struct TextureView {
  void* pixels = nullptr;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::size_t rowBytes = 0;
  PixelFormat format = PixelFormat::BGRA8Unorm;

  bool Empty() const { return pixels == nullptr || width == 0 || height == 0; }
};

struct FrameConstants {
  float viewportScaleOffset[4];  // 2 / width, 2 / height, -1, -1
  std::uint32_t baseInstance;
  float dpiScale;
  float padding[2];
};
static_assert(sizeof(FrameConstants) == 32 && offsetof(FrameConstants, baseInstance) == 16 &&
              offsetof(FrameConstants, dpiScale) == 20 && offsetof(FrameConstants, padding) == 24);

struct RangeConstants {
  std::uint32_t imagePremultiplied;
  std::uint32_t padding0, padding1, padding2;
};
static_assert(sizeof(RangeConstants) == 16 && offsetof(RangeConstants, padding0) == 4);

struct LayerParameters {
  float opacity;
  std::uint32_t mode;  // 0 normal, 1 multiply, 2 screen, other overlay
};
static_assert(sizeof(LayerParameters) == 8 && offsetof(LayerParameters, mode) == 4);

// One instance, as the batcher writes it.
struct Primitive {
  float bounds[4];
  float clip[4];
  float uv[4];
  std::uint32_t color;
  std::uint32_t shape;
  float radius;
  float stroke;
  std::uint32_t transformIndex;
  std::uint32_t colorMatrixIndex;
  std::uint32_t clipTransformIndex;
  std::uint32_t padding;
};
static_assert(sizeof(Primitive) == 80 && offsetof(Primitive, clip) == 16 && offsetof(Primitive, uv) == 32 &&
              offsetof(Primitive, color) == 48 && offsetof(Primitive, shape) == 52 &&
              offsetof(Primitive, radius) == 56 && offsetof(Primitive, stroke) == 60 &&
              offsetof(Primitive, transformIndex) == 64 && offsetof(Primitive, colorMatrixIndex) == 68 &&
              offsetof(Primitive, clipTransformIndex) == 72 && offsetof(Primitive, padding) == 76);

struct Transform {
  float rows[4];  // m11, m12, m21, m22
  float offset[2];
  float padding[2];
};
static_assert(sizeof(Transform) == 32 && offsetof(Transform, offset) == 16 && offsetof(Transform, padding) == 24);

struct ColorMatrix {
  float m[20];
};
static_assert(sizeof(ColorMatrix) == 80);

// The bindings of one draw of the UI program.
struct UiDrawBindings {
  FrameConstants frame{};                // vertex buffer 0
  const Primitive* primitives = nullptr;  // vertex buffer 1
  std::uint32_t primitiveCount = 0;       // entries the buffer holds
  const Transform* transforms = nullptr;  // vertex buffer 2
  std::uint32_t transformCount = 0;
  TextureView atlas;                          // fragment texture 0 (R8)
  TextureView image;                          // fragment texture 1 (BGRA8 or RGBA16 float)
  const ColorMatrix* colorMatrices = nullptr;  // fragment buffer 0
  std::uint32_t colorMatrixCount = 0;
  RangeConstants range{};  // fragment buffer 1
  std::uint32_t instanceCount = 0;
};

// What the vertex stage hands the fragment stage for one instance.
struct InstanceSetup {
  std::int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // pixel bounds (half-open), already clipped
  std::uint32_t shape = 0;
  float color[4] = {0, 0, 0, 0};  // straight, 0..1
  // Device pixel centre -> quad parameters (s, t): s = a*X + c*Y + e,
  // t = b*X + d*Y + f. Triangles: (s, t) are barycentric weights 0 and 1.
  float a = 0, b = 0, c = 0, d = 0, e = 0, f = 0;
  // (s, t) -> local device pixels relative to the centre: lx = (s - 0.5) * sizeX.
  float sizeX = 0, sizeY = 0;
  float halfX = 0, halfY = 0;  // half size in device pixels
  float radius = 0, stroke = 0;
  float uv[4] = {0, 0, 0, 0};
  std::uint32_t edgeMask = 0;
  std::uint32_t colorMatrix = 0;
  std::uint32_t imageFlags = 0;
  // Clip shape: device pixel -> square coordinates, kept within (-1, 1).
  bool clipShape = false;
  float ca = 0, cb = 0, cc = 0, cd = 0, ce = 0, cf = 0;
};

// The vertex stage: `out` receives one set-up per instance; an instance whose
// pixels lie outside the target or clip gets an empty box.
void RunUiVertexStage(const UiDrawBindings& bindings, std::uint32_t targetWidth, std::uint32_t targetHeight,
                      std::vector<InstanceSetup>& out);

// The fragment stage over target rows [rowBegin, rowEnd), blending every
// instance in order. The target is BGRA8 unorm or RGBA16 float.
void RunUiFragmentStage(const UiDrawBindings& bindings, const InstanceSetup* setups, std::size_t count,
                        const TextureView& target, std::uint32_t rowBegin, std::uint32_t rowEnd);

// The layer program over rows [rowBegin, rowEnd): composites the
// premultiplied artwork (same size as the target) over the target with
// premultiplied-over blending.
void RunLayerComposite(const LayerParameters& parameters, const TextureView& artwork, const TextureView& target,
                       std::uint32_t rowBegin, std::uint32_t rowEnd);

// Clears rows of a target to transparent black.
void ClearRows(const TextureView& target, std::uint32_t rowBegin, std::uint32_t rowEnd);

// The sRGB transfer functions.
float SrgbToLinear(float c);
float LinearToSrgb(float c);

// The pattern ink rule: whether cell (cx, cy) of an 8 x 8 tile inks for `id`.
bool PatternInk(std::uint32_t id, std::uint32_t cx, std::uint32_t cy);

}  // namespace shaders::ui
