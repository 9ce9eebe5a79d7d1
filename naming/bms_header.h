// The header values of one BMS chart that folder names are made of.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "naming/chart_encoding.h"

namespace naming {

// Artist, genre, title, level text and level stars of one chart. The values are the chart's own
// bytes, in the encoding its scan tells; the stars are always code page 932 bytes (★ 81 9A,
// ☆ 81 99), as the level alone decides them.
struct TBmsHeader {
    std::string Artist, Genre, Title, Level, LevelStars;
};

// The chart could not be opened or read; no partial header exists.
class ReadFailure : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class ByteSource;

// Reads the chart file at path with standard C++ alone, for tools and tests; the batch and the
// window read through host/ instead. Only a regular file is opened. Throws ReadFailure when the
// chart cannot be opened or read.
TBmsHeader ReadBmsHeader(const std::filesystem::path& chart);

// A header value holds at most this many bytes of its line.
inline constexpr std::size_t kMaxValueBytes = 1000;

// LevelStars never holds more stars than this (two bytes each).
inline constexpr std::size_t kMaxLevelStars = 500;

// The text a level that is no integer is replaced by.
inline constexpr std::string_view kNoLevel = "------";

// The scan's first read takes this many bytes; a header in them costs no further read.
inline constexpr std::size_t kFirstReadBytes = 4096;

// The header together with how many bytes of the chart were read to find it.
struct TBmsScan {
    TBmsHeader header;
    std::uint64_t bytesRead = 0;
    bool hasKeyword = false;  // some line held one of the four keywords, even with no value
    ChartEncoding encoding = ChartEncoding::Cp932;  // what the values are in; never Auto
    // How many bytes at the end of header.Title are no part of the title itself: the blank and
    // the subtitle a bmson chart's title is followed by. Always 0 for BMS charts, whose #SUBTITLE
    // is never read. Naming a folder after its song takes the title without them.
    std::size_t subtitleBytes = 0;
};

// Scans the chart that source reads, taking no more of it than the header needs; throws
// ReadFailure when source does. encoding Auto guesses the chart's encoding from the lines read;
// any other value is taken as it is. A value cut at kMaxValueBytes ends on a whole character,
// except in code page 932, where the cut falls where it always has.
TBmsScan ScanBmsHeader(ByteSource& source, ChartEncoding encoding = ChartEncoding::Auto);

// Scans chart bytes already in memory exactly as a chart file holding them is scanned.
TBmsScan ScanBmsHeaderBytes(std::string_view chartBytes,
                            ChartEncoding encoding = ChartEncoding::Auto);

// The integer a level text stands for, or nothing when the text is no integer.
std::optional<std::int32_t> ConvertLevel(std::string_view levelText);

// Level drawn as "★" then, below 6, "☆" up to six places; cut to kMaxLevelStars stars.
std::string DrawLevelStars(std::int32_t level);

}  // namespace naming
