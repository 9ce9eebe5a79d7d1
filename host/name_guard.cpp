// The name guard: the last check before a composed name is used for a rename.
#include "host/name_guard.h"

#include "host/cp932.h"
#include "naming/utf8.h"

namespace host {

namespace {

#ifdef _WIN32
constexpr std::wstring_view kSeparators = L"\\/:";
#else
constexpr std::string_view kSeparators = "/";
#endif

GuardedName Refuse(NameRefusal refusal) {
    return {std::nullopt, refusal};
}

// Both guards check from the whole name to its characters:
//  1. empty, "." and ".." look only at the whole name;
//  2. control bytes are looked for in the raw bytes, before any conversion: such a byte is never
//     part of a double-byte character (nor of a UTF-8 one), and a name from a broken chart (a
//     value holding NUL or tab bytes) is then refused for what it visibly holds rather than as
//     broken text;
//  3. the conversion to a native name, which fails on any invalid byte sequence;
//  4. path separators in the converted name, where every character is a real one, so the second
//     byte of a double-byte character can never pass for a separator.
NameRefusal CheckWholeName(std::string_view name) {
    if (name.empty()) {
        return NameRefusal::Empty;
    }
    if (name == "." || name == "..") {
        return NameRefusal::DotName;
    }
#ifdef _WIN32
    // Windows drops trailing dots and blanks from a path, so a name made only of them would
    // stand for the parent folder itself.
    if (name.find_first_not_of(". ") == std::string_view::npos) {
        return NameRefusal::DotName;
    }
#endif
    for (const char byte : name) {
        const auto value = static_cast<unsigned char>(byte);
        if (value < 0x20 || value == 0x7F) {
            return NameRefusal::ControlCharacter;
        }
    }
    return NameRefusal::None;
}

GuardedName CheckConverted(std::optional<std::filesystem::path> native) {
    if (!native) {
        return Refuse(NameRefusal::InvalidEncoding);
    }
    // One search for each separator: find_first_of would search the separators for every
    // character of the name.
    for (const auto separator : kSeparators) {
        if (native->native().find(separator) != std::filesystem::path::string_type::npos) {
            return Refuse(NameRefusal::PathSeparator);
        }
    }
    return {std::move(native), NameRefusal::None};
}

}  // namespace

GuardedName GuardFolderName(std::string_view cp932Name) {
    if (const NameRefusal refusal = CheckWholeName(cp932Name); refusal != NameRefusal::None) {
        return Refuse(refusal);
    }
    return CheckConverted(Cp932ToNativeName(cp932Name));
}

GuardedName GuardUnicodeFolderName(std::string_view utf8Name) {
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
    return CheckConverted(std::filesystem::path(text));
}

}  // namespace host
