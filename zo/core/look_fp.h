#pragma once
// Included first by every source file of the look chain. The chain's
// arithmetic is written out in a fixed order; where the target has a fused
// multiply-add the compiler may contract a * b + c into one rounding, which
// would make results depend on the instruction set. Contraction is turned off
// only where it could happen, because GCC's optimize pragma also stops
// inlining across the helpers the pixel loop is built from.
#if defined(__clang__)
#pragma STDC FP_CONTRACT OFF
#elif defined(__GNUC__) && (defined(__FP_FAST_FMAF) || defined(__FMA__))
#pragma GCC optimize("fp-contract=off")
#endif
