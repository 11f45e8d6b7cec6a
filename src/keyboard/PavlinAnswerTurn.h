#pragma once

#include "device/KeyboardTarget.h"
#include "keyboard/TurnQueue.h"

#include <QObject>

class DeviceHub;

// The turns of the Pavlin keyboards' operations. Each owner that talks to a
// keyboard (the profile writes, the macro operations, the per-key colour
// write, the key saves, the version reads and the firmware update) runs its
// operation in a turn and gives it back once the operation ended. A turn is
// first one of the hub's answer slots (shared by every Pavlin keyboard: a
// TurnQueue of turns, in the order asked), then, within it, one of its
// keyboard's line (DeviceLine, shared with every other family speaking to
// that device), so that what another family has out on the device is
// answered before the operation starts, and what it asks meanwhile waits
// for the operation's end. So two operations never take each other's
// answers; each still ends and is told on its own. GUI thread only.
class PavlinAnswerTurn : public QObject
{
    Q_OBJECT
public:
    // The turns of `hub` (made on first use, a child of it); null without a hub.
    static PavlinAnswerTurn *of(DeviceHub *hub);

    // `start` run in a turn of `hub`'s answer slots and of `keyboard`'s line
    // (at once without a hub; on the slots alone for a keyboard never
    // taken): the `end` it is handed ends the operation, then gives both
    // turns back. Not run once `context` is gone: it ends failed then, and
    // the turns go on.
    static TurnQueue::Start inTurn(DeviceHub *hub, const KeyboardTarget &keyboard, QObject *context,
                                   TurnQueue::Start start);

private:
    explicit PavlinAnswerTurn(DeviceHub *hub);

    TurnQueue m_turns;
};
