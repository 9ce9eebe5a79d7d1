// Code page 932 conversions on POSIX hosts, through iconv. Native names are UTF-8.
#include "host/cp932.h"
#include "host/cp932_internal.h"
#include "host/iconv_text.h"
#include "naming/utf8.h"

namespace host {

namespace {

using detail::ConvertInto;
using detail::IconvConverter;

// "CP932" is Microsoft's table with the NEC and IBM extensions; some iconv builds only know it
// as "WINDOWS-31J".
IconvConverter& FromCp932() {
    thread_local IconvConverter converter({"CP932", "WINDOWS-31J"},
                                          IconvConverter::Direction::ToUtf8);
    return converter;
}

IconvConverter& ToCp932() {
    thread_local IconvConverter converter({"CP932", "WINDOWS-31J"},
                                          IconvConverter::Direction::FromUtf8);
    return converter;
}

}  // namespace

namespace detail {

std::optional<std::string> DecodeCp932(std::string_view cp932) {
    return DecodeToUtf8(FromCp932(), cp932);
}

}  // namespace detail

std::optional<std::filesystem::path> Cp932ToNativeName(std::string_view cp932) {
    auto text = detail::DecodeCp932(cp932);
    if (!text) {
        return std::nullopt;
    }
    return std::filesystem::path(std::move(*text));
}

std::string Utf8ToCp932(std::string_view utf8) {
    std::string text;
    text.reserve(utf8.size());
    iconv_t descriptor = ToCp932().Reset();
    while (!ConvertInto(descriptor, utf8, text)) {
        // A character code page 932 cannot spell, or a broken UTF-8 sequence: one "?" for it.
        text += '?';
        utf8.remove_prefix(detail::Utf8SequenceLength(utf8));
        descriptor = ToCp932().Reset();
    }
    return text;
}

int Cp932CharWidth(char32_t codePoint) {
    if (codePoint < 0x80) {
        return 1;
    }
    if (codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
        return 2;
    }
    std::string utf8;
    naming::AppendUtf8(utf8, codePoint);
    std::string_view input = utf8;
    std::string bytes;
    if (!ConvertInto(ToCp932().Reset(), input, bytes) || bytes.size() != 1) {
        return 2;
    }
    return 1;
}

}  // namespace host
