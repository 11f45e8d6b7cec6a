#pragma once

#include "device/ChunkedTransfer.h"
#include "device/ConfigTransferLink.h"
#include "models/plinket_pro/PlinketProModel.h"

#include "device/GamepadEnums.h"

#include <QByteArray>
#include <QList>
#include <QObject>

#include <expected>
#include <functional>
#include <memory>
#include <optional>

class GamepadDevice;
class PlinketProDataManager;

// PlinketPro request headers: 16 bytes (command, command parameters,
// length, CRC-16, total length, offset), little-endian.
namespace PlinketProWire {

constexpr quint16 writeDataCmd = 1;
constexpr quint16 readDataCmd = 2;
constexpr quint16 saveDataCmd = 6;
constexpr quint32 validFlag = 0x20200911;
constexpr quint32 blockSize = PlinketProModel::size; // 2664
constexpr int readChunk = 46;

QByteArray header(quint16 cmd, quint16 cmdParams, quint16 len, quint16 crc, quint32 totalLen, quint32 offset);
// A header whose CRC covers the 16 header bytes with the CRC field zero.
QByteArray headerWithOwnCrc(quint16 cmd, quint16 cmdParams, quint16 len, quint32 totalLen, quint32 offset);
// The read of `length` bytes at `offset` of the block, for platform `mode`.
QByteArray readRequest(quint16 mode, quint32 offset, quint16 length);
// Field write: command 1, length 4 x the values, CRC 0, total length 2664,
// the offset, then the values little-endian.
QByteArray writePacket(quint32 offset, const QList<quint32> &values);
// Save: command 6, every other field 0.
QByteArray savePacket();
// The platform code requests carry: the current platform's raw value.
quint16 currentModeCode();

} // namespace PlinketProWire

// The chunked transfer's link to a PlinketPro: every request goes out
// through the PlinketPro transport as packet kind `packetKind`. Reads are
// sent once (the transport does not resend them: the transfer's own
// time-out ends an unanswered read); every other request expects its
// answer and is resent by the transport.
// A transfer's requests all go to the controller its first request went
// to (the hub's connected one then), whatever card the carousel shows
// before it ends; once that controller has gone they fail.
// A request given up unanswered (the transfer's time-out, or the
// transport's) leaves its answers owed on its controller, once per sending:
// the transport owes them (HidRequestRules::answersOwed), and late, they
// end nothing of the request out after it. A request like one owed (its
// command and offset) is held by the transport, unsent, until what is owed
// has come or lapsed (isHolding(), then sent()).
class GamepadDevice;

class PlinketProLink : public ConfigTransferLink
{
    Q_OBJECT
public:
    explicit PlinketProLink(PlinketProDataManager *transport = nullptr, quint8 packetKind = 4,
                            QObject *parent = nullptr);
    ~PlinketProLink() override;

    bool send(Request kind, const QByteArray &packet) override;
    void release() override;
    void address(const std::shared_ptr<GamepadDevice> &device) override;
    bool isHolding() const override;

private:
    PlinketProDataManager *transport() const;
    QByteArray readAnswer(const QByteArray &payload) const;
    void dropRequest();
    PlinketProDataManager *m_transport;
    quint8 m_packetKind;
    quint64 m_ticket = 0;
    // The controller of the transfer under way (m_pinned: its first
    // request has gone).
    std::weak_ptr<GamepadDevice> m_device;
    bool m_pinned = false;
    bool m_pinnedToDevice = false;
    // The controller every request goes to (m_addressed), whoever is
    // connected.
    std::weak_ptr<GamepadDevice> m_address;
    bool m_addressed = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// Runs write chains one at a time: a chain starts once the one before it
// has called its `finished` (chains sharing a request, such as the block
// flag, would otherwise replace each other's). Each chain is made on a
// controller, the one connected when it is asked for (run(); the user's
// step) unless named: what its turn commits or sends
// (PlinketProConfigManager::commit, sendSequence) goes there, whatever card
// the carousel shows when the turn comes, and fails as the device lost once
// that controller has gone. GUI thread.
class PlinketProWriteQueue
{
public:
    using Job = std::function<void(std::function<void()> finished)>;
    void run(Job job);
    void run(const std::shared_ptr<GamepadDevice> &to, Job job);
    // The same for a chain asked for earlier, on platform mode `mode`.
    void run(const std::shared_ptr<GamepadDevice> &to, Job job, quint16 mode);
    bool isBusy() const { return m_busy; }
    // The controller of the chain whose turn it is; whether it was made on
    // one (none was connected when it was asked for: not).
    std::weak_ptr<GamepadDevice> device() const { return m_device; }
    bool isAddressed() const { return m_busy && m_addressed; }
    // The platform's mode code shown when the chain whose turn it is was
    // asked for (while none runs: the one shown now).
    quint16 mode() const;

private:
    void next();
    struct Queued {
        Job job;
        std::weak_ptr<GamepadDevice> device;
        bool addressed = false;
        quint16 mode = 0;
    };
    QList<Queued> m_jobs;
    bool m_busy = false;
    std::weak_ptr<GamepadDevice> m_device;
    bool m_addressed = false;
    quint16 m_mode = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// Reads the PlinketPro configuration block and commits single-field writes.
//
// The read asks for the 2664 bytes in requests of 46 (58 requests), one at a
// time; an answer of any other length than asked fails the read, an
// unanswered request ends it after readTimeoutMs, and a second read while
// one runs is refused.
//
// A commit is a list of writes sent one after another, each on the
// previous one's answer, then the block flag (0x20200911 at 0), the record
// flag when one is named, and the save command; the caller hears success
// after the save's answer, or the error of the step that failed (the rest
// is not sent). A step unanswered is not refused: the controller may have
// taken it. The written fields are read back from the controller then:
// holding what was written, the flags and the save go again and the
// commit ends as they do; holding something else, the caller hears those
// bytes (`held`) and notTakenText(); the read unanswered too, the commit
// ends with the time-out and the fields are unknown (isUnknown()) until
// read again (readAgain()) or written.
class PlinketProConfigManager : public QObject
{
    Q_OBJECT
public:
    using ReadResult = ChunkedTransfer::ReadResult;
    using Done = std::function<void(const std::expected<void, QString> &)>;

    explicit PlinketProConfigManager(PlinketProDataManager *transport = nullptr, QObject *parent = nullptr);
    ~PlinketProConfigManager() override;

    static PlinketProConfigManager &shared();

    void readConfig(std::function<void(const ReadResult &)> completion);
    bool isReading() const { return m_transfer.isBusy(); }
    static std::optional<PlinketProModel> parseConfig(const QByteArray &block);
    // Where slot `slot` of `field` starts; none outside slots 0..1.
    static std::optional<qsizetype> offset(PlinketProModel::Field field, int slot)
    {
        return PlinketProModel::offset(field, slot);
    }

    // Sends `writes` one after another, then the flags and the save.
    // `recordFlagOffset`: where the changed record's flag lies, when the
    // record's flag is to be set too. `heldWrites`: the same fields as the
    // controller held them (see sendSequence). `held`: after a time-out,
    // what the controller holds of each write's field when it kept another
    // value (called before `done`).
    using Held = std::function<void(const QList<QByteArray> &held)>;
    void commit(const QList<QByteArray> &writes, std::optional<quint32> recordFlagOffset, Done done,
                const QList<QByteArray> &heldWrites = {}, Held held = {});

    // Whether what the controller holds of some byte in [from, to) of the
    // block is not known (a commit's step and the read after it went
    // unanswered).
    bool isUnknown(quint32 from, quint32 to) const;
    // Reads the unknown fields again (from the controller a write line's
    // turn is for, or the one connected); `done` hears each field read,
    // by offset, or the failure.
    using FieldsRead = std::expected<QList<std::pair<quint32, QByteArray>>, QString>;
    void readAgain(std::function<void(const FieldsRead &)> done);
    static QString notTakenText() { return QStringLiteral("控制器未接受此设置"); }
    // Sends `packets` as they stand (packet kind `kind`), each on the
    // previous one's answer, all to `to` (null: in a turn of writeQueue(),
    // to that chain's controller; else to the controller connected now). When the last is the save and the controller
    // refuses it, its working copy still holds the pieces it took, where
    // its next save (of any field) would keep them: `heldPackets` (the
    // fields as it saved them) go out then, unsaved, before the caller
    // hears the refusal.
    void sendSequence(const QList<QByteArray> &packets, Done done, quint8 kind = 4,
                      const QList<QByteArray> &heldPackets = {}, const std::shared_ptr<GamepadDevice> &to = nullptr);

    // The line the tabs' write chains (mapping, combos, SOCD) take turns
    // in. It is the controller's, not a tab's: a chain runs to its end
    // whatever became of the tab that asked for it.
    PlinketProWriteQueue &writeQueue() { return m_writes; }

    ChunkedTransfer &transfer() { return m_transfer; }
    PlinketProDataManager *transport() const;

    static constexpr int readTimeoutMs = 3000;

signals:
    void readProgress(quint32 done, quint32 total);
    // A field became unknown, or known again.
    void unknownChanged();

private:
    // Where a sequence asked for now goes: `to`, else the controller of the
    // write line's turn, else the one connected; pinned: to that one only.
    std::pair<std::weak_ptr<GamepadDevice>, bool> targetOf(const std::shared_ptr<GamepadDevice> &to) const;
    // Reads [offset, offset + length) of each range from `device`, one
    // after another, framed for platform mode `mode`.
    void readFields(const std::weak_ptr<GamepadDevice> &device, bool pinned, quint16 mode,
                    const QList<std::pair<quint32, quint16>> &ranges, std::function<void(const FieldsRead &)> done);
    void forgetUnknown(const QList<std::pair<quint32, quint16>> &ranges);
    // The sequence, every packet to `startedOn` (when `pinned`).
    void runSequence(const QList<QByteArray> &packets, Done done, quint8 kind, const QList<QByteArray> &heldPackets,
                     const std::weak_ptr<GamepadDevice> &startedOn, bool pinned);

    PlinketProDataManager *m_transport;
    PlinketProLink m_link;
    ChunkedTransfer m_transfer;
    PlinketProWriteQueue m_writes;
    // The ranges of the block whose value the controller holds is unknown.
    QList<std::pair<quint32, quint16>> m_unknown;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
