// The bare Qt window the start-up benchmark holds the program against: a
// QMainWindow with the main window's title and size, nothing else, with the
// same start-up probe. With an address as its argument it also sends one
// GET to it once the window is shown, as the program sends its launch
// report: the floor that carries the network and TLS stack. With --text it
// also shows one line of text, the home page's prompt: the floor of any
// window that shows text (the font configuration, the font database, one
// font and its shaping).

#include "app/StartupProbe.h"

#include <QApplication>
#include <QLabel>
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
    QStringList args = app.arguments().mid(1);
    if (args.removeAll(QStringLiteral("--text")) > 0) {
        auto *prompt = new QLabel(QStringLiteral("Please connect a Kestrune device"), &window);
        prompt->setAlignment(Qt::AlignCenter);
        window.setCentralWidget(prompt);
    }
    StartupProbe::watch(&window);
    window.show();
    QNetworkAccessManager network;
    if (!args.isEmpty()) {
        const QUrl url(args.first());
        QTimer::singleShot(0, &window, [&network, url] {
            QNetworkReply *reply = network.get(QNetworkRequest(url));
            QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
        });
    }
    return app.exec();
}
