#include "reelmint/media/decoder_pool.h"

#include <gtest/gtest.h>

#include "reelmint/media/decoder_reuse.h"
#include "reelmint/media/media_probe.h"
#include "reelmint/media/tests/test_media.h"
#include "reelmint/project/media_item.h"

namespace rmt::media {
namespace {

namespace fs = std::filesystem;
constexpr int64_t kNone = DecoderReuseCandidate::kNoReuseTime;

TEST(ChooseDecoderToReuse, PrefersHeldThenNearestBeforeThenAnyMatching) {
  const fs::path a = "/media/a.mov";
  const fs::path b = "/media/b.mov";
  auto make = [](const fs::path* path, int64_t position, int64_t heldStart, int64_t heldEnd, uint64_t lastUsed) {
    DecoderReuseCandidate c;
    c.open = true;
    c.identityMatches = true;
    c.path = path;
    c.position = position;
    c.heldStart = heldStart;
    c.heldEnd = heldEnd;
    c.lastUsed = lastUsed;
    return c;
  };
  struct Case {
    const char* what;
    std::vector<DecoderReuseCandidate> candidates;
    int64_t time;
    int64_t tolerance;
    int expected;
  };
  DecoderReuseCandidate closed = make(&a, 90, 100, 110, 0);
  closed.open = false;
  DecoderReuseCandidate busy = make(&a, 90, 100, 110, 0);
  busy.inUse = true;
  DecoderReuseCandidate otherIdentity = make(&a, 90, 100, 110, 0);
  otherIdentity.identityMatches = false;
  const std::vector<Case> cases = {
      {"empty", {}, 100, 50, -1},
      {"held beats positioned", {make(&a, 95, kNone, kNone, 1), make(&a, 200, 100, 110, 9)}, 105, 50, 1},
      {"held end is exclusive", {make(&a, kNone, 100, 110, 1)}, 110, 0, 0},
      {"nearest positioned wins", {make(&a, 60, kNone, kNone, 1), make(&a, 90, kNone, kNone, 5)}, 100, 50, 1},
      {"equal gaps: older wins", {make(&a, 90, kNone, kNone, 5), make(&a, 90, kNone, kNone, 2)}, 100, 50, 1},
      {"beyond tolerance falls back to oldest",
       {make(&a, 10, kNone, kNone, 5), make(&a, 500, kNone, kNone, 3)}, 100, 50, 1},
      {"negative tolerance allows no forward", {make(&a, 100, kNone, kNone, 1)}, 100, -1, 0},
      {"other path, closed, busy and other identity skipped",
       {make(&b, 90, 100, 110, 0), closed, busy, otherIdentity}, 105, 50, -1},
      {"no path skipped", {make(nullptr, 90, 100, 110, 0)}, 105, 50, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChooseDecoderToReuse(c.candidates, a, c.time, c.tolerance), c.expected) << c.what;
  }
}

TEST(EstimateDecoderBytes, SizesAndDepths) {
  EXPECT_EQ(EstimateDecoderBytes(0, 1080, 8), 547430400ULL);
  EXPECT_EQ(EstimateDecoderBytes(1920, -1, 8), 547430400ULL);
  EXPECT_EQ(EstimateDecoderBytes(1920, 1080, 8), 1920ULL * 1080 * 3 / 2 * 22);
  EXPECT_EQ(EstimateDecoderBytes(1920, 1080, 10), 1920ULL * 1080 * 3 / 2 * 22 * 2);
  EXPECT_EQ(EstimateDecoderBytes(1920, 1080, 0), 1920ULL * 1080 * 3 / 2 * 22 * 2);
}

class DecoderPoolTest : public ::testing::Test {
 protected:
  std::unique_ptr<ParkedDecoder> Parked(const fs::path& file, uint64_t bytes, const zo::ui::GraphicsDevice* device) {
    MediaProbeResult probed = ProbeMedia(file);
    EXPECT_TRUE(probed.Succeeded()) << probed.error;
    auto parked = std::make_unique<ParkedDecoder>();
    parked->path = file;
    parked->identity = DecoderSourceIdentity::FromMedia(probed.item);
    EXPECT_TRUE(parked->decoder.Open(probed.item, nullptr, nullptr)) << parked->decoder.LastError();
    parked->device = device;
    parked->estimatedBytes = bytes;
    return parked;
  }
  int deviceTag_ = 0;
  const zo::ui::GraphicsDevice* device_ = reinterpret_cast<const zo::ui::GraphicsDevice*>(&deviceTag_);
};

TEST_F(DecoderPoolTest, RefusesWhatCannotBeReusedAndTrimsOldestOverBudget) {
  RMT_REQUIRE_TEST_MEDIA(dir);
  DecoderPool pool;
  pool.Park(Parked(dir / "h264.mp4", 100, device_));
  EXPECT_EQ(pool.GetStats().parked, 0u) << "budget 0 keeps nothing";

  pool.SetBudgetBytes(1'000'000'000ULL);
  auto closed = Parked(dir / "h264.mp4", 100, device_);
  closed->decoder.Close();
  pool.Park(std::move(closed));
  pool.Park(Parked(dir / "h264.mp4", 100, nullptr));
  EXPECT_EQ(pool.GetStats().parked, 0u) << "closed or deviceless decoders are not parked";

  pool.Park(Parked(dir / "h264.mp4", 600'000'000ULL, device_));
  pool.Park(Parked(dir / "h264.mkv", 600'000'000ULL, device_));
  DecoderPool::Stats stats = pool.GetStats();
  EXPECT_EQ(stats.parked, 1u);
  EXPECT_EQ(stats.evictions, 1u);
  EXPECT_EQ(stats.residentBytes, 600'000'000ULL);
  EXPECT_EQ(pool.Acquire(dir / "h264.mp4", 0, 0, device_, {}), nullptr) << "the older one was trimmed";
  std::unique_ptr<ParkedDecoder> back = pool.Acquire(dir / "h264.mkv", 0, 0, device_, {});
  ASSERT_NE(back, nullptr);
  EXPECT_TRUE(back->decoder.IsOpen());
  stats = pool.GetStats();
  EXPECT_EQ(stats.residentBytes, 0u);
  EXPECT_EQ(stats.hits, 1u);
  EXPECT_EQ(stats.misses, 1u);

  pool.Park(Parked(dir / "h264.mp4", 0, device_));
  EXPECT_EQ(pool.GetStats().residentBytes, 547430400ULL) << "an unknown size is estimated";
  pool.Clear();
  EXPECT_EQ(pool.GetStats().parked, 0u);
  EXPECT_EQ(pool.GetStats().residentBytes, 0u);
}

TEST_F(DecoderPoolTest, AcquireMatchesDeviceAndIdentity) {
  RMT_REQUIRE_TEST_MEDIA(dir);
  DecoderPool pool;
  pool.SetBudgetBytes(1ULL << 40);
  std::unique_ptr<ParkedDecoder> parked = Parked(dir / "h264.mp4", 100, device_);
  DecoderSourceIdentity identity = parked->identity;
  pool.Park(std::move(parked));

  int otherTag = 0;
  const auto* otherDevice = reinterpret_cast<const zo::ui::GraphicsDevice*>(&otherTag);
  EXPECT_EQ(pool.Acquire(dir / "h264.mp4", 0, 0, otherDevice, identity), nullptr);
  DecoderSourceIdentity changed = identity;
  changed.fileSize += 1;
  EXPECT_EQ(pool.Acquire(dir / "h264.mp4", 0, 0, device_, changed), nullptr);
  DecoderSourceIdentity software;
  software.softwareDecodeOnly = 1;
  EXPECT_EQ(pool.Acquire(dir / "h264.mp4", 0, 0, device_, software), nullptr);
  EXPECT_NE(pool.Acquire(dir / "h264.mp4", 0, 0, device_, DecoderSourceIdentity{}), nullptr)
      << "an all-zero identity matches any file identity";
}

}  // namespace
}  // namespace rmt::media
