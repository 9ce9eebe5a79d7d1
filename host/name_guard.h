// The last check between a composed name and a rename: a chart must never move a folder
// anywhere but beside itself.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "host/name_rules.h"

namespace host {

enum class NameRefusal {
    None,
    Empty,             // ""
    DotName,           // "." or ".."
    InvalidEncoding,   // no valid text in its encoding (lone lead byte, lead byte before "/", ...)
    PathSeparator,     // "/" (and where the rules say so "\" and ":") outside double-byte
                       // characters
    ControlCharacter,  // NUL, 0x01-0x1F or 0x7F (in a UTF-8 name also U+0080-U+009F)
    DeviceName,        // "AUX", "com1.txt", ... where the rules have device names
    TooLong,           // longer than the rules' limit
};

struct GuardedName {
    std::optional<std::filesystem::path> native;  // set exactly when refusal is None
    NameRefusal refusal = NameRefusal::None;
};

// Checks a composed code page 932 name against the rules of the folder it is for and gives its
// native form, as the rules store it, when it is safe to use. Throws std::runtime_error when the
// system has no code page 932 converter.
GuardedName GuardFolderName(std::string_view cp932Name, const NameRules& rules = NativeNameRules());

// The same checks for a name composed in UTF-8 (a chart that is not code page 932), valid text
// being strictly valid UTF-8.
GuardedName GuardUnicodeFolderName(std::string_view utf8Name,
                                   const NameRules& rules = NativeNameRules());

}  // namespace host
