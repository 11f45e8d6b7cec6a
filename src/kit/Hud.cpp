/*
 * Shows loading, text and toast overlays through one shared object living on the application's
 * thread. Each show or hide call wraps its work in a lambda that onGuiThread() runs at once or
 * queues. The loading and text overlays are each held in a guarded pointer and replaced by the
 * next of their kind, while toasts are not kept and remove themselves.
 */
#include "kit/Hud.h"

#include "kit/OverlayHost.h"

#include <QCoreApplication>
#include <QThread>

Hud::Hud(QObject *parent) : QObject(parent) {}

Hud *Hud::shared()
{
    // A guarded pointer, because the application owns the object and deletes it with its other
    // children; the pointer then reads as null instead of dangling.
    static QPointer<Hud> instance;
    if (!instance) {
        instance = new Hud;
        if (QCoreApplication *app = QCoreApplication::instance()) {
            // The move comes before setParent(), since a QObject must live in the same thread as
            // its parent.
            instance->moveToThread(app->thread());
            instance->setParent(app);
        }
    }
    return instance;
}

template<typename Fn> void Hud::onGuiThread(Fn &&fn)
{
    if (QThread::currentThread() == thread())
        fn();
    else
        QMetaObject::invokeMethod(this, std::forward<Fn>(fn), Qt::QueuedConnection);
}

void Hud::retire(ProgressHudView *previous)
{
    // A replaced overlay is hidden and then dropped, so a long session does
    // not pile hidden overlays up on its pages.
    if (!previous)
        return;
    previous->hideAnimated();
    previous->deleteLater();
}

ProgressHudView *Hud::makeOverlay(QWidget *host, int timeoutMs)
{
    // A null host means the top content view.
    if (!host)
        host = topContentView();
    auto *view = new ProgressHudView(host);
    view->setMode(ProgressHudView::Mode::Indeterminate);
    view->setTimeout(timeoutMs);
    return view;
}

void Hud::showLoading(QWidget *host, int timeoutMs)
{
    QPointer<QWidget> guardedHost = host;
    // Remembers whether a host was given at all. Without it, a host destroyed while the call was
    // queued would look like a null one, and the overlay would appear over the top content view
    // instead.
    const bool hadHost = host != nullptr;
    onGuiThread([this, guardedHost, hadHost, timeoutMs] {
        if (hadHost && !guardedHost)
            return; // the page went away before the queued work ran
        retire(m_loadHud);
        m_loadHud = makeOverlay(guardedHost, timeoutMs);
        connect(m_loadHud, &ProgressHudView::timedOut, this, &Hud::loadingTimedOut);
        m_loadHud->showAnimated();
    });
}

void Hud::setLoadingProgress(double fraction)
{
    onGuiThread([this, fraction] {
        // Progress that arrives after the overlay was hidden or deleted is dropped.
        if (m_loadHud && m_loadHud->isShowing())
            m_loadHud->setProgress(fraction);
    });
}

bool Hud::isLoadingVisible() const
{
    return m_loadHud && m_loadHud->isVisible();
}

void Hud::hideLoading()
{
    onGuiThread([this] {
        if (m_loadHud)
            m_loadHud->hideAnimated();
    });
}

void Hud::showText(const QString &message, QWidget *host, int timeoutMs)
{
    QPointer<QWidget> guardedHost = host;
    const bool hadHost = host != nullptr;
    onGuiThread([this, message, guardedHost, hadHost, timeoutMs] {
        if (hadHost && !guardedHost)
            return;
        retire(m_textHud);
        m_textHud = makeOverlay(guardedHost, timeoutMs);
        m_textHud->setLabelText(message);
        connect(m_textHud, &ProgressHudView::timedOut, this, &Hud::textTimedOut);
        m_textHud->showAnimated();
    });
}

void Hud::setTextProgress(double fraction)
{
    onGuiThread([this, fraction] {
        if (m_textHud && m_textHud->isShowing())
            m_textHud->setProgress(fraction);
    });
}

void Hud::hideText()
{
    onGuiThread([this] {
        if (m_textHud)
            m_textHud->hideAnimated();
    });
}

void Hud::showToast(const QString &message, QWidget *host, double seconds, const QList<QWidget *> &keepClear)
{
    QPointer<QWidget> guardedHost = host;
    const bool hadHost = host != nullptr;
    // The widgets to avoid may also be destroyed before queued work runs, so each is held by a
    // guarded pointer.
    QList<QPointer<QWidget>> clear;
    for (QWidget *w : keepClear)
        clear << w;
    onGuiThread([this, message, guardedHost, hadHost, seconds, clear] {
        if (hadHost && !guardedHost)
            return;
        QWidget *target = guardedHost ? guardedHost.data() : topContentView();
        auto *toast = new ProgressHudView(target);
        toast->setMode(ProgressHudView::Mode::Text);
        toast->setLabelText(message);
        toast->setKeepClear(clear);
        toast->setRemoveFromSuperViewOnHide(true);
        toast->showAnimated();
        // Seconds become whole milliseconds: the default 1.5 gives 1500.
        toast->hideAfterDelay(int(seconds * 1000.0));
        emit toastShown(message);
    });
}

Hud::LoadingScope::LoadingScope(QWidget *host, int timeoutMs)
{
    Hud *hud = Hud::shared();
    hud->showLoading(host, timeoutMs);
    // On the GUI thread showLoading() has already run here, so this is the overlay the scope just
    // opened. Keeping it, instead of calling hideLoading() at the end, means a newer overlay shown
    // meanwhile is left alone.
    m_view = hud->loadHud();
}

Hud::LoadingScope::~LoadingScope()
{
    if (m_view)
        m_view->hideAnimated();
}

void Hud::LoadingScope::setProgress(double fraction)
{
    if (m_view && m_view->isShowing())
        m_view->setProgress(fraction);
}
