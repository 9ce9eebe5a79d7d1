// Starts the program: one window, shown until it is closed.
#include <QApplication>

#include "window/main_window.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("bms-folder-renamer"));
    window::MainWindow mainWindow;
    mainWindow.show();
    return QApplication::exec();
}
