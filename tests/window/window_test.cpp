// The main window under the offscreen platform: layout, drops, the list order, the preview, the
// keyboard, clearing and the batch rename through the window, with its completion message, and
// the error boxes for what cannot be done.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QtTest>
#include <cstddef>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bfr_version.h"
#include "host/cp932.h"
#include "host/state_folder.h"
#include "renaming/batch_rename.h"
#include "renaming/undo.h"
#include "tests/support/scripted_file_system.h"
#include "window/chart_list.h"
#include "window/main_window.h"

using namespace Qt::StringLiterals;

namespace {

const QString kDone = u"フォルダ名の変更を終了しました"_s;
const QString kFooName = u"Foo [Bar] Baz - ★★★☆☆☆"_s;
// The messages' texts without their line breaks, which wrapping puts where the font decides.
QStringList Unwrapped(QStringList texts) {
    for (QString& text : texts) {
        text.remove(QLatin1Char('\n'));
    }
    return texts;
}

// What the completion message says when one listed chart is gone, and adds when every listed
// chart is gone.
const QString kGone =
    u"リストの譜面はもうありません。フォルダ名を変更した後は、リストをクリアして"
    u"新しい場所からドロップし直してください"_s;
const QString kOneGone = kDone +
                         u"変更したフォルダ: 0件飛ばした項目: 1件（ファイルがありません 1件）"
                         u"変更できなかったフォルダ: 0件"_s +
                         kGone;

// Closes every message that appears while it lives and keeps what each one said: the completion
// message, the undo message and the message after a folder's walk, found by their own object
// names, and any error box. The progress
// of a batch is left alone.
class MessageCloser : public QObject {
  public:
    // How the completion message is closed: a click on OK, Enter, Escape, or a click on its undo
    // button where it has one (OK where not).
    enum class Close { Click, Enter, Escape, Undo };

    explicit MessageCloser(Close how = Close::Click) : how_(how) {
        connect(&timer_, &QTimer::timeout, this, &MessageCloser::Poll);
        timer_.start(10);
    }

    // Called with each completion message before it is answered.
    std::function<void()> beforeAnswer;

    // Per completion message: its object name, text, title, buttons, whether OK was the default
    // button, how far its centre was from the screen's, and how it ended.
    QStringList names;
    QStringList texts;
    QStringList titles;
    QStringList buttons;
    QList<bool> okDefault;
    QList<QPoint> offCentre;
    QList<int> results;
    // Per error box: its text, and whether it was marked critical.
    QStringList errors;
    QList<bool> critical;

  private:
    void Poll() {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible() || qobject_cast<QProgressDialog*>(modal)) {
            return;
        }
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            errors.append(box->text());
            critical.append(box->icon() == QMessageBox::Critical);
            box->buttons().constFirst()->click();
            return;
        }
        auto* dialog = qobject_cast<QDialog*>(modal);
        if (dialog == nullptr || (dialog->objectName() != u"completionMessage"_s &&
                                  dialog->objectName() != u"undoMessage"_s &&
                                  dialog->objectName() != u"walkMessage"_s)) {
            qWarning("an unknown modal window: %s", qPrintable(modal->objectName()));
            modal->close();
            return;
        }
        auto* text = dialog->findChild<QLabel*>(u"messageText"_s);
        auto* ok = dialog->findChild<QPushButton*>(u"okButton"_s);
        if (text == nullptr || ok == nullptr) {
            qWarning("the completion message has no messageText or no okButton");
            dialog->reject();
            return;
        }
        if (beforeAnswer) {
            beforeAnswer();
        }
        names.append(dialog->objectName());
        texts.append(text->text());
        titles.append(dialog->windowTitle());
        for (const QPushButton* button : dialog->findChildren<QPushButton*>()) {
            buttons.append(button->text());
        }
        okDefault.append(ok->isDefault());
        offCentre.append(dialog->frameGeometry().center() - dialog->screen()->geometry().center());
        switch (how_) {
            case Close::Click:
                ok->click();
                break;
            case Close::Enter:
                QTest::keyClick(dialog, Qt::Key_Return);
                break;
            case Close::Escape:
                QTest::keyClick(dialog, Qt::Key_Escape);
                break;
            case Close::Undo:
                if (auto* undo = dialog->findChild<QPushButton*>(u"undoButton"_s)) {
                    undo->click();
                } else {
                    ok->click();
                }
                break;
        }
        results.append(dialog->isVisible() ? -1 : dialog->result());
    }

    Close how_;
    QTimer timer_;
};

}  // namespace

class WindowTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<QTemporaryDir> state_;
    // The window's file system: the real one, unless a test scripts a fault.
    std::unique_ptr<ScriptedFileSystem> fileSystem_;
    std::unique_ptr<window::MainWindow> form_;
    // The window's widgets that the tests work with, found by their object names.
    window::ChartList* list_ = nullptr;
    QLineEdit* template_ = nullptr;
    QLabel* preview_ = nullptr;
    QPushButton* start_ = nullptr;
    QPushButton* clear_ = nullptr;

    // Writes a chart in code page 932 at the relative path and gives its native path.
    QString WriteChart(const QString& relative, const std::string& artist = "Foo",
                       const std::string& genre = "Bar", const std::string& title = "Baz",
                       const std::string& level = "3") {
        const QString path = dir_->filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        const std::string text = "#ARTIST " + artist + "\r\n#GENRE " + genre + "\r\n#TITLE " +
                                 title + "\r\n#PLAYLEVEL " + level + "\r\n";
        const std::string bytes = host::Utf8ToCp932(text);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
                static_cast<qint64>(bytes.size())) {
            qFatal("cannot write a chart");
        }
        return QDir::toNativeSeparators(path);
    }

    QString PathOf(const QString& relative) const {
        return QDir::toNativeSeparators(dir_->filePath(relative));
    }

    // Sends a whole drag, enter, move and drop, to target; true when the drop was taken.
    static bool Drop(QWidget* target, const QList<QUrl>& urls) {
        QMimeData mime;
        mime.setUrls(urls);
        const QPoint where = target->rect().center();
        QDragEnterEvent enter(where, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        if (!enter.isAccepted()) {
            return false;
        }
        QDragMoveEvent move(where, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton,
                            Qt::NoModifier);
        QApplication::sendEvent(target, &move);
        QDropEvent drop(QPointF(where), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton,
                        Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        return drop.isAccepted() && drop.dropAction() == Qt::CopyAction;
    }

    bool DropPaths(const QStringList& paths, QWidget* target = nullptr) {
        QList<QUrl> urls;
        for (const QString& path : paths) {
            urls.append(QUrl::fromLocalFile(path));
        }
        return Drop(target != nullptr ? target : list_->viewport(), urls);
    }

    QStringList Rows() const {
        QStringList rows;
        for (int row = 0; row < list_->count(); ++row) {
            rows.append(list_->item(row)->text());
        }
        return rows;
    }

    QString Selected() const {
        const QList<QListWidgetItem*> items = list_->selectedItems();
        return items.isEmpty() ? QString() : items.first()->text();
    }

    // Selects a row the way the user does, with a mouse click.
    void ClickRow(int row, QListWidget* list = nullptr) {
        if (list == nullptr) {
            list = list_;
        }
        const QRect rect = list->visualItemRect(list->item(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    }

    QWidget* Child(const QString& name) const {
        if (name == u"chartList viewport"_s) {
            return list_->viewport();
        }
        if (name == u"mainWindow"_s) {
            return form_.get();
        }
        return form_->findChild<QWidget*>(name);
    }

    // Every file and folder under the test's folder, relative to it, in order.
    QStringList Tree() const {
        QStringList entries;
        QDirIterator it(dir_->path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            entries.append(QDir(dir_->path()).relativeFilePath(it.next()));
        }
        entries.sort();
        return entries;
    }

    // The logs in the test's state folder, by name.
    QStringList Logs() const {
        return QDir(state_->filePath(u"bms-folder-renamer"_s))
            .entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    // The log's lines, without their line ends.
    static QStringList LogLines(const QString& path) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            return {u"cannot open "_s + path};
        }
        QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        if (!lines.isEmpty() && lines.last().isEmpty()) {
            lines.removeLast();
        }
        return lines;
    }

    // The renames the log records, as ReadUndoLog reads them back: "old -> new", native paths.
    static QStringList LoggedRenames(const QString& path) {
        std::ifstream in(QFile::encodeName(path).toStdString(), std::ios::binary);
        const renaming::UndoLog log = renaming::ReadUndoLog(in, "log");
        QStringList renames;
        for (const renaming::LoggedRename& rename : log.renames) {
            renames.append(window::FromNativePath(rename.folder) + u" -> "_s +
                           window::FromNativePath(rename.target));
        }
        return renames;
    }

  private slots:
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        // Logs go to a state folder of the test's own, never the user's.
        state_ = std::make_unique<QTemporaryDir>();
        QVERIFY(state_->isValid());
        qputenv("XDG_STATE_HOME", QFile::encodeName(state_->path()));
        fileSystem_ = std::make_unique<ScriptedFileSystem>();
        form_ = std::make_unique<window::MainWindow>(*fileSystem_, &host::StateFolder);
        list_ = form_->findChild<window::ChartList*>(u"chartList"_s);
        template_ = form_->findChild<QLineEdit*>(u"templateEdit"_s);
        preview_ = form_->findChild<QLabel*>(u"previewLabel"_s);
        start_ = form_->findChild<QPushButton*>(u"startButton"_s);
        clear_ = form_->findChild<QPushButton*>(u"clearButton"_s);
        QVERIFY(list_ != nullptr);
        QVERIFY(template_ != nullptr);
        QVERIFY(preview_ != nullptr);
        QVERIFY(start_ != nullptr);
        QVERIFY(clear_ != nullptr);
        list_->SetSortLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
        form_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    }

    void cleanup() {
        form_.reset();
        fileSystem_.reset();
        dir_.reset();
        state_.reset();
    }

    void startsAsDrawn() {
        QCOMPARE(form_->windowTitle(), u"ZEM'S BMSフォルダ名変更ユーティリティ"_s);
        QCOMPARE(form_->size(), QSize(418, 231));
        QCOMPARE(list_->count(), 0);
        QTRY_COMPARE(preview_->text(), QString());
        QCOMPARE(template_->text(), u"1 [2] 3 - 5"_s);
        QCOMPARE(QApplication::focusWidget(), template_);
        QCOMPARE(template_->selectedText(), u"1 [2] 3 - 5"_s);

        const Qt::WindowFlags flags = form_->windowFlags();
        QVERIFY(flags & Qt::WindowMinimizeButtonHint);
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));

        QCOMPARE(form_->font().family(), u"ＭＳ Ｐゴシック"_s);
        QCOMPARE(form_->font().pixelSize(), 12);
        if (QFontDatabase::hasFamily(u"IPAPGothic"_s)) {
            QCOMPARE(QFontInfo(form_->font()).family(), u"IPAPGothic"_s);
        }

        // Tab walks the template box, the list and the two buttons, in that order.
        QWidget* next = template_;
        for (QWidget* expected : {static_cast<QWidget*>(list_), static_cast<QWidget*>(start_),
                                  static_cast<QWidget*>(clear_)}) {
            next = next->nextInFocusChain();
            while (next->focusPolicy() == Qt::NoFocus) {
                next = next->nextInFocusChain();
            }
            QCOMPARE(next, expected);
        }
    }

    void layout_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("windowSize");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("text");

        const QSize start(418, 231);
        const QSize large(640, 480);
        QTest::newRow("leftPanel") << u"leftPanel"_s << start << QRect(0, 0, 113, 202) << QString();
        QTest::newRow("chartList")
            << u"chartList"_s << start << QRect(113, 0, 305, 202) << QString();
        QTest::newRow("bottomBar")
            << u"bottomBar"_s << start << QRect(0, 202, 418, 29) << QString();
        QTest::newRow("buttonPanel")
            << u"buttonPanel"_s << start << QRect(263, 2, 153, 25) << QString();
        QTest::newRow("previewLabel")
            << u"previewLabel"_s << start << QRect(2, 2, 261, 25) << QString();
        QTest::newRow("startButton")
            << u"startButton"_s << start << QRect(80, 0, 73, 25) << u"変更開始"_s;
        QTest::newRow("clearButton")
            << u"clearButton"_s << start << QRect(4, 0, 73, 25) << u"リストクリア"_s;
        QTest::newRow("templateEdit")
            << u"templateEdit"_s << start << QRect(0, 120, 105, 20) << u"1 [2] 3 - 5"_s;
        QTest::newRow("previewHeadingLabel")
            << u"previewHeadingLabel"_s << start << QRect(0, 189, 113, 13) << u"変更後イメージ"_s;

        QTest::newRow("chartList grown")
            << u"chartList"_s << large << QRect(113, 0, 527, 451) << QString();
        QTest::newRow("bottomBar grown")
            << u"bottomBar"_s << large << QRect(0, 451, 640, 29) << QString();
        QTest::newRow("buttonPanel grown")
            << u"buttonPanel"_s << large << QRect(485, 2, 153, 25) << QString();
        QTest::newRow("previewLabel grown")
            << u"previewLabel"_s << large << QRect(2, 2, 483, 25) << QString();
        QTest::newRow("templateEdit stays")
            << u"templateEdit"_s << large << QRect(0, 120, 105, 20) << u"1 [2] 3 - 5"_s;
        QTest::newRow("previewHeadingLabel at the foot")
            << u"previewHeadingLabel"_s << large << QRect(0, 438, 113, 13) << u"変更後イメージ"_s;

        // Narrower than the left panel and the button panel together: the list and then the
        // preview give way, the fixed parts keep their size and place.
        const QSize narrow(150, 100);
        QTest::newRow("leftPanel narrow")
            << u"leftPanel"_s << narrow << QRect(0, 0, 113, 71) << QString();
        QTest::newRow("chartList narrow")
            << u"chartList"_s << narrow << QRect(113, 0, 37, 71) << QString();
        QTest::newRow("bottomBar narrow")
            << u"bottomBar"_s << narrow << QRect(0, 71, 150, 29) << QString();
        QTest::newRow("buttonPanel narrow")
            << u"buttonPanel"_s << narrow << QRect(2, 2, 146, 25) << QString();
        QTest::newRow("previewLabel narrow")
            << u"previewLabel"_s << narrow << QRect(2, 2, 0, 25) << QString();
        QTest::newRow("startButton narrow")
            << u"startButton"_s << narrow << QRect(80, 0, 73, 25) << u"変更開始"_s;
    }

    void layout() {
        QFETCH(QString, name);
        QFETCH(QSize, windowSize);
        QFETCH(QRect, geometry);
        QFETCH(QString, text);
        form_->resize(windowSize);
        QCOMPARE(form_->size(), windowSize);
        QWidget* widget = Child(name);
        QVERIFY(widget != nullptr);
        // The line height of the substitute font may add a pixel to the label at the foot.
        if (name == u"previewHeadingLabel"_s) {
            const int height = widget->height();
            QCOMPARE_GE(height, 12);
            QCOMPARE_LE(height, 13);
            geometry.setTop(geometry.bottom() + 1 - height);
        }
        QCOMPARE(widget->geometry(), geometry);
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            QCOMPARE(label->text(), text);
        } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
            QCOMPARE(button->text(), text);
        } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
            QCOMPARE(edit->text(), text);
        }
    }

    void fixedLabels_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QPoint>("position");
        QTest::addColumn<QString>("text");
        QTest::newRow("headingLabel")
            << u"headingLabel"_s << QPoint(4, 4) << u"フォルダ名の付け方"_s;
        QTest::newRow("legendArtistLabel")
            << u"legendArtistLabel"_s << QPoint(0, 20) << u"1:アーティスト名"_s;
        QTest::newRow("legendGenreLabel")
            << u"legendGenreLabel"_s << QPoint(0, 36) << u"2:ジャンル"_s;
        QTest::newRow("legendTitleLabel") << u"legendTitleLabel"_s << QPoint(0, 52) << u"3:曲名"_s;
        QTest::newRow("legendLevelLabel")
            << u"legendLevelLabel"_s << QPoint(0, 68) << u"4:難易度（数字）"_s;
        QTest::newRow("legendStarsLabel")
            << u"legendStarsLabel"_s << QPoint(0, 84) << u"5:難易度（★）"_s;
        QTest::newRow("formatLabel") << u"formatLabel"_s << QPoint(0, 104) << u"書式"_s;
        QTest::newRow("versionLabel")
            << u"versionLabel"_s << QPoint(4, 152) << QStringLiteral("BFR version " BFR_VERSION);
        QTest::newRow("webAddressLabel")
            << u"webAddressLabel"_s << QPoint(4, 164) << u"bfr.example.org"_s;
    }

    // Labels keep their place whatever the window's size, and their text fits the left panel.
    void fixedLabels() {
        QFETCH(QString, name);
        QFETCH(QPoint, position);
        QFETCH(QString, text);
        for (const QSize size : {QSize(418, 231), QSize(800, 600), QSize(150, 100)}) {
            form_->resize(size);
            auto* label = form_->findChild<QLabel*>(name);
            QVERIFY(label != nullptr);
            QCOMPARE(label->pos(), position);
            if (!text.isEmpty()) {
                QCOMPARE(label->text(), text);
            }
            QCOMPARE_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width());
            QCOMPARE_LE(label->x() + label->width(), 113);
        }
    }

    void dropOrder_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QList<QStringList>>("drops");
        QTest::addColumn<QStringList>("expected");
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        QTest::newRow("letter case ignored")
            << english << QList<QStringList>{{u"x/b.bms"_s}, {u"x/A.bms"_s}}
            << QStringList{u"x/A.bms"_s, u"x/b.bms"_s};
        QTest::newRow("old and new entries sorted together")
            << english << QList<QStringList>{{u"c/1.bms"_s, u"a/1.bms"_s}, {u"B/1.bms"_s}}
            << QStringList{u"a/1.bms"_s, u"B/1.bms"_s, u"c/1.bms"_s};
        QTest::newRow("same file twice, side by side")
            << english << QList<QStringList>{{u"m/a.bms"_s, u"z/a.bms"_s}, {u"m/a.bms"_s}}
            << QStringList{u"m/a.bms"_s, u"m/a.bms"_s, u"z/a.bms"_s};
        QTest::newRow("names equal but for case keep their order")
            << english << QList<QStringList>{{u"x/b.bms"_s, u"x/B.bms"_s}, {u"x/a.bms"_s}}
            << QStringList{u"x/a.bms"_s, u"x/b.bms"_s, u"x/B.bms"_s};
        QTest::newRow("Japanese names after Latin ones")
            << english << QList<QStringList>{{u"曲/a.bms"_s, u"Song/a.bms"_s, u"うた/a.bms"_s}}
            << QStringList{u"Song/a.bms"_s, u"うた/a.bms"_s, u"曲/a.bms"_s};
        // A desktop started without LANG: letter case is still ignored.
        QTest::newRow("C locale ignores letter case")
            << QLocale::c() << QList<QStringList>{{u"Song02/b.bms"_s}, {u"song01/a.bms"_s}}
            << QStringList{u"song01/a.bms"_s, u"Song02/b.bms"_s};
        QTest::newRow("C locale keeps names equal but for case in order")
            << QLocale::c() << QList<QStringList>{{u"x/b.bms"_s, u"x/B.bms"_s, u"x/A.bms"_s}}
            << QStringList{u"x/A.bms"_s, u"x/b.bms"_s, u"x/B.bms"_s};
    }

    void dropOrder() {
        QFETCH(QLocale, locale);
        QFETCH(QList<QStringList>, drops);
        QFETCH(QStringList, expected);
        list_->SetSortLocale(locale);
        for (const QStringList& names : drops) {
            QStringList paths;
            for (const QString& name : names) {
                paths.append(PathOf(name));
            }
            QVERIFY(DropPaths(paths));
        }
        QStringList expectedPaths;
        for (const QString& name : expected) {
            expectedPaths.append(PathOf(name));
        }
        QCOMPARE(Rows(), expectedPaths);
        QTRY_COMPARE(preview_->text(), QString());
    }

    void dropTargets_data() {
        QTest::addColumn<QString>("target");
        for (const char* name :
             {"chartList viewport", "chartList", "templateEdit", "previewLabel", "headingLabel",
              "previewHeadingLabel", "leftPanel", "startButton", "mainWindow"}) {
            QTest::newRow(name) << QString::fromLatin1(name);
        }
    }

    // Files dropped on any part of the window are listed, and nothing else takes them.
    void dropTargets() {
        QFETCH(QString, target);
        QWidget* widget = Child(target);
        QVERIFY(widget != nullptr);
        const QString path = WriteChart(u"song/chart.bms"_s);
        QVERIFY(DropPaths({path}, widget));
        QCOMPARE(Rows(), QStringList{path});
        QCOMPARE(template_->text(), u"1 [2] 3 - 5"_s);
        QTRY_COMPARE(preview_->text(), QString());
    }

    void otherUrlsIgnored() {
        const QString path = PathOf(u"a.bms"_s);
        QVERIFY(!Drop(list_->viewport(), {QUrl(u"https://example.org/a.bms"_s)}));
        QCOMPARE(list_->count(), 0);
        QVERIFY(Drop(list_->viewport(),
                     {QUrl(u"https://example.org/b.bms"_s), QUrl::fromLocalFile(path)}));
        QCOMPARE(Rows(), QStringList{path});
    }

    // A folder dropped from a file manager stands for every chart below it, sorted into the list
    // with the files dropped beside it; a dropped folder with no chart is told once the walk is
    // done.
    void dropFolder() {
        const QString a = WriteChart(u"lib/song1/a.bms"_s);
        const QString b = WriteChart(u"lib/song2/deep/b.BME"_s);
        const QString loose = WriteChart(u"loose.bms"_s);
        QVERIFY(QDir().mkpath(dir_->filePath(u"empty"_s)));
        MessageCloser closer;
        QVERIFY(DropPaths({loose, PathOf(u"lib"_s), PathOf(u"empty"_s)}));
        QTRY_COMPARE(Rows(), (QStringList{a, b, loose}));
        QTRY_COMPARE(closer.names, QStringList{u"walkMessage"_s});
        QCOMPARE(closer.texts, QStringList{u"リストに追加した譜面: 3件\n"
                                           u"譜面が見つからないフォルダ: 1件\n"_s +
                                           PathOf(u"empty"_s)});
        QVERIFY(start_->isEnabled());
        QVERIFY(clear_->isEnabled());
    }

    // Paths given to the program at its start (a file manager's "Open with") are listed as if
    // they were dropped, folders walked.
    void pathsGivenAtStart() {
        const QString a = WriteChart(u"lib/x/a.bms"_s);
        const QString c = WriteChart(u"c.bms"_s);
        form_->AddPaths({QFile::encodeName(c).toStdString(),
                         QFile::encodeName(PathOf(u"lib"_s)).toStdString()});
        QTRY_COMPARE(Rows(), (QStringList{c, a}));
    }

    // A library that takes long to walk shows its progress once the delay is over, counting the
    // charts found, while the window takes no drop and no start; キャンセル adds nothing of it, and
    // closing the window stops it.
    void walkShowsProgressAndCancels() {
        fileSystem_->walkAnswer = [](const std::filesystem::path& folder,
                                     const host::ChartWalkProgress& progress) {
            host::ChartTree tree;
            for (std::size_t found = 1;; ++found) {
                tree.charts.push_back(folder / (std::to_string(found) + ".bms"));
                if (progress(found)) {
                    tree.stopped = true;
                    return tree;
                }
                // A slow disk: one folder a millisecond.
                QThread::msleep(1);
            }
        };
        const QString first = WriteChart(u"first.bms"_s);
        QVERIFY(DropPaths({first}));
        QVERIFY(QDir().mkpath(dir_->filePath(u"lib"_s)));
        MessageCloser closer;
        QVERIFY(DropPaths({PathOf(u"lib"_s)}));
        auto* progress = form_->findChild<QProgressDialog*>(u"progressDialog"_s);
        QVERIFY(progress != nullptr);
        QVERIFY(!start_->isEnabled());
        QVERIFY(!clear_->isEnabled());
        QVERIFY(!DropPaths({WriteChart(u"other.bms"_s)}));
        QTRY_VERIFY(progress->isVisible());
        auto* text = progress->findChild<QLabel*>(u"progressText"_s);
        QVERIFY(text != nullptr);
        QTRY_VERIFY2(text->text().startsWith(u"譜面を探しています（見つかった譜面: "_s),
                     qPrintable(text->text()));

        auto* cancel = progress->findChild<QPushButton*>(u"cancelButton"_s);
        QVERIFY(cancel != nullptr);
        cancel->click();
        QTRY_VERIFY(start_->isEnabled());
        QCOMPARE(Rows(), QStringList{first});
        QCOMPARE(closer.texts, QStringList{});
        QCOMPARE(closer.errors, QStringList{});

        // Closing the window during a walk stops it: nothing is lost, so nothing holds it open.
        QVERIFY(DropPaths({PathOf(u"lib"_s)}));
        QVERIFY(!start_->isEnabled());
        QVERIFY(form_->close());
    }

    // A chart that never ends holds nothing up: the window goes on, the next selection's preview
    // shows once the model has made it, and closing the window stops the read.
    void endlessChartNeverHoldsTheWindow() {
        const QString good = WriteChart(u"good/chart.bms"_s);
        const QString endless = PathOf(u"endless.bms"_s);
        fileSystem_->charts.insert(QFile::encodeName(endless).toStdString());
        fileSystem_->endless.insert(QFile::encodeName(endless).toStdString());
        QVERIFY(DropPaths({good, endless}));
        QCOMPARE(Rows(), (QStringList{endless, good}));
        ClickRow(0);
        ClickRow(1);
        QTRY_COMPARE(preview_->text(), kFooName);
        ClickRow(0);
        // cleanup closes the window while the endless chart is read.
    }

    void selectionAndPreviewKeptAcrossDrop() {
        const QString b = WriteChart(u"b/chart.bms"_s);
        QVERIFY(DropPaths({b}));
        ClickRow(0);
        QTRY_COMPARE(preview_->text(), kFooName);

        // The chart changes on disk; the preview only follows when asked again.
        WriteChart(u"b/chart.bms"_s, "Other");
        const QString a = WriteChart(u"a/chart.bms"_s, "First");
        QVERIFY(DropPaths({a, b}));
        QCOMPARE(Rows(), (QStringList{a, b, b}));
        QCOMPARE(list_->currentRow(), 1);
        QCOMPARE(Selected(), b);
        QTRY_COMPARE(preview_->text(), kFooName);
    }

    void previewFollowsThePlan_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("nameTemplate");
        QTest::addColumn<QString>("existing");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("tooltip");
        QTest::newRow("to be renamed")
            << u"song"_s << u"Baz"_s << u"1 [2] 3 - 5"_s << QString() << kFooName << QString();
        QTest::newRow("already so named")
            << kFooName << u"Baz"_s << u"1 [2] 3 - 5"_s << QString() << kFooName << QString();
        QTest::newRow("name another folder has")
            << u"song"_s << u"Baz"_s << u"1 [2] 3 - 5"_s << kFooName << kFooName << QString();
        QTest::newRow("refused: empty name")
            << u"song"_s << u"Baz"_s << u"0"_s << QString() << QString() << u"新しい名前が空です"_s;
        QTest::newRow("refused: dots alone, cut to nothing")
            << u"song"_s << u"Baz"_s << u".."_s << QString() << QString()
            << u"新しい名前が空です"_s;
        QTest::newRow("refused: control character from the chart")
            << u"song"_s << u"a"_s + QChar(1) + u"b"_s << u"3"_s << QString() << QString()
            << u"新しい名前に制御文字が含まれます"_s;
        QTest::newRow("refused: too long") << u"song"_s << QString(300, QLatin1Char('a')) << u"3"_s
                                           << QString() << QString() << u"新しい名前が長すぎます"_s;
    }

    // The preview shows what the batch would do: the name when there is one, nothing with the
    // reason as its tooltip when the batch would refuse it; the title stays.
    void previewFollowsThePlan() {
        QFETCH(QString, folder);
        QFETCH(QString, title);
        QFETCH(QString, nameTemplate);
        QFETCH(QString, existing);
        QFETCH(QString, expected);
        QFETCH(QString, tooltip);
        const QString chart =
            WriteChart(folder + u"/chart.bms"_s, "Foo", "Bar", title.toStdString());
        if (!existing.isEmpty()) {
            QVERIFY(QDir().mkpath(dir_->filePath(existing)));
        }
        template_->setText(nameTemplate);
        QVERIFY(DropPaths({chart}));
        ClickRow(0);
        QTRY_COMPARE(preview_->text(), expected);
        QTRY_COMPARE(preview_->toolTip(), tooltip);
        QCOMPARE(form_->windowTitle(), u"ZEM'S BMSフォルダ名変更ユーティリティ"_s);
        // A chart that can be named again takes the tooltip away.
        template_->setText(u"1"_s);
        QTRY_COMPARE(preview_->text(), u"Foo"_s);
        QTRY_COMPARE(preview_->toolTip(), QString());
    }

    // 曲ごとに名付ける names the folder after its song, in the preview as in the batch.
    void songNaming() {
        auto* song = form_->findChild<QCheckBox*>(u"songCheckBox"_s);
        QVERIFY(song != nullptr);
        QCOMPARE(song->text(), u"曲ごとに名付ける"_s);
        QVERIFY(!song->isChecked());
        QVERIFY(!song->toolTip().isEmpty());
        // Between the web address and the preview heading, in the left panel.
        const QRect place = song->geometry();
        QCOMPARE_GE(place.top(), 164 + 12);
        QCOMPARE_LE(place.bottom(), form_->findChild<QLabel*>(u"previewHeadingLabel"_s)->y());
        QCOMPARE_LE(place.right(), 113);

        WriteChart(u"BMS/song/a.bms"_s, "Foo", "Bar", "Baz [NORMAL]", "3");
        const QString hyper = WriteChart(u"BMS/song/b.bms"_s, "Foo", "Bar", "Baz [HYPER]", "7");
        QVERIFY(DropPaths({hyper}));
        ClickRow(0);
        QTRY_COMPARE(preview_->text(), u"Foo [Bar] Baz [HYPER] - ★★★★★★★"_s);
        song->click();
        QTRY_COMPARE(preview_->text(), kFooName);

        MessageCloser closer;
        QTest::mouseClick(start_, Qt::LeftButton);
        QTRY_COMPARE(closer.texts, QStringList{kDone});
        QVERIFY(QFileInfo(dir_->filePath(u"BMS/"_s + kFooName + u"/b.bms"_s)).isFile());
    }

    void keyboardSelection() {
        const QString a = WriteChart(u"a/chart.bms"_s, "Alpha");
        const QString b = WriteChart(u"b/chart.bms"_s, "Beta");
        QVERIFY(DropPaths({b, a}));
        // Nothing is selected yet: the first arrow key selects the first entry.
        list_->setFocus();
        QTest::keyClick(list_, Qt::Key_Down);
        QCOMPARE(Selected(), a);
        QTRY_COMPARE(preview_->text(), u"Alpha [Bar] Baz - ★★★☆☆☆"_s);
        QTest::keyClick(list_, Qt::Key_Down);
        QCOMPARE(Selected(), b);
        QTRY_COMPARE(preview_->text(), u"Beta [Bar] Baz - ★★★☆☆☆"_s);
        QTest::keyClick(list_, Qt::Key_Up);
        QCOMPARE(Selected(), a);
        QTRY_COMPARE(preview_->text(), u"Alpha [Bar] Baz - ★★★☆☆☆"_s);
    }

    void templateEdits_data() {
        QTest::addColumn<bool>("select");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no selection: preview untouched") << false << u"4"_s << QString();
        QTest::newRow("each keystroke previews") << true << u"3/1"_s << u"Baz／Foo"_s;
        QTest::newRow("double-byte template") << true << u"曲"_s << u"曲"_s;
        QTest::newRow("fields only 0 and 6-9") << true << u"0"_s << QString();
    }

    void templateEdits() {
        QFETCH(bool, select);
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        const QString path = WriteChart(u"song/chart.bms"_s);
        QVERIFY(DropPaths({path}));
        if (select) {
            ClickRow(0);
            QTRY_COMPARE(preview_->text(), kFooName);
        }
        // Typing over the whole template, one character at a time as an input method commits it.
        template_->setFocus();
        template_->selectAll();
        for (const QChar c : typed) {
            QInputMethodEvent commit;
            commit.setCommitString(QString(c));
            QApplication::sendEvent(template_, &commit);
        }
        QCOMPARE(template_->text(), typed);
        QTRY_COMPARE(preview_->text(), expected);
        QCOMPARE(form_->windowTitle(), u"ZEM'S BMSフォルダ名変更ユーティリティ"_s);
    }

    void keys_data() {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("starts");
        QTest::addColumn<bool>("clears");
        const int none = Qt::NoModifier;
        QTest::newRow("Enter in the template box")
            << u"templateEdit"_s << int(Qt::Key_Return) << none << true << false;
        QTest::newRow("keypad Enter in the template box")
            << u"templateEdit"_s << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << true << false;
        QTest::newRow("Enter in the list")
            << u"chartList"_s << int(Qt::Key_Return) << none << true << false;
        QTest::newRow("Enter on the start button")
            << u"startButton"_s << int(Qt::Key_Return) << none << true << false;
        QTest::newRow("Enter on the clear button")
            << u"clearButton"_s << int(Qt::Key_Return) << none << false << true;
        QTest::newRow("Shift+Enter")
            << u"templateEdit"_s << int(Qt::Key_Return) << int(Qt::ShiftModifier) << false << false;
        QTest::newRow("Ctrl+Enter")
            << u"chartList"_s << int(Qt::Key_Return) << int(Qt::ControlModifier) << false << false;
        QTest::newRow("Alt+Enter")
            << u"startButton"_s << int(Qt::Key_Return) << int(Qt::AltModifier) << false << false;
        QTest::newRow("Shift+Enter on the clear button")
            << u"clearButton"_s << int(Qt::Key_Return) << int(Qt::ShiftModifier) << false << false;
        QTest::newRow("Escape in the template box")
            << u"templateEdit"_s << int(Qt::Key_Escape) << none << false << false;
        QTest::newRow("Escape on a button")
            << u"startButton"_s << int(Qt::Key_Escape) << none << false << false;
    }

    void keys() {
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, starts);
        QFETCH(bool, clears);
        // A listed path that names nothing: a start skips it and changes nothing.
        const QString missing = PathOf(u"gone/chart.bms"_s);
        QVERIFY(DropPaths({missing}));
        QWidget* widget = Child(focus);
        widget->setFocus();
        const QString templateBefore = template_->text();

        MessageCloser closer;
        QTest::keyClick(widget, static_cast<Qt::Key>(key),
                        static_cast<Qt::KeyboardModifiers>(modifiers));
        // A batch that starts makes the start button wait at once.
        QCOMPARE(start_->isEnabled(), !starts);
        QTRY_COMPARE(Unwrapped(closer.texts), starts ? QStringList{kOneGone} : QStringList{});
        QTRY_VERIFY(start_->isEnabled());
        QCOMPARE(list_->count(), clears ? 0 : 1);
        QCOMPARE(template_->text(), templateBefore);
        QVERIFY(form_->isVisible());
    }

    void clearing() {
        const QString path = WriteChart(u"song/chart.bms"_s);
        QVERIFY(DropPaths({path}));
        ClickRow(0);
        QTRY_COMPARE(preview_->text(), kFooName);
        QTest::mouseClick(clear_, Qt::LeftButton);
        QCOMPARE(list_->count(), 0);
        QTRY_COMPARE(preview_->text(), kFooName);

        MessageCloser closer;
        QTest::mouseClick(start_, Qt::LeftButton);
        QTRY_COMPARE(closer.texts, QStringList{kDone});
        QVERIFY(QFileInfo::exists(path));
    }

    void readFailureTitle_data() {
        QTest::addColumn<bool>("dangling");     // "bad" is a symbolic link to nothing
        QTest::addColumn<QByteArray>("bytes");  // written as the file "bad" when not empty
        QTest::newRow("missing file") << false << QByteArray();
        QTest::newRow("dangling symbolic link") << true << QByteArray();
        // A file that holds none of the four keywords names nothing, as an unreadable one.
        QTest::newRow("no chart header") << false << QByteArray("just some notes\r\n");
    }

    void readFailureTitle() {
        QFETCH(bool, dangling);
        QFETCH(QByteArray, bytes);
        const QString good = WriteChart(u"good/chart.bms"_s);
        const QString bad = PathOf(u"bad"_s);
        if (dangling) {
            QVERIFY(QFile::link(PathOf(u"nothing"_s), bad));
        }
        if (!bytes.isEmpty()) {
            QFile file(bad);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(bytes), bytes.size());
        }
        QVERIFY(DropPaths({good, bad}));
        QCOMPARE(Rows(), (QStringList{bad, good}));
        ClickRow(1);
        QTRY_COMPARE(preview_->text(), kFooName);
        ClickRow(0);
        QTRY_COMPARE(form_->windowTitle(), u"変換エラー"_s);
        QTRY_COMPARE(preview_->text(), QString());
        // The title stays, also once a good chart is shown again.
        ClickRow(1);
        QTRY_COMPARE(preview_->text(), kFooName);
        QCOMPARE(form_->windowTitle(), u"変換エラー"_s);
    }

    void cutPath() {
        // A real chart whose path is longer than the list keeps.
        QString relative;
        while (PathOf(relative).size() < 300) {
            relative += u"folder-with-a-long-name-%1/"_s.arg(relative.size());
        }
        const QString chart = WriteChart(relative + u"chart.bms"_s);
        const QString folder = QFileInfo(chart).path();
        QVERIFY(DropPaths({chart}));

        QCOMPARE(Rows(), QStringList{chart.left(254)});
        QVERIFY(list_->IsCutEntry(0));
        QCOMPARE(list_->horizontalScrollBar()->maximum(), 0);

        ClickRow(0);
        QTRY_COMPARE(form_->windowTitle(), u"変換エラー"_s);
        QTRY_COMPARE(preview_->text(), QString());

        MessageCloser closer;
        QTest::mouseClick(start_, Qt::LeftButton);
        QTRY_COMPARE(closer.texts.size(), 1);
        QVERIFY(closer.texts.first().startsWith(kDone + u"\n\n"_s));
        QVERIFY(closer.texts.first().contains(u"パスが長すぎます"_s));
        QVERIFY(QFileInfo::exists(chart));
        QVERIFY(QFileInfo(folder).isDir());
    }

#ifndef Q_OS_WIN
    // A folder unpacked from a Japanese archive keeps its Shift_JIS bytes, which are no UTF-8:
    // the entry shows them replaced but still previews and renames that very folder.
    void dropFolderNamedInShiftJis() {
        const QByteArray root = QFile::encodeName(dir_->path());
        const std::string folder = root.toStdString() + "/\x8B\xC8";  // 曲 in code page 932
        const std::string chart = folder + "/chart.bms";
        std::filesystem::create_directory(folder);
        std::filesystem::copy_file(QFile::encodeName(WriteChart(u"source.bms"_s)).toStdString(),
                                   chart);
        const QUrl url = QUrl::fromEncoded(
            "file://" + QByteArray::fromStdString(chart).toPercentEncoding("/"), QUrl::StrictMode);
        QVERIFY(url.isValid());
        QVERIFY(Drop(list_->viewport(), {url}));
        QCOMPARE(list_->count(), 1);

        ClickRow(0);
        QTRY_COMPARE(preview_->text(), kFooName);
        MessageCloser closer;
        QTest::mouseClick(start_, Qt::LeftButton);
        QTRY_COMPARE(closer.texts, QStringList{kDone});
        QVERIFY(!std::filesystem::exists(folder));
        QVERIFY(QFileInfo(dir_->filePath(kFooName + u"/chart.bms"_s)).isFile());
    }
#endif

    void startRenamesAndReports_data() {
        QTest::addColumn<int>("closeHow");
        QTest::newRow("closed by its button") << int(MessageCloser::Close::Click);
        QTest::newRow("closed by Enter") << int(MessageCloser::Close::Enter);
        QTest::newRow("closed by Escape") << int(MessageCloser::Close::Escape);
    }

    void startRenamesAndReports() {
        QFETCH(int, closeHow);
        const QString one = WriteChart(u"BMS/song1/chart.bms"_s);
        const QString two = WriteChart(u"BMS/song2/chart.bms"_s, "山田", "ロック", "夜明け", "5");
        QVERIFY(DropPaths({two, one}));
        ClickRow(0);
        QTRY_COMPARE(preview_->text(), kFooName);
        const QString preview = preview_->text();

        {
            MessageCloser closer(static_cast<MessageCloser::Close>(closeHow));
            QTest::mouseClick(start_, Qt::LeftButton);
            QTRY_COMPARE(closer.texts, QStringList{kDone});
            QCOMPARE(closer.titles, QStringList{u"BMS Folder Renamer"_s});
            // Folders were renamed: the batch can be undone at once.
            QCOMPARE(closer.buttons, (QStringList{u"OK"_s, u"元に戻す"_s}));
            QCOMPARE(closer.okDefault, QList<bool>{true});
            QCOMPARE(closer.offCentre, QList<QPoint>{QPoint(0, 0)});
            // Escape presses OK too: every way of closing is an OK.
            QCOMPARE(closer.results, QList<int>{QDialog::Accepted});
            QCOMPARE(closer.errors, QStringList{});
            QCOMPARE(QApplication::activeModalWidget(), static_cast<QWidget*>(nullptr));
        }

        QVERIFY(QFileInfo(dir_->filePath(u"BMS/"_s + kFooName)).isDir());
        QVERIFY(QFileInfo(dir_->filePath(u"BMS/山田 [ロック] 夜明け - ★★★★★☆"_s)).isDir());
        QVERIFY(!QFileInfo::exists(one));
        // Entries keep their old paths, and the preview stays as it was.
        QCOMPARE(Rows(), (QStringList{one, two}));
        QTRY_COMPARE(preview_->text(), preview);
        QCOMPARE(form_->windowTitle(), u"ZEM'S BMSフォルダ名変更ユーティリティ"_s);

        // A second start finds the old paths gone, skips them without a failure, and says so.
        MessageCloser again;
        QTest::mouseClick(start_, Qt::LeftButton);
        QTRY_COMPARE(Unwrapped(again.texts),
                     QStringList{kDone +
                                 u"変更したフォルダ: 0件飛ばした項目: 2件（ファイルがありません "
                                 u"2件）変更できなかったフォルダ: 0件"_s +
                                 kGone});
        QCOMPARE(again.buttons, QStringList{u"OK"_s});
    }

    void startReportsFailures() {
        const QString folder = u"BMS/song1 with a name long enough to need a second line"_s;
        const QString chart = WriteChart(folder + u"/chart.bms"_s);
        QVERIFY(QDir().mkpath(dir_->filePath(u"BMS/"_s + kFooName)));
        QVERIFY(DropPaths({chart}));

        MessageCloser closer;
        QTest::keyClick(template_, Qt::Key_Return);
        QTRY_COMPARE(closer.texts.size(), 1);
        const QString text = closer.texts.first();
        QVERIFY(text.startsWith(kDone + u"\n\n"_s));

        // Wrapped at half the screen's width, with nothing lost in the wrapping.
        const int half = form_->screen()->geometry().width() / 2;
        const QStringList lines = text.split(QLatin1Char('\n'));
        QCOMPARE_GT(lines.size(), 5);
        for (QString line : lines) {
            // The blank a line breaks at stays with it, invisible at its end: it takes no width.
            while (line.endsWith(QLatin1Char(' '))) {
                line.chop(1);
            }
            const int width = form_->fontMetrics().horizontalAdvance(line);
            QVERIFY2(width <= half, qPrintable(u"%1 px > %2 px: "_s.arg(width).arg(half) + line));
        }
        const QString expected = kDone + u"変更したフォルダ: 0件変更できなかったフォルダ: 1件"_s +
                                 chart + u": 同じ名前のフォルダが既にあります"_s;
        QCOMPARE(QString(text).remove(QLatin1Char('\n')), expected);
        QVERIFY(QFileInfo(dir_->filePath(folder)).isDir());
    }

    void failuresShown_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("errors");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("preview: no name can be made")
            << u"preview"_s
            << QStringList{u"変更後のフォルダ名を作れませんでした\n\nthe disk is gone"_s}
            << QStringList{};
        QTest::newRow("start: an unexpected error stops the batch")
            << u"start"_s << QStringList{}
            << QStringList{
                   u"予期しないエラーのため途中で中止しました（the disk is gone）\n"
                   u"残りの1件は処理していません\n変更したフォルダ: 0件\n"
                   u"変更できなかったフォルダ: 0件"_s};
        QTest::newRow("undo: the log is gone")
            << u"undo"_s
            << QStringList{u"フォルダ名を元に戻せませんでした\n\ncannot read the log "_s}
            << QStringList{kDone};
    }

    // What cannot be done is told, with its reason, never passed over: in an error box when it
    // could not run at all, in the completion message when it stopped.
    void failuresShown() {
        QFETCH(QString, action);
        QFETCH(QStringList, errors);
        QFETCH(QStringList, texts);
        const QString chart = WriteChart(u"BMS/song1/chart.bms"_s);
        QVERIFY(DropPaths({chart}));
        ClickRow(0);
        QTRY_COMPARE(preview_->text(), kFooName);

        MessageCloser closer(action == u"undo"_s ? MessageCloser::Close::Undo
                                                 : MessageCloser::Close::Click);
        if (action == u"undo"_s) {
            // The log goes before 元に戻す is pressed.
            closer.beforeAnswer = [this] {
                for (const QString& log : Logs()) {
                    QFile::remove(state_->filePath(u"bms-folder-renamer/"_s + log));
                }
            };
        } else {
            fileSystem_->openError = "the disk is gone";
        }
        if (action == u"preview"_s) {
            QTest::keyClick(template_, Qt::Key_4);
        } else {
            QTest::mouseClick(start_, Qt::LeftButton);
        }
        QTRY_COMPARE(closer.errors.size() + closer.texts.size(), errors.size() + texts.size());
        QCOMPARE(closer.texts, texts);
        QCOMPARE(closer.errors.size(), errors.size());
        for (qsizetype i = 0; i < errors.size(); ++i) {
            QVERIFY2(closer.errors[i].startsWith(errors[i]), qPrintable(closer.errors[i]));
        }
        QCOMPARE(closer.critical, QList<bool>(errors.size(), true));
        // A preview that cannot be made shows nothing rather than the last name.
        QTRY_COMPARE(preview_->text(), action == u"preview"_s ? QString() : kFooName);
        QCOMPARE(form_->windowTitle(), u"ZEM'S BMSフォルダ名変更ユーティリティ"_s);
        QVERIFY(start_->isEnabled());
    }

    void startMarksUnreadableChart_data() {
        QTest::addColumn<bool>("linkLoop");
        QTest::newRow("no permission to read") << false;
#ifndef Q_OS_WIN
        QTest::newRow("a link to itself") << true;
#endif
    }

    // A chart that cannot be read marks the title from the batch, as soon as it is met.
    void startMarksUnreadableChart() {
        QFETCH(bool, linkLoop);
        QString chart;
        if (linkLoop) {
            QVERIFY(QDir().mkpath(dir_->filePath(u"BMS/song1"_s)));
            chart = PathOf(u"BMS/song1/chart.bms"_s);
            std::filesystem::create_symlink("chart.bms", QFile::encodeName(chart).toStdString());
        } else {
            chart = WriteChart(u"BMS/song1/chart.bms"_s);
            QVERIFY(QFile::setPermissions(chart, QFileDevice::Permissions()));
            if (QFile file(chart); file.open(QIODevice::ReadOnly)) {
                QSKIP("file permissions do not stop this user from reading");
            }
        }
        QVERIFY(DropPaths({chart}));

        MessageCloser closer;
        QTest::mouseClick(start_, Qt::LeftButton);
        QTRY_COMPARE(closer.texts.size(), 1);
        QVERIFY(closer.texts.first().contains(u"読み込めません"_s));
        QCOMPARE(form_->windowTitle(), u"変換エラー"_s);
        QTRY_COMPARE(preview_->text(), QString());
        QVERIFY(QFileInfo(dir_->filePath(u"BMS/song1"_s)).isDir());
    }

    void batchLog_data() {
        QTest::addColumn<QStringList>("songs");
        QTest::addColumn<QStringList>("outcomes");
        QTest::addColumn<QStringList>("renames");
        QTest::addColumn<QString>("message");
        QTest::newRow("two renamed, one skipped")
            << QStringList{u"BMS/song1"_s, u"BMS/song2"_s}
            << QStringList{u"skipped"_s, u"renamed"_s, u"renamed"_s}
            << QStringList{u"BMS/song1 -> BMS/Artist1 [Bar] Baz - ★★★☆☆☆"_s,
                           u"BMS/song2 -> BMS/Artist2 [Bar] Baz - ★★★☆☆☆"_s}
            << kDone +
                   u"変更したフォルダ: 2件飛ばした項目: 1件（ファイルがありません 1件）"
                   u"変更できなかったフォルダ: 0件"_s;
        QTest::newRow("nothing renamed: no log")
            << QStringList{} << QStringList{} << QStringList{} << kOneGone;
    }

    // A batch that renames a folder leaves a log in the command line's form in the state
    // folder, one line for each entry, which the undo reads back; one that renames nothing
    // leaves none.
    void batchLog() {
        QFETCH(QStringList, songs);
        QFETCH(QStringList, outcomes);
        QFETCH(QStringList, renames);
        QFETCH(QString, message);
        QStringList charts{PathOf(u"BMS/gone/chart.bms"_s)};
        for (const QString& song : songs) {
            charts.append(
                WriteChart(song + u"/chart.bms"_s, "Artist" + song.right(1).toStdString()));
        }
        QVERIFY(DropPaths(charts));

        MessageCloser closer;
        QTest::mouseClick(start_, Qt::LeftButton);
        QTRY_COMPARE(Unwrapped(closer.texts), QStringList{message});
        const QStringList logs = Logs();
        if (songs.isEmpty()) {
            QCOMPARE(logs, QStringList{});
            QCOMPARE(closer.buttons, QStringList{u"OK"_s});
            return;
        }
        QCOMPARE(logs.size(), 1);
        QVERIFY2(QRegularExpression(u"^rename-\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d\\.log$"_s)
                     .match(logs.first())
                     .hasMatch(),
                 qPrintable(logs.first()));
        const QString log = state_->filePath(u"bms-folder-renamer/"_s + logs.first());
        QStringList firstFields;
        for (const QString& line : LogLines(log)) {
            firstFields.append(line.section(QLatin1Char('\t'), 0, 0));
            // A rename's line ends in a sixth field, the folder's identity.
            const bool renamed = line.startsWith(u"renamed\t"_s);
            QCOMPARE(line.count(QLatin1Char('\t')), renamed ? 5 : 4);
            if (renamed) {
                QVERIFY2(QRegularExpression(u"\t\\d+:\\d+$"_s).match(line).hasMatch(),
                         qPrintable(line));
            }
        }
        QCOMPARE(firstFields, outcomes);
        QStringList expected;
        for (const QString& rename : renames) {
            const QStringList parts = rename.split(u" -> "_s);
            expected.append(PathOf(parts[0]) + u" -> "_s + PathOf(parts[1]));
        }
        QCOMPARE(LoggedRenames(log), expected);
    }

    void undoRestoresTheTree_data() {
        QTest::addColumn<bool>("oldNameTaken");
        QTest::newRow("every folder back") << false;
        QTest::newRow("an old name taken meanwhile") << true;
    }

    // 元に戻す undoes the batch at once from its log, as the command line's --undo does, and
    // never replaces what took an old name meanwhile.
    void undoRestoresTheTree() {
        QFETCH(bool, oldNameTaken);
        const QString one = WriteChart(u"BMS/song1/chart.bms"_s, "Artist1");
        const QString two = WriteChart(u"BMS/song2/chart.bms"_s, "Artist2");
        QVERIFY(DropPaths({one, two}));
        const QStringList before = Tree();

        MessageCloser closer(MessageCloser::Close::Undo);
        const QString renamedOne = PathOf(u"BMS/Artist1 [Bar] Baz - ★★★☆☆☆"_s);
        if (oldNameTaken) {
            closer.beforeAnswer = [this] {
                if (!QFileInfo::exists(PathOf(u"BMS/song1"_s))) {
                    QDir().mkpath(PathOf(u"BMS/song1"_s));
                }
            };
        }
        QTest::mouseClick(start_, Qt::LeftButton);
        QTRY_COMPARE(closer.names, (QStringList{u"completionMessage"_s, u"undoMessage"_s}));
        QCOMPARE(closer.buttons, (QStringList{u"OK"_s, u"元に戻す"_s, u"OK"_s}));
        QVERIFY(start_->isEnabled());
        if (!oldNameTaken) {
            QCOMPARE(closer.texts.last(),
                     u"フォルダ名を元に戻しました\n\n元に戻したフォルダ: 2件\n"
                     u"元に戻せなかったフォルダ: 0件"_s);
            QCOMPARE(Tree(), before);
            return;
        }
        QCOMPARE(QString(closer.texts.last()).remove(QLatin1Char('\n')),
                 u"元に戻せなかったフォルダがあります元に戻したフォルダ: 1件"
                 u"元に戻せなかったフォルダ: 1件"_s +
                     renamedOne + u": 同じ名前のフォルダが既にあります"_s);
        QVERIFY(QFileInfo::exists(two));
        QVERIFY(QFileInfo(renamedOne + u"/chart.bms"_s).isFile());
        QCOMPARE(QDir(PathOf(u"BMS/song1"_s)).isEmpty(), true);
    }

#ifndef Q_OS_WIN
    // A log folder that cannot be made renames nothing, and the message says why.
    void logFolderCannotBeMade() {
        const QString file = PathOf(u"not-a-folder"_s);
        QVERIFY(QFile(file).open(QIODevice::WriteOnly));
        qputenv("XDG_STATE_HOME", QFile::encodeName(file));
        const QString one = WriteChart(u"BMS/song1/chart.bms"_s, "Artist1");
        const QString two = WriteChart(u"BMS/song2/chart.bms"_s, "Artist2");
        QVERIFY(DropPaths({one, two}));
        const QStringList before = Tree();

        MessageCloser closer;
        QTest::mouseClick(start_, Qt::LeftButton);
        QTRY_COMPARE(closer.texts.size(), 1);
        QCOMPARE(QString(closer.texts.first()).remove(QLatin1Char('\n')),
                 u"ログを書き込めないため途中で中止しました（cannot create the log: cannot create "
                 u"the folder "_s +
                     file +
                     u"/bms-folder-renamer: Not a directory）残りの2件は処理していません"
                     u"変更したフォルダ: 0件変更できなかったフォルダ: 0件"_s);
        QCOMPARE(closer.buttons, QStringList{u"OK"_s});
        QCOMPARE(Tree(), before);
    }

#endif

    // Cancel stops the batch between two entries: the entries done stay done and logged, the rest
    // are not touched. Meanwhile the window shows the progress and takes no second batch.
    void cancelStopsBetweenEntries() {
        // The second rename waits until the gate opens, as a rename on a slow disk would.
        QSemaphore gate;
        fileSystem_->renameAnswer = [this, &gate](std::size_t call) {
            if (call == 1) {
                gate.acquire();
            }
            const auto& [from, to] = fileSystem_->renames[call];
            return host::SystemFileSystem().RenameFolder(from, to);
        };
        // Opens the gate however the test ends, so the window never waits on it.
        const auto opener = qScopeGuard([&gate] { gate.release(); });
        QStringList charts;
        for (int i = 0; i < 4; ++i) {
            charts.append(
                WriteChart(u"BMS/song%1/chart.bms"_s.arg(i), "Artist" + std::to_string(i)));
        }
        QVERIFY(DropPaths(charts));

        MessageCloser closer;
        QTest::mouseClick(start_, Qt::LeftButton);
        auto* progress = form_->findChild<QProgressDialog*>(u"progressDialog"_s);
        QVERIFY(progress != nullptr);
        QVERIFY(!progress->isVisible());
        QVERIFY(!start_->isEnabled());
        QVERIFY(!clear_->isEnabled());
        auto* text = progress->findChild<QLabel*>(u"progressText"_s);
        QVERIFY(text != nullptr);
        QTRY_COMPARE(text->text(), u"フォルダ名を変更しています（1 / 4）"_s);

        // The batch waits in its second entry: Enter starts no other, a drop is not taken.
        template_->setFocus();
        QTest::keyClick(template_, Qt::Key_Return);
        QVERIFY(!DropPaths({PathOf(u"other.bms"_s)}));
        QCOMPARE(list_->count(), 4);
        // The progress shows once the batch has lasted half a second.
        QTRY_VERIFY(progress->isVisible());

        auto* cancel = progress->findChild<QPushButton*>(u"cancelButton"_s);
        QVERIFY(cancel != nullptr);
        QCOMPARE(cancel->text(), u"キャンセル"_s);
        cancel->click();
        QCOMPARE(text->text(), u"中止しています…"_s);
        gate.release();
        QTRY_COMPARE(closer.texts.size(), 1);
        QCOMPARE(closer.texts.first(),
                 u"途中で中止しました\n残りの2件は処理していません\n変更したフォルダ: 2件\n"
                 u"変更できなかったフォルダ: 0件"_s);
        QCOMPARE(closer.buttons, (QStringList{u"OK"_s, u"元に戻す"_s}));
        QVERIFY(QFileInfo(PathOf(u"BMS/Artist0 [Bar] Baz - ★★★☆☆☆/chart.bms"_s)).isFile());
        QVERIFY(QFileInfo(PathOf(u"BMS/Artist1 [Bar] Baz - ★★★☆☆☆/chart.bms"_s)).isFile());
        QVERIFY(QFileInfo(charts[2]).isFile());
        QVERIFY(QFileInfo(charts[3]).isFile());
        QCOMPARE(Logs().size(), 1);
        QCOMPARE(LogLines(state_->filePath(u"bms-folder-renamer/"_s + Logs().first())).size(), 2);
        QVERIFY(start_->isEnabled());
        QVERIFY(clear_->isEnabled());
        QCOMPARE(form_->windowTitle(), u"ZEM'S BMSフォルダ名変更ユーティリティ"_s);
    }

    // A batch done before its progress would show leaves none behind: the progress never comes
    // up later over the completion message, where it would block the message's buttons.
    void quickBatchLeavesNoProgressBehind() {
        QVERIFY(DropPaths({WriteChart(u"BMS/song1/chart.bms"_s)}));
        // Watches the completion message for longer than the progress waits before it shows,
        // then answers it.
        QElapsedTimer shown;
        bool progressOverMessage = false;
        bool answered = false;
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            auto* message = form_->findChild<QDialog*>(u"completionMessage"_s);
            if (message == nullptr || !message->isVisible() || answered) {
                return;
            }
            if (!shown.isValid()) {
                shown.start();
            }
            for (const QProgressDialog* progress : form_->findChildren<QProgressDialog*>()) {
                progressOverMessage = progressOverMessage || progress->isVisible();
            }
            if (shown.elapsed() > 1000) {
                answered = true;
                message->findChild<QPushButton*>(u"okButton"_s)->click();
            }
        });
        poll.start(10);

        QTest::mouseClick(start_, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(answered, 10000);
        QVERIFY2(!progressOverMessage, "the progress came up over the completion message");
        QVERIFY(start_->isEnabled());
    }
};

QTEST_MAIN(WindowTest)
#include "window_test.moc"
