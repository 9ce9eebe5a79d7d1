// UTF-16 text and path helpers of the Windows host.
#pragma once

#ifdef _WIN32

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace host::detail {

// UTF-16 text as UTF-8; unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(std::wstring_view text);

// The bytes decoded from the code page as UTF-16; nullopt when some byte sequence is no valid
// text of that code page.
std::optional<std::wstring> DecodeToUtf16(unsigned codePage, std::string_view bytes);

// What the system says about a Win32 error code, as one UTF-8 line.
std::string SystemErrorText(unsigned long code);

// The path as the system's calls take it: past 260 characters with the "\\?\" prefix, which
// lifts the old limit (deep libraries are common).
std::wstring SystemPath(const std::filesystem::path& path);

}  // namespace host::detail

#endif
