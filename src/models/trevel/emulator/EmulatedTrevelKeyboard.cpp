/*
 * Puts the firmware handling and the Trevel's own behaviour in front of the shared keyboard
 * emulation, and registers the device by name. A report is offered to the firmware handler first;
 * otherwise it is counted, may change the profile name or get a shifted read answer, and then goes
 * to the base class.
 */
#include "models/trevel/emulator/EmulatedTrevelKeyboard.h"

#include "device/ByteReader.h"
#include "emulator/DeviceEmulators.h"

EmulatedTrevelKeyboard::EmulatedTrevelKeyboard(const HidDeviceInfo &info, QObject *parent)
    : EmulatedSNorrowKeyboard(info, parent)
{
    setConfigBlock(QByteArray(configSize, '\0'));
    setColourBlock(QByteArray(colourSize, '\0'));
}

void EmulatedTrevelKeyboard::handleOutputReport(const QByteArray &report)
{
    if (handleFirmwarePacket(report))
        return;
    // The eight header bytes must be present before the reader takes them.
    if (report.startsWith(outputPrefix()) && report.size() >= outputPrefix().size() + 8) {
        ByteReader r(QByteArrayView(report).sliced(outputPrefix().size()));
        const quint8 cmd = r.u8();
        r.skip(1);
        const quint8 len = r.u8();
        r.skip(1);
        const quint32 offset = r.u32();
        // Counted on arrival, so refused or ignored chunks count too.
        if (cmd == 0x01)
            ++m_writes;
        // Only the held block changes here; the report still goes on to the base class.
        if (cmd == 0xA4 && !isIgnored(cmd) && !isFailing(cmd)) {
            // The profile name command: the name field of the held profile.
            QByteArray block = configBlock();
            writeInto(block, offset, report.mid(outputPrefix().size() + 8, len));
            setConfigBlock(block);
        }
        if (cmd == 0x02) {
            ++m_reads;
            if (m_shiftTimes > 0 && !isIgnored(cmd) && !isFailing(cmd)) {
                --m_shiftTimes;
                // With a shift of 54, a read at 0 returns the bytes at 54 labelled 54. Returning
                // here keeps the base class from answering as well.
                const quint32 at = quint32(qint64(offset) + m_shift);
                reply(makeReply(0x03, cmd, readFrom(configBlock(), at, len), at));
                return;
            }
        }
    }
    EmulatedSNorrowKeyboard::handleOutputReport(report);
}

namespace {

const bool registeredEmulatedTrevelKeyboard = [] {
    DeviceEmulators::add(QStringLiteral("trevel-keyboard"), QStringLiteral("Trevel keyboard on USB"), [] {
        return std::make_unique<EmulatedTrevelKeyboard>(
            DeviceEmulators::makerDevice(0xA002, QStringLiteral("Kestrune Trevel")));
    });
    return true;
}();

} // namespace
