#include "app/MainWindow.h"
#include "platform/HidapiBackend.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Kestrune"));
    QApplication::setApplicationName(QStringLiteral("Tallowin"));
    QApplication::setApplicationVersion(QStringLiteral(TALLOWIN_VERSION));

    HidapiBackend backend;
    MainWindow window;
    window.show();
    backend.start();
    return app.exec();
}
