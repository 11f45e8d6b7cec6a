#include "models/tamsk/emulator/EmulatedTamsk.h"

#include "emulator/DeviceEmulators.h"

std::unique_ptr<EmulatedSNorrowKeyboard> EmulatedTamsk::keyboard()
{
    auto k = std::make_unique<EmulatedSNorrowKeyboard>(
        DeviceEmulators::makerDevice(keyboardPid, QStringLiteral("Kestrune Tamsk")));
    k->setOutputPrefix(QByteArray::fromHex("8184"));
    k->setFirmwarePrefixes({QByteArray::fromHex("8185"), QByteArray::fromHex("8105")});
    k->firmware().setTakesHeaderSave(true);
    k->setSettingsInBlock(true);
    k->setMacroSlotCount(macroSlots);
    k->setAnswersIndexGroups(true);
    k->setBindingAddressInHeader(true);
    return k;
}

std::unique_ptr<EmulatedSNorrowKeyboard> EmulatedTamsk::adapter()
{
    auto k = std::make_unique<EmulatedSNorrowKeyboard>(
        DeviceEmulators::makerDevice(adapterPid, QStringLiteral("Kestrune Tamsk Adapter")));
    k->setFirmwarePrefixes({QByteArray::fromHex("8105")});
    k->firmware().setTakesHeaderSave(true);
    k->setSettingsInBlock(true);
    k->setMacroSlotCount(macroSlots);
    k->setAnswersIndexGroups(true);
    k->setBindingAddressInHeader(true);
    k->setKeyboardLinked(true);
    return k;
}

std::unique_ptr<EmulatedSNorrowKeyboard> EmulatedTamsk::mouse()
{
    auto m = std::make_unique<EmulatedSNorrowKeyboard>(
        DeviceEmulators::makerDevice(mousePid, QStringLiteral("Kestrune Tamsk Mouse")));
    m->setOutputPrefix(QByteArray::fromHex("8144"));
    m->setConfigBlock(QByteArray(140, '\0'));
    m->setFirmwarePrefixes({QByteArray::fromHex("8105"), QByteArray::fromHex("8145")});
    return m;
}

std::unique_ptr<EmulatedSNorrowBootloader> EmulatedTamsk::bootloader(quint16 pid)
{
    auto boot = std::make_unique<EmulatedSNorrowBootloader>(
        DeviceEmulators::makerDevice(pid, QStringLiteral("Kestrune Tamsk Boot")));
    // The keyboard's and the adapter's boot loaders keep the header save.
    boot->firmware().setTakesHeaderSave(pid != mouseBootPid);
    return boot;
}

namespace {

const bool registeredEmulatedTamsk = [] {
    DeviceEmulators::add(QStringLiteral("tamsk-keyboard"), QStringLiteral("Tamsk keyboard on USB"),
                         [] { return EmulatedTamsk::keyboard(); });
    DeviceEmulators::add(QStringLiteral("tamsk-adapter"), QStringLiteral("Tamsk keyboard adapter with its keyboard"),
                         [] { return EmulatedTamsk::adapter(); });
    DeviceEmulators::add(QStringLiteral("tamsk-mouse"), QStringLiteral("Tamsk mouse on USB"),
                         [] { return EmulatedTamsk::mouse(); });
    DeviceEmulators::add(QStringLiteral("tamsk-keyboard-boot"), QStringLiteral("Tamsk keyboard in its boot loader"),
                         [] { return EmulatedTamsk::bootloader(EmulatedTamsk::keyboardBootPid); });
    DeviceEmulators::add(QStringLiteral("tamsk-mouse-boot"), QStringLiteral("Tamsk mouse in its boot loader"),
                         [] { return EmulatedTamsk::bootloader(EmulatedTamsk::mouseBootPid); });
    DeviceEmulators::add(QStringLiteral("tamsk-adapter-boot"), QStringLiteral("Tamsk keyboard adapter in its boot loader"),
                         [] { return EmulatedTamsk::bootloader(EmulatedTamsk::adapterBootPid); });
    return true;
}();

} // namespace
