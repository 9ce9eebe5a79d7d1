#include "win32_window/main_window.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <exception>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "naming/folder_name.h"
#include "win32_window/dpi.h"
#include "win32_window/wide_text.h"
#include "window_model/layout.h"

namespace win32_window {

namespace {

namespace text = window_model::text;

using namespace window_model::layout;

constexpr DWORD kWindowStyle =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_CLIPCHILDREN;

// The worker's wake-up, posted to the window's own thread.
constexpr UINT kWakeMessage = WM_APP + 1;
// The preview thread's wake-up: the preview asked for last is ready.
constexpr UINT kPreviewMessage = WM_APP + 2;
// Timers: the delay before the progress shows, and the pause between two of its updates.
constexpr UINT_PTR kProgressDelayTimer = 1;
constexpr UINT_PTR kProgressUpdateTimer = 2;

HWND MakeControl(HWND parent, const wchar_t* className, const std::wstring& text, DWORD style,
                 int id = 0, DWORD exStyle = 0) {
    return CreateWindowExW(exStyle, className, text.c_str(), WS_CHILD | WS_VISIBLE | style, 0, 0, 0,
                           0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                           GetModuleHandleW(nullptr), nullptr);
}

HWND MakeLabel(HWND parent, std::string_view utf8) {
    return MakeControl(parent, L"STATIC", Wide(utf8), SS_LEFT | SS_NOPREFIX);
}

std::wstring WindowText(HWND window) {
    const int length = GetWindowTextLengthW(window);
    std::wstring result(static_cast<std::size_t>(length) + 1, L'\0');
    const int copied = GetWindowTextW(window, result.data(), length + 1);
    result.resize(static_cast<std::size_t>(std::max(copied, 0)));
    return result;
}

// The size of window's text in font.
SIZE TextExtent(HWND window, HFONT font) {
    const std::wstring label = WindowText(window);
    HDC dc = GetDC(window);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32W(dc, label.c_str(), static_cast<int>(label.size()), &size);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    size.cy = std::max<LONG>(size.cy, metrics.tmHeight);
    return size;
}

BOOL CALLBACK SetFontOnChild(HWND child, LPARAM font) {
    SendMessageW(child, WM_SETFONT, static_cast<WPARAM>(font), TRUE);
    return TRUE;
}

}  // namespace

MainWindow::MainWindow(window_model::WindowModel& model) : model_(model) {}

MainWindow::~MainWindow() {
    if (window_ != nullptr) {
        DestroyWindow(window_);
    }
    if (font_ != nullptr) {
        DeleteObject(font_);
    }
}

void MainWindow::CompleteClass(WNDCLASSEXW& windowClass) {
    // The icon from the program's resources (resources.rc).
    windowClass.hIcon = static_cast<HICON>(
        LoadImageW(windowClass.hInstance, MAKEINTRESOURCEW(1), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
    windowClass.hIconSm = static_cast<HICON>(LoadImageW(windowClass.hInstance, MAKEINTRESOURCEW(1),
                                                        IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                                        GetSystemMetrics(SM_CYSMICON), 0));
}

bool MainWindow::Open(int show) {
    if (!Create(Wide(text::kWindowTitle).c_str(), kWindowStyle, 0, 0, 0, 0, 0, nullptr)) {
        return false;
    }
    // Centred on the screen's free area, at the size the client area opens with.
    const SIZE outer =
        OuterSize(Scale(kClientWidth, dpi_), Scale(kClientHeight, dpi_), kWindowStyle, 0, dpi_);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT& area = monitor.rcWork;
    SetWindowPos(window_, nullptr, area.left + (area.right - area.left - outer.cx) / 2,
                 area.top + (area.bottom - area.top - outer.cy) / 2, outer.cx, outer.cy,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(window_, show);
    UpdateWindow(window_);
    // The focus starts in the template box with its whole text selected, ready to be retyped.
    SetFocus(templateEdit_);
    SendMessageW(templateEdit_, EM_SETSEL, 0, -1);
    return true;
}

void MainWindow::CreateParts() {
    // The parts in the order Tab visits them: the template box, the list, then the buttons.
    leftPanel_.Make(window_, 0);
    HWND left = leftPanel_.Window();
    headingLabel_ = MakeLabel(left, text::kHeading);
    legendArtistLabel_ = MakeLabel(left, text::kLegendArtist);
    legendGenreLabel_ = MakeLabel(left, text::kLegendGenre);
    legendTitleLabel_ = MakeLabel(left, text::kLegendTitle);
    legendLevelLabel_ = MakeLabel(left, text::kLegendLevel);
    legendStarsLabel_ = MakeLabel(left, text::kLegendStars);
    formatLabel_ = MakeLabel(left, text::kFormat);
    templateEdit_ =
        MakeControl(left, L"EDIT", Wide(naming::kDefaultTemplate),
                    WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL, kTemplateEditId, WS_EX_CLIENTEDGE);
    versionLabel_ =
        MakeControl(left, L"STATIC", Wide(window_model::VersionText()), SS_LEFT | SS_NOPREFIX);
    webAddressLabel_ = MakeLabel(left, text::kWebAddress);
    songCheckBox_ = MakeControl(left, L"BUTTON", Wide(text::kSongNaming),
                                WS_TABSTOP | BS_AUTOCHECKBOX, kSongCheckBoxId);
    previewHeadingLabel_ = MakeLabel(left, text::kPreviewHeading);

    // Long paths are cut at the right edge: the list never scrolls sideways.
    chartList_ = MakeControl(window_, L"LISTBOX", L"",
                             WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT,
                             kChartListId, WS_EX_CLIENTEDGE);

    bottomBar_.Make(window_, 0);
    buttonPanel_.Make(bottomBar_.Window(), 0);
    // 変更開始 before リストクリア in Tab's order, though it stands to the right of it.
    startButton_ = MakeControl(buttonPanel_.Window(), L"BUTTON", Wide(text::kStart),
                               WS_TABSTOP | BS_DEFPUSHBUTTON, kStartButtonId);
    clearButton_ = MakeControl(buttonPanel_.Window(), L"BUTTON", Wide(text::kClear),
                               WS_TABSTOP | BS_PUSHBUTTON, kClearButtonId);
    previewLabel_.Make(bottomBar_.Window(), kPreviewLabelId);

    // The reason a name would be refused shows as the preview's tooltip.
    previewTip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                                  WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                                  CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window_, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = window_;
    tool.uId = reinterpret_cast<UINT_PTR>(previewLabel_.Window());
    tool.lpszText = const_cast<wchar_t*>(L"");
    SendMessageW(previewTip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    // The check box says what song naming does in its own tooltip, broken into lines.
    std::wstring songTip = Wide(text::kSongNamingTip);
    tool.uId = reinterpret_cast<UINT_PTR>(songCheckBox_);
    tool.lpszText = songTip.data();
    SendMessageW(previewTip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    SendMessageW(previewTip_, TTM_SETMAXTIPWIDTH, 0, 320);
}

void MainWindow::ApplyFont() {
    HFONT old = font_;
    font_ = CreateFontW(-Scale(kFontPixels, dpi_), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                        SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                        DEFAULT_PITCH | FF_DONTCARE, L"ＭＳ Ｐゴシック");
    EnumChildWindows(window_, SetFontOnChild, reinterpret_cast<LPARAM>(font_));
    // The font sets the rows' height; the list's own height comes after it.
    SendMessageW(chartList_, LB_SETITEMHEIGHT, 0, Scale(kLineHeight, dpi_));
    if (old != nullptr) {
        DeleteObject(old);
    }
}

void MainWindow::PlaceFixedParts() {
    // A label is at least its size at 96 dpi, scaled, and as large as its text in the font, as
    // a label that sizes itself to its text would be.
    auto place = [this](HWND label, const Place& at) {
        const SIZE text = TextExtent(label, font_);
        MoveWindow(label, Scale(at.x, dpi_), Scale(at.y, dpi_),
                   std::max<int>(Scale(at.width, dpi_), text.cx),
                   std::max<int>(Scale(at.height, dpi_), text.cy), TRUE);
    };
    auto put = [this](HWND control, const Place& at) {
        MoveWindow(control, Scale(at.x, dpi_), Scale(at.y, dpi_), Scale(at.width, dpi_),
                   Scale(at.height, dpi_), TRUE);
    };
    place(headingLabel_, kHeading);
    place(legendArtistLabel_, kLegendArtist);
    place(legendGenreLabel_, kLegendGenre);
    place(legendTitleLabel_, kLegendTitle);
    place(legendLevelLabel_, kLegendLevel);
    place(legendStarsLabel_, kLegendStars);
    place(formatLabel_, kFormat);
    put(templateEdit_, kTemplateEdit);
    place(versionLabel_, kVersion);
    place(webAddressLabel_, kWebAddress);
    put(songCheckBox_, kSongCheckBox);
    put(startButton_, kStartButton);
    put(clearButton_, kClearButton);
}

void MainWindow::Arrange() {
    RECT client;
    GetClientRect(window_, &client);
    const int width = client.right;
    const int height = client.bottom;
    const int barHeight = Scale(kBottomBarHeight, dpi_);
    const int border = Scale(kBottomBarBorder, dpi_);
    // A narrow window cuts the button panel off at the left and the left panel short, rather
    // than squeezing them.
    const int top = std::max(0, height - barHeight);
    MoveWindow(bottomBar_.Window(), 0, top, width, barHeight, TRUE);
    const int innerWidth = std::max(0, width - 2 * border);
    const int innerHeight = barHeight - 2 * border;
    const int buttonsWidth = std::min(Scale(kButtonPanelWidth, dpi_), innerWidth);
    MoveWindow(buttonPanel_.Window(), border + innerWidth - buttonsWidth, border, buttonsWidth,
               innerHeight, TRUE);
    MoveWindow(previewLabel_.Window(), border, border, innerWidth - buttonsWidth, innerHeight,
               TRUE);

    const int leftWidth = std::min(Scale(kLeftPanelWidth, dpi_), width);
    MoveWindow(leftPanel_.Window(), 0, 0, leftWidth, top, TRUE);
    const int headingHeight =
        std::max<int>(Scale(kLineHeight, dpi_), TextExtent(previewHeadingLabel_, font_).cy);
    MoveWindow(previewHeadingLabel_, 0, top - headingHeight, leftWidth, headingHeight, TRUE);
    MoveWindow(chartList_, leftWidth, 0, width - leftWidth, top, TRUE);
}

bool MainWindow::PreTranslate(MSG& msg) {
    if (progress_.Window() != nullptr && IsDialogMessageW(progress_.Window(), &msg)) {
        return true;
    }
    if (window_ == nullptr || (msg.hwnd != window_ && !IsChild(window_, msg.hwnd))) {
        return false;
    }
    if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) {
        // Escape does nothing: the window has nothing to cancel, and it never closes on a key.
        if (msg.wParam == VK_ESCAPE) {
            return true;
        }
        if (msg.wParam == VK_RETURN) {
            const bool modified = msg.message == WM_SYSKEYDOWN || GetKeyState(VK_SHIFT) < 0 ||
                                  GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0;
            if (!modified) {
                // Enter presses the focused button; in the template box or the list, the
                // default button. Pressed here, not clicked, so the focus stays where it is.
                HWND focus = GetFocus();
                if (focus == clearButton_) {
                    ClearList();
                } else if (focus == startButton_ || focus == templateEdit_ || focus == chartList_) {
                    StartBatch();
                }
            }
            return true;
        }
    }
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_TAB && GetKeyState(VK_CONTROL) >= 0) {
        MoveFocus(GetKeyState(VK_SHIFT) < 0);
        return true;
    }
    return IsDialogMessageW(window_, &msg) != FALSE;
}

void MainWindow::MoveFocus(bool backwards) {
    // Tab's order is not the order the parts stack in: the check box, inside the left panel
    // with the template box, comes last, after the buttons.
    const HWND order[] = {templateEdit_, chartList_, startButton_, clearButton_, songCheckBox_};
    const int count = static_cast<int>(std::size(order));
    const HWND focus = GetFocus();
    int at = 0;
    while (at < count && order[at] != focus) {
        ++at;
    }
    if (at == count) {
        at = backwards ? 0 : count - 1;
    }
    for (int step = 1; step <= count; ++step) {
        const HWND next = order[(at + (backwards ? count - step : step)) % count];
        if (IsWindowEnabled(next) && IsWindowVisible(next)) {
            SetFocus(next);
            // As the dialog manager does: the template box's whole text, ready to be retyped.
            if (next == templateEdit_) {
                SendMessageW(templateEdit_, EM_SETSEL, 0, -1);
            }
            return;
        }
    }
}

LRESULT MainWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            dpi_ = WindowDpi(window_);
            CreateParts();
            ApplyFont();
            PlaceFixedParts();
            model_.SetTemplate(Utf8(WindowText(templateEdit_)));
            // Files dropped anywhere on the window, its parts included, come here.
            DragAcceptFiles(window_, TRUE);
            return 0;
        case WM_SIZE:
            Arrange();
            return 0;
        case WM_DPICHANGED: {
            dpi_ = HIWORD(wParam);
            ApplyFont();
            PlaceFixedParts();
            const auto* suggested = reinterpret_cast<const RECT*>(lParam);
            SetWindowPos(window_, nullptr, suggested->left, suggested->top,
                         suggested->right - suggested->left, suggested->bottom - suggested->top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
            Arrange();
            return 0;
        }
        case WM_ACTIVATE:
            if (LOWORD(wParam) == WA_INACTIVE) {
                HWND focus = GetFocus();
                if (focus != nullptr && IsChild(window_, focus)) {
                    lastFocus_ = focus;
                }
                return 0;
            }
            // The focus goes back to the part that had it, not to the window itself.
            if (lastFocus_ != nullptr && IsChild(window_, lastFocus_) && IsWindowEnabled(window_)) {
                SetFocus(lastFocus_);
                return 0;
            }
            return DefWindowProcW(window_, message, wParam, lParam);
        case WM_SETFOCUS:
            SetFocus(lastFocus_ != nullptr && IsChild(window_, lastFocus_) ? lastFocus_
                                                                           : templateEdit_);
            return 0;
        case WM_DROPFILES:
            OnDrop(reinterpret_cast<HDROP>(wParam));
            return 0;
        case WM_COMMAND:
            OnCommand(LOWORD(wParam), HIWORD(wParam));
            return 0;
        case WM_TIMER:
            KillTimer(window_, wParam);
            if (wParam == kProgressDelayTimer) {
                ShowProgress();
            } else if (wParam == kProgressUpdateTimer) {
                OnWake();
            }
            return 0;
        case kWakeMessage:
            wakePending_->store(false);
            OnWake();
            return 0;
        case kPreviewMessage:
            ShowPreview();
            return 0;
        case WM_CLOSE:
            // A walk loses nothing when it stops: it is cancelled and the window closes at once
            // (the model waits for the walk's stop as it closes). A batch or an undo keeps the
            // window open: it is stopped with its own キャンセル.
            if (model_.Running() == window_model::WorkKind::Walk) {
                model_.Cancel();
                DestroyWindow(window_);
            } else if (!locked_ && !model_.Busy()) {
                DestroyWindow(window_);
            }
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcW(window_, message, wParam, lParam);
    }
}

bool MainWindow::Refusing() const {
    // Under Wine a drop onto a message box reaches the disabled window behind it: refused here.
    return locked_ || messagesUp_ > 0 || model_.Busy() || !IsWindowEnabled(window_);
}

void MainWindow::OnDrop(HDROP drop) {
    if (Refusing()) {
        DragFinish(drop);
        return;
    }
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    std::vector<std::filesystem::path> paths;
    paths.reserve(count);
    for (UINT i = 0; i < count; ++i) {
        const UINT length = DragQueryFileW(drop, i, nullptr, 0);
        std::wstring name(static_cast<std::size_t>(length) + 1, L'\0');
        const UINT copied = DragQueryFileW(drop, i, name.data(), length + 1);
        name.resize(copied);
        paths.emplace_back(std::move(name));
    }
    DragFinish(drop);
    ListPaths(paths);
}

void MainWindow::ListPaths(const std::vector<std::filesystem::path>& paths) {
    if (paths.empty() || Refusing()) {
        return;
    }
    window_model::DropStart start = window_model::DropStart::Refused;
    try {
        start = model_.Drop(paths, WakeFunction());
    } catch (const std::exception& error) {
        ShowList();
        ShowFailure({std::string(text::kDropFailed), error.what()});
        return;
    }
    switch (start) {
        case window_model::DropStart::Added:
            ShowList();
            break;
        case window_model::DropStart::Walking:
            // Shown and stopped as a batch is; the charts are listed when it ends.
            workKind_ = window_model::WorkKind::Walk;
            LockForWork(true);
            break;
        case window_model::DropStart::Refused:
            break;  // work under way: the list stays as it is
    }
}

void MainWindow::ShowList() {
    const window_model::ChartList& list = model_.List();
    SendMessageW(chartList_, WM_SETREDRAW, FALSE, 0);
    const LRESULT top = SendMessageW(chartList_, LB_GETTOPINDEX, 0, 0);
    SendMessageW(chartList_, LB_RESETCONTENT, 0, 0);
    for (const window_model::ListEntry& entry : list.Entries()) {
        SendMessageW(chartList_, LB_ADDSTRING, 0,
                     reinterpret_cast<LPARAM>(Wide(entry.text).c_str()));
    }
    SendMessageW(chartList_, LB_SETTOPINDEX, static_cast<WPARAM>(std::max<LRESULT>(top, 0)), 0);
    const std::optional<std::size_t> selected = list.Selected();
    SendMessageW(chartList_, LB_SETCURSEL, selected ? static_cast<WPARAM>(*selected) : WPARAM(-1),
                 0);
    SendMessageW(chartList_, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(chartList_, nullptr, TRUE);
}

void MainWindow::OnCommand(int id, int code) {
    if (id == kTemplateEditId && code == EN_CHANGE) {
        model_.SetTemplate(Utf8(WindowText(templateEdit_)));
        UpdatePreview();
    } else if (id == kChartListId && code == LBN_SELCHANGE) {
        const LRESULT row = SendMessageW(chartList_, LB_GETCURSEL, 0, 0);
        model_.Select(row == LB_ERR ? std::nullopt
                                    : std::optional<std::size_t>(static_cast<std::size_t>(row)));
        UpdatePreview();
    } else if (id == kStartButtonId && code == BN_CLICKED) {
        StartBatch();
    } else if (id == kClearButtonId && code == BN_CLICKED) {
        ClearList();
    } else if (id == kSongCheckBoxId && code == BN_CLICKED) {
        model_.SetSongNaming(SendMessageW(songCheckBox_, BM_GETCHECK, 0, 0) == BST_CHECKED);
        UpdatePreview();
    }
}

void MainWindow::ClearList() {
    if (!Refusing() && model_.Clear()) {
        ShowList();
    }
}

void MainWindow::UpdatePreview() {
    // Read on the model's preview thread: a chart of gigabytes never holds the window up, and
    // each newer request (a key typed, another row) supersedes the one under way.
    model_.RequestPreview(PreviewWakeFunction());
}

void MainWindow::ShowPreview() {
    std::optional<window_model::Preview> preview;
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = window_;
    tool.uId = reinterpret_cast<UINT_PTR>(previewLabel_.Window());
    try {
        preview = model_.TakePreview();
    } catch (const std::exception& error) {
        SetWindowTextW(previewLabel_.Window(), L"");
        tool.lpszText = const_cast<wchar_t*>(L"");
        SendMessageW(previewTip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
        ShowFailure({std::string(text::kPreviewFailed), error.what()});
        return;
    }
    if (!preview) {
        return;  // taken already, or nothing selected: the preview keeps what it shows
    }
    SetWindowTextW(previewLabel_.Window(), Wide(preview->name).c_str());
    std::wstring refusal = Wide(preview->refusal);
    tool.lpszText = refusal.data();
    SendMessageW(previewTip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
    if (preview->readFailure) {
        SetReadFailureTitle();
    }
}

std::function<void()> MainWindow::WakeFunction() {
    HWND window = window_;
    std::shared_ptr<std::atomic<bool>> pending = wakePending_;
    // Called on the worker thread: only posts, and only when no wake-up waits already.
    return [window, pending] {
        if (!pending->exchange(true)) {
            PostMessageW(window, kWakeMessage, 0, 0);
        }
    };
}

std::function<void()> MainWindow::PreviewWakeFunction() {
    HWND window = window_;
    // Called on the preview thread, once for the newest request: only posts.
    return [window] { PostMessageW(window, kPreviewMessage, 0, 0); };
}

void MainWindow::StartBatch() {
    if (Refusing()) {
        return;
    }
    try {
        if (!model_.StartBatch(WakeFunction())) {
            return;
        }
    } catch (const std::exception& error) {
        ShowFailure({std::string(text::kStartFailed), error.what()});
        return;
    }
    workKind_ = window_model::WorkKind::Batch;
    LockForWork(true);
}

void MainWindow::StartUndo() {
    try {
        if (!model_.StartUndo(WakeFunction())) {
            return;
        }
    } catch (const std::exception& error) {
        ShowFailure({std::string(text::kUndoFailed), error.what()});
        return;
    }
    workKind_ = window_model::WorkKind::Undo;
    LockForWork(true);
}

void MainWindow::LockForWork(bool locked) {
    locked_ = locked;
    if (locked) {
        lastProgress_ = {};
        focusBeforeWork_ = GetFocus();
        EnableWindow(window_, FALSE);
        // Work that ends sooner shows no progress at all.
        SetTimer(window_, kProgressDelayTimer, window_model::kProgressDelayMs, nullptr);
        return;
    }
    KillTimer(window_, kProgressDelayTimer);
    KillTimer(window_, kProgressUpdateTimer);
    progress_.Close();
    EnableWindow(window_, TRUE);
    if (focusBeforeWork_ != nullptr && IsChild(window_, focusBeforeWork_)) {
        lastFocus_ = focusBeforeWork_;
        SetFocus(focusBeforeWork_);
    }
    focusBeforeWork_ = nullptr;
}

void MainWindow::ShowProgress() {
    if (!locked_ || progress_.Window() != nullptr || model_.WorkEnded()) {
        return;
    }
    // A batch and a walk stop between two entries or folders; an undo runs to its end.
    std::function<void()> onCancel;
    if (workKind_ != window_model::WorkKind::Undo) {
        onCancel = [this] {
            model_.Cancel();
            // The entry under way is finished first, which on a slow disk can be seen.
            progress_.SetText(Wide(text::kStopping));
        };
    }
    progress_.Show(window_, font_, Wide(text::kMessageTitle), Wide(text::kCancel),
                   std::move(onCancel));
    OnWake();
}

void MainWindow::OnWake() {
    if (!locked_) {
        return;
    }
    if (model_.WorkEnded()) {
        FinishWork();
        return;
    }
    window_model::Progress progress = model_.TakeProgress();
    if (progress.chartUnreadable) {
        SetReadFailureTitle();
    }
    if (!progress.text.empty()) {
        lastProgress_ = std::move(progress);
    }
    if (progress_.Window() != nullptr && !lastProgress_.text.empty()) {
        progress_.Update(Wide(lastProgress_.text), lastProgress_.done, lastProgress_.total);
    }
}

void MainWindow::FinishWork() {
    if (model_.TakeProgress().chartUnreadable) {
        SetReadFailureTitle();
    }
    const window_model::Completion completion = model_.Finish();
    LockForWork(false);
    if (completion.listChanged) {
        ShowList();
    }
    if (completion.failure) {
        ShowFailure(*completion.failure);
        return;
    }
    if (completion.text.empty()) {
        return;  // a walk with nothing to tell, or one that was cancelled
    }
    ++messagesUp_;
    CompletionDialog message(
        font_, Wide(text::kMessageTitle), Wide(completion.text), Wide(text::kOk), Wide(text::kUndo),
        completion.offerUndo && completion.kind == window_model::WorkKind::Batch);
    const bool undo = message.Run(window_);
    --messagesUp_;
    if (undo) {
        StartUndo();
    }
}

void MainWindow::ShowFailure(const window_model::Failure& failure) {
    ++messagesUp_;
    MessageBoxW(window_, Wide(failure.what + "\n\n" + failure.reason).c_str(),
                Wide(text::kMessageTitle).c_str(), MB_OK | MB_ICONERROR);
    --messagesUp_;
}

void MainWindow::SetReadFailureTitle() {
    SetWindowTextW(window_, Wide(text::kReadFailureTitle).c_str());
}

}  // namespace win32_window
