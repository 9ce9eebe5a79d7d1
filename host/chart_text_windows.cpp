// Chart text conversions on Windows, through the system's own code page 949 table.
#include "host/chart_text_internal.h"
#include "host/windows_text.h"

namespace host::detail {

std::optional<std::string> DecodeCp949(std::string_view cp949) {
    const std::optional<std::wstring> wide = DecodeToUtf16(949, cp949);
    if (!wide) {
        return std::nullopt;
    }
    return Utf16ToUtf8(*wide);
}

}  // namespace host::detail
