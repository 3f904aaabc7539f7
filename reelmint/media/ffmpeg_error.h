#pragma once
// Sentences for FFmpeg failures, formed from the error code: a fixed prefix,
// ": " and FFmpeg's text for the code. Never parses FFmpeg's English text.

#include <string>

namespace rmt::media::detail {

/// FFmpeg's text for an error code ("Invalid argument", "Encoder not found").
std::string FfmpegErrorText(int code);
/// `prefix` + ": " + FfmpegErrorText(code).
std::string FfmpegErrorSentence(const std::string& prefix, int code);
/// Lowers FFmpeg's log level to errors only, once per process; any thread.
void QuietFfmpegLogOnce();

}  // namespace rmt::media::detail
