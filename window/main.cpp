// Starts the program: one window, shown until it is closed, listing the files and folders it was
// given (a file manager's "Open with").
#include <QApplication>
#include <QCommandLineParser>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string_view>
#include <vector>

#include "bfr_version.h"
#include "host/file_system.h"
#include "host/state_folder.h"
#include "window/failure_message.h"
#include "window/main_window.h"
#include "window_model/texts.h"

namespace {

// The paths the program was given, as the system's bytes: taken from argv rather than from Qt's
// decoded arguments, so that a name that is no UTF-8 still names its file. QApplication has
// already taken its own options out of argv, and the parser has ended the program on any other
// option; a relative path is taken against the working folder, nothing in it resolved as text.
std::vector<std::filesystem::path> GivenPaths(int argc, char* argv[]) {
    std::vector<std::filesystem::path> paths;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (argument.empty() || (!optionsEnded && argument.size() > 1 && argument[0] == '-')) {
            continue;
        }
        std::error_code ignored;
        std::filesystem::path path = std::filesystem::absolute(argument, ignored);
        paths.push_back(path.empty() ? std::filesystem::path(argument) : path);
    }
    return paths;
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("bms-folder-renamer"));
    QApplication::setApplicationVersion(QStringLiteral(BFR_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("bms-folder-renamer"));
    // --help and --version answer without opening the window (packages and scripts ask them).
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Renames BMS chart folders after their charts' headers."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("paths"),
                                 QStringLiteral("Chart files and folders to list."),
                                 QStringLiteral("[paths...]"));
    parser.process(application);
    window::MainWindow mainWindow(host::SystemFileSystem(), &host::StateFolder);
    mainWindow.show();
    const std::vector<std::filesystem::path> paths = GivenPaths(argc, argv);
    if (!paths.empty()) {
        try {
            mainWindow.AddPaths(paths);
        } catch (const std::exception& error) {
            window::ShowFailure(&mainWindow,
                                QString::fromUtf8(window_model::text::kDropFailed.data()),
                                QString::fromUtf8(error.what()));
        }
    }
    return QApplication::exec();
}
