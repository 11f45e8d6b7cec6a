#pragma once

#include "device/DataManagerFamily.h"
#include "device/DeviceLine.h"
#include "device/DeviceType.h"
#include "device/ChunkedTransfer.h"
#include "keyboard/KeyboardConfigLink.h"
#include "keyboard/KeyboardPacket.h"
#include "device/GamepadHeader.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>

#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class DeviceHub;
class KeyboardTarget;
class PavlinKBDevice;

// An error of the SNorrow keyboard's transfers: a short domain and a
// negative code (callers compare both), and a text for the debug log.
struct SNorrowKBError {
    QString domain;
    int code = 0;
    QString detail;

    static SNorrowKBError deviceNotConnected() { return {QStringLiteral("DeviceNotConnected"), -1, {}}; }
    static SNorrowKBError configDataTooLarge() { return {QStringLiteral("ConfigDataTooLarge"), -2, {}}; }
    static SNorrowKBError writeFailed(const QString &why = {}) { return {QStringLiteral("WriteFailed"), -3, why}; }
    static SNorrowKBError readFailed(const QString &why = {}) { return {QStringLiteral("ReadFailed"), -3, why}; }
    static SNorrowKBError operationInProgress() { return {QStringLiteral("OperationInProgress"), -4, {}}; }
    static SNorrowKBError reportControl(const QString &why = {}) { return {QStringLiteral("ReportControl"), -5, why}; }
    static SNorrowKBError unknown() { return {QStringLiteral("UnknownError"), -999, {}}; }

    bool is(const SNorrowKBError &other) const { return domain == other.domain && code == other.code; }
};

// The reply hub of the SNorrow keyboard, its receiver and its wireless Quorl
// accessories, one per device hub (registered for the family's reports).
//
// Every input report is either an update reply (while an update runs, to
// onUpdateResponse) or a command reply: the 8-byte header at byte 2, the
// payload from byte 10. A command reply answers the one waiter of its
// kind, when it came from the keyboard that waiter's request went to; an
// error reply ends only the waiter of the command it names (or, naming
// none, what waits on its keyboard). A waiter is one-shot: it ends exactly
// once, with the reply, with the keyboard's error reply naming its
// command, with the keyboard's
// removal, with a time-out, or when a newer waiter of its kind on the same
// keyboard replaces it; a reply that arrives when nobody waits is dropped,
// so a late answer never reaches a later flow.
//
// Each keyboard has a line of its own (keyed by its device id): its queue
// of transactions, its waiters, its block transfer and whether its key
// reports were left off. Two keyboards plugged side by side therefore
// never wait for each other, and neither's answer ends the other's
// request. Its transactions take their turns on the physical device's
// line (DeviceLine), shared with every other hub that speaks to the same
// device (the Tamsk adapter's keyboard and mouse): one out at a time. Whatever runs on behalf of a keyboard's line -- a transaction's
// body, a waiter told, a block transfer's completion -- talks to that
// keyboard (device()); anything else talks to the keyboard shown.
//
// Live key reports (cmd 3 naming 0x09) feed the key trackers: the key
// bitmap at most once per KeyManager::timaGap, the super-key mask once per
// 0.2 s, the accessory key states once per 0.1 s, repeats dropped.
//
// Block transfers (configuration, Quorl keys, lights, macros) run on the
// chunked engine of the keyboard's line over its link. GUI thread only.
class SNorrowKBDataManager : public QObject
{
    Q_OBJECT
public:
    static constexpr int answerTimeoutMs = KeyboardBlockFraming::answerTimeoutMs;
    static constexpr int superKeyGapMs = 200;
    static constexpr int quorlKeyGapMs = 100;
    static constexpr quint32 validTag = 0x20200902;

    // The waiter kinds: the acknowledged command, and the two update-kind
    // replies. Acknowledgements of 0x12 and 0xA3 share MacroWrite; the
    // reply to 0x0A is a Version reply.
    enum class Reply : int {
        WriteData = 0x01,
        ReadData = 0x02,
        Erase = 0x05,
        WriteFlash = 0x06,
        ReadFlash = 0x07,
        KeyReports = 0x08,
        EraseColour = 0x0D,
        WriteColour = 0x0E,
        ReadColour = 0x0F,
        QuorlBlock = 0x11,
        QuorlDelete = 0x15,
        QuorlIndex = 0x19,
        SleepTime = 0x20,
        LampSleepTime = 0x21,
        Volume = 0x22,
        MacroWrite = 0xA3,
        ProfileName = 0xA4,
        LightData = 0xA6,
        Reserve2 = 0xA8,
        Version = 0x100,
        Battery = 0x101,
    };
    using Result = std::expected<QByteArray, QString>;
    using Waiter = std::function<void(const Result &)>;
    using Done = std::function<void(bool)>;

    // How one family of keyboards speaks through a hub of this kind: the
    // reports it takes, the bytes in front of its packets, whether an
    // unanswered packet is written again, and how its acknowledgements
    // differ. The default is the SNorrow keyboard's (and the Trevel's).
    struct Family {
        DataManagerFamily family = DataManagerFamily::SNorrowKB;
        // The bytes in front of a packet going to `device` (each device of
        // the family framed as its own, whichever is shown); unset: the
        // SNorrow and Trevel rules.
        std::function<QByteArray(const QByteArray &packet, const PavlinKBDevice &device)> prefix;
        // An unanswered packet (and a block chunk) is written again every
        // second, at most five times; its waiter ends a second after the last.
        bool resends = false;
        // An acknowledgement of 0x12 ends a data write (0x01) rather than a
        // macro write.
        bool quorlAckIsDataWrite = false;
        // Read answers ahead of the chunk asked for are kept and answer it
        // when it comes; more than this many in a row fail the read (-1:
        // they are dropped and the chunk asked again, unbounded but for
        // the time-out).
        int keepAnswersAhead = -1;
        // Each keyboard's operations run one at a time as whole
        // transactions (key reports off, the commands, key reports on),
        // queued in call order on its line, so that none takes over
        // another's waiters.
        bool queued = true;
    };

    // The hub of `hub` (made on first use, owned by the hub); nullptr
    // without a hub. `hub` nullptr: the program's hub.
    static SNorrowKBDataManager *of(DeviceHub *hub = nullptr);
    // The hub of `hub` serving `family` (one per family and device hub).
    static SNorrowKBDataManager *of(DeviceHub *hub, const Family &family);
    const Family &family() const { return m_family; }
    ~SNorrowKBDataManager() override;

    DeviceHub *hub() const;
    // The keyboard spoken to now: inside the work of a keyboard's line (a
    // transaction's body, a waiter told, a block transfer's end) that
    // keyboard, null once it has gone; else the keyboard shown, or, while
    // that one runs nothing and exactly one other keyboard runs a
    // transaction, that one. Null when none.
    PavlinKBDevice *device() const;
    bool isConnected() const { return device() != nullptr; }
    // Runs `work` as the work of `keyboard`'s line: what it asks goes to
    // that keyboard (none once it has gone), whichever is shown now.
    void onKeyboard(PavlinKBDevice *keyboard, const std::function<void()> &work);
    // The same for the keyboard `target` took; nothing goes once it has
    // gone. A target that took none speaks to the keyboard shown.
    void onKeyboard(const KeyboardTarget &target, const std::function<void()> &work);
    // What holds the queues of device()'s keyboard that outlive its pages
    // (its key saves, its light packets): one object per keyboard, a child
    // of this hub; this hub itself while no keyboard is there.
    QObject *keyboardOwner();

    // --- Waiters ---------------------------------------------------------------
    // Installs the waiter of `kind` (a waiter already there ends with
    // replacedText()).
    void expect(Reply kind, Waiter done, int timeoutMs = answerTimeoutMs);
    // Whether a waiter of `kind` waits on device()'s keyboard.
    bool isWaiting(Reply kind) const;
    // Ends every waiter with `reason`.
    void failAll(const QString &reason);
    // Writes one keyboard packet (header and payload) as 81 04 ... padded
    // to 64 bytes (the Trevel keyboard's prefix for that kind); false when
    // no keyboard is connected or writing failed. Sent while no
    // transaction of this hub runs on the keyboard, it takes a turn of its
    // own on the keyboard's line and holds it until its acknowledgement
    // (or that waiter's time-out): true then once it is in line.
    bool send(const QByteArray &packet);
    // Whether the connected keyboard is a Trevel keyboard (its reports
    // reach this hub through the Trevel hub).
    static bool isTrevel();
    // expect() then send(); when nothing could be sent the waiter ends at
    // once with noDeviceText(). Asked while no transaction of this hub runs
    // on the keyboard, it is a transaction of its own (it waits for its
    // turn on the keyboard's line).
    void request(Reply kind, const QByteArray &packet, Waiter done, int timeoutMs = answerTimeoutMs);

    // --- Transactions ------------------------------------------------------------
    // Runs `body` once no other transaction of the keyboard's line runs (the
    // line of the keyboard spoken to inside a line's work, else of the
    // keyboard shown), in call order. The transactions of every hub that
    // speaks to one physical device (the Tamsk adapter's keyboard and
    // mouse) take their turns on that device's one line (DeviceHub::line),
    // so a report that comes while a transaction runs answers it
    // (at once when none runs, and always at once for a family that does not
    // queue). `body` calls its `end` exactly once, when its last answer is
    // in, before it reports to its caller. When the hub ends, the running
    // transaction's waits end with deviceLostText() and the queued ones run
    // against no keyboard: each ends, its caller told, none is dropped. The composite commands below and
    // the block transfers built on this hub each run as one transaction.
    using End = std::function<void()>;
    void transaction(std::function<void(End end)> body);
    // Whether a transaction runs on device()'s keyboard's line.
    bool inTransaction() const;

    // --- The chunked engine ----------------------------------------------------------
    // Reads or writes a block with `framing` on the keyboard link, no
    // device (noDeviceText()) without a keyboard. Asked while no
    // transaction of this hub runs on the keyboard, it is a transaction of
    // its own; inside one, busy (ChunkedTransfer::busyText()) while another
    // block transfer of the keyboard runs.
    void readBlock(const ChunkedTransferFraming &framing, quint32 total, ChunkedTransfer::ReadCompletion done);
    void writeBlock(const ChunkedTransferFraming &framing, const QByteArray &block,
                    ChunkedTransfer::WriteCompletion done);
    // Whether device()'s keyboard's block transfer runs; its engine.
    bool isBlockBusy() const;
    ChunkedTransfer &engine();

    // --- Input ------------------------------------------------------------------------
    void handleInputReport(const QByteArray &report);
    // Whether `report`, from the keyboard being dispatched, is an answer it
    // still owes to a request of this hub that has ended (DeviceLine::owe):
    // it is taken then, and answers nothing now. The waiter out for the
    // same command and offset on that keyboard counts it: one of its own
    // sendings' answers may be the one taken, so it owes one answer fewer
    // should it be written again.
    bool dropOwed(const QByteArray &report);
    void parseUpdateReply(const QByteArray &report);
    void parseCommandReply(const QByteArray &report);
    void dispatchReply(const PavlinHeader &header, const QByteArray &payload);
    void processSuperKeyMask(quint16 mask);
    void processQuorlKeyData(const QByteArray &bytes);

    // --- Firmware update (set by the update engine) ------------------------------
    // While set, every report is an update reply: byte 1 is 5, the 16-byte
    // header at byte 2, the payload from byte 18.
    bool isUpdating = false;
    // The device the running update talks to (-1: not known); only its
    // reports are update replies, another keyboard's stay command replies.
    qint32 updatingDevice = -1;
    // Whether a report from `source` (0: not known) is an update reply.
    bool updatesFrom(qint32 source) const
    {
        return isUpdating && (source == 0 || updatingDevice < 0 || source == updatingDevice);
    }
    std::function<void(const GamepadHeader &, const QByteArray &)> onUpdateResponse;

    // --- Composite commands -----------------------------------------------------------
    // 0x08 with cmdParams 0 (off) or 1 (on).
    void switchKeyReports(bool off, Done done);
    // Runs `body` with key reports off: 08 00, `body` once that is
    // answered, then 08 01 -- after a refused or unanswered step too, while
    // the keyboard is there, unless the last switch `body` wrote already put
    // the reports back on. The two switches are transactions of their own,
    // so `body` may run transactions. `done` gets false for the first
    // failure (08 00, `body`, 08 01), else true.
    void withKeyReportsOff(std::function<void(Done end)> body, Done done);
    // Inside a key-report bracket (reports off, the packet, reports on):
    // caller-built packets acknowledged as a data write or a macro write.
    void writeKeyData(const QByteArray &packet, Done done);
    void writeMacroKeyData(const QByteArray &packet, Done done);
    // 0x12, len 4, offset, the tag (valid) or four zero bytes.
    void writeMacroFlag(bool valid, quint32 offset, Done done);
    // 0x19 with the identifiers; the reply payload, or nothing on failure.
    void requestQuorlConfigIndex(const QList<quint32> &uuids, std::function<void(std::optional<QByteArray>)> done);
    // Key reports off, then 0x15 (0x80 all, 0x82 the listed ones); reports
    // stay off. More than maxQuorlIds identifiers are refused (false,
    // nothing sent).
    static constexpr int maxQuorlIds = 63;
    void deleteQuorlKeys(bool all, const QList<quint32> &uuids, Done done);
    void setSleepTime(quint8 value, Done done);
    void setLedSleepTime(quint8 value, Done done);
    void setVolumeStep(quint8 value, Done done);

    // The firmware version bytes of a version reply (the bytes present from
    // byte 18, at most 46); the two battery values of a battery reply.
    static std::optional<std::pair<int, int>> batteryOf(const QByteArray &payload);

    // Waiter texts (string-table keys).
    static QString noDeviceText() { return ChunkedTransfer::noDeviceText(); }
    static QString noAnswerText() { return ChunkedTransfer::noAnswerText(); }
    static QString errorReplyText() { return KeyboardConfigLink::errorReplyText(); }
    static QString deviceLostText() { return KeyboardConfigLink::deviceLostText(); }
    static QString replacedText() { return ChunkedTransfer::busyText(); }

    // Throttle state of the live key reports.
    bool isProcessing = false;
    std::optional<QByteArray> previousTempData;
    quint16 previousKeyValue = 0;
    std::optional<QByteArray> previousQuorlData;
    bool isProcessingSuperKeys = false;
    bool isProcessingKeyData = false;

signals:
    // An accessory information notice the keyboard sent on its own (0x13).
    void quorlInfoReported(const QByteArray &payload);

private:
    // A waiter's key: its keyboard's device id and its kind.
    using WaitKey = std::pair<qint32, int>;
    // The line ids that name no keyboard: none was shown (its transactions
    // run against the one shown when they start), or the keyboard asked
    // for has gone (everything on it fails at once).
    static constexpr qint32 noKeyboard = -1;
    static constexpr qint32 goneKeyboard = -2;
    // Writes `packet` again while the waiter `serial` of `key` waits.
    void resendWhileWaiting(WaitKey key, quint64 serial, const QByteArray &packet, int resend);
    ChunkedTransferFraming withResendWait(ChunkedTransferFraming framing) const;
    SNorrowKBDataManager(DeviceHub *hub, const Family &family);
    bool resends() const { return speaksTrevel() || m_family.resends; }
    // Whether device()'s keyboard is a Trevel keyboard (its own kind,
    // whichever card is shown; the card shown without a keyboard).
    bool speaksTrevel() const;

    // One keyboard's line: its transactions, its block transfer, whether
    // the last key-report switch written to it was 08 00. Line -1 holds
    // the transactions asked for while no keyboard was shown (each runs
    // against the keyboard shown when it starts).
    struct Line {
        qint32 deviceId = -1;
        QPointer<PavlinKBDevice> device;
        QList<std::function<void(End)>> transactions;
        bool running = false;
        quint64 serial = 0;
        bool reportsLeftOff = false;
        // The physical device's line (shared with the other families
        // speaking to it), the turn this hub has out on it, and the turns
        // asked for and not started (one per transaction waiting).
        std::shared_ptr<DeviceLine> shared;
        std::optional<DeviceLine::Turn> turn;
        QList<DeviceLine::Turn> tickets;
        std::unique_ptr<ChunkedTransfer> engine;
        std::unique_ptr<KeyboardConfigLink> link;
        QPointer<PavlinKBDevice> linkDevice;
    };
    struct Pending {
        Waiter done;
        quint64 serial = 0;
        QPointer<PavlinKBDevice> device;
        quint64 timer = 0;
        // The packet its request wrote, and how many times.
        QByteArray packet;
        int sends = 0;
        // Answers matching its packet taken as owed to an earlier request
        // while it waited.
        int owedTaken = 0;
    };
    // The answers a waiter's request still owes once it was answered (one
    // per other sending of its packet) go on its device's line as owed:
    // none of them is taken for a later request's answer.
    void noteOwed(const WaitKey &key, const Pending &p, const Result &result);
    // While alive, the work of the line of `deviceId` (its keyboard
    // `device`) runs: device() is that keyboard.
    class Speaking
    {
    public:
        Speaking(const SNorrowKBDataManager *owner, qint32 deviceId, PavlinKBDevice *device);
        ~Speaking();
        Speaking(const Speaking &) = delete;
        Speaking &operator=(const Speaking &) = delete;

    private:
        const SNorrowKBDataManager *m_owner;
        std::optional<std::pair<qint32, QPointer<PavlinKBDevice>>> m_before;
    };

    void finish(const WaitKey &key, const Result &result);
    // The waiter of `kind` the report being dispatched answers: the one on
    // the keyboard it came from (a report handed in outside a dispatch: on
    // device()'s keyboard, else the oldest of its kind).
    std::optional<WaitKey> waiterFor(int kind) const;
    // Ends the waiter of `kind` on the keyboard the report came from.
    void finishFromSource(int kind, const Result &result);
    // The device id of the keyboard the report being dispatched came from
    // (0 outside a dispatch).
    qint32 reportSource() const;
    void keyReport(const QByteArray &payload);
    // Reports off, the packet answered as `kind`, then reports on when
    // `backOn` -- after a refused or unanswered step too, while the keyboard
    // is there (the result is the first failure, else the packet's reply).
    void bracket(const QByteArray &packet, Reply kind, bool backOn, Waiter done);
    // Whether a bracket still owes its 08 01: the keyboard is there and the
    // last key-report switch written to it was 08 00.
    bool owesReportsOn() const;
    KeyboardConfigLink *link();

    static qint32 idOf(const PavlinKBDevice *d);
    // The line of device id `id` (made on first use); null when not made.
    Line &lineOf(qint32 id);
    Line *findLine(qint32 id) const;
    // The line of device()'s keyboard (-1 without one).
    Line &currentLine();
    void nextTransaction(Line &line);
    // Asks the device's line for the turn of the transaction just queued
    // on `line`.
    void askTurn(Line &line);
    // Gives `line`'s turn back to the device's line (the next family's, or
    // this hub's next transaction's, starts).
    void endTurn(Line &line);
    // Whether what is asked now goes as a transaction of its own: no
    // transaction of this hub runs on device()'s keyboard.
    bool needsTurn() const;
    // When it does: `ask` (given the completion to end with) run as that
    // transaction, `done` told once it has ended; true then. `lost` ends
    // it when the hub went before its turn.
    template <typename R>
    bool ownTransaction(std::function<void(const std::function<void(const R &)> &)> ask,
                        std::function<void(const R &)> done, R lost);
    // Writes `packet` to device() now.
    bool write(const QByteArray &packet);
    // A composite command as one transaction: `run` gets a `done` that ends
    // the transaction and then reports.
    void transact(std::function<void(Done done)> run, Done done);
    // `done` wrapped to run as the work of the line of `id`.
    template <typename R>
    std::function<void(const R &)> spoken(qint32 id, std::function<void(const R &)> done);

    QPointer<DeviceHub> m_hub;
    Family m_family;
    // The hub is ending: nothing goes out, everything asked ends at once.
    bool m_ending = false;
    PavlinKBDevice *shownKeyboard() const;
    std::map<qint32, std::unique_ptr<Line>> m_lines;
    std::map<WaitKey, Pending> m_waiters;
    quint64 m_serial = 0;
    // The line whose work runs now, with its keyboard (unset: none).
    mutable std::optional<std::pair<qint32, QPointer<PavlinKBDevice>>> m_speaking;
};

// A keyboard packet: the header with `cmd`, cmdParams, len, offset and the
// payload (len defaults to the payload's size).
QByteArray sNorrowPacket(quint8 cmd, quint8 params = 0, const QByteArray &payload = {}, quint32 offset = 0,
                         std::optional<quint8> len = std::nullopt);
