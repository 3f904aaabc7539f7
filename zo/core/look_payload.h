#pragma once
// The resolved look: 128 float slots that the look renderer and its shader
// twin read by slot number. Values are kept in the units of the parameter table
// (percentages 0 to 100, hues in degrees, exposure in stops), never normalised.
// A shader receives the slots as 32 four-float vectors: slot s is component
// s % 4 of vector s / 4.
//
// Slot numbers are a file-and-shader contract: a slot once given to a
// parameter keeps it. Slots 0 to 87, 91 and 96 to 127 hold parameters (see
// look_params.h); the rest are listed below.

#include <array>

namespace zo::look {

inline constexpr int kLookSlotCount = 128;

// Written by whoever prepares a render: a 16-bit integer scaled by 1/65536,
// the same for every pixel of a frame and changing from frame to frame.
inline constexpr int kLookSlotFrameSeed = 88;
// Written by whoever prepares a render: the frame's time in milliseconds
// modulo 4096 (remainder takes the sign of the time); 0 for a still picture.
inline constexpr int kLookSlotFramePhase = 89;
// Written by whoever prepares a render: 1 when the blur pyramid was built for
// this render, else 0.
inline constexpr int kLookSlotPyramidBuilt = 90;
// Unused by anything; always 0.
inline constexpr int kLookSlotFree92 = 92;
inline constexpr int kLookSlotFree93 = 93;
// Owned by a program that embeds the payload in a larger record; the look
// never reads or writes them.
inline constexpr int kLookSlotConsumer94 = 94;
inline constexpr int kLookSlotConsumer95 = 95;

struct LookPayload {
  std::array<float, kLookSlotCount> slots{};

  // Every parameter slot at its table default, every other slot 0 (so: no
  // pyramid built, frame seed and phase 0). A look at its defaults changes
  // nothing.
  static LookPayload Defaults();

  bool operator==(const LookPayload&) const = default;
};

static_assert(sizeof(LookPayload) == kLookSlotCount * sizeof(float), "the payload is 128 floats and nothing else");

}  // namespace zo::look
