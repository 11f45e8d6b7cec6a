#include "gamepad/views/BaseKeyView.h"

#include "device/HIDManager.h"

#include <QPointer>

BaseKeyView::BaseKeyView(QWidget *parent) : QWidget(parent)
{
    keyJoyManager.onButtonEvent = [this](const ButtonEvent &e) { handleButtonEvent(e); };
}

QList<std::function<void(const BaseKeyView::KeyReceivers &)>> &BaseKeyView::keyReportSources()
{
    static QList<std::function<void(const KeyReceivers &)>> sources;
    return sources;
}

void BaseKeyView::handleButtonEvent(const ButtonEvent &) {}

void BaseKeyView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    installKeyHandlers();
}

void BaseKeyView::installKeyHandlers(HIDManager *hub)
{
    QPointer<BaseKeyView> self(this);
    KeyReceivers receivers;
    receivers.keyAndJoy = [self](const QByteArray &data) {
        if (self)
            self->keyJoyManager.handleKeyAndJoyReport(data);
    };
    receivers.keysOnly = [self](const QByteArray &data) {
        if (self)
            self->keyJoyManager.handleKeyReport(data);
    };
    if (HIDManager *h = hub ? hub : HIDManager::shared())
        h->handlerGamepadLundenKeyAndJoy = receivers.keyAndJoy;
    for (const auto &source : std::as_const(keyReportSources()))
        if (source)
            source(receivers);
}
