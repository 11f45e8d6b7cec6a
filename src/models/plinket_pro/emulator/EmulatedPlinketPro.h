#pragma once

#include "emulator/EmulatedDevice.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QSet>

#include <array>
#include <optional>

// The PlinketPro arcade controller as it answers its 0x81 requests: its
// 2664-byte configuration block (reads, field writes, the save, the
// advanced-configuration switch), its four 4096-byte macro regions, the
// screen picture flash from 0x88004000, the version record (0x21) and
// product id (0x08, 0x2062), and its firmware bootloader on packet kind 5
// (CRC query, erase, write, restart).
//
// Every answer repeats the request's command in its command-parameter field
// and the request's offset; read answers carry the bytes asked for, the
// count in the length field and their CRC-16 in the CRC field. Faults: the
// base class's (silence, dropped or cut replies, removal), and the answer
// faults below.
//
// A request the controller does not carry out is refused: the answer names
// the request's command in its parameters and offset, with the error status
// 5 in its command field, and nothing changes. Refused: an unknown command
// (of any packet kind); a configuration read or write whose total is not the
// block's, that runs past the block or is longer than a packet; a read
// whose header CRC is not that of its header (CRC field 0); a field write
// whose CRC is neither 0 nor that of its piece; a macro
// read, write or erase outside the macro regions, or a macro write that
// would change bytes not erased (the regions erase to 0); a picture erase or write
// outside the picture flash, or a write onto bytes not erased; a firmware
// CRC query whose length field is not 47, whose CRC field is not that of no
// bytes (0xFFFF) or whose block is empty, longer than 4096 bytes or past the
// flash; an erase not of one whole aligned 4096-byte block of the flash; a
// write whose length is not 1 to 46, whose CRC is wrong, that runs past the
// flash or onto bytes not erased.
//
// As its bootloader (`bootLoader`) it speaks the firmware packets (kind 5)
// only: configuration and picture requests are refused as unknown.
class EmulatedPlinketPro : public EmulatedDevice
{
    Q_OBJECT
public:
    explicit EmulatedPlinketPro(const HidDeviceInfo &info, QObject *parent = nullptr);

    static constexpr int blockSize = 2664;
    static constexpr quint32 pictureBase = 0x88004000;
    static constexpr int pictureSize = 165888 + 28;
    static constexpr int macroRegionSize = 4096;
    static constexpr quint16 refusedStatus = 5;
    // The product id of the bootloader (the "plinketpro-boot" emulator).
    static constexpr quint16 bootProductId = 0x2061;

    // The firmware bootloader: firmware packets only.
    bool bootLoader = false;

    // A block with both slots valid, mode word `mode`, every key sending
    // its own key (`ownKeyMap`).
    static QByteArray defaultBlock(quint16 mode = 0);
    static std::array<quint32, 24> ownKeyMap(quint16 mode);
    QByteArray block() const { return m_block; }
    void setBlock(const QByteArray &block) { m_block = block.leftJustified(blockSize, '\0', true); }
    // The block as it was at the last save.
    QByteArray savedBlock() const { return m_saved; }
    int saves() const { return m_saves; }
    // Last state of the advanced-configuration switch (-1: never sent).
    int advancedConfig() const { return m_advanced; }

    // Read answers: `readLengthDelta` bytes more (or fewer) than asked;
    // `badReadCrc` gives them a wrong CRC.
    int readLengthDelta = 0;
    bool badReadCrc = false;
    // Sends an unrelated report before every answer.
    bool unrelatedReports = false;
    quint32 edition = 3;

    // Macro regions (4 x 4096 bytes, from offset 0).
    QByteArray macroFlash() const { return m_macros; }
    void setMacroFlash(const QByteArray &bytes) { m_macros = bytes.leftJustified(4 * macroRegionSize, '\0', true); }

    // The screen picture flash from pictureBase; `pictureClosed` counts the
    // close commands (the controller restarts on one and does not answer).
    QByteArray pictureFlash() const { return m_picture; }
    int pictureClosed() const { return m_pictureCloses; }
    int pictureErases() const { return m_pictureErases; }

    // Firmware flash (kind 5): `length` bytes from `address` (0xFF where
    // nothing was written).
    QByteArray firmwareFlash(quint32 address, int length) const;
    void setFirmwareFlash(quint32 address, const QByteArray &bytes);
    int restarts() const { return m_restarts; }
    // Erases and writes received; requests beyond the capacity (counted
    // from the start of the address's 16 MiB region) go unanswered.
    int firmwareTouches() const { return m_firmwareTouches; }
    quint32 firmwareCapacity = 0x40000;
    // The next `n` erased firmware blocks keep their erased bytes whatever
    // is written to them (a failed flash write the CRC query then shows).
    int failFirmwareWrites = 0;

    // --- Product id answer (update page) ---
    // The id answered to 0x08 instead of the USB product id, when set.
    std::optional<quint32> answeredProductId;

protected:
    void handleOutputReport(const QByteArray &report) override;
    // A request's kind is its header's command; a refused one gets the
    // refusal answer (status 5) and changes nothing.
    std::optional<quint32> requestKind(const QByteArray &report) const override;
    bool refuseRequest(const QByteArray &report) override;
    // What changes what the stick holds: on packet kind 4 the field write,
    // the save and the macro write and erase (not the reads, nor the
    // advanced-configuration switch, a mode of the session); every picture
    // request (kind 0x5E); on kind 5 the firmware erase, write and restart
    // (not the queries).
    bool requestChangesState(const QByteArray &report, quint32 kind) const override;

private:
    void answer(quint8 kind, quint16 cmd, quint32 offset, const QByteArray &payload = {}, quint16 crc = 0);
    void refuse(quint8 kind, quint16 cmd, quint32 offset);
    void handleConfig(quint16 cmd, quint16 params, quint16 len, quint32 total, quint32 offset, const QByteArray &data,
                      bool crcOk);
    void handlePicture(quint16 cmd, quint16 len, quint32 total, quint32 offset, const QByteArray &data);
    void handleFirmware(const QByteArray &request);

    QByteArray m_block;
    QByteArray m_saved;
    QByteArray m_macros;
    QByteArray m_picture;
    QMap<quint32, QByteArray> m_firmware; // 4096-byte pages by address
    QSet<quint32> m_stuckPages;
    int m_saves = 0;
    int m_advanced = -1;
    int m_pictureCloses = 0;
    int m_pictureErases = 0;
    int m_restarts = 0;
    int m_firmwareTouches = 0;
};
