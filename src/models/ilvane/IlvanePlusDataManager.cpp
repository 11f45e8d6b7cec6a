#include "models/ilvane/IlvanePlusDataManager.h"

IlvanePlusDataManager::IlvanePlusDataManager(QObject *parent) : HidRequestTransport(rules(), parent) {}

HidRequestRules IlvanePlusDataManager::rules()
{
    const QByteArray controller = QByteArray::fromHex("8105");
    const QByteArray receiver = QByteArray::fromHex("8104");
    const QByteArray boot = QByteArray::fromHex("05");
    HidRequestRules r;
    r.prefix = HidRequestRules::prefixByConnectedKind({
        {DeviceType::S_IlvanePlus, controller},
        {DeviceType::S_IlvanePlusBoot, boot},
        {DeviceType::S_IlvanePlusReceiver, receiver},
        {DeviceType::S_IlvanePlusReceiverBoot, boot},
        {DeviceType::S_Ilvane, controller},
        {DeviceType::S_IlvaneBoot, boot},
        {DeviceType::S_IlvaneReceiver, receiver},
        {DeviceType::S_IlvaneReceiverBoot, boot},
    });
    r.replyHeaderAt = 2;
    r.awaitedRepliesOnly = true;
    return r;
}

QList<DeviceType> IlvanePlusDataManager::kinds()
{
    return {DeviceType::S_IlvanePlus, DeviceType::S_IlvanePlusBoot, DeviceType::S_IlvanePlusReceiver,
            DeviceType::S_IlvanePlusReceiverBoot, DeviceType::S_Ilvane, DeviceType::S_IlvaneBoot,
            DeviceType::S_IlvaneReceiver, DeviceType::S_IlvaneReceiverBoot};
}

IlvanePlusDataManager &IlvanePlusDataManager::shared()
{
    static IlvanePlusDataManager *manager = new IlvanePlusDataManager;
    return *manager;
}
