// The media warm-up of an export run: the files the frames read are pre-read
// into the RAM cache before rendering starts.

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>

#include "reelmint/exporting/export_run.h"
#include "reelmint/media/intermediate_cache.h"

namespace rmt::exporting {

namespace {
constexpr size_t kMaxWarmupThreads = 4;
}

uint64_t WarmMediaFiles(rmt::media::IntermediateCache& cache, const std::vector<std::filesystem::path>& files) {
  if (files.empty()) return 0;
  std::atomic<size_t> next{0};
  std::atomic<uint64_t> warmed{0};
  const auto work = [&] {
    for (size_t i = next.fetch_add(1); i < files.size(); i = next.fetch_add(1)) {
      if (cache.WarmFile(files[i], 0)) warmed.fetch_add(1);
    }
  };
  const size_t hardware = std::max<size_t>(1, std::thread::hardware_concurrency());
  const size_t count = std::min({kMaxWarmupThreads, hardware, files.size()});
  std::vector<std::thread> threads;
  threads.reserve(count);
  for (size_t t = 0; t < count; ++t) {
    try {
      threads.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // the helpers already started take every file
    }
  }
  // The run's own thread works too when no helper could be started.
  if (threads.empty()) work();
  for (std::thread& thread : threads) thread.join();
  return warmed.load();
}

}  // namespace rmt::exporting
