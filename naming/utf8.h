// UTF-8 read and written one character at a time, the C1 controls, and hex digits: the one
// place that spells out the bytes, for the chart reading, the paths, the name guard and the log.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace naming {

enum class Utf8Read {
    Valid,       // a whole character
    Invalid,     // no character starts here
    Incomplete,  // the text ends inside a character that was valid so far
};

struct Utf8Char {
    Utf8Read read = Utf8Read::Invalid;
    std::size_t length = 0;  // its bytes, when Valid
    char32_t codePoint = 0;  // when Valid
};

// Whether a surrogate's three bytes (ED A0-BF ..) count as a character. Text never holds one;
// the bytes a Windows path is logged in do, for a name with an unpaired surrogate.
enum class Surrogates { Refused, Accepted };

// The character that starts at text[i] (i < text.size()), read strictly: no overlong form,
// nothing past U+10FFFF, and a surrogate only where accepted.
Utf8Char DecodeUtf8(std::string_view text, std::size_t i,
                    Surrogates surrogates = Surrogates::Refused);

// Appends codePoint (at most U+10FFFF) as UTF-8; a surrogate takes the three bytes its code
// point would.
void AppendUtf8(std::string& out, char32_t codePoint);

// True when text is strictly valid UTF-8.
bool IsValidUtf8(std::string_view text);

// True for a C1 control, U+0080-U+009F: as invisible as the ASCII controls.
constexpr bool IsC1Control(char32_t codePoint) {
    return codePoint >= 0x80 && codePoint <= 0x9F;
}

// True when UTF-8 bytes hold a C1 control (C2 80-9F). 0xC2 is never a continuation byte, so such
// a pair is that character wherever it stands, valid text around it or not.
bool HoldsC1Control(std::string_view utf8);

// The upper-case hex digit of value (0-15).
constexpr char HexDigit(unsigned value) {
    return "0123456789ABCDEF"[value & 0x0F];
}

// The value of a hex digit in either case; -1 for any other character.
constexpr int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

}  // namespace naming
