/*
 * Gives the request transport the Fenlow's prefix and reply framing, and shares one instance that
 * is created on first use and not destroyed at exit.
 */
#include "models/fenlow/FenlowDataManager.h"

FenlowDataManager::FenlowDataManager(QObject *parent) : HidRequestTransport(rules(), parent) {}

HidRequestRules FenlowDataManager::rules()
{
    HidRequestRules r;
    r.prefixFor = HidRequestRules::prefixByDeviceKind({{DeviceType::S_Fenlow, QByteArray::fromHex("8105")}});
    r.replyHeaderAt = 4;
    r.awaitedRepliesOnly = true;
    return r;
}

FenlowDataManager &FenlowDataManager::shared()
{
    static FenlowDataManager *manager = new FenlowDataManager;
    return *manager;
}
