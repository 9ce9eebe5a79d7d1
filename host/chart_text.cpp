// The platform-independent half of the chart text conversions.
#include "host/chart_text.h"

#include <optional>

#include "host/chart_text_internal.h"
#include "host/cp932_internal.h"

namespace host {

namespace {

using Decoder = std::optional<std::string> (*)(std::string_view);

// The text converted character by character, for text that did not convert whole: a double-byte
// character that does not convert gives 0xFF for its first byte, and the next byte is read anew,
// so an ASCII character after a broken lead byte still shows.
std::string DecodeEachCharacter(std::string_view text, Decoder decode) {
    std::string utf8;
    utf8.reserve(text.size() * 3);
    std::size_t i = 0;
    while (i < text.size()) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            utf8 += text[i++];
            continue;
        }
        // Both code pages take one byte above 0x7F alone (932's half-width katakana) or two.
        if (auto single = decode(text.substr(i, 1))) {
            utf8 += *single;
            i += 1;
        } else if (auto pair = i + 1 < text.size() ? decode(text.substr(i, 2)) : std::nullopt) {
            utf8 += *pair;
            i += 2;
        } else {
            utf8 += '\xFF';
            i += 1;
        }
    }
    return utf8;
}

}  // namespace

std::string ChartTextToUtf8(std::string_view text, naming::ChartEncoding encoding) {
    Decoder decode = nullptr;
    switch (encoding) {
        case naming::ChartEncoding::Cp949:
            decode = detail::DecodeCp949;
            break;
        case naming::ChartEncoding::Cp932:
            decode = detail::DecodeCp932;
            break;
        case naming::ChartEncoding::Utf8:
        case naming::ChartEncoding::Auto:
            return std::string(text);
    }
    if (auto whole = decode(text)) {
        return std::move(*whole);
    }
    return DecodeEachCharacter(text, decode);
}

}  // namespace host
