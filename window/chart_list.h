// The list of dropped charts: how a dropped path becomes an entry (the code page 932 length
// limit, the native path kept beside the text, the list order), and the list widget that holds
// the entries and takes the window's drops.
#pragma once

#include <QCollator>
#include <QListWidget>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <vector>

#include "renaming/batch_rename.h"

class QEvent;
class QKeyEvent;
class QLocale;
class QUrl;

namespace window {

// The longest path, in code page 932 bytes, that the list keeps.
inline constexpr int kMaxPathBytes = 254;

// A path as the list holds it; cut is set when it was shortened to the byte limit.
struct ListedPath {
    QString path;
    bool cut = false;
};

// The path cut to its first maxBytes code page 932 bytes, between whole characters. A character
// that code page 932 cannot spell counts as two bytes.
ListedPath LimitToCp932Bytes(const QString& path, int maxBytes = kMaxPathBytes);

// The positions of texts in ascending collator order; equal texts keep their relative order.
std::vector<std::size_t> SortedOrder(const std::vector<QString>& texts, const QCollator& collator);

// The local file a dropped URL names, in native form. On POSIX the file name's bytes are taken
// as they are, so a name that is no UTF-8 (a Shift_JIS name unpacked from an archive) still names
// its file, where QUrl::toLocalFile would have replaced its bytes.
std::filesystem::path NativePathOfUrl(const QUrl& url);

// A native path as the list shows it.
QString FromNativePath(const std::filesystem::path& path);

// The list of dropped charts, always in alphabetical order. Each entry shows its path (cut to
// kMaxPathBytes) and keeps the native path it was dropped as and whether it was cut.
class ChartList : public QListWidget {
    Q_OBJECT

  public:
    explicit ChartList(QWidget* parent = nullptr);

    // The locale whose alphabet orders the list; the user's locale unless set here.
    void SetSortLocale(const QLocale& locale);

    // Handles a drag event aimed at any part of the window: enter and move take a drag that
    // names at least one local file, a drop adds those files. A drop that cannot be added is
    // reported in a message box, and the list stays as it was.
    void TakeDragEvent(QEvent* event);

    // Adds paths (native form) and puts the whole list in order; the selected entry stays
    // selected and no preview is asked for. Throws when the paths cannot be listed (no code page
    // 932 conversion, no memory); up to the rebuild of the list, the list is then as it was.
    void AddDroppedPaths(const std::vector<std::filesystem::path>& paths);

    // Empties the list. The preview keeps what it showed.
    void ClearList();

    // The entry at row was cut to the path length limit when it was dropped.
    bool IsCutEntry(int row) const;

    // The selected entry as the batch takes it; nullopt when nothing is selected.
    std::optional<renaming::ChartEntry> SelectedEntry() const;

    // Every entry as the batch takes it, in list order.
    std::vector<renaming::ChartEntry> Entries() const;

    // Every entry's text, in list order.
    QStringList Texts() const;

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    QCollator collator_;
};

}  // namespace window
