#pragma once
// How many frames a WAV or AIFF file can hold once its header is known.
// Every size field of these containers is 32 bits wide, and the outer one
// (RIFF or FORM size, the file length - 8) also counts the header, the extra
// chunks and the pad byte after odd-sized sample data. The writer refuses a
// frame beyond this limit when it is offered, not when the file is finished.

#include <cstdint>

#include "zo/audio/native_audio_format.h"

namespace zo::audio {

// The largest frame count for which a file whose samples start at byte
// `data_start` keeps every size field within 32 bits: the outer size (file
// length - 8, pad byte included), the "data" size (WAV) or the "SSND" size
// (sample bytes + 8, AIFF) and the "COMM" frame count. 0 when even an empty
// file would not fit or `frame_bytes` is 0.
uint64_t NativeAudioFrameLimit(NativeAudioContainer container, uint64_t data_start, uint32_t frame_bytes);

}  // namespace zo::audio
