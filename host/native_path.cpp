// Paths in the system's own form.
#include "host/native_path.h"

#include <cstdint>

#include "host/name_rules.h"
#include "naming/utf8.h"

namespace host {

namespace {

// True for a character that separates a path's parts ("/"; on Windows also "\").
bool IsSeparator(NativeChar c) {
#ifdef _WIN32
    return c == L'\\' || c == L'/';
#else
    return c == '/';
#endif
}

// True for a separator or, on Windows, the drive colon.
bool IsDelimiter(NativeChar c) {
#ifdef _WIN32
    return IsSeparator(c) || c == L':';
#else
    return IsSeparator(c);
#endif
}

}  // namespace

bool EndsInSeparator(std::string_view pathBytes) {
    // Separators are ASCII in every form paths are written in, UTF-8 included.
    return !pathBytes.empty() && IsSeparator(static_cast<NativeChar>(pathBytes.back()));
}

#ifdef _WIN32

std::string PathBytes(const std::filesystem::path& path) {
    const std::wstring& wide = path.native();
    std::string out;
    out.reserve(wide.size());
    for (std::size_t i = 0; i < wide.size(); ++i) {
        char32_t cp = static_cast<char16_t>(wide[i]);
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < wide.size()) {
            const char32_t low = static_cast<char16_t>(wide[i + 1]);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        naming::AppendUtf8(out, cp);
    }
    return out;
}

std::string_view PathBytes(const std::filesystem::path& path, std::string& storage) {
    storage = PathBytes(path);
    return storage;
}

std::optional<std::filesystem::path> PathFromBytes(std::string_view bytes) {
    std::wstring wide;
    wide.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        // An unpaired surrogate is read back as PathBytes wrote it.
        const naming::Utf8Char read = naming::DecodeUtf8(bytes, i, naming::Surrogates::Accepted);
        if (read.read != naming::Utf8Read::Valid) {
            return std::nullopt;
        }
        const char32_t cp = read.codePoint;
        if (cp >= 0x10000) {
            wide += static_cast<wchar_t>(0xD800 + ((cp - 0x10000) >> 10));
            wide += static_cast<wchar_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            wide += static_cast<wchar_t>(cp);
        }
        i += read.length;
    }
    return std::filesystem::path(std::move(wide));
}

std::size_t RootLength(const NativeString& path) {
    const auto separatorAt = [&path](std::size_t i) {
        return i < path.size() && IsSeparator(path[i]);
    };
    // The end of the part that begins at start: the next separator, or the end of the path.
    const auto partEnd = [&path](std::size_t start) {
        while (start < path.size() && !IsSeparator(path[start])) {
            ++start;
        }
        return start;
    };
    const auto driveAt = [&path](std::size_t i) {
        return i + 1 < path.size() && path[i + 1] == L':' &&
               ((path[i] >= L'A' && path[i] <= L'Z') || (path[i] >= L'a' && path[i] <= L'z'));
    };
    // A root takes the separator that follows it.
    const auto withSeparator = [&separatorAt](std::size_t end) {
        return separatorAt(end) ? end + 1 : end;
    };
    if (!separatorAt(0) || !separatorAt(1)) {
        if (driveAt(0)) {
            return withSeparator(2);
        }
        return separatorAt(0) ? 1 : 0;
    }
    std::size_t server = 2;
    // "\\?\" and "\\.\" lead to a drive, to "UNC\" and a share, or to a device or volume.
    if (path.size() >= 4 && (path[2] == L'?' || path[2] == L'.') && separatorAt(3)) {
        if (driveAt(4)) {
            return withSeparator(6);
        }
        NativeString unc = path.substr(4, 3);
        FoldCase(unc, WindowsNameRules());
        if (unc != L"UNC" || !separatorAt(7)) {
            return withSeparator(partEnd(4));
        }
        server = 8;
    }
    // "\\server\share": the share is the root; a server alone is no folder either.
    const std::size_t serverEnd = partEnd(server);
    return separatorAt(serverEnd) ? withSeparator(partEnd(serverEnd + 1)) : serverEnd;
}

std::filesystem::path MakeAbsolute(std::filesystem::path path) {
    // Windows itself resolves ".." by the text (GetFullPathNameW), before any link is followed.
    return std::filesystem::absolute(path);
}

bool HoldsForbiddenCharacter(const std::filesystem::path& path) {
    for (const wchar_t c : path.native()) {
        if (c < 0x20) {
            return true;
        }
    }
    return false;
}

std::filesystem::path PathOfLocalFileUrl(std::string_view localFileUtf8,
                                         std::string_view /*percentDecodedPathBytes*/) {
    std::optional<std::filesystem::path> path = PathFromBytes(localFileUtf8);
    if (!path) {
        return {};
    }
    std::wstring text = path->native();
    for (wchar_t& c : text) {
        if (c == L'/') {
            c = L'\\';
        }
    }
    return std::filesystem::path(std::move(text));
}

#else

std::string PathBytes(const std::filesystem::path& path) {
    return path.native();
}

std::string_view PathBytes(const std::filesystem::path& path, std::string& /*storage*/) {
    return path.native();
}

std::optional<std::filesystem::path> PathFromBytes(std::string_view bytes) {
    return std::filesystem::path(std::string(bytes));
}

std::size_t RootLength(const NativeString& path) {
    return path.empty() || path.front() != '/' ? 0 : 1;
}

std::filesystem::path MakeAbsolute(std::filesystem::path path) {
    const std::string& given = path.native();
    // Most lists hold absolute paths with nothing to drop: those are kept as they are.
    if (given.starts_with('/') && given.find("//") == std::string::npos &&
        given.find("/./") == std::string::npos && !given.ends_with("/.")) {
        return path;
    }
    std::string out;
    if (given.empty() || given.front() != '/') {
        out = std::filesystem::current_path().native();
    }
    out.reserve(out.size() + given.size() + 1);
    std::size_t start = 0;
    while (start <= given.size()) {
        std::size_t end = given.find('/', start);
        if (end == std::string::npos) {
            end = given.size();
        }
        const std::string_view part(given.data() + start, end - start);
        // An empty or "." part names the folder it stands in, whatever links lie before it.
        if (!part.empty() && part != ".") {
            if (out.empty() || out.back() != '/') {
                out += '/';
            }
            out += part;
        }
        start = end + 1;
    }
    // A path that ends in "/" or "/." asks for a folder there: the final separator stays.
    const bool asksForFolder = given.ends_with('/') || given == "." || given.ends_with("/.");
    if (out.empty() || (asksForFolder && out.back() != '/')) {
        out += '/';
    }
    return std::filesystem::path(std::move(out));
}

bool HoldsForbiddenCharacter(const std::filesystem::path& path) {
    return path.native().find('\0') != std::string::npos;
}

std::filesystem::path PathOfLocalFileUrl(std::string_view /*localFileUtf8*/,
                                         std::string_view percentDecodedPathBytes) {
    return std::filesystem::path(std::string(percentDecodedPathBytes));
}

#endif

namespace {

std::size_t LastDelimiter(const NativeString& text) {
    for (std::size_t i = text.size(); i > 0; --i) {
        if (IsDelimiter(text[i - 1])) {
            return i - 1;
        }
    }
    return NativeString::npos;
}

}  // namespace

NativeString ChartFolderOf(const NativeString& chart) {
    const std::size_t delimiter = LastDelimiter(chart);
    if (delimiter == NativeString::npos) {
        return {};
    }
    std::size_t end = delimiter + 1;
    if (IsSeparator(chart[delimiter]) && delimiter > 0 && !IsDelimiter(chart[delimiter - 1])) {
        end = delimiter;
    }
    return chart.substr(0, end);
}

bool IsInside(const NativeString& path, const NativeString& folder) {
    return path.size() > folder.size() + 1 && path.compare(0, folder.size(), folder) == 0 &&
           IsSeparator(path[folder.size()]);
}

NativeString ParentPathOf(const NativeString& folder) {
    const std::size_t delimiter = LastDelimiter(folder);
    return delimiter == NativeString::npos ? NativeString() : folder.substr(0, delimiter + 1);
}

bool HasNoParent(const NativeString& folder) {
    if (folder.empty() || IsDelimiter(folder.back()) || folder.size() <= RootLength(folder)) {
        return true;
    }
    const std::size_t delimiter = LastDelimiter(folder);
    const std::size_t start = delimiter == NativeString::npos ? 0 : delimiter + 1;
    const std::size_t length = folder.size() - start;
    return (length == 1 || length == 2) &&
           folder.find_first_not_of(NativeChar('.'), start) == NativeString::npos;
}

}  // namespace host
