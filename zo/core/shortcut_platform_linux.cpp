#include "zo/core/shortcut.h"

namespace zo {

// Linux desktops name the primary modifier Ctrl and the alternate one Alt.
ShortcutPlatform CurrentShortcutPlatform() { return ShortcutPlatform::Windows; }

}  // namespace zo
