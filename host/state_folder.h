// The folder where the program keeps what it writes for later, such as the window's rename logs.
#pragma once

#include <filesystem>

namespace host {

// The program's state folder, made (with any missing folders above it) when it does not exist
// yet: on POSIX $XDG_STATE_HOME/bms-folder-renamer, or ~/.local/state/bms-folder-renamer when
// XDG_STATE_HOME is unset, empty or relative; on Windows %LOCALAPPDATA%\bms-folder-renamer.
// Throws std::runtime_error saying why when it cannot be found or made.
std::filesystem::path StateFolder();

// Makes an empty file at path, open to its owner only where the system has such a mode, and
// never opens or empties one that exists: false when anything already exists under path. Throws
// std::runtime_error with the system's reason for any other failure.
bool CreateNewFile(const std::filesystem::path& path);

}  // namespace host
