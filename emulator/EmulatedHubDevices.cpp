/*
 * Plays the device side of three hub protocols: a controller, a bootloader that tells its
 * identity, and a receiver with flash. A report enters through handleOutputReport, requestHeader
 * finds the 16-byte header behind the prefix, and its command picks the answer, which makeReply
 * builds for header-based requests of all three classes. The receiver keeps its flash as sparse
 * pages and expects an erase first, since a chunk is accepted only inside a recorded erased range.
 * Its checks run before a byte is changed, so a refused request leaves the flash as it was.
 */
#include "emulator/EmulatedHubDevices.h"

#include "device/GlobalTool.h"

#include "device/GamepadHeader.h"
#include "emulator/FlashPages.h"

#include <algorithm>

namespace {

// The request header behind the prefix bytes (81 04 / 81 05 / 05), if any.
std::optional<GamepadHeader> requestHeader(const QByteArray &r, qsizetype *payloadAt = nullptr)
{
    // The minimum sizes are prefix plus header, 2 + 16 = 18 or 1 + 16 = 17 bytes. A report that
    // matches neither form yields no header and leaves payloadAt untouched.
    qsizetype at = -1;
    if (r.size() >= 18 && quint8(r.at(0)) == 0x81 && (quint8(r.at(1)) == 0x04 || quint8(r.at(1)) == 0x05))
        at = 2;
    else if (r.size() >= 17 && quint8(r.at(0)) == 0x05)
        at = 1;
    if (at < 0)
        return std::nullopt;
    if (payloadAt)
        *payloadAt = at + 16;
    const auto h = GamepadHeader::fromBytes(QByteArrayView(r).sliced(at, 16));
    return h ? std::optional<GamepadHeader>(*h) : std::nullopt;
}

// The last argument makes leftJustified cut longer input as well, so the result is exactly 64
// bytes.
QByteArray pad64(QByteArray b) { return b.leftJustified(64, '\0', true); }

} // namespace

// --- Controller ----------------------------------------------------------------

EmulatedGamepadController::EmulatedGamepadController(const HidDeviceInfo &info, QObject *parent)
    : EmulatedDevice(info, parent)
{
}

QByteArray EmulatedGamepadController::makeReply(quint8 kind, quint16 cmd, quint16 cmdParams,
                                                const QByteArray &payload, quint8 second)
{
    // Two leading bytes and the 16-byte header leave room for 46 payload bytes. The header states
    // the full payload size, while pad64 drops what lies beyond byte 64.
    QByteArray r;
    r.append(char(kind));
    r.append(char(second));
    r.append(GamepadHeader::commandBytes(cmd, cmdParams, quint16(payload.size())));
    r.append(payload);
    return pad64(r);
}

void EmulatedGamepadController::handleOutputReport(const QByteArray &report)
{
    const auto h = requestHeader(report);
    if (!h)
        return;
    // Recorded before the answer is chosen, so commands without a set payload are listed too.
    m_commands.append(h->cmd);
    if (h->cmd == 0x0008) {
        QByteArray payload(2, '\0');
        // Low byte first: the default 0x6009 goes out as 09 60.
        payload[0] = char(m_pid & 0xFF);
        payload[1] = char(m_pid >> 8);
        reply(makeReply(0x00, 0, 8, payload, 0x05));
        return;
    }
    // A command with no payload set is still answered, because value() gives an empty array for a
    // missing key.
    reply(makeReply(0x02, 4, h->cmd, m_payloads.value(h->cmd)));
}

// --- Bootloader identity ----------------------------------------------------------

EmulatedBootIdentity::EmulatedBootIdentity(const HidDeviceInfo &info, quint16 answerPid, QObject *parent)
    : EmulatedDevice(info, parent), m_pid(answerPid)
{
}

void EmulatedBootIdentity::handleOutputReport(const QByteArray &report)
{
    if (report.size() >= 5 && quint8(report.at(0)) == 0x01 && quint8(report.at(1)) == 0x66) {
        QByteArray r(64, '\0');
        r[0] = char(0x81);
        r[1] = char(0x66);
        // This reply carries the product id high byte first but the version words low byte first:
        // id 0x1234 gives 12 34, version 0x0102 gives 02 01. The header-based reply below sends
        // the id low byte first instead.
        r[3] = char(m_pid >> 8);
        r[4] = char(m_pid & 0xFF);
        r[6] = char(m_version & 0xFF);
        r[7] = char(m_version >> 8);
        r[8] = char(m_beta & 0xFF);
        r[9] = char(m_beta >> 8);
        reply(r);
        return;
    }
    const auto h = requestHeader(report);
    if (h && h->cmd == 0x0008) {
        QByteArray payload(2, '\0');
        payload[0] = char(m_pid & 0xFF);
        payload[1] = char(m_pid >> 8);
        reply(EmulatedGamepadController::makeReply(0x00, 0, 8, payload, 0x05));
    }
}

// --- Receiver -----------------------------------------------------------------------

EmulatedReceiver::EmulatedReceiver(const HidDeviceInfo &info, QObject *parent) : EmulatedDevice(info, parent)
{
    // Until setGamepadInfo is called, the 0xC0 request is answered with 44 zero bytes.
    m_info44 = QByteArray(44, '\0');
}

// Looks a page up without creating it, unlike pageAt. Null means nothing is held for that page,
// which callers treat as erased flash.
const EmulatedReceiver::FlashPage *EmulatedReceiver::findPage(quint32 address) const
{
    const auto it = m_pages.find(address / kPageSize);
    return it == m_pages.end() ? nullptr : &it->second;
}

QByteArray EmulatedReceiver::flashAt(quint32 address, int length) const
{
    // Starting from 0xFF makes pages that are not held read as erased; a negative length gives an
    // empty result.
    QByteArray out(std::max(length, 0), char(0xFF));
    forEachFlashPage(address, out.size(), kPageSize, [&](quint64 a, qsizetype inPage, qsizetype from, qsizetype n) {
        if (const FlashPage *page = findPage(quint32(a)))
            std::copy_n(page->bytes.constData() + inPage, n, out.data() + from);
    });
    return out;
}

// Erases from start up to but not including end. The bounds are 64-bit so that a range ending at
// the top of the 32-bit address space does not wrap.
void EmulatedReceiver::eraseFlash(quint64 start, quint64 end)
{
    for (auto it = m_pages.lower_bound(quint32(start / kPageSize)); it != m_pages.end();) {
        const quint64 pageStart = quint64(it->first) * kPageSize;
        if (pageStart >= end)
            break;
        // A page wholly inside the range is dropped, since an absent page already reads as erased.
        // For 0x1800 to 0x3000, page 2 is dropped, while page 1 is kept and cleared from 0x800 to
        // its end.
        if (start <= pageStart && pageStart + kPageSize <= end) {
            it = m_pages.erase(it);
            continue;
        }
        const qsizetype from = qsizetype(std::max(start, pageStart) - pageStart);
        const qsizetype to = qsizetype(std::min(end, pageStart + kPageSize) - pageStart);
        // Value and written mark must be reset together, otherwise a later chunk would be compared
        // with bytes that are gone.
        std::fill(it->second.bytes.data() + from, it->second.bytes.data() + to, char(0xFF));
        it->second.written.fill(false, from, to);
        ++it;
    }
}

namespace {

// The receivers' version query: 81 05 00 21 01 00.
bool isReceiverVersionQuery(const QByteArray &report)
{
    static constexpr char versionQuery[] = {char(0x81), 0x05, 0x00, 0x21, 0x01, 0x00};
    return report.startsWith(QByteArrayView(versionQuery, sizeof versionQuery));
}

} // namespace

std::optional<quint32> EmulatedReceiver::requestKind(const QByteArray &report) const
{
    // Tested before the header, because the query also starts with 81 05 and could be read as one.
    // Its kind, 0x10000, lies above the 16-bit commands and so cannot collide with them.
    if (isReceiverVersionQuery(report))
        return versionQueryKind;
    if (const auto h = requestHeader(report))
        return h->cmd;
    return std::nullopt;
}

bool EmulatedReceiver::changesState(quint32 kind) const
{
    switch (kind) {
    case 0x0002: // identity / version words
    case 0x0003: // chunk write
    case 0x0004: // erase
    case 0x0007: // restart
    case 0x5000: // the mode request
        return true;
    default: // the version, the controller information, the product id
        return false;
    }
}

void EmulatedReceiver::handleOutputReport(const QByteArray &report)
{
    // Every report is kept, including those that get no answer.
    m_requests.append(report);
    if (isReceiverVersionQuery(report)) {
        QByteArray r(64, '\0');
        r[0] = 0x0C;
        r[8] = char(m_version);
        r[9] = char(m_versionSecond);
        reply(r);
        return;
    }
    qsizetype at = 0;
    const auto h = requestHeader(report, &at);
    if (!h)
        return;
    // The mode request 05 00 50 01 00 reads as a header with cmd 0x5000.
    QByteArray payload;
    quint16 status = 0;
    switch (h->cmd) {
    case 0x00C0:
        payload = m_info44;
        break;
    case 0x0008: {
        payload = QByteArray(2, '\0');
        payload[0] = char(m_pid & 0xFF);
        payload[1] = char(m_pid >> 8);
        break;
    }
    case 0x0004: {
        // A length equal to the capacity is still accepted.
        if (h->totalLen == 0 || h->totalLen > m_capacity) {
            status = 1;
            break;
        }
        eraseFlash(h->offset, quint64(h->offset) + h->totalLen);
        // Ranges accumulate and are not removed, so a chunk may fall in any earlier erase.
        m_erased.append({h->offset, h->offset + h->totalLen});
        ++m_changes;
        break;
    }
    case 0x0003: {
        // mid() stops at the end of the report, so a chunk cut short shows up below as data.size()
        // differing from h->len.
        const QByteArray data = report.mid(at, h->len);
        if (m_strict && h->len > 46) {
            ++m_refused;
            status = 1;
            break;
        }
        const bool crcOk = h->crc16 == 0 || h->crc16 == GlobalTool::crc16Modbus(data);
        bool inErased = false;
        // The chunk must fit in one recorded range. With 0 to 0x1000 and 0x1000 to 0x2000 erased
        // separately, 32 bytes at 0xFF0 are refused.
        for (const auto &[start, end] : std::as_const(m_erased))
            if (h->offset >= start && quint64(h->offset) + quint64(data.size()) <= end)
                inErased = true;
        bool clean = true;
        forEachFlashPage(h->offset, data.size(), kPageSize, [&](quint64 a, qsizetype inPage, qsizetype from, qsizetype n) {
            // A byte conflicts only if it was written since the erase and holds another value, so
            // a repeated chunk is accepted. Pages not held cannot conflict.
            if (const FlashPage *page = findPage(quint32(a)))
                for (qsizetype i = 0; i < n && clean; ++i)
                    clean = !page->written.testBit(inPage + i) || page->bytes.at(inPage + i) == data.at(from + i);
        });
        if (data.size() != h->len || !crcOk || !inErased || !clean) {
            ++m_refused;
            status = 1;
            break;
        }
        // Reached only after the whole chunk has passed, so no refusal can leave it half written.
        // Setting the written marks is what protects these bytes from a different chunk later.
        forEachFlashPage(h->offset, data.size(), kPageSize, [&](quint64 a, qsizetype inPage, qsizetype from, qsizetype n) {
            FlashPage &page = pageAt(quint32(a));
            std::copy_n(data.constData() + from, n, page.bytes.data() + inPage);
            page.written.fill(true, inPage, inPage + n);
        });
        ++m_changes;
        break;
    }
    case 0x0002: {
        const QByteArray data = report.mid(at, h->len);
        if ((m_strict && h->len != 4 && h->len != 12) || data.size() != h->len || (h->crc16 != 0 && h->crc16 != GlobalTool::crc16Modbus(data))) {
            ++m_refused;
            status = 1;
            break;
        }
        // The words need no prior erase and leave the written marks alone, so they replace
        // whatever the bytes held.
        forEachFlashPage(h->offset, data.size(), kPageSize, [&](quint64 a, qsizetype inPage, qsizetype from, qsizetype n) {
            std::copy_n(data.constData() + from, n, pageAt(quint32(a)).bytes.data() + inPage);
        });
        break;
    }
    case 0x0007:
        ++m_reboots;
        break;
    case 0x5000: // the mode request
        break;
    // Outside strict mode an unknown command is acknowledged with status 0 and an empty payload.
    default:
        if (m_strict) {
            ++m_refused;
            status = 1;
        }
        break;
    }
    // The offset field is at header byte 12, behind the two leading bytes, hence position 14. Four
    // bytes replace four, so the payload stays at 18 and the size at 64.
    QByteArray r = EmulatedGamepadController::makeReply(0x00, status, h->cmd, payload, 0x05);
    // The reply's header carries the request's offset.
    r.replace(14, 4, GlobalTool::littleEndianBytes(h->offset));
    reply(r);
}

// --- Pavlin keyboard ------------------------------------------------------------------

QByteArray EmulatedReceiver::gamepadInfo(quint32 idAddr, quint32 verAddr, std::array<quint32, 3> chip)
{
    // The order and widths are fixed: 2 + 2 + 4 + 12 + 12 + 4 + 4 + 4 = 44 bytes, which puts
    // idAddr at byte 36 and verAddr at byte 40.
    QByteArray b;
    b += GlobalTool::littleEndianBytes(0x9028).left(2);
    b += QByteArray(2, '\0');
    b += GlobalTool::littleEndianBytes(150);
    for (quint32 w : chip)
        b += GlobalTool::littleEndianBytes(w);
    b += QByteArray(12, '\0');
    b += GlobalTool::littleEndianBytes(0);
    b += GlobalTool::littleEndianBytes(idAddr);
    b += GlobalTool::littleEndianBytes(verAddr);
    return b;
}
