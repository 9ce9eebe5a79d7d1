// The rules for folder names, and the checks that read a name in either native form.
#include "host/name_rules.h"

#include <cstdint>
#include <type_traits>

namespace host {

NameRules NativeNameRules() {
#ifdef _WIN32
    return WindowsNameRules();
#else
    return PosixNameRules();
#endif
}

std::string_view WithoutTrailingDotsAndBlanks(std::string_view name) {
    const std::size_t end = name.find_last_not_of(". ");
    return end == std::string_view::npos ? std::string_view() : name.substr(0, end + 1);
}

namespace {

// A character's code unit as a number, whether the native character type is signed or not.
std::uint32_t Unit(NativeChar c) {
    return static_cast<std::make_unsigned_t<NativeChar>>(c);
}

constexpr bool kNarrow = sizeof(NativeChar) == 1;

// True when name[start, end) is one digit that Windows takes after COM or LPT: 1 to 9, or the
// Latin-1 superscripts ¹, ² and ³, which it reads as digits too ("COM³" is a port). A
// narrow name holds a superscript in UTF-8, as two bytes.
bool IsPortDigit(const NativeString& name, std::size_t start, std::size_t end) {
    const auto isSuperscript = [](std::uint32_t c) { return c == 0xB9 || c == 0xB2 || c == 0xB3; };
    if (end - start == 1) {
        const std::uint32_t c = Unit(name[start]);
        return (c >= '1' && c <= '9') || (!kNarrow && isSuperscript(c));
    }
    return kNarrow && end - start == 2 && Unit(name[start]) == 0xC2 &&
           isSuperscript(Unit(name[start + 1]));
}

}  // namespace

bool IsDeviceName(const NativeString& name) {
    // The part before the first dot, its trailing blanks aside, is what Windows compares.
    std::size_t end = name.find(NativeChar('.'));
    if (end == NativeString::npos) {
        end = name.size();
    }
    while (end > 0 && name[end - 1] == NativeChar(' ')) {
        --end;
    }
    if (end < 3) {
        return false;
    }
    char base[3] = {};
    for (std::size_t i = 0; i < 3; ++i) {
        const std::uint32_t c = Unit(name[i]);
        if (c >= 0x80) {
            return false;
        }
        base[i] = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    }
    const std::string_view stem(base, 3);
    if (end == 3) {
        return stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL";
    }
    return (stem == "COM" || stem == "LPT") && IsPortDigit(name, 3, end);
}

std::size_t NameLength(const NativeString& name, NameRules::LengthUnit unit) {
    const bool inBytes = unit == NameRules::LengthUnit::Bytes;
    if (kNarrow == inBytes) {
        return name.size();
    }
    std::size_t length = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const std::uint32_t c = Unit(name[i]);
        if constexpr (kNarrow) {
            // UTF-16 units of UTF-8 text: one for each character, two for one past U+FFFF.
            length += (c & 0xC0) != 0x80 ? (c >= 0xF0 ? 2 : 1) : 0;
        } else {
            // UTF-8 bytes of UTF-16 text: a surrogate pair takes four, a lone surrogate three.
            if (c < 0x80) {
                length += 1;
            } else if (c < 0x800) {
                length += 2;
            } else if (c >= 0xD800 && c <= 0xDBFF && i + 1 < name.size() &&
                       Unit(name[i + 1]) >= 0xDC00 && Unit(name[i + 1]) <= 0xDFFF) {
                length += 4;
                ++i;
            } else {
                length += 3;
            }
        }
    }
    return length;
}

void FoldCase(NativeString& text, const NameRules& rules) {
    if (!rules.ignoresCase) {
        return;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::uint32_t c = Unit(text[i]);
        if (c >= 'a' && c <= 'z') {
            text[i] = static_cast<NativeChar>(c - 0x20);
        } else if constexpr (kNarrow) {
            // The same letters in UTF-8, each folded in place: à-þ (C3 A0-BE, ÷ C3 B7 aside)
            // to C3 80-9E, and ａ-ｚ (EF BD 81-9A) to Ａ-Ｚ (EF BC A1-BA).
            const std::uint32_t next = i + 1 < text.size() ? Unit(text[i + 1]) : 0;
            if (c == 0xC3 && next >= 0xA0 && next <= 0xBE && next != 0xB7) {
                text[i + 1] = static_cast<NativeChar>(next - 0x20);
                ++i;
            } else if (c == 0xEF && next == 0xBD && i + 2 < text.size() &&
                       Unit(text[i + 2]) >= 0x81 && Unit(text[i + 2]) <= 0x9A) {
                text[i + 1] = static_cast<NativeChar>(0xBC);
                text[i + 2] = static_cast<NativeChar>(Unit(text[i + 2]) + 0x20);
                i += 2;
            }
        } else if ((c >= 0xE0 && c <= 0xFE && c != 0xF7) || (c >= 0xFF41 && c <= 0xFF5A)) {
            text[i] = static_cast<NativeChar>(c - 0x20);
        }
    }
}

}  // namespace host
