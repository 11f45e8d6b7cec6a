/*
 * Supplies the shared receiver page with what differs by device kind: which kinds it serves, their
 * row pictures and their firmware type. The static functions hold the rules and need no page.
 */
#include "models/harnel/HarnelBlueToothVC.h"

#include "kit/PageFactory.h"

HarnelBlueToothVC::HarnelBlueToothVC(QWidget *parent) : ReceiverUpdateOldFuncVC(parent)
{
    setObjectName(QStringLiteral("HarnelBlueToothVC"));
}

void HarnelBlueToothVC::registerPage()
{
    PageFactory::registerPage(QStringLiteral("HarnelBlueToothVC"), [] { return new HarnelBlueToothVC; });
}

bool HarnelBlueToothVC::servesHarnelKind(DeviceType kind)
{
    return kind == DeviceType::HarnelBlue || kind == DeviceType::CorvatWirelessBoot;
}

int HarnelBlueToothVC::firmwareTypeFor(DeviceType kind)
{
    // The bootloader asks for its controller's firmware.
    if (kind == DeviceType::CorvatWirelessBoot)
        return rawValue(DeviceType::CorvatWireless);
    // Other kinds pass through unchanged, so HarnelBlue asks under its own raw value.
    return rawValue(kind);
}

ImgStatusName HarnelBlueToothVC::rowPicturesFor(DeviceType kind)
{
    if (kind == DeviceType::HarnelBlue)
        return {QStringLiteral("VexleyBTC2_OutLineNormal"), QStringLiteral("VexleyBTC2_OutLine"),
                QStringLiteral("VexleyBTC2_OutLineSelection")};
    // The fallback for any kind but HarnelBlue, the wireless bootloader included.
    return {QStringLiteral("VexleyC2_OutLineNormal"), QStringLiteral("VexleyC2_OutLine"),
            QStringLiteral("VexleyC2_OutLineSelection")};
}
