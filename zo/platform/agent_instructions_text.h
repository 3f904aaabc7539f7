#pragma once
// The parts of the agent instructions that depend only on their inputs, so
// that they can be checked without the running executable or the user's
// folders (agent_instructions.cpp).

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zo {

struct AppInfo;

namespace detail {

// File name of the command-line bridge: cliFileName when set, else the app id
// ("zo" when empty) followed by "-cli".
std::wstring CliFileName(const AppInfo& info);

// The bridge beside the executable (made weakly canonical when possible), or
// the bare bridge file name when the executable path is empty.
std::filesystem::path BridgePath(const AppInfo& info, const std::filesystem::path& executable);

// The word as one POSIX shell word inside single quotes; every ' becomes '\''.
std::wstring ShellQuoted(std::wstring_view word);

// The text as a JSON string literal with its quotes: ", \ and control
// characters escaped, and surrogate code points (the stand-ins for
// undecodable path bytes) written as \uXXXX escapes so the literal stays
// ASCII where the text is not.
std::wstring JsonQuoted(std::wstring_view text);

// The whole text for the given executable path (empty when unknown) and data
// folder (nothing when the per-user folders do not resolve).
std::wstring ComposeAgentInstructions(const AppInfo& info, const std::filesystem::path& executable,
                                      const std::optional<std::filesystem::path>& dataDirectory);

}  // namespace detail
}  // namespace zo
