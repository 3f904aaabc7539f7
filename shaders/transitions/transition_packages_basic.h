#pragma once
// The fragments of the Editorial, built-in and basic legacy packages, one
// source family per file; transition_packages_basic.cpp maps ids to them.

#include "shaders/transitions/transition_fragment.h"

namespace shaders::transitions::detail {

// Editorial sources; the style lane picks the treatment.
Float4 EditorialPixel(const TransitionContext& trc, Float2 position, Float2 uv);
Float4 ArchivePixel(const TransitionContext& trc, Float2 position, Float2 uv);
Float4 MaterialBurnPixel(const TransitionContext& trc, Float2 position, Float2 uv);

// Built-in packages.
Float4 BuiltinSpatialPixel(const TransitionContext& trc, Float2 position, Float2 uv);
Float4 BuiltinKineticPixel(const TransitionContext& trc, Float2 position, Float2 uv);

// Basic legacy packages.
Float4 DissolvePixel(const TransitionContext& trc, Float2 position, Float2 uv);
Float4 WipePixel(const TransitionContext& trc, Float2 position, Float2 uv);
Float4 ShapeBandPixel(const TransitionContext& trc, Float2 position, Float2 uv);
Float4 ChromaBloomPixel(const TransitionContext& trc, Float2 position, Float2 uv);
Float4 ColorBridgePixel(const TransitionContext& trc, Float2 position, Float2 uv);
Float4 HeatPassPixel(const TransitionContext& trc, Float2 position, Float2 uv);
Float4 KaleidoscopeFoldPixel(const TransitionContext& trc, Float2 position, Float2 uv);
Float4 LumaDissolvePixel(const TransitionContext& trc, Float2 position, Float2 uv);
Float4 MeltPixel(const TransitionContext& trc, Float2 position, Float2 uv);

}  // namespace shaders::transitions::detail
