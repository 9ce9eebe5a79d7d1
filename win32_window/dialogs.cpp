/*
 * Builds two dialogs from an in-memory template with no controls: a modeless progress window with
 * a text line, a bar and an optional cancel button, and a modal completion message with OK and,
 * when offered, an undo button. Each dialog procedure takes its object from the creation parameter
 * at WM_INITDIALOG, keeps it in DWLP_USER for later messages, and makes and places its controls
 * then. Sizes are 96-dpi constants scaled to the window's dpi, and each dialog is sized to its
 * content and centred on its monitor. A progress window is used as Show, then any number of Update
 * or SetText calls, then Close, which its destructor also calls.
 */
#include "win32_window/dialogs.h"

#include <commctrl.h>

#include <algorithm>
#include <utility>

#include "win32_window/dpi.h"

namespace win32_window {

namespace {

// Sizes at 96 dpi: the margin around a dialog's parts, a button, the gap between buttons, the
// progress window's text and bar.
constexpr int kMargin = 12;
constexpr int kButtonWidth = 73;
constexpr int kButtonHeight = 25;
constexpr int kButtonGap = 6;
constexpr int kProgressWidth = 320;
constexpr int kBarHeight = 16;

// Makes a visible child control at zero size, to be placed later by Arrange or Build; a child
// window's id travels in the HMENU argument, and the font is set without a redraw since nothing is
// laid out yet.
HWND MakeControl(HWND parent, const wchar_t* className, const std::wstring& text, DWORD style,
                 int id, HFONT font, DWORD exStyle = 0) {
    HWND control = CreateWindowExW(
        exStyle, className, text.c_str(), WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, parent,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return control;
}

// The size text takes in font, broken into lines no wider than maxWidth.
SIZE TextSize(HWND window, HFONT font, const std::wstring& text, int maxWidth) {
    // DT_CALCRECT measures without drawing: the rectangle starts maxWidth wide and zero high, and
    // DrawTextW grows its height to the wrapped lines and may narrow its width to the widest line.
    HDC dc = GetDC(window);
    HGDIOBJ old = SelectObject(dc, font);
    RECT rect{0, 0, maxWidth, 0};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rect,
              DT_CALCRECT | DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX | DT_EXPANDTABS);
    // The old font goes back into the device context before it is released.
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    return {rect.right - rect.left, rect.bottom - rect.top};
}

// Sizes the dialog to a client area of width x height and centres it on its monitor.
void CentreOnMonitor(HWND window, int width, int height) {
    // OuterSize turns the wanted client size into the window's outer size for its styles and dpi,
    // so the client area is exactly width x height.
    const SIZE outer =
        OuterSize(width, height, static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)),
                  static_cast<DWORD>(GetWindowLongW(window, GWL_EXSTYLE)), WindowDpi(window));
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor);
    // The work area leaves out the taskbar; with a work area from 0 to 1920 and an outer width of
    // 400, the left edge is (1920 - 400) / 2 = 760.
    const RECT& area = monitor.rcWork;
    SetWindowPos(window, nullptr, area.left + (area.right - area.left - outer.cx) / 2,
                 area.top + (area.bottom - area.top - outer.cy) / 2, outer.cx, outer.cy,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

// The sixteen zeroed words hold the DLGTEMPLATE and the three WORDs after it; its control count
// stays zero, so no control comes from the template and each one is made in WM_INITDIALOG.
DialogTemplate::DialogTemplate(DWORD style) : words_(16, 0) {
    auto* dialog = reinterpret_cast<DLGTEMPLATE*>(words_.data());
    dialog->style = style;
    // No menu, the standard dialog class and an empty title follow, each a zero WORD, and the
    // vector's zeros are them; the size is set once the dpi is known.
}

ProgressWindow::~ProgressWindow() {
    // Closing here means no dialog outlives the object whose pointer sits in its DWLP_USER.
    Close();
}

bool ProgressWindow::Show(HWND owner, HFONT font, const std::wstring& title,
                          const std::wstring& cancelText, std::function<void()> onCancel) {
    // The fields are stored before creation because WM_INITDIALOG, sent from inside
    // CreateDialogIndirectParamW, reads the title, font, cancel text and callback.
    font_ = font;
    title_ = title;
    cancelText_ = cancelText;
    onCancel_ = std::move(onCancel);
    // Built once and shared by every progress window; the dialog is modeless, so the caller's own
    // message loop drives it.
    static const DialogTemplate dialog(WS_POPUP | WS_CAPTION | DS_MODALFRAME);
    window_ = CreateDialogIndirectParamW(GetModuleHandleW(nullptr), dialog.Get(), owner, DialogProc,
                                         reinterpret_cast<LPARAM>(this));
    if (window_ == nullptr) {
        return false;
    }
    ShowWindow(window_, SW_SHOW);
    return true;
}

void ProgressWindow::Update(const std::wstring& text, std::size_t done, std::size_t total) {
    if (window_ == nullptr) {
        return;
    }
    SetDlgItemTextW(window_, kProgressTextId, text.c_str());
    HWND bar = GetDlgItem(window_, kProgressBarId);
    // A walk does not know its total: the bar then moves on its own, as a busy bar does.
    const LONG_PTR style = GetWindowLongPtrW(bar, GWL_STYLE);
    const bool unknown = total == 0;
    // The style and the marquee message change only when the kind of bar changes, so repeated
    // updates of one kind leave the bar's motion alone.
    if (unknown != ((style & PBS_MARQUEE) != 0)) {
        SetWindowLongPtrW(bar, GWL_STYLE, unknown ? style | PBS_MARQUEE : style & ~PBS_MARQUEE);
        SendMessageW(bar, PBM_SETMARQUEE, unknown ? TRUE : FALSE, 0);
    }
    if (unknown) {
        return;
    }
    // The bar counts in int; a total past that is scaled down.
    const std::size_t limit = 0x7fffffff;
    // Range and position share one divisor, which keeps their ratio: a total of 5,000,000,000
    // gives a divisor of 5,000,000,000 / 2,147,483,647 + 1 = 3 and a range of 1,666,666,666.
    const std::size_t divisor = total > limit ? total / limit + 1 : 1;
    SendMessageW(bar, PBM_SETRANGE32, 0, static_cast<LPARAM>(total / divisor));
    SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(done / divisor), 0);
}

// Changes only the text line and leaves the bar as it is.
void ProgressWindow::SetText(const std::wstring& text) {
    if (window_ != nullptr) {
        SetDlgItemTextW(window_, kProgressTextId, text.c_str());
    }
}

void ProgressWindow::Close() {
    if (window_ != nullptr) {
        HWND window = window_;
        // window_ is cleared before DestroyWindow, so a second Close, or the destructor after
        // Close, does nothing.
        window_ = nullptr;
        DestroyWindow(window);
    }
}

// Lays the parts out top-down at a fixed width of 320 scaled pixels; the text line is one line of
// the font high, and the window's height is whatever the parts used, with or without the cancel
// button.
void ProgressWindow::Arrange() {
    const UINT dpi = WindowDpi(window_);
    const int margin = Scale(kMargin, dpi);
    const int width = Scale(kProgressWidth, dpi);
    const int inner = width - 2 * margin;
    TEXTMETRICW metrics{};
    HDC dc = GetDC(window_);
    HGDIOBJ old = SelectObject(dc, font_);
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(window_, dc);
    const int lineHeight = metrics.tmHeight + metrics.tmExternalLeading;
    int y = margin;
    MoveWindow(GetDlgItem(window_, kProgressTextId), margin, y, inner, lineHeight, FALSE);
    y += lineHeight + Scale(kButtonGap, dpi);
    MoveWindow(GetDlgItem(window_, kProgressBarId), margin, y, inner, Scale(kBarHeight, dpi),
               FALSE);
    y += Scale(kBarHeight, dpi);
    // The cancel button exists only when Show was given a callback, and it sits at the right edge
    // below the bar, two gaps down.
    if (HWND cancel = GetDlgItem(window_, IDCANCEL)) {
        y += Scale(kButtonGap, dpi) * 2;
        const int buttonWidth = Scale(kButtonWidth, dpi);
        MoveWindow(cancel, width - margin - buttonWidth, y, buttonWidth, Scale(kButtonHeight, dpi),
                   FALSE);
        y += Scale(kButtonHeight, dpi);
    }
    CentreOnMonitor(window_, width, y + margin);
}

INT_PTR CALLBACK ProgressWindow::DialogProc(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam) {
    // Messages that come before WM_INITDIALOG find nothing in DWLP_USER, so self is null for them.
    auto* self = reinterpret_cast<ProgressWindow*>(GetWindowLongPtrW(window, DWLP_USER));
    switch (message) {
        case WM_INITDIALOG: {
            self = reinterpret_cast<ProgressWindow*>(lParam);
            SetWindowLongPtrW(window, DWLP_USER, lParam);
            self->window_ = window;
            SetWindowTextW(window, self->title_.c_str());
            MakeControl(window, L"STATIC", L"", SS_LEFT | SS_NOPREFIX | SS_ENDELLIPSIS,
                        kProgressTextId, self->font_);
            MakeControl(window, PROGRESS_CLASSW, L"", 0, kProgressBarId, self->font_);
            if (self->onCancel_) {
                HWND cancel = MakeControl(window, L"BUTTON", self->cancelText_,
                                          WS_TABSTOP | BS_DEFPUSHBUTTON, IDCANCEL, self->font_);
                SetFocus(cancel);
            }
            self->Arrange();
            return FALSE;  // the focus was set here
        }
        case WM_COMMAND:
            // キャンセル, or Escape.
            if (self != nullptr && LOWORD(wParam) == IDCANCEL && self->onCancel_) {
                // Disabling the button keeps a second click or Escape from calling the callback
                // again while the work winds down.
                EnableWindow(GetDlgItem(window, IDCANCEL), FALSE);
                self->onCancel_();
            }
            // Every WM_COMMAND counts as handled, whether or not it was the cancel command.
            return TRUE;
        case WM_CLOSE:
            return TRUE;  // only the end of the work closes it
        case WM_NCDESTROY:
            // Gone with its owner too, when the main window closes during a walk.
            if (self != nullptr) {
                self->window_ = nullptr;
            }
            return FALSE;
        default:
            return FALSE;
    }
}

// Holds everything Build needs, since Build runs only at WM_INITDIALOG inside Run.
CompletionDialog::CompletionDialog(HFONT font, std::wstring title, std::wstring text,
                                   std::wstring okText, std::wstring undoText, bool offerUndo)
    : font_(font),
      title_(std::move(title)),
      text_(std::move(text)),
      okText_(std::move(okText)),
      undoText_(std::move(undoText)),
      offerUndo_(offerUndo) {}

bool CompletionDialog::Run(HWND owner) {
    static const DialogTemplate dialog(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME);
    // DialogBoxIndirectParamW runs its own modal loop until EndDialog; only the undo button's id
    // makes Run return true, so OK, Escape, the close box or a failed dialog all return false.
    return DialogBoxIndirectParamW(GetModuleHandleW(nullptr), dialog.Get(), owner, DialogProc,
                                   reinterpret_cast<LPARAM>(this)) == kUndoButtonId;
}

void CompletionDialog::Build() {
    SetWindowTextW(window_, title_.c_str());
    const UINT dpi = WindowDpi(window_);
    const int margin = Scale(kMargin, dpi);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    // The dialog is not placed yet, so the monitor is taken from its owner (GetParent of a popup
    // gives the owner) when there is one.
    GetMonitorInfoW(MonitorFromWindow(GetParent(window_) != nullptr ? GetParent(window_) : window_,
                                      MONITOR_DEFAULTTOPRIMARY),
                    &monitor);
    const int screenWidth = monitor.rcMonitor.right - monitor.rcMonitor.left;
    const int areaHeight = monitor.rcWork.bottom - monitor.rcWork.top;
    // The text wraps at half the monitor's width, which also caps how wide the dialog grows.
    SIZE text = TextSize(window_, font_, text_, screenWidth / 2);

    // A text taller than most of the screen scrolls in a read-only box; otherwise it is a label.
    const int maxHeight = areaHeight * 2 / 3;
    HWND textControl = nullptr;
    if (text.cy > maxHeight) {
        const int scrollWidth = GetSystemMetrics(SM_CXVSCROLL);
        // The box is widened by the scroll bar and a small scaled allowance so the text keeps
        // about its measured width beside the scroll bar.
        text.cx += scrollWidth + Scale(8, dpi);
        text.cy = maxHeight;
        textControl =
            MakeControl(window_, L"EDIT", text_,
                        ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL | WS_TABSTOP,
                        kMessageTextId, font_, WS_EX_CLIENTEDGE);
    } else {
        textControl = MakeControl(window_, L"STATIC", text_, SS_LEFT | SS_NOPREFIX | SS_EDITCONTROL,
                                  kMessageTextId, font_);
    }
    MoveWindow(textControl, margin, margin, text.cx, text.cy, FALSE);

    const int buttonWidth = Scale(kButtonWidth, dpi);
    const int buttonHeight = Scale(kButtonHeight, dpi);
    const int gap = Scale(kButtonGap, dpi);
    // At 96 dpi the row is 73 pixels wide with OK alone and 73 + 6 + 73 = 152 with the undo
    // button.
    const int buttonsWidth = offerUndo_ ? 2 * buttonWidth + gap : buttonWidth;
    // The dialog is at least as wide as the button row, even for a short message.
    const int width = std::max<int>(text.cx, buttonsWidth) + 2 * margin;
    const int top = margin + text.cy + margin;
    // OK first, then 元に戻す, at the row's right end.
    int x = width - margin - buttonsWidth;
    HWND ok = MakeControl(window_, L"BUTTON", okText_, WS_TABSTOP | BS_DEFPUSHBUTTON, IDOK, font_);
    MoveWindow(ok, x, top, buttonWidth, buttonHeight, FALSE);
    if (offerUndo_) {
        x += buttonWidth + gap;
        HWND undo = MakeControl(window_, L"BUTTON", undoText_, WS_TABSTOP | BS_PUSHBUTTON,
                                kUndoButtonId, font_);
        MoveWindow(undo, x, top, buttonWidth, buttonHeight, FALSE);
    }
    // The client height is the text, a margin, the buttons and a bottom margin below the top
    // margin already counted in top.
    CentreOnMonitor(window_, width, top + buttonHeight + margin);
    SetFocus(ok);
}

INT_PTR CALLBACK CompletionDialog::DialogProc(HWND window, UINT message, WPARAM wParam,
                                              LPARAM lParam) {
    // Messages before WM_INITDIALOG find a null self here, and the WM_INITDIALOG case replaces it
    // from lParam.
    auto* self = reinterpret_cast<CompletionDialog*>(GetWindowLongPtrW(window, DWLP_USER));
    switch (message) {
        case WM_INITDIALOG:
            self = reinterpret_cast<CompletionDialog*>(lParam);
            SetWindowLongPtrW(window, DWLP_USER, lParam);
            self->window_ = window;
            self->Build();
            return FALSE;  // the focus was set on OK
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case IDOK:
                case IDCANCEL:  // Escape, or the close box: OK as well
                    // Every way of closing other than the undo button ends with IDOK, so Run
                    // returns false for them.
                    EndDialog(window, IDOK);
                    return TRUE;
                case kUndoButtonId:
                    // Enter always means OK, even while 元に戻す has the focus (the dialog
                    // manager hands Enter to the focused button); a click or Space undoes.
                    EndDialog(window, GetKeyState(VK_RETURN) < 0 ? IDOK : kUndoButtonId);
                    return TRUE;
                default:
                    return FALSE;
            }
        default:
            return FALSE;
    }
}

}  // namespace win32_window
