#pragma once
// Internal to the .cube code: how many triples a table holds.

#include <cstddef>
#include <cstdint>

namespace zo::color::detail {

// Triples a 1D (size) or 3D (size^3) table holds, computed in size_t with
// overflow checks; false when the count does not fit.
bool CubeLutEntryCount(bool is3d, uint32_t size, size_t* count);

}  // namespace zo::color::detail
