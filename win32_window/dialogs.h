// The windows the main window opens: the progress of work under way, and the completion message
// with its OK and, after a batch that renamed something, 元に戻す.
#pragma once

#include <windows.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace win32_window {

// Control ids of the dialogs' parts, by which the tests find them too.
inline constexpr int kMessageTextId = 201;
inline constexpr int kProgressTextId = 202;
inline constexpr int kProgressBarId = 203;
inline constexpr int kUndoButtonId = 204;

// A dialog's window, made from a template built in memory: the parts are made and placed in
// pixels once the dialog knows its dpi, so no dialog units are needed.
class DialogTemplate {
  public:
    explicit DialogTemplate(DWORD style);
    const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

  private:
    std::vector<DWORD> words_;  // DWORD aligned, as the system wants the template
};

// The small window that shows the progress of a batch or an undo, with キャンセル for a batch.
// Modeless, so the main window keeps taking the worker's messages; the main window is disabled
// while it shows.
class ProgressWindow {
  public:
    ProgressWindow() = default;
    ProgressWindow(const ProgressWindow&) = delete;
    ProgressWindow& operator=(const ProgressWindow&) = delete;
    ~ProgressWindow();

    // Shows the window over owner; onCancel runs when キャンセル is pressed (no button when
    // onCancel is empty).
    bool Show(HWND owner, HFONT font, const std::wstring& title, const std::wstring& cancelText,
              std::function<void()> onCancel);
    // Shows text and done of total; a total of 0 is unknown (a walk's).
    void Update(const std::wstring& text, std::size_t done, std::size_t total);
    // Replaces the text, as when the work is stopping.
    void SetText(const std::wstring& text);
    void Close();
    HWND Window() const { return window_; }

  private:
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void Arrange();

    HWND window_ = nullptr;
    HFONT font_ = nullptr;
    std::wstring title_, cancelText_;
    std::function<void()> onCancel_;
};

// The completion message: text wrapped at half the screen's width above OK (the default button,
// which Enter and Escape press) and, when offerUndo, 元に戻す. Modal; true when 元に戻す was
// chosen.
class CompletionDialog {
  public:
    CompletionDialog(HFONT font, std::wstring title, std::wstring text, std::wstring okText,
                     std::wstring undoText, bool offerUndo);
    bool Run(HWND owner);

  private:
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void Build();

    HWND window_ = nullptr;
    HFONT font_;
    std::wstring title_, text_, okText_, undoText_;
    bool offerUndo_;
};

}  // namespace win32_window
