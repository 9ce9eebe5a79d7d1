// Reads the state of the running window from outside, as the Wine check needs it, and presses
// its dialogs' buttons: a console program run under the same wineserver as the window.
//   window_probe state          the main window, its list and preview, and every dialog it shows
//   window_probe click CAPTION  presses the button with that caption in a dialog or the window
//   window_probe wait-click CAPTION  the same as soon as the button shows (for up to a minute),
//                               without the start of a new program between two looks
//   window_probe close          asks the window to close, as its close box or Alt+F4 does
//   window_probe ping           whether the window's thread answers a message within ten seconds
// Prints UTF-8 lines "key=value"; exits with 1 when the window is not there.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kTemplateEditId = 101;
constexpr int kChartListId = 102;
constexpr int kPreviewLabelId = 105;

std::string Utf8(std::wstring_view wide) {
    if (wide.empty()) {
        return {};
    }
    const int size = static_cast<int>(wide.size());
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), length, nullptr, nullptr);
    return utf8;
}

void Print(const std::string& key, const std::wstring& value) {
    std::string line = key + "=" + Utf8(value) + "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
}

// The text of a window of another process: asked with WM_GETTEXT, which GetWindowTextW does not
// send across processes (an edit box's text would read as the text it was made with).
std::wstring TextOf(HWND window) {
    const LRESULT length = SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const LRESULT copied =
        SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
    return text;
}

std::wstring ClassOf(HWND window) {
    wchar_t name[256] = {};
    GetClassNameW(window, name, 256);
    return name;
}

// Counts the characters of text that font has no glyph for.
struct GlyphCheck {
    HDC dc = CreateCompatibleDC(nullptr);
    int missing = 0;
    std::vector<std::wstring> texts;

    void Check(HFONT font, const std::wstring& text) {
        if (text.empty()) {
            return;
        }
        HGDIOBJ old = SelectObject(dc, font);
        std::vector<WORD> glyphs(text.size());
        GetGlyphIndicesW(dc, text.c_str(), static_cast<int>(text.size()), glyphs.data(),
                         GGI_MARK_NONEXISTING_GLYPHS);
        SelectObject(dc, old);
        for (std::size_t i = 0; i < glyphs.size(); ++i) {
            if (glyphs[i] == 0xFFFF && text[i] >= 0x20) {
                ++missing;
                texts.push_back(text);
                break;
            }
        }
    }
    std::wstring Face(HFONT font) {
        HGDIOBJ old = SelectObject(dc, font);
        wchar_t face[LF_FACESIZE] = {};
        GetTextFaceW(dc, LF_FACESIZE, face);
        SelectObject(dc, old);
        return face;
    }
};

struct Dialogs {
    DWORD process = 0;
    HWND main = nullptr;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectDialog(HWND window, LPARAM data) {
    auto* dialogs = reinterpret_cast<Dialogs*>(data);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == dialogs->process && window != dialogs->main && IsWindowVisible(window) &&
        ClassOf(window) == L"#32770") {
        dialogs->found.push_back(window);
    }
    return TRUE;
}

BOOL CALLBACK CollectChild(HWND window, LPARAM data) {
    reinterpret_cast<std::vector<HWND>*>(data)->push_back(window);
    return TRUE;
}

std::vector<HWND> Children(HWND window) {
    std::vector<HWND> children;
    EnumChildWindows(window, CollectChild, reinterpret_cast<LPARAM>(&children));
    return children;
}

std::vector<HWND> DialogsOf(HWND main) {
    Dialogs dialogs;
    dialogs.main = main;
    GetWindowThreadProcessId(main, &dialogs.process);
    EnumWindows(CollectDialog, reinterpret_cast<LPARAM>(&dialogs));
    return dialogs.found;
}

HFONT WindowFont() {
    return CreateFontW(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       DEFAULT_PITCH | FF_DONTCARE, L"ＭＳ Ｐゴシック");
}

int State(HWND main) {
    GlyphCheck glyphs;
    HFONT font = WindowFont();
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    HFONT captionFont = CreateFontIndirectW(&metrics.lfCaptionFont);
    HFONT messageFont = CreateFontIndirectW(&metrics.lfMessageFont);

    const std::wstring title = TextOf(main);
    Print("title", title);
    glyphs.Check(captionFont, title);
    RECT client{};
    GetClientRect(main, &client);
    Print("client", std::to_wstring(client.right) + L"x" + std::to_wstring(client.bottom));
    POINT origin{0, 0};
    ClientToScreen(main, &origin);
    Print("origin", std::to_wstring(origin.x) + L" " + std::to_wstring(origin.y));
    Print("enabled", IsWindowEnabled(main) ? L"1" : L"0");
    HWND focus = nullptr;
    GUITHREADINFO thread{};
    thread.cbSize = sizeof thread;
    if (GetGUIThreadInfo(GetWindowThreadProcessId(main, nullptr), &thread)) {
        focus = thread.hwndFocus;
    }
    Print("focus", focus != nullptr ? std::to_wstring(GetDlgCtrlID(focus)) : L"none");

    for (HWND child : Children(main)) {
        const int id = GetDlgCtrlID(child);
        const std::wstring text = TextOf(child);
        if (ClassOf(child) != L"ListBox" && ClassOf(child) != L"LISTBOX") {
            glyphs.Check(font, text);
        }
        if (id == kTemplateEditId) {
            Print("template", text);
        } else if (id == kPreviewLabelId) {
            Print("preview", text);
        } else if (id == kChartListId) {
            const LRESULT count = SendMessageW(child, LB_GETCOUNT, 0, 0);
            Print("list.count", std::to_wstring(count));
            for (LRESULT row = 0; row < count; ++row) {
                const LRESULT length = SendMessageW(child, LB_GETTEXTLEN, row, 0);
                std::wstring item(static_cast<std::size_t>(length) + 1, L'\0');
                SendMessageW(child, LB_GETTEXT, row, reinterpret_cast<LPARAM>(item.data()));
                item.resize(static_cast<std::size_t>(length));
                glyphs.Check(font, item);
                Print("list." + std::to_string(row), item);
            }
            const LRESULT selected = SendMessageW(child, LB_GETCURSEL, 0, 0);
            Print("list.selected", selected == LB_ERR ? L"none" : std::to_wstring(selected));
        } else if (!text.empty() && ClassOf(child) == L"Static") {
            RECT box{};
            GetWindowRect(child, &box);
            Print("label", text + L" " + std::to_wstring(box.right - box.left) + L"x" +
                               std::to_wstring(box.bottom - box.top));
        }
    }

    int number = 0;
    for (HWND dialog : DialogsOf(main)) {
        const std::string key = "dialog." + std::to_string(number++);
        const std::wstring dialogTitle = TextOf(dialog);
        Print(key + ".title", dialogTitle);
        glyphs.Check(captionFont, dialogTitle);
        for (HWND child : Children(dialog)) {
            const std::wstring text = TextOf(child);
            if (text.empty() || !IsWindowVisible(child)) {
                continue;
            }
            const std::wstring kind = ClassOf(child);
            const bool button = kind == L"Button" || kind == L"BUTTON";
            Print(key + (button ? ".button" : ".text"), text);
            // A message box draws in the system's message font, the windows' own dialogs in the
            // window's font.
            const bool ownFont = SendMessageW(child, WM_GETFONT, 0, 0) != 0 &&
                                 GetDlgCtrlID(child) >= 200 && GetDlgCtrlID(child) < 300;
            glyphs.Check(ownFont || button ? font : messageFont, text);
            if (!button) {
                glyphs.Check(messageFont, text);
            }
        }
    }
    Print("font.window", glyphs.Face(font));
    Print("font.caption", glyphs.Face(captionFont));
    Print("font.message", glyphs.Face(messageFont));
    Print("glyphs.missing", std::to_wstring(glyphs.missing));
    for (const std::wstring& text : glyphs.texts) {
        Print("glyphs.missing.in", text);
    }
    return 0;
}

int Click(HWND main, const std::wstring& caption, bool quiet = false) {
    std::vector<HWND> windows = DialogsOf(main);
    windows.push_back(main);
    for (HWND dialog : windows) {
        for (HWND child : Children(dialog)) {
            if (TextOf(child) == caption && IsWindowVisible(child) && IsWindowEnabled(child)) {
                // Posted: the button's handler may open a modal loop of its own.
                PostMessageW(child, BM_CLICK, 0, 0);
                Print("clicked", caption);
                return 0;
            }
        }
    }
    if (!quiet) {
        Print("no.button", caption);
    }
    return 1;
}

int WaitAndClick(HWND main, const std::wstring& caption) {
    for (int look = 0; look < 3000; ++look) {
        if (Click(main, caption, true) == 0) {
            return 0;
        }
        Sleep(20);
    }
    Print("no.button", caption);
    return 1;
}

// Asks the window's thread for an answer with a time limit, so that a window that does not
// answer is reported ("answered=0") instead of hanging the probe as a plain SendMessageW would.
// The limit is a guard against a hang, not a measure of speed: ten seconds, far more than a
// thread waiting for its messages takes on a busy machine, and far less than reading a chart
// of gigabytes on the window's thread would hold it.
int Ping(HWND main) {
    DWORD_PTR result = 0;
    const bool answered =
        SendMessageTimeoutW(main, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 10000, &result) != 0;
    Print("answered", answered ? L"1" : L"0");
    return answered ? 0 : 1;
}

}  // namespace

int wmain(int argc, wchar_t* argv[]) {
    _setmode(_fileno(stdout), _O_BINARY);
    HWND main = FindWindowW(L"BmsFolderRenamerWindow", nullptr);
    if (main == nullptr) {
        std::fputs("no window\n", stdout);
        return 1;
    }
    const std::wstring command = argc > 1 ? argv[1] : L"state";
    if (command == L"wait-click" && argc > 2) {
        return WaitAndClick(main, argv[2]);
    }
    if (command == L"close") {
        return PostMessageW(main, WM_CLOSE, 0, 0) ? 0 : 1;
    }
    if (command == L"ping") {
        return Ping(main);
    }
    if (command == L"click" && argc > 2) {
        return Click(main, argv[2]);
    }
    return State(main);
}
