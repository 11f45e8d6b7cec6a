#pragma once

#include "device/ChunkedTransfer.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>
#include <utility>

class DeviceHub;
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
// Each operation's requests go to the adapter it began on (the hub's
// controller when it is the adapter, else the adapter's carousel entry),
// whatever card the carousel shows meanwhile. Every operation ends exactly
// once in its completion: with its result, or with a failure when no
// adapter is connected, it goes, it stops answering (the device object's
// resends, then answerTimeoutMs), it refuses too often, or a new operation
// replaces it. Everything runs on the GUI thread.
class SWendleDataManager : public QObject
{
    Q_OBJECT
public:
    static SWendleDataManager *of(DeviceHub *hub = nullptr);
    ~SWendleDataManager() override;

    static constexpr quint32 saveBaseAddress = 0x88017800;
    static constexpr quint32 saveSize = 32768;
    static constexpr quint32 savePacketSize = 46;
    static constexpr quint32 saveBlockSize = 4096;
    static constexpr int saveMaxRetries = 3;
    static constexpr int answerTimeoutMs = 5000;

    // The whole save, or nothing.
    void readSave(std::function<void(std::optional<QByteArray>)> completion);
    // Erases the save region.
    void eraseSave(std::function<void(bool)> completion);
    // Erases the region, then writes `data` (exactly 32768 bytes; any other
    // size fails before anything is sent).
    void writeSave(const QByteArray &data, std::function<void(bool)> completion);
    // Whether every block holds the blank template's bytes, and a summary.
    void verifyBlankSave(std::function<void(bool, QString)> completion);
    // Cancels the running operation (its completion hears a failure).
    void cancel();
    bool isBusy() const;

    static std::pair<bool, QString> compareBlockCRCs(const QList<quint16> &device, const QList<quint16> &local);
    // The block CRCs of an image.
    static QList<quint16> blockCRCs(const QByteArray &image);

signals:
    // Bytes moved of the running read or write.
    void progressChanged(quint32 done, quint32 total);

private:
    explicit SWendleDataManager(DeviceHub *hub);
    ChunkedTransfer &transfer();

    QPointer<DeviceHub> m_hub;
    std::unique_ptr<WendleSaveLink> m_link;
    std::unique_ptr<ChunkedTransfer> m_transfer;
};
