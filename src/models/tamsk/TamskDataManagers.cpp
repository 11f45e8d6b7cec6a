#include "models/tamsk/TamskDataManagers.h"

#include "device/DeviceHub.h"
#include "device/KDeviceManager.h"
#include "device/PavlinKBDevice.h"
#include "models/tamsk_mouse/TamskMouseData.h"

namespace {

// The kind a Tamsk keyboard's packets are framed for: its adapter's when it
// is the adapter (the keyboard behind it too), its boot loader's, or the
// keyboard's on its cable -- each device its own, whichever card shows. A
// device not listed yet goes by the card shown when that is a Tamsk
// keyboard's.
DeviceType framedKind(const PavlinKBDevice &keyboard)
{
    const QList<DeviceType> listed = DeviceHub::entryKinds(keyboard.deviceId());
    for (DeviceType kind : {DeviceType::S_TamskKBAdapterBoot, DeviceType::S_TamskKBBoot, DeviceType::S_TamskKBAdapter,
                            DeviceType::S_TamskKB})
        if (listed.contains(kind))
            return kind;
    const DeviceType shown = KDeviceManager::shared().connectedDevice;
    const bool own = shown == DeviceType::S_TamskKB || shown == DeviceType::S_TamskKBBoot
        || shown == DeviceType::S_TamskKBAdapter || shown == DeviceType::S_TamskKBAdapterBoot;
    return own ? shown : DeviceType::S_TamskKB;
}

} // namespace

SNorrowKBDataManager::Family STamskDataManager::family()
{
    SNorrowKBDataManager::Family f;
    f.family = DataManagerFamily::STamskKB;
    f.prefix = [](const QByteArray &packet, const PavlinKBDevice &keyboard) {
        return PavlinKBDevice::keyboardRetryPrefix(packet, true, framedKind(keyboard));
    };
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
