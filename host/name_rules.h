// What a file system allows in a folder name and how it matches names, as one value that the
// file system gives (host::FileSystem::Rules), so that the batch judges a name by the rules of
// the folder it goes to and tests can put either system's rules on any machine.
#pragma once

#include <cstddef>
#include <string_view>

#include "host/native_path.h"

namespace host {

// The limit on one name of the usual file systems of Linux, macOS and Windows.
inline constexpr std::size_t kUsualMaxNameLength = 255;

struct NameRules {
    // The units a name's length is counted in.
    enum class LengthUnit { Bytes, Utf16 };

    // "\" and ":" split a path as "/" does (Windows), so no name may hold them.
    bool separatorsIncludeBackslashAndColon = false;
    // The system stores a name without its trailing blanks and dots (Windows): a name is cut so
    // before it is judged, or what is reported would not be what is on disk.
    bool trimsTrailingDotsAndBlanks = false;
    // Names that IsDeviceName accepts open a device wherever they stand (Windows).
    bool hasDeviceNames = false;
    // Names are found whatever the case of their letters (Windows).
    bool ignoresCase = false;
    // The longest name, counted in lengthUnit.
    std::size_t maxNameLength = kUsualMaxNameLength;
    LengthUnit lengthUnit = LengthUnit::Bytes;
};

// The rules of a POSIX file system, whose limit is its own, in bytes.
constexpr NameRules PosixNameRules(std::size_t maxNameLength = kUsualMaxNameLength) {
    NameRules rules;
    rules.maxNameLength = maxNameLength;
    return rules;
}

// The rules of Windows: 255 UTF-16 units.
constexpr NameRules WindowsNameRules() {
    NameRules rules;
    rules.separatorsIncludeBackslashAndColon = true;
    rules.trimsTrailingDotsAndBlanks = true;
    rules.hasDeviceNames = true;
    rules.ignoresCase = true;
    rules.lengthUnit = NameRules::LengthUnit::Utf16;
    return rules;
}

// The rules of the system this program runs on, with the usual limit: what a file system that
// knows no better answers.
NameRules NativeNameRules();

// name without its trailing blanks and dots. Both are single bytes that no double-byte
// character of code page 932 and no multi-byte character of UTF-8 holds, so the bytes are cut
// whole in either.
std::string_view WithoutTrailingDotsAndBlanks(std::string_view name);

// True for a name that Windows takes for a device whatever folder it stands in: CON, PRN, AUX,
// NUL, COM1-COM9 and LPT1-LPT9 (the digit also one of the superscripts ¹, ² and ³), in any
// letter case, alone or before an extension. A narrow name is read as UTF-8.
bool IsDeviceName(const NativeString& name);

// The length of a native name in unit; a narrow name is read as UTF-8.
std::size_t NameLength(const NativeString& name, NameRules::LengthUnit unit);

// The text folded the way the rules match names: where case is ignored, Latin letters (ASCII,
// Latin-1 and full-width) made upper case, keeping the length (a narrow text as UTF-8, other
// bytes untouched); unchanged where case counts.
void FoldCase(NativeString& text, const NameRules& rules);

}  // namespace host
