/*
 * Configures the shared SNorrow block firmware engine for the Tamsk keyboard side and the Tamsk
 * mouse. Each family bundles framing, retry policy, the kinds it serves, the packet prefix and the
 * hub whose replies it hears. of() keeps one engine per family on a device hub, and the family's
 * functions then choose by device kind.
 */
#include "models/tamsk/TamskFirmwareUpdate.h"

#include "device/DeviceHub.h"
#include "device/ByteWriter.h"
#include "device/KDeviceManager.h"
#include "models/tamsk/TamskDataManagers.h"
#include "models/tamsk_mouse/TamskMouseData.h"
#include "update/AddressedBlockFraming.h"

namespace {

// Expects the packet without its prefix. The command code lies low byte first, so a restart (7)
// begins 07 00; the size test keeps at() in range, and a shorter packet counts as no restart.
bool isRestartPacket(const QByteArray &packet)
{
    return packet.size() >= 2 && quint8(packet.at(0)) == quint8(BlockCommandCode::Restart) && packet.at(1) == 0;
}

// The update of `hub` for `family`, one per hub under `name`.
SNorrowKBFirmwareUpdate *tamskUpdateOf(DeviceHub *hub, const QString &name,
                                       const SNorrowKBFirmwareUpdate::Family &family)
{
    if (!hub)
        hub = DeviceHub::shared();
    if (!hub)
        return nullptr;
    // The object name is the key, so keyboard and mouse engines coexist on one hub. Once an engine
    // is found, `family` is ignored.
    if (auto *found = hub->findChild<SNorrowKBFirmwareUpdate *>(name, Qt::FindDirectChildrenOnly))
        return found;
    // The hub is also the Qt parent and deletes the engine with itself.
    auto *made = new SNorrowKBFirmwareUpdate(hub, family, hub);
    made->setObjectName(name);
    return made;
}

} // namespace

QByteArray TamskFirmwareFraming::packet(const BlockCommand &command) const
{
    if (command.code != BlockCommandCode::SaveHeader)
        return SNorrowKBFirmwareFraming::packet(command);
    // Two 32-bit zeros fill exactly the 8 bytes of saveHeaderLength.
    ByteWriter payload(saveHeaderLength);
    payload.u32(0);
    payload.u32(0);
    return AddressedBlockFraming::packet(quint16(command.code), payload.result(), saveHeaderLength);
}

BlockFirmwarePolicy TamskFirmwareFraming::keyboardPolicy()
{
    BlockFirmwarePolicy p = SNorrowKBFirmwareFraming::policy();
    // A silent device gets four sends 1.5 s apart: the first and three repeats.
    p.resendIntervalMs = 1500;
    p.resendLimit = 3;
    p.blockRewriteLimit = 0;
    p.restartDelayMs = restartDelayMs;
    return p;
}

BlockFirmwarePolicy TamskFirmwareFraming::mousePolicy()
{
    BlockFirmwarePolicy p = keyboardPolicy();
    // The mouse saves no header, so its restart has nothing to wait for.
    p.restartDelayMs = 0;
    return p;
}

QByteArray STamskUpdateManager::prefixFor(DeviceType kind, const QByteArray &packet)
{
    switch (kind) {
    case DeviceType::S_TamskKB:
        return QByteArray(1, char(0x81)) + char(isRestartPacket(packet) ? 0x05 : 0x85);
    case DeviceType::S_TamskKBAdapter:
        return QByteArray::fromHex("8105");
    default:
        // Boot loaders take 05 alone, without the leading 81.
        return QByteArray::fromHex("05");
    }
}

SNorrowKBFirmwareUpdate::Family STamskUpdateManager::family()
{
    SNorrowKBFirmwareUpdate::Family f;
    f.framing = [](DeviceType kind) {
        // All four kinds save the header, but only the keyboard and its boot loader strip bit 31
        // when matching the second image: 0x80001000 sent is answered by 0x00001000.
        return std::make_shared<TamskFirmwareFraming>(
            true, kind == DeviceType::S_TamskKB || kind == DeviceType::S_TamskKBBoot);
    };
    f.policy = TamskFirmwareFraming::keyboardPolicy();
    f.serves = [](DeviceType kind) {
        return kind == DeviceType::S_TamskKB || kind == DeviceType::S_TamskKBBoot || kind == DeviceType::S_TamskKBAdapter
            || kind == DeviceType::S_TamskKBAdapterBoot;
    };
    f.prefix = prefixFor;
    f.replies = [](DeviceHub *hub) { return STamskDataManager::of(hub); };
    f.evenAddresses = true;
    return f;
}

SNorrowKBFirmwareUpdate *STamskUpdateManager::of(DeviceHub *hub)
{
    return tamskUpdateOf(hub, QStringLiteral("tamskKeyboardUpdate"), family());
}

QByteArray STamskMouseUpdateManager::prefixFor(DeviceType kind, const QByteArray &packet)
{
    if (kind != DeviceType::S_TamskMouse)
        return QByteArray::fromHex("05");
    // The kind does not tell cable from receiver, so the device list is searched for a USB entry.
    bool wired = false;
    for (const AllDeviceModel &e : KDeviceManager::shared().devices)
        if (e.device == DeviceType::S_TamskMouse && e.connectionType == ConnectionType::usb)
            wired = true;
    // Over the receiver blocks go behind 81 45 and the restart behind 81 05; on USB everything
    // uses 81 05.
    return QByteArray(1, char(0x81)) + char(wired || isRestartPacket(packet) ? 0x05 : 0x45);
}

SNorrowKBFirmwareUpdate::Family STamskMouseUpdateManager::family()
{
    SNorrowKBFirmwareUpdate::Family f;
    f.framing = [](DeviceType) { return std::make_shared<TamskFirmwareFraming>(false, false); };
    f.policy = TamskFirmwareFraming::mousePolicy();
    f.serves = [](DeviceType kind) { return kind == DeviceType::S_TamskMouse || kind == DeviceType::S_TamskMouseBoot; };
    f.prefix = prefixFor;
    f.replies = [](DeviceHub *hub) { return STamskMouseDataManager::of(hub); };
    f.evenAddresses = true;
    return f;
}

SNorrowKBFirmwareUpdate *STamskMouseUpdateManager::of(DeviceHub *hub)
{
    return tamskUpdateOf(hub, QStringLiteral("tamskMouseUpdate"), family());
}
