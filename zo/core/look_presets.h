#pragma once
// The shipped catalogue of named looks. Each preset is a short list of
// parameter values over the look defaults; it names only values that differ
// from the defaults and never a section switch.
//
// The catalogue's order is part of the interface: callers store the indices
// FindLookPreset returns. Names are unique and matched whole only (one name
// can be the start of another).
//
// Thread affinity: the catalogue is built on first use (safe when several
// threads make that first call together) and read-only afterwards; references
// and indices stay valid until process exit.

#include <string_view>
#include <vector>

namespace zo::look {

struct LookPresetValue {
  const wchar_t* key;  // a key of kLookParams
  double value;        // in the parameter's units
};

struct LookPreset {
  const wchar_t* name;         // unique; also the gallery text
  const wchar_t* category;
  const wchar_t* description;  // one or two sentences
  std::vector<LookPresetValue> values;  // authored order
};

// The whole catalogue, in its fixed order.
const std::vector<LookPreset>& LookPresetCatalog();

// Index of the preset whose name equals `name` exactly, or -1.
int FindLookPreset(std::wstring_view name);

// The distinct categories in order of first appearance; the views point at
// the catalogue's static text.
std::vector<std::wstring_view> LookCategories();

}  // namespace zo::look
