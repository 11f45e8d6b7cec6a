// The bare Qt window the start-up benchmark holds the program against: a
// QMainWindow with the main window's title and size, nothing else, with the
// same start-up probe. With an address as its argument it also sends one
// GET to it once the window is shown, as the program sends its launch
// report: the floor that carries the network and TLS stack.

#include "app/StartupProbe.h"

#include <QApplication>
#include <QMainWindow>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Tallowin"));
    window.setMinimumSize(1024, 640);
    window.resize(1100, 720);
    StartupProbe::watch(&window);
    window.show();
    QNetworkAccessManager network;
    const QStringList args = app.arguments();
    if (args.size() >= 2) {
        const QUrl url(args.at(1));
        QTimer::singleShot(0, &window, [&network, url] {
            QNetworkReply *reply = network.get(QNetworkRequest(url));
            QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
        });
    }
    return app.exec();
}
