/*
 * Builds the matching rules for the request transport and holds the one instance that the family
 * registration and the update page share.
 */
#include "models/quessa_pro/QuessaProDataManager.h"

QuessaProDataManager::QuessaProDataManager(QObject *parent) : HidRequestTransport(rules(), parent) {}

HidRequestRules QuessaProDataManager::rules()
{
    HidRequestRules r;
    r.prefixFor = HidRequestRules::prefixByDeviceKind({
        {DeviceType::S_QuessaPro, QByteArray::fromHex("8105")},
        {DeviceType::S_QuessaProVost, QByteArray::fromHex("8104")},
        {DeviceType::S_QuessaProBoot, QByteArray::fromHex("05")},
    });
    r.replyHeaderAt = 2;
    r.awaitedRepliesOnly = true;
    return r;
}

QuessaProDataManager &QuessaProDataManager::shared()
{
    // Created on first use and never deleted, so it remains usable during static destruction.
    static QuessaProDataManager *manager = new QuessaProDataManager;
    return *manager;
}
