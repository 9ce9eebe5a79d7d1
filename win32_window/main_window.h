// The program's main window on Windows: the legend of the template's digits, the template box,
// the list of dropped charts, the preview of the selected chart's folder name and the buttons
// that clear the list and start the batch. It presents the window model: what each part shows
// comes from the model, and every event goes to it. The model walks dropped folders and makes the
// preview on threads of its own; the window shows what they give when the model wakes it.
#pragma once

#include <windows.h>
// After windows.h, which declares what it uses.
#include <shellapi.h>

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "win32_window/base_window.h"
#include "win32_window/dialogs.h"
#include "win32_window/dpi.h"
#include "win32_window/panel.h"
#include "window_model/window_model.h"

namespace win32_window {

// Control ids, by which the tests' probe finds the parts too.
inline constexpr int kTemplateEditId = 101;
inline constexpr int kChartListId = 102;
inline constexpr int kStartButtonId = IDOK;  // the default button: Enter in a dialog sends IDOK
inline constexpr int kClearButtonId = 104;
inline constexpr int kPreviewLabelId = 105;
inline constexpr int kSongCheckBoxId = 106;

class MainWindow : public BaseWindow<MainWindow> {
  public:
    static constexpr const wchar_t* kClassName = L"BmsFolderRenamerWindow";

    explicit MainWindow(window_model::WindowModel& model);
    ~MainWindow() override;

    // Makes the window, centred on the screen, and shows it with the focus in the template box.
    bool Open(int show);

    // Lists paths as a drop of them would: the files at once, a folder's charts once the walk
    // that finds them ends. For the paths the program was started with ("Open with").
    void ListPaths(const std::vector<std::filesystem::path>& paths);

    // Takes the keys that the window handles itself before the dialog manager sees them (Enter,
    // Escape), and gives the rest to the dialog manager (Tab between the parts). True when msg
    // was used up.
    bool PreTranslate(MSG& msg);

    static void CompleteClass(WNDCLASSEXW& windowClass);

  protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

  private:
    void CreateParts();
    // Makes the font at the window's dpi and gives it to every part.
    void ApplyFont();
    // Puts the parts that keep their place (the labels, the template box, the buttons) where
    // they belong at the window's dpi.
    void PlaceFixedParts();
    // Fits the parts that follow the window's size.
    void Arrange();

    void OnDrop(HDROP drop);
    void ShowList();
    void OnCommand(int id, int code);
    // Asks the model for the preview of the selection; it comes back with kPreviewMessage.
    void UpdatePreview();
    // The preview the model has made: the label shows it, unless a newer one was asked for.
    void ShowPreview();
    // リストクリア: empties the list; the preview keeps what it shows.
    void ClearList();
    void StartBatch();
    void StartUndo();
    // The worker's message: progress to show, or the end of the work.
    void OnWake();
    void ShowProgress();
    void FinishWork();
    void ShowFailure(const window_model::Failure& failure);
    void SetReadFailureTitle();
    // Locks the window while work runs (true) or opens it again (false).
    void LockForWork(bool locked);
    // Tab and Shift+Tab: the next or the previous part in Tab's order.
    void MoveFocus(bool backwards);
    // Drops and starts are refused while work runs or a message is up.
    bool Refusing() const;
    std::function<void()> WakeFunction();
    std::function<void()> PreviewWakeFunction();

    window_model::WindowModel& model_;
    UINT dpi_ = kBaseDpi;
    HFONT font_ = nullptr;
    Panel leftPanel_, bottomBar_, buttonPanel_;
    BevelPanel previewLabel_;
    HWND headingLabel_ = nullptr, legendArtistLabel_ = nullptr, legendGenreLabel_ = nullptr,
         legendTitleLabel_ = nullptr, legendLevelLabel_ = nullptr, legendStarsLabel_ = nullptr,
         formatLabel_ = nullptr, templateEdit_ = nullptr, versionLabel_ = nullptr,
         webAddressLabel_ = nullptr, previewHeadingLabel_ = nullptr, chartList_ = nullptr,
         startButton_ = nullptr, clearButton_ = nullptr, songCheckBox_ = nullptr,
         previewTip_ = nullptr;

    // Messages up (modal loops running) and whether the window is locked for work.
    int messagesUp_ = 0;
    bool locked_ = false;
    HWND focusBeforeWork_ = nullptr;
    // The part that had the focus when the window was last deactivated, to have it again when the
    // window is active again (after a message, or another program).
    HWND lastFocus_ = nullptr;
    window_model::WorkKind workKind_ = window_model::WorkKind::Batch;
    ProgressWindow progress_;
    window_model::Progress lastProgress_;
    // Set while a wake message waits in the queue, so a fast worker posts one at a time.
    std::shared_ptr<std::atomic<bool>> wakePending_ = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace win32_window
