#include "zo/platform/agent_instructions.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "zo/core/app_info.h"
#include "zo/core/text.h"
#include "zo/core/ui_text.h"
#include "zo/platform/agent_instructions_text.h"
#include "zo/platform/json.h"
#include "zo/platform/path_text.h"
#include "zo/platform/tests/test_folder.h"

namespace zo {
namespace {

using platform::PathBytesFromWide;
using platform::WideFromPathBytes;
using platform::testing::ScopedEnv;
using platform::testing::TestFolder;
using platform::testing::WriteBytes;
namespace fs = std::filesystem;

class ScopedAppInfo {
 public:
  explicit ScopedAppInfo(AppInfo info) : saved_(GetAppInfo()) { SetAppInfo(std::move(info)); }
  ~ScopedAppInfo() { SetAppInfo(saved_); }

 private:
  AppInfo saved_;
};

class ScopedRewrite {
 public:
  explicit ScopedRewrite(UiTextRewrite rewrite) { SetUiTextRewrite(rewrite); }
  ~ScopedRewrite() { SetUiTextRewrite(nullptr); }
};

void ReplaceAll(std::wstring& text, std::wstring_view from, std::wstring_view to) {
  for (size_t at = text.find(from); at != std::wstring::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

// A product rename of the kind a white-label build installs.
void RenameProduct(std::wstring& text) {
  ReplaceAll(text, L"Reelmint", L"Framecut");
  ReplaceAll(text, L"reelmint", L"framecut");
  ReplaceAll(text, L"application", L"APP");
}

AppInfo WithAppId(std::string appId) {
  AppInfo info;
  info.appId = std::move(appId);
  return info;
}

// The text between the line after `heading` and the closing fence.
std::wstring FencedBlock(const std::wstring& text, std::wstring_view heading) {
  const size_t at = text.find(heading);
  if (at == std::wstring::npos) return {};
  const size_t open = text.find(L"```", at);
  const size_t start = text.find(L'\n', open) + 1;
  const size_t close = text.find(L"\n```", start);
  return close == std::wstring::npos ? std::wstring() : text.substr(start, close - start);
}

std::wstring LineAfter(const std::wstring& text, std::wstring_view heading, size_t lines = 1) {
  const size_t at = text.find(heading);
  if (at == std::wstring::npos) return {};
  const size_t start = at + heading.size();
  size_t end = start;
  for (size_t i = 0; i < lines; ++i) end = text.find(L'\n', end) + (i + 1 < lines ? 1 : 0);
  return text.substr(start, end - start);
}

// Runs the shown command in /bin/sh with the host programs replaced by a
// function that prints its arguments, and returns those arguments.
std::optional<std::vector<std::string>> ShellArguments(const TestFolder& folder,
                                                       const std::wstring& command) {
  const fs::path script = folder.work() / "command.sh";
  WriteBytes(script, "claude() { printf '%s\\0' \"$@\"; }\ngrok() { printf '%s\\0' \"$@\"; }\n" +
                         PathBytesFromWide(command) + "\n");
  FILE* pipe = ::popen(("/bin/sh " + script.native()).c_str(), "r");
  if (pipe == nullptr) return std::nullopt;
  std::string output;
  char chunk[4096];
  for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) output.append(chunk, n);
  if (::pclose(pipe) != 0) return std::nullopt;
  std::vector<std::string> arguments;
  for (size_t start = 0, end; (end = output.find('\0', start)) != std::string::npos; start = end + 1)
    arguments.push_back(output.substr(start, end - start));
  return arguments;
}

TEST(AgentInstructions, DefaultIdentityNamesTheFrameworkAndTheGenericDescription) {
  const std::wstring text =
      detail::ComposeAgentInstructions(AppInfo(), "/opt/zo/bin/app", fs::path("/data/ZoWorks"));
  EXPECT_EQ(text.rfind(L"# Agent skill: Zo Works (zo)\n\nCopy and paste", 0), 0u);
  EXPECT_NE(text.find(L"You are helping a person who has Zo Works open."), std::wstring::npos);
  EXPECT_NE(text.find(L"## Connect on this Linux computer\n\n"), std::wstring::npos);
  EXPECT_NE(text.find(L"CLI bridge on this machine:\n/opt/zo/bin/zo-cli\n\n"), std::wstring::npos);
  EXPECT_NE(text.find(L"```\nclaude mcp add zo -- '/opt/zo/bin/zo-cli' mcp\n```\n\n"), std::wstring::npos);
  EXPECT_NE(text.find(L"```\ngrok mcp add zo -- '/opt/zo/bin/zo-cli' mcp\n```\n\n"), std::wstring::npos);
  EXPECT_NE(
      text.find(
          L"```json\n{\n  \"mcpServers\": {\n    \"zo\": {\n      \"command\": \"/opt/zo/bin/zo-cli\",\n"
          L"      \"args\": [\"mcp\"]\n    }\n  }\n}\n```\n\n"),
      std::wstring::npos);
  EXPECT_NE(text.find(L"Session file:\n/data/ZoWorks/automation-session.json\n\n"), std::wstring::npos);
  // No handshake text: the description runs straight into the working rules.
  EXPECT_NE(text.find(L"undo in the window.\n\n## How to work\n\n1. Confirm"), std::wstring::npos);
  EXPECT_EQ(text.find(L"Handshake instructions"), std::wstring::npos);
  EXPECT_TRUE(text.ends_with(L"If the window cannot do it, the agent cannot either.\n"));
}

TEST(AgentInstructions, EmptyNamesFallBack) {
  AppInfo info;
  info.displayName.clear();
  info.appId.clear();
  const std::wstring text = detail::ComposeAgentInstructions(info, {}, std::nullopt);
  EXPECT_EQ(text.rfind(L"# Agent skill: this application (zo)\n\n", 0), 0u);
  EXPECT_NE(text.find(L"CLI bridge on this machine:\nzo-cli\n\n"), std::wstring::npos);
  EXPECT_NE(text.find(L"Session file:\n~/.local/share/ZoWorks/automation-session.json\n\n"),
            std::wstring::npos);
}

TEST(AgentInstructions, BridgeFileName) {
  struct Case {
    std::string appId, cliFileName;
    std::wstring expected;
  };
  const Case cases[] = {
      {"pictavo", "", L"pictavo-cli"},
      {"reelmint", "reelmint", L"reelmint"},
      {"", "", L"zo-cli"},
      {"", "bridge", L"bridge"},
  };
  for (const Case& c : cases) {
    AppInfo info = WithAppId(c.appId);
    info.cliFileName = c.cliFileName;
    EXPECT_EQ(detail::CliFileName(info), c.expected) << c.appId << "/" << c.cliFileName;
  }
}

TEST(AgentInstructions, BridgeSitsBesideTheResolvedExecutable) {
  TestFolder folder;
  const fs::path root = fs::canonical(folder.root());
  fs::create_directories(root / "real" / "bin");
  fs::create_directory_symlink(root / "real", root / "link");
  const AppInfo info = WithAppId("pictavo");
  EXPECT_EQ(detail::BridgePath(info, root / "link" / "bin" / "app"), root / "real" / "bin" / "pictavo-cli");
  EXPECT_EQ(detail::BridgePath(info, root / "real" / "bin" / ".." / "bin" / "app"),
            root / "real" / "bin" / "pictavo-cli");
  EXPECT_EQ(detail::BridgePath(info, {}), fs::path("pictavo-cli"));
}

TEST(AgentInstructions, DescriptionChoice) {
  struct Case {
    std::string appId;
    std::wstring description;
    std::wstring expectedStart;
  };
  const Case cases[] = {
      {"reelmint", L"", L"Reelmint is a native nonlinear video editor."},
      {"pictavo", L"", L"This application exposes its productivity commands through MCP."},
      {"", L"", L"This application exposes"},
      {"reelmint", L"A photo catalogue.\n", L"A photo catalogue.\n\n## How to work"},
  };
  for (const Case& c : cases) {
    AppInfo info = WithAppId(c.appId);
    info.description = c.description;
    const std::wstring text = detail::ComposeAgentInstructions(info, {}, std::nullopt);
    EXPECT_NE(text.find(L"## What this application is\n\n" + c.expectedStart), std::wstring::npos) << c.appId;
  }
  const std::wstring editor = detail::ComposeAgentInstructions(WithAppId("reelmint"), {}, std::nullopt);
  EXPECT_NE(editor.find(L"undo step and does no file I/O on the UI thread."), std::wstring::npos);
  EXPECT_NE(editor.find(L"a chain of guesses.\n\n## How to work"), std::wstring::npos);
}

TEST(AgentInstructions, DescriptionFollowsTheTextRewrite) {
  ScopedRewrite rewrite(&RenameProduct);
  // The renamed id selects the video editor's description, rewritten.
  const std::wstring renamed = detail::ComposeAgentInstructions(WithAppId("framecut"), {}, std::nullopt);
  EXPECT_NE(renamed.find(L"\n\nFramecut is a native nonlinear video editor."), std::wstring::npos);
  EXPECT_NE(renamed.find(L"Read framecut://agent/guide"), std::wstring::npos);
  EXPECT_EQ(renamed.find(L"reelmint://"), std::wstring::npos);
  // The old id still selects it too.
  const std::wstring original = detail::ComposeAgentInstructions(WithAppId("reelmint"), {}, std::nullopt);
  EXPECT_NE(original.find(L"\n\nFramecut is a native"), std::wstring::npos);
  // A program's own description is rewritten; the generic one is not.
  AppInfo own = WithAppId("pictavo");
  own.description = L"Works beside Reelmint.\n";
  EXPECT_NE(detail::ComposeAgentInstructions(own, {}, std::nullopt).find(L"\n\nWorks beside Framecut.\n\n"),
            std::wstring::npos);
  EXPECT_NE(detail::ComposeAgentInstructions(WithAppId("pictavo"), {}, std::nullopt)
                .find(L"This application exposes its productivity commands"),
            std::wstring::npos);
}

TEST(AgentInstructions, HandshakeTextIsRepeatedWhenPresent) {
  AppInfo info;
  info.serverInstructions = "Call list_albums first. \xC3\xA9";
  const std::wstring text = detail::ComposeAgentInstructions(info, {}, std::nullopt);
  EXPECT_NE(text.find(L"undo in the window.\n\nHandshake instructions the server already publishes:\n\n"
                      L"Call list_albums first. \u00E9\n\n## How to work\n\n"),
            std::wstring::npos);
}

// Paths that break naive quoting: the shell commands must hand the bridge to
// the host as one argument, byte for byte, and the JSON must parse back to it.
TEST(AgentInstructions, HostilePathsSurviveTheShellAndJson) {
  TestFolder folder;
  const fs::path root = fs::canonical(folder.root());
  const std::string folders[] = {
      "My Apps",
      "it's here",
      "say \"hi\" \\ there",
      "$HOME and ${PATH}",
      "`id` $(id)",
      "line\nbreak",
      "tab\there \x01 x",
      "a'b\"c$d`e\\f;g|h&i*j",
      "-dash",
      "\xC3\xA9t\xC3\xA9 \xE2\x9C\x93",
  };
  for (const std::string& name : folders) {
    SCOPED_TRACE(name);
    AppInfo info = WithAppId("pictavo");
    const fs::path bridge = root / name / "pictavo-cli";
    const std::wstring wideBridge = WideFromPathBytes(bridge.native());
    const std::wstring text = detail::ComposeAgentInstructions(info, root / name / "app", std::nullopt);

    EXPECT_NE(text.find(L"CLI bridge on this machine:\n" + wideBridge + L"\n\n"), std::wstring::npos);

    for (const wchar_t* host : {L"Claude Code:", L"Grok:"}) {
      const std::optional<std::vector<std::string>> arguments =
          ShellArguments(folder, FencedBlock(text, host));
      ASSERT_TRUE(arguments.has_value());
      EXPECT_EQ(*arguments,
                (std::vector<std::string>{"mcp", "add", "pictavo", "--", bridge.native(), "mcp"}));
    }

    platform::Json config;
    std::string error;
    ASSERT_TRUE(platform::Json::Parse(ToUtf8(FencedBlock(text, L"other MCP hosts:")), &config, &error))
        << error;
    EXPECT_EQ(config["mcpServers"]["pictavo"]["command"].AsString(""), bridge.native());
    ASSERT_EQ(config["mcpServers"]["pictavo"]["args"].AsArray().size(), 1u);
    EXPECT_EQ(config["mcpServers"]["pictavo"]["args"][0].AsString(""), "mcp");
  }
}

// A byte that is not UTF-8 travels as U+DC00 + byte in the text; the shell
// command gives the byte back when the text is turned into path bytes, and
// the JSON spells it as an ASCII \u escape of that stand-in.
TEST(AgentInstructions, UndecodablePathBytes) {
  TestFolder folder;
  const fs::path root = fs::canonical(folder.root());
  const fs::path bridge = root / "caf\xE9 \xFF" / "zo-cli";
  const std::wstring text =
      detail::ComposeAgentInstructions(AppInfo(), root / "caf\xE9 \xFF" / "app", std::nullopt);
  const std::wstring wideRoot = WideFromPathBytes(root.native());

  EXPECT_NE(text.find(L"CLI bridge on this machine:\n" + wideRoot + L"/caf\xDCE9 \xDCFF/zo-cli\n"),
            std::wstring::npos);
  const std::optional<std::vector<std::string>> arguments =
      ShellArguments(folder, FencedBlock(text, L"Claude Code:"));
  ASSERT_TRUE(arguments.has_value());
  EXPECT_EQ(*arguments, (std::vector<std::string>{"mcp", "add", "zo", "--", bridge.native(), "mcp"}));

  const std::wstring json = FencedBlock(text, L"other MCP hosts:");
  EXPECT_NE(json.find(L"/caf\\udce9 \\udcff/zo-cli\""), std::wstring::npos);
  for (wchar_t c : json) EXPECT_LT(static_cast<unsigned>(c), 0x80u);
  platform::Json config;
  EXPECT_TRUE(platform::Json::Parse(ToUtf8(json), &config, nullptr));
}

TEST(AgentInstructions, AppIdIsQuotedWhereTheShellOrJsonNeedsIt) {
  TestFolder folder;
  AppInfo info = WithAppId("my app\"$x");
  const std::wstring text = detail::ComposeAgentInstructions(info, "/opt/bin/app", std::nullopt);
  const std::optional<std::vector<std::string>> arguments =
      ShellArguments(folder, FencedBlock(text, L"Grok:"));
  ASSERT_TRUE(arguments.has_value());
  EXPECT_EQ(*arguments,
            (std::vector<std::string>{"mcp", "add", "my app\"$x", "--", "/opt/bin/my app\"$x-cli", "mcp"}));
  platform::Json config;
  ASSERT_TRUE(platform::Json::Parse(ToUtf8(FencedBlock(text, L"other MCP hosts:")), &config, nullptr));
  EXPECT_EQ(config["mcpServers"]["my app\"$x"]["command"].AsString(""), "/opt/bin/my app\"$x-cli");
}

TEST(AgentInstructions, BuiltFromTheRunningProgramAndItsDataFolder) {
  TestFolder folder;
  ScopedEnv home("HOME", (folder.root() / "home").c_str());
  ScopedEnv config("XDG_CONFIG_HOME", (folder.root() / "config").c_str());
  ScopedEnv data("XDG_DATA_HOME", (folder.root() / "data").c_str());
  ScopedEnv moved("PICTAVO_DATA_DIR", nullptr);
  AppInfo info = WithAppId("pictavo");
  info.identifier = L"Pictavo";
  info.displayName = L"Pictavo";
  ScopedAppInfo installed(std::move(info));

  const std::wstring text = BuildAgentInstructions();
  const fs::path executable = fs::canonical("/proc/self/exe");
  EXPECT_EQ(LineAfter(text, L"CLI bridge on this machine:\n"),
            WideFromPathBytes((executable.parent_path() / "pictavo-cli").native()));
  EXPECT_EQ(LineAfter(text, L"Session file:\n"),
            WideFromPathBytes((folder.root() / "data" / "Pictavo" / "automation-session.json").native()));
  EXPECT_EQ(BuildAgentInstructions(), text);
}

}  // namespace
}  // namespace zo
