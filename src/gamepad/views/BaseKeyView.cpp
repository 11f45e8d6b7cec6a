/*
 * Each show wraps the view's decoder in two callbacks and hands them to the hub and the registered
 * sources; button events from the decoder then come back through handleButtonEvent().
 */
#include "gamepad/views/BaseKeyView.h"

#include "device/DeviceHub.h"

#include <QPointer>

BaseKeyView::BaseKeyView(QWidget *parent) : QWidget(parent)
{
    keyJoyManager.onButtonEvent = [this](const ButtonEvent &e) { handleButtonEvent(e); };
}

QList<std::function<void(const BaseKeyView::KeyReceivers &)>> &BaseKeyView::keyReportSources()
{
    // Built on the first call, so a source can register before any view exists.
    static QList<std::function<void(const KeyReceivers &)>> sources;
    return sources;
}

void BaseKeyView::handleButtonEvent(const ButtonEvent &) {}

void BaseKeyView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    installKeyHandlers();
}

void BaseKeyView::installKeyHandlers(DeviceHub *hub)
{
    installReceivers(receiversFor(this, &keyJoyManager), hub);
}

BaseKeyView::KeyReceivers BaseKeyView::receiversFor(QObject *owner, KeyJoyManager *decoder)
{
    // The guard watches the owner, not the decoder, so the decoder must live at least as long as
    // the owner.
    QPointer<QObject> alive(owner);
    KeyReceivers receivers;
    receivers.keyAndJoy = [alive, decoder](const QByteArray &data) {
        if (alive)
            decoder->handleKeyAndJoyReport(data);
    };
    receivers.keysOnly = [alive, decoder](const QByteArray &data) {
        if (alive)
            decoder->handleKeyReport(data);
    };
    return receivers;
}

void BaseKeyView::installReceivers(const KeyReceivers &receivers, DeviceHub *hub)
{
    if (DeviceHub *h = hub ? hub : DeviceHub::shared())
        h->handlerKeyViewKeyAndJoy = receivers.keyAndJoy;
    // Empty entries are skipped, since calling an empty std::function throws.
    for (const auto &source : std::as_const(keyReportSources()))
        if (source)
            source(receivers);
}
