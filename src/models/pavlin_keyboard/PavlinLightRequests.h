#pragma once

#include "device/ChunkedTransfer.h"
#include "device/KeyboardTarget.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>

#include <functional>

class DeviceHub;
class PavlinKeyboardChannel;

// The light tab's requests (the per-key flag writes, the effect view's
// light packets), one after another over one channel, each in its turn on
// the keyboard's answer slots (PavlinAnswerTurn): the profile writes, the
// macro operations and the per-key colour write never take their answers,
// nor they theirs. One per device hub, owned by it: a request the tab
// asked for runs to its end when the tab is gone, and the profile page's
// read of the keyboard waits for them (`idle`). Each request ends once:
// acknowledged, an error reply, the keyboard's removal or the channel's
// time-out. Each goes to the keyboard it was asked for (whatever is shown
// when its turn comes), or fails as that keyboard's loss once it has gone.
// GUI thread only.
class PavlinLightRequests : public QObject
{
    Q_OBJECT
public:
    // The requests of `hub` (made on first use, a child of it).
    static PavlinLightRequests *of(DeviceHub *hub);
    PavlinLightRequests(DeviceHub *hub, QObject *parent);

    bool hasKeyboard() const;
    // A request is out or waiting.
    bool isBusy() const { return m_pending > 0; }

    // A packet for `keyboard`. False, and nothing queued, when that keyboard
    // is not there.
    bool request(const KeyboardTarget &keyboard, const QByteArray &packet, ChunkedTransfer::WriteCompletion done);
    // Whether `keyboard` holds what the profile write `packet` (a keyboard
    // header, offset and length, then its bytes) carries: those bytes of
    // its profile read back, in a turn of its own. `done` hears true when
    // they are the packet's, false when they are not or the read failed.
    void holds(const KeyboardTarget &keyboard, const QByteArray &packet, std::function<void(bool)> done);

signals:
    // The last request out or waiting ended.
    void idle();

private:
    QPointer<DeviceHub> m_hub;
    PavlinKeyboardChannel *m_channel;
    int m_pending = 0;
};
