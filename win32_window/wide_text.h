// UTF-8, as the model speaks, and UTF-16, as the system's W calls take it.
#pragma once

#include <string>
#include <string_view>

namespace win32_window {

std::wstring Wide(std::string_view utf8);
std::string Utf8(std::wstring_view wide);

}  // namespace win32_window
