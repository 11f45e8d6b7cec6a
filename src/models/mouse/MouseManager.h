#pragma once

#include "models/mouse/MouseRecords.h"

#include "device/DeviceLine.h"

#include "platform/Scheduler.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>

#include <deque>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class DeviceHub;
class MouseDevice;

// The one object through which the program talks to the Pavlin Mirel mouse,
// wired (0x5205) or behind its receiver (0x5206).
//
// Requests go out one at a time, in the order they were made, each in a
// turn of its mouse's line (DeviceLine: the wired mouse's, or the
// receiver's for the mouse behind it and the receiver's own requests), so
// a request of another family on that device waits for it and it for them;
// its time-out counts from its sending. Each ends
// exactly once in its completion: with the answer that names its kind,
// group and command with the matching answer access (0x11 for a read,
// 0x14 for a write), with an error when the answer is shorter than its
// kind needs, when no answer came within answerTimeoutMs, when the mouse
// left, or at once when no mouse is connected or the request is refused by
// the packet builder. Every answer, asked for or not, is also announced by
// the typed signal of its kind. A setting write left unanswered may have
// been carried out: the setting is read back from that mouse, first in
// line, and the write ends as the mouse holds it (taken, "not taken", or
// "no answer" when that read goes unanswered too: the value is unknown);
// the read's answer (access 0x11) is never the write's late one (0x14).
// A write's answer that comes after its time-out is never taken for a
// later request, of this family or another on the line: the write leaves
// it owed on its mouse's line (DeviceLine::owe), whose hub drops it. The
// mouse answers in order, so while it owes answers to writes that timed
// out, the first answers of their kinds are theirs, and once it answers a
// later request (the read back) it owes none. Receiver notices bring
// the wireless mouse
// on and off the carousel, its card carrying the receiver's own object (a
// wired mouse keeps its card beside it); the receiver's own requests (its
// version, the mouse's activity) go to the receiver whatever mouse the hub's
// slot holds. Everything runs on the GUI thread.
class MouseManager : public QObject
{
    Q_OBJECT
public:
    template <typename T>
    using Result = std::expected<T, QString>;
    template <typename T>
    using Done = std::function<void(const Result<T> &)>;

    // How a request's answer is recognised: kind, group, command, the
    // answer's access byte and the fewest payload bytes it must carry.
    struct Answer {
        quint8 kind = 0;
        quint8 group = 0;
        quint8 command = 0;
        quint8 access = 0;
        int minPayload = 0;
    };

    static constexpr int answerTimeoutMs = 1000;
    // How long after its time-out a request's answer may still come.
    static constexpr int lateAnswerMs = 5000;
    static constexpr int activityCheckDelayMs = 100;
    static constexpr int offlineSilenceMs = 1500;
    static constexpr int nameUnits = 16;

    static MouseManager &shared();
    explicit MouseManager(QObject *parent = nullptr);
    ~MouseManager() override;

    // Takes the hub's mouse reports and follows its connections.
    void attach(DeviceHub *hub);
    DeviceHub *hub() const;
    // Whether the mouse addressed now (or its receiver) is there to write to.
    bool hasMouse() const;

    // The mouse a request made now goes to: the one addressed() names
    // while it runs, inside the completion of a request the mouse that
    // answered it, else the mouse of the card shown (the hub's slot). A
    // request keeps its mouse while it waits, whatever card is shown then.
    std::shared_ptr<MouseDevice> addressed() const;
    // Runs `f` with every request it makes going to `mouse` (an operation
    // of several steps keeps the mouse it started on).
    void addressing(const std::shared_ptr<MouseDevice> &mouse, const std::function<void()> &f);
    // Each mouse's own link: a receiver's object carries the mouse behind
    // it (wireless), any other mouse is on its cable.
    static ConnectionType connectionOf(const MouseDevice *mouse);
    // The link of the mouse addressed now: it decides the framing of what
    // is built for it (units per macro packet, keys per table read).
    ConnectionType connectionType() const { return connectionOf(addressed().get()); }
    // The mouse's edition code, as readMouseType() delivered it.
    int deviceType = 0;

    // --- Requests -------------------------------------------------------------
    // The generic request: `packet` goes out when its turn comes; `done`
    // hears the answer's payload or the failure.
    void request(const QByteArray &packet, Answer answer, Done<QByteArray> done);
    // Packets that take no answer (a macro write), sent `gapMs` apart when
    // their turn comes; the queue holds every other request until `gapMs`
    // after the last one. `done` hears success, or the failure when the
    // mouse was gone as a packet was due (the rest is then not sent).
    void sendPaced(const QList<QByteArray> &packets, int gapMs, Done<QByteArray> done);
    // Runs `then` once every request asked for before it (and the reads
    // back they lead to) has ended.
    void afterRequests(std::function<void()> then);
    // Runs `f` with the requests it makes going first in line (a read back
    // of the request that just ended, before whatever waits).
    void firstInLine(const std::function<void()> &f);
    // A catalogue request; refused at once when the builder refuses it.
    void request(const RequestType &type, Answer answer, Done<QByteArray> done);
    // The answer a catalogue request is recognised by.
    static Answer answerFor(const QByteArray &packet, int minPayload = 0);

    void readReceiverVersion(Done<QString> done);
    void readMouseVersion(Done<QString> done);
    void readActivity(Done<bool> done);
    void readMouseType(Done<quint8> done);
    void readDPI(Done<DPIConfig> done);
    // One sensor axis's six levels (0 X, 1 Y): axis, enable mask, values.
    // An answer for the other axis is not taken for this one.
    void readXYAxisDPI(quint8 axis, Done<XYAxisDPIConfig> done);
    // Writes one axis's levels: 01 06 28 04, axis, mask, six LE16 values.
    void writeXYAxisDPI(const XYAxisDPIConfig &levels, Done<bool> done);
    // After a setting write left unanswered: the value the mouse was read
    // back to hold, or nothing when that read went unanswered too (the
    // value is unknown). Called before the write's completion.
    template <typename V>
    using ReadBack = std::function<void(const std::optional<V> &held)>;
    struct ReportRates {
        quint8 count = 0;
        quint8 current = 0;
        QList<quint16> rates;
    };
    void readReportRate(Done<ReportRates> done);
    void setReportRate(int index, Done<bool> done, ReadBack<int> readBack = {});
    void readLODDistance(Done<quint8> done);
    void setLODDistance(quint8 distance, Done<quint8> done, ReadBack<int> readBack = {});
    void readWheelSpeed(Done<quint8> done);
    void setWheelSpeed(quint8 speed, Done<bool> done, ReadBack<int> readBack = {});
    void readWheelDirection(Done<quint8> done);
    void setWheelDirection(quint8 direction, Done<quint8> done, ReadBack<int> readBack = {});
    void readHandMode(Done<bool> done);
    void setHandMode(bool leftHanded, Done<bool> done);
    void configureKey(quint8 key, quint32 function, Done<bool> done);
    // The whole button table: 7 entries in one request on USB, in chunks of
    // 2 otherwise.
    void readFunctionKeys(Done<QList<MouseFunctionKeyModel>> done);
    // Every setting a profile holds, read from the mouse addressed now over
    // `base` (its name, and what the mouse does not report, kept): the
    // button table and the hand, the DPI level and both axes' levels, the
    // report rate, the lift-off distance, the wheel's direction and speed.
    // Ends once, after the last of its reads, with the first failure when
    // any of them failed.
    void readProfile(const MouseSlotConfig &base, Done<MouseSlotConfig> done);
    void readDeviceName(Done<QString> done);
    // Names are cut to 16 UTF-16 units; the first ten reach the mouse.
    void writeDeviceName(const QString &name, Done<QString> done);

    // The two packets that write `name`.
    static QList<QByteArray> deviceNamePackets(const QString &name);
    // The button-table entries of a function-key answer (at most `count`).
    static QList<MouseFunctionKeyModel> functionKeyEntries(const QByteArray &payload, int count);

    // Every input report of the mouse or its receiver, report id first.
    void handleInputReport(const QByteArray &report);

    // Requests waiting or in flight.
    int pendingRequests() const { return int(m_queue.size()) + (m_inFlight ? 1 : 0); }
    // Fails every request (the mouse has gone).
    void failAll(const QString &reason);

    // Texts (string-table keys).
    static QString noMouseText() { return QStringLiteral("设备未连接"); }
    static QString noAnswerText() { return QStringLiteral("设备无响应"); }
    static QString shortAnswerText() { return QStringLiteral("设备返回的数据长度不对"); }
    static QString refusedText() { return QStringLiteral("参数超出范围"); }
    static QString wrongAnswerText() { return QStringLiteral("设备返回错误"); }
    // A setting write read back after its time-out: the mouse kept its value.
    static QString notTakenText() { return QStringLiteral("鼠标未接受这项设置"); }
    // ... and the read went unanswered too.
    static QString unknownText() { return QStringLiteral("鼠标无响应，这项设置现在的值未知"); }

signals:
    void receiverVersionRead(const QString &version);
    void mouseVersionRead(const QString &version);
    void activityRead(bool active);
    void batteryRead(const BatteryInfo &info);
    void chargingStatusRead(bool charging);
    void dpiRead(const DPIConfig &config);
    void deviceSNRead(const QString &serial);
    void keyConfigRead(quint8 a, quint8 b, quint32 value);
    void keyConfigured(bool ok);
    void reportRateRead(quint8 count, quint8 current, const QList<quint16> &rates);
    void reportRateSet(bool ok);
    void wheelSpeedRead(quint8 speed);
    void lightEffectRead(const LightEffectConfig &config);
    void handModeRead(bool leftHanded);
    void profileRead(quint8 a, quint8 b);
    void lodRead(quint8 distance);
    void xyAxisDPIRead(quint8 axis, const QList<bool> &enables, const QList<quint16> &dpis);
    void gameModeRead(bool on, const QList<GameModeKeyConfig> &keys);
    void keyTriggerLevelRead(const QByteArray &levels);
    void pairAddressRead(quint32 address);
    void wheelDirectionRead(quint8 direction);
    void deviceNameRead(const QString &name);
    void mouseTypeRead(quint8 type);
    // Every answer to the macro command (its payload), read and write alike.
    void macroAnswer(const QByteArray &payload, quint8 access);
    // The wireless mouse came online or went offline.
    void mouseOnline();
    void mouseOffline();

private:
    struct Pending {
        QByteArray packet;
        Answer answer;
        Done<QByteArray> done;
        // A paced run: these packets, `gapMs` apart, in place of `packet`.
        QList<QByteArray> paced = {};
        int gapMs = 0;
        // The receiver's own requests go to the receiver, whatever mouse
        // the hub's slot holds; every other request goes to that mouse.
        std::shared_ptr<MouseDevice> to = {};
        // Sends nothing: `done` runs when its turn comes (afterRequests()).
        bool barrier = false;
        // Its turn on the line of `to`, asked once it is first in the
        // queue and held until it ends; `out` once the turn came and its
        // packet went.
        std::shared_ptr<DeviceLine> line = {};
        DeviceLine::Turn turn = 0;
        quint64 serial = 0;
        bool out = false;
    };
    // The receiver a receiver's own request goes to: the one addressed,
    // else the first one present (null without one).
    std::shared_ptr<MouseDevice> receiverObject() const;
    // The receiver that sent the report being dispatched (null when it was
    // not one, or outside a dispatch).
    std::shared_ptr<MouseDevice> receiverOfSource() const;
    // The mouse object (wired, or a receiver) of device `id`.
    std::shared_ptr<MouseDevice> mouseObjectOf(qint32 id) const;
    // A request of the receiver itself.
    void requestOfReceiver(const QByteArray &packet, Answer answer, Done<QByteArray> done);

    void pump();
    // The request first in line has its turn: its packet goes out.
    void sendInFlight();
    // The write in flight timed out: its answer, should it still come, is
    // owed on its mouse's line.
    void oweLateAnswer(const Pending &p);
    // Sends packet `i` of the paced run in flight.
    void sendPacedPacket(qsizetype i);
    // The next step of an operation whose earlier step just ended: it goes
    // before every other waiting request, so operations never interleave.
    void requestNext(const QByteArray &packet, Answer answer, Done<QByteArray> done);
    void finish(const Result<QByteArray> &result);
    // Whether the first-byte rule drops this report of a mouse on `link`.
    static bool dropByFirstByte(quint8 firstByte, ConnectionType link);
    // The receiver a notice or an activity answer speaks for: its sender,
    // else the receiver addressed (or the first one).
    std::shared_ptr<MouseDevice> noticeReceiver() const;
    void announce(quint8 kind, quint8 group, quint8 command, quint8 access, const QByteArray &payload);
    void handleConnectionNotice(const std::shared_ptr<MouseDevice> &receiver, quint8 command);
    void handleMouseOnline(const std::shared_ptr<MouseDevice> &receiver);
    void handleMouseOffline(const std::shared_ptr<MouseDevice> &receiver);
    // Ends the requests whose mouse has gone.
    void failGone();
    void readFunctionKeyChunk(int start, int chunk, QList<MouseFunctionKeyModel> found,
                              Done<QList<MouseFunctionKeyModel>> done, bool next);
    // A setting write (see the class comment): `packet` answered, `done`
    // hears `parse` of the answer and `keep` puts `wanted` into the profile
    // the pages edit (when they edit the mouse's); unanswered, `read` reads
    // the setting back and `done` hears `taken` or the failure, `keep` the
    // value read.
    template <typename T, typename V>
    void writeSetting(const QByteArray &packet, Answer answer, std::function<T(const QByteArray &)> parse, T taken,
                      V wanted, std::function<void(Done<V>)> read, std::function<void(MouseSlotConfig &, const V &)> keep,
                      Done<T> done, ReadBack<V> readBack = {});
    bool m_firstInLine = false;
    // Per mouse (device id) owing answers: how many of its requests it has
    // answered (an answer owed on its line from before its latest answer
    // is not coming any more: the mouse answers in order), and its line,
    // held while it owes them.
    struct Owing {
        std::shared_ptr<quint64> answered;
        std::shared_ptr<DeviceLine> line;
    };
    QHash<qint32, Owing> m_owing;
    quint64 m_serials = 0;

    QPointer<DeviceHub> m_hub;
    std::deque<Pending> m_queue;
    std::optional<Pending> m_inFlight;
    SchedulerTimer m_timeout;
    SchedulerTimer m_pacing;
    qint64 m_pacedFrom = 0; // when the paced run's first packet went
    // The offline check of each receiver (by device id): its activity read,
    // and the silence after which its mouse counts as gone.
    struct OfflineCheck {
        SchedulerTimer activity;
        SchedulerTimer silence;
        bool answered = false;
    };
    std::map<qint32, std::unique_ptr<OfflineCheck>> m_offlineChecks;
    // While set: the mouse every request goes to (addressing(), a completion).
    std::shared_ptr<MouseDevice> m_addressing;
    QMap<quint8, QByteArray> m_snFragments;
};
