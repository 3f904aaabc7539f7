#pragma once
// One sound a graphic can play, and the answer of resolving it to a file.

#include <cstdint>
#include <filesystem>
#include <string>

namespace rmt::project {

// A plain value copied member by member. Every built-in sound is a canonical
// 44-byte-header PCM WAV file (48 kHz, stereo, 16 bits), so its size in bytes
// is 44 + 4 × frameCount. A record whose sampleRate is not positive is never
// placed.
struct GraphicSoundAsset {
  std::string id;         // stable key, e.g. "whoosh-air"
  std::wstring name;      // display name, e.g. "Air Whoosh"
  std::string assetPath;  // "bundled://sounds/<Folder>/<Folder>.wav" for built-in sounds
  std::string sha256;     // digest of the whole file, 64 lower-case hex digits
  std::string licenseId;
  std::string copyright;
  std::string origin;     // relative path of the generator that made the file
  std::int32_t sampleRate = 0;
  std::int32_t channels = 0;
  std::int64_t frameCount = 0;
  std::int64_t hitFrame = 0;  // the accent, in frames from the start of the file
};

struct GraphicSoundResolution {
  bool available = false;       // `file` names an existing regular file
  std::filesystem::path file;   // empty unless available
  std::string message;          // empty when available; else one sentence for the user
};

}  // namespace rmt::project
