/*
 * Routes reports written to the emulated keyboard and supplies the packet parsing and the answers
 * its command handlers share. A report first meets the faults set for a command and parameter
 * pair, then the topic handlers in turn until one returns true, and last the base keyboard. The
 * handlers parse the report again with packetOf and answer through acknowledge, refusePacket or
 * faulted. The end of the file registers the keyboard and the accessories that reuse its class.
 */
#include "models/snorrow/emulator/EmulatedSNorrowKeyboard.h"

#include "device/ByteReader.h"
#include "emulator/DeviceEmulators.h"

EmulatedSNorrowKeyboard::EmulatedSNorrowKeyboard(const HidDeviceInfo &info, QObject *parent)
    : EmulatedKeyboard(info, parent)
{
    // Of the commands it keeps nothing for, it knows only the version read
    // and the accessory index query.
    setPlainCommands({0x0A, 0x19});
}

std::optional<EmulatedSNorrowKeyboard::Packet> EmulatedSNorrowKeyboard::packetOf(const QByteArray &report) const
{
    if (!report.startsWith(outputPrefix()))
        return std::nullopt;
    const QByteArrayView body = QByteArrayView(report).sliced(outputPrefix().size());
    ByteReader r(body);
    Packet p;
    p.cmd = r.u8();
    p.params = r.u8();
    p.len = r.u8();
    p.sum = r.u8();
    p.offset = r.u32();
    if (!r.ok())
        return std::nullopt;
    // The 8 header bytes were read successfully, so this slice is within bounds, and it copies, so
    // the packet does not depend on the report's buffer. `data` can be shorter than `len`: with
    // `len` 12 and 5 bytes left it holds 5, so handlers compare the two before writing.
    p.rest = body.sliced(8).toByteArray();
    p.data = p.rest.left(p.len);
    return p;
}

bool EmulatedSNorrowKeyboard::faulted(const Packet &p)
{
    // Ignoring is tested first, so a command set to both ignore and fail stays unanswered.
    if (isIgnored(p.cmd))
        return true;
    if (isFailing(p.cmd)) {
        reply(makeReply(0x04, p.cmd, {}, p.offset));
        return true;
    }
    return false;
}

void EmulatedSNorrowKeyboard::acknowledge(const Packet &p, const QByteArray &payload)
{
    reply(makeReply(0x03, p.cmd, payload, p.offset));
}

bool EmulatedSNorrowKeyboard::refusePacket(const Packet &p)
{
    // The constant true lets a handler refuse a packet and mark it handled in one return
    // statement.
    refuse(p.cmd, p.offset);
    return true;
}

void EmulatedSNorrowKeyboard::faultCommandWith(quint8 cmd, quint8 params, bool silent, bool set)
{
    // Command and parameter share one key, so 08 01 becomes 0x0801 and leaves 08 00 (0x0800)
    // alone.
    const quint16 key = quint16(cmd << 8 | params);
    if (set)
        m_paramFaults.insert(key, silent);
    else
        m_paramFaults.remove(key);
}

std::optional<quint32> EmulatedSNorrowKeyboard::requestKind(const QByteArray &report) const
{
    if (const auto p = packetOf(report))
        return p->cmd;
    return std::nullopt;
}

bool EmulatedSNorrowKeyboard::refuseRequest(const QByteArray &report)
{
    const auto p = packetOf(report);
    if (!p)
        return false;
    refuse(p->cmd, p->offset);
    return true;
}

void EmulatedSNorrowKeyboard::handleOutputReport(const QByteArray &report)
{
    // These faults come before the handlers, so a faulted packet changes no state, whether it gets
    // the error answer or silence.
    if (!m_paramFaults.isEmpty()) {
        if (const auto p = packetOf(report)) {
            const auto fault = m_paramFaults.constFind(quint16(p->cmd << 8 | p->params));
            if (fault != m_paramFaults.cend()) {
                if (!*fault)
                    reply(makeReply(0x04, p->cmd, {}, p->offset));
                return;
            }
        }
    }
    // The first handler to return true ends the chain, so a new one must return false for packets
    // it does not take, or the later handlers and the base class never see them.
    if (handleBlockCommand(report))
        return;
    if (handleMacroCommand(report))
        return;
    if (handleLightCommand(report))
        return;
    if (handleAccessoryCommand(report))
        return;
    if (handleFirmwarePacket(report))
        return;
    EmulatedKeyboard::handleOutputReport(report);
}

namespace {

const bool registeredEmulatedSNorrowKeyboard = [] {
    // Replaces the built-in stand-in of the same name.
    DeviceEmulators::add(QStringLiteral("norrow-keyboard"), QStringLiteral("Norrow keyboard on USB"), [] {
        return std::make_unique<EmulatedSNorrowKeyboard>(
            DeviceEmulators::makerDevice(0x203A, QStringLiteral("Kestrune Norrow")));
    });
    // The 68-key keyboard's second edition: its battery answer names model
    // number 1.
    DeviceEmulators::add(QStringLiteral("norrow-keyboard-kelmar"),
                         QStringLiteral("Norrow keyboard, Kelmar edition, on USB"), [] {
        auto keyboard = std::make_unique<EmulatedSNorrowKeyboard>(
            DeviceEmulators::makerDevice(0x203A, QStringLiteral("Kestrune Norrow")));
        keyboard->setBattery(80, 1);
        return keyboard;
    });
    // The wireless Quorl accessories on USB: they answer the keyboard's
    // accessory and version commands and take firmware as the keyboard does.
    const struct {
        const char *name;
        const char *description;
        quint16 pid;
    } quorls[] = {
        {"quorl-single", "Wireless Quorl accessory (single)", 0x203C},
        {"quorl-dual", "Wireless Quorl accessory (dual)", 0x203E},
        {"quorl-stick", "Wireless Quorl stick", 0x2040},
    };
    for (const auto &q : quorls) {
        // The factory runs after this function has returned and `quorls` is gone, so it captures
        // copies of the product ID and name instead of a reference to the entry.
        const quint16 pid = q.pid;
        const QString product = QStringLiteral("Kestrune ") + QLatin1String(q.description);
        DeviceEmulators::add(QLatin1String(q.name), QLatin1String(q.description), [pid, product] {
            return std::make_unique<EmulatedSNorrowKeyboard>(DeviceEmulators::makerDevice(pid, product));
        });
    }
    return true;
}();

} // namespace
