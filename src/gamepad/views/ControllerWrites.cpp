/*
 * Hands controller pages the session's slot writers and decides where a failed write's toast
 * appears. Asking for a writer records the page as its last asker, and the failure handler,
 * connected once per writer, looks that record up when a write fails, so the toast goes by the
 * page recorded then.
 */
#include "gamepad/views/ControllerWrites.h"

#include "kit/Hud.h"
#include "kit/OverlayHost.h"
#include "platform/Localizer.h"

#include <QHash>
#include <QMainWindow>
#include <QWidget>

namespace {

// The last page that asked for each writer.
QHash<const SlotFieldWriter *, QPointer<QWidget>> &askers()
{
    static QHash<const SlotFieldWriter *, QPointer<QWidget>> pages;
    return pages;
}

} // namespace

namespace ControllerWrites {

QWidget *failureHost(QWidget *page)
{
    // A page destroyed meanwhile arrives as null through its QPointer and falls back like a hidden
    // one.
    if (!page || !page->isVisible())
        return topContentView();
    QWidget *window = page->window();
    if (auto *main = qobject_cast<QMainWindow *>(window))
        if (QWidget *central = main->centralWidget())
            return central;
    return window;
}

SlotFieldWriter &writer(const ControllerFieldProfile &profile, const QString &linkTag,
                        const ControllerWriteSession::LinkMaker &makeLink, QWidget *page)
{
    SlotFieldWriter &w = ControllerWriteSession::shared().writer(profile, linkTag, makeLink);
    auto &pages = askers();
    if (!pages.contains(&w)) {
        // The address serves only as a hash key. Without the removal on destruction, a new writer
        // at the same address would count as known and get no handlers.
        const SlotFieldWriter *key = &w;
        QObject::connect(&w, &QObject::destroyed, [key] { askers().remove(key); });
        QObject::connect(&w, &SlotFieldWriter::writeFailed, &w, [key](const QString &error) {
            // Over the page shown now, whichever page started the write.
            Hud::shared()->showToast(L(error), failureHost(askers().value(key).data()));
        });
        pages.insert(&w, {});
    }
    if (page)
        pages[&w] = page;
    return w;
}

} // namespace ControllerWrites
