// Starts the program: one window, shown until it is closed.
#include <QApplication>
#include <QCommandLineParser>

#include "bfr_version.h"
#include "host/file_system.h"
#include "host/state_folder.h"
#include "window/main_window.h"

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
    parser.process(application);
    window::MainWindow mainWindow(host::SystemFileSystem(), &host::StateFolder);
    mainWindow.show();
    return QApplication::exec();
}
