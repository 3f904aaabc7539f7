#include "zo/platform/user_folders.h"

#include "zo/platform/xdg_dirs.h"

namespace zo::platform {

std::filesystem::path UserDesktopDirectory() { return detail::UserDirsFolder("XDG_DESKTOP_DIR", "Desktop"); }

std::filesystem::path UserDocumentsDirectory() {
  return detail::UserDirsFolder("XDG_DOCUMENTS_DIR", "Documents");
}

}  // namespace zo::platform
