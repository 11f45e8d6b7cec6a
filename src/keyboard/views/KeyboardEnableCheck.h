#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <expected>
#include <functional>
#include <optional>

#include "kit/KOpenConfigView.h"
#include "platform/Scheduler.h"

class HIDManager;
class QWidget;

// One request to the connected Pavlin keyboard that waits for its answer:
// the packet (keyboard header and payload) goes out after the report id
// and mode byte (81 04), and the wait ends exactly once -- with the
// answer's payload when the keyboard acknowledges the command (cmd 3
// naming it), or with the reason when it answers with an error (cmd 4),
// goes away or stays silent for `timeoutMs`. The keyboard's reports are
// read as the backend delivers them, whatever the hub does with them. One
// request at a time; a new one replaces the old one (which then hears
// nothing).
class KeyboardRequest : public QObject
{
    Q_OBJECT
public:
    using Result = std::expected<QByteArray, QString>;
    using Completion = std::function<void(const Result &)>;
    static constexpr int defaultTimeoutMs = 3000;

    explicit KeyboardRequest(HIDManager *hub, QObject *parent = nullptr);
    ~KeyboardRequest() override;

    // False, and the completion is never called, when no Pavlin keyboard is
    // connected.
    bool send(const QByteArray &packet, Completion completion, int timeoutMs = defaultTimeoutMs);
    bool isWaiting() const { return bool(m_completion); }
    // Ends the wait without calling the completion.
    void cancel();

private:
    void finish(const Result &result);

    void handleReport(qint32 id, const QByteArray &report);

    QPointer<HIDManager> m_hub;
    qint32 m_deviceId = -1;
    quint8 m_cmd = 0;
    QList<QMetaObject::Connection> m_connections;
    Completion m_completion;
    std::optional<Scheduler::TaskId> m_timer;
};

// The check that the keyboard's custom configuration is switched on: after
// a change that needs it, and only when no rebuild of the panel happened in
// the last second, the profile's enable byte (1 byte at offset 36) is read
// 0.9 s later; a 0 puts the keyboard's "open the configuration" overlay
// over the host's window. A failed read is logged ("读取失败: ").
class KeyboardEnableCheck : public QObject
{
    Q_OBJECT
public:
    static constexpr int holdOffMs = 1000;
    static constexpr int readDelayMs = 900;
    static constexpr quint32 enableOffset = 36;

    KeyboardEnableCheck(HIDManager *hub, QWidget *host);

    // The panel was rebuilt: checks are skipped for the next second.
    void holdOff();
    bool canShow() const { return m_canShow; }
    // Schedules a check when allowed (see above).
    void schedule();
    // The overlay shown by the last check, while it is up.
    KKBOpenConfigView *overlay() const { return m_overlay; }

    // The read request of the check (header for 1 byte at offset 36).
    static QByteArray readRequest();

signals:
    // The read ended: the byte, or the error.
    void checked(const std::expected<quint8, QString> &result);

private:
    void read();
    void showOpenConfigOverlay();

    QPointer<HIDManager> m_hub;
    QPointer<QWidget> m_host;
    KeyboardRequest m_request;
    bool m_canShow = false;
    std::optional<Scheduler::TaskId> m_holdOff;
    std::optional<Scheduler::TaskId> m_pendingRead;
    QPointer<KKBOpenConfigView> m_overlay;
};
