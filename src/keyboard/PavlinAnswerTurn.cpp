/*
 * Wraps an operation's start so that it waits first for the hub's slot queue, then for its
 * keyboard's line. inTurn() only builds the wrapper; nothing is queued until the returned Start is
 * called. An operation that ran has its outcome told before its turns are given back.
 */
#include "keyboard/PavlinAnswerTurn.h"

#include "device/ChunkedTransfer.h"
#include "device/DeviceHub.h"
#include "device/DeviceLine.h"

#include <QPointer>

#include <memory>
#include <optional>

PavlinAnswerTurn::PavlinAnswerTurn(DeviceHub *hub) : QObject(hub), m_turns(QString()) {}

PavlinAnswerTurn *PavlinAnswerTurn::of(DeviceHub *hub)
{
    return TurnQueue::childOf<PavlinAnswerTurn>(hub, QStringLiteral("pavlinAnswerTurn"),
                                                [hub] { return new PavlinAnswerTurn(hub); });
}

TurnQueue::Start PavlinAnswerTurn::inTurn(DeviceHub *hub, const KeyboardTarget &keyboard, QObject *context,
                                          TurnQueue::Start start)
{
    // The wrapper may run long after this call, so hub and context are held weakly and checked
    // again at each stage.
    const QPointer<DeviceHub> h(hub);
    const QPointer<QObject> owner(context);
    return [h, keyboard, owner, start = std::move(start)](TurnQueue::End end) {
        PavlinAnswerTurn *turns = of(h);
        if (!turns)
            return start(end);
        turns->m_turns.run({.start = [h, keyboard, owner, start, end](TurnQueue::End giveBack) {
            if (!owner) {
                // This runs inside TurnQueue::next(), whose loop starts the next operation only
                // after this function returns, so the failure below is still told first.
                giveBack(true, {});
                return end(false, ChunkedTransfer::noDeviceText());
            }
            if (!h || !keyboard.isTaken()) {
                // The operation's end is told first; then the turn goes to
                // whoever asked for it next.
                return start([end, giveBack](bool ok, const QString &error) {
                    end(ok, error);
                    giveBack(true, {});
                });
            }
            // Within the slots' turn, the keyboard's line: held by whoever
            // sends on it until the operation ends.
            const std::shared_ptr<DeviceLine> line = h->line(keyboard.deviceId());
            // Filled once the line grants its turn, and shared so that endBoth, built beforehand,
            // can give that same turn back.
            const auto out = std::make_shared<std::optional<DeviceLine::Turn>>();
            // Shared by the copies of endBoth, so a repeated end neither tells the caller twice
            // nor returns the line's turn twice.
            const auto ended = std::make_shared<bool>(false);
            const TurnQueue::End endBoth = [end, giveBack, line, out, ended](bool ok, const QString &error) {
                if (*ended)
                    return;
                *ended = true;
                end(ok, error);
                if (*out)
                    line->end(**out);
                // The slot goes back last, so the next operation finds this one's line turn
                // already returned.
                giveBack(true, {});
            };
            line->ask(DataManagerFamily::PavlinKB, [owner, start, endBoth, out](DeviceLine::Turn turn) {
                *out = turn;
                // The context can vanish while the line is awaited, so the earlier check is not
                // enough.
                if (!owner)
                    return endBoth(false, ChunkedTransfer::noDeviceText());
                start(endBoth);
            });
        }});
    };
}
