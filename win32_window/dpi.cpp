/*
 * Finds GetDpiForWindow and AdjustWindowRectExForDpi in user32 at run time and falls back to the
 * screen's dpi and plain AdjustWindowRectEx where they are absent, so one program runs on systems
 * with and without them. WindowDpi gives the dpi that OuterSize and Scale then work at.
 */
#include "win32_window/dpi.h"

namespace win32_window {

namespace {

// Found at run time: Windows before 10 has neither, and the program still runs there.
using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
using AdjustForDpiFunction = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);

// Gives nullptr when user32 is not loaded or the name is not exported, which callers take as "use
// the older call".
template <class Function>
Function User32Function(const char* name) {
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    if (user32 == nullptr) {
        return nullptr;
    }
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(user32, name)));
}

}  // namespace

UINT WindowDpi(HWND window) {
    // Looked up once, on the first call, and kept for the process.
    static const auto getDpiForWindow = User32Function<GetDpiForWindowFunction>("GetDpiForWindow");
    if (getDpiForWindow != nullptr && window != nullptr) {
        const UINT dpi = getDpiForWindow(window);
        // GetDpiForWindow gives 0 for a window handle it does not accept, so 0 falls through to
        // the screen's dpi.
        if (dpi != 0) {
            return dpi;
        }
    }
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : kBaseDpi;
}

SIZE OuterSize(int width, int height, DWORD style, DWORD exStyle, UINT dpi) {
    static const auto adjustForDpi =
        User32Function<AdjustForDpiFunction>("AdjustWindowRectExForDpi");
    RECT rect{0, 0, width, height};
    if (adjustForDpi != nullptr) {
        // FALSE is passed because the window has no menu; the adjusted rect grows left and up, so
        // its size is right minus left.
        adjustForDpi(&rect, style, FALSE, exStyle, dpi);
    } else {
        AdjustWindowRectEx(&rect, style, FALSE, exStyle);
    }
    return {rect.right - rect.left, rect.bottom - rect.top};
}

}  // namespace win32_window
