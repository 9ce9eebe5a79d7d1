// Replaces the characters a folder name cannot hold by look-alike substitutes.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace naming {

// The text form a folder name is composed in: code page 932 bytes, or UTF-8 for a chart in
// another encoding.
enum class NameForm { Cp932, Unicode };

// One reserved single-byte character and the text that stands in for it.
struct TReservedChar {
    char reserved;
    std::string_view replacement;
};

// The reserved characters in the order each substitution pass visits them.
inline constexpr std::array<TReservedChar, 11> ReservedCharTable{{
    {'"', "''"},
    {'\\', "\x81\x8F"},  // ￥
    {'/', "\x81\x5E"},   // ／
    {':', "\x81\x46"},   // ：
    {';', "\x81\x47"},   // ；
    {',', "."},
    {'*', "-"},
    {'?', "\x81\x48"},  // ？
    {'<', "\x81\x83"},  // ＜
    {'>', "\x81\x84"},  // ＞
    {'|', "\x81\x62"},  // ｜
}};

// The same look-alikes in UTF-8, in the same order: each the character its code page 932 text
// above stands for.
inline constexpr std::array<TReservedChar, 11> UnicodeReservedCharTable{{
    {'"', "''"},
    {'\\', "\xEF\xBF\xA5"},  // ￥ U+FFE5
    {'/', "\xEF\xBC\x8F"},   // ／ U+FF0F
    {':', "\xEF\xBC\x9A"},   // ： U+FF1A
    {';', "\xEF\xBC\x9B"},   // ； U+FF1B
    {',', "."},
    {'*', "-"},
    {'?', "\xEF\xBC\x9F"},  // ？ U+FF1F
    {'<', "\xEF\xBC\x9C"},  // ＜ U+FF1C
    {'>', "\xEF\xBC\x9E"},  // ＞ U+FF1E
    {'|', "\xEF\xBD\x9C"},  // ｜ U+FF5C
}};

// ReplaceCharAt keeps at most this many bytes after the character it replaces.
inline constexpr std::size_t kMaxRemainderBytes = 1000;

// The name with every reserved single-byte character replaced; double-byte characters stay whole.
// In Unicode form the name is UTF-8, whose characters never hold an ASCII byte, and a remainder
// cut never splits a character.
std::string ReplaceReservedChars(std::string_view name, NameForm form = NameForm::Cp932);

// position is the 1-based byte position of the character replaced
std::string ReplaceCharAt(std::string_view text, std::string_view replacement,
                          std::size_t position);

}  // namespace naming
