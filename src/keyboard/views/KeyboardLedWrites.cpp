/*
 * Holds light packets in a queue per owner and puts them out in turn. send() appends, and next()
 * drains until a sender returns true; that packet's answer runs finish(), which reports the end
 * and calls next() again. m_out marks the wait, and m_failureTold lasts until the queue is idle.
 */
#include "keyboard/views/KeyboardLedWrites.h"

#include "keyboard/KeyboardPacket.h"
#include "kit/Hud.h"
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
    // Found by object name among direct children, so repeated calls for one owner share one queue.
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
        // Set before the sender runs: finish() drops an answer that comes while m_out is false,
        // even one given within the call.
        m_out = true;
        m_current = w;
        QPointer<KeyboardLedWrites> self(this);
        const bool answered = w.sender(w.cmd, h.toBytes() + w.payload, [self, w](bool ok) {
            if (self)
                self->finish(w, ok);
        });
        if (!answered) {
            m_out = false;
            m_current.reset();
        }
    }
    if (!isBusy())
        m_failureTold = false;
}

void KeyboardLedWrites::finish(const Write &w, bool ok)
{
    if (!m_out)
        return;
    m_out = false;
    m_current.reset();
    // If the first and third of three queued packets fail, only the third counts as repeated; a
    // success between them leaves m_failureTold set.
    m_repeatedFailure = !ok && std::exchange(m_failureTold, true);
    // A page that watches tells the failure itself (and puts back its
    // control); with none, the page shown hears it.
    if (!ok && !m_repeatedFailure && !isSignalConnected(QMetaMethod::fromSignal(&KeyboardLedWrites::ended)))
        Hud::shared()->showToast(L(failedText()), nullptr);
    emit ended(w.offset, w.payload, ok);
    m_repeatedFailure = false;
    next();
}

QList<KeyboardLedWrites::Pending> KeyboardLedWrites::pending() const
{
    QList<Pending> out;
    if (m_current)
        out.append({m_current->offset, m_current->payload});
    for (const Write &w : m_queue)
        out.append({w.offset, w.payload});
    return out;
}
