#pragma once
// The interface's shader source for the software GPU device: the entry
// points "uiVertex"/"uiFragment" (the UI program) and "layerVertex"/
// "layerFragment" (the layer program), linked into render programs that run
// the kernels of ui_program.h over row bands on the device's worker pool.
//
// Bindings of the UI program: vertex buffer 0 FrameConstants, 1 the Primitive
// array, 2 the Transform array; fragment texture 0 the R8 atlas, 1 the
// batch's image (BGRA8 or RGBA16 float); fragment buffer 0 the ColorMatrix
// array, 1 RangeConstants. Each draw is a four-vertex triangle strip per
// instance; the batch's first instance arrives in FrameConstants. The target
// is BGRA8 unorm or RGBA16 float.
//
// Bindings of the layer program: fragment texture 0 the layer's premultiplied
// artwork (the target's size), fragment buffer 0 LayerParameters; the target
// is the BGRA8 backdrop, read and blended premultiplied-over.
//
// Immutable; any thread.

#include <memory>

namespace zo::platform {
class SoftGpuShaderSource;
}  // namespace zo::platform

namespace shaders::ui {

// The one source object of the interface's programs.
std::shared_ptr<const zo::platform::SoftGpuShaderSource> UiShaderSource();

}  // namespace shaders::ui
