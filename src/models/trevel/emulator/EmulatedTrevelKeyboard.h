#pragma once

#include "models/snorrow/emulator/EmulatedSNorrowBootloader.h"
#include "models/snorrow/emulator/EmulatedSNorrowKeyboard.h"

#include "device/GamepadHeader.h"

// The Trevel keyboard as it answers on USB: the keyboard packet convention
// (configuration block, colour block, key-report switch, key reports) with
// the Trevel's 1500-byte configuration block and 320-byte colour table, and
// the accessory (Quorl) key block, accessory index query and macro flash it
// shares with the SNorrow keyboard.
// The profile name command (0xA4) writes its bytes into the held profile
// at the offset it names. Beyond the faults of every emulated device (silence, dropped, duplicated
// or cut replies, removal after n writes) and keyboard (error replies,
// unanswered commands, short reads): read answers carrying another offset.
class EmulatedTrevelKeyboard : public EmulatedSNorrowKeyboard
{
    Q_OBJECT
public:
    static constexpr int configSize = 1500;
    static constexpr int colourSize = 320;

    explicit EmulatedTrevelKeyboard(const HidDeviceInfo &info, QObject *parent = nullptr);

    // The next `times` read answers carry their offset moved by `delta`
    // (and the bytes of that offset).
    void shiftReadOffsets(qint32 delta, int times = 1)
    {
        m_shift = delta;
        m_shiftTimes = times;
    }
    int chunkWrites() const { return m_writes; }
    int readRequests() const { return m_reads; }

    // --- Firmware update (EmulatedTrevelFirmware.cpp) ---------------------
    // Update packets behind 81 85 (the restart behind 81 05) go to the
    // keyboard's flash: addresses with bit 31 to the upper flash, which
    // answers them without that bit. Replies: 81 05, the 16-byte header
    // (command field 0, the command answered in the parameters, the
    // request's address as offset), the payload. A refused erase or write
    // is answered with the command in the command field and status 1 in
    // the parameters. 81 05 C0 is answered with the 44-byte information
    // block (its version field as set). The header save (0xC4: image
    // length and version, eight bytes under their CRC) is kept and
    // acknowledged. Any other command behind 81 05, an update command the
    // flash does not know, or a save of another length or CRC is refused.
    EmulatedSNorrowFlash &firmware() { return m_flash; }
    EmulatedSNorrowFlash &upperFirmware() { return m_upperFlash; }
    void setInfoVersion(quint32 version) { m_infoVersion = version; }
    static constexpr quint32 upperBit = 0x80000000u;
    static constexpr quint16 refusedStatus = 1;
    // The next `times` update replies carry their offset moved by `delta`.
    void shiftUpdateOffsets(qint32 delta, int times = 1)
    {
        m_updateShift = delta;
        m_updateShiftTimes = times;
    }
    static constexpr quint16 saveHeaderCommand = 0xC4;
    // The eight bytes of the last header save (empty: none yet).
    QByteArray savedHeader() const { return m_savedHeader; }
    // Block CRC answers carry this many payload bytes (-1: 2).
    void setCrcReplyLength(int bytes) { m_crcReplyLength = bytes; }

protected:
    void handleOutputReport(const QByteArray &report) override;

private:
    bool handleFirmwarePacket(const QByteArray &report);
    QByteArray trevelReply(QByteArray reply);
    QByteArray trevelRefusal(const GamepadHeader &request) const;
    QByteArray m_savedHeader;

    EmulatedSNorrowFlash m_flash;
    EmulatedSNorrowFlash m_upperFlash;
    quint32 m_infoVersion = 0x00000064;
    qint32 m_updateShift = 0;
    int m_updateShiftTimes = 0;
    int m_crcReplyLength = -1;

    qint32 m_shift = 0;
    int m_shiftTimes = 0;
    int m_writes = 0;
    int m_reads = 0;
};
