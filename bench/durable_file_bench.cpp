// Durable publication against the physical floor: the same bytes written to
// a new file, flushed, renamed over the destination and the folder flushed.
// Runs in a scratch folder under $TMPDIR (else /tmp), so flushes reach a disk.

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "bench/scratch_folder.h"

#include <filesystem>
#include <string>
#include <vector>

#include "zo/platform/durable_file.h"

namespace {

namespace fs = std::filesystem;

using bench::ScratchFolder;

bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

bool WriteFile(const fs::path& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const bool ok = WriteAll(fd, bytes);
  return ::close(fd) == 0 && ok;
}

// Each iteration publishes different bytes, so no comparison short-cuts it.
void Vary(std::string& bytes, int64_t i) { bytes[0] = static_cast<char>('a' + i % 26); }

void BM_PlainWriteFsyncRename(benchmark::State& state) {
  ScratchFolder scratch;
  std::string bytes(static_cast<size_t>(state.range(0)), 'x');
  const fs::path doc = scratch.path() / "doc.bin";
  const fs::path temp = scratch.path() / "doc.tmp";
  WriteFile(doc, bytes);
  int64_t i = 0;
  for (auto _ : state) {
    Vary(bytes, i++);
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    WriteAll(fd, bytes);
    ::fsync(fd);
    ::close(fd);
    ::rename(temp.c_str(), doc.c_str());
    const int dir = ::open(scratch.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::fsync(dir);
    ::close(dir);
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_CreateFileAtomically(benchmark::State& state) {
  ScratchFolder scratch;
  std::string bytes(static_cast<size_t>(state.range(0)), 'x');
  const fs::path doc = scratch.path() / "doc.bin";
  WriteFile(doc, bytes);
  int64_t i = 0;
  for (auto _ : state) {
    Vary(bytes, i++);
    const bool ok = zo::platform::CreateFileAtomically(
        doc, [&](const fs::path& staging) { return WriteFile(staging, bytes); });
    if (!ok) state.SkipWithError("guarded write failed");
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_CommitTextFile(benchmark::State& state) {
  ScratchFolder scratch;
  std::string bytes(static_cast<size_t>(state.range(0)), 'x');
  const fs::path doc = scratch.path() / "doc.bin";
  WriteFile(doc, bytes);
  int64_t i = 0;
  for (auto _ : state) {
    Vary(bytes, i++);
    if (!zo::platform::CommitTextFile(doc, bytes)) state.SkipWithError("commit failed");
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

constexpr int64_t k4KB = 4 * 1024;
constexpr int64_t k50MB = 50 * 1024 * 1024;

BENCHMARK(BM_PlainWriteFsyncRename)->Arg(k4KB)->Arg(k50MB)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CreateFileAtomically)->Arg(k4KB)->Arg(k50MB)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CommitTextFile)->Arg(k4KB)->Arg(k50MB)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
