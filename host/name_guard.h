// The last check between a composed name and a rename: a chart must never move a folder
// anywhere but beside itself.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace host {

enum class NameRefusal {
    None,
    Empty,             // ""
    DotName,           // "." or ".."
    InvalidEncoding,   // no valid text in its encoding (lone lead byte, lead byte before "/", ...)
    PathSeparator,     // "/" (and on Windows "\" and ":") outside double-byte characters
    ControlCharacter,  // NUL, 0x01-0x1F or 0x7F (in a UTF-8 name also U+0080-U+009F)
};

struct GuardedName {
    std::optional<std::filesystem::path> native;  // set exactly when refusal is None
    NameRefusal refusal = NameRefusal::None;
};

// Checks a composed code page 932 name and gives its native form when it is safe to use. Throws
// std::runtime_error when the system has no code page 932 converter.
GuardedName GuardFolderName(std::string_view cp932Name);

// The same checks for a name composed in UTF-8 (a chart that is not code page 932), valid text
// being strictly valid UTF-8.
GuardedName GuardUnicodeFolderName(std::string_view utf8Name);

}  // namespace host
