#include "window/chart_list.h"

#include <QCollatorSortKey>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QMimeData>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QUrl>
#include <algorithm>
#include <numeric>
#include <string_view>
#include <utility>

#include "host/native_path.h"

namespace window {

namespace {

// Item data role: the mark of an entry cut to the path length limit.
constexpr int kCutRole = Qt::UserRole + 1;

// Height of a list row in pixels at 96 dpi.
constexpr int kItemHeight = 12;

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

bool NamesLocalFile(const QMimeData* mime) {
    if (mime == nullptr || !mime->hasUrls()) {
        return false;
    }
    const QList<QUrl> urls = mime->urls();
    return std::any_of(urls.begin(), urls.end(), [](const QUrl& url) { return url.isLocalFile(); });
}

void AcceptAsCopy(QDropEvent* event) {
    if (event->possibleActions() & Qt::CopyAction) {
        event->setDropAction(Qt::CopyAction);
    } else if (event->possibleActions() & Qt::LinkAction) {
        event->setDropAction(Qt::LinkAction);
    }
    event->accept();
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

window_model::SortOrder ChartList::Order() {
    return [this](const std::vector<std::string>& texts) {
        std::vector<QString> shown;
        shown.reserve(texts.size());
        for (const std::string& text : texts) {
            shown.push_back(QString::fromStdString(text));
        }
        return SortedOrder(shown, collator_);
    };
}

void ChartList::Show(const std::vector<window_model::ListEntry>& entries,
                     std::optional<std::size_t> selected) {
    QStringList texts;
    texts.reserve(static_cast<qsizetype>(entries.size()));
    for (const window_model::ListEntry& entry : entries) {
        texts.append(QString::fromStdString(entry.text));
    }
    // The list is rebuilt in one go; its own signals stay quiet, so no preview is made.
    const QSignalBlocker blocker(this);
    clear();
    addItems(texts);
    for (std::size_t row = 0; row < entries.size(); ++row) {
        if (entries[row].chart.cut) {
            item(static_cast<int>(row))->setData(kCutRole, true);
        }
    }
    if (selected && *selected < entries.size()) {
        QListWidgetItem* entry = item(static_cast<int>(*selected));
        setCurrentItem(entry);
        scrollToItem(entry);
    }
}

bool ChartList::IsCutEntry(int row) const {
    const QListWidgetItem* entry = item(row);
    return entry != nullptr && entry->data(kCutRole).toBool();
}

std::optional<std::size_t> ChartList::SelectedRow() const {
    const QList<QListWidgetItem*> selection = selectedItems();
    if (selection.isEmpty()) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(row(selection.first()));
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
