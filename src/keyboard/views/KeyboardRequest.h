#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <expected>
#include <functional>
#include <memory>
#include <optional>

#include "device/KeyboardTarget.h"
#include "keyboard/TurnQueue.h"
#include "platform/Scheduler.h"

class DeviceHub;
class DeviceLine;

// One request to a Pavlin keyboard that waits for its answer:
// the packet (keyboard header and payload) goes out after the report id
// and mode byte (81 04), and the wait ends exactly once -- with the
// answer's payload when the keyboard acknowledges the command (cmd 3
// naming it), or with the reason when it answers with an error naming it
// (cmd 4), goes away or stays silent for `timeoutMs`. The keyboard's
// reports are read as the backend delivers them, whatever the hub does
// with them. One request at a time; a new one replaces the old one (which
// then hears nothing). A request left unanswered leaves its answer owed on
// its keyboard's line (DeviceLine::owe): should it come late, it answers
// no later request.
//
// A request of the hub's (ofHub) goes out in a turn of its keyboard
// (runInTurn): the keyboard's answer slots and its line (PavlinAnswerTurn),
// so that it is the one request out on that keyboard and its answer is its
// own.
class KeyboardRequest : public QObject
{
    Q_OBJECT
public:
    using Result = std::expected<QByteArray, QString>;
    using Completion = std::function<void(const Result &)>;
    static constexpr int defaultTimeoutMs = 3000;
    // How long after its time-out a request's answer may still come.
    static constexpr int lateAnswerMs = 5000;

    explicit KeyboardRequest(DeviceHub *hub, QObject *parent = nullptr);
    ~KeyboardRequest() override;

    // The request of `hub` named `name`, made on first use and owned by the
    // hub: a write sent through it belongs to the keyboard and runs to its
    // end whatever becomes of the page that sent it. Null without a hub.
    static KeyboardRequest *ofHub(DeviceHub *hub, const QString &name);

    // Sends to `keyboard` (taken by the step that asks). False, and the
    // completion is never called, when that keyboard has gone or was never
    // there.
    bool send(const KeyboardTarget &keyboard, const QByteArray &packet, Completion completion,
              int timeoutMs = defaultTimeoutMs);
    // `start` run in a turn of `keyboard`'s answer slots and line
    // (PavlinAnswerTurn): what is out on that keyboard, of any family, ends
    // first, and whatever is asked meanwhile waits for the `end` handed to
    // `start` (which sends through this request, and may send its
    // follow-ups in the same turn). The request is waiting from now until
    // that end, and `ended` is emitted once more then. Each ask is numbered,
    // from 1 in the order asked (`start` hears its own). `finished` hears
    // how the turn ended, also when it never began (the keyboard gone
    // while it waited).
    using TurnStart = std::function<void(quint64 ask, const TurnQueue::End &end)>;
    using TurnFinished = std::function<void(bool ok, const QString &error)>;
    void runInTurn(const KeyboardTarget &keyboard, TurnStart start, TurnFinished finished = {});
    // The number of the last ask of runInTurn (0: none yet).
    quint64 lastAsked() const { return m_asked; }
    // A request out, or asked in a turn that has not ended.
    bool isWaiting() const { return bool(m_completion) || m_turnsOpen > 0; }
    // Ends the wait without calling the completion.
    void cancel();

signals:
    // The wait ended with its completion called (answered, refused, gone or
    // silent); a request sent from that completion is waiting by then.
    void ended();

private:
    void finish(const Result &result);
    // The request out timed out: its answer is owed on its keyboard's line.
    void oweLateAnswer();
    static bool isRead(quint8 cmd);

    void handleReport(qint32 id, const QByteArray &report);

    QPointer<DeviceHub> m_hub;
    qint32 m_deviceId = -1;
    quint8 m_cmd = 0;
    // Where a read reads from (its answer names it); none for a write.
    std::optional<quint32> m_readAt;
    QList<QMetaObject::Connection> m_connections;
    Completion m_completion;
    std::optional<Scheduler::TaskId> m_timer;
    // Asks of runInTurn so far, and those whose turn has not ended.
    quint64 m_asked = 0;
    int m_turnsOpen = 0;
    // The line answers are owed on, held while they may come.
    std::shared_ptr<DeviceLine> m_owedOn;
};

// Switches the key reports of `keyboard` to `state` (0 off; 1, or 2 as the
// function pages ask, on) as one of the hub's requests, in a turn of that
// keyboard (KeyboardRequest::runInTurn): it goes out once what is out on
// the keyboard has ended, and its turn ends with its acknowledgement (or
// its error answer, the keyboard's loss or silence). False, nothing asked,
// without that keyboard. `done` hears how the turn ended.
bool switchKeyReportsInTurn(DeviceHub *hub, const KeyboardTarget &keyboard, quint8 state,
                            KeyboardRequest::TurnFinished done = {});
