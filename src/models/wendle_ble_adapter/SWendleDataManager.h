#pragma once

#include "device/ChunkedTransfer.h"
#include "device/DeviceLine.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class DeviceHub;
class GamepadDevice;
class WendleSaveLink;

// The Wendle adapter's built-in save (32768 bytes at 0x88017800) moved
// between the program and the adapter, on the chunked transfer engine over
// a link through the receiver protocol's two save reply slots:
// - read: cmd 5 for at most 46 bytes (totalLen 32768, the address); 713
//   requests, the last asks 16 and the surplus of its answer is dropped; an
//   answer counts only when it names the address asked;
// - erase: cmd 4 (totalLen 32768 at 0x88017800), accepted with parameters
//   0x0004; write: cmd 2, at most 46 bytes with their CRC-16, accepted with
//   0x0002 at its address; a refused erase or packet is sent again up to
//   three times, then the operation fails;
// - blank check: the CRC-16 of each 4096-byte block (cmd C3 at 0x88017800 +
//   4096 i) against the blank template's.
// Each operation is made on an adapter: the one named, or the adapter
// addressed when it is asked for (adapter()); all its requests go there,
// whatever card the carousel shows meanwhile, and it fails when that
// adapter has gone. Operations take turns, one after another in the order
// asked: one asked while another runs waits for it (a write is never cut
// short by the blank check of a page opened meanwhile). Each operation holds
// a turn of its adapter's line (DeviceHub::line) from its first sending
// through its re-sends to its end, so the adapter's own queries
// (ReceiverManager) and the controller requests through it wait for it, and
// it for them: none of them re-arms the adapter's device object while a
// request of the save waits for its answer or its resend. Every operation
// ends exactly once in its completion: with its result, or with a failure
// when its adapter is not there or goes, stops answering (the device
// object's resends, then answerTimeoutMs), refuses too often, or the
// operation is cancelled. Everything runs on the GUI thread.
class SWendleDataManager : public QObject
{
    Q_OBJECT
public:
    static SWendleDataManager *of(DeviceHub *hub = nullptr);
    ~SWendleDataManager() override;

    using Adapter = std::weak_ptr<GamepadDevice>;
    // The adapter addressed now: the hub's controller when it is read as
    // the adapter, else the object of the adapter's carousel entry (another
    // device's card may be on show); null when there is none.
    std::shared_ptr<GamepadDevice> adapter() const;

    // How a save write ended: whether the adapter holds the new save and,
    // when not, whether it still holds the one it had (nothing was erased,
    // or what the erase took was written back).
    struct SaveWrite {
        bool written = false;
        bool kept = true;
        operator bool() const { return written; }
    };

    static constexpr quint32 saveBaseAddress = 0x88017800;
    static constexpr quint32 saveSize = 32768;
    static constexpr quint32 savePacketSize = 46;
    static constexpr quint32 saveBlockSize = 4096;
    static constexpr int saveMaxRetries = 3;
    static constexpr int answerTimeoutMs = 5000;

    // The whole save, or nothing.
    void readSave(std::function<void(std::optional<QByteArray>)> completion);
    void readSave(Adapter adapter, std::function<void(std::optional<QByteArray>)> completion);
    // Erases the save region.
    void eraseSave(std::function<void(bool)> completion);
    void eraseSave(Adapter adapter, std::function<void(bool)> completion);
    // Puts `data` (exactly 32768 bytes; any other size fails before
    // anything is sent) into the adapter: the save it holds is read first
    // (a failed read ends the write, nothing erased), then the region is
    // erased and written. When the write fails after the erase could have
    // been taken (a packet refused or unanswered, an erase unanswered), the
    // save read first is written back; `kept` says whether that worked.
    void writeSave(const QByteArray &data, std::function<void(SaveWrite)> completion);
    void writeSave(Adapter adapter, const QByteArray &data, std::function<void(SaveWrite)> completion);
    // Whether every block holds the blank template's bytes (none: the
    // adapter was not read, the text says why), and a summary.
    void verifyBlankSave(std::function<void(std::optional<bool>, QString)> completion);
    void verifyBlankSave(Adapter adapter, std::function<void(std::optional<bool>, QString)> completion);
    // Cancels the running operation and those waiting (each completion
    // hears a failure).
    void cancel();
    // Whether an operation runs or waits.
    bool isBusy() const;

    static std::pair<bool, QString> compareBlockCRCs(const QList<quint16> &device, const QList<quint16> &local);
    // The block CRCs of an image.
    static QList<quint16> blockCRCs(const QByteArray &image);

signals:
    // Bytes moved of the running read or write.
    void progressChanged(quint32 done, quint32 total);

private:
    explicit SWendleDataManager(DeviceHub *hub);
    // The transfer readied for the next step of the running operation, its
    // requests going to `adapter`.
    ChunkedTransfer &transferTo(const Adapter &adapter);
    // Runs `operation` in its turn, first among this manager's operations,
    // then on its adapter's line; it calls the function it is given once it
    // has ended (after its completion), and the next one starts.
    struct Operation {
        // Where its requests go.
        Adapter adapter;
        std::function<void(std::function<void()> ended)> run;
        // Ends it failed without running (cancelled while it waited, or its
        // adapter gone before its turn on the line came).
        std::function<void()> fail;
    };
    void inTurn(Operation operation);
    void startNext();
    // The running operation's turn on its line has come (no line: it has
    // no adapter, and nothing is sent).
    void begin(quint64 serial, std::shared_ptr<DeviceLine> line, DeviceLine::Turn turn);
    // The running operation, still waiting for its turn on the line, ends
    // failed without running.
    void failWaiting();
    // The steps of the operations, within their turn.
    void readStep(const Adapter &adapter, std::function<void(std::optional<QByteArray>)> completion);
    void writeStep(const Adapter &adapter, const QByteArray &data, std::function<void(bool, bool eraseRefused)> completion);

    QPointer<DeviceHub> m_hub;
    std::unique_ptr<WendleSaveLink> m_link;
    std::unique_ptr<ChunkedTransfer> m_transfer;
    QList<Operation> m_waiting;
    bool m_running = false;
    // The running operation (m_running): which one it is, whether its turn
    // on its adapter's line has come, and that turn.
    Operation m_current;
    quint64 m_serial = 0;
    bool m_begun = false;
    std::shared_ptr<DeviceLine> m_line;
    DeviceLine::Turn m_turn = 0;
    // Counts cancellations: a step of a cancelled operation does not go on.
    quint64 m_generation = 0;
};
