// The window's panels: plain containers that hand what their controls tell them (commands,
// colours) on to the window, and the preview's panel, which draws its one line of text inside a
// lowered and a raised bevel.
#pragma once

#include <windows.h>

#include "win32_window/base_window.h"

namespace win32_window {

class Panel : public BaseWindow<Panel> {
  public:
    static constexpr const wchar_t* kClassName = L"BfrPanel";

    // Makes the panel as a child of parent; Tab walks into its controls.
    bool Make(HWND parent, int id);

  protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class BevelPanel : public BaseWindow<BevelPanel> {
  public:
    static constexpr const wchar_t* kClassName = L"BfrBevelPanel";

    bool Make(HWND parent, int id);

  protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

  private:
    void Paint();
    HFONT font_ = nullptr;
};

}  // namespace win32_window
