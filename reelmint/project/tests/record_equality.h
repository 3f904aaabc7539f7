#pragma once
// Checks that a record's equality sees each of a list of single-field changes.

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace rmt::project::testing {

template <typename T>
using FieldChange = std::pair<const char*, std::function<void(T&)>>;

// Each change applied to a copy of `base` must make it unequal to `base` (both
// ways round) while a copy of the changed record stays equal to it.
template <typename T>
void ExpectEachChangeCounts(const T& base, const std::vector<FieldChange<T>>& changes) {
  for (const auto& [field, change] : changes) {
    T changed = base;
    change(changed);
    EXPECT_FALSE(changed == base) << field;
    EXPECT_FALSE(base == changed) << field;
    const T copy = changed;
    EXPECT_TRUE(copy == changed) << field;
  }
}

}  // namespace rmt::project::testing
