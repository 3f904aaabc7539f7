#pragma once
// Choosing which open decoder of a file should serve a wanted time, shared by
// the decoder pool and the program frame engine's own decoder maps.

#include <cstdint>
#include <filesystem>
#include <limits>
#include <span>

namespace rmt::media {

/// One decoder that might be reused. Times are ticks; `kNoReuseTime` marks a
/// position or held start that is not known.
struct DecoderReuseCandidate {
  static constexpr int64_t kNoReuseTime = std::numeric_limits<int64_t>::min();

  uint64_t key = 0;
  bool open = false;  // open (and, in the pool, on the wanted device)
  bool identityMatches = false;
  bool inUse = false;
  const std::filesystem::path* path = nullptr;  // not owned
  int64_t position = kNoReuseTime;
  int64_t heldStart = kNoReuseTime;
  int64_t heldEnd = kNoReuseTime;
  uint64_t lastUsed = 0;  // older wins ties
};

/// Among the open, matching, idle candidates reading `path`: the one whose
/// held picture covers `time`, else the one positioned at most `tolerance`
/// before it (nearest first), else any; ties go to the smaller `lastUsed`,
/// then to the earlier candidate. −1 when none qualifies.
int ChooseDecoderToReuse(std::span<const DecoderReuseCandidate> candidates, const std::filesystem::path& path,
                         int64_t time, int64_t tolerance);

}  // namespace rmt::media
