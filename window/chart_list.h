// The list widget that shows the window model's chart list, the platform's order it is sorted
// in, and what a drop from a file manager names.
#pragma once

#include <QCollator>
#include <QListWidget>
#include <QString>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <vector>

#include "window_model/chart_list.h"

class QDropEvent;
class QKeyEvent;
class QLocale;
class QMimeData;
class QUrl;

namespace window {

// The positions of texts in ascending collator order; equal texts keep their relative order.
std::vector<std::size_t> SortedOrder(const std::vector<QString>& texts, const QCollator& collator);

// The local file a dropped URL names, in native form. On POSIX the file name's bytes are taken
// as they are, so a name that is no UTF-8 (a Shift_JIS name unpacked from an archive) still names
// its file, where QUrl::toLocalFile would have replaced its bytes.
std::filesystem::path NativePathOfUrl(const QUrl& url);

// The local files a drag names, in native form; other URLs are no files of this machine.
std::vector<std::filesystem::path> LocalPaths(const QMimeData* mime);

// True when the drag names at least one local file.
bool NamesLocalFile(const QMimeData* mime);

// Takes a drag or a drop as a copy where the source allows it, so no file manager ever takes a
// drop here as a move.
void AcceptAsCopy(QDropEvent* event);

// A native path as the window shows it.
QString FromNativePath(const std::filesystem::path& path);

// The chart list as the model holds it, in the order of the user's locale, ignoring case.
class ChartList : public QListWidget {
    Q_OBJECT

  public:
    explicit ChartList(QWidget* parent = nullptr);

    // The locale whose alphabet orders the list; the user's locale unless set here.
    void SetSortLocale(const QLocale& locale);

    // The order this list sorts texts in, for the model.
    window_model::SortOrder Order();

    // Shows entries with selected as the selection; its own signals stay quiet, so no preview
    // is asked for.
    void Show(const std::vector<window_model::ListEntry>& entries,
              std::optional<std::size_t> selected);

    // The entry at row was cut to the path length limit when it was dropped.
    bool IsCutEntry(int row) const;

    // The selected row; nullopt when nothing is selected.
    std::optional<std::size_t> SelectedRow() const;

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    QCollator collator_;
};

}  // namespace window
