#pragma once

#include "emulator/EmulatedConfigController.h"

#include <QMap>

// A Plinket arcade controller (product id 0x600B) or its receiver (0x600C)
// on USB: the home card's queries, its 2348-byte configuration block with
// three named slots, four macro regions per slot, the key poll and the
// version forms (the 02 22 edition report, the receiver's 81 05 00 21 00 00
// answer and the 0x100 answer), with the
// configuration controller's fault injection (silence, short or error
// answers). Its replies carry the response status 4 in the cmd word and
// the answered command in the parameters word, as the data manager reads
// them.
//
// After the raw report 81 00 50 it is in its bootloader: packets 05
// <header> <payload> are answered with 02 00 <header with cmd 0, the
// command in the parameters word, the request's offset> <payload>:
// version read (5: version, beta, -, product id), product id (8), erase (4: totalLen bytes from the offset), write (3:
// only onto erased bytes, its CRC checked), record write (2; the
// controller's bootloader writes its version record without a word, the
// receiver's answers it), restart (7, not answered: the device leaves the
// bus and comes back restartMs later out of its bootloader, running the
// version its version record names: the low word, the beta in the byte
// above).
class EmulatedPlinket : public EmulatedConfigController
{
    Q_OBJECT
public:
    enum class Kind { Controller, Receiver };
    EmulatedPlinket(const HidDeviceInfo &info, Kind kind, QObject *parent = nullptr);

    static constexpr int blockSize = 2348;
    // Where the bootloader keeps the version record.
    static constexpr quint32 versionRecordAddress = 0x01017040;
    // Three configured slots named "Arcade", "Fight" and "Retro".
    static QByteArray defaultBlock();
    Kind kind() const { return m_kind; }

    // --- Bootloader --------------------------------------------------------
    bool inBootloader() const { return m_boot; }
    // A device that shows up in its bootloader (as after an update that
    // did not end).
    void startInBootloader() { m_boot = true; }
    int restarts() const { return m_restarts; }
    // How long the device is off the bus after its restart; below 0 it
    // stays on the bus (the receiver's default: its update ends with the
    // restart, and nothing reads it back).
    int restartMs = 1500;
    // The product id the bootloader names.
    quint16 bootPid = 0x600B;
    // Bytes an erase may cover; a larger erase is not answered.
    quint32 flashSize = 256 * 1024;
    // The flash bytes at `address` (0xFF where erased but not written;
    // nothing where never erased).
    QByteArray flash(quint32 address, qsizetype length) const;
    // Every bootloader packet's command in order.
    QList<quint16> bootCommands() const { return m_bootCommands; }
    // Faults: answers the first `n` bootloader packets, then stays silent;
    // answers packet number `k` with a reply cut to 12 bytes; answers
    // packet `k` as if another command had been sent.
    int bootAnswerLimit = -1;
    // Bootloader packets of this command are carried out but never
    // acknowledged.
    int bootUnacknowledged = -1;
    int bootShortAt = -1;
    int bootOtherCommandAt = -1;

protected:
    void handleOutputReport(const QByteArray &report) override;
    // In its bootloader a refused packet goes unanswered, as every packet
    // the bootloader does not carry out.
    bool refuseRequest(const QByteArray &report) override;

private:
    void handleBootPacket(const QByteArray &report);
    void restart();
    bool writeTotalAccepted(const Request &req) const override;
    static constexpr quint32 featureWriteTotal = 2768;

    Kind m_kind;
    bool m_boot = false;
    int m_restarts = 0;
    int m_bootPackets = 0;
    QList<quint16> m_bootCommands;
    QMap<quint32, quint8> m_flash;
};
