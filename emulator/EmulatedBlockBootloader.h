#pragma once

#include "emulator/EmulatedDevice.h"

#include <QByteArray>
#include <QList>

// A controller bootloader of the block firmware protocol with a flash map.
// Output reports: report id 0x81, packet kind 0x05, the 16-byte command
// header, the payload. It answers the block CRC query (0xC3) with the CRC-16
// of its flash over the block, erases 4096-byte blocks (4), writes data (3)
// after checking the packet's CRC, stores the header version (0xC4) and
// restarts (7, no answer). Replies: 0x81 0x05, a header with command 4 (or
// `refusedStatus`), the answered command in the command parameters, the
// request's offset, then the payload, zero-filled to 64 bytes.
// It is strict: an unknown command, a length the report does not hold, a
// CRC query that is not of 12 bytes, whose CRC does not match or whose
// block is empty or runs past the flash, an erase outside the flash or not
// at a block's start, a write that is empty, whose CRC does not match, that
// falls outside the flash or onto bytes not erased (other than the same
// bytes again), and a header save that is not one CRC-checked version word
// are answered with `refusedStatus` and leave the flash unchanged.
//
// The prefix it takes may be set per kind (a controller 81 05, a receiver
// 81 04, a bootloader 05 alone); a report with another prefix is not for it
// and goes unanswered. When given, it answers the product-id request (8 at
// offset 0: the id little-endian in payload bytes 0-1, 4 bytes) and the
// controller-information request (0xC0, every field 0: a 44-byte record
// with the id at 0 and the version at 4); otherwise both are unknown.
class EmulatedBlockBootloader : public EmulatedDevice
{
    Q_OBJECT
public:
    static constexpr int reportSize = 64;
    static constexpr quint32 eraseSize = 4096;
    static constexpr quint16 okStatus = 4;
    static constexpr quint16 refusedStatus = 1;

    EmulatedBlockBootloader(const HidDeviceInfo &info, qsizetype flashSize, QObject *parent = nullptr);

    QByteArray flash() const { return m_flash; }
    void setFlash(const QByteArray &content);

    // The command codes received, in order.
    QList<quint16> commands() const { return m_commands; }
    int count(quint16 command) const { return int(m_commands.count(command)); }
    // Largest payload seen in one write packet.
    int largestWrite() const { return m_largestWrite; }
    // Packets refused (other than writes onto bytes not erased).
    int badPackets() const { return m_badPackets; }
    // Writes to bytes that had not been erased.
    int unerasedWrites() const { return m_unerasedWrites; }
    std::optional<quint32> savedVersion() const { return m_savedVersion; }
    bool restarted() const { return m_restarted; }
    // The prefix of the reports it takes (default 81 05).
    void setPrefix(const QByteArray &prefix) { m_prefix = prefix; }
    QByteArray prefix() const { return m_prefix; }
    // The bytes before the header in its replies (default 81 05; a family
    // may answer with a longer head).
    void setReplyHead(const QByteArray &head) { m_replyHead = head; }
    QByteArray replyHead() const { return m_replyHead; }
    // The product id it names, and the firmware version of its controller
    // information.
    std::optional<quint16> productId;
    std::optional<quint32> infoVersion;
    // When given, it answers the edition request (81 00 56, zero-filled to
    // 64 bytes, taken whatever its prefix) with a header naming 0x56 at
    // offset 0 and `editionAnswerLength` payload bytes, the edition at 3.
    std::optional<quint8> edition;
    int editionAnswerLength = 4;
    // Every output report taken, and how many of them were understood.
    int reportsTaken() const { return m_reportsTaken; }
    // Replies to the block CRC query with this many payload bytes only.
    void setCrcReplyLength(int bytes) { m_crcReplyLength = bytes; }

protected:
    void handleOutputReport(const QByteArray &report) override;
    // A request's kind is its header's command (behind the prefix). The
    // erases (4), writes (3), the header save (0xC4) and the restart (7)
    // change what it holds; the queries (CRC, product id, information,
    // edition) do not.
    std::optional<quint32> requestKind(const QByteArray &report) const override;
    bool changesState(quint32 kind) const override;

private:
    void answer(quint16 command, quint32 offset, const QByteArray &payload, int reportLength = reportSize,
                quint16 status = okStatus);

    QByteArray m_prefix = QByteArray("\x81\x05", 2);
    QByteArray m_replyHead = QByteArray("\x81\x05", 2);
    int m_reportsTaken = 0;
    QByteArray m_flash;
    QList<quint16> m_commands;
    int m_largestWrite = 0;
    int m_badPackets = 0;
    int m_unerasedWrites = 0;
    int m_crcReplyLength = 2;
    std::optional<quint32> m_savedVersion;
    bool m_restarted = false;
};
