// Test helpers for the core: repeated texts and level stars; the temporary folder and the hex
// printing are shared with the other layers' tests.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "naming/byte_source.h"
#include "naming/chart_encoding.h"
#include "tests/support/hex.h"
#include "tests/support/temp_folder.h"

namespace naming_test {

using ::Hex;
using ::TempFolder;

// count copies of text.
inline std::string Repeat(std::string_view text, std::size_t count) {
    std::string repeated;
    repeated.reserve(text.size() * count);
    for (std::size_t i = 0; i < count; ++i) {
        repeated += text;
    }
    return repeated;
}

inline const std::string kBlack = "\x81\x9A";  // ★
inline const std::string kWhite = "\x81\x99";  // ☆

// A chart in memory handed out a few bytes per read, as a slow file or a pipe would.
class TrickleSource final : public naming::ByteSource {
  public:
    TrickleSource(std::string_view bytes, std::size_t piece) : rest_(bytes), piece_(piece) {}

    std::size_t Read(char* buffer, std::size_t size) override {
        const std::size_t count = std::min({size, piece_, rest_.size()});
        std::memcpy(buffer, rest_.data(), count);
        rest_.remove_prefix(count);
        return count;
    }

  private:
    std::string_view rest_;
    std::size_t piece_;
};

// The encoding's name, for messages.
inline const char* EncodingName(naming::ChartEncoding encoding) {
    switch (encoding) {
        case naming::ChartEncoding::Auto:
            return "Auto";
        case naming::ChartEncoding::Cp932:
            return "Cp932";
        case naming::ChartEncoding::Utf8:
            return "Utf8";
        case naming::ChartEncoding::Cp949:
            return "Cp949";
    }
    return "?";
}

// n black stars followed by m white ones.
inline std::string Stars(std::size_t black, std::size_t white) {
    return Repeat(kBlack, black) + Repeat(kWhite, white);
}

}  // namespace naming_test
