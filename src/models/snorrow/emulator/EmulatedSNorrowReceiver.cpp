/*
 * Puts a receiver in front of the emulated keyboard. Packets meant for the receiver itself pass at
 * any time, while the others reach the keyboard code only when a keyboard is linked and are
 * otherwise counted and dropped.
 */
#include "models/snorrow/emulator/EmulatedSNorrowReceiver.h"

#include "emulator/DeviceEmulators.h"

EmulatedSNorrowReceiver::EmulatedSNorrowReceiver(const HidDeviceInfo &info, QObject *parent)
    : EmulatedSNorrowKeyboard(info, parent)
{
}

void EmulatedSNorrowReceiver::linkKeyboard(bool linked)
{
    // The link state changes before the status report is built and sent.
    setKeyboardLinked(linked);
    reply(linkStatus());
}

void EmulatedSNorrowReceiver::handleOutputReport(const QByteArray &report)
{
    // 81 05 21 counts as the receiver's own and passes without a link; 81 05 C0 is the exception
    // under 81 05 and needs the keyboard.
    const bool receiverOwn = report.startsWith(QByteArray::fromHex("81040B"))
                             || (report.startsWith(QByteArray::fromHex("8105"))
                                 && !report.startsWith(QByteArray::fromHex("8105C0")));
    if (!receiverOwn && !keyboardLinked()) {
        // Nothing behind the receiver answers a keyboard packet.
        ++m_unanswered;
        return;
    }
    EmulatedSNorrowKeyboard::handleOutputReport(report);
}

namespace {

const bool registeredEmulatedSNorrowReceiver = [] {
    DeviceEmulators::add(QStringLiteral("norrow-receiver"), QStringLiteral("Norrow keyboard receiver with its keyboard linked"), [] {
        auto receiver = std::make_unique<EmulatedSNorrowReceiver>(DeviceEmulators::makerDevice(
            EmulatedSNorrowReceiver::receiverPid, QStringLiteral("Kestrune Norrow Receiver")));
        // Sets the state directly, since linkKeyboard would also send a status report while the
        // device is still being built.
        receiver->setKeyboardLinked(true);
        return receiver;
    });
    DeviceEmulators::add(QStringLiteral("norrow-receiver-alone"), QStringLiteral("Norrow keyboard receiver, no keyboard linked"), [] {
        return std::make_unique<EmulatedSNorrowReceiver>(DeviceEmulators::makerDevice(
            EmulatedSNorrowReceiver::receiverPid, QStringLiteral("Kestrune Norrow Receiver")));
    });
    return true;
}();

} // namespace
