#include "device/KeyReportingSwitch.h"

#include "device/GamepadDevice.h"
#include "device/DeviceHub.h"
#include "device/KDeviceManager.h"
#include "device/PavlinKBDevice.h"

namespace {
KeyboardKeyReportingWriter &keyboardWriter()
{
    static KeyboardKeyReportingWriter writer;
    return writer;
}
} // namespace

void setKeyboardKeyReportingWriter(KeyboardKeyReportingWriter writer) { keyboardWriter() = std::move(writer); }

KeyReportingFrame controllerKeyReportingFrame(bool stop, DeviceType kind, ConnectionType controllerConnection)
{
    if ((kind == DeviceType::S_Gassin || kind == DeviceType::Lunden)
        && controllerConnection == ConnectionType::wireless)
        return {quint16(stop ? 0 : 0xAA01), 0};
    return {0, quint8(stop ? 0 : 1)};
}

bool writeKeyReportingSwitch(bool stop, DeviceHub *hub, ConnectionType controllerConnection)
{
    if (!hub)
        return false;
    const DeviceType kind = KDeviceManager::shared().connectedDevice;
    switch (kind) {
    case DeviceType::S_NorrowKeyBoard:
        if (hub->connectedPavlinKBDevice) {
            // On the keyboard's line, after what is out on it: written at
            // once, its answer would end that request's wait for its own.
            if (const KeyboardKeyReportingWriter &writer = keyboardWriter())
                return writer(stop, hub, kind);
            QByteArray header(8, '\0');
            header[0] = 0x08;
            header[1] = stop ? 0 : 1;
            hub->connectedPavlinKBDevice->sendReport(header, true);
            return true;
        }
        return false;
    case DeviceType::Lunden:
    case DeviceType::LundenBoot:
    case DeviceType::Corvat:
    case DeviceType::S_Gassin:
    case DeviceType::S_Plinket: {
        if (!hub->connectedGamepadDevice)
            return false;
        const KeyReportingFrame f = controllerKeyReportingFrame(stop, kind, controllerConnection);
        hub->connectedGamepadDevice->armAndWriteCommand(GamepadCustomCommand::customHidReportDataSwitchCmd,
                                                        QByteArray(1, char(f.data)), f.param);
        return true;
    }
    case DeviceType::PavlinKeyBoard:
    case DeviceType::PavlinKeyBoardReceiver:
        if (hub->connectedPavlinKBDevice) {
            if (const KeyboardKeyReportingWriter &writer = keyboardWriter())
                return writer(stop, hub, kind);
            hub->connectedPavlinKBDevice->sendCommand(PavlinCmd::KEYBOARD_TALLOWIN_KEY_REPORT_ENABLE_CMD,
                                                      QByteArray(1, stop ? '\0' : '\1'));
            return true;
        }
        return false;
    default:
        return false;
    }
}
