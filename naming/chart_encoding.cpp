// The chart encoding guess: byte rules for UTF-8, code page 932 and code page 949, and the
// weighing of one against the other.
#include "naming/chart_encoding.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "naming/sjis.h"
#include "naming/utf8.h"

namespace naming {

namespace {

// True when no byte of text is above 0x7F: eight bytes at a time, as most header lines are
// ASCII through and through.
bool IsAscii(std::string_view text) {
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + i, sizeof word);
        if ((word & 0x8080808080808080u) != 0) {
            return false;
        }
    }
    for (; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0x80) != 0) {
            return false;
        }
    }
    return true;
}

bool IsAsciiLetter(unsigned char byte) {
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
}

bool IsHalfWidthKatakana(unsigned char byte) {
    return byte >= 0xA1 && byte <= 0xDF;
}

bool InRange(unsigned char byte, unsigned char first, unsigned char last) {
    return byte >= first && byte <= last;
}

unsigned char At(std::string_view text, std::size_t i) {
    return static_cast<unsigned char>(text[i]);
}

// True for an assigned double-byte cell of code page 932: the rows and gaps of the code page's
// table (iconv's "CP932", Windows' 932), user-defined rows 0xF0-0xF9 included.
bool IsCp932Pair(unsigned char lead, unsigned char trail) {
    if (!IsTrailByte(trail)) {
        return false;
    }
    switch (lead) {
        case 0x81:
            return InRange(trail, 0x40, 0xAC) || InRange(trail, 0xB8, 0xBF) ||
                   InRange(trail, 0xC8, 0xCE) || InRange(trail, 0xDA, 0xE8) ||
                   InRange(trail, 0xF0, 0xF7) || trail == 0xFC;
        case 0x82:
            return InRange(trail, 0x4F, 0x58) || InRange(trail, 0x60, 0x79) ||
                   InRange(trail, 0x81, 0x9A) || InRange(trail, 0x9F, 0xF1);
        case 0x83:
            return InRange(trail, 0x40, 0x96) || InRange(trail, 0x9F, 0xB6) ||
                   InRange(trail, 0xBF, 0xD6);
        case 0x84:
            return InRange(trail, 0x40, 0x60) || InRange(trail, 0x70, 0x91) ||
                   InRange(trail, 0x9F, 0xBE);
        case 0x87:
            return InRange(trail, 0x40, 0x5D) || InRange(trail, 0x5F, 0x75) ||
                   InRange(trail, 0x7E, 0x9C);
        case 0x88:
            return InRange(trail, 0x9F, 0xFC);
        case 0x98:
            return InRange(trail, 0x40, 0x72) || InRange(trail, 0x9F, 0xFC);
        case 0xEA:
            return InRange(trail, 0x40, 0xA4);
        case 0xEE:
            return InRange(trail, 0x40, 0xEC) || InRange(trail, 0xEF, 0xFC);
        case 0xFC:
            return InRange(trail, 0x40, 0x4B);
        case 0x85:
        case 0x86:
        case 0xEB:
        case 0xEC:
        case 0xEF:
            return false;
        default:
            return IsLeadByte(lead);
    }
}

// True for a KS X 1001 cell code page 949 assigns: symbol rows 0xA1-0xAC (with their gaps),
// hangul rows 0xB0-0xC8, hanja rows 0xCA-0xFD. The user-defined rows 0xC9 and 0xFE are left out:
// not every converter takes them.
bool IsKsX1001Pair(unsigned char lead, unsigned char trail) {
    if (!InRange(trail, 0xA1, 0xFE)) {
        return false;
    }
    if (InRange(lead, 0xB0, 0xC8) || InRange(lead, 0xCA, 0xFD)) {
        return true;
    }
    switch (lead) {
        case 0xA1:
        case 0xA3:
        case 0xA4:
        case 0xA9:
            return true;
        case 0xA2:
            return trail <= 0xE7;
        case 0xA5:
            return InRange(trail, 0xA1, 0xAA) || InRange(trail, 0xB0, 0xB9) ||
                   InRange(trail, 0xC1, 0xD8) || InRange(trail, 0xE1, 0xF8);
        case 0xA6:
            return trail <= 0xE4;
        case 0xA7:
            return trail <= 0xEF;
        case 0xA8:
            return InRange(trail, 0xA1, 0xA4) || trail == 0xA6 || InRange(trail, 0xA8, 0xAF) ||
                   InRange(trail, 0xB1, 0xFE);
        case 0xAA:
            return trail <= 0xF3;
        case 0xAB:
            return trail <= 0xF6;
        case 0xAC:
            return InRange(trail, 0xA1, 0xC1) || InRange(trail, 0xD1, 0xF1);
        default:
            return false;
    }
}

bool IsHangulLead(unsigned char lead) {
    return InRange(lead, 0xB0, 0xC8);
}

// Hangul syllables common in Korean text, as their code page 949 bytes: the 256 most frequent in
// the Korean message catalogs of Debian 12, with the syllables of common family names, given names
// and song words added. scripts/derive_common_hangul.py prints this table. Half-width katakana
// read as code page 949 give hangul syllables spread over the whole block, few of them common.
// clang-format off
constexpr std::array<std::uint16_t, 334> kCommonHangul{{
    0xB0A1, 0xB0A2, 0xB0A3, 0xB0AA, 0xB0AD, 0xB0B0, 0xB0B3, 0xB0C5,  // 가각간값강같개거
    0xB0C7, 0xB0CB, 0xB0CD, 0xB0D4, 0xB0DC, 0xB0E1, 0xB0E6, 0xB0E8,  // 건검것게겨결경계
    0xB0ED, 0xB0F8, 0xB0FA, 0xB0FB, 0xB0FC, 0xB1B8, 0xB1B9, 0xB1BC,  // 고공과곽관구국굴
    0xB1C7, 0xB1D4, 0xB1D7, 0xB1D9, 0xB1DD, 0xB1E2, 0xB1E6, 0xB1E8,  // 권규그근금기길김
    0xB2C9, 0xB2DE, 0xB3A1, 0xB3AA, 0xB3AF, 0xB3B2, 0xB3B7, 0xB3BB,  // 꽃꿈끝나날남낮내
    0xB3CA, 0xB3CE, 0xB3E0, 0xB3E1, 0xB3E2, 0xB3E7, 0xB3EB, 0xB4AB,  // 너널녀녁년녕노눈
    0xB4C2, 0xB4C3, 0xB4C9, 0xB4CF, 0xB4D5, 0xB4D9, 0xB4DC, 0xB4DE,  // 는늘능니닙다단달
    0xB4E7, 0xB4EB, 0xB4F5, 0xB5A5, 0xB5A6, 0xB5B5, 0xB5BF, 0xB5C7,  // 당대더데덱도동되
    0xB5C8, 0xB5CA, 0xB5CE, 0xB5D1, 0xB5E5, 0xB5E7, 0xB5E9, 0xB5F0,  // 된됨두둘드든들디
    0xB5F9, 0xB6A7, 0xB6C7, 0xB6F3, 0xB6F7, 0xB6FB, 0xB7A1, 0xB7A3,  // 딩때또라람랑래랜
    0xB7A5, 0xB7AF, 0xB7B3, 0xB7B9, 0xB7BA, 0xB7C1, 0xB7C2, 0xB7C4,  // 램러럼레렉려력렬
    0xB7C9, 0xB7CE, 0xB7CF, 0xB7E1, 0xB7EC, 0xB7F9, 0xB8A3, 0xB8A5,  // 령로록료룹류르른
    0xB8A6, 0xB8A7, 0xB8AE, 0xB8B1, 0xB8B2, 0xB8B5, 0xB8B6, 0xB8B7,  // 를름리릴림링마막
    0xB8B8, 0xB8C5, 0xB8CD, 0xB8DE, 0xB8E9, 0xB8ED, 0xB8F0, 0xB8F1,  // 만매맹메면명모목
    0xB8F8, 0xB9AB, 0xB9AE, 0xB9B0, 0xB9CC, 0xB9CE, 0xB9D0, 0xB9D4,  // 못무문물미민밀밋
    0xB9D9, 0xB9DA, 0xB9DD, 0xB9DF, 0xB9E3, 0xB9E6, 0xB9E8, 0xB9E9,  // 바박반발밤방배백
    0xB9F6, 0xB9F8, 0xB9FC, 0xB9FD, 0xBAA3, 0xBAAF, 0xBAB0, 0xBAB4,  // 버번범법베변별병
    0xBAB8, 0xBAB9, 0xBABB, 0xBABD, 0xBAC0, 0xBACE, 0xBAD0, 0xBAD2,  // 보복본봄봉부분불
    0xBAEA, 0xBAED, 0xBAF1, 0xBAF3, 0xBAFB, 0xBBE7, 0xBBE8, 0xBBEA,  // 브블비빈빛사삭산
    0xBBF3, 0xBBF5, 0xBBF6, 0xBBFD, 0xBCAD, 0xBCAE, 0xBCB1, 0xBCB3,  // 상새색생서석선설
    0xBCBA, 0xBCBC, 0xBCC2, 0xBCC7, 0xBCD2, 0xBCD3, 0xBCD5, 0xBCD6,  // 성세셋션소속손솔
    0xBCDB, 0xBCF6, 0xBCF7, 0xBCF8, 0xBCFA, 0xBCFD, 0xBDBA, 0xBDBD,  // 송수숙순술숫스슬
    0xBDC0, 0xBDC2, 0xBDC3, 0xBDC4, 0xBDC5, 0xBDC7, 0xBDC9, 0xBDCA,  // 습승시식신실심십
    0xBEB2, 0xBEB5, 0xBEC6, 0xBEC7, 0xBEC8, 0xBECA, 0xBECB, 0xBED2,  // 쓰쓸아악안않알았
    0xBEDF, 0xBEE0, 0xBEE7, 0xBEEE, 0xBEEF, 0xBEF3, 0xBEF6, 0xBEF7,  // 야약양어억얼엄업
    0xBEF8, 0xBEFA, 0xBFA1, 0xBFA9, 0xBFAA, 0xBFAC, 0xBFAD, 0xBFB0,  // 없었에여역연열염
    0xBFB5, 0xBFB9, 0xBFC0, 0xBFC1, 0xBFC3, 0xBFC9, 0xBFCD, 0xBFD5,  // 영예오옥올옵와왕
    0xBFDC, 0xBFE4, 0xBFEB, 0xBFEC, 0xBFEE, 0xBFEF, 0xBFF2, 0xBFF6,  // 외요용우운울움워
    0xBFF8, 0xC0A7, 0xC0AF, 0xC0B0, 0xC0B1, 0xC0B8, 0xC0BA, 0xC0BB,  // 원위유육윤으은을
    0xC0BD, 0xC0C7, 0xC0CC, 0xC0CE, 0xC0CF, 0xC0D0, 0xC0D3, 0xC0D4,  // 음의이인일읽임입
    0xC0D6, 0xC0DA, 0xC0DB, 0xC0DF, 0xC0E5, 0xC0E7, 0xC0FA, 0xC0FB,  // 있자작잘장재저적
    0xC0FC, 0xC0FD, 0xC1A2, 0xC1A4, 0xC1A6, 0xC1A7, 0xC1AE, 0xC1B6,  // 전절접정제젝져조
    0xC1BE, 0xC1D6, 0xC1D8, 0xC1D9, 0xC1DF, 0xC1F5, 0xC1F6, 0xC1F8,  // 종주준줄중증지진
    0xC1FD, 0xC1FE, 0xC2F7, 0xC2FC, 0xC3A3, 0xC3A4, 0xC3B3, 0xC3B5,  // 집짓차참찾채처천
    0xC3B6, 0xC3B9, 0xC3BC, 0xC3CA, 0xC3D6, 0xC3DF, 0xC3E0, 0xC3E2,  // 철첫체초최추축출
    0xC3E3, 0xC4A1, 0xC4A7, 0xC4AB, 0xC4AE, 0xC4BF, 0xC4DA, 0xC5A9,  // 춤치침카칼커코크
    0xC5AC, 0xC5B0, 0xC5B8, 0xC5B9, 0xC5C2, 0xC5C3, 0xC5CD, 0xC5D7,  // 클키타탁태택터테
    0xC5D8, 0xC5DB, 0xC5E4, 0xC6AE, 0xC6BC, 0xC6C4, 0xC6D0, 0xC6DB,  // 텍템토트티파패퍼
    0xC6E4, 0xC6ED, 0xC6F7, 0xC7A5, 0xC7C1, 0xC7C3, 0xC7C4, 0xC7CA,  // 페편포표프플픔필
    0xC7CF, 0xC7D1, 0xC7D2, 0xC7D4, 0xC7D5, 0xC7D7, 0xC7D8, 0xC7DF,  // 하한할함합항해했
    0xC7E0, 0xC7E3, 0xC7F6, 0xC7FC, 0xC7FD, 0xC8A3, 0xC8AB, 0xC8AD,  // 행허현형혜호홍화
    0xC8AE, 0xC8AF, 0xC8B0, 0xC8B2, 0xC8C6, 0xC8F1,  // 확환활황훈희
}};
// clang-format on

bool IsCommonHangul(unsigned char lead, unsigned char trail) {
    const auto code = static_cast<std::uint16_t>(lead << 8 | trail);
    return std::binary_search(kCommonHangul.begin(), kCommonHangul.end(), code);
}

// True when the two-byte UTF-8 character lead, trail is a Latin letter of Latin-1 or Latin
// Extended-A and -B (U+00C0-U+024F, the signs × and ÷ left out): the accented letters written
// beside plain ones.
bool IsLatinLetter(unsigned char lead, unsigned char trail) {
    const unsigned int code = (lead & 0x1Fu) << 6 | (trail & 0x3Fu);
    return code >= 0xC0 && code <= 0x24F && code != 0xD7 && code != 0xF7;
}

// Bytes the code page 932 reading gives the character at text[i]: a lead byte takes the next.
std::size_t Cp932CharLength(std::string_view text, std::size_t i) {
    return IsLeadByte(At(text, i)) && i + 1 < text.size() ? 2 : 1;
}

// True when text reads as code page 932; a lead byte ending a cut line counts for nothing.
bool ReadsAsCp932(std::string_view text, bool cut) {
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char byte = At(text, i);
        if (byte < 0x80 || IsHalfWidthKatakana(byte)) {
            ++i;
        } else if (i + 1 == text.size()) {
            return cut && IsLeadByte(byte);
        } else if (IsCp932Pair(byte, At(text, i + 1))) {
            i += 2;
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

void TEncodingGuess::FeedLine(std::string_view line, bool cut) {
    if (IsAscii(line)) {
        return;
    }
    for (const char c : line) {
        if (!katakanaOnly_) {
            break;
        }
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80 && !IsHalfWidthKatakana(byte)) {
            katakanaOnly_ = false;
        }
    }
    if (cp932Valid_) {
        cp932Valid_ = ReadsAsCp932(line, cut);
    }
    if (utf8Valid_) {
        ReadUtf8(line, cut);
    }
    if (cp949Valid_) {
        ReadCp949(line, cut);
    }
}

// Code page 932 text is seldom valid UTF-8, but some is: half-width katakana in pairs such as
// "ﾐｸ" (D0 B8, "и" in UTF-8), or double-byte characters whose bytes happen to line up, such as
// "閾値" (E8 87 92 6C, "臒l"). In such text the code page 932 reading runs across the ends of the
// UTF-8 characters: a character followed by a byte that code page 932 reads as the second byte of
// a double-byte character does not count for UTF-8 by itself, nor does a pair that reads as two
// half-width katakana. A two-byte character beside an ASCII letter counts, as accented Latin
// letters stand ("Zoë", "Straße"), unless it is such a katakana pair that reads as no Latin letter:
// "DJﾐｸ" (44 4A D0 B8) would be "DJи", "ﾏｲLove" (CF B2 ...) a Greek "ϲLove". The pairs of ﾃ ﾄ ﾅ
// ﾆ ﾇ ﾈ (leads C3-C8) read as Latin letters (é è ë ö ü ú, š ž, ...), which stand
// beside Latin letters far more often than those katakana do, so they still count.
void TEncodingGuess::ReadUtf8(std::string_view line, bool cut) {
    std::size_t cp932Next = 0;  // where the code page 932 reading starts its next character
    auto cp932SecondByteAt = [&](std::size_t position) {
        while (cp932Next < position) {
            cp932Next += Cp932CharLength(line, cp932Next);
        }
        return cp932Next > position;
    };
    std::size_t i = 0;
    while (i < line.size()) {
        if (At(line, i) < 0x80) {
            ++i;
            continue;
        }
        const Utf8Char read = DecodeUtf8(line, i);
        if (read.read == Utf8Read::Incomplete && cut) {
            return;
        }
        // No text holds a C1 control (U+0080-U+009F, C2 80-9F): such bytes are code page 932's
        // ﾂ before a double-byte character, as in "Aﾂ院" (41 C2 89 40, "A", U+0089, "@").
        if (read.read != Utf8Read::Valid || IsC1Control(read.codePoint)) {
            utf8Valid_ = false;
            return;
        }
        const std::size_t length = read.length;
        utf8MultiByte_ = true;
        const std::size_t after = i + length;
        const bool besideLetter =
            length == 2 && ((i > 0 && IsAsciiLetter(At(line, i - 1))) ||
                            (after < line.size() && IsAsciiLetter(At(line, after))));
        const bool katakanaPair = length == 2 && IsHalfWidthKatakana(At(line, i + 1));
        const bool latinBesideLetter =
            besideLetter && (!katakanaPair || IsLatinLetter(At(line, i), At(line, i + 1)));
        if (latinBesideLetter || (!katakanaPair && !cp932SecondByteAt(after))) {
            utf8Plausible_ = true;
        }
        i = after;
    }
}

void TEncodingGuess::ReadCp949(std::string_view line, bool cut) {
    std::size_t i = 0;
    while (i < line.size()) {
        const unsigned char lead = At(line, i);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        if (i + 1 == line.size()) {
            cp949Valid_ = cut && InRange(lead, 0xA1, 0xFE);
            return;
        }
        const unsigned char trail = At(line, i + 1);
        if (!IsKsX1001Pair(lead, trail)) {
            cp949Valid_ = false;
            return;
        }
        ++cp949Pairs_;
        if (IsHangulLead(lead)) {
            ++hangul_;
            if (IsCommonHangul(lead, trail)) {
                ++commonHangul_;
            }
        }
        i += 2;
    }
}

// The weighing, in order:
//  1. UTF-8 as described at ReadUtf8;
//  2. code page 949 when code page 932 cannot read the bytes: a Korean chart whose only text is
//     hanja (such as "雪花", E0 E4 FC A3) is no worse a guess than a name that would be refused;
//  3. code page 949 when more than half of the double-byte characters are hangul syllables;
//     but hangul read from half-width katakana is easy to come by ("ｱｲｳｴ", B1 B2 B3 B4, reads as
//     "굉낫"), so when every byte above 0x7F is a half-width katakana, code page 949 also needs
//     all of the characters to be hangul, at least two of them, and three in four common ones.
//     Code page 932 wins "ｱｲｳｴ": its syllables are rare; "한국" (C7 D1 B1 B9, "ﾇﾑｱｹ") is read
//     as Korean.
ChartEncoding TEncodingGuess::Result() const {
    if (utf8Valid_ && utf8MultiByte_ && (utf8Plausible_ || !cp932Valid_)) {
        return ChartEncoding::Utf8;
    }
    if (!cp949Valid_ || cp949Pairs_ == 0) {
        return ChartEncoding::Cp932;
    }
    if (!cp932Valid_) {
        return ChartEncoding::Cp949;
    }
    if (hangul_ * 2 <= cp949Pairs_) {
        return ChartEncoding::Cp932;
    }
    if (katakanaOnly_ &&
        (hangul_ != cp949Pairs_ || hangul_ < 2 || commonHangul_ * 4 < hangul_ * 3)) {
        return ChartEncoding::Cp932;
    }
    return ChartEncoding::Cp949;
}

ChartEncoding GuessEncoding(std::string_view text) {
    TEncodingGuess guess;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find_first_of("\r\n", start), text.size());
        guess.FeedLine(text.substr(start, end - start));
        start = end + 1;
    }
    return guess.Result();
}

std::size_t WholeCharacterBytes(std::string_view text, ChartEncoding encoding) {
    if (encoding == ChartEncoding::Utf8) {
        // The last character starts at most three bytes from the end.
        std::size_t start = text.size();
        while (start > 0 && text.size() - start < 4) {
            --start;
            const unsigned char byte = At(text, start);
            if (!InRange(byte, 0x80, 0xBF)) {
                const bool cutOff =
                    byte >= 0x80 && DecodeUtf8(text, start).read == Utf8Read::Incomplete;
                return cutOff ? start : text.size();
            }
        }
        return text.size();
    }
    if (encoding == ChartEncoding::Cp949) {
        // A lead byte is 0x81-0xFE and always takes the next byte, so characters are found
        // from the front.
        std::size_t i = 0;
        while (i < text.size()) {
            const std::size_t length = InRange(At(text, i), 0x81, 0xFE) ? 2 : 1;
            if (i + length > text.size()) {
                return i;
            }
            i += length;
        }
        return text.size();
    }
    return text.size();
}

bool IsKsX1001Text(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        if (At(text, i) < 0x80) {
            ++i;
        } else if (i + 1 < text.size() && IsKsX1001Pair(At(text, i), At(text, i + 1))) {
            i += 2;
        } else {
            return false;
        }
    }
    return true;
}

bool IsValidCp932(std::string_view text) {
    return ReadsAsCp932(text, false);
}

}  // namespace naming
