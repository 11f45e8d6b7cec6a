#pragma once

#include "emulator/EmulatedDevice.h"

#include <QByteArray>
#include <QHash>
#include <QSet>

// A keyboard speaking the keyboard packet convention: output reports are
// [prefix] + an 8-byte header (cmd, cmdParams, len, sum, offset u32 LE) +
// payload; every answer is 81 00 + a header (cmd 3 naming the command
// answered in cmdParams, or cmd 4 for an error) + payload.
//
// It holds a configuration block (written with 0x01, whose checksum byte
// must be the low byte of the chunk's CRC-16/MODBUS, or 0 unless sums are
// required; read with 0x02), the custom-colour block (0x0D erases it, 0x0E
// writes, 0x0F reads); a read or write reaching past the end of its block is
// refused with an error answer and changes nothing. Also the
// key-report switch (0x08) and sends live key reports fed by the test. The
// link query (0x0B) is answered by a receiver or adapter alone, each in its
// own form (LinkForm); a keyboard or mouse refuses it. The commands
// it takes without keeping anything (its plain commands: the status and
// firmware queries and the one-byte settings unless a keyboard names its
// own) are acknowledged with the payload set for them; any other command
// is one the keyboard does not know and is refused with the error answer,
// as the keyboards do. It can answer a command with an error, not at all,
// or cut its read answers short.
class EmulatedKeyboard : public EmulatedDevice
{
    Q_OBJECT
public:
    explicit EmulatedKeyboard(const HidDeviceInfo &info, QObject *parent = nullptr);

    // Bytes in front of the header in the reports the program writes (the
    // report id and the mode byte); 81 04 unless set.
    void setOutputPrefix(const QByteArray &prefix) { m_prefix = prefix; }

    QByteArray configBlock() const { return m_config; }
    void setConfigBlock(const QByteArray &block) { m_config = block; }
    QByteArray colourBlock() const { return m_colour; }
    void setColourBlock(const QByteArray &block) { m_colour = block; }
    bool keyReportsOn() const { return m_keyReports; }
    int colourErases() const { return m_colourErases; }
    // Chunk writes refused for a wrong checksum byte.
    int badSums() const { return m_badSums; }
    // Reads and writes refused for reaching past their block.
    int refusals() const { return m_refusals; }
    // Chunk writes must carry their checksum byte (0 is refused too).
    void setRequireSums(bool on) { m_requireSums = on; }
    // The commands acknowledged without being kept (see above).
    void setPlainCommands(const QSet<quint8> &commands) { m_plain = commands; }
    QSet<quint8> plainCommands() const { return m_plain; }
    // Commands refused because the keyboard does not know them.
    int unknownCommands() const { return m_unknown; }

    // Answers every later `cmd` with an error reply.
    void failCommand(quint8 cmd, bool fail = true);
    // Never answers `cmd`.
    void ignoreCommand(quint8 cmd, bool ignore = true);
    // Answers reads with at most `n` bytes (0: as asked).
    void setShortReads(int n) { m_shortReads = n; }
    // Answers reads with `extra` bytes more than asked.
    void setLongReads(int extra) { m_longReads = extra; }

    // A live key report: cmd 3 naming 0x09, the payload from byte 10. Sent
    // only while the keyboard's key reports are on.
    void sendKeyReport(const QByteArray &payload);

    // How the device answers the link query (0x0B), as the real one does:
    // a Pavlin or SNorrow receiver with byte 10 1 while its keyboard is
    // linked (0 otherwise); a Tamsk adapter with what is linked behind it
    // (byte 10: bit 0 the keyboard, bit 1 the mouse) and its product id
    // (60 20, bytes 11 and 12); any other device does not know the query
    // and refuses it with the error answer. Taken from the product id
    // (0x202E, 0x2049, 0x2060) unless set.
    enum class LinkForm { None, PavlinReceiver, NorrowReceiver, TamskAdapter };
    void setLinkForm(LinkForm form) { m_linkForm = form; }
    LinkForm linkForm() const { return m_linkForm; }
    static LinkForm linkFormOf(quint16 productId);
    // The answer to the link query as the device would give it now (empty
    // for a device that refuses the query).
    QByteArray linkStatus() const;

    void setKeyboardLinked(bool linked) { m_linked = linked; }
    bool keyboardLinked() const { return m_linked; }
    // A Tamsk adapter's mouse behind it.
    void setMouseLinked(bool linked) { m_mouseLinked = linked; }
    bool mouseLinked() const { return m_mouseLinked; }
    void setPayload(quint8 cmd, const QByteArray &payload) { m_payloads.insert(cmd, payload); }
    bool hasPayload(quint8 cmd) const { return m_payloads.contains(cmd); }
    // 81 00 status cmd len 00 (offset) payload, padded to 64 bytes.
    static QByteArray makeReply(quint8 status, quint8 cmd, const QByteArray &payload, quint32 offset = 0);

protected:
    void handleOutputReport(const QByteArray &report) override;
    // A request's kind for the journeys' faults: its header's command; a
    // refused one gets the error answer naming it.
    std::optional<quint32> requestKind(const QByteArray &report) const override;
    bool refuseRequest(const QByteArray &report) override;
    // The convention's writes: the configuration and colour blocks and
    // their erases, the macro flash, the Quorl key block and pairings, the
    // one-byte settings and the record writes (A0-AA).
    bool changesState(quint32 kind) const override;

    // For keyboards that answer more commands: the prefix their packets
    // start with, the fault settings, and the block helpers (a read answer
    // cut or lengthened as set, a write growing the block as needed).
    const QByteArray &outputPrefix() const { return m_prefix; }
    bool isIgnored(quint8 cmd) const { return m_ignored.contains(cmd); }
    bool isFailing(quint8 cmd) const { return m_failing.contains(cmd); }
    QByteArray readFrom(const QByteArray &block, quint32 offset, int length) const;
    // Whether `length` bytes at `offset` lie inside `block`.
    static bool fits(const QByteArray &block, quint32 offset, int length);
    // The error answer to `cmd`; nothing changes.
    void refuse(quint8 cmd, quint32 offset);
    bool sumAccepted(quint8 sum, const QByteArray &chunk) const;
    // The answer to a command the keyboard does not handle itself: a plain
    // command's acknowledgement, else the error answer.
    void answerOther(quint8 cmd, quint32 offset);
    static void writeInto(QByteArray &block, quint32 offset, const QByteArray &data);

private:
    // --- Key assignments (EmulatedKeyboardKeys.cpp) ------------------------
    // A key-assignment write (0xA0): the 12-byte entry lands in the
    // configuration block at its offset and is acknowledged. True when the
    // command was one of these.
    bool handleKeyCommand(quint8 cmd, quint32 offset, const QByteArray &data);

    QByteArray m_prefix = QByteArray::fromHex("8104");
    QByteArray m_config = QByteArray(1532, '\0');
    QByteArray m_colour = QByteArray(286, '\0');
    bool m_keyReports = false;
    bool m_linked = false;
    bool m_mouseLinked = false;
    LinkForm m_linkForm = LinkForm::None;
    int m_colourErases = 0;
    int m_badSums = 0;
    int m_refusals = 0;
    bool m_requireSums = false;
    QSet<quint8> m_plain = {0x0A, 0x0C, 0xA5, 0xA6, 0xA8};
    int m_unknown = 0;
    int m_shortReads = 0;
    int m_longReads = 0;
    QSet<quint8> m_failing;
    QSet<quint8> m_ignored;
    QHash<quint8, QByteArray> m_payloads;
};
