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
