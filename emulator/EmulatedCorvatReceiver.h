#pragma once

#include "device/GamepadHeader.h"
#include "emulator/EmulatedDevice.h"

#include <QByteArray>
#include <QList>
#include <optional>

// The Corvat wireless-controller receiver (product id 0x6013) as its legacy
// update page sees it: a bootloader reached with output reports 0x81 0x05
// <16-byte header> <payload>, answered with 00 05 <header: command 0, the
// answered command in the parameters, the request's offset> <payload>.
// - 8: product id at reply bytes 18-19; 0xC1: 8 bytes of boot information;
// - 0xC3 (payload block offset, length, block size; CRC checked): the CRC-16
//   of its flash over the block at reply bytes 18-19;
// - 4: erases the 4096 bytes at the header's offset;
// - 3: writes the payload at the header's offset after checking its CRC;
//   a write with a wrong CRC, outside the flash or onto bytes not erased,
//   and an erase outside the flash, are answered with status
//   `refusedStatus` (the reply header's command) and change nothing;
// - 0xC4 (16 payload bytes, CRC checked): stores `desLen` and `version`,
//   answered with 0xC4 (or 0xC2 when set so);
// - 7: restarts, no answer.
// The controller commands 0x100 (version: a 6-byte version record) and
// 0x120 (configuration read) are answered as the controller answers them
// (02 00 <header command 4, the command in the parameters>).
class EmulatedCorvatReceiver : public EmulatedDevice
{
    Q_OBJECT
public:
    static constexpr quint32 eraseSize = 4096;
    static constexpr quint16 refusedStatus = 1;

    EmulatedCorvatReceiver(const HidDeviceInfo &info, qsizetype flashSize, QObject *parent = nullptr);

    QByteArray flash() const { return m_flash; }
    void setFlash(const QByteArray &content);
    void setVersionRecord(const QByteArray &record6) { m_version = record6; }
    void setAnswerSaveWithC2(bool on) { m_saveWithC2 = on; }
    // Stops answering once this many boot commands have been received.
    void stopAnsweringAfter(int commands) { m_answerLimit = commands; }

    // Every boot packet received: its header and payload.
    struct Packet {
        GamepadHeader header;
        QByteArray payload;
    };
    QList<Packet> packets() const { return m_packets; }
    QList<quint16> commands() const;
    int count(quint16 command) const { return int(commands().count(command)); }
    void clearPackets() { m_packets.clear(); }
    int badPackets() const { return m_badPackets; }
    int unerasedWrites() const { return m_unerasedWrites; }
    std::optional<quint32> savedLength() const { return m_savedLength; }
    std::optional<quint32> savedVersion() const { return m_savedVersion; }
    int restarts() const { return m_restarts; }
    int configReads() const { return m_configReads; }

protected:
    void handleOutputReport(const QByteArray &report) override;

private:
    void answerBoot(quint16 command, quint32 offset, const QByteArray &payload, quint16 status = 0);
    void answerController(quint16 command, const QByteArray &payload);

    QByteArray m_flash;
    QList<bool> m_erased;
    QByteArray m_version = QByteArray::fromHex("7b0000000000");
    QList<Packet> m_packets;
    bool m_saveWithC2 = false;
    int m_answerLimit = -1;
    int m_badPackets = 0;
    int m_unerasedWrites = 0;
    std::optional<quint32> m_savedLength;
    std::optional<quint32> m_savedVersion;
    int m_restarts = 0;
    int m_configReads = 0;
};
