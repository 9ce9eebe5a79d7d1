// Turns a chart's header and a naming template into a folder name.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "naming/bms_header.h"
#include "naming/reserved_chars.h"

namespace naming {

// The template every program starts with: artist, genre in brackets, title, a dash, the stars.
inline constexpr std::string_view kDefaultTemplate = "1 [2] 3 - 5";

// The template expanded with the header's values (digits 1-5 select a field, 0 and 6-9 insert
// nothing, every other byte is copied), reserved characters replaced. In code page 932 form
// the template and the values are code page 932 bytes; in Unicode form they are UTF-8 and the
// stars (code page 932 in any header) are drawn as ★ U+2605 and ☆ U+2606.
std::string ComposeFolderName(const TBmsHeader& header, std::string_view nameTemplate,
                              NameForm form = NameForm::Cp932);

// The composed, substituted name (code page 932 bytes); empty with readFailed when the chart
// could not be read.
struct FolderName {
    std::string name;
    bool readFailed = false;
};

// Reads the chart file at path as ReadBmsHeader does and composes its name: for tools and tests.
FolderName MakeFolderName(const std::filesystem::path& chart, std::string_view nameTemplate);

}  // namespace naming
