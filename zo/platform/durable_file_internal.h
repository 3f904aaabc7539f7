#pragma once
// Pieces of the durable protocol that tests look at directly.

#include <cstdint>
#include <filesystem>
#include <string>

namespace zo::platform::detail {

// A 64-bit key of the destination's resolved path. Every process of every
// program derives the same key, and so the same locks, for one file however
// it is spelled (links, "." and ".." elements).
std::uint64_t DestinationPathKey(const std::filesystem::path& destination);

// 16 lowercase hex digits of the key + ".lock".
std::string PublishLockFileName(std::uint64_t key);

}  // namespace zo::platform::detail
