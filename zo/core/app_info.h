#pragma once
// The running program's identity as the framework sees it. Each program fills
// an AppInfo at the start of main and installs it with SetAppInfo; framework
// code reads it with GetAppInfo and never names a program itself. A process
// that installs nothing reads the defaults below.
//
// Thread affinity: SetAppInfo runs on the main thread during start-up, before
// any thread that reads the record exists; afterwards the record is only read.

#include <string>
#include <unordered_map>

namespace zo {

struct AppInfo {
  AppInfo();

  std::wstring windowClass;   // window class name
  std::wstring identifier;    // machine name: data folder, env prefix, keychain service
  std::wstring displayName;   // name shown to people
  std::unordered_map<int, std::wstring> bundleImages;  // image id -> bundled resource name
  std::wstring settingsFileName;
  std::wstring workspacesFileName;
  std::wstring libraryFileName;
  std::string folderGrantKey;  // header word of the folder-grant file (UTF-8)
  bool forceGpuRenderer = false;
  std::string appId;           // short lower-case id for automation (UTF-8)
  std::string version;
  std::string cliFileName;     // command-line bridge name when not appId + "-cli"
  std::string serverInstructions;
  std::wstring description;
};

// Installs the record, replacing every field of an earlier one. An empty window
// class, identifier or display name takes its default; other fields are
// installed as given.
void SetAppInfo(AppInfo info);

// The installed record, or the defaults when none was installed.
const AppInfo& GetAppInfo();

// The bundled resource name for an image id, or empty text when the id has no
// entry.
std::wstring BundleImageName(int imageId);

}  // namespace zo
