#pragma once
// Test support: a scratch folder per test, with the private runtime folder
// (where publish locks live) redirected inside it, plus small file helpers.

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace zo::platform::testing {

namespace fs = std::filesystem;

class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = ::getenv(name)) old_ = std::string(old);
    if (value != nullptr) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_.c_str(), old_->c_str(), 1);
    } else {
      ::unsetenv(name_.c_str());
    }
  }

 private:
  std::string name_;
  std::optional<std::string> old_;
};

class TestFolder {
 public:
  // With in_memory, the folder goes to /dev/shm when there is one: tests that
  // run the protocol hundreds of times do not need real flushes.
  explicit TestFolder(bool in_memory = false) {
    const char* tmp = ::getenv("TMPDIR");
    std::string base = tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp";
    std::error_code ec;
    if (in_memory && fs::is_directory("/dev/shm", ec)) base = "/dev/shm";
    std::string pattern = base + "/zo-test-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    root_ = ::mkdtemp(buffer.data());
    fs::create_directories(root_ / "runtime");
    fs::create_directories(root_ / "cache");
    fs::create_directories(root_ / "work");
    runtime_.emplace("XDG_RUNTIME_DIR", (root_ / "runtime").c_str());
    cache_.emplace("XDG_CACHE_HOME", (root_ / "cache").c_str());
  }
  ~TestFolder() {
    runtime_.reset();
    cache_.reset();
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  const fs::path& root() const { return root_; }
  fs::path work() const { return root_ / "work"; }

 private:
  fs::path root_;
  std::optional<ScopedEnv> runtime_;
  std::optional<ScopedEnv> cache_;
};

inline void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

inline std::optional<std::string> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// Names in a folder, sorted.
inline std::vector<std::string> Listing(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec))
    names.push_back(entry.path().filename().native());
  std::sort(names.begin(), names.end());
  return names;
}

inline unsigned Mode(const fs::path& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 ? static_cast<unsigned>(st.st_mode & 07777) : 0;
}

// Runs `probe` in a child process whose user is "nobody" when this process
// is root (permission bits bind only then); otherwise runs it here. Empty
// when the child could not be run.
inline std::optional<bool> RunWithoutPrivileges(const std::function<bool()>& probe) {
  if (::geteuid() != 0) return probe();
  const pid_t child = ::fork();
  if (child < 0) return std::nullopt;
  if (child == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
    ::_exit(probe() ? 0 : 1);
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) > 1)
    return std::nullopt;
  return WEXITSTATUS(status) == 0;
}

}  // namespace zo::platform::testing
