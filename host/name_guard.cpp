// The name guard: the last check before a composed name is used for a rename.
#include "host/name_guard.h"

#include "host/cp932.h"
#include "naming/utf8.h"

namespace host {

namespace {

GuardedName Refuse(NameRefusal refusal) {
    return {std::nullopt, refusal};
}

// Both guards check from the whole name to its characters:
//  1. where the rules cut trailing dots and blanks, the name is cut first, so that what is
//     judged, reported and compared by a second run is what ends up on disk;
//  2. empty, "." and ".." look only at the whole name;
//  3. control bytes are looked for in the raw bytes, before any conversion: such a byte is never
//     part of a double-byte character (nor of a UTF-8 one), and a name from a broken chart (a
//     value holding NUL or tab bytes) is then refused for what it visibly holds rather than as
//     broken text;
//  4. the conversion to a native name, which fails on any invalid byte sequence;
//  5. path separators in the converted name, where every character is a real one, so the second
//     byte of a double-byte character can never pass for a separator;
//  6. device names and the length limit, on the native name the system would be given.
NameRefusal CheckWholeName(std::string_view name) {
    if (name.empty()) {
        return NameRefusal::Empty;
    }
    if (name == "." || name == "..") {
        return NameRefusal::DotName;
    }
    for (const char byte : name) {
        const auto value = static_cast<unsigned char>(byte);
        if (value < 0x20 || value == 0x7F) {
            return NameRefusal::ControlCharacter;
        }
    }
    return NameRefusal::None;
}

// The name as every system keeps it: without leading blanks, and without the trailing blanks
// and dots that Windows drops. Cut on every system, not only where the rules drop them, so that a
// library copied from one system to another keeps its names and a second run on either finds
// them unchanged. Blanks and dots are single bytes that no multi-byte character holds.
std::string_view AsStored(std::string_view name, const NameRules& /*rules*/) {
    name = WithoutTrailingDotsAndBlanks(name);
    return name.substr(std::min(name.size(), name.find_first_not_of(' ')));
}

// True when the native name holds c. A narrow native name is UTF-8 (or the bytes of a POSIX
// name), where no byte of a multi-byte character is ASCII, so a byte search finds only c.
bool Holds(const NativeString& name, char c) {
    return name.find(static_cast<NativeChar>(c)) != NativeString::npos;
}

GuardedName CheckConverted(std::optional<std::filesystem::path> native, const NameRules& rules) {
    if (!native) {
        return Refuse(NameRefusal::InvalidEncoding);
    }
    const NativeString& name = native->native();
    // One search for each separator: find_first_of would search the separators for every
    // character of the name.
    if (Holds(name, '/') ||
        (rules.separatorsIncludeBackslashAndColon && (Holds(name, '\\') || Holds(name, ':')))) {
        return Refuse(NameRefusal::PathSeparator);
    }
    if (rules.hasDeviceNames && IsDeviceName(name)) {
        return Refuse(NameRefusal::DeviceName);
    }
    // Judged before the rename, the same way by the dry run, so both say the same of it.
    if (NameLength(name, rules.lengthUnit) > rules.maxNameLength) {
        return Refuse(NameRefusal::TooLong);
    }
    return {std::move(native), NameRefusal::None};
}

}  // namespace

GuardedName GuardFolderName(std::string_view cp932Name, const NameRules& rules) {
    cp932Name = AsStored(cp932Name, rules);
    if (const NameRefusal refusal = CheckWholeName(cp932Name); refusal != NameRefusal::None) {
        return Refuse(refusal);
    }
    return CheckConverted(Cp932ToNativeName(cp932Name), rules);
}

GuardedName GuardUnicodeFolderName(std::string_view utf8Name, const NameRules& rules) {
    utf8Name = AsStored(utf8Name, rules);
    if (const NameRefusal refusal = CheckWholeName(utf8Name); refusal != NameRefusal::None) {
        return Refuse(refusal);
    }
    if (naming::HoldsC1Control(utf8Name)) {
        return Refuse(NameRefusal::ControlCharacter);
    }
    if (!naming::IsValidUtf8(utf8Name)) {
        return Refuse(NameRefusal::InvalidEncoding);
    }
    // The standard library makes the native form: the bytes themselves on POSIX, UTF-16 on
    // Windows.
    const std::u8string text(utf8Name.begin(), utf8Name.end());
    return CheckConverted(std::filesystem::path(text), rules);
}

}  // namespace host
