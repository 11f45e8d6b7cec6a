#include "keyboard/views/KeyboardLedWrites.h"

#include "keyboard/KeyboardPacket.h"
#include "kit/Hud.h"
#include "kit/OverlayHost.h"
#include "platform/Localizer.h"

#include <QMetaMethod>

#include <QPointer>

namespace {
const QString keyboardLedWritesName = QStringLiteral("keyboardLedWrites");
}

KeyboardLedWrites *KeyboardLedWrites::of(QObject *owner)
{
    if (!owner)
        return nullptr;
    if (auto *w = owner->findChild<KeyboardLedWrites *>(keyboardLedWritesName, Qt::FindDirectChildrenOnly))
        return w;
    auto *w = new KeyboardLedWrites(owner);
    w->setObjectName(keyboardLedWritesName);
    return w;
}

void KeyboardLedWrites::send(PavlinCmd cmd, quint32 offset, const QByteArray &payload, Sender sender)
{
    m_queue.append({cmd, offset, payload, std::move(sender)});
    next();
}

void KeyboardLedWrites::next()
{
    while (!m_out && !m_queue.isEmpty()) {
        const Write w = m_queue.takeFirst();
        PavlinHeader h = PavlinHeader::command(w.cmd);
        h.len = quint8(w.payload.size());
        h.offset = w.offset;
        m_out = true;
        QPointer<KeyboardLedWrites> self(this);
        const bool answered = w.sender(w.cmd, h.toBytes() + w.payload, [self, w](bool ok) {
            if (!self)
                return;
            self->m_out = false;
            if (!ok)
                self->m_queue.clear();
            // A refusal no light page watches any more (its page went while
            // the answer was out) is told over the page on screen.
            if (!ok && !self->isSignalConnected(QMetaMethod::fromSignal(&KeyboardLedWrites::ended)))
                Hud::shared()->showToast(L(lightSaveFailedText()), topContentView());
            emit self->ended(w.offset, w.payload, ok);
            if (!self)
                return;
            self->next();
            if (self && !self->isBusy())
                emit self->settled();
        });
        if (!answered)
            m_out = false;
    }
}
