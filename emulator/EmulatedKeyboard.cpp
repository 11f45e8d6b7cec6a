/*
 * Emulates a keyboard that holds a configuration block and a colour block and answers each packet
 * according to its command byte. handleOutputReport strips the prefix, reads the header, applies
 * the ignore and fail settings, offers the command to handleKeyCommand and then works through its
 * own switch, leaving the rest to answerOther. Range and checksum tests come before writeInto, so
 * a refused write changes nothing. Answers are built by makeReply, and separate counters record
 * bad sums, refusals and unknown commands.
 */
#include "emulator/EmulatedKeyboard.h"

#include "device/ByteReader.h"
#include "device/ByteWriter.h"
#include "device/GlobalTool.h"

namespace {
constexpr quint8 RSP_OK = 0x03, RSP_ERROR = 0x04;
constexpr qsizetype reportSize = 64;
} // namespace

EmulatedKeyboard::EmulatedKeyboard(const HidDeviceInfo &info, QObject *parent)
    : EmulatedDevice(info, parent), m_linkForm(linkFormOf(info.productId))
{
}

EmulatedKeyboard::LinkForm EmulatedKeyboard::linkFormOf(quint16 productId)
{
    switch (productId) {
    case 0x202E:
        return LinkForm::PavlinReceiver;
    case 0x2049:
        return LinkForm::NorrowReceiver;
    case 0x2060:
        return LinkForm::TamskAdapter;
    default:
        return LinkForm::None;
    }
}

QByteArray EmulatedKeyboard::linkStatus() const
{
    switch (m_linkForm) {
    case LinkForm::PavlinReceiver:
    case LinkForm::NorrowReceiver:
        return makeReply(RSP_OK, 0x0B, QByteArray(1, m_linked ? '\1' : '\0'));
    case LinkForm::TamskAdapter: {
        // Both linked gives 3, the mouse alone 2. The bytes that follow are 0x2060 with the low
        // byte first.
        const char bits = char((m_linked ? 1 : 0) | (m_mouseLinked ? 2 : 0));
        return makeReply(RSP_OK, 0x0B, QByteArray(1, bits) + QByteArray::fromHex("6020"));
    }
    case LinkForm::None:
        break;
    }
    return {};
}

void EmulatedKeyboard::failCommand(quint8 cmd, bool fail)
{
    if (fail)
        m_failing.insert(cmd);
    else
        m_failing.remove(cmd);
}

// Ignoring wins over failing: a command in both sets gets no answer.
void EmulatedKeyboard::ignoreCommand(quint8 cmd, bool ignore)
{
    if (ignore)
        m_ignored.insert(cmd);
    else
        m_ignored.remove(cmd);
}

QByteArray EmulatedKeyboard::makeReply(quint8 status, quint8 cmd, const QByteArray &payload, quint32 offset)
{
    // The header takes 10 bytes, leaving 54 for the payload. The length byte is taken from the
    // payload before the result is cut to 64 bytes.
    ByteWriter w;
    w.u8(0x81);
    w.u8(0);
    w.u8(status);
    w.u8(cmd);
    w.u8(quint8(payload.size()));
    w.u8(0);
    w.u32(offset);
    w.bytes(payload);
    return w.result().leftJustified(reportSize, '\0', true);
}

void EmulatedKeyboard::sendKeyReport(const QByteArray &payload)
{
    // Dropped silently until command 0x08 has switched the reports on; they start off.
    if (m_keyReports)
        reply(makeReply(RSP_OK, 0x09, payload));
}

bool EmulatedKeyboard::fits(const QByteArray &block, quint32 offset, int length)
{
    // The sum is taken in 64 bits so that an offset near the 32-bit limit cannot wrap into the
    // block. Ending exactly at the block's end fits: in 1532 bytes, offset 1500 takes 32 bytes but
    // not 33.
    return qint64(offset) + length <= block.size();
}

void EmulatedKeyboard::refuse(quint8 cmd, quint32 offset)
{
    ++m_refusals;
    reply(makeReply(RSP_ERROR, cmd, {}, offset));
}

bool EmulatedKeyboard::sumAccepted(quint8 sum, const QByteArray &chunk) const
{
    // For the ASCII digits 123456789 the CRC is 0x4B37, so the expected sum is 0x37. A zero sum
    // passes while sums are not required, or when the CRC's low byte is itself zero.
    const quint8 expected = quint8(GlobalTool::crc16Modbus(chunk) & 0xFF);
    return sum == expected || (!m_requireSums && sum == 0);
}

void EmulatedKeyboard::answerOther(quint8 cmd, quint32 offset)
{
    if (!m_plain.contains(cmd)) {
        ++m_unknown;
        reply(makeReply(RSP_ERROR, cmd, {}, offset));
        return;
    }
    // The acknowledgement leaves the offset at zero, whereas the error answer above repeats the
    // request's offset.
    reply(makeReply(RSP_OK, cmd, m_payloads.value(cmd)));
}

QByteArray EmulatedKeyboard::readFrom(const QByteArray &block, quint32 offset, int length) const
{
    // The cap is applied before the extra bytes are added, so with both set a read returns the
    // capped length plus the extra.
    if (m_shortReads > 0)
        length = std::min(length, m_shortReads);
    length += m_longReads;
    QByteArray out = block.mid(offset, length);
    // Bytes past the block's end are filled with zeros, so the answer has the full length even
    // when a lengthened read runs over.
    return out.leftJustified(length, '\0');
}

void EmulatedKeyboard::writeInto(QByteArray &block, quint32 offset, const QByteArray &data)
{
    // Growth happens only for callers that skip fits(); the writes in handleOutputReport have
    // checked the range already.
    if (block.size() < qsizetype(offset) + data.size())
        block.resize(qsizetype(offset) + data.size(), '\0');
    block.replace(offset, data.size(), data);
}

std::optional<quint32> EmulatedKeyboard::requestKind(const QByteArray &report) const
{
    if (!report.startsWith(m_prefix) || report.size() < m_prefix.size() + 8)
        return std::nullopt;
    return quint8(report.at(m_prefix.size()));
}

bool EmulatedKeyboard::changesState(quint32 kind) const
{
    // Covers the whole convention, so it also names commands that this class's own switch passes
    // to answerOther.
    switch (kind) {
    case 0x01: // configuration chunk
    case 0x05: // flash erase
    case 0x06: // flash write
    case 0x0D: // colour block erase
    case 0x0E: // colour chunk
    case 0x12: // Quorl key block
    case 0x15: // pairing deleted
    case 0x20: // sleep time
    case 0x21: // lamp sleep time
    case 0x22: // volume step
        return true;
    default:
        return kind >= 0xA0 && kind <= 0xAA; // the record writes
    }
}

bool EmulatedKeyboard::refuseRequest(const QByteArray &report)
{
    const auto cmd = requestKind(report);
    if (!cmd)
        return false;
    // Skips cmd, params, len and sum to reach the offset. requestKind has already made sure that
    // all 8 header bytes are there.
    ByteReader r(QByteArrayView(report).sliced(m_prefix.size() + 4));
    refuse(quint8(*cmd), r.u32());
    return true;
}

void EmulatedKeyboard::handleOutputReport(const QByteArray &report)
{
    if (!report.startsWith(m_prefix))
        return;
    ByteReader r(QByteArrayView(report).sliced(m_prefix.size()));
    const quint8 cmd = r.u8();
    const quint8 params = r.u8();
    const quint8 len = r.u8();
    const quint8 sum = r.u8();
    const quint32 offset = r.u32();
    // Limited to what the report holds, so a payload cut short gives data.size() below len, which
    // the chunk writes check.
    const QByteArray data = r.bytes(std::min<qsizetype>(len, r.remaining()));
    if (!r.ok() || m_ignored.contains(cmd))
        return;
    // Comes before any handler, so a failing command changes nothing and raises no counter.
    if (m_failing.contains(cmd)) {
        reply(makeReply(RSP_ERROR, cmd, {}, offset));
        return;
    }
    if (handleKeyCommand(cmd, offset, data))
        return;
    switch (cmd) {
    case 0x01: // configuration chunk write
        // The sum is checked before the range, so a chunk wrong in both counts as a bad sum and
        // not as a refusal.
        if (data.size() != len || !sumAccepted(sum, data)) {
            ++m_badSums;
            reply(makeReply(RSP_ERROR, cmd, {}, offset));
            return;
        }
        if (!fits(m_config, offset, len))
            return refuse(cmd, offset);
        writeInto(m_config, offset, data);
        reply(makeReply(RSP_OK, cmd, {}, offset));
        return;
    case 0x02: // configuration read
        if (!fits(m_config, offset, len))
            return refuse(cmd, offset);
        reply(makeReply(RSP_OK, cmd, readFrom(m_config, offset, len), offset));
        return;
    case 0x08: // key reports on (2) or off (0)
        m_keyReports = params != 0;
        reply(makeReply(RSP_OK, cmd, {}));
        return;
    case 0x0B: // a receiver's or adapter's link query
        // Without a link form this ends in the error answer, unless 0x0B was made a plain command.
        if (m_linkForm == LinkForm::None)
            return answerOther(cmd, offset);
        reply(linkStatus());
        return;
    case 0x0D: // custom-colour erase
        m_colour.fill('\xFF');
        ++m_colourErases;
        reply(makeReply(RSP_OK, cmd, {}));
        return;
    case 0x0E: // custom-colour chunk write
        // The colour chunk's sum byte is not checked; a short payload counts as a refusal.
        if (data.size() != len || !fits(m_colour, offset, len))
            return refuse(cmd, offset);
        writeInto(m_colour, offset, data);
        reply(makeReply(RSP_OK, cmd, {}, offset));
        return;
    case 0x0F: // custom-colour read
        if (!fits(m_colour, offset, len))
            return refuse(cmd, offset);
        reply(makeReply(RSP_OK, cmd, readFrom(m_colour, offset, len), offset));
        return;
    default:
        answerOther(cmd, offset);
        return;
    }
}
