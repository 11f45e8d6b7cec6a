#include "models/lunden/emulator/LundenBootResponder.h"

#include "device/ByteReader.h"
#include "device/ByteWriter.h"
#include "device/GlobalTool.h"
#include "emulator/FlashPages.h"

#include <algorithm>

std::optional<LundenBootResponder::Packet> LundenBootResponder::parse(const QByteArray &report, quint8 *kind)
{
    if (report.isEmpty())
        return std::nullopt;
    const qsizetype at = quint8(report[0]) == 0x81 ? 2 : 1;
    if (report.size() < at + GamepadHeader::size)
        return std::nullopt;
    const auto header = GamepadHeader::fromBytes(QByteArrayView(report).sliced(at, GamepadHeader::size));
    if (!header)
        return std::nullopt;
    if (kind)
        *kind = quint8(report[at - 1]);
    return Packet{*header, GlobalTool::clampedSubdata(report, at + GamepadHeader::size, header->len)};
}

void LundenBootResponder::addRegion(quint32 base, qsizetype size, char fill)
{
    m_regions.append({base, size, fill});
}

const LundenBootResponder::Region *LundenBootResponder::regionFor(quint32 address, qsizetype length) const
{
    for (const Region &r : m_regions)
        if (address >= r.base && qint64(address) - r.base + length <= r.size)
            return &r;
    return nullptr;
}

LundenBootResponder::Page &LundenBootResponder::pageAt(quint64 index)
{
    auto it = m_pages.find(index);
    if (it != m_pages.end())
        return it->second;
    Page page{QByteArray(pageSize, char(0xFF)), QBitArray(pageSize)};
    const quint64 start = index * pageSize;
    for (const Region &r : m_regions) {
        const quint64 from = std::max<quint64>(start, r.base);
        const quint64 to = std::min<quint64>(start + pageSize, quint64(r.base) + quint64(r.size));
        if (from < to)
            std::fill_n(page.bytes.data() + (from - start), to - from, r.fill);
    }
    return m_pages.emplace(index, std::move(page)).first->second;
}

QByteArray LundenBootResponder::read(quint32 address, qsizetype length) const
{
    QByteArray out(length, char(0xFF));
    if (length <= 0)
        return out;
    char *o = out.data();
    const quint64 end = quint64(address) + quint64(length);
    for (const Region &r : m_regions) {
        const quint64 from = std::max<quint64>(address, r.base);
        const quint64 to = std::min<quint64>(end, quint64(r.base) + quint64(r.size));
        if (from < to)
            std::fill_n(o + (from - address), to - from, r.fill);
    }
    // A page's bytes outside every region keep 0xFF, as the flash reads there.
    for (auto it = m_pages.lower_bound(address / pageSize); it != m_pages.end() && it->first * pageSize < end; ++it) {
        const quint64 start = it->first * pageSize;
        const quint64 from = std::max<quint64>(address, start);
        const quint64 to = std::min<quint64>(end, start + pageSize);
        std::copy_n(it->second.bytes.constData() + (from - start), to - from, o + (from - address));
    }
    return out;
}

void LundenBootResponder::setContent(quint32 address, const QByteArray &bytes)
{
    if (!regionFor(address, bytes.size()))
        return;
    forEachFlashPage(address, bytes.size(), pageSize, [&](quint64 at, qsizetype inPage, qsizetype from, qsizetype n) {
        std::copy_n(bytes.constData() + from, n, pageAt(at / pageSize).bytes.data() + inPage);
    });
}

QList<quint16> LundenBootResponder::commands() const
{
    QList<quint16> out;
    for (const Packet &p : packets)
        out.append(p.header.cmd);
    return out;
}

void LundenBootResponder::answer(quint16 command, quint32 offset, const QByteArray &payload, quint16 status)
{
    GamepadHeader header;
    header.cmd = status;
    header.cmdParams = command;
    header.len = quint16(payload.size());
    header.offset = offset;
    ByteWriter w;
    w.u8(0x00);
    w.u8(0x05);
    header.write(w);
    w.bytes(payload);
    if (reply)
        reply(w.result().leftJustified(64, '\0', true));
}

bool LundenBootResponder::refuseUnknown(const GamepadHeader &header,
                                        const std::function<bool(quint16)> &answeredElsewhere)
{
    if (handles.contains(header.cmd) || (answeredElsewhere && answeredElsewhere(header.cmd)))
        return false;
    packets.append({header, {}});
    answer(header.cmd, header.offset, {}, refusedStatus);
    return true;
}

bool LundenBootResponder::handle(const GamepadHeader &header, const QByteArray &payload)
{
    if (!handles.contains(header.cmd))
        return false;
    packets.append({header, payload});
    const quint16 cmd = header.cmd;
    if (refused.contains(cmd)) {
        answer(cmd, header.offset, {}, refusedStatus);
        return true;
    }
    const bool crcOk = header.crc16 == GlobalTool::crc16Modbus(payload);
    switch (cmd) {
    case 0xC3: {
        ByteReader p(payload);
        const quint32 a = p.u32();
        const quint32 b = p.u32();
        const quint32 c = p.u32();
        // The image check (20 bytes) carries no CRC of its own.
        if (!p.ok() || (payload.size() != 20 && (payload.size() != 12 || !crcOk))) {
            ++badPackets;
            answer(cmd, header.offset, {}, refusedStatus);
            return true;
        }
        if (payload.size() == 20) {
            const quint32 sum = p.u32();
            const quint32 length = p.u32();
            const quint32 mine = quint32(GlobalTool::littleEndianWordSum(read(0, wordSumCountsTail ? length : length & ~3u)) & 0xFFFFFFFFu);
            if (!p.ok() || a != 0 || b != 4096 || c != 0 || sum != mine) {
                answer(cmd, header.offset, {}, refusedStatus);
                return true;
            }
            checksumAccepted = sum;
            acceptedImages.append(read(0, length));
            answer(cmd, header.offset);
            return true;
        }
        if (b == 0 || !regionFor(a, b)) {
            ++badPackets;
            answer(cmd, header.offset, {}, refusedStatus);
            return true;
        }
        quint16 crc = GlobalTool::crc16Modbus(read(a, b));
        if (badCrcAnswers > 0) {
            --badCrcAnswers;
            crc ^= 1;
        }
        answer(cmd, header.offset, GlobalTool::littleEndianBytes(crc).left(2));
        return true;
    }
    case 4: {
        if (!regionFor(header.offset, header.totalLen) || header.totalLen == 0) {
            ++badPackets;
            answer(cmd, header.offset, {}, refusedStatus);
            return true;
        }
        forEachFlashPage(header.offset, header.totalLen, pageSize, [this](quint64 at, qsizetype inPage, qsizetype, qsizetype n) {
            Page &page = pageAt(at / pageSize);
            std::fill_n(page.bytes.data() + inPage, n, char(0xFF));
            page.erased.fill(true, inPage, inPage + n);
        });
        answer(cmd, header.offset);
        return true;
    }
    case 3: {
        const Region *r = regionFor(header.offset, payload.size());
        const bool totalOk = !writeTotalLength || header.totalLen == *writeTotalLength;
        if (!crcOk || !r || payload.isEmpty() || payload.size() > 46 || !totalOk) {
            ++badPackets;
            answer(cmd, header.offset, {}, refusedStatus);
            return true;
        }
        // Only erased bytes take new data (the same bytes again are harmless).
        bool clean = true;
        forEachFlashPage(header.offset, payload.size(), pageSize, [&](quint64 at, qsizetype inPage, qsizetype from, qsizetype n) {
            const auto held = m_pages.find(at / pageSize);
            for (qsizetype i = 0; i < n && clean; ++i) {
                const bool erased = held != m_pages.end() && held->second.erased.testBit(inPage + i);
                const char now = held != m_pages.end() ? held->second.bytes.at(inPage + i) : r->fill;
                clean = erased || now == payload.at(from + i);
            }
        });
        if (!clean) {
            ++unerasedWrites;
            answer(cmd, header.offset, {}, refusedStatus);
            return true;
        }
        if (lostWrites > 0) {
            // A flash write that failed after the acknowledgement.
            --lostWrites;
            answer(cmd, header.offset);
            return true;
        }
        forEachFlashPage(header.offset, payload.size(), pageSize, [&](quint64 at, qsizetype inPage, qsizetype from, qsizetype n) {
            Page &page = pageAt(at / pageSize);
            std::copy_n(payload.constData() + from, n, page.bytes.data() + inPage);
            page.erased.fill(false, inPage, inPage + n);
        });
        answer(cmd, header.offset);
        return true;
    }
    case 0xC1:
        answer(cmd, header.offset, bootInfo);
        return true;
    case 0xC2:
        answer(cmd, header.offset);
        return true;
    case 0xC4:
        // No boot segment in the file: the header alone with the CRC of no
        // bytes; the boot information stays as it is.
        if (header.crc16 == 0xFFFF && payload.count('\0') == payload.size()) {
            emptyInfoBlocks += 1;
            answer(cmd, header.offset);
            return true;
        }
        if (!crcOk || payload.size() != 16) {
            ++badPackets;
            answer(cmd, header.offset, {}, refusedStatus);
            return true;
        }
        infoBlock = payload;
        answer(cmd, header.offset);
        return true;
    case 8:
        answer(cmd, header.offset, GlobalTool::littleEndianBytes(productId).left(2));
        return true;
    case 5:
        answer(cmd, header.offset, version);
        return true;
    case 7:
        ++restarts;
        return true;
    case 0x50:
        ++areaOpenings;
        return true;
    case 0x0C:
        ++bootloaderEntries;
        return true;
    default:
        return true;
    }
}
