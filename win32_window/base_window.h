// The pattern every window of the program follows: a C++ object per window, found again from the
// window's handle, whose HandleMessage sees the window's messages.
#pragma once

#include <windows.h>

namespace win32_window {

template <class Derived>
class BaseWindow {
  public:
    BaseWindow() = default;
    BaseWindow(const BaseWindow&) = delete;
    BaseWindow& operator=(const BaseWindow&) = delete;
    virtual ~BaseWindow() = default;

    HWND Window() const { return window_; }

    // The window procedure of every window of Derived's class: the object comes in with
    // WM_NCCREATE (CreateWindowExW's last argument) and is kept with the window from then on.
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        Derived* self = nullptr;
        if (message == WM_NCCREATE) {
            const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
            self = static_cast<Derived*>(create->lpCreateParams);
            SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
            self->window_ = window;
        } else {
            self = reinterpret_cast<Derived*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        }
        if (self == nullptr) {
            return DefWindowProcW(window, message, wParam, lParam);
        }
        BaseWindow* base = self;
        const LRESULT result = base->HandleMessage(message, wParam, lParam);
        if (message == WM_NCDESTROY) {
            SetWindowLongPtrW(window, GWLP_USERDATA, 0);
            self->window_ = nullptr;
        }
        return result;
    }

  protected:
    // Registers Derived's window class (once) and makes the window.
    bool Create(const wchar_t* title, DWORD style, DWORD exStyle, int x, int y, int width,
                int height, HWND parent, HMENU menuOrId = nullptr) {
        HINSTANCE instance = GetModuleHandleW(nullptr);
        WNDCLASSEXW windowClass{};
        if (!GetClassInfoExW(instance, Derived::kClassName, &windowClass)) {
            windowClass = {};
            windowClass.cbSize = sizeof windowClass;
            windowClass.lpfnWndProc = Derived::WindowProc;
            windowClass.hInstance = instance;
            windowClass.lpszClassName = Derived::kClassName;
            windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
            windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
            Derived::CompleteClass(windowClass);
            if (RegisterClassExW(&windowClass) == 0) {
                return false;
            }
        }
        return CreateWindowExW(exStyle, Derived::kClassName, title, style, x, y, width, height,
                               parent, menuOrId, instance, static_cast<Derived*>(this)) != nullptr;
    }

    // What Derived adds to its window class (an icon); nothing by default.
    static void CompleteClass(WNDCLASSEXW& /*windowClass*/) {}

    virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;

    HWND window_ = nullptr;
};

}  // namespace win32_window
