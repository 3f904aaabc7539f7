#pragma once
// Sentences for FFmpeg failures, formed from the error code: a fixed prefix,
// ": " and FFmpeg's text for the code. Never parses FFmpeg's English text.

#include <string>

namespace rmt::media::detail {

/// FFmpeg's own text for an error code ("Invalid argument", "Encoder not
/// found"), at most 63 bytes.
std::string FFmpegErrorText(int code);
/// `prefix` + ": " + FFmpegErrorText(code).
std::string FFmpegErrorSentence(const std::string& prefix, int code);

}  // namespace rmt::media::detail
