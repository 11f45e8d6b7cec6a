#pragma once

#include "keyboard/TurnQueue.h"

#include <QObject>

#include <functional>
#include <optional>

class DeviceHub;

// The turns on the Pavlin keyboard's answer slots of one device hub. Each
// owner that talks to the keyboard (the profile writes, the macro
// operations, the per-key colour write, the version reads and the firmware
// update) takes a turn first and gives it back once its operation ended: a
// turn starts at once when none is held, else when the turns before it
// were given back, in the order asked (a TurnQueue of turns). So two
// operations never take each other's answers; each still ends and is told
// on its own. GUI thread only.
class PavlinAnswerTurn : public QObject
{
    Q_OBJECT
public:
    // The turns of `hub` (made on first use, a child of it); null without a hub.
    static PavlinAnswerTurn *of(DeviceHub *hub);

    // Runs `start` when the turn comes (at once when none is held); the
    // returned ticket gives the turn back, or withdraws it while it waits.
    // `start` is not run once `context` is gone (its turn is then given back).
    quint64 take(QObject *context, std::function<void()> start);
    void giveBack(quint64 ticket);

    // `start` run in a turn of `hub`'s answer slots (at once without a
    // hub): the `end` it is handed ends the operation, then gives the turn
    // back. Not run once `context` is gone: it ends failed then.
    static TurnQueue::Start inTurn(DeviceHub *hub, QObject *context, TurnQueue::Start start);

    bool isHeld() const { return m_turns.running().has_value(); }

private:
    explicit PavlinAnswerTurn(DeviceHub *hub);

    TurnQueue m_turns;
    // What gives the held turn back.
    std::optional<quint64> m_holder;
    TurnQueue::End m_giveBack;
};
