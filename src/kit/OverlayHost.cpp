#include "kit/OverlayHost.h"

#include <QApplication>
#include <QMainWindow>
#include <QPointer>
#include <QWidget>

namespace {

QPointer<QWidget> &registeredHost()
{
    static QPointer<QWidget> host;
    return host;
}

QWidget *detachedHost()
{
    // Lives for the run; never shown, so anything put on it stays unseen.
    static QPointer<QWidget> detached;
    if (!detached) {
        detached = new QWidget;
        detached->setObjectName(QStringLiteral("detachedOverlayHost"));
        detached->resize(400, 300);
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, detached.data(), &QObject::deleteLater);
    }
    return detached;
}

} // namespace

void setOverlayHost(QWidget *host)
{
    registeredHost() = host;
}

QWidget *topContentView()
{
    if (QWidget *window = QApplication::activeWindow()) {
        if (auto *main = qobject_cast<QMainWindow *>(window)) {
            if (QWidget *central = main->centralWidget())
                return central;
        }
        return window;
    }
    if (QWidget *host = registeredHost())
        return host;
    return detachedHost();
}

QWidget *messageHostFor(QWidget *page)
{
    return page && page->isVisible() ? page : nullptr;
}
