#pragma once

#include "emulator/EmulatedKeyboard.h"
#include "models/pavlin_keyboard/emulator/EmulatedPavlinFirmware.h"

#include <QList>

// The Pavlin keyboard with its macro flash: the keyboard of
// emulator/EmulatedKeyboard (configuration block, light area, key reports),
// plus a flash of 4 KB sectors erased with 05 (the sector's offset in the
// header), written with 06 and read with 07 (header offset and len), the
// key-assignment write A3 (the 12-byte entry at its header offset of the
// configuration block, 40 + 12 × key) and the profile-name write A4 (its
// bytes kept and written into the block's name field; any other place or
// a longer name is refused), the light writes A6 (the current effect at
// 1482 and the effects' records after it, up to the per-key lighting
// switch) and A8 (that switch, the one byte at 1529), both written into the
// configuration block and acknowledged; a light write anywhere else is
// refused. A flash write onto a sector not erased since
// power-up, or a read or write past the flash, is refused with an error
// answer and changes nothing. Faults set with failCommand/ignoreCommand
// apply to these too.
class EmulatedPavlinFlashKeyboard : public EmulatedKeyboard
{
    Q_OBJECT
public:
    static constexpr quint32 kSectorSize = 4096;
    static constexpr quint32 kFlashSize = 64 * kSectorSize;
    static constexpr quint32 kNameOffset = 4;
    static constexpr int kNameSize = 32;
    static constexpr quint32 kLightFirst = 1482;
    static constexpr quint32 kCustomSwitch = 1529;
    // The light area of the layout editions (92 keys) and of the standard
    // edition (91 keys).
    static constexpr int kEditionColourBlock = 286;
    static constexpr int kStandardColourBlock = 283;

    explicit EmulatedPavlinFlashKeyboard(const HidDeviceInfo &info, QObject *parent = nullptr);

    // The flash bytes at `offset` (0xFF where erased or never written).
    QByteArray flash(quint32 offset, int length) const { return m_flash.mid(offset, length); }
    void setFlash(quint32 offset, const QByteArray &bytes);
    QList<quint32> erasedSectors() const { return m_erased; }
    // Flash writes refused for reaching outside a sector erased since
    // power-up.
    int writesOutsideErased() const { return m_badWrites; }
    QByteArray profileName() const { return m_profileName; }

    // The firmware flash the boot packets (81 05, or 81 06 through the
    // receiver) reach.
    EmulatedPavlinBootFlash &firmware() { return m_firmware; }
    const EmulatedPavlinBootFlash &firmware() const { return m_firmware; }
    // The six version bytes of the keyboard's (0x0A) and the receiver's
    // (0x0C) version answers, from byte 10: battery, version, type.
    void setVersionRecords(const QByteArray &keyboard, const QByteArray &receiver)
    {
        setPayload(0x0A, keyboard);
        setPayload(0x0C, receiver);
    }

protected:
    void handleOutputReport(const QByteArray &report) override;

private:
    QByteArray m_flash = QByteArray(kFlashSize, '\xFF');
    QList<quint32> m_erased;
    int m_badWrites = 0;
    QByteArray m_profileName;
    EmulatedPavlinBootFlash m_firmware;
};
