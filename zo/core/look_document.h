#pragma once
// A look someone keeps (on a photo, in an edit): a name, an on/off flag and
// named settings, often started from a preset and then adjusted. Documents
// are plain values; resolution turns a document or a preset into the payload
// the renderer reads.

#include <string>
#include <vector>

#include "zo/core/look_payload.h"

namespace zo::look {

struct LookPreset;

struct LookSetting {
  std::wstring key;  // a parameter key; an unknown key is kept but ignored
  double value = 0;
};

struct LookDocument {
  std::wstring name;  // the preset's name for a document made from one, else empty
  bool enabled = true;  // a disabled document resolves to the defaults
  std::vector<LookSetting> settings;  // a later setting of a key wins
};

// A document named after the preset, enabled, holding its values in order.
LookDocument LookDocumentFromPreset(const LookPreset& preset);

// The defaults with each known value clamped to its parameter's range and
// stored in its slot, in order. Slots 88 to 95 other than 91 are untouched.
LookPayload ResolveLookPreset(const LookPreset& preset);

// As ResolveLookPreset; a disabled document gives the defaults.
LookPayload ResolveLookDocument(const LookDocument& document);

// True when the document is disabled or every setting with a known key holds
// exactly its parameter's default (compared unclamped; NaN differs).
bool LookDocumentIsIdentity(const LookDocument& document);

}  // namespace zo::look
