#include "keyboard/PavlinAnswerTurn.h"

#include "device/ChunkedTransfer.h"
#include "device/DeviceHub.h"

#include <QPointer>

PavlinAnswerTurn::PavlinAnswerTurn(DeviceHub *hub) : QObject(hub), m_turns(QString()) {}

PavlinAnswerTurn *PavlinAnswerTurn::of(DeviceHub *hub)
{
    return TurnQueue::childOf<PavlinAnswerTurn>(hub, QStringLiteral("pavlinAnswerTurn"),
                                                [hub] { return new PavlinAnswerTurn(hub); });
}

quint64 PavlinAnswerTurn::take(QObject *context, std::function<void()> start)
{
    QPointer<PavlinAnswerTurn> self(this);
    const QPointer<QObject> owner(context);
    return m_turns.run({.start = [self, owner, start = std::move(start)](TurnQueue::End end) {
        if (!owner || !self)
            return end(true, {}); // its owner went: nothing to start
        self->m_holder = self->m_turns.running();
        self->m_giveBack = end;
        if (start)
            start();
    }});
}

void PavlinAnswerTurn::giveBack(quint64 ticket)
{
    if (m_holder == ticket) {
        m_holder.reset();
        const TurnQueue::End end = std::exchange(m_giveBack, nullptr);
        if (end)
            end(true, {});
        return;
    }
    m_turns.withdraw(ticket);
}

TurnQueue::Start PavlinAnswerTurn::inTurn(DeviceHub *hub, QObject *context, TurnQueue::Start start)
{
    const QPointer<DeviceHub> h(hub);
    const QPointer<QObject> owner(context);
    return [h, owner, start = std::move(start)](TurnQueue::End end) {
        PavlinAnswerTurn *turns = of(h);
        if (!turns)
            return start(end);
        turns->m_turns.run({.start = [owner, start, end](TurnQueue::End giveBack) {
            if (!owner) {
                giveBack(true, {});
                return end(false, ChunkedTransfer::noDeviceText());
            }
            // The operation's end is told first; then the turn goes to
            // whoever asked for it next.
            start([end, giveBack](bool ok, const QString &error) {
                end(ok, error);
                giveBack(true, {});
            });
        }});
    };
}
