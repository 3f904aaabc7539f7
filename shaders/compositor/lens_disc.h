#pragma once
// Sample offsets in the unit disc shared by the lens blurs: point i at radius
// sqrt((i + 0.5) / 24) and angle i times the golden angle, to six decimals.

#include "shaders/compositor/blend_kernels.h"

namespace shaders::compositor {

inline constexpr int kLensDiscTaps = 24;

inline constexpr Float2 kLensDisc[kLensDiscTaps] = {
    {0.144338f, 0.000000f},   {-0.184342f, 0.168873f}, {0.028217f, -0.321513f}, {0.232351f, 0.303061f},
    {-0.426393f, -0.075423f}, {0.403917f, -0.256939f}, {-0.135102f, 0.502574f}, {-0.257655f, -0.496099f},
    {0.559008f, 0.204149f},   {-0.581555f, 0.240057f}, {0.280348f, -0.599087f}, {0.207170f, 0.660490f},
    {-0.624412f, -0.361860f}, {0.732507f, -0.161040f}, {-0.447038f, 0.635865f}, {-0.103276f, -0.796974f},
    {0.634013f, 0.534347f},   {-0.853183f, 0.035282f}, {0.622332f, -0.619303f}, {-0.041636f, 0.900426f},
    {-0.592151f, -0.709594f}, {0.938032f, 0.126211f},  {-0.794793f, 0.552996f}, {0.217183f, -0.965401f},
};

}  // namespace shaders::compositor
