// Helpers shared by the platform halves of the chart text conversions.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace host::detail {

// The code page 949 bytes as UTF-8; nullopt when they are no valid code page 949 text.
std::optional<std::string> DecodeCp949(std::string_view cp949);

}  // namespace host::detail
