// UTF-8 one character at a time.
#include "naming/utf8.h"

namespace naming {

namespace {

// Returns the byte as unsigned, so comparisons with 0x80 and above hold whether or not char is
// signed.
unsigned char At(std::string_view text, std::size_t i) {
    return static_cast<unsigned char>(text[i]);
}

bool InRange(unsigned char byte, unsigned char low, unsigned char high) {
    return byte >= low && byte <= high;
}

}  // namespace

// The lead byte sets the length and its payload bits, and each later byte shifts in six more bits.
// For E3 81 82 the lead gives 3; then (3<<6)|1 = 0xC1; then (0xC1<<6)|2 = U+3042.
Utf8Char DecodeUtf8(std::string_view text, std::size_t i, Surrogates surrogates) {
    const unsigned char lead = At(text, i);
    if (lead < 0x80) {
        return {Utf8Read::Valid, 1, lead};
    }
    std::size_t length = 0;
    char32_t codePoint = 0;
    // The bounds of the second byte, which rule out overlong forms, surrogates and code points
    // past U+10FFFF; every later byte is 80-BF.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (InRange(lead, 0xC2, 0xDF)) {
        length = 2;
        codePoint = lead & 0x1F;
    } else if (InRange(lead, 0xE0, 0xEF)) {
        length = 3;
        codePoint = lead & 0x0F;
        // E0 needs A0 or above, since anything lower would encode below U+0800. ED is capped at 9F
        // when surrogates are refused, which keeps D800-DFFF out.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED && surrogates == Surrogates::Refused ? 0x9F : 0xBF;
    } else if (InRange(lead, 0xF0, 0xF4)) {
        length = 4;
        codePoint = lead & 0x07;
        // F0 needs 90 or above, since anything lower would encode below U+10000. F4 is capped at
        // 8F, which keeps the result at or below U+10FFFF.
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        // Leads C0, C1, F5-FF and lone continuation bytes 80-BF start no character, so the default
        // Invalid is returned.
        return {};
    }
    for (std::size_t k = 1; k < length; ++k) {
        // A byte that breaks the rules before the text ends has already returned Invalid, so
        // Incomplete means every byte so far was valid.
        if (i + k >= text.size()) {
            return {Utf8Read::Incomplete, 0, 0};
        }
        const unsigned char byte = At(text, i + k);
        if (k == 1 ? !InRange(byte, low, high) : !InRange(byte, 0x80, 0xBF)) {
            return {};
        }
        codePoint = (codePoint << 6) | (byte & 0x3F);
    }
    return {Utf8Read::Valid, length, codePoint};
}

void AppendUtf8(std::string& out, char32_t codePoint) {
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

bool IsValidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        // ASCII is stepped over here without calling the decoder.
        if (At(text, i) < 0x80) {
            ++i;
            continue;
        }
        const Utf8Char read = DecodeUtf8(text, i);
        if (read.read != Utf8Read::Valid) {
            return false;
        }
        i += read.length;
    }
    return true;
}

bool HoldsC1Control(std::string_view utf8) {
    // Stopping at size-1 keeps i+1 in range, so a lone C2 at the very end counts for nothing.
    for (std::size_t i = 0; i + 1 < utf8.size(); ++i) {
        if (At(utf8, i) == 0xC2 && InRange(At(utf8, i + 1), 0x80, 0x9F)) {
            return true;
        }
    }
    return false;
}

}  // namespace naming
