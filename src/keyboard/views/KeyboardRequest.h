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
    // Sends to the keyboard connected now.
    bool send(const QByteArray &packet, Completion completion, int timeoutMs = defaultTimeoutMs);
    bool isWaiting() const { return bool(m_completion); }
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
    // The line answers are owed on, held while they may come.
    std::shared_ptr<DeviceLine> m_owedOn;
};
