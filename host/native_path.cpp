// Paths in the system's own form.
#include "host/native_path.h"

#include <cstdint>
#include <type_traits>

namespace host {

std::string_view WithoutTrailingDotsAndBlanks(std::string_view name) {
    const std::size_t end = name.find_last_not_of(". ");
    return end == std::string_view::npos ? std::string_view() : name.substr(0, end + 1);
}

namespace {

// A character's code unit as a number, whether the native character type is signed or not.
std::uint32_t Unit(NativeChar c) {
    return static_cast<std::make_unsigned_t<NativeChar>>(c);
}

// True when name[start, end) is one digit that Windows takes after COM or LPT: 1 to 9, or the
// Latin-1 superscripts ¹, ² and ³, which it reads as digits too ("COM³" is a port). A
// narrow name holds a superscript in UTF-8, as two bytes.
bool IsPortDigit(const NativeString& name, std::size_t start, std::size_t end) {
    const auto isSuperscript = [](std::uint32_t c) { return c == 0xB9 || c == 0xB2 || c == 0xB3; };
    if (end - start == 1) {
        const std::uint32_t c = Unit(name[start]);
        return (c >= '1' && c <= '9') || (sizeof(NativeChar) > 1 && isSuperscript(c));
    }
    return sizeof(NativeChar) == 1 && end - start == 2 && Unit(name[start]) == 0xC2 &&
           isSuperscript(Unit(name[start + 1]));
}

}  // namespace

bool IsDeviceName(const NativeString& name) {
    // The part before the first dot, its trailing blanks aside, is what Windows compares.
    std::size_t end = name.find(NativeChar('.'));
    if (end == NativeString::npos) {
        end = name.size();
    }
    while (end > 0 && name[end - 1] == NativeChar(' ')) {
        --end;
    }
    if (end < 3) {
        return false;
    }
    char base[3] = {};
    for (std::size_t i = 0; i < 3; ++i) {
        const std::uint32_t c = Unit(name[i]);
        if (c >= 0x80) {
            return false;
        }
        base[i] = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    }
    const std::string_view stem(base, 3);
    if (end == 3) {
        return stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL";
    }
    return (stem == "COM" || stem == "LPT") && IsPortDigit(name, 3, end);
}

#ifdef _WIN32

bool TrimsTrailingDotsAndBlanks() {
    return true;
}

bool HasDeviceNames() {
    return true;
}

namespace {

// Code points as UTF-8, unpaired surrogates included (they take the three bytes their code
// point would).
void AppendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

std::string PathBytes(const std::filesystem::path& path) {
    const std::wstring& wide = path.native();
    std::string out;
    out.reserve(wide.size());
    for (std::size_t i = 0; i < wide.size(); ++i) {
        std::uint32_t cp = static_cast<char16_t>(wide[i]);
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < wide.size()) {
            const std::uint32_t low = static_cast<char16_t>(wide[i + 1]);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        AppendUtf8(out, cp);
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
        const auto lead = static_cast<unsigned char>(bytes[i]);
        std::size_t length = 0;
        std::uint32_t cp = 0;
        if (lead < 0x80) {
            length = 1;
            cp = lead;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            cp = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            cp = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            cp = lead & 0x07;
        } else {
            return std::nullopt;
        }
        if (i + length > bytes.size()) {
            return std::nullopt;
        }
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80) {
                return std::nullopt;
            }
            cp = (cp << 6) | (next & 0x3F);
        }
        const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < least[length] || cp > 0x10FFFF) {
            return std::nullopt;
        }
        if (cp >= 0x10000) {
            wide += static_cast<wchar_t>(0xD800 + ((cp - 0x10000) >> 10));
            wide += static_cast<wchar_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            wide += static_cast<wchar_t>(cp);
        }
        i += length;
    }
    return std::filesystem::path(std::move(wide));
}

bool IsSeparator(NativeChar c) {
    return c == L'\\' || c == L'/';
}

bool IsDelimiter(NativeChar c) {
    return IsSeparator(c) || c == L':';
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
        FoldCase(unc);
        if (unc != L"UNC" || !separatorAt(7)) {
            return withSeparator(partEnd(4));
        }
        server = 8;
    }
    // "\\server\share": the share is the root; a server alone is no folder either.
    const std::size_t serverEnd = partEnd(server);
    return separatorAt(serverEnd) ? withSeparator(partEnd(serverEnd + 1)) : serverEnd;
}

bool NamesIgnoreCase() {
    return true;
}

void FoldCase(NativeString& text) {
    for (wchar_t& c : text) {
        if ((c >= L'a' && c <= L'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7) ||
            (c >= 0xFF41 && c <= 0xFF5A)) {
            c = static_cast<wchar_t>(c - 0x20);
        }
    }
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

bool TrimsTrailingDotsAndBlanks() {
    return false;
}

bool HasDeviceNames() {
    return false;
}

std::string PathBytes(const std::filesystem::path& path) {
    return path.native();
}

std::string_view PathBytes(const std::filesystem::path& path, std::string& /*storage*/) {
    return path.native();
}

std::optional<std::filesystem::path> PathFromBytes(std::string_view bytes) {
    return std::filesystem::path(std::string(bytes));
}

bool IsSeparator(NativeChar c) {
    return c == '/';
}

bool IsDelimiter(NativeChar c) {
    return c == '/';
}

std::size_t RootLength(const NativeString& path) {
    return path.empty() || path.front() != '/' ? 0 : 1;
}

bool NamesIgnoreCase() {
    return false;
}

void FoldCase(NativeString& /*text*/) {}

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
