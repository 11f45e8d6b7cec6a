#pragma once

#include "device/DeviceLine.h"
#include "platform/Scheduler.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

class DeviceHub;
class PavlinKBDevice;

// Reply status byte of the QuessaMouse.
enum class MouseStatus : quint8 { busy = 0xA0, success = 0xA1, failure = 0xA2, unsupported = 0xA3 };
// Kinds of the reports the mouse sends on its own.
enum class MouseNTFType : quint8 { dpi = 0x01, battery = 0x03, button = 0x04, rfConnectState = 0x06 };
// Button codes of the mouse.
enum class MouseButtonID : quint8 {
    na = 0x00,
    left = 0x01,
    right = 0x02,
    middle = 0x03,
    back = 0x04,
    forward = 0x05,
    scrollUp = 0x10,
    scrollDown = 0x11,
    dpiLoopUp = 0x14,
};

std::optional<MouseStatus> mouseStatusOf(quint8 byte);
std::optional<MouseNTFType> mouseNotificationOf(quint8 byte);
bool isMouseButtonCode(quint8 code);
QString mouseStatusName(std::optional<MouseStatus> status);
QString mouseNotificationName(MouseNTFType kind);

// How one request ended, handed to its own completion: the payload (or the
// whole reply from its status byte on, for a raw request), the status of
// the reply that ended it (none after a time-out, a missing device or a
// cancel) and whether it ended without a usable reply. A request that
// reached the mouse and was never answered (`reachedMouse` and timed out)
// has an unknown outcome: the mouse may have carried it out.
struct QuessaMouseReply {
    QByteArray payload;
    std::optional<MouseStatus> status;
    bool timedOut = true;
    bool reachedMouse = false;
    // The mouse it was asked of had gone (and had not come back) by its
    // turn: nothing was sent, the device was disconnected.
    bool mouseGone = false;
    bool succeeded() const { return !timedOut && status == MouseStatus::success; }
    bool outcomeUnknown() const { return timedOut && reachedMouse; }
    // How a request that ended with its mouse gone is told (a string-table
    // key): not a refusal, and not the mouse's silence.
    static QString mouseGoneText() { return QStringLiteral("设备已断开"); }
};

// One exchange with the mouse over its feature reports: the packet is
// written as feature report 0 (report id 00, then the 64 packet bytes), the
// answer is read back as feature report 0 and its id byte dropped, so the
// mouse sees and answers exactly the 64 packet bytes. Only the bootloader's
// erase packet waits 0.3 s before the read; a busy answer (A0) is read
// again up to 10 times, 0.1 s apart. Every write and read goes through the
// device's feature line, so the GUI thread never waits for the mouse; the
// waits run on the scheduler. The caller hears the answer (or nothing) at
// most once, and `heard` at each busy answer (the mouse is there, the
// sending goes on); a mouse that never answers a read is never heard, and
// the caller's time-out ends the wait. A new exchange makes the steps still
// due of the one before it void.
class QuessaMouseTransport
{
public:
    static constexpr int reportSize = 64;
    static constexpr int erasePauseMs = 300;
    static constexpr int busyPauseMs = 100;
    static constexpr int busyRereads = 10;

    using Done = std::function<void(std::optional<QByteArray> reply)>;

    void setScheduler(Scheduler *scheduler) { m_scheduler = scheduler; }
    // `report` is at most 64 bytes (a longer one is refused before anything
    // is written and ends with nothing, at once); it is zero-filled to 64.
    void exchange(const std::shared_ptr<PavlinKBDevice> &device, const QByteArray &report, Done done,
                  std::function<void()> heard = {});
    static bool isErasePacket(const QByteArray &report64);

private:
    struct Run {
        std::weak_ptr<PavlinKBDevice> device;
        quint64 number = 0;
        Done done;
        std::function<void()> heard;
    };
    void readBack(std::shared_ptr<const Run> run, int busyCount);
    void answered(std::shared_ptr<const Run> run, const QByteArray &read, int busyCount);
    bool current(const Run &run) const { return run.number == *m_run; }
    Scheduler *scheduler() const { return m_scheduler ? m_scheduler : Scheduler::instance(); }
    Scheduler *m_scheduler = nullptr;
    // Shared with the steps in flight: a step that finds it gone (the
    // engine was destroyed) or moved on (a newer exchange) does nothing.
    std::shared_ptr<quint64> m_run = std::make_shared<quint64>(0);
};

// The one command engine of the QuessaMouse. Every command (settings, key
// mappings, macros, the bootloader update) is a 64-byte packet
// `00 00 group length type id` + at most 58 payload bytes, queued and sent
// one at a time, each in a turn of the line of the device it goes to
// (DeviceLine: the mouse's on its cable, the dongle's for the mouse behind
// it and the dongle's own queries), held from its first sending through
// its re-sends to its end, so that a request of another family on that
// device waits for it and it for them; its time-out counts from its
// sending. A request that ended unanswered leaves its answer owed on that
// line: an answer the device reports late is dropped there, never taken
// for the next request. The reply is paired with the request in flight, a silent
// request is sent again after 1.2 s while it has re-sends (2 when asked),
// then ends as timed out. Every request ends exactly once, in its own
// completion, asynchronously on the GUI thread (never within the call that
// queued it; the one a reply read back ends runs as soon as the engine has
// handled that reply and sent the next request), with its own status: a
// reply (success, failure or unsupported), a time-out, no device, a packet
// too long to send, or a cancel. A busy answer (A0) keeps the request
// waiting for its time-out. A reply answers the request in flight only when
// it names both its command type and its id; any other (another command's,
// or an earlier answer still in the mouse's feature buffer) is logged and
// dropped. A settings write of the kind the buffer already holds is sent
// after a read of another kind, so that an answer left from an earlier
// write is never taken for its own. Input reports
// `81 xx 04 kind ...` go to the notification handler and the observers.
// GUI thread only.
class QuessaMouseDataManager : public QObject
{
    Q_OBJECT
public:
    using Completion = std::function<void(const QuessaMouseReply &)>;
    using NotificationHandler = std::function<void(MouseNTFType, const QByteArray &)>;

    static constexpr int requestTimeoutMs = 1200;
    static constexpr int maxRetryCount = 2;
    static constexpr int packetSize = 64;
    static constexpr int headerSize = 6;
    static constexpr int maxPayloadSize = 58;
    // How long after its request's end an answer may still come.
    static constexpr int lateAnswerMs = 5000;

    explicit QuessaMouseDataManager(QObject *parent = nullptr);
    ~QuessaMouseDataManager() override;
    // Each mouse (on its cable, through its dongle, or in its bootloader)
    // has an engine of its own, the hub's child with its scheduler: its own
    // queue, re-sends, time-outs and answer buffer, so that a silent mouse
    // never holds back another and no mouse's answer ends another's
    // request. The hub's QuessaMouse input reports go to the engine of the
    // mouse that sent them.
    //
    // The engine of the mouse commands go to now in `hub` (null: the
    // program's hub; see shownDevice()); null when there is no hub.
    static QuessaMouseDataManager *of(DeviceHub *hub = nullptr);
    // The engine of `device`, made on first use. An engine whose mouse has
    // left is found again by that mouse alone: the same mouse plugged back
    // (the same product and serial number, or without one the same product
    // on the same path, when no other engine whose mouse left knows such a
    // mouse too), or the bootloader it restarts into while its update runs,
    // keeps its engine and what hangs on it. A mouse that cannot be told
    // apart from another gone gets an engine (and a store) of its own, never
    // what another mouse left. An engine that never had a mouse serves the
    // first asked for.
    static QuessaMouseDataManager *of(DeviceHub *hub, const std::shared_ptr<PavlinKBDevice> &device);
    // The engine of the mouse whose device id is `deviceId` (none present:
    // the one of the mouse shown).
    static QuessaMouseDataManager *ofDeviceId(DeviceHub *hub, qint32 deviceId);
    // The device object the hub's QuessaMouse commands go to now: the
    // hub's connected keyboard-class object when it is a QuessaMouse or its
    // dongle (or a bootloader) still present, else the object of a family
    // entry (the shown kind's, else the mouse's, else the dongle's); null
    // when none.
    static std::shared_ptr<PavlinKBDevice> shownDevice(DeviceHub *hub);

    // The hub whose QuessaMouse device object the engine writes through
    // (none: DeviceHub::shared()).
    void setHub(DeviceHub *hub);
    DeviceHub *hub() const;
    void setScheduler(Scheduler *scheduler);
    // The device object this engine's commands go to: its own mouse while
    // present; once it has left, that mouse back or the bootloader it
    // restarts into (the hub's shown device first, then the family's, that
    // no other engine serves), never another mouse beside; null when none
    // (and for an engine that never had a mouse). A request asked without
    // one ends at its turn unless its mouse is back by then.
    std::shared_ptr<PavlinKBDevice> device() const;
    // Whether this engine's own mouse is `device`, still present.
    bool serves(const std::shared_ptr<PavlinKBDevice> &device) const;
    // Set while this engine's mouse restarts into its bootloader and back
    // (its firmware update): the bootloader of its kind and the mouse back
    // arriving then with no engine of its own are taken for it; another
    // mouse (its own serial number or path) never is.
    void setAwaitingRestart(bool awaiting) { m_awaitsRestart = awaiting; }

    // The packet of `header` (6 bytes) and `payload`: byte 3 becomes the
    // payload length (at most 58) unless the payload is empty or the
    // command id is 0x83, which keep the header's declared length.
    static QByteArray buildPacket(const QByteArray &header, const QByteArray &payload);
    void sendCommand(const QByteArray &header, const QByteArray &payload, bool retry, bool returnsRawResponse,
                     Completion completion);
    // The lower entry: the packet as it stands (zero-filled to 64).
    void enqueue(const QByteArray &packet, bool retry, bool returnsRawResponse, Completion completion);
    // Ends the request in flight and every queued one (in that order),
    // each with empty data and as timed out (the one in flight, once sent,
    // with its outcome unknown); one whose mouse has gone, as its mouse gone.
    void cancelAllRequests();
    // An input report (81 xx then the reply or report) or a reply read back.
    void receiveReport(const QByteArray &report);

    QUuid addNotificationObserver(NotificationHandler observer);
    void removeNotificationObserver(const QUuid &id);
    NotificationHandler notificationHandler;
    // Sees the payload of every status reply that is not delivered raw.
    std::function<void(const QByteArray &)> handlerData;

    std::optional<MouseStatus> currentResponseStatus() const { return m_currentStatus; }
    bool lastResponseTimedOut() const { return m_lastTimedOut; }
    QStringList recentCommandLog() const;
    bool verifyDataSizeIncludesAddress = false;
    bool isIdle() const { return !m_inFlight && m_queue.isEmpty(); }
    // The name its mouse's own stored choices are kept under: its product
    // and serial number, the identity that finds this engine again; empty
    // for a mouse without a serial number (or no mouse yet), whose choices
    // stay under the keys shared by such mice.
    QString storageOwner() const;
    int queuedCount() const { return int(m_queue.size()) + (m_inFlight ? 1 : 0); }
    // How many requests have ended with their mouse gone so far: a chain of
    // requests that failed with this count moved since it began lost its
    // mouse on the way (what it did not send was never refused).
    quint64 goneCount() const { return m_goneCount; }

    // --- Typed requests --------------------------------------------------------
    using StagePair = std::pair<quint16, quint16>;
    static QByteArray dpiStagePayload(quint8 profile, const QList<StagePair> &stages);
    void writeDPIStages(quint8 profile, const QList<StagePair> &stages, bool retry, Completion completion);
    // Read without re-sends; a 1-2 byte answer that starts with the profile
    // (an echo of the request) is read once more with declared length 5.
    void readButtonMapping(quint8 profile, quint8 button, Completion completion);
    void readMacroInfo(quint16 macroId, bool retry, Completion completion);
    void deleteMacro(quint16 macroId, bool retry, Completion completion);
    void readMacroIDList(quint16 firstId, bool retry, Completion completion);
    void readMacroName(quint16 macroId, bool retry, Completion completion);
    // The name as UTF-16 units, low byte first, at most 54 bytes, cut where
    // a character ends.
    static QByteArray macroNamePayload(quint16 macroId, const QString &name);
    void writeMacroName(quint16 macroId, const QString &name, bool retry, Completion completion);

private:
    struct Request {
        QByteArray bytes;
        quint8 commandType = 0;
        quint8 commandID = 0;
        int retryLeft = 0;
        bool returnsRawResponse = false;
        Completion completion;
        // The read sent before a write of the kind the mouse's answer buffer
        // holds (see processQueue()); it ends nobody.
        bool separator = false;
        // The mouse it was asked of (the one commands went to then), else
        // the one its first sending went to: every sending goes to that
        // mouse alone, whichever is shown by then (another mouse never
        // answers for it).
        std::weak_ptr<PavlinKBDevice> target;
        bool pinned = false;
        // Written to its mouse at least once.
        bool sent = false;
        // Ended without a mouse to go to.
        bool mouseGone = false;
        // Its turn on its device's line, asked when it comes first and
        // held to its end.
        std::shared_ptr<DeviceLine> line = {};
        DeviceLine::Turn turn = 0;
        quint64 serial = 0;
    };
    // A settings write (group 0, its id without the read bit): sent with
    // re-sends, its answer carries nothing but its kind.
    static bool isSettingsWrite(const Request &r);
    void processQueue();
    // The request in flight waits for its turn on its device's line, then
    // is sent.
    void takeTurn();
    // Its turn ends (or it leaves the line unstarted); unanswered once
    // sent, its answer is owed there.
    void endTurn(const Request &r, bool unanswered);
    void transmitInFlight();
    void onTimeout();
    void finishInFlight(const QByteArray &data, bool timedOut);
    void complete(Completion completion, QuessaMouseReply reply);
    // Runs the completions ended while an answer was handled.
    void runEnded();
    void parseReport(QByteArray report);
    void handleStatusReply(MouseStatus status, const QByteArray &report);
    Scheduler *scheduler() const { return m_scheduler ? m_scheduler : Scheduler::instance(); }

    // Whether its own mouse is still present.
    bool servesAMouse() const;
    // What tells one mouse from another across its arrivals.
    struct Identity {
        quint16 productId = 0;
        QString serialNumber;
        QString path;
    };
    static Identity identityOf(const PavlinKBDevice &device);
    // Whether `arrived` may be the mouse `seen` was.
    static bool sameMouse(const Identity &seen, const Identity &arrived);
    // Whether it served a mouse `identity` may be (surely: one with the
    // same serial number).
    bool knows(const Identity &identity, bool surely = false) const;
    // Whether this engine, its mouse gone (or never had), may take `device`
    // (see of()); `engines` are the hub's.
    bool mayTake(const PavlinKBDevice &device, const QList<QuessaMouseDataManager *> &engines) const;
    void take(const std::shared_ptr<PavlinKBDevice> &device);
    static QList<QuessaMouseDataManager *> enginesOf(DeviceHub *hub);
    // The family's device objects present, the one shownDevice() names
    // first.
    static QList<std::shared_ptr<PavlinKBDevice>> familyDevices(DeviceHub *hub);
    static void routeReport(DeviceHub *hub, const QByteArray &report);

    QPointer<DeviceHub> m_hub;
    Scheduler *m_scheduler = nullptr;
    // The mouse this engine serves (see of()).
    std::weak_ptr<PavlinKBDevice> m_own;
    // Every mouse (and bootloader) it served.
    QList<Identity> m_seen;
    bool m_awaitsRestart = false;
    QuessaMouseTransport m_transport;
    QList<Request> m_queue;
    std::optional<Request> m_inFlight;
    // Counts sendings: an exchange that ends after its request was
    // cancelled or re-sent is not the one waited for.
    quint64 m_sending = 0;
    quint64 m_serials = 0;
    quint64 m_goneCount = 0;
    // The line answers are owed on, held while they may come.
    std::shared_ptr<DeviceLine> m_owedOn;
    // The request's time-out. A request answered within it leaves the timer
    // set and the next one only moves the deadline (m_timeoutDue), so that
    // a run of requests sets no timer per request: when the timer fires
    // before the deadline it is set again for what is left. It is stopped
    // once nothing is in flight.
    SchedulerTimer m_timeout;
    std::optional<qint64> m_timeoutDue; // on the scheduler's clock; none when nothing waits
    qint64 m_timeoutFires = 0;          // when the timer, if set, fires
    void armTimeout();
    void timeoutFired();
    void stopTimeoutWhenIdle();
    // While an answer read back is handled, the completions it ends wait in
    // m_ended and run once it has been handled.
    bool m_answering = false;
    QList<std::pair<Completion, QuessaMouseReply>> m_ended;
    std::optional<MouseStatus> m_currentStatus;
    bool m_lastTimedOut = true;
    // What the mouse's answer buffer was last read to hold (type and id,
    // and the whole answer): a silent mouse leaves it there for the next
    // read-back. When the read sent to replace it went unanswered, the
    // buffer still holds `m_staleAnswer`, which then answers nothing.
    std::optional<std::pair<quint8, quint8>> m_bufferKind;
    QByteArray m_bufferAnswer;
    std::optional<QByteArray> m_staleAnswer;
    // The last key-mapping and macro commands sent (their packet and
    // payload), written out as text only when asked for.
    QList<std::pair<QByteArray, QByteArray>> m_recentCommands;
    QHash<QUuid, NotificationHandler> m_observers;
};
