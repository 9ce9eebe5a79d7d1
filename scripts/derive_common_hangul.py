#!/usr/bin/env python3
# Derives the table of common hangul syllables behind the chart encoding guess
# (naming/chart_encoding.cpp) from the Korean message catalogs a Debian system carries
# (/usr/share/locale/ko/LC_MESSAGES/*.mo): the 256 syllables that occur most often in their
# translations, together with the syllables of common family names, given names and song
# words, which program messages seldom hold. Prints the C++ table, codes in EUC-KR order.
#
# Run: python3 scripts/derive_common_hangul.py > /tmp/table.txt
import collections
import glob
import gettext

TOP = 256
NAMES_AND_SONGS = (
    # family names
    "김이박최정강조윤장임한오서신권황안송류전홍고문양손배백허유남심노하곽성차주우구민나진지엄"
    "채원천방공현함변염여추도소석선설마길연위표명기반왕금옥육인맹제모탁국어은편용예경봉사부가"
    # given-name syllables
    "준서연지우하윤도현수빈예은시주채호유진성영희철미경숙재훈상동태승혜다아나람슬기솔별빛"
    # song words
    "사랑마음눈물하늘꿈밤낮너우리그대기억시간세상바람노래소리꽃날개봄여름가을겨울비달해바다"
    "아침저녁오늘내일영원약속이별안녕고마워미안행복슬픔추억비밀거짓진실처음마지막춤불물길손"
    "입술얼굴운명천사악마소녀년세계래과거순간환상전설외로움그리첫끝하나둘셋"
)


def catalog_texts():
    for path in sorted(glob.glob("/usr/share/locale/ko/LC_MESSAGES/*.mo")):
        try:
            with open(path, "rb") as file:
                catalog = gettext.GNUTranslations(file)
        except Exception:
            continue
        for text in catalog._catalog.values():
            if isinstance(text, str):
                yield text


def euc_kr(syllable):
    try:
        return syllable.encode("euc-kr")
    except UnicodeEncodeError:
        return None


def main():
    counts = collections.Counter(
        c for text in catalog_texts() for c in text if "\uac00" <= c <= "\ud7a3" and euc_kr(c))
    common = {c for c, _ in counts.most_common(TOP)}
    common |= {c for c in NAMES_AND_SONGS if euc_kr(c)}
    codes = sorted(euc_kr(c) for c in common)
    print(f"// {len(codes)} syllables")
    for i in range(0, len(codes), 8):
        row = codes[i:i + 8]
        hexes = ", ".join(f"0x{code.hex().upper()}" for code in row)
        print(f"    {hexes},  // {''.join(code.decode('euc-kr') for code in row)}")


if __name__ == "__main__":
    main()
