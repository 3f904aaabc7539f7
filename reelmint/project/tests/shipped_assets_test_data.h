#pragma once
// Test support: points the program's data folder (and the private runtime
// folder) at one scratch folder for the rest of the test process, before the
// first call that may run the once-per-process shipped-asset extraction.
// In memory when /dev/shm exists: the extraction flushes every file.

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "zo/core/app_info.h"
#include "zo/core/text.h"

namespace rmt::project::testing {

inline const std::filesystem::path& ShippedAssetsTestDataFolder() {
  struct Folder {
    Folder() {
      std::error_code ec;
      std::string pattern =
          (std::filesystem::is_directory("/dev/shm", ec) ? "/dev/shm" : "/tmp") + std::string("/rmt-shipped-XXXXXX");
      root = ::mkdtemp(pattern.data());
      std::filesystem::create_directories(root / "runtime");
      std::string variable = zo::ToUtf8(zo::GetAppInfo().identifier);
      for (char& c : variable) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      }
      ::setenv((variable + "_DATA_DIR").c_str(), (root / "data").c_str(), 1);
      ::setenv("XDG_RUNTIME_DIR", (root / "runtime").c_str(), 1);
    }
    ~Folder() {
      std::error_code ec;
      std::filesystem::remove_all(root, ec);
    }
    std::filesystem::path root;
  };
  static const Folder folder;
  return folder.root;
}

}  // namespace rmt::project::testing
