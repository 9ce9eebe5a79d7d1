// Expands a naming template with a chart's header values into a safe folder name.
#include "naming/folder_name.h"

#include "naming/reserved_chars.h"

namespace naming {

namespace {

// Code page 932 stars as UTF-8 ones.
std::string StarsInUtf8(std::string_view cp932Stars) {
    std::string stars;
    stars.reserve(cp932Stars.size() / 2 * 3);
    for (std::size_t i = 0; i + 1 < cp932Stars.size(); i += 2) {
        stars += cp932Stars[i + 1] == '\x9A' ? "\xE2\x98\x85" : "\xE2\x98\x86";
    }
    return stars;
}

}  // namespace

std::string ComposeFolderName(const TBmsHeader& header, std::string_view nameTemplate,
                              NameForm form) {
    std::string name;
    name.reserve(nameTemplate.size() + header.Artist.size() + header.Genre.size() +
                 header.Title.size() + header.LevelStars.size());
    for (char code : nameTemplate) {
        switch (code) {
            case '1':
                name += header.Artist;
                break;
            case '2':
                name += header.Genre;
                break;
            case '3':
                name += header.Title;
                break;
            case '4':
                name += header.Level;
                break;
            case '5':
                name +=
                    form == NameForm::Cp932 ? header.LevelStars : StarsInUtf8(header.LevelStars);
                break;
            case '0':
            case '6':
            case '7':
            case '8':
            case '9':
                // Digits always select a field; these select none, so a digit never shows.
                break;
            default:
                name += code;
                break;
        }
    }
    return ReplaceReservedChars(name, form);
}

}  // namespace naming
