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

#include "platform/Scheduler.h"

#include "device/DeviceType.h"

class GamepadDevice;
class DeviceHub;

// What differs between the families that speak through HidRequestTransport.
struct HidRequestRules {
    // The bytes written before a request's data, for the packet kind the
    // sender names (a family may ignore it and look at the connected kind).
    std::function<QByteArray(quint8 packetKind)> prefix;
    // Where the 16-byte reply header starts in an input report; the payload
    // follows it.
    int replyHeaderAt = 2;
    // Only a reply naming a waiting request's (command, offset) stops the
    // resending and completes it; without this any report stops the
    // resending and a reply falls back to a request of the same command,
    // then to the one request that carried no header.
    bool awaitedRepliesOnly = false;
    // The status a reply's command field carries when the device refused
    // the request it answers (none: the family's replies carry no status);
    // such a reply ends its request with refusedText().
    std::optional<quint16> refusedStatus;
    // What a request given up may still bring is owed on the line of the
    // controller it went to (DeviceHub::owe), once per sending made:
    // given up unanswered at its deadline, or dropped by its sender while
    // still out (it is resent no more then). Such an answer of the
    // controller it was written to (any answer, a refusal too, by its
    // command and offset) stops no resending, no handler
    // sees it and no request takes it. A request of the same command and
    // offset is held, unsent, until those answers have come or lapsed
    // (DeviceLine::afterOwed): its answer and an owed one are alike. A reply
    // a request takes ends what is owed as a controller's waits do; a reply
    // taken by a request written more than once owes the answers of its
    // other sendings, which come behind it.
    bool answersOwed = false;

    // The same chosen by the kind of the device the request goes to (the
    // hub's kindOf() it), also while another device's card is on show; when
    // set, `prefix` is not asked.
    std::function<QByteArray(quint8 packetKind, DeviceType deviceKind)> prefixFor;

    // A prefix chosen by the kind of the device written to from `table` (a
    // kind not in it: no prefix), for prefixFor.
    static std::function<QByteArray(quint8, DeviceType)> prefixByDeviceKind(QList<std::pair<DeviceType, QByteArray>> table);
};

// The request transport of the controllers that frame every request as a
// prefix (report id and packet kind, by the family's rule), then the request
// data, usually a 16-byte request header and its payload, written as one raw
// report to the controller the request is addressed to: its sender takes
// that controller when the step that asks for the request happens, never
// the card shown when it is written. A request addressed to no controller
// sends nothing and ends at once with noDeviceText(). The last packet
// written is resent every 3 s, at most 5 times, to the controller it was
// written to.
//
// A reply is matched, among the requests written to the controller it came
// from, to its request by the command in its header's
// command-parameter field and the offset (with the header at byte 2:
// report bytes 4-5 and 14-17); what else may match is the rules' choice.
// Its payload follows the header (4 bytes for the product-id answer 8, 6
// for 0x20).
//
// Every request ends exactly once: with its reply, or, when a reply was
// expected, with a failure 18 s after its first write (after the fifth
// resend, also when an unrelated report stopped the resends), when a later
// request with the same key replaces it, or when the device goes away. A
// request expecting no reply has no deadline: its sender times it out and
// drop()s it. Everything runs on the GUI thread.
class HidRequestTransport : public QObject
{
    Q_OBJECT
public:
    using Result = std::expected<QByteArray, QString>;
    using Completion = std::function<void(const Result &)>;

    explicit HidRequestTransport(HidRequestRules rules, QObject *parent = nullptr);
    ~HidRequestTransport() override;

    const HidRequestRules &rules() const { return m_rules; }

    // The hub the controllers written to are served by (their lines, what
    // they owe, their kinds); nullptr: the program's hub at the time.
    void setHub(DeviceHub *hub);

    // Sends `data` as packet kind `kind` to controller `to`, whoever is
    // shown; when `to` is null or has gone nothing is written and the
    // request ends at once with noDeviceText(). Returns a ticket for drop().
    quint64 sendTo(const std::shared_ptr<GamepadDevice> &to, const QByteArray &data, quint8 kind,
                   bool expectsResponse, Completion completion);
    // Writes `data` as packet kind `kind` once to `to`: no reply is
    // awaited, nothing is resent and the resending of a waiting request
    // goes on (a command on which the controller restarts). False when it
    // could not be written (`to` null or gone included).
    bool sendOnce(const QByteArray &data, quint8 kind, const std::shared_ptr<GamepadDevice> &to);
    // Ends the request of `ticket` without calling its completion.
    void drop(quint64 ticket);
    // Ends every request with `reason` (the device went away).
    void failAll(const QString &reason);
    bool isWaiting() const { return !m_pending.isEmpty(); }
    // Whether the request of `ticket` is held, unsent, for answers its
    // controller still owes (HidRequestRules::answersOwed).
    bool isHeld(quint64 ticket) const;
    // The header of the reply whose completion runs now (read answers say
    // in its length field how many payload bytes are theirs).
    const QByteArray &replyHeader() const { return m_replyHeader; }

    // One input report of the device, as the hub delivers it.
    void handleInputReport(const QByteArray &report);

    // When set, sees the payload of every reply holding a whole header before
    // any completion.
    std::function<void(const QByteArray &payload)> handlerData;

signals:
    // The request of `ticket`, held until now, was written: its answer is
    // awaited from here.
    void heldSent(quint64 ticket);

public:
    static constexpr int retryIntervalMs = 3000;
    static constexpr int maxRetryCount = 5;
    // A request still unanswered this long after its first write fails.
    static constexpr int answerDeadlineMs = retryIntervalMs * (maxRetryCount + 1);
    static constexpr int replyHeaderSize = 16;
    // How long the answers of a request given up stay owed (answersOwed).
    static constexpr int answersOwedForMs = 10000;

    static QString noAnswerText() { return QStringLiteral("设备无响应"); }
    static QString noDeviceText() { return QStringLiteral("设备未连接"); }
    static QString deviceLostText() { return QStringLiteral("设备已断开"); }
    static QString supersededText() { return QStringLiteral("请求已被新的请求取代"); }
    static QString refusedText() { return QStringLiteral("设备返回错误"); }

    // Request key: the header's command and offset; none for data of other
    // lengths than 1 or 16 and more.
    struct Key {
        quint16 cmd = 0;
        quint32 offset = 0;
        friend bool operator==(const Key &, const Key &) = default;
    };
    static std::optional<Key> requestKey(const QByteArray &data);
    // As sendTo(), expecting a reply, for a request whose data carries no
    // header: the reply naming `awaited` answers it.
    quint64 sendAwaiting(const QByteArray &data, quint8 kind, Key awaited, Completion completion,
                         const std::shared_ptr<GamepadDevice> &to);

    // The hub it writes through (the one set, else the program's).
    DeviceHub *hub() const;

private:
    struct Pending {
        quint64 ticket = 0;
        std::optional<Key> key;
        Completion completion;
        Scheduler::TaskId deadline = 0;
        // The controller it was written to (0: not known).
        qint32 deviceId = 0;
        // How many times it was written (the first write and the resends).
        int sendings = 0;
        // Held, unsent, for answers its controller owes (answersOwed).
        bool held = false;
    };
    quint64 sendKeyed(const QByteArray &data, quint8 kind, bool expectsResponse, Completion completion,
                      std::optional<Key> key, const std::shared_ptr<GamepadDevice> &to);
    // Writes `entry` for the first time (held until now: fails when its
    // controller has gone).
    void writeFirst(const std::shared_ptr<Pending> &entry, const QByteArray &packet, bool expectsResponse,
                    const std::shared_ptr<GamepadDevice> &device);
    // `data` behind its prefix, as framed for `to`.
    QByteArray framed(const QByteArray &data, quint8 kind, const std::shared_ptr<GamepadDevice> &to) const;

    // Writes to `to`; false when it is null or gone.
    bool write(const QByteArray &packet, const std::shared_ptr<GamepadDevice> &to);
    void scheduleRetry();
    void retrySend();
    void finish(qsizetype index, const Result &result);
    // Ends the request at `index`, given up while still out, with
    // `result`: under the rules' answersOwed its answers are owed and its
    // packet is resent no more.
    void giveUp(qsizetype index, const Result &result);
    // Notes `answers` answers of the request `p` as owed on its device's line.
    void oweAnswers(DeviceHub &h, const Pending &p, int answers) const;
    void watchHub();

    HidRequestRules m_rules;
    QPointer<DeviceHub> m_hub;
    QPointer<DeviceHub> m_watched;
    QMetaObject::Connection m_lostConnection;
    QList<std::shared_ptr<Pending>> m_pending;
    quint64 m_nextTicket = 1;
    SchedulerTimer m_retryTimer;
    QByteArray m_retryData;
    QByteArray m_replyHeader;
    int m_retryCount = 0;
    // The request whose packet m_retryData is.
    quint64 m_retryTicket = 0;
    std::weak_ptr<GamepadDevice> m_device;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
