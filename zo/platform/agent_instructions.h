#pragma once
// The text a person pastes into an AI agent so that it can drive the running
// program over MCP: where the command-line bridge and the automation session
// file are on this computer, ready-made host configurations that start the
// bridge, what the program is, and the rules and limits of working with it.
//
// Built fresh on every call from zo::GetAppInfo(), the running executable's
// folder (the bridge sits beside it) and the program's data folder, so each
// program gets its own names and paths. Paths shown inside shell commands are
// single-quoted for a POSIX shell and paths inside the JSON configuration are
// JSON string escapes; undecodable path bytes travel as U+DC00 + byte.

#include <string>

namespace zo {

// The instructions text. Reads the application info and the platform paths,
// never fails: a missing executable path gives a bare bridge file name, and
// unresolvable per-user folders give the default data-folder form of the
// session file path.
std::wstring BuildAgentInstructions();

}  // namespace zo
