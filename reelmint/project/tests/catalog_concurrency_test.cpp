// First calls of the once-built catalogue lists from many threads at once.
// Each test runs in its own process, so these calls really are the first.
// Meant to run under ThreadSanitizer as well.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "reelmint/project/backdrop_catalog.h"
#include "reelmint/project/effect_catalog.h"
#include "reelmint/project/effect_factory.h"
#include "reelmint/project/smart_transition_render.h"
#include "reelmint/project/transition_catalog.h"
#include "reelmint/project/transition_params.h"
#include "reelmint/project/visualization_presets.h"

namespace rmt::project {
namespace {

TEST(CatalogConcurrency, ConcurrentFirstCallsSeeOneCompleteList) {
  constexpr int kThreads = 8;
  std::atomic<int> ready{0};
  std::vector<const void*> seen(kThreads * 4);
  std::vector<size_t> sizes(kThreads * 4);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      ready.fetch_add(1);
      while (ready.load() < kThreads) std::this_thread::yield();
      // Half the threads reach AllBackdrops through BackdropCatalog.
      const auto& placeable = BackdropCatalog();
      const auto& all = AllBackdrops();
      const auto& effects = EffectCatalog();
      const auto& transitions = TransitionCatalog();
      seen[i * 4] = &placeable;
      seen[i * 4 + 1] = &all;
      seen[i * 4 + 2] = &effects;
      seen[i * 4 + 3] = &transitions;
      sizes[i * 4] = placeable.size();
      sizes[i * 4 + 1] = all.size();
      sizes[i * 4 + 2] = effects.size();
      sizes[i * 4 + 3] = transitions.size();
      // The factories share nothing mutable.
      EXPECT_EQ(MakeEffect(EffectType{93 + i}, 1).params.front().name, L"Amount");
      EXPECT_EQ(TransitionParams(TransitionType{9 + i % 6}).size(), 4u);
    });
  }
  for (std::thread& t : threads) t.join();
  for (int i = 1; i < kThreads; ++i) {
    for (int k = 0; k < 4; ++k) EXPECT_EQ(seen[i * 4 + k], seen[k]);
  }
  for (int i = 0; i < kThreads; ++i) {
    EXPECT_EQ(sizes[i * 4], 72u);
    EXPECT_EQ(sizes[i * 4 + 1], 83u);
    EXPECT_EQ(sizes[i * 4 + 2], 93u);
    EXPECT_EQ(sizes[i * 4 + 3], 57u);
  }
}

TEST(CatalogConcurrency, SmartTransitionAndPresetListsAreBuiltOnce) {
  constexpr int kThreads = 8;
  std::atomic<int> ready{0};
  std::vector<const void*> seen(kThreads * 4);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      ready.fetch_add(1);
      while (ready.load() < kThreads) std::this_thread::yield();
      // Half the threads meet the render packages before the catalogue.
      if (i % 2 == 0) seen[i * 4] = FindRenderTransitionPackage(i % 4 == 0 ? "builtinKinetic" : "builtinSpatial");
      seen[i * 4 + 1] = &SmartTransitionCatalog();
      seen[i * 4 + 2] = &VisualizationPresets();
      seen[i * 4 + 3] = FindRenderTransitionPackage("builtinSpatial");
      if (i % 2 == 1) seen[i * 4] = FindRenderTransitionPackage(i % 4 == 1 ? "builtinKinetic" : "builtinSpatial");
    });
  }
  for (std::thread& t : threads) t.join();
  for (int i = 0; i < kThreads; ++i) {
    ASSERT_NE(seen[i * 4], nullptr);
    EXPECT_EQ(seen[i * 4], seen[(i % 4) * 4]);
    for (int k = 1; k < 4; ++k) EXPECT_EQ(seen[i * 4 + k], seen[k]);
  }
  EXPECT_EQ(SmartTransitionCatalog().size(), 74u);
}

}  // namespace
}  // namespace rmt::project
