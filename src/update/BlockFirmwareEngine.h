#pragma once

#include "update/BlockFirmwareFraming.h"
#include "update/BlockFirmwarePlan.h"
#include "update/FirmwareSegments.h"

#include "platform/Scheduler.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class BlockFirmwareLink;

// Sizes and resend policy of one model's block firmware protocol (its
// packet fields are its BlockFirmwareFraming).
struct BlockFirmwarePolicy {
    quint32 blockSize = 4096;    // bytes per CRC-checked block
    quint32 packetSize = 46;     // largest data length of one write packet
    int resendIntervalMs = 3000; // an unanswered command is sent again after this
    int resendLimit = 5;         // ... this many times, then the update fails
    // Bytes the device's flash holds (0: not known). A segment longer than
    // this is refused before anything is sent.
    quint64 flashSize = 0;
    // A block the device refuses to write, or that does not read back with
    // the image's CRC, is erased and written again this many times; then
    // the update fails.
    int blockRewriteLimit = 2;
    // Whether each block's CRC is asked before it is written and again
    // after (a protocol without the query erases and writes every block and
    // trusts each packet's acknowledgement status).
    bool queryBlockCrc = true;
    // After a reply that names no position (its offset does not tell which
    // request it answers), the next request of the same command waits until
    // this long after the reply so that a repeated reply is not taken for
    // its answer (another command cannot be mistaken for it).
    int settleMs = 20;
    // A wait between a block's erase reply and its first write (a flash
    // that needs time after the erase); 0: none.
    int pauseAfterEraseMs = 0;
    // A wait between an unanswered header save and the restart; 0: none.
    int restartDelayMs = 0;
    // Whether an erase reply reports the progress as it stands (before the
    // first packet written after it).
    bool reportProgressAfterErase = false;
    // Two passes over every segment written block by block: the first
    // writes each block that differs and moves on without asking for its
    // CRC again; the second (verify) pass asks for every block's CRC again,
    // and a block that still differs is erased, written and asked once more
    // (rewritten up to blockRewriteLimit times, then the update fails). The
    // progress counts both passes.
    bool verifyPass = false;
};

// The block firmware engine: writes firmware segments into a device block
// by block. For every block it asks the device for the CRC-16 of what it
// holds and skips the block when it matches; otherwise it erases the block,
// writes it in packets and asks for its CRC again: a block moves on only
// when the device holds it. A refused write or a block that reads back
// wrong is rewritten a bounded number of times, then the update fails.
// Images without data, with segments shorter than their headers say or
// larger than the device's flash are refused before anything is sent; when
// the opening asks the device for its product id, an image whose headers
// name another product id is refused before anything is erased.
// After the last segment it saves the first
// segment's version (header save) and restarts the device (a framing
// without the header save restarts it at once; one whose device does not
// answer the header save restarts it after the policy's pause). A model whose
// bootloader must first be opened (product id, boot information) names
// those commands in its framing; they are sent, each awaiting its reply,
// before the first block.
//
// A model whose segments go to different places in different ways gives a
// plan (BlockFirmwarePlan): which segments in which order, each written
// block by block at a base address or as one image (erased, then written
// without block queries), with the commands, pauses and actions before and
// after it; an opening reply may shorten the segment. Under a plan the run
// ends with the last segment's closing steps instead of the header save.
//
// One command is outstanding at a time; a reply is taken only when it
// answers that command at that offset. Every run ends exactly once in the
// completion (and finished()): success, a protocol failure, no answer after
// the resends, or the device's loss. Everything runs on the GUI thread.
class BlockFirmwareEngine : public QObject
{
    Q_OBJECT
public:
    using Command = BlockCommandCode;
    enum class UpdateState {
        waitingForCRC,
        waitingForErase,
        waitingForWrite,
        idle,
        waitingForSave,
        waitingForReboot,
        waitingForOpening,
    };

    using Completion = std::function<void(bool success, const QString &message)>;

    explicit BlockFirmwareEngine(QObject *parent = nullptr);
    ~BlockFirmwareEngine() override;

    // Takes no ownership; the link must outlive the run or be destroyed
    // (which ends the run as a lost device).
    void setLink(BlockFirmwareLink *link);
    void setPolicy(const BlockFirmwarePolicy &policy) { m_policy = policy; }
    // The model's packet form; null restores the common form. Ignored while
    // an update runs.
    void setFraming(std::shared_ptr<const BlockFirmwareFraming> framing);
    BlockFirmwarePolicy policy() const { return m_policy; }
    // The product id of the device being updated, when the caller knows it:
    // an image whose headers name another is refused before anything is
    // sent. Ignored while an update runs.
    void setDeviceProductId(std::optional<quint16> productId)
    {
        if (!m_isUpdating)
            m_deviceProductId = productId;
    }
    void setScheduler(Scheduler *scheduler)
    {
        m_scheduler = scheduler;
        m_timer.setScheduler(scheduler);
        m_settleTimer.setScheduler(scheduler);
        m_pauseTimer.setScheduler(scheduler);
        m_eraseSettleTimer.setScheduler(scheduler);
        m_restartTimer.setScheduler(scheduler);
    }
    // The order, modes and steps of the segments (none: every segment with
    // a header block by block from offset 0, then the header save and the
    // restart). Ignored while an update runs.
    void setPlan(std::optional<BlockFirmwarePlan> plan)
    {
        if (!m_isUpdating)
            m_plan = std::move(plan);
    }
    // The segment being written, as it is written (after an opening reply
    // shortened it); null when none is.
    const FirmwareModel *writtenSegment() const { return currentSegment(); }

    // The segments to write; set before startUpdate().
    QList<FirmwareModel> firmwareArray;
    // Progress from 0 to 1, after every skipped block and acknowledged write.
    std::function<void(double)> progressCallback;

    // Starts an update of `firmwareArray`. Refused (false, and the
    // completion hears why) while another update runs, when no link is set
    // or when the image cannot be written (imageProblem()).
    bool startUpdate(Completion completion);
    bool isUpdating() const { return m_isUpdating; }
    UpdateState currentState() const { return m_state; }
    quint64 totalBytes() const { return m_totalBytes; }
    quint64 processedBytes() const { return m_processedBytes; }

    // CRC-16/MODBUS of the current segment's bytes [currentBlockOffset,
    // currentBlockOffset + length), cut at the end of the bytes; none past
    // the last segment.
    std::optional<quint16> blockCRC(quint32 length) const;

    // The command packet (16-byte header, then payload) of the common form.
    static QByteArray commandPacket(Command command, quint32 offset, const QByteArray &payload)
    {
        return BlockFirmwareFraming::plainPacket(command, offset, payload);
    }

    // Completion texts (string-table keys).
    static QString successText() { return QStringLiteral("固件升级成功"); }
    static QString noAnswerText() { return QStringLiteral("设备无响应"); }
    static QString deviceLostText() { return QStringLiteral("设备已断开"); }
    static QString sendFailedText() { return QStringLiteral("发送数据失败"); }
    static QString busyText() { return QStringLiteral("升级正在进行中"); }
    static QString invalidFileText() { return QStringLiteral("固件文件无效"); }
    static QString noHeaderText() { return QStringLiteral("没有有效的固件头信息"); }
    static QString tooLargeText() { return QStringLiteral("固件文件过大"); }
    static QString verifyFailedText() { return QStringLiteral("固件校验失败"); }
    static QString otherModelText() { return QStringLiteral("固件与设备不匹配"); }

    // Why `segments` cannot be written to a device of `flashSize` bytes (0:
    // not known), or nothing when they can: no segment with data, a segment
    // shorter than its header says, or one larger than the flash.
    static std::optional<QString> imageProblem(const QList<FirmwareModel> &segments, quint64 flashSize);
    // Whether a segment header names a product id (not 0) other than
    // `productId`: the file is for another model.
    static bool isForOtherProduct(const QList<FirmwareModel> &segments, quint16 productId);

signals:
    void progressChanged(double fraction);
    void finished(bool success, const QString &message);

private:
    BlockCommand makeCommand(Command code, quint32 offset = 0, quint32 blockLength = 0,
                             const FirmwareModel *segment = nullptr) const;
    void blockDone(quint32 length);
    void sendNextOpening();
    void processNextFirmware();
    void sendBlockCRCQuery();
    void handleCRCResponse(const QByteArray &payload, quint32 length);
    void sendEraseCommand(quint32 length);
    void handleEraseResponse(quint32 length);
    void writeNextPacket(quint32 blockStart, quint32 blockLength, quint32 written);
    void sendSegmentWord(int wordIndex);
    void finishSegment();
    void finishImage();
    void sendSaveHeader();
    void sendReboot();

    void send(const BlockCommand &command, std::function<void(const QByteArray &)> onReply);
    void onReply(quint16 answeredCommand, quint32 offset, const QByteArray &payload);
    void onRefused(quint16 answeredCommand, quint32 offset);
    bool isStaleReply(quint16 answeredCommand, quint32 offset);
    void rewriteBlock(quint32 length, const std::optional<QString> &failure = std::nullopt);
    void onResendTimer();
    void reportProgress();
    // Passes over a segment's blocks: 2 with the verify pass, else 1.
    quint64 passes() const { return m_policy.verifyPass && m_policy.queryBlockCrc ? 2 : 1; }
    void fail(const QString &message);
    void finish(bool success, const QString &message);
    const FirmwareModel *currentSegment() const;

    // Plans.
    void sendRaw(Command code, const QByteArray &packet, std::function<void(const QByteArray &)> onReply,
                 QList<quint16> alsoAnsweredBy = {});
    void transmitPending();
    Scheduler *scheduler() const { return m_scheduler ? m_scheduler : Scheduler::instance(); }
    void runSteps(QList<BlockFirmwareStep> steps, std::function<void()> then);
    void runNextStep();
    void runPlanSegment();
    void beginPlanSegmentData();
    void eraseNextImageStep();
    void writeNextImagePacket();
    void planSegmentDone();
    void verifyNextImagePacket();
    const BlockSegmentPlan *currentPlanEntry() const;

    QPointer<BlockFirmwareLink> m_link;
    QMetaObject::Connection m_replyConnection;
    QMetaObject::Connection m_lostConnection;
    QMetaObject::Connection m_sendFailedConnection;
    QMetaObject::Connection m_refusedConnection;
    QMetaObject::Connection m_destroyedConnection;
    BlockFirmwarePolicy m_policy;
    std::optional<quint16> m_deviceProductId;
    std::shared_ptr<const BlockFirmwareFraming> m_framing;
    qsizetype m_openingIndex = 0;
    SchedulerTimer m_timer;
    SchedulerTimer m_settleTimer;
    SchedulerTimer m_pauseTimer;
    SchedulerTimer m_eraseSettleTimer;
    SchedulerTimer m_restartTimer;
    Scheduler *m_scheduler = nullptr;
    // After a reply that named no position: the next request of that
    // command waits until then.
    bool m_holding = false;
    Command m_holdCommand = Command::Restart;
    qint64 m_holdUntil = 0;

    // The plan set for the next run, and the running one's working copy:
    // its entries (skips set by replies) and its segments as written.
    std::optional<BlockFirmwarePlan> m_plan;
    bool m_planRunning = false;
    BlockFirmwarePlan m_runPlan;
    QList<FirmwareModel> m_planSegments;
    qsizetype m_planIndex = 0;
    QList<BlockFirmwareStep> m_steps;
    qsizetype m_stepIndex = 0;
    std::function<void()> m_afterSteps;
    // The waiting command's own resend rule (a plan step's), if any.
    int m_cmdResendMs = 0;
    int m_cmdResendLimit = -1;
    int m_cmdRetryAfterRefusalMs = -1;
    std::function<QList<BlockFirmwareStep>()> m_cmdUnanswered;
    std::optional<QString> m_cmdNoAnswer;
    quint64 m_imageErased = 0; // image bytes erased so far

    bool m_isUpdating = false;
    qsizetype m_currentFirmwareIndex = 0;
    quint32 m_currentBlockOffset = 0;
    UpdateState m_state = UpdateState::idle;
    quint64 m_totalBytes = 0;
    quint64 m_processedBytes = 0;
    Completion m_completion;

    // The command waiting for its reply.
    bool m_awaiting = false;
    Command m_pendingCommand = Command::Restart;
    quint32 m_pendingOffset = 0;
    qsizetype m_pendingSegment = 0;
    QByteArray m_pendingPacket;
    int m_resends = 0;
    std::function<void(const QByteArray &)> m_onReply;
    // Other reply codes that answer the waiting command, and the code that
    // answered the last one.
    QList<quint16> m_pendingAlso;
    quint16 m_answeredBy = 0;
    // The block being written: whether its CRC is asked again to confirm
    // it, and how often it has been rewritten.
    bool m_confirming = false;
    int m_blockRewrites = 0;
    // An image's blocks are being asked for their CRCs after its stream
    // (BlockSegmentPlan::readBackBlocks).
    bool m_readingBack = false;
    // The segment's second pass runs (policy verifyPass).
    bool m_verifying = false;
    quint64 m_blockProgress = 0; // bytes of the block counted as processed
    // Replies still to come for a command that was sent more than once and
    // has been answered: they are dropped, not taken for a later command.
    Command m_staleCommand = Command::Restart;
    quint32 m_staleOffset = 0;
    qsizetype m_staleSegment = 0;
    QList<quint16> m_staleAlso;
    int m_staleCount = 0;
};
