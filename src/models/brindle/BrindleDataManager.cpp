#include "models/brindle/BrindleDataManager.h"

BrindleDataManager::BrindleDataManager(QObject *parent) : HidRequestTransport(rules(), parent) {}

HidRequestRules BrindleDataManager::rules()
{
    HidRequestRules r;
    r.prefixFor = HidRequestRules::prefixByDeviceKind({
        {DeviceType::S_BrindleReceiver, QByteArray::fromHex("8104")},
        {DeviceType::S_BrindleReceiverBoot, QByteArray::fromHex("05")},
        {DeviceType::S_BrindleBoot, QByteArray::fromHex("05")},
        {DeviceType::S_Brindle, QByteArray::fromHex("8105")},
    });
    r.replyHeaderAt = 2;
    r.awaitedRepliesOnly = true;
    return r;
}

BrindleDataManager &BrindleDataManager::shared()
{
    static BrindleDataManager *manager = new BrindleDataManager;
    return *manager;
}
