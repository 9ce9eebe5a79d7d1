// Chart text conversions on Windows, through the system's own code page 949 table.
#include <windows.h>

#include <climits>

#include "host/chart_text_internal.h"
#include "host/windows_text.h"

namespace host::detail {

std::optional<std::string> DecodeCp949(std::string_view cp949) {
    if (cp949.empty()) {
        return std::string();
    }
    if (cp949.size() > INT_MAX) {
        return std::nullopt;
    }
    constexpr UINT kCodePage = 949;
    const int length = static_cast<int>(cp949.size());
    const int wideLength =
        MultiByteToWideChar(kCodePage, MB_ERR_INVALID_CHARS, cp949.data(), length, nullptr, 0);
    if (wideLength <= 0) {
        return std::nullopt;
    }
    std::wstring wide(static_cast<std::size_t>(wideLength), L'\0');
    MultiByteToWideChar(kCodePage, MB_ERR_INVALID_CHARS, cp949.data(), length, wide.data(),
                        wideLength);
    return Utf16ToUtf8(wide);
}

}  // namespace host::detail
