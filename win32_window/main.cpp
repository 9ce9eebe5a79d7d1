// Starts the program on Windows: the model, one window, and the window's message loop.
#include <windows.h>
// After windows.h, which declares what they use.
#include <commctrl.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "host/file_system.h"
#include "host/state_folder.h"
#include "win32_window/main_window.h"
#include "win32_window/wide_text.h"
#include "window_model/window_model.h"

namespace {

// The order a sorted Windows list box gives its rows: letters compared without their case, in
// the user's locale (what LBS_SORT does); equal texts keep the order they came in.
std::vector<std::size_t> ListBoxOrder(const std::vector<std::string>& utf8Texts) {
    std::vector<std::wstring> texts;
    texts.reserve(utf8Texts.size());
    for (const std::string& text : utf8Texts) {
        texts.push_back(win32_window::Wide(text));
    }
    std::vector<std::size_t> order(texts.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&texts](std::size_t a, std::size_t b) {
        return CompareStringEx(LOCALE_NAME_USER_DEFAULT, NORM_IGNORECASE, texts[a].c_str(),
                               static_cast<int>(texts[a].size()), texts[b].c_str(),
                               static_cast<int>(texts[b].size()), nullptr, nullptr,
                               0) == CSTR_LESS_THAN;
    });
    return order;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/, PWSTR /*commandLine*/,
                    int show) {
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS | ICC_BAR_CLASSES;
    InitCommonControlsEx(&controls);

    // Logs go to %LOCALAPPDATA%\bms-folder-renamer.
    window_model::WindowModel model(host::SystemFileSystem(), &host::StateFolder, ListBoxOrder);
    win32_window::MainWindow window(model);
    if (!window.Open(show)) {
        return 1;
    }
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (window.PreTranslate(message)) {
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}
