// Speed of the window's hot paths: a large drop, listed in order, a keystroke in the template box
// recomputing the preview of a local chart, and a batch rename of 10,000 folders with its undo,
// as the user runs them from the window.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench/naming/peak_memory.h"
#include "host/cp932.h"
#include "host/file_system.h"
#include "host/state_folder.h"
#include "window/chart_list.h"
#include "window/main_window.h"

namespace {

// Paths as a library of charts gives them: mixed case, Latin and Japanese folder names, in the
// order a file manager hands them over (not sorted).
QList<QUrl> LibraryUrls(int count) {
    static const char* const kWords[] = {"Alpha",  "beta",   "Gamma", "delta",   "曲",
                                         "さくら", "夜明け", "Remix", "ANOTHER", "hyper"};
    std::mt19937 random(20240101);
    std::uniform_int_distribution<int> word(0, 9);
    QList<QUrl> urls;
    urls.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QString folder = QString::fromUtf8(kWords[word(random)]) + QLatin1Char(' ') +
                               QString::fromUtf8(kWords[word(random)]) +
                               QStringLiteral(" %1").arg(i);
        urls.append(QUrl::fromLocalFile(QStringLiteral("/home/user/BMS/") + folder +
                                        QStringLiteral("/chart_%1.bms").arg(i % 7)));
    }
    std::shuffle(urls.begin(), urls.end(), random);
    return urls;
}

// The window's chart list, found by its object name.
window::ChartList* List(const window::MainWindow& form) {
    return form.findChild<window::ChartList*>(QStringLiteral("chartList"));
}

void DropOn(QWidget* target, const QMimeData& mime) {
    const QPoint where = target->rect().center();
    QDragEnterEvent enter(where, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(where), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

// A drop of range(0) paths on an empty list, until the list is laid out for showing.
void BM_DropPaths(benchmark::State& state) {
    window::MainWindow form(host::SystemFileSystem(), &host::StateFolder);
    List(form)->SetSortLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    form.show();
    QApplication::processEvents();
    QMimeData mime;
    mime.setUrls(LibraryUrls(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        DropOn(List(form)->viewport(), mime);
        QApplication::processEvents();
        state.PauseTiming();
        if (List(form)->count() != state.range(0)) {
            state.SkipWithError("the drop did not list every path");
        }
        form.findChild<QPushButton*>(QStringLiteral("clearButton"))->click();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DropPaths)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

// One keystroke in the template box with a local chart selected: the chart is read again and
// the preview set.
void BM_TemplateKeystroke(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("song/chart.bms"));
    QDir().mkpath(QFileInfo(path).path());
    std::string text = "#PLAYER 1\r\n#ARTIST 山田太郎\r\n#GENRE ピアノ\r\n#TITLE 春の雨\r\n";
    for (int i = 0; i < 40; ++i) {
        text += "#WAV" + std::to_string(10 + i) + " sound" + std::to_string(i) + ".wav\r\n";
    }
    text += "#PLAYLEVEL 7\r\n";
    for (int i = 0; i < 2000; ++i) {
        text += "#00" + std::to_string(100 + i % 900) + "11:01020304\r\n";
    }
    const std::string bytes = host::Utf8ToCp932(text);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        state.SkipWithError("cannot write the chart");
        return;
    }
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    file.close();

    window::MainWindow form(host::SystemFileSystem(), &host::StateFolder);
    form.show();
    QApplication::processEvents();
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    DropOn(List(form)->viewport(), mime);
    List(form)->setCurrentRow(0);
    auto* edit = form.findChild<QLineEdit*>(QStringLiteral("templateEdit"));
    auto* preview = form.findChild<QLabel*>(QStringLiteral("previewLabel"));
    edit->setFocus();
    edit->end(false);

    bool typeDigit = true;
    for (auto _ : state) {
        // Typing a "4", then taking it back: every keystroke is an edit of the template, and its
        // preview is made on the model's thread; the keystroke is done once the label shows it.
        const QString before = preview->text();
        QKeyEvent key(QEvent::KeyPress, typeDigit ? Qt::Key_4 : Qt::Key_Backspace, Qt::NoModifier,
                      typeDigit ? QStringLiteral("4") : QString());
        QApplication::sendEvent(edit, &key);
        typeDigit = !typeDigit;
        while (preview->text() == before) {
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
    }
    if (preview->text().isEmpty()) {
        state.SkipWithError("no preview was made");
    }
}
BENCHMARK(BM_TemplateKeystroke)->Unit(benchmark::kMicrosecond);

// A chart as a library holds it: the header first, then a body of definitions.
std::string LibraryChart(int index) {
    std::string text = "#PLAYER 1\r\n#ARTIST Artist\r\n#GENRE Genre\r\n#TITLE Title " +
                       std::to_string(index) + "\r\n#PLAYLEVEL 3\r\n#BPM 150\r\n";
    for (int wav = 1; wav < 100; ++wav) {
        text += "#WAV" + std::to_string(wav) + " sound" + std::to_string(wav) + ".wav\r\n";
    }
    return text;
}

// A library of `songs` song folders with three charts each, made once per process in a temporary
// folder; BFR_BENCH_LIBRARY names one to use instead.
QString Library(int songs) {
    const QByteArray given = qgetenv("BFR_BENCH_LIBRARY");
    if (!given.isEmpty()) {
        return QFile::decodeName(given);
    }
    static QTemporaryDir dir;
    static int made = 0;
    if (made != songs) {
        const std::filesystem::path root = QFile::encodeName(dir.path()).toStdString();
        for (int song = made; song < songs; ++song) {
            const std::filesystem::path folder =
                root / ("BMS" + std::to_string(song % 20)) / ("Song " + std::to_string(song));
            std::filesystem::create_directories(folder);
            for (const char* name : {"_7n.bms", "_7h.bme", "_7a.bml"}) {
                // Only the walk reads the folder: a header is all a chart needs here.
                std::ofstream(folder / name, std::ios::binary) << "#TITLE Title " << song << "\r\n";
            }
        }
        made = songs;
    }
    return dir.path();
}

// Drops the folder of a library of range(0) song folders on an empty list, until its charts are
// listed. The walk runs on the model's worker thread: max_stall_ms is the longest the window's
// event loop went without turning meanwhile (listing the charts found at the end included),
// peak_MiB the process's peak memory so far and before_MiB what it was before the first drop.
// With BFR_BENCH_COLD=1 (root only) the page cache is dropped before each drop, as on a cold
// disk.
void BM_DropLibraryFolder(benchmark::State& state) {
    const QString library = Library(static_cast<int>(state.range(0)));
    const bool cold = qgetenv("BFR_BENCH_COLD") == "1";
    window::MainWindow form(host::SystemFileSystem(), &host::StateFolder);
    List(form)->SetSortLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    form.show();
    QApplication::processEvents();
    auto* start = form.findChild<QPushButton*>(QStringLiteral("startButton"));
    auto* clear = form.findChild<QPushButton*>(QStringLiteral("clearButton"));
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(library)});
    const long before = PeakKiB();
    // Ticks whenever the event loop turns, noting the longest gap between two turns.
    QElapsedTimer sinceTick;
    qint64 maxStall = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout,
                     [&] { maxStall = std::max(maxStall, sinceTick.restart()); });
    for (auto _ : state) {
        state.PauseTiming();
        clear->click();
        QApplication::processEvents();
        if (cold) {
            sync();
            std::ofstream("/proc/sys/vm/drop_caches") << "3\n";
        }
        state.ResumeTiming();
        sinceTick.start();
        ticker.start(5);
        DropOn(List(form)->viewport(), mime);
        while (!start->isEnabled() || List(form)->count() == 0) {
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        maxStall = std::max(maxStall, sinceTick.elapsed());
        ticker.stop();
    }
    if (List(form)->count() != 3 * state.range(0)) {
        state.SkipWithError("the drop did not list every chart");
    }
    state.counters["max_stall_ms"] = static_cast<double>(maxStall);
    state.counters["peak_MiB"] = static_cast<double>(PeakKiB()) / 1024.0;
    state.counters["before_MiB"] = static_cast<double>(before) / 1024.0;
    state.SetItemsProcessed(state.iterations() * 3 * state.range(0));
}
BENCHMARK(BM_DropLibraryFolder)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(3);

// Answers the completion message with 元に戻す and the undo message with OK, noting when each
// showed and whether the progress of the batch showed before it.
class BatchAnswerer : public QObject {
  public:
    BatchAnswerer() {
        connect(&timer_, &QTimer::timeout, this, &BatchAnswerer::Poll);
        timer_.start(1);
    }

    qint64 batchDone = -1;  // ms from start to the completion message
    qint64 undoDone = -1;   // ms from start to the undo message
    bool progressShown = false;
    QElapsedTimer clock;
    QEventLoop loop;

  private:
    void Poll() {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible()) {
            return;
        }
        if (qobject_cast<QProgressDialog*>(modal) != nullptr) {
            progressShown = true;
            return;
        }
        auto* dialog = qobject_cast<QDialog*>(modal);
        if (dialog == nullptr) {
            return;
        }
        if (dialog->objectName() == QStringLiteral("completionMessage") && batchDone < 0) {
            batchDone = clock.elapsed();
            if (auto* undo = dialog->findChild<QPushButton*>(QStringLiteral("undoButton"))) {
                undo->click();
            } else {
                dialog->accept();
                loop.quit();
            }
        } else if (dialog->objectName() == QStringLiteral("undoMessage")) {
            undoDone = clock.elapsed();
            dialog->accept();
            loop.quit();
        }
    }

    QTimer timer_;
};

// A click on the start button with range(0) charts listed, each in its own folder, until the
// completion message shows (the figure), then 元に戻す until the undo message shows (the
// undo_ms counter), which puts the tree back for the next round. The log goes to a state folder
// of the benchmark's own.
void BM_RenameBatch(benchmark::State& state) {
    QTemporaryDir dir;
    QTemporaryDir stateHome;
    qputenv("XDG_STATE_HOME", QFile::encodeName(stateHome.path()));
    const int count = static_cast<int>(state.range(0));
    std::vector<std::filesystem::path> charts;
    charts.reserve(static_cast<std::size_t>(count));
    const std::filesystem::path root(QFile::encodeName(dir.path()).toStdString());
    for (int i = 0; i < count; ++i) {
        const std::filesystem::path folder = root / ("song" + std::to_string(i));
        std::filesystem::create_directory(folder);
        std::ofstream(folder / "chart.bms", std::ios::binary) << LibraryChart(i);
        charts.push_back(folder / "chart.bms");
    }

    window::MainWindow form(host::SystemFileSystem(), &host::StateFolder);
    form.show();
    form.AddPaths(charts);
    auto* start = form.findChild<QPushButton*>(QStringLiteral("startButton"));
    QApplication::processEvents();

    double undoTotal = 0;
    int progressShown = 0;
    for (auto _ : state) {
        BatchAnswerer answerer;
        answerer.clock.start();
        start->click();
        answerer.loop.exec();
        if (answerer.batchDone < 0 || answerer.undoDone < 0 ||
            !std::filesystem::exists(charts.front())) {
            state.SkipWithError("the batch or its undo did not finish");
            break;
        }
        state.SetIterationTime(static_cast<double>(answerer.batchDone) / 1000.0);
        undoTotal += static_cast<double>(answerer.undoDone - answerer.batchDone);
        progressShown += answerer.progressShown ? 1 : 0;
        // The undo's thread is done once the message shows; let the window settle.
        QApplication::processEvents();
    }
    const double rounds =
        static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["undo_ms"] = undoTotal / rounds;
    state.counters["progress_shown"] = progressShown / rounds;
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RenameBatch)
    ->Arg(10000)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    benchmark::Initialize(&argc, argv);
    QApplication application(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
