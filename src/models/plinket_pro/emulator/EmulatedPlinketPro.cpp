/*
 * Simulates the controller in memory: it takes output reports, checks them against its flash and
 * configuration rules and sends back reports of 64 bytes. handleOutputReport splits off the packet
 * kind and hands the rest to the configuration, picture or firmware handler. Each handler tests a
 * request completely before it changes a member, so a refused one leaves the state as it was.
 * Field writes change m_block, and of the requests only the save copies it to m_saved.
 */
#include "models/plinket_pro/emulator/EmulatedPlinketPro.h"

#include "device/ByteReader.h"
#include "device/ByteWriter.h"
#include "device/GamepadEnums.h"
#include "device/GlobalTool.h"
#include "models/plinket_pro/PlinketProModel.h"

namespace {

constexpr quint32 kValid = 0x20200911;
constexpr quint32 kPage = 4096;

// The header takes 16 bytes, four 16-bit and two 32-bit fields. Behind the two leading bytes of a
// report the payload begins at byte 18, which leaves 46 of 64 bytes; the length limits of 46 match
// this.
QByteArray headerBytes(quint16 cmd, quint16 params, quint16 len, quint16 crc, quint32 total, quint32 offset)
{
    ByteWriter w;
    w.u16(cmd);
    w.u16(params);
    w.u16(len);
    w.u16(crc);
    w.u32(total);
    w.u32(offset);
    return w.result();
}

} // namespace

EmulatedPlinketPro::EmulatedPlinketPro(const HidDeviceInfo &info, QObject *parent) : EmulatedDevice(info, parent)
{
    m_block = defaultBlock();
    m_saved = m_block;
    // Both flashes start erased, and their erased values differ: 0 for the macro regions, 0xFF for
    // the picture.
    m_macros = QByteArray(4 * macroRegionSize, '\0');
    m_picture = QByteArray(pictureSize, char(0xFF));
}

std::array<quint32, 24> EmulatedPlinketPro::ownKeyMap(quint16 mode)
{
    using K = KeyMap;
    // Each position sends its own key, as the stick leaves the factory. In
    // X-input the face buttons sit the other way round; the screenshot
    // button sends the screenshot in every mode.
    const bool xinput = mode == quint16(GamepadMode::xinputMode);
    const std::array<K, 4> face =
        xinput ? std::array{K::K_B, K::K_A, K::K_Y, K::K_X} : std::array{K::K_A, K::K_B, K::K_X, K::K_Y};
    const std::array<K, 24> keys = {face[0],      face[1],    face[2],   face[3],    K::K_L1,    K::K_R1,
                                    K::K_L2,      K::K_R2,    K::K_L3,   K::K_R3,    K::K_Select, K::K_Start,
                                    K::K_Star,    K::K_Home,  K::K_Up,   K::K_Down,  K::K_Left,  K::K_Right,
                                    K::K_P1,      K::K_P2,    K::K_P3,   K::K_P4,    K::K_P5,    K::K_ScreenShot};
    std::array<quint32, 24> out{};
    std::transform(keys.begin(), keys.end(), out.begin(), [](K k) { return quint32(k); });
    return out;
}

QByteArray EmulatedPlinketPro::defaultBlock(quint16 mode)
{
    PlinketProModel model = PlinketProModel::defaultModel();
    for (auto &f : model.flag)
        f = kValid;
    model.gamepadMode = mode;
    for (auto &map : model.mapKey)
        map.key = ownKeyMap(mode);
    auto bytes = model.toBytes();
    return bytes ? *bytes : QByteArray(blockSize, '\0');
}

QByteArray EmulatedPlinketPro::firmwareFlash(quint32 address, int length) const
{
    QByteArray out;
    out.reserve(length);
    // Bytes are looked up singly because a range can cross pages: 4 bytes from 0x08004FFE take two
    // from page 0x08004000 and two from 0x08005000.
    for (int i = 0; i < length; ++i) {
        const quint32 a = address + quint32(i);
        const auto page = m_firmware.constFind(a - a % kPage);
        out.append(page == m_firmware.constEnd() ? char(0xFF) : page->at(a % kPage));
    }
    return out;
}

void EmulatedPlinketPro::setFirmwareFlash(quint32 address, const QByteArray &bytes)
{
    for (int i = 0; i < bytes.size(); ++i) {
        const quint32 a = address + quint32(i);
        auto &page = m_firmware[a - a % kPage];
        // operator[] has just inserted an empty array for a page not held before; filling it with
        // 0xFF makes the bytes around the write read as erased.
        if (page.isEmpty())
            page = QByteArray(kPage, char(0xFF));
        page[a % kPage] = bytes.at(i);
    }
}

void EmulatedPlinketPro::answer(quint8 kind, quint16 cmd, quint32 offset, const QByteArray &payload, quint16 crc)
{
    if (unrelatedReports)
        reply(QByteArray::fromHex("8104").append(headerBytes(0x55, 0x55, 0, 0, 0, 0x1234)).leftJustified(64, '\0'));
    QByteArray r;
    r.append(char(0x81)).append(char(kind));
    // The command stands in both the command and the parameter field, while a refusal puts 5 in
    // the first: an answer to command 2 begins 2, 2 and its refusal 5, 2. The length is that of
    // the payload before the zero padding.
    r.append(headerBytes(cmd, cmd, quint16(payload.size()), crc, 0, offset));
    r.append(payload);
    reply(r.leftJustified(64, '\0'));
}

void EmulatedPlinketPro::refuse(quint8 kind, quint16 cmd, quint32 offset)
{
    QByteArray r;
    r.append(char(0x81)).append(char(kind));
    r.append(headerBytes(refusedStatus, cmd, 0, 0, 0, offset));
    reply(r.leftJustified(64, '\0'));
}

namespace {

// Whether `data` can be programmed over `flash` (a flash bit goes from 1 to
// 0 only; an erased byte reads 0xFF).
bool flashTakes(const QByteArray &flash, const QByteArray &data)
{
    // Expects flash to be at least as long as data. Over 0x11, a byte 0x5A fails because 0x11 &
    // 0x5A is 0x10, while 0x11 itself passes.
    for (qsizetype i = 0; i < data.size(); ++i)
        if ((quint8(flash.at(i)) & quint8(data.at(i))) != quint8(data.at(i)))
            return false;
    return true;
}

} // namespace

std::optional<quint32> EmulatedPlinketPro::requestKind(const QByteArray &report) const
{
    if (report.size() < 18 || quint8(report.at(0)) != 0x81)
        return std::nullopt;
    return quint32(quint8(report.at(2)) | (quint8(report.at(3)) << 8));
}

bool EmulatedPlinketPro::requestChangesState(const QByteArray &report, quint32 kind) const
{
    // Byte 1 is read unchecked, so the report must be one for which requestKind gave a value.
    switch (quint8(report.at(1))) {
    case 4:
        return kind == 1 || kind == 6 || kind == 0x103 || kind == 0x104;
    case 0x5E:
        return true;
    case 5:
        return kind == 0x03 || kind == 0x04 || kind == 0x07;
    default:
        return false;
    }
}

bool EmulatedPlinketPro::refuseRequest(const QByteArray &report)
{
    const auto cmd = requestKind(report);
    if (!cmd)
        return false;
    const QByteArray offset = report.mid(14, 4);
    ByteReader r(offset);
    refuse(quint8(report.at(1)), quint16(*cmd), r.u32());
    return true;
}

void EmulatedPlinketPro::handleOutputReport(const QByteArray &report)
{
    if (report.size() < 3 || quint8(report.at(0)) != 0x81)
        return;
    const quint8 kind = quint8(report.at(1));
    const QByteArray data = report.mid(2);
    // Kind 5 leaves before the 16-byte check, because its requests may be a bare command byte, and
    // before the bootloader check, because a bootloader takes them too.
    if (kind == 5) {
        handleFirmware(data);
        return;
    }
    if (data.size() < 16)
        return;
    ByteReader r(data);
    const quint16 cmd = r.u16();
    const quint16 params = r.u16();
    const quint16 len = r.u16();
    const quint16 crc = r.u16();
    const quint32 total = r.u32();
    const quint32 offset = r.u32();
    const QByteArray payload = data.mid(16);
    // A read's CRC covers its header (CRC field 0); a write's covers its
    // piece, or is 0.
    QByteArray header = data.left(16);
    header[6] = 0;
    header[7] = 0;
    const bool crcOk = cmd == 2   ? crc == GlobalTool::crc16Modbus(header)
                       : cmd == 1 ? crc == 0 || crc == GlobalTool::crc16Modbus(payload.left(len))
                                  : true;
    if (bootLoader || (kind != 4 && kind != 0x5E))
        refuse(kind, cmd, offset);
    else if (kind == 4)
        handleConfig(cmd, params, len, total, offset, payload, crcOk);
    else
        handlePicture(cmd, len, total, offset, payload);
}

void EmulatedPlinketPro::handleConfig(quint16 cmd, quint16 params, quint16 len, quint32 total, quint32 offset,
                                      const QByteArray &data, bool crcOk)
{
    // Reads and writes of the block name its size and stay within it.
    const bool inBlock = total == quint32(blockSize) && len <= 46 && quint64(offset) + len <= quint64(blockSize);
    // The sums are made in 64 bits: in 32 bits an offset of 0xFFFFFFF0 plus 20 would wrap to 4 and
    // pass.
    const bool inMacros = len <= 46 && quint64(offset) + len <= quint64(m_macros.size());
    switch (cmd) {
    case 0x16: // the advanced-configuration switch: 16 00 <on>
        m_advanced = params & 0xFF;
        answer(4, cmd, 0);
        return;
    case 2: { // read
        if (!inBlock || len == 0 || !crcOk)
            return refuse(4, cmd, offset);
        // The clamp keeps a changed length within one report: 46 asked with a delta of 4 stays 46,
        // 20 with -5 gives 15.
        const int count = std::clamp(int(len) + readLengthDelta, 0, 46);
        QByteArray bytes = m_block.mid(offset, count).leftJustified(count, '\0');
        // The CRC covers the bytes really sent, so a changed length alone still comes with a
        // matching CRC.
        quint16 crc = GlobalTool::crc16Modbus(bytes);
        if (badReadCrc)
            crc ^= 0x5A5A;
        answer(4, cmd, offset, bytes, crc);
        return;
    }
    case 1: { // field write
        if (!inBlock || len == 0 || len > data.size() || !crcOk)
            return refuse(4, cmd, offset);
        m_block.replace(offset, len, data.first(len));
        answer(4, cmd, offset);
        return;
    }
    case 6: // save
        m_saved = m_block;
        ++m_saves;
        answer(4, cmd, 0);
        return;
    case 0x102: { // macro steps read
        if (!inMacros)
            return refuse(4, cmd, offset);
        // readLengthDelta and badReadCrc do not act here, only on block reads.
        const QByteArray bytes = m_macros.mid(offset, len);
        answer(4, cmd, offset, bytes, GlobalTool::crc16Modbus(bytes));
        return;
    }
    case 0x103: { // macro steps write
        if (!inMacros || len > data.size())
            return refuse(4, cmd, offset);
        // Only erased bytes (0) take new data; the same bytes again are harmless.
        const QByteArray held = m_macros.mid(offset, len);
        // The whole piece is compared before anything is stored, so a clash at its last byte
        // leaves the first ones unwritten as well.
        for (qsizetype i = 0; i < len; ++i)
            if (held.at(i) != '\0' && held.at(i) != data.at(i))
                return refuse(4, cmd, offset);
        m_macros.replace(offset, len, data.first(len));
        answer(4, cmd, offset);
        return;
    }
    case 0x104: // macro region erase
        if (offset % macroRegionSize || offset >= quint32(m_macros.size()))
            return refuse(4, cmd, offset);
        m_macros.replace(offset, macroRegionSize, QByteArray(macroRegionSize, '\0'));
        answer(4, cmd, offset);
        return;
    default:
        refuse(4, cmd, offset);
        return;
    }
}

void EmulatedPlinketPro::handlePicture(quint16 cmd, quint16 len, quint32, quint32 offset, const QByteArray &data)
{
    switch (cmd) {
    case 3: // erase a block
        if (offset < pictureBase || offset - pictureBase >= quint32(pictureSize))
            return refuse(0x5E, cmd, offset);
        ++m_pictureErases;
        // The picture's size is no multiple of 4096, so its last block is shorter: 40 whole blocks
        // end at 163840, which leaves 2076 bytes. Without the min the array would grow.
        m_picture.replace(offset - pictureBase, std::min<int>(kPage, pictureSize - (offset - pictureBase)),
                          QByteArray(std::min<int>(kPage, pictureSize - (offset - pictureBase)), char(0xFF)));
        answer(0x5E, cmd, offset);
        return;
    case 2: // write a packet
        // flashTakes comes last in the chain because it indexes both arrays and relies on the
        // range and length tests before it.
        if (offset < pictureBase || quint64(offset) - pictureBase + len > quint64(pictureSize) || len > data.size()
            || !flashTakes(m_picture.mid(offset - pictureBase, len), data.first(len)))
            return refuse(0x5E, cmd, offset);
        m_picture.replace(offset - pictureBase, len, data.first(len));
        answer(0x5E, cmd, offset);
        return;
    case 4: // close: the controller restarts to show the picture and does not answer
        ++m_pictureCloses;
        return;
    default:
        refuse(0x5E, cmd, offset);
        return;
    }
}

void EmulatedPlinketPro::handleFirmware(const QByteArray &request)
{
    // One-byte requests arrive padded: their byte is the command.
    if (request.size() >= 1 && (request.at(0) == 0x21 || request.at(0) == 0x08)
        && request.mid(1).count(char(0)) == request.size() - 1) {
        // Only zeros may follow the command byte here. A full header with one of these commands
        // and another byte set is parsed further down and refused as unknown.
        const quint8 cmd = quint8(request.at(0));
        if (cmd == 0x21) {
            // Four version bytes, 18 zeros and the 32-bit edition make 26 bytes, the least the
            // update page accepts. A receiver's version, at 12 to 17, thus reads as zeros.
            ByteWriter w(26);
            w.u8(1);
            w.u8(2);
            w.u8(3);
            w.u8(4);
            w.bytes(QByteArray(18, '\0'));
            w.u32(edition);
            answer(5, cmd, 0, w.result());
        } else if (cmd == 0x08) {
            ByteWriter w;
            w.u32(answeredProductId.value_or(info().productId));
            answer(5, cmd, 0, w.result());
        }
        return;
    }
    if (request.size() < 16)
        return;
    ByteReader r(request);
    const quint16 cmd = r.u16();
    r.u16();
    const quint16 len = r.u16();
    const quint16 crc = r.u16();
    const quint32 total = r.u32();
    const quint32 offset = r.u32();
    // The flash takes addresses within its capacity from the start of its
    // region (the address's low 24 bits).
    const auto inFlash = [this, offset](quint64 length) {
        // For 0x08004000 the low bits are 0x4000, and 0x4000 + 4096 is within the default 0x40000;
        // the last whole block begins at 0x0803F000.
        return quint64(offset & 0xFFFFFF) + length <= firmwareCapacity;
    };
    switch (cmd) {
    case 0xC3: {
        // The query: length field 47, the CRC of no bytes, the block length
        // as the total, no payload.
        if (len != 47 || crc != 0xFFFF || total == 0 || total > kPage || !inFlash(total))
            return refuse(5, cmd, offset);
        ByteWriter w;
        w.u16(GlobalTool::crc16Modbus(firmwareFlash(offset, int(total))));
        answer(5, cmd, offset, w.result());
        return;
    }
    case 0x04:
        if (total != kPage || offset % kPage || !inFlash(kPage))
            return refuse(5, cmd, offset);
        ++m_firmwareTouches;
        // Dropping the page is the erase, as firmwareFlash reads absent pages as 0xFF.
        m_firmware.remove(offset - offset % kPage);
        m_stuckPages.remove(offset - offset % kPage);
        // Each erase decides anew: with failFirmwareWrites at 1, the first erase marks its page as
        // stuck and the next one finds 0, so a page erased again takes writes.
        if (failFirmwareWrites > 0) {
            --failFirmwareWrites;
            m_stuckPages.insert(offset - offset % kPage);
        }
        answer(5, cmd, offset);
        return;
    case 0x03: {
        // Cutting to len removes the padding, which would spoil the CRC; a len beyond the report
        // gives a shorter chunk and is refused.
        const QByteArray chunk = request.mid(16, len);
        if (len == 0 || len > 46 || chunk.size() != len || GlobalTool::crc16Modbus(chunk) != crc || !inFlash(len)
            || !flashTakes(firmwareFlash(offset, len), chunk))
            return refuse(5, cmd, offset);
        ++m_firmwareTouches;
        // A write to a stuck page is answered like a good one, and its bytes are dropped.
        if (!m_stuckPages.contains(offset - offset % kPage))
            setFirmwareFlash(offset, chunk);
        answer(5, cmd, offset);
        return;
    }
    case 0x07:
        ++m_restarts;
        return;
    default:
        refuse(5, cmd, offset);
        return;
    }
}
