/*
 * Plays the Orlet controller and joystick for the host side: a write is matched on its leading
 * bytes, may change the emulated state and is answered, where an answer is due, through reply().
 * The controller leaves flash erases and writes to m_firmware, handles the version record, restart
 * and calibration itself and passes what remains to its base class. The joystick moves through its
 * phases from first header to data, check and completion; a packet that does not fit the phase is
 * counted and otherwise ignored.
 */
#include "models/orlet/emulator/EmulatedOrlet.h"

#include "models/orlet/OrletRecords.h"

#include "device/ByteWriter.h"
#include "device/GlobalTool.h"
#include "update/FirmwareSegments.h"

EmulatedOrlet::EmulatedOrlet(const HidDeviceInfo &info, bool bootLoader, QObject *parent)
    : EmulatedHomeController(info, parent), m_bootLoader(bootLoader), m_updateOpen(bootLoader)
{
    m_firmware.reply = [this](const QByteArray &r) { reply(r); };
    m_firmware.addRegion(appBase, appSize);
    m_firmware.addRegion(recordAddress, Orlet::versionRecordEraseLength);
    // The responder gets erases and writes only; commands 2, 5 and 7 are dealt with in
    // handleOutputReport().
    m_firmware.handles = {3, 4};
    version = 104;
    versionPid = productId;
}

void EmulatedOrlet::restart()
{
    ++m_restarts;
    // The version it comes back with is the one its record names (beta in
    // the high word), when the record was written.
    if (m_recordVersion) {
        // A record of 0x00020069 comes back as version 105, beta 2.
        version = int(*m_recordVersion & 0xFFFF);
        beta = int(*m_recordVersion >> 16);
    }
    m_bootLoader = false;
    m_updateOpen = false;
    m_calibrating = false;
    if (restartMs >= 0)
        reenumerate(info(), restartMs);
}

void EmulatedOrlet::sendCheckData(quint8 x, quint8 y, const QByteArray &bitmap45)
{
    QByteArray r(64, '\0');
    r[0] = 0x02;
    r[1] = 0x10;
    r[4] = char(x);
    r[5] = char(y);
    // Padding or cutting the bitmap to exactly 45 bytes keeps the report at 64 bytes whatever
    // length the caller passes.
    r.replace(11, 45, bitmap45.leftJustified(45, '\0', true));
    reply(r);
}

void EmulatedOrlet::writeRecord(const GamepadHeader &header, const QByteArray &payload)
{
    // Bytes after the declared length are cut off first, as they would spoil the CRC.
    const QByteArray data = payload.left(header.len);
    // The record's place must read as four FF bytes, so a written record has to be erased before
    // the next one is taken.
    const bool erased = m_firmware.read(recordAddress, 4) == QByteArray(4, char(0xFF));
    if (header.len != Orlet::versionRecordLength || header.offset != recordAddress
        || header.crc16 != GlobalTool::crc16Modbus(data) || !erased) {
        ++m_refused;
        return;
    }
    m_firmware.setContent(recordAddress, data);
    m_recordVersion = readUInt32LE(data);
}

void EmulatedOrlet::handleOutputReport(const QByteArray &report)
{
    // Bytes past the end read as 0, so the matches below need no length checks.
    const auto b = [&](qsizetype i) { return i < report.size() ? quint8(report.at(i)) : quint8(0); };
    // The stick calibration, in either form.
    const bool dinputCheck = b(0) == 0x81 && b(1) == 0x00 && (b(2) == 0x36 || b(2) == 0x38);
    const bool otherCheck = b(0) == 0x01 && b(1) == 0x66 && b(2) == 0xAA && b(3) == 0x00 && (b(4) == 0x36 || b(4) == 0x38);
    if (dinputCheck || otherCheck) {
        m_calibrating = (dinputCheck ? b(2) : b(4)) == 0x36;
        ++m_calibrationRequests;
        QByteArray r(64, '\0');
        r[0] = 0x02;
        r[1] = 0x37;
        r[2] = 0x01;
        reply(r);
        return;
    }
    if (b(0) == 0x81 && b(1) == 0x00 && b(2) == 0x50) {
        // The D-input request, which a console mode does not take.
        if (dinputMode.value_or(true))
            m_updateOpen = true;
        else
            ++m_refusedOpenings;
        return;
    }
    if (b(0) == 0x81 && b(1) == 0x04 && b(2) == 0x05 && b(3) == 0x01) {
        // The work-mode command opens the update outside D-input mode.
        if (!dinputMode.value_or(false))
            m_updateOpen = true;
        else
            ++m_refusedOpenings;
        return;
    }
    if (b(0) == 0x05) {
        const auto packet = LundenBootResponder::parse(report);
        if (!packet)
            return;
        const GamepadHeader &h = packet->header;
        if (h.cmd == 2 || h.cmd == 3 || h.cmd == 4 || h.cmd == 5 || h.cmd == 7) {
            // The version can be read while the update is closed. The other commands here cannot
            // run then: a second restart in a row would be refused, since the first closed the
            // update.
            if (!m_updateOpen && h.cmd != 5) {
                ++m_refused;
                m_firmware.answer(h.cmd, h.offset, {}, LundenBootResponder::refusedStatus);
                return;
            }
            switch (h.cmd) {
            case 2: writeRecord(h, packet->payload); return;
            case 5: {
                // These are the values in force, not those in the record: after 0x00020069 is
                // written, a controller at 104 still answers 104 until command 7 restarts it.
                ByteWriter w(6);
                w.u16(quint16(version));
                w.u16(quint16(beta));
                w.u16(productId);
                m_firmware.answer(5, h.offset, w.result());
                return;
            }
            case 7:
                restart();
                return;
            default:
                m_firmware.handle(h, packet->payload.left(h.len));
                return;
            }
        }
        if (!answersCommand(h.cmd)) {
            ++m_refused;
            m_firmware.answer(h.cmd, h.offset, {}, LundenBootResponder::refusedStatus);
            return;
        }
    }
    EmulatedHomeController::handleOutputReport(report);
}

// --- The joystick ------------------------------------------------------------------------

EmulatedOrletJoystick::EmulatedOrletJoystick(const HidDeviceInfo &info, bool bootLoader, QObject *parent)
    : EmulatedDevice(info, parent), m_bootLoader(bootLoader), m_open(bootLoader)
{
}

std::optional<quint32> EmulatedOrletJoystick::requestKind(const QByteArray &report) const
{
    if (report.size() < 4)
        return std::nullopt;
    // Going through quint8 first keeps a byte such as 0x81 from being sign-extended over the
    // others. 81 05 00 50 gives 0x81050050.
    return quint32(quint8(report.at(0))) << 24 | quint32(quint8(report.at(1))) << 16
           | quint32(quint8(report.at(2))) << 8 | quint8(report.at(3));
}

bool EmulatedOrletJoystick::requestChangesState(const QByteArray &report, quint32 kind) const
{
    switch (kind) {
    case 0x81050050: // the update opened
    case 0x2300161F: // the first header
    case 0x05001D01: // the second header
    case 0x27001623: // data
    case 0x1300160F: // the check
        return true;
    default: // the completion; not the version query of the same framing
        // The completion and the boot loader's version query share the kind 0x05001601 and first
        // differ at byte 5 (02 or 04), so the longer prefix decides.
        return report.startsWith(QByteArray::fromHex("0500160100020C"));
    }
}

void EmulatedOrletJoystick::ack(const QByteArray &report)
{
    reply(report.leftJustified(20, '\0', true));
}

void EmulatedOrletJoystick::handleOutputReport(const QByteArray &report)
{
    const auto b = [&](qsizetype i) { return i < report.size() ? quint8(report.at(i)) : quint8(0); };
    const auto ignore = [this] { ++m_ignored; };
    if (report.startsWith(Orlet::joyEnterUpdate)) {
        m_open = true;
        // Opening again drops an unfinished transfer; a first header has to come next.
        m_phase = Phase::Idle;
        return;
    }
    // The version queries, the calibration start and the polls are answered before the m_open
    // test, so they work at any time and leave the update's phase alone.
    if (b(0) == 0x81 && b(1) == 0x05 && b(2) == 0x04) {
        ack(QByteArray::fromHex("100504") + version);
        return;
    }
    if (report.startsWith(QByteArray::fromHex("0500160100040C"))) {
        ack(QByteArray::fromHex("1000160000000000") + version + QByteArray(1, '\0'));
        return;
    }
    if (b(0) == 0x81 && b(1) == 0x05 && b(2) == 0x01 && b(3) == 0x36) {
        ack(stickCentred ? QByteArray::fromHex("36000036") : QByteArray::fromHex("36010036"));
        return;
    }
    if (b(0) == 0x81 && b(1) == 0x05 && b(2) == 0x02 && b(3) == 0x36) {
        ++m_polls;
        QByteArray r = QByteArray::fromHex("00000F");
        // The Y axis comes before X here, unlike in the controller's sendCheckData().
        r += char(stickY);
        r += char(stickX);
        r += QByteArray(2, '\0');
        r += char(reachHigh);
        r += char(reachLow);
        ack(r);
        return;
    }
    if (!m_open)
        return ignore();
    const QByteArray prefix = report.left(8);
    const QByteArray body = report.mid(8);
    // fromHex() skips the space. This header is taken in any phase once the update is open, and so
    // starts the transfer over.
    if (prefix == QByteArray::fromHex("230016 1F00011C00")) {
        m_header = body.left(FIRMWARE_HEADER_T::size);
        m_phase = Phase::FirstHeader;
        ByteWriter w(20);
        w.bytes(Orlet::joyAck);
        w.u16(0);
        // Four bytes of acknowledgement, two zeros, twelve of serial and two more zeros fill the
        // 20-byte report.
        for (quint32 word : serial)
            w.u32(word);
        w.u16(0);
        ack(w.result());
        return;
    }
    if (prefix == QByteArray::fromHex("05001D0100001C00")) {
        if (m_phase != Phase::FirstHeader || body.left(FIRMWARE_HEADER_T::size) != m_header)
            return ignore();
        const auto h = firmwareHeaderAt(m_header, 0);
        if (!h || h->desLen > quint32(areaSize))
            return ignore();
        m_area = QByteArray(qsizetype(h->desLen), char(0xFF));
        m_written = 0;
        m_phase = Phase::Data;
        ack(Orlet::joyAck);
        return;
    }
    if (b(0) == 0x27 && prefix.startsWith(QByteArray::fromHex("27001623"))) {
        const quint8 n = b(6);
        // No offset is read from the packet, so its bytes go right after the last ones. With 100
        // bytes declared and 96 written, a packet of 4 is taken and one of 5 ignored.
        if (m_phase != Phase::Data || n == 0 || n > Orlet::joystickChunk || m_written + n > quint32(m_area.size()))
            return ignore();
        m_area.replace(qsizetype(m_written), n, body.left(n));
        m_written += n;
        ack(Orlet::joyAck);
        return;
    }
    if (prefix == QByteArray::fromHex("1300160F00060C00")) {
        // A check sent too early leaves the phase at Data, so the missing bytes can still follow.
        if (m_phase != Phase::Data || m_written != quint32(m_area.size())
            || body.left(12) != Orlet::joyIdentity(serial))
            return ignore();
        m_phase = Phase::Checked;
        m_image = m_area;
        ack(finishWithDone ? Orlet::joyDone : Orlet::joyAck);
        return;
    }
    if (prefix == QByteArray::fromHex("0500160100020C00")) {
        if (m_phase != Phase::Checked || body.left(12) != Orlet::joyIdentity(serial))
            return ignore();
        ++m_completions;
        m_phase = Phase::Idle;
        // A joystick running its application closes the update here; a boot loader stays open for
        // another one.
        m_open = m_bootLoader;
        return;
    }
    ignore();
}
