#include "models/tamsk/TamskDataManagers.h"

#include "device/DeviceHub.h"
#include "device/PavlinKBDevice.h"
#include "models/tamsk_mouse/TamskMouseData.h"

#include <optional>

namespace {

// The Tamsk keyboard's devices by their own product ids: what each one is,
// known from the moment it is there, before it is identified and listed.
std::optional<DeviceType> describedKind(quint16 productId)
{
    switch (productId) {
    case 0x205A: return DeviceType::S_TamskKB;
    case 0x2059: return DeviceType::S_TamskKBBoot;
    case 0x2060: return DeviceType::S_TamskKBAdapter;
    case 0x205F: return DeviceType::S_TamskKBAdapterBoot;
    default: return std::nullopt;
    }
}

// The kind a Tamsk keyboard's packets are framed for: its adapter's when it
// is the adapter (the keyboard behind it too), its boot loader's, or the
// keyboard's on its cable -- each device its own, by its descriptor (or,
// for a device of another product id, as it is listed), never by the card
// shown: a device still being identified is framed as what it is.
DeviceType framedKind(const PavlinKBDevice &keyboard)
{
    if (const std::optional<DeviceType> own = describedKind(keyboard.deviceInfo().productId))
        return *own;
    const QList<DeviceType> listed = DeviceHub::entryKinds(keyboard.deviceId());
    for (DeviceType kind : {DeviceType::S_TamskKBAdapterBoot, DeviceType::S_TamskKBBoot, DeviceType::S_TamskKBAdapter,
                            DeviceType::S_TamskKB})
        if (listed.contains(kind))
            return kind;
    return DeviceType::S_TamskKB;
}

QByteArray framePrefix(const QByteArray &packet, const PavlinKBDevice &keyboard)
{
    const DeviceType kind = framedKind(keyboard);
    // The keyboard on its cable takes its packets behind 81 84 whatever
    // else is plugged (an adapter's keyboard beside it among them).
    if (kind == DeviceType::S_TamskKB && !(!packet.isEmpty() && quint8(packet.at(0)) == 0x0B))
        return QByteArray::fromHex("8184");
    return PavlinKBDevice::keyboardRetryPrefix(packet, true, kind);
}

} // namespace

SNorrowKBDataManager::Family STamskDataManager::family()
{
    SNorrowKBDataManager::Family f;
    f.family = DataManagerFamily::STamskKB;
    f.prefix = framePrefix;
    f.resends = true;
    f.keepAnswersAhead = STamskKBQuorlKeyDDataManager::maxReadRetries;
    f.queued = true;
    return f;
}

SNorrowKBDataManager *STamskDataManager::of(DeviceHub *hub)
{
    SNorrowKBDataManager *data = SNorrowKBDataManager::of(hub, family());
    if (!data)
        return nullptr;
    // Its macro manager is the Tamsk one whoever asks for it first (the
    // shared pages ask for the hub's manager without a family).
    SNorrowKBMacroManager::of(data, STamskKBMacroManager::family());
    // Its configuration reads switch the key reports back on when done.
    if (SPavlinConfigManager *config = SPavlinConfigManager::of(data))
        config->setReportsBackOn(true);
    return data;
}

void STamskDataManager::attach(DeviceHub &hub)
{
    QPointer<SNorrowKBDataManager> keyboard(of(&hub));
    STamskMouseDataManager::of(&hub);
    // While a keyboard's update runs, that keyboard's sender writes each
    // packet once and its route drops what is no update reply; another
    // Tamsk keyboard's requests go on as before.
    hub.updateProbes.tamskKeyboardUpdating = [keyboard](qint32 deviceId) {
        return keyboard && keyboard->updatesFrom(deviceId);
    };
}

SPavlinConfigManager *STamskDataConfigManager::of(DeviceHub *hub)
{
    SPavlinConfigManager *config = SPavlinConfigManager::of(STamskDataManager::of(hub));
    if (config)
        config->setReportsBackOn(true);
    return config;
}

SNorrowQuorlKeyDataManager *STamskKBQuorlKeyDDataManager::of(DeviceHub *hub)
{
    return SNorrowQuorlKeyDataManager::of(STamskDataManager::of(hub));
}

SNorrowKBMacroManager::Family STamskKBMacroManager::family()
{
    SNorrowKBMacroManager::Family f;
    f.kind = MacroDeviceType::STamskKb;
    f.slotTotal = slotCount;
    f.layout = KeyLayoutTable::Compact;
    f.wholeRecordReads = true;
    f.verifyWrites = true;
    f.limitSwitchesReportsOn = true;
    f.bindingAddressInHeader = true;
    return f;
}

SNorrowKBMacroManager *STamskKBMacroManager::of(DeviceHub *hub)
{
    return SNorrowKBMacroManager::of(STamskDataManager::of(hub), family());
}
