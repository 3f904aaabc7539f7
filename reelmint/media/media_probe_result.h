#pragma once
// The one record every probe of a media file answers with, and the source
// identity that probes of a file on disk record.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "reelmint/project/media_item.h"

namespace rmt::media {

struct MediaProbeResult {
  std::filesystem::path path;   // as the caller passed it
  rmt::project::MediaItem item;  // the probed facts
  std::string error;             // UTF-8; empty on success, else one sentence

  bool Succeeded() const { return error.empty(); }
};

struct SourceIdentity {
  uint64_t identityHigh = 0;  // volume id
  uint64_t identityLow = 0;   // hash of the file id text
  uint64_t fileSize = 0;
  int64_t sourceWriteStamp = 0;   // ns
  int64_t sourceChangeStamp = 0;  // ns
};

// 64-bit FNV-1a over UTF-32 code units, each XORed in whole; the offset basis
// is the recorded projects' own (0x14650FB0739D0383).
uint64_t HashFileIdText(std::wstring_view fileId);

// Who the file at `path` is: its identity record when it can be read, else
// only its size from the file system (0 when that fails too).
SourceIdentity ReadSourceIdentity(const std::filesystem::path& path);

// Copies `identity` into the matching fields of `item`.
void ApplySourceIdentity(const SourceIdentity& identity, rmt::project::MediaItem& item);

}  // namespace rmt::media
