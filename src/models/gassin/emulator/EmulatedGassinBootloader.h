#pragma once

#include "models/lunden/emulator/LundenBootResponder.h"

#include "emulator/EmulatedHomeController.h"

#include <optional>

// The SGassin controller in its bootloader (it answers the product id query
// with 0x600F in the bootloader's form). Update packets (kind 05) go to the
// flash responder: the boot area from address 0, the application image at
// 0x40000000 and the 32-byte version area at 0x01017040 (erase 4; the
// version word written with 2, CRC checked, unanswered; read back with 5,
// answered with the 4 bytes there and two 0 bytes); the jump and
// restart 7 are counted. Everything else is answered as the home card's
// device.
class EmulatedGassinBootloader : public EmulatedHomeController
{
    Q_OBJECT
public:
    explicit EmulatedGassinBootloader(const HidDeviceInfo &info, QObject *parent = nullptr);

    LundenBootResponder &firmware() { return m_firmware; }
    const LundenBootResponder &firmware() const { return m_firmware; }

    static constexpr qsizetype bootAreaSize = 256 * 1024;
    static constexpr quint32 imageBase = 0x40000000;
    static constexpr qsizetype imageAreaSize = 384 * 1024;
    static constexpr quint32 versionAddress = 0x01017040;

    // The version word last written.
    std::optional<quint32> versionWord;

protected:
    void handleOutputReport(const QByteArray &report) override;

private:
    LundenBootResponder m_firmware;
};
