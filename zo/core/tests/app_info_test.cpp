#include "zo/core/app_info.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace zo {
namespace {

bool HasDefaults(const AppInfo& info) {
  return info.windowClass == L"ZO.Window" && info.identifier == L"ZoWorks" && info.displayName == L"Zo Works" &&
         info.bundleImages.empty() && info.settingsFileName == L"settings.json" &&
         info.workspacesFileName == L"workspaces.json" && info.libraryFileName == L"library.json" &&
         info.folderGrantKey == "ZOFOLDERGRANTS" && !info.forceGpuRenderer && info.appId == "zo" &&
         info.version == "0.1.0" && info.cliFileName.empty() && info.serverInstructions.empty() &&
         info.description.empty();
}

TEST(AppInfoTest, NewRecordHoldsDefaults) { EXPECT_TRUE(HasDefaults(AppInfo{})); }

// The process-wide record is shared by every test in this binary, so the
// state before any installation is checked in a fresh process.
TEST(AppInfoDeathTest, ProcessWithoutInstallationReadsDefaults) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        const bool ok = BundleImageName(1).empty() && HasDefaults(GetAppInfo());
        std::_Exit(ok ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

TEST(AppInfoTest, EmptyNamesTakeDefaultsOtherFieldsStayEmpty) {
  AppInfo info;
  info.windowClass.clear();
  info.identifier.clear();
  info.displayName.clear();
  info.settingsFileName.clear();
  info.appId.clear();
  info.version.clear();
  SetAppInfo(info);
  const AppInfo& installed = GetAppInfo();
  EXPECT_EQ(installed.windowClass, L"ZO.Window");
  EXPECT_EQ(installed.identifier, L"ZoWorks");
  EXPECT_EQ(installed.displayName, L"Zo Works");
  EXPECT_TRUE(installed.settingsFileName.empty());
  EXPECT_TRUE(installed.appId.empty());
  EXPECT_TRUE(installed.version.empty());
  EXPECT_EQ(installed.workspacesFileName, L"workspaces.json");
}

TEST(AppInfoTest, SecondInstallationReplacesEveryField) {
  AppInfo first;
  first.identifier = L"First";
  first.description = L"only in the first";
  first.forceGpuRenderer = true;
  first.bundleImages[7] = L"splash";
  SetAppInfo(first);
  EXPECT_EQ(BundleImageName(7), L"splash");
  EXPECT_EQ(BundleImageName(8), L"");

  AppInfo second;
  second.identifier = L"Second";
  second.cliFileName = "second-bridge";
  SetAppInfo(second);
  const AppInfo& installed = GetAppInfo();
  EXPECT_EQ(installed.identifier, L"Second");
  EXPECT_EQ(installed.cliFileName, "second-bridge");
  EXPECT_TRUE(installed.description.empty());
  EXPECT_FALSE(installed.forceGpuRenderer);
  EXPECT_EQ(BundleImageName(7), L"");
}

}  // namespace
}  // namespace zo
