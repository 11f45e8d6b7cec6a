/*
 * Runs the block transport page on the family's kinds, by default over the shared transport, and
 * maps each bootloader to its application's firmware type. A device waiting in its bootloader is
 * thus offered the same firmware as the working device.
 */
#include "models/ilvane/IlvanePlusUpdateVC.h"

#include "models/ilvane/IlvanePlusDataManager.h"

#include "kit/PageFactory.h"

IlvanePlusUpdateVC::IlvanePlusUpdateVC(HidRequestTransport *transport, QWidget *parent)
    : BlockTransportUpdatePage(transport ? transport : &IlvanePlusDataManager::shared(), IlvanePlusDataManager::kinds(),
                               parent)
{
}

int IlvanePlusUpdateVC::firmwareTypeFor(DeviceType kind)
{
    switch (kind) {
    case DeviceType::S_IlvanePlusBoot: return rawValue(DeviceType::S_IlvanePlus);
    case DeviceType::S_IlvanePlusReceiverBoot: return rawValue(DeviceType::S_IlvanePlusReceiver);
    case DeviceType::S_IlvaneBoot: return rawValue(DeviceType::S_Ilvane);
    case DeviceType::S_IlvaneReceiverBoot: return rawValue(DeviceType::S_IlvaneReceiver);
    // Application kinds stand for themselves, and a kind outside the family also comes back
    // unchanged.
    default: return rawValue(kind);
    }
}

void IlvanePlusUpdateVC::registerPage()
{
    PageFactory::registerPage(QStringLiteral("IlvanePlusUpdateVC"), [] { return new IlvanePlusUpdateVC; });
}
