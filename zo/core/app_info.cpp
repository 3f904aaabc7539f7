#include "zo/core/app_info.h"

#include <utility>

namespace zo {
namespace {

constexpr const wchar_t* kDefaultWindowClass = L"ZO.Window";
constexpr const wchar_t* kDefaultIdentifier = L"ZoWorks";
constexpr const wchar_t* kDefaultDisplayName = L"Zo Works";

}  // namespace

AppInfo::AppInfo()
    : windowClass(kDefaultWindowClass),
      identifier(kDefaultIdentifier),
      displayName(kDefaultDisplayName),
      settingsFileName(L"settings.json"),
      workspacesFileName(L"workspaces.json"),
      libraryFileName(L"library.json"),
      folderGrantKey("ZOFOLDERGRANTS"),
      appId("zo"),
      version("0.1.0") {}

// The process-wide record, built with the defaults on first use (guarded
// static initialisation). Only SetAppInfo writes through it.
AppInfo& AppInfoStorage() {
  static AppInfo info;
  return info;
}

void SetAppInfo(AppInfo info) {
  if (info.windowClass.empty()) info.windowClass = kDefaultWindowClass;
  if (info.identifier.empty()) info.identifier = kDefaultIdentifier;
  if (info.displayName.empty()) info.displayName = kDefaultDisplayName;
  AppInfoStorage() = std::move(info);
}

const AppInfo& GetAppInfo() { return AppInfoStorage(); }

std::wstring BundleImageName(int imageId) {
  const auto& images = AppInfoStorage().bundleImages;
  auto it = images.find(imageId);
  return it != images.end() ? it->second : std::wstring{};
}

}  // namespace zo
