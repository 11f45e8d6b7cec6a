// The bare Qt window the start-up benchmark holds the program against: a
// QMainWindow with the main window's title and size, nothing else, with the
// same start-up probe.

#include "app/StartupProbe.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Tallowin"));
    window.setMinimumSize(1024, 640);
    window.resize(1100, 720);
    StartupProbe::watch(&window);
    window.show();
    return app.exec();
}
