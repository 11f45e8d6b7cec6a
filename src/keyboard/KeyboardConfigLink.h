#pragma once

#include "device/PavlinCmd.h"
#include "device/ChunkedTransfer.h"
#include "device/ConfigTransferLink.h"
#include "platform/Scheduler.h"

#include <QByteArray>
#include <QPointer>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class HidBackend;
class PavlinKBDevice;

// What one keyboard block transfer sends: its read and write commands (and
// the erase sent before a write, when the block has one), the chunk size
// (at most 54, so that prefix, header and chunk fit one 64-byte report),
// and whether each chunk write carries the chunk's checksum byte or 0.
struct KeyboardBlockFraming {
    static constexpr int maxChunk = 54;
    static constexpr int answerTimeoutMs = 3000;

    PavlinCmd readCmd = PavlinCmd::KEYBOARD_READ_DATA_CMD;
    PavlinCmd writeCmd = PavlinCmd::KEYBOARD_WRITE_DATA_CMD;
    std::optional<PavlinCmd> eraseCmd;
    int chunkSize = maxChunk;
    bool chunkSums = true;

    // The configuration block with checksummed chunk writes (SNorrow, Tamsk,
    // Trevel), or with sum 0 (`chunkSums` false, the Pavlin keyboard).
    static KeyboardBlockFraming configBlock(bool chunkSums = true);
    // The custom-colour block: erased (len 1) before it is written.
    static KeyboardBlockFraming customColourBlock();

    // The engine's framing: headers with len, sum and offset, the chunk
    // after the header; a short read answer continues from the bytes it
    // carried, a longer one gives only the bytes asked for.
    ChunkedTransferFraming engineFraming() const;
};

// The chunked transfer's link over one keyboard device object. Every
// request is one keyboard packet in one output report (with the report id
// and mode byte the device kind needs); the family's reply routing hands
// the keyboard's input reports to handleReport() (only the reports of
// deviceId()). The pending request is answered only by cmd 3 naming its
// command; cmd 4 (an error reply) naming its command or none, or the
// device's removal, fails it. An error naming another command is another
// request's and is left to its owner. The engine's watchdog ends a request that is
// not answered in time.
class KeyboardConfigLink : public ConfigTransferLink
{
    Q_OBJECT
public:
    // Takes no ownership of the device object.
    KeyboardConfigLink(PavlinKBDevice *device, HidBackend *backend, bool withModeByte = true,
                       QObject *parent = nullptr);
    ~KeyboardConfigLink() override;

    bool send(Request kind, const QByteArray &packet) override;
    void release() override;

    // One input report of the keyboard. True when it belongs to the pending
    // request (its answer, an answer to an older chunk of it, or an error
    // reply naming its command or none): the caller hands it to nobody else.
    bool handleReport(const QByteArray &report);

    bool isWaiting() const { return m_pending.has_value(); }
    // The keyboard the link writes to (-1 without one).
    qint32 deviceId() const { return m_deviceId; }

    // Writes each packet behind the prefix of the Trevel keyboard (report
    // id 0x81 and the mode byte).
    void setTrevelReports(bool on) { m_trevelReports = on; }
    // Writes an unanswered packet again every `intervalMs`, at most
    // `limit` times; the request fails (noAnswerText) one interval after the
    // last resend. A packet written more than once may be answered more than
    // once: the answers still owed to an answered packet (same command and
    // offset) are dropped, so that a late one is not taken for the answer to
    // the next packet. 0 (the default): each packet is written once.
    void setResends(int limit, int intervalMs = 1000);
    static constexpr int trevelResendLimit = 5;
    static constexpr int trevelResendIntervalMs = 1000;
    // How long a Trevel packet waits in all: its resends and one interval
    // after the last.
    static constexpr int trevelWaitMs = (trevelResendLimit + 1) * trevelResendIntervalMs;
    int resendsMade() const { return m_resends; }
    // Checks the offset a read answer carries: an answer for an earlier
    // offset (a repeated older chunk) is ignored, one for a later offset
    // asks for the pending chunk again.
    void setAnswerOffsets(bool on) { m_answerOffsets = on; }

    // Writes each packet behind the bytes `prefix` gives for it (unset: the
    // device object's own rule for the kind).
    void setPrefix(std::function<QByteArray(const QByteArray &packet)> prefix) { m_prefix = std::move(prefix); }
    // With answer offsets checked: a read answer ahead of the request is
    // kept (the first one for its offset) and answers the request for its
    // offset when that comes; more than `limit` answers ahead of the
    // request in a row fail it (readAheadFailedText).
    void setKeepAnswersAhead(int limit) { m_aheadLimit = limit; }
    static QString readAheadFailedText() { return QStringLiteral("ReadFailed"); }

    static QString errorReplyText() { return QStringLiteral("键盘返回错误"); }
    static QString deviceLostText() { return QStringLiteral("设备已断开"); }
    static QString noAnswerText() { return QStringLiteral("设备无响应"); }

private:
    void fail(const QString &reason);
    bool write(const QByteArray &packet);
    void resendTick();
    // An answer to the packet answered last that the keyboard still owes
    // (one per resend of it).
    bool isOwedDuplicate(quint8 answered, quint32 offset);

    // Answers the pending read from an answer kept ahead of it; true when it did.
    bool answerFromKept();

    QPointer<PavlinKBDevice> m_device;
    std::function<QByteArray(const QByteArray &)> m_prefix;
    int m_aheadLimit = -1; // answers ahead are not kept
    int m_aheadInRow = 0;
    std::map<quint32, QByteArray> m_ahead;
    SchedulerTimer m_keptAnswer;
    qint32 m_deviceId = -1;
    bool m_withModeByte = true;
    bool m_trevelReports = false;
    bool m_answerOffsets = false;
    std::optional<quint8> m_pending; // the command awaiting its answer
    Request m_pendingKind = Request::Read;
    quint32 m_pendingOffset = 0;
    QByteArray m_pendingPacket;
    int m_resendLimit = 0;
    int m_resendIntervalMs = 1000;
    int m_resends = 0; // of the pending packet
    SchedulerTimer m_resendTimer;
    struct Owed {
        quint8 cmd = 0;
        quint32 offset = 0;
        int count = 0;
    } m_owed;
};
