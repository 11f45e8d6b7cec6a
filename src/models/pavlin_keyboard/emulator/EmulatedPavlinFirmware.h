#pragma once

#include <QByteArray>
#include <QList>
#include <QSet>
#include <optional>

// The firmware flash of a Pavlin keyboard or receiver as its boot packets
// see it (81, packet kind 5 or 6, the 16-byte update header, the payload).
// It answers 0xC1 with 0xC1 (or with 8 and its product id), the block CRC
// query 0xC3 with the CRC-16 of its flash over the block, erases (4) the
// 4096-byte block at the offset, writes (3) after checking the packet's CRC,
// keeps the saved header (0xC4: data length and version) and finishes (7,
// no answer). Answers: 81, the packet's kind, a header with status 0 (1 for
// a refusal) in its command field, the answered command in its parameters
// and the request's offset, the value from byte 18, zero-filled to 64 bytes.
// It is strict: a packet whose CRC does not match, a write outside the flash
// or onto bytes not erased (other than the same bytes again), an erase
// outside the flash or off a block boundary, a CRC query past the flash and
// a command it does not know are refused and leave the flash unchanged.
class EmulatedPavlinBootFlash
{
public:
    static constexpr qsizetype defaultSize = 384 * 1024;
    static constexpr quint32 blockSize = 4096;
    static constexpr quint16 doneStatus = 0;
    static constexpr quint16 refusedStatus = 1;

    explicit EmulatedPavlinBootFlash(qsizetype size = defaultSize) : m_flash(size, char(0xFF)) {}

    // Whether `report` is a boot packet (81 05 or 81 06).
    static bool isBootPacket(const QByteArray &report);
    // The answers to one boot packet (none for the finish command or a
    // packet it cannot read).
    QList<QByteArray> handle(const QByteArray &report);

    QByteArray flash() const { return m_flash; }
    void setFlash(quint32 offset, const QByteArray &content);
    // The commands received, in order, and the packet kinds they came with.
    QList<quint16> commands() const { return m_commands; }
    int count(quint16 command) const { return int(m_commands.count(command)); }
    QSet<quint8> kinds() const { return m_kinds; }
    int badPackets() const { return m_badPackets; }
    // The saved header: data length and version.
    std::optional<std::pair<quint32, quint32>> savedHeader() const { return m_saved; }
    bool finished() const { return m_finished; }

    // Fault knobs.
    // Answers 0xC1 with 8 and this product id.
    void answerStartWithProductId(quint16 pid) { m_startPid = pid; }
    // Refuses every later `command` with an error answer.
    void refuseCommand(quint16 command) { m_refused.insert(command); }
    // Acknowledges the next write that covers `position` without storing it
    // (the block reads back wrong until it is written again).
    void loseWriteAt(quint32 position) { m_loseAt = position; }
    // The cell at `position` never takes a write: it keeps reading 0xFF.
    void stickCellAt(quint32 position) { m_stuck = position; }

private:
    QByteArray answer(quint8 kind, quint16 command, quint32 offset, const QByteArray &value,
                      quint16 status = doneStatus) const;

    QByteArray m_flash;
    QList<quint16> m_commands;
    QSet<quint8> m_kinds;
    int m_badPackets = 0;
    std::optional<std::pair<quint32, quint32>> m_saved;
    bool m_finished = false;
    std::optional<quint16> m_startPid;
    QSet<quint16> m_refused;
    std::optional<quint32> m_loseAt;
    std::optional<quint32> m_stuck;
};
