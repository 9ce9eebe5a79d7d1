#include "window/chart_list.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QMimeData>
#include <QSignalBlocker>
#include <QStringView>
#include <QStyledItemDelegate>
#include <QUrl>
#include <algorithm>
#include <exception>
#include <numeric>
#include <string_view>
#include <utility>

#include "host/cp932.h"
#include "host/native_path.h"
#include "window/failure_message.h"

namespace window {

namespace {

// Item data roles: the mark of an entry cut to the path length limit, and the entry's native path.
constexpr int kCutRole = Qt::UserRole + 1;
constexpr int kNativeRole = Qt::UserRole + 2;

// Height of a list row in pixels at 96 dpi.
constexpr int kItemHeight = 12;

// Bytes of one code point in code page 932, with the common cases answered without a lookup.
int CharBytes(char32_t codePoint) {
    if (codePoint < 0x80 || (codePoint >= 0xFF61 && codePoint <= 0xFF9F)) {
        return 1;
    }
    return host::Cp932CharWidth(codePoint);
}

// An entry's native path as item data: its bytes as host::PathBytes gives them. The text shows
// the path, but only these bytes are sure to name the file when its name is no valid text.
QVariant NativeData(const std::filesystem::path& path) {
    return QByteArray::fromStdString(host::PathBytes(path));
}

std::filesystem::path NativeOf(const QListWidgetItem& item) {
    const QByteArray bytes = item.data(kNativeRole).toByteArray();
    // The bytes were written by NativeData and always read back; an empty path names no file.
    return host::PathFromBytes(
               std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())))
        .value_or(std::filesystem::path());
}

// An entry as the batch takes it.
renaming::ChartEntry EntryOf(const QListWidgetItem& item) {
    return {NativeOf(item), item.data(kCutRole).toBool()};
}

// Local files named by a drop, in native form; other URLs are no files of this machine.
std::vector<std::filesystem::path> LocalPaths(const QMimeData* mime) {
    std::vector<std::filesystem::path> paths;
    if (mime == nullptr || !mime->hasUrls()) {
        return paths;
    }
    const QList<QUrl> urls = mime->urls();
    paths.reserve(static_cast<std::size_t>(urls.size()));
    for (const QUrl& url : urls) {
        if (!url.isLocalFile()) {
            continue;
        }
        std::filesystem::path path = NativePathOfUrl(url);
        if (!path.empty()) {
            paths.push_back(std::move(path));
        }
    }
    return paths;
}

// The drag names at least one local file.
bool NamesLocalFile(const QMimeData* mime) {
    if (mime == nullptr || !mime->hasUrls()) {
        return false;
    }
    const QList<QUrl> urls = mime->urls();
    return std::any_of(urls.begin(), urls.end(), [](const QUrl& url) { return url.isLocalFile(); });
}

// Copy where the source allows it, so no file manager ever takes a drop here as a move.
void AcceptAsCopy(QDropEvent* event) {
    if (event->possibleActions() & Qt::CopyAction) {
        event->setDropAction(Qt::CopyAction);
    } else if (event->possibleActions() & Qt::LinkAction) {
        event->setDropAction(Qt::LinkAction);
    }
    event->accept();
}

// List rows of a fixed height: the list's item height, or the font's line height where a
// substitute font needs a pixel more, so no descender is cut off. The width hint is minimal so
// the list never grows wider than its view: rows span the view and long paths are cut at its
// right edge.
class FixedHeightDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option,
                   const QModelIndex& /*index*/) const override {
        return {1, qMax(kItemHeight, option.fontMetrics.height())};
    }
};

}  // namespace

ListedPath LimitToCp932Bytes(const QString& path, int maxBytes) {
    // No code point takes more than two bytes, so short paths need no counting.
    if (path.size() * 2 <= maxBytes) {
        return {path, false};
    }
    int bytes = 0;
    qsizetype i = 0;
    while (i < path.size()) {
        const QChar c = path.at(i);
        char32_t codePoint = c.unicode();
        qsizetype units = 1;
        if (c.isHighSurrogate() && i + 1 < path.size() && path.at(i + 1).isLowSurrogate()) {
            codePoint = QChar::surrogateToUcs4(c, path.at(i + 1));
            units = 2;
        }
        const int width = CharBytes(codePoint);
        if (bytes + width > maxBytes) {
            return {path.left(i), true};
        }
        bytes += width;
        i += units;
    }
    return {path, false};
}

std::vector<std::size_t> SortedOrder(const std::vector<QString>& texts, const QCollator& collator) {
    std::vector<std::size_t> order(texts.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // The C locale (no LANG set) collates by raw code units and takes no notice of the case
    // setting; letter case is still ignored there, by comparing case-folded texts.
    if (collator.locale().language() == QLocale::C) {
        std::vector<QString> folded;
        folded.reserve(texts.size());
        for (const QString& text : texts) {
            folded.push_back(text.toCaseFolded());
        }
        std::stable_sort(order.begin(), order.end(),
                         [&folded](std::size_t a, std::size_t b) { return folded[a] < folded[b]; });
        return order;
    }
    // Keys are made once per text; comparing two keys is then a plain byte comparison.
    std::vector<QCollatorSortKey> keys;
    keys.reserve(texts.size());
    for (const QString& text : texts) {
        keys.push_back(collator.sortKey(text));
    }
    std::stable_sort(order.begin(), order.end(), [&keys](std::size_t a, std::size_t b) {
        return keys[a].compare(keys[b]) < 0;
    });
    return order;
}

std::filesystem::path NativePathOfUrl(const QUrl& url) {
    // The path as the URL spells it, with the host of a file on another machine's share in
    // front ("//host/path", the form QUrl::toLocalFile gives); percent escapes become bytes.
    QByteArray encoded = url.path(QUrl::FullyEncoded).toLatin1();
    if (!url.host().isEmpty()) {
        encoded.prepend(QByteArrayLiteral("//") + url.host(QUrl::FullyEncoded).toLatin1());
    }
    const QByteArray bytes = QByteArray::fromPercentEncoding(encoded);
    return host::PathOfLocalFileUrl(
        url.toLocalFile().toStdString(),
        std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

QString FromNativePath(const std::filesystem::path& path) {
    return QString::fromStdString(host::PathBytes(path));
}

ChartList::ChartList(QWidget* parent) : QListWidget(parent), collator_(QLocale()) {
    collator_.setCaseSensitivity(Qt::CaseInsensitive);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(false);
    setDragDropMode(QAbstractItemView::NoDragDrop);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTextElideMode(Qt::ElideNone);
    setWordWrap(false);
    setUniformItemSizes(true);
    setItemDelegate(new FixedHeightDelegate(this));
}

void ChartList::SetSortLocale(const QLocale& locale) {
    collator_ = QCollator(locale);
    collator_.setCaseSensitivity(Qt::CaseInsensitive);
}

void ChartList::TakeDragEvent(QEvent* event) {
    if (event->type() == QEvent::DragLeave) {
        return;
    }
    auto* drop = static_cast<QDropEvent*>(event);
    if (event->type() != QEvent::Drop) {
        // Enter and move: take the drag when it names at least one local file.
        if (NamesLocalFile(drop->mimeData())) {
            AcceptAsCopy(drop);
        } else {
            drop->ignore();
        }
        return;
    }
    try {
        const std::vector<std::filesystem::path> paths = LocalPaths(drop->mimeData());
        if (paths.empty()) {
            drop->ignore();
            return;
        }
        AddDroppedPaths(paths);
        AcceptAsCopy(drop);
    } catch (const std::exception& error) {
        drop->ignore();
        // Told once the drop is over: a message box inside it would keep the file manager that
        // started the drag waiting until the box is closed.
        const QString reason = QString::fromUtf8(error.what());
        QMetaObject::invokeMethod(
            this,
            [this, reason] {
                ShowFailure(window(), QStringLiteral("ファイルをリストに追加できませんでした"),
                            reason);
            },
            Qt::QueuedConnection);
    }
}

void ChartList::AddDroppedPaths(const std::vector<std::filesystem::path>& paths) {
    const int oldCount = count();
    const std::size_t total = static_cast<std::size_t>(oldCount) + paths.size();
    std::vector<QString> texts;
    std::vector<QVariant> natives;
    std::vector<char> cut;
    texts.reserve(total);
    natives.reserve(total);
    cut.reserve(total);
    for (int row = 0; row < oldCount; ++row) {
        const QListWidgetItem* entry = item(row);
        texts.push_back(entry->text());
        natives.push_back(entry->data(kNativeRole));
        cut.push_back(entry->data(kCutRole).toBool() ? 1 : 0);
    }
    for (const std::filesystem::path& path : paths) {
        ListedPath listed = LimitToCp932Bytes(FromNativePath(path));
        texts.push_back(std::move(listed.path));
        natives.push_back(NativeData(path));
        cut.push_back(listed.cut ? 1 : 0);
    }

    const QList<QListWidgetItem*> selection = selectedItems();
    const int selectedRow = selection.isEmpty() ? -1 : row(selection.first());

    const std::vector<std::size_t> order = SortedOrder(texts, collator_);
    QStringList sorted;
    sorted.reserve(static_cast<qsizetype>(order.size()));
    for (std::size_t index : order) {
        sorted.append(texts[index]);
    }

    // The list is rebuilt in one go; its own signals stay quiet, so no preview is made.
    const QSignalBlocker blocker(this);
    clear();
    addItems(sorted);
    for (std::size_t position = 0; position < order.size(); ++position) {
        const std::size_t index = order[position];
        QListWidgetItem* entry = item(static_cast<int>(position));
        entry->setData(kNativeRole, natives[index]);
        if (cut[index] != 0) {
            entry->setData(kCutRole, true);
        }
        if (static_cast<int>(index) == selectedRow) {
            setCurrentItem(entry);
            scrollToItem(entry);
        }
    }
}

void ChartList::ClearList() {
    const QSignalBlocker blocker(this);
    clear();
}

bool ChartList::IsCutEntry(int row) const {
    const QListWidgetItem* entry = item(row);
    return entry != nullptr && entry->data(kCutRole).toBool();
}

std::optional<renaming::ChartEntry> ChartList::SelectedEntry() const {
    const QList<QListWidgetItem*> selection = selectedItems();
    if (selection.isEmpty()) {
        return std::nullopt;
    }
    return EntryOf(*selection.first());
}

std::vector<renaming::ChartEntry> ChartList::Entries() const {
    std::vector<renaming::ChartEntry> entries;
    entries.reserve(static_cast<std::size_t>(count()));
    for (int row = 0; row < count(); ++row) {
        entries.push_back(EntryOf(*item(row)));
    }
    return entries;
}

QStringList ChartList::Texts() const {
    QStringList texts;
    texts.reserve(count());
    for (int row = 0; row < count(); ++row) {
        texts.append(item(row)->text());
    }
    return texts;
}

void ChartList::keyPressEvent(QKeyEvent* event) {
    // With nothing selected, the first arrow key selects the entry under the list's cursor
    // instead of moving past it.
    if ((event->key() == Qt::Key_Down || event->key() == Qt::Key_Up) &&
        event->modifiers() == Qt::NoModifier && count() > 0 && selectedItems().isEmpty()) {
        setCurrentRow(qMax(0, currentRow()));
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}

}  // namespace window
