#include "device/KeyReportingSwitch.h"

#include "device/GamepadDevice.h"
#include "device/HIDManager.h"
#include "device/KDeviceManager.h"
#include "device/PavlinKBDevice.h"

void sendKeyReportingSwitch(bool stop, HIDManager *hub, ConnectionType controllerConnection)
{
    if (!hub)
        return;
    const DeviceType kind = KDeviceManager::shared().connectedDevice;
    switch (kind) {
    case DeviceType::S_NorrowKeyBoard:
        if (hub->connectedPavlinKBDevice) {
            QByteArray header(8, '\0');
            header[0] = 0x08;
            header[1] = stop ? 0 : 1;
            hub->connectedPavlinKBDevice->sendReport(header, true);
        }
        return;
    case DeviceType::Lunden:
    case DeviceType::LundenBoot:
    case DeviceType::Corvat:
    case DeviceType::S_Gassin:
    case DeviceType::S_Plinket: {
        if (!hub->connectedGamepadDevice)
            return;
        QByteArray data(1, stop ? '\0' : '\1');
        quint16 param = 0;
        if ((kind == DeviceType::S_Gassin || kind == DeviceType::Lunden)
            && controllerConnection == ConnectionType::wireless) {
            data = QByteArray(1, '\0');
            param = stop ? 0 : 0xAA01;
        }
        hub->connectedGamepadDevice->armAndWriteCommand(GamepadCustomCommand::customHidReportDataSwitchCmd, data,
                                                        param);
        return;
    }
    case DeviceType::PavlinKeyBoard:
    case DeviceType::PavlinKeyBoardReceiver:
        if (hub->connectedPavlinKBDevice)
            hub->connectedPavlinKBDevice->sendCommand(PavlinCmd::KEYBOARD_TALLOWIN_KEY_REPORT_ENABLE_CMD,
                                                      QByteArray(1, stop ? '\0' : '\1'));
        return;
    default:
        return;
    }
}
