// Pixels at the window's dots per inch: the window is laid out in pixels at 96 dpi and scaled to
// the dpi of the monitor it is on, which the system can ask for only from Windows 10 on.
#pragma once

#include <windows.h>

namespace win32_window {

inline constexpr UINT kBaseDpi = 96;

// The dpi the window is drawn at (the system's dpi where the system cannot say per window).
UINT WindowDpi(HWND window);

// A length in pixels at 96 dpi, at dpi.
inline int Scale(int pixels, UINT dpi) {
    return MulDiv(pixels, static_cast<int>(dpi), static_cast<int>(kBaseDpi));
}

// The outer size of a window whose client area is width x height at dpi.
SIZE OuterSize(int width, int height, DWORD style, DWORD exStyle, UINT dpi);

}  // namespace win32_window
