#include "models/pavlin_keyboard/emulator/EmulatedPavlinKeyboard.h"

#include "keyboard/KeyboardEdition.h"

#include "device/ByteReader.h"
#include "emulator/DeviceEmulators.h"

namespace {
constexpr quint8 kOk = 0x03, kError = 0x04;
}

EmulatedPavlinFlashKeyboard::EmulatedPavlinFlashKeyboard(const HidDeviceInfo &info, QObject *parent)
    : EmulatedKeyboard(info, parent)
{
}

void EmulatedPavlinFlashKeyboard::setFlash(quint32 offset, const QByteArray &bytes)
{
    if (quint64(offset) + bytes.size() <= kFlashSize)
        m_flash.replace(offset, bytes.size(), bytes);
}

void EmulatedPavlinFlashKeyboard::handleOutputReport(const QByteArray &report)
{
    if (EmulatedPavlinBootFlash::isBootPacket(report)) {
        for (const QByteArray &answer : m_firmware.handle(report))
            reply(answer);
        return;
    }
    if (!report.startsWith(outputPrefix()))
        return;
    const QByteArrayView body = QByteArrayView(report).sliced(outputPrefix().size());
    ByteReader r(body);
    const quint8 cmd = r.u8();
    r.u8();
    const quint8 len = r.u8();
    r.u8();
    const quint32 offset = r.u32();
    const bool mine = cmd == 0x05 || cmd == 0x06 || cmd == 0x07 || cmd == 0xA3 || cmd == 0xA4 || cmd == 0xA6 ||
                      cmd == 0xA8;
    if (!r.ok() || !mine)
        return EmulatedKeyboard::handleOutputReport(report);
    if (isIgnored(cmd))
        return;
    if (isFailing(cmd))
        return reply(makeReply(kError, cmd, {}, offset));
    const QByteArray rest = body.sliced(8).toByteArray();
    switch (cmd) {
    case 0x05:
        if (offset % kSectorSize != 0 || offset >= kFlashSize)
            return reply(makeReply(kError, cmd, {}, offset));
        m_flash.replace(offset, kSectorSize, QByteArray(kSectorSize, '\xFF'));
        m_erased.append(offset);
        break;
    case 0x06: {
        if (quint64(offset) + len > kFlashSize || len > rest.size())
            return reply(makeReply(kError, cmd, {}, offset));
        // Flash takes a write only where it was erased: elsewhere the write
        // is refused and the flash stays as it was.
        const quint32 sector = offset - offset % kSectorSize;
        const quint32 lastSector = (offset + len - 1) - (offset + len - 1) % kSectorSize;
        if (len == 0 || !m_erased.contains(sector) || !m_erased.contains(lastSector)) {
            ++m_badWrites;
            return reply(makeReply(kError, cmd, {}, offset));
        }
        m_flash.replace(offset, len, rest.left(len));
        break;
    }
    case 0x07:
        if (quint64(offset) + len > kFlashSize)
            return reply(makeReply(kError, cmd, {}, offset));
        return reply(makeReply(kOk, cmd, readFrom(m_flash, offset, len), offset));
    case 0xA3: {
        if (len != 12 || offset + 12 > 1532)
            return reply(makeReply(kError, cmd, {}, offset));
        QByteArray config = configBlock();
        writeInto(config, offset, rest.left(12));
        setConfigBlock(config);
        break;
    }
    case 0xA4: {
        // The name lands in the block's 32-byte name field, nowhere else.
        if (offset != kNameOffset || len > kNameSize || len > rest.size())
            return reply(makeReply(kError, cmd, {}, offset));
        m_profileName = rest.left(len);
        QByteArray config = configBlock();
        writeInto(config, offset, m_profileName);
        setConfigBlock(config);
        break;
    }
    case 0xA6:
    case 0xA8: {
        // The lighting part of the block: the current effect and the
        // effects' records (0xA6), the per-key lighting switch alone (0xA8).
        const bool inPlace = cmd == 0xA6
                                 ? offset >= kLightFirst && len > 0 && quint64(offset) + len <= kCustomSwitch
                                 : offset == kCustomSwitch && len == 1;
        if (!inPlace || len > rest.size())
            return reply(makeReply(kError, cmd, {}, offset));
        QByteArray config = configBlock();
        writeInto(config, offset, rest.left(len));
        setConfigBlock(config);
        break;
    }
    default:
        break;
    }
    reply(makeReply(kOk, cmd, {}, offset));
}

namespace {

// Battery 100 %, version 1.23 (the receiver 1.05), edition byte 1.
QByteArray launcherKeyboardVersion() { return QByteArray::fromHex("647B00000001"); }
QByteArray launcherReceiverVersion() { return QByteArray::fromHex("646900000001"); }

const bool registeredEmulatedPavlinKeyboard = [] {
    // Replaces the built-in stand-in of the same name.
    DeviceEmulators::add(QStringLiteral("pavlin-keyboard"), QStringLiteral("Pavlin keyboard on USB"), [] {
        auto keyboard = std::make_unique<EmulatedPavlinFlashKeyboard>(
            DeviceEmulators::makerDevice(0x2028, QStringLiteral("Kestrune Pavlin")));
        keyboard->setVersionRecords(launcherKeyboardVersion(), launcherReceiverVersion());
        return keyboard;
    });
    // The layout editions on USB: their status names the edition (the
    // French and Spanish editions by their edition bytes, the UK and German
    // ones by the codes this program gives them) and their light area holds
    // 92 keys.
    const struct {
        const char *suffix;
        const char *description;
        int code;
    } editions[] = {
        {"uk", "Pavlin keyboard, UK edition, on USB", KeyBoardType::ukDeviceCode},
        {"fr", "Pavlin keyboard, French edition, on USB", 6},
        {"es", "Pavlin keyboard, Spanish edition, on USB", 7},
        {"de", "Pavlin keyboard, German edition, on USB", KeyBoardType::germanDeviceCode},
    };
    for (const auto &e : editions) {
        const int code = e.code;
        DeviceEmulators::add(QStringLiteral("pavlin-keyboard-") + QLatin1String(e.suffix),
                             QString::fromLatin1(e.description), [code] {
            auto keyboard = std::make_unique<EmulatedPavlinFlashKeyboard>(
                DeviceEmulators::makerDevice(0x2028, QStringLiteral("Kestrune Pavlin")));
            QByteArray status = launcherKeyboardVersion();
            status[5] = char(code);
            keyboard->setVersionRecords(status, launcherReceiverVersion());
            keyboard->setColourBlock(QByteArray(EmulatedPavlinFlashKeyboard::kEditionColourBlock, '\0'));
            return keyboard;
        });
    }
    DeviceEmulators::add(QStringLiteral("pavlin-receiver-linked"),
                         QStringLiteral("Pavlin keyboard through its receiver"), [] {
        auto receiver = std::make_unique<EmulatedPavlinFlashKeyboard>(
            DeviceEmulators::makerDevice(0x202E, QStringLiteral("Kestrune Pavlin Receiver")));
        receiver->setKeyboardLinked(true);
        receiver->setVersionRecords(launcherKeyboardVersion(), launcherReceiverVersion());
        return receiver;
    });
    return true;
}();

} // namespace
