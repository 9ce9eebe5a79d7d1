// Paths written in the tests as UTF-8 text, made the same on every system.
//
// The tests spell paths as string literals, which are UTF-8. A path made from a std::string takes
// it in the system's narrow encoding: the bytes as they are on POSIX, but one UTF-16 unit per byte
// with mingw's libstdc++, and path::string() throws there on any character above U+00FF. Going
// through char8_t reads and writes UTF-8 on Windows and keeps the bytes untouched on POSIX (also
// bytes that are no UTF-8).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// The path that UTF-8 text spells.
inline std::filesystem::path Utf8Path(std::string_view text) {
    return std::filesystem::path(
        std::u8string_view(reinterpret_cast<const char8_t*>(text.data()), text.size()));
}

// A path as UTF-8 text, with the system's separators.
inline std::string Utf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// A path as UTF-8 text with "/" between its parts on every system.
inline std::string GenericUtf8(const std::filesystem::path& path) {
    const std::u8string text = path.generic_u8string();
    return std::string(text.begin(), text.end());
}

// A path handed to a test helper: UTF-8 text, or a path.
class PathText {
  public:
    PathText(const char* text) : path_(Utf8Path(text)) {}
    PathText(const std::string& text) : path_(Utf8Path(text)) {}
    PathText(std::filesystem::path path) : path_(std::move(path)) {}

    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};
