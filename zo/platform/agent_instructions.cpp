// Assembly of the agent instructions: fixed English pieces around the names
// and paths of the running program.

#include "zo/platform/agent_instructions.h"

#include <cstdint>
#include <system_error>

#include "zo/core/app_info.h"
#include "zo/core/text.h"
#include "zo/core/ui_text.h"
#include "zo/platform/agent_instructions_text.h"
#include "zo/platform/app_paths.h"
#include "zo/platform/app_paths_os.h"
#include "zo/platform/path_text.h"

namespace zo {
namespace detail {
namespace {

namespace fs = std::filesystem;

constexpr wchar_t kPlatformWord[] = L"Linux";
constexpr wchar_t kSessionFileName[] = L"automation-session.json";
// Where the data folder is when nothing moves it: $XDG_DATA_HOME's default.
constexpr wchar_t kDefaultDataFolderPrefix[] = L"~/.local/share/";

constexpr wchar_t kGenericDescription[] =
    L"This application exposes its productivity commands through MCP. Prefer tools/list and the handshake "
    L"instructions over guessing names. Destructive work should go through the same commands the user can "
    L"undo in the window.\n";

constexpr wchar_t kVideoEditorDescription[] =
    L"Reelmint is a native nonlinear video editor. It edits sequences of video, audio, titles, and graphics. "
    L"It "
    L"does not composite a live capture, and it does not mix sources into one file while recording."
    L"\n\n"
    L"Read reelmint://agent/guide before planning an editing workflow. That resource classifies every tool "
    L"and "
    L"includes recipes for cuts, trailers, dialogue, music-driven edits, and custom Lottie graphics. "
    L"reelmint://editor/sequence is the authored timeline after an edit. reelmint://editor/smart-clips and "
    L"reelmint://help/creative-reference are the catalogs for Graphics, looks, effects, transitions, and "
    L"presets. "
    L"Do not guess a parameter name that those resources already list."
    L"\n\n"
    L"Custom motion graphics, vectors, and vector typography belong in Lottie. Author Bodymovin JSON, call "
    L"inspect_lottie, correct any skipped feature that matters to the design, then pass the same lottie_json "
    L"body "
    L"to add_lottie. That placement is one undo step and does no file I/O on the UI thread. Import larger "
    L"file-based .json, .lottie, and SVG sources through import_media. Do not rasterize frames to PNG unless "
    L"the "
    L"user asked for a still."
    L"\n\n"
    L"Author a Bodymovin 5.x composition with v, fr, ip, op, w, h, and layers. Editable conversion includes "
    L"shape "
    L"and text layers, groups, transforms, solid and gradient fills and strokes, rectangles, ellipses, "
    L"paths, and "
    L"constant-topology path morphs. Use a bundled Graphic font family for text. Put each word or glyph that "
    L"needs "
    L"independent motion on its own text layer and keyframe the layer transform. Precomps, image layers, "
    L"masks, "
    L"mattes, trim paths, text animators, animated text documents, expressions, 3D, and topology-changing "
    L"path "
    L"morphs remain outside editable conversion and are named by inspection. Use add_title for ordinary "
    L"editable "
    L"titles and set_captions for the caption channel."
    L"\n\n"
    L"Use stable IDs from project_state, list_media, and sequence_state. Times are int64 ticks at "
    L"254016000000 per "
    L"second. Seconds are convenient input, but ticks are the round-trip identity. Edits in the open window "
    L"are "
    L"undoable and share the user's history. Prefer one precise tool over a chain of guesses."
    L"\n";

std::string NarrowAppId(const AppInfo& info) { return info.appId.empty() ? std::string("zo") : info.appId; }

bool IsPlainShellCharacter(wchar_t c) {
  return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'.' ||
         c == L'_' || c == L'-';
}

// A word the shell reads as itself is shown bare, anything else quoted.
std::wstring ShellWord(std::wstring_view word) {
  bool plain = !word.empty();
  for (wchar_t c : word) plain = plain && IsPlainShellCharacter(c);
  return plain ? std::wstring(word) : ShellQuoted(word);
}

std::wstring SessionFilePath(const AppInfo& info, const std::optional<fs::path>& dataDirectory) {
  if (dataDirectory) return platform::WideFromPathBytes((*dataDirectory / kSessionFileName).native());
  return kDefaultDataFolderPrefix + info.identifier + L"/" + kSessionFileName;
}

std::wstring DescriptionParagraph(const AppInfo& info) {
  if (!info.description.empty()) return ApplyUiTextRewrite(info.description);
  const std::string appId = NarrowAppId(info);
  if (appId == "reelmint" || appId == ApplyUiTextRewrite(std::string("reelmint")))
    return ApplyUiTextRewrite(std::wstring(kVideoEditorDescription));
  return kGenericDescription;
}

void AppendHex4(std::wstring& out, unsigned value) {
  static constexpr wchar_t kHex[] = L"0123456789abcdef";
  out += L"\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out.push_back(kHex[(value >> shift) & 0xF]);
}

}  // namespace

std::wstring CliFileName(const AppInfo& info) {
  if (!info.cliFileName.empty()) return ToWide(info.cliFileName);
  return ToWide(NarrowAppId(info)) + L"-cli";
}

fs::path BridgePath(const AppInfo& info, const fs::path& executable) {
  const fs::path fileName(platform::PathBytesFromWide(CliFileName(info)));
  if (executable.empty()) return fileName;
  std::error_code ec;
  fs::path resolved = fs::weakly_canonical(executable, ec);
  if (ec) resolved = executable;
  if (resolved.empty()) return fileName;
  return resolved.parent_path() / fileName;
}

std::wstring ShellQuoted(std::wstring_view word) {
  std::wstring out = L"'";
  for (wchar_t c : word) {
    if (c == L'\'') {
      out += L"'\\''";
    } else {
      out.push_back(c);
    }
  }
  out.push_back(L'\'');
  return out;
}

std::wstring JsonQuoted(std::wstring_view text) {
  std::wstring out = L"\"";
  for (wchar_t c : text) {
    const auto value = static_cast<std::uint32_t>(c);
    switch (c) {
      case L'"':
        out += L"\\\"";
        break;
      case L'\\':
        out += L"\\\\";
        break;
      case L'\b':
        out += L"\\b";
        break;
      case L'\f':
        out += L"\\f";
        break;
      case L'\n':
        out += L"\\n";
        break;
      case L'\r':
        out += L"\\r";
        break;
      case L'\t':
        out += L"\\t";
        break;
      default:
        if (value < 0x20 || (value >= 0xD800 && value <= 0xDFFF)) {
          AppendHex4(out, value);
        } else if (value > 0x10FFFF) {
          out += L"\\ufffd";
        } else {
          out.push_back(c);
        }
        break;
    }
  }
  out.push_back(L'"');
  return out;
}

std::wstring ComposeAgentInstructions(const AppInfo& info, const fs::path& executable,
                                      const std::optional<fs::path>& dataDirectory) {
  const std::wstring displayName =
      info.displayName.empty() ? std::wstring(L"this application") : info.displayName;
  const std::wstring appId = ToWide(NarrowAppId(info));
  const std::wstring bridge = platform::WideFromPathBytes(BridgePath(info, executable).native());
  const std::wstring shellAppId = ShellWord(appId);
  const std::wstring shellBridge = ShellQuoted(bridge);

  std::wstring text;
  text += L"# Agent skill: " + displayName + L" (" + appId + L")\n\n";
  text += L"Copy and paste these instructions into your favorite agent to connect to this application.\n\n";
  text +=
      L"You are helping a person who has " + displayName +
      L" open. Drive the running window through MCP. Do not invent a second copy of the project, the "
      L"library, or the take. If a tool fails with app_unavailable, the application is not running; ask them "
      L"to open it and retry.\n\n";
  text += std::wstring(L"## Connect on this ") + kPlatformWord + L" computer\n\n";
  text +=
      L"The MCP server runs inside the open application. An MCP client never talks to that process on a "
      L"port. "
      L"It launches the CLI bridge, which speaks MCP on stdin and stdout and forwards each tools/call over a "
      L"local authenticated channel.\n\n";
  text += L"CLI bridge on this machine:\n" + bridge + L"\n\n";
  text += L"Claude Code:\n\n```\nclaude mcp add " + shellAppId + L" -- " + shellBridge + L" mcp\n```\n\n";
  text += L"Grok:\n\n```\ngrok mcp add " + shellAppId + L" -- " + shellBridge + L" mcp\n```\n\n";
  text += L"Cursor, Claude Desktop, Codex, and other MCP hosts:\n\n```json\n{\n  \"mcpServers\": {\n    " +
          JsonQuoted(appId) + L": {\n      \"command\": " + JsonQuoted(bridge) +
          L",\n      \"args\": [\"mcp\"]\n    }\n  }\n}\n```\n\n";
  text +=
      L"tools/list works even before the window is open, because the bridge answers it from the tool table "
      L"it "
      L"links. The first tools/call reads the session file and connects to the running application.\n\n";
  text += L"Session file:\n" + SessionFilePath(info, dataDirectory) + L"\n\n";
  text +=
      L"There is no URL, no TCP port, and no token to paste. A client that cannot read that file cannot "
      L"speak "
      L"to the endpoint. Keep the application running while you work.\n\n";
  text += L"## What this application is\n\n" + DescriptionParagraph(info) + L"\n";
  if (!info.serverInstructions.empty())
    text += L"Handshake instructions the server already publishes:\n\n" + ToWide(info.serverInstructions) +
            L"\n\n";
  text +=
      L"## How to work\n\n"
      L"1. Confirm the window is open. Call a cheap read such as status, get_status, project_state, or "
      L"list_sources.\n"
      L"2. Prefer tools/list and any agent guide or resource the handshake names before planning a long "
      L"workflow.\n"
      L"3. Use the IDs the application returned. Do not reuse IDs from an earlier session or from another "
      L"application.\n"
      L"4. Match the user's language. Report what changed in the open window, not a transcript of tool "
      L"names.\n"
      L"5. If a tool is refused, read the error. native_dialog_active means a system dialog is up. "
      L"app_unavailable means the window closed.\n\n";
  text +=
      L"## Limits\n\n"
      L"- Local IPC only. Never expose an unauthenticated network listener.\n"
      L"- Typical connect timeout is 5 seconds. Call timeout is 30 seconds.\n"
      L"- Rate limits refuse extra calls rather than dropping them.\n"
      L"- UI, CLI, and MCP share one implementation. If the window cannot do it, the agent cannot either.\n";
  return text;
}

}  // namespace detail

std::wstring BuildAgentInstructions() {
  std::optional<std::filesystem::path> dataDirectory;
  if (const std::optional<platform::AppPaths> paths = platform::ResolveAppPaths())
    dataDirectory = paths->dataDirectory;
  return detail::ComposeAgentInstructions(GetAppInfo(), platform::detail::ExecutablePath(), dataDirectory);
}

}  // namespace zo
