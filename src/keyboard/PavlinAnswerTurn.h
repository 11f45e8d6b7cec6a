#pragma once

#include "keyboard/TurnQueue.h"

#include <QObject>

class DeviceHub;

// The turns on the Pavlin keyboard's answer slots of one device hub. Each
// owner that talks to the keyboard (the profile writes, the macro
// operations, the per-key colour write, the version reads and the firmware
// update) runs its operation in a turn and gives it back once the operation
// ended: a turn starts at once when none is held, else when the turns
// before it were given back, in the order asked (a TurnQueue of turns). So
// two operations never take each other's answers; each still ends and is
// told on its own. GUI thread only.
class PavlinAnswerTurn : public QObject
{
    Q_OBJECT
public:
    // The turns of `hub` (made on first use, a child of it); null without a hub.
    static PavlinAnswerTurn *of(DeviceHub *hub);

    // `start` run in a turn of `hub`'s answer slots (at once without a
    // hub): the `end` it is handed ends the operation, then gives the turn
    // back. Not run once `context` is gone: it ends failed then, and the
    // turn goes on.
    static TurnQueue::Start inTurn(DeviceHub *hub, QObject *context, TurnQueue::Start start);

private:
    explicit PavlinAnswerTurn(DeviceHub *hub);

    TurnQueue m_turns;
};
