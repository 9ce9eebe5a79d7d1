// Starts the program on Windows: the model, one window listing the paths the program was given,
// and the window's message loop.
#include <windows.h>
// After windows.h, which declares what they use.
#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <numeric>
#include <string>
#include <utility>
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

// The paths the program was started with: what Explorer's "Open with" passes, or the files
// dropped on the program's icon. A relative path is made whole against the working folder by
// GetFullPathNameW, which is how Windows itself resolves a relative path for every call that
// takes one.
std::vector<std::filesystem::path> GivenPaths() {
    std::vector<std::filesystem::path> paths;
    int count = 0;
    const std::unique_ptr<LPWSTR, decltype(&LocalFree)> owned(
        CommandLineToArgvW(GetCommandLineW(), &count), &LocalFree);
    LPWSTR* arguments = owned.get();
    if (arguments == nullptr) {
        return paths;
    }
    for (int i = 1; i < count; ++i) {
        if (arguments[i][0] == L'\0') {
            continue;  // an empty argument names nothing
        }
        const DWORD size = GetFullPathNameW(arguments[i], 0, nullptr, nullptr);
        std::wstring full(size, L'\0');
        const DWORD length =
            size == 0 ? 0 : GetFullPathNameW(arguments[i], size, full.data(), nullptr);
        if (length == 0 || length >= size) {
            // No whole path could be made: listed as given, and the batch says what it is.
            paths.emplace_back(arguments[i]);
            continue;
        }
        full.resize(length);
        paths.emplace_back(std::move(full));
    }
    return paths;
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
    // Listed once the window shows, so a folder's walk shows its progress over it.
    window.ListPaths(GivenPaths());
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
