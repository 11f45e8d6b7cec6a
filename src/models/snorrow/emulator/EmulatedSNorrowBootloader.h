#pragma once

#include "emulator/EmulatedDevice.h"

#include <QByteArray>
#include <QList>
#include <optional>

// The flash of an SNorrow keyboard, receiver or accessory as its firmware
// update commands see it. Packets (after the report's prefix): the 16-byte
// update header and the payload. It answers the block CRC query (0xC3) with
// the CRC-16 of its flash over the block, erases (4) the block length at
// the address, writes (3) after checking the packet's CRC, restarts (7, no
// answer) and answers the version query (0x21). Replies: 81 05, a header
// with status 0 (or 4 for an error) in its command field, the answered
// command in its parameters and the request's address as its offset, the
// payload, zero-filled to 64 bytes. A write whose CRC does not match, that
// carries no bytes or more than a packet's 46, that falls outside the flash
// or onto bytes not erased (other than the same bytes again); an erase
// outside the flash, of no bytes, of more than a block or whose two lengths
// differ; a block CRC query of the wrong length, CRC or past the flash; and
// a command it does not know are answered with an error and leave the
// flash unchanged.
class EmulatedSNorrowFlash
{
public:
    static constexpr qsizetype defaultSize = 0x50000;
    static constexpr quint16 okStatus = 0;
    static constexpr quint16 errorStatus = 4;
    static constexpr quint32 maxBlock = 4096;
    static constexpr qsizetype maxPacket = 46;

    explicit EmulatedSNorrowFlash(qsizetype size = defaultSize) : m_flash(size, char(0xFF)) {}

    // The replies to one packet (none for the restart or a packet it cannot
    // read; two when an acknowledgement is to be repeated).
    QList<QByteArray> handle(const QByteArray &packet);

    QByteArray flash() const { return m_flash; }
    void setFlash(quint32 address, const QByteArray &content);
    // The command codes received, in order.
    QList<quint16> commands() const { return m_commands; }
    int count(quint16 command) const { return int(m_commands.count(command)); }
    int badPackets() const { return m_badPackets; }
    int restarts() const { return m_restarts; }
    void setVersion(quint16 version, quint16 beta)
    {
        m_version = version;
        m_beta = beta;
    }
    // Refuses every later write (3) or erase (4) with an error reply.
    void refuseCommand(quint16 command) { m_refused = command; }
    // Sends the next acknowledgement of `command` twice.
    void repeatNextAck(quint16 command) { m_repeat = command; }
    // Takes the header save (0xC4: 8 bytes, their CRC; kept, not answered)
    // instead of refusing it as unknown.
    void setTakesHeaderSave(bool on) { m_takesHeaderSave = on; }
    QByteArray savedHeader() const { return m_savedHeader; }

private:
    QByteArray reply(quint16 command, quint32 offset, const QByteArray &payload, quint16 status = okStatus) const;

    QByteArray m_flash;
    QList<quint16> m_commands;
    int m_badPackets = 0;
    int m_restarts = 0;
    quint16 m_version = 100;
    quint16 m_beta = 0;
    std::optional<quint16> m_refused;
    std::optional<quint16> m_repeat;
    bool m_takesHeaderSave = false;
    QByteArray m_savedHeader;
};

// The SNorrow keyboard (and receiver) in its bootloader: update packets
// behind the prefix 05 (81 05 is taken as well unless refused), answered by
// its flash.
class EmulatedSNorrowBootloader : public EmulatedDevice
{
    Q_OBJECT
public:
    explicit EmulatedSNorrowBootloader(const HidDeviceInfo &info, QObject *parent = nullptr);

    EmulatedSNorrowFlash &firmware() { return m_firmware; }
    // A boot loader that takes its packets behind 05 alone refuses the
    // application's framing (81 05): unanswered, nothing changed.
    void setRefusesApplicationFraming(bool refuses) { m_refusesApplicationFraming = refuses; }

    static constexpr quint16 keyboardBootPid = 0x203B;
    static constexpr quint16 receiverBootPid = 0x204A;

protected:
    void handleOutputReport(const QByteArray &report) override;

private:
    EmulatedSNorrowFlash m_firmware;
    bool m_refusesApplicationFraming = false;
};
