#pragma once
// Matching of shortcuts against key events. zo::Shortcut is a core value
// type; its Matches member is implemented here, beside the key event it reads.
// Include this header (and link zo_ui) to call Shortcut::Matches.

#include "zo/core/shortcut.h"
#include "zo/ui/key_event.h"
