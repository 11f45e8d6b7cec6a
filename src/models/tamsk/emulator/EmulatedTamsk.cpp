#include "models/tamsk/emulator/EmulatedTamsk.h"

#include "emulator/DeviceEmulators.h"

std::unique_ptr<EmulatedSNorrowKeyboard> EmulatedTamsk::keyboard()
{
    auto k = std::make_unique<EmulatedSNorrowKeyboard>(
        DeviceEmulators::makerDevice(keyboardPid, QStringLiteral("Kestrune Tamsk")));
    k->setOutputPrefix(QByteArray::fromHex("8184"));
    // Blocks arrive behind 81 85 but the restart behind 81 05, as STamskUpdateManager::prefixFor()
    // frames them, so both must be accepted for an update to finish.
    k->setFirmwarePrefixes({QByteArray::fromHex("8185"), QByteArray::fromHex("8105")});
    k->firmware().setTakesHeaderSave(true);
    k->setSettingsInBlock(true);
    k->setMacroSlotCount(macroSlots);
    k->setAnswersIndexGroups(true);
    // Pairs with bindingAddressInHeader in STamskKBMacroManager::family(); the two have to change
    // together.
    k->setBindingAddressInHeader(true);
    return k;
}

EmulatedTamsk::Adapter::Adapter()
    : EmulatedSNorrowKeyboard(DeviceEmulators::makerDevice(adapterPid, QStringLiteral("Kestrune Tamsk Adapter"))),
      m_mouse(mouse())
{
    // Through the adapter, blocks and restart alike come behind 81 05, so one prefix is enough.
    setFirmwarePrefixes({QByteArray::fromHex("8105")});
    firmware().setTakesHeaderSave(true);
    setSettingsInBlock(true);
    setMacroSlotCount(macroSlots);
    setAnswersIndexGroups(true);
    setBindingAddressInHeader(true);
    // Both devices start linked; clearing a link makes requests to that device go unanswered.
    setKeyboardLinked(true);
    setMouseLinked(true);
    // The mouse behind the adapter takes its update packets behind 81 45.
    m_mouse->setFirmwarePrefixes({QByteArray::fromHex("8145")});
    // The mouse has no line of its own here, so its answers leave as the adapter's reports.
    m_mouse->setReplyThrough([this](const QByteArray &r) { reply(r); });
}

EmulatedTamsk::Adapter::~Adapter() = default;

void EmulatedTamsk::Adapter::handleOutputReport(const QByteArray &report)
{
    // Mouse reports are sorted out first and never reach the keyboard's handling; with the mouse
    // unlinked they are dropped without a reply.
    if (forMouse(report)) {
        if (mouseLinked())
            m_mouse->relayOutput(report);
        return;
    }
    // The link status is answered even with no keyboard linked. This test must precede the 81 04
    // one below, which also matches 81 04 0B and would swallow the query.
    if (report.startsWith(QByteArray::fromHex("81040B"))) {
        reply(linkStatus());
        return;
    }
    // Nothing answers for a keyboard that is not linked.
    if (report.startsWith(QByteArray::fromHex("8104")) && !keyboardLinked())
        return;
    // Firmware packets behind 81 05 get here whether or not a keyboard is linked, since they
    // address the adapter itself.
    EmulatedSNorrowKeyboard::handleOutputReport(report);
}

std::optional<quint32> EmulatedTamsk::Adapter::requestKind(const QByteArray &report) const
{
    // Sorts as handleOutputReport() does, so a request is classified by the emulator that would
    // answer it.
    return forMouse(report) ? m_mouse->requestKind(report) : EmulatedSNorrowKeyboard::requestKind(report);
}

bool EmulatedTamsk::Adapter::refuseRequest(const QByteArray &report)
{
    // An unlinked mouse cannot refuse either: the result is false and nothing is sent.
    if (forMouse(report))
        return mouseLinked() && m_mouse->refuseRequest(report);
    return EmulatedSNorrowKeyboard::refuseRequest(report);
}

std::unique_ptr<EmulatedTamsk::Adapter> EmulatedTamsk::adapter() { return std::make_unique<Adapter>(); }

// Serves both the mouse on its cable and the one inside the adapter, whose constructor then
// replaces the firmware prefix.
std::unique_ptr<EmulatedSNorrowKeyboard> EmulatedTamsk::mouse()
{
    auto m = std::make_unique<EmulatedSNorrowKeyboard>(
        DeviceEmulators::makerDevice(mousePid, QStringLiteral("Kestrune Tamsk Mouse")));
    m->setOutputPrefix(QByteArray::fromHex("8144"));
    m->setConfigBlock(QByteArray(140, '\0'));
    // On its cable it takes update packets behind 81 05 only.
    m->setFirmwarePrefixes({QByteArray::fromHex("8105")});
    return m;
}

std::unique_ptr<EmulatedSNorrowBootloader> EmulatedTamsk::bootloader(quint16 pid)
{
    auto boot = std::make_unique<EmulatedSNorrowBootloader>(
        DeviceEmulators::makerDevice(pid, QStringLiteral("Kestrune Tamsk Boot")));
    // The keyboard's and the adapter's boot loaders keep the header save.
    boot->firmware().setTakesHeaderSave(pid != mouseBootPid);
    // Matches prefixFor(), which sends boot loaders 05 without the 81 used for running devices.
    boot->setRefusesApplicationFraming(true);
    return boot;
}

namespace {

// The constant exists only so that its initialiser runs the registrations; each entry passes a
// factory rather than a finished device.
const bool registeredEmulatedTamsk = [] {
    DeviceEmulators::add(QStringLiteral("tamsk-keyboard"), QStringLiteral("Tamsk keyboard on USB"),
                         [] { return EmulatedTamsk::keyboard(); });
    DeviceEmulators::add(QStringLiteral("tamsk-adapter"),
                         QStringLiteral("Tamsk adapter with the keyboard and the mouse behind it"),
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
