/*
 * Plays a controller on the bus by turning each output report into at most one reply.
 * handleOutputReport() first sorts out short reports and the raw queries, then parses a 16-byte
 * header and switches on its command, with answer() framing the header replies. The public fields
 * supply the values answered, so a test changes them before the request arrives. The request-fault
 * hooks (requestKind(), requestChangesState(), refuseRequest()) read the same header through
 * homeRequestHeader().
 */
#include "emulator/EmulatedHomeController.h"

#include "device/GamepadHeader.h"

#include <QDebug>

namespace {

// The controller protocol's command set (0x01-0x16, the light commands,
// the report switch 0x50, 0x100-0x106, 0x110, 0x120, 0x121 and 0x125).
bool protocolCommand(quint16 cmd)
{
    return (cmd >= 0x01 && cmd <= 0x16) || cmd == 0x40 || cmd == 0x41 || cmd == 0x50 || (cmd >= 0x100 && cmd <= 0x106)
        || cmd == 0x110 || cmd == 0x120 || cmd == 0x121 || cmd == 0x125;
}

// Low byte first: 1000 (0x03E8) becomes E8 03.
QByteArray le16(int v)
{
    QByteArray b(2, '\0');
    b[0] = char(v & 0xFF);
    b[1] = char((v >> 8) & 0xFF);
    return b;
}

} // namespace

EmulatedHomeController::EmulatedHomeController(const HidDeviceInfo &info, QObject *parent)
    : EmulatedDevice(info, parent)
{
    // Both start as the device's own product id but can be set apart later. bootPid stays 0, so
    // the identity query goes unanswered until a test sets it.
    answerPid = info.productId;
    versionPid = info.productId;
}

void EmulatedHomeController::answer(quint8 kind, quint16 cmd, quint16 params, const QByteArray &payload,
                                    quint32 offset)
{
    QByteArray r;
    r.append(char(kind));
    r.append(char(kind == 0x00 ? 0x05 : 0x00));
    r.append(GamepadHeader::commandBytes(cmd, params, quint16(payload.size()), 0, offset));
    r.append(payload);
    // Pads or cuts to 64 bytes. Two lead bytes and the 16-byte header leave 46 for the payload;
    // anything longer is lost.
    reply(r.leftJustified(64, '\0', true));
}

QByteArray EmulatedHomeController::keyPayload() const
{
    QByteArray p(11, '\0');
    // Buttons go out lowest byte first: bits 0x0105 give 05 01 00 00.
    for (int i = 0; i < 4; ++i)
        p[i] = char((m_buttons >> (8 * i)) & 0xFF);
    // Sticks centred, triggers released; a controller is linked.
    p[4] = p[5] = p[6] = p[7] = char(0x80);
    p = p.leftJustified(23, '\0');
    p[22] = controllerLinked ? 1 : 9;
    return p;
}

void EmulatedHomeController::setButtons(quint32 bits)
{
    // Stored even while reporting is off, so the next poll or sendKeyReport() carries the new
    // state.
    m_buttons = bits;
    if (m_keyReporting && isPlugged())
        answer(0x02, 4, 3, keyPayload());
}

void EmulatedHomeController::sendKeyReport()
{
    answer(0x02, 4, 3, keyPayload());
}

bool EmulatedHomeController::answersCommand(quint16 cmd)
{
    return protocolCommand(cmd) || cmd == 0xC0 || cmd == 0xC1 || cmd == 0x21;
}

namespace {

// The 16-byte header of a request (81 04 / 81 05 / 81 06 / 05).
std::optional<GamepadHeader> homeRequestHeader(const QByteArray &r)
{
    int at = -1;
    // The sizes are the lead bytes plus the header: 2 + 16 after 81 xx, 1 + 16 after 05.
    // handleOutputReport() repeats this layout test, so the two must change together.
    if (r.size() >= 18 && quint8(r.at(0)) == 0x81 && quint8(r.at(1)) >= 0x04 && quint8(r.at(1)) <= 0x06)
        at = 2;
    else if (r.size() >= 17 && quint8(r.at(0)) == 0x05)
        at = 1;
    if (at < 0)
        return std::nullopt;
    const auto h = GamepadHeader::fromBytes(QByteArrayView(r).sliced(at, 16));
    if (!h)
        return std::nullopt;
    return *h;
}

} // namespace

std::optional<quint32> EmulatedHomeController::requestKind(const QByteArray &report) const
{
    if (const auto h = homeRequestHeader(report))
        return h->cmd;
    return std::nullopt;
}

bool EmulatedHomeController::requestChangesState(const QByteArray &report, quint32 kind) const
{
    // Reduces 81 05 and plain 05 to the same packet kind, because command numbers mean different
    // things by packet: 0x03 is a flash write there but a key poll behind 81 04. Reading two bytes
    // relies on the report having passed requestKind().
    const quint8 packetKind = quint8(report.at(0)) == 0x81 ? quint8(report.at(1)) : quint8(report.at(0));
    if (packetKind == 0x05) {
        switch (kind) {
        case 0x02: // record or block write
        case 0x03: // flash write
        case 0x04: // flash erase
        case 0x07: // restart
        case 0x0C: // bootloader entry
        case 0x50: // update area opened
        case 0xC2: // update started
        case 0xC4: // boot information saved
            return true;
        default: // the queries: version, product id, CRC, boot information
            return false;
        }
    }
    switch (kind) {
    case 0x0001: // configuration write
    case 0x0006: // save
    case 0x000A: // work mode
    case 0x000C: // bootloader entry
    case 0x000E: // power off
    case 0x000F: // classic connection state
    case 0x0010: // host platform
    case 0x0011: // configuration state
    case 0x0040: // light theme
    case 0x0103: // macro steps write
    case 0x0104: // macro region erase
    case 0x0125: // factory reset
        return true;
    default:
        return false;
    }
}

bool EmulatedHomeController::refuseRequest(const QByteArray &report)
{
    const auto h = homeRequestHeader(report);
    if (!h)
        return false;
    // Status 5 in place of 4 marks the refusal; the request's offset is echoed, unlike in the
    // refusal of unknown commands, which leaves it 0.
    answer(0x02, 5, h->cmd, {}, h->offset);
    return true;
}

void EmulatedHomeController::handleOutputReport(const QByteArray &r)
{
    // Reads 0 past the end, so the prefix tests below need no size checks of their own.
    const auto byte = [&r](int i) { return i < r.size() ? quint8(r.at(i)) : quint8(0); };
    // Must come first: a 49-byte report is only counted, even if its bytes would parse as a
    // header.
    if (r.size() == 49 || (byte(0) == 0x01 && byte(1) == 0x0C)) {
        ++m_shortReports;
        return;
    }
    // The console-style identity query.
    if (byte(0) == 0x01 && byte(1) == 0x66) {
        if (bootPid == 0)
            return;
        QByteArray a(64, '\0');
        a[0] = char(0x81);
        a[1] = char(0x66);
        // The product id goes high byte first here, while version and beta below go low byte
        // first.
        a[3] = char(bootPid >> 8);
        a[4] = char(bootPid & 0xFF);
        a.replace(6, 2, le16(version));
        a.replace(8, 2, le16(beta));
        reply(a);
        return;
    }
    // Raw requests behind 81 05.
    if (byte(0) == 0x81 && byte(1) == 0x05 && byte(2) == 0x00 && byte(3) == 0x21 && byte(4) == 0x01) {
        // These raw requests share the 81 05 lead with header requests, so they are matched before
        // header parsing. They never enter commands(), and silentCommands does not affect them.
        QByteArray a(64, '\0');
        a[0] = 0x02;
        a[1] = 0x22;
        a[2] = char(version & 0xFF);
        a[6] = char(edition);
        reply(a);
        return;
    }
    if (byte(0) == 0x81 && byte(1) == 0x05 && byte(2) == 0x21) {
        QByteArray a(64, '\0');
        a[0] = 0x02;
        a[1] = 0x22;
        a.replace(2, 6, le16(version) + le16(beta) + le16(versionPid));
        reply(a);
        return;
    }
    int at = -1;
    if (byte(0) == 0x81 && (byte(1) == 0x04 || byte(1) == 0x05 || byte(1) == 0x06))
        at = 2;
    else if (byte(0) == 0x05)
        at = 1;
    if (at < 0 || r.size() < at + 16)
        return;
    const auto h = GamepadHeader::fromBytes(QByteArrayView(r).sliced(at, 16));
    if (!h)
        return;
    // Recorded before the silence check, so commands() also lists requests that got no answer.
    m_commands.append(h->cmd);
    if (silentCommands.contains(h->cmd))
        return;
    switch (h->cmd) {
    case 0x0008:
        // The same command drives the motors (the vibration test: params
        // 1000, total 6); only the query (total 4) names the product.
        if (h->cmdParams == 1000 && h->totalLen == 6) {
            answer(0x02, 4, 8, {});
            return;
        }
        answer(0x00, 0, 8, le16(answerPid));
        return;
    case 0x0105:
        // The mode travels in the header's offset field, with no payload.
        if (workMode)
            answer(0x02, 4, 0x105, {}, quint32(*workMode));
        return;
    case 0x0100:
        answer(0x02, 4, 0x100, le16(version) + le16(beta) + le16(versionPid));
        return;
    case 0x00C1:
        answer(0x00, 0, 0xC1, le16(version) + le16(beta) + le16(versionPid) + QByteArray(2, '\0'));
        return;
    case 0x00C0: {
        QByteArray info(46, '\0');
        // Positions are counted from the start of the packet, so the 18 bytes before the payload
        // are subtracted: byte 50 is payload index 32.
        info[50 - 18] = char(edition);
        answer(0x00, 0, 0xC0, info);
        return;
    }
    case 0x000B: {
        QByteArray flash(32, '\0');
        flash[22 - 18] = char(edition);
        answer(0x02, 4, 0x0B, flash);
        return;
    }
    case 0x0121: {
        QByteArray v(6, '\0');
        v[0] = char(battery);
        // The version takes four bytes, lowest first, between battery and edition: 105 gives 69 00
        // 00 00.
        for (int i = 0; i < 4; ++i)
            v[1 + i] = char((quint32(version) >> (8 * i)) & 0xFF);
        v[5] = char(edition);
        answer(0x02, 4, 0x121, v);
        return;
    }
    case 0x0120:
        answer(0x02, 4, 0x120, QByteArray(1, controllerLinked ? '\1' : '\0'));
        return;
    case 0x0007:
        m_switchParams.append(h->cmdParams);
        m_keyReporting = h->cmdParams != 0;
        answer(0x02, 4, 7, {});
        return;
    case 0x0003:
        // Answered whatever m_keyReporting says; that flag only decides whether setButtons() sends
        // a report by itself.
        answer(0x02, 4, 3, keyPayload());
        return;
    default:
        // A strict controller refuses a command it does not know.
        if (refusesUnknownCommands && !protocolCommand(h->cmd) && !knownCommands.contains(h->cmd)) {
            ++m_refusedCommands;
            qInfo().noquote() << "emulated controller refuses command 0x" + QString::number(h->cmd, 16);
            answer(0x02, 5, h->cmd, {});
            return;
        }
        // Only an acknowledgement: the request's payload is not kept, so a later read does not
        // return what was written.
        answer(0x02, 4, h->cmd, {});
        return;
    }
}
