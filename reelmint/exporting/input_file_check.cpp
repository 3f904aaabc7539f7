#include <filesystem>
#include <system_error>

#include "reelmint/exporting/render_settings_validation.h"

namespace rmt::exporting {

bool IsUsableInputFile(const std::filesystem::path& path) {
  if (path.empty()) return true;
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  // A file that cannot be looked at is judged where it is opened.
  if (status.type() == std::filesystem::file_type::not_found ||
      status.type() == std::filesystem::file_type::none)
    return true;
  return status.type() == std::filesystem::file_type::regular;
}

}  // namespace rmt::exporting
