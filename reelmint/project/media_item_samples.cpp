// The compact sample encodings of the project file: fixed-size little-endian
// records (tracked targets, stabilization) and run-length mask scores, each
// carried as Base64 text.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "reelmint/project/media_item.h"
#include "zo/platform/base64.h"

namespace rmt::project {
namespace {

constexpr size_t kTrackedRecordBytes = 6;
constexpr size_t kStabilizationRecordBytes = 9;
constexpr int kVarintMaxBytes = 9;

// count × record size; saturates so that a claimed size no buffer could hold
// makes the vector refuse instead of wrapping to a small allocation.
size_t RecordBytes(size_t count, size_t recordBytes) {
  return count > std::numeric_limits<size_t>::max() / recordBytes ? std::numeric_limits<size_t>::max()
                                                                  : count * recordBytes;
}

// round(value × scale), half away from zero, clamped to the signed 16-bit
// range; NaN gives 0.
int16_t Quantize(float value, double scale) {
  const double scaled = static_cast<double>(value) * scale;
  if (std::isnan(scaled)) return 0;
  const double rounded = std::round(scaled);
  if (rounded >= 32767.0) return 32767;
  if (rounded <= -32768.0) return -32768;
  return static_cast<int16_t>(rounded);
}

void PutInt16(std::vector<uint8_t>& bytes, int16_t value) {
  const auto bits = static_cast<uint16_t>(value);
  bytes.push_back(static_cast<uint8_t>(bits & 0xFF));
  bytes.push_back(static_cast<uint8_t>(bits >> 8));
}

int16_t GetInt16(const uint8_t* bytes) {
  return static_cast<int16_t>(static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)));
}

std::string ToText(const std::vector<uint8_t>& bytes) {
  return zo::platform::EncodeBase64(bytes.data(), bytes.size());
}

}  // namespace

std::string EncodeTrackedTargetSamples(std::span<const TrackedTargetSample> samples) {
  std::vector<uint8_t> bytes;
  bytes.reserve(RecordBytes(samples.size(), kTrackedRecordBytes));
  for (const TrackedTargetSample& sample : samples) {
    PutInt16(bytes, Quantize(sample.x, 16384.0));
    PutInt16(bytes, Quantize(sample.y, 16384.0));
    bytes.push_back(sample.score);
    bytes.push_back(sample.flags);
  }
  return ToText(bytes);
}

bool DecodeTrackedTargetSamples(std::string_view text, std::vector<TrackedTargetSample>& out) {
  out.clear();
  std::vector<uint8_t> bytes;
  if (!zo::platform::DecodeBase64(text, bytes) || bytes.size() % kTrackedRecordBytes != 0) return false;
  std::vector<TrackedTargetSample> samples;
  samples.reserve(bytes.size() / kTrackedRecordBytes);
  for (size_t at = 0; at < bytes.size(); at += kTrackedRecordBytes) {
    const uint8_t* record = bytes.data() + at;
    TrackedTargetSample sample;
    sample.x = static_cast<float>(GetInt16(record) / 16384.0);
    sample.y = static_cast<float>(GetInt16(record + 2) / 16384.0);
    sample.score = record[4];
    sample.flags = record[5];
    samples.push_back(sample);
  }
  out = std::move(samples);
  return true;
}

std::string EncodeStabilizationSamples(std::span<const StabilizationSample> samples) {
  std::vector<uint8_t> bytes;
  bytes.reserve(RecordBytes(samples.size(), kStabilizationRecordBytes));
  for (const StabilizationSample& sample : samples) {
    PutInt16(bytes, Quantize(sample.dx, 64.0));
    PutInt16(bytes, Quantize(sample.dy, 64.0));
    PutInt16(bytes, Quantize(sample.component3, 1000.0));
    PutInt16(bytes, Quantize(sample.component4, 10000.0));
    bytes.push_back(sample.valid);
  }
  return ToText(bytes);
}

bool DecodeStabilizationSamples(std::string_view text, std::vector<StabilizationSample>& out) {
  out.clear();
  std::vector<uint8_t> bytes;
  if (!zo::platform::DecodeBase64(text, bytes) || bytes.size() % kStabilizationRecordBytes != 0) return false;
  std::vector<StabilizationSample> samples;
  samples.reserve(bytes.size() / kStabilizationRecordBytes);
  for (size_t at = 0; at < bytes.size(); at += kStabilizationRecordBytes) {
    const uint8_t* record = bytes.data() + at;
    StabilizationSample sample;
    sample.dx = static_cast<float>(GetInt16(record) / 64.0);
    sample.dy = static_cast<float>(GetInt16(record + 2) / 64.0);
    sample.component3 = static_cast<float>(GetInt16(record + 4) / 1000.0);
    sample.component4 = static_cast<float>(GetInt16(record + 6) / 10000.0);
    sample.valid = record[8];
    samples.push_back(sample);
  }
  out = std::move(samples);
  return true;
}

std::string EncodeMaskScores(std::span<const uint8_t> scores) {
  std::vector<uint8_t> bytes;
  for (size_t at = 0; at < scores.size();) {
    const uint8_t value = scores[at];
    size_t end = at + 1;
    while (end < scores.size() && scores[end] == value) ++end;
    bytes.push_back(value);
    for (uint64_t run = end - at;;) {
      const auto group = static_cast<uint8_t>(run & 0x7F);
      run >>= 7;
      if (run == 0) {
        bytes.push_back(group);
        break;
      }
      bytes.push_back(static_cast<uint8_t>(group | 0x80));
    }
    at = end;
  }
  return ToText(bytes);
}

bool DecodeMaskScores(std::string_view text, size_t expectedCount, std::vector<uint8_t>& out) {
  out.clear();
  std::vector<uint8_t> bytes;
  if (!zo::platform::DecodeBase64(text, bytes)) return false;
  struct Run {
    uint8_t value;
    size_t length;
  };
  // Every run is checked before anything is allocated, so text that claims
  // more than the expected count costs nothing.
  std::vector<Run> runs;
  size_t total = 0;
  size_t at = 0;
  while (at < bytes.size()) {
    const uint8_t value = bytes[at++];
    if (at == bytes.size()) return false;  // a value without its run length
    uint64_t length = 0;
    for (int i = 0;; ++i) {
      if (at == bytes.size()) return false;  // the varint runs past the end
      const uint8_t group = bytes[at++];
      length |= static_cast<uint64_t>(group & 0x7F) << (7 * i);
      if ((group & 0x80) == 0) break;
      if (i + 1 == kVarintMaxBytes) return false;  // continuation on the ninth byte
    }
    if (length == 0) return false;
    // Compared against the room left, so that no sum can wrap.
    if (length > expectedCount - total) return false;
    total += static_cast<size_t>(length);
    runs.push_back({value, static_cast<size_t>(length)});
  }
  if (total != expectedCount) return false;
  std::vector<uint8_t> scores;
  scores.reserve(total);
  for (const Run& run : runs) scores.insert(scores.end(), run.length, run.value);
  out = std::move(scores);
  return true;
}

}  // namespace rmt::project
