#pragma once

#include "device/KeyboardTarget.h"
#include "keyboard/TurnQueue.h"
#include "keyboard/views/KeyboardMacroListManager.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class DeviceHub;

// One macro operation of a Pavlin keyboard (a binding, its
// release, a delete), held by the hub so that it outlives the page that
// asked: with `reportsOff` the keyboard's key reports are switched off, the
// operation starts `delayMs` later and the reports come back on (2) once it
// ended; without, it starts at once. It ends exactly once: with the
// operation's end, or failed after `timeoutMs` (a late end then changes
// nothing). The page hears the end while it is there (`context`); a failure
// whose page went is told on the page shown.
//
// One operation at a time: another asked for while one runs waits and
// starts when that one ended, in the order asked; each waits for its turn
// on the keyboard's answer slots (PavlinAnswerTurn), and its time-out
// counts from then. When the hub ends, the
// running operation and those waiting end failed, their pages told. GUI
// thread only.
//
// The key-report switches go to the keyboard the operation was asked for
// (whatever is shown when its turn comes); the operation itself carries it.
class KeyboardMacroRun : public QObject
{
    Q_OBJECT
public:
    using Completion = KeyboardMacroListManager::Completion;
    using Operation = std::function<void(Completion done)>;

    // The run of `hub` (made on first use, a child of it); nullptr without
    // a hub.
    static KeyboardMacroRun *of(DeviceHub *hub);

    // An operation runs or waits.
    bool isRunning() const { return m_queue.isBusy(); }
    // False (nothing done) without a hub.
    bool run(const KeyboardTarget &keyboard, Operation operation, bool reportsOff, int delayMs, int timeoutMs,
             QObject *context, Completion done);

signals:
    // The running operation ended (after its page heard of it).
    void ended();

private:
    explicit KeyboardMacroRun(DeviceHub *hub);
    // The operation's turn came: its watch, then (after the reports went
    // off and `delayMs`) the operation.
    void startInTurn(const KeyboardTarget &keyboard, const Operation &operation, bool reportsOff, int delayMs,
                     int timeoutMs, const TurnQueue::End &end);
    void settle(const KeyboardTarget &keyboard, bool reportsOff);
    static void sendKeyReports(const KeyboardTarget &keyboard, bool on);

    QPointer<DeviceHub> m_hub;
    std::optional<quint64> m_start;
    std::optional<quint64> m_watch;
    // Last: it ends first, telling the pages while the rest is there.
    TurnQueue m_queue;
};
