#pragma once

#include "models/lunden/emulator/LundenBootResponder.h"

#include "emulator/EmulatedHomeController.h"

#include <optional>

// The Corvat devices as their firmware update sees them: the controller
// running its firmware (its update commands on the same device), its
// receiver, and the controller in its bootloader. Update packets (kind 05)
// go to the flash responder; everything else is answered as the home
// card's device.
// - Controller, Receiver: 8 (product id 0x6012 / 0x6013), 0xC1, erase 4,
//   write 3, block CRC 0xC3, the end of the image (0xC4 of length 8 with 16
//   bytes, CRC over all 16), answered 0xC4 or, with `endsWithC2`, 0xC2;
//   then the boot information 0xC4 of 16 bytes; restart 7.
// - Boot: erase and write at the image area (imageBase), the version word
//   (2, kept in `versionWord`), version read 5, restart 7.
// A 20-byte image check 0xC3 is answered when the image from address 0 has
// that word sum, or always with `acceptsAnyCheck`.
// The controller behind its wireless adapter (`behindAdapter`) takes its
// update packets as kind 06 (a custom command through the adapter) and
// answers them framed 00 06; update packets of kind 05 do not reach it.
class EmulatedCorvatBootloader : public EmulatedHomeController
{
    Q_OBJECT
public:
    enum class Kind { Controller, Receiver, Boot };

    EmulatedCorvatBootloader(const HidDeviceInfo &info, Kind kind, QObject *parent = nullptr);

    Kind kind() const { return m_kind; }
    LundenBootResponder &firmware() { return m_firmware; }
    const LundenBootResponder &firmware() const { return m_firmware; }

    static constexpr qsizetype flashSize = 384 * 1024;
    // Where the bootloader keeps the image.
    static constexpr quint32 imageBase = 0x00020000;

    bool endsWithC2 = false;
    bool behindAdapter = false;
    bool acceptsAnyCheck = false;
    // The end-of-image block last accepted, and the version word.
    std::optional<QByteArray> endOfImage;
    std::optional<quint32> versionWord;

protected:
    void handleOutputReport(const QByteArray &report) override;

private:
    bool handleOwn(const QByteArray &report, const LundenBootResponder::Packet &packet);

    Kind m_kind;
    LundenBootResponder m_firmware;
};
