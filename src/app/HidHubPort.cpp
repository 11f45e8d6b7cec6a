#include "app/HidHubPort.h"

#include "device/GamepadDevice.h"
#include "device/GamepadHeader.h"
#include "device/GamepadManager.h"
#include "device/HIDManager.h"
#include "device/HidDeviceObject.h"
#include "device/KData.h"
#include "device/KDeviceManager.h"
#include "device/MouseDevice.h"
#include "device/PavlinKBDevice.h"
#include "device/ReceiverManager.h"

HidHubPort::HidHubPort(QObject *parent) : DeviceHubPort(parent) {}

HidHubPort::~HidHubPort()
{
    if (HIDManager::shared() == m_hub.get())
        HIDManager::setShared(nullptr);
}

void HidHubPort::addDeviceObservers(HidBackend *backend)
{
    if (m_hub)
        return;
    m_hub = std::make_unique<HIDManager>(backend);
    HIDManager::setShared(m_hub.get());
    connect(m_hub.get(), &HIDManager::USBConnect, this, &DeviceHubPort::USBConnect);
    connect(m_hub.get(), &HIDManager::USBDisConnect, this, &DeviceHubPort::USBDisConnect);
    connect(m_hub.get(), &HIDManager::usbDisconnected, this, &DeviceHubPort::usbDisconnected);
    connect(m_hub.get(), &HIDManager::closeProgressOverlays, this, &DeviceHubPort::closeProgressOverlays);
    connect(&m_hub->receiverManager(), &ReceiverManager::toastRequested, this, &DeviceHubPort::toastRequested);
}

HomeEntry HidHubPort::toHomeEntry(const AllDeviceModel &m)
{
    HomeEntry e;
    e.device = m.device;
    e.platform = int(m.platform);
    e.connectionType = m.connectionType;
    e.version = m.version;
    e.beta = m.beta;
    e.pid = m.pid;
    e.isSwitchJump = m.isSwitchJump;
    for (QObject *o : {m.connectedLundenDevice.data(), m.connectedPavlinDevice.data(), m.connectedMouseDevice.data()}) {
        if (auto *d = qobject_cast<HidDeviceObject *>(o)) {
            e.deviceId = d->deviceId();
            break;
        }
    }
    return e;
}

QList<HomeEntry> HidHubPort::devices() const
{
    QList<HomeEntry> out;
    for (const AllDeviceModel &m : KDeviceManager::shared().devices)
        out << toHomeEntry(m);
    return out;
}

void HidHubPort::sortDevices()
{
    KDeviceManager::shared().sortDevices();
}

DeviceType HidHubPort::connectedDevice() const
{
    return KDeviceManager::shared().connectedDevice;
}

void HidHubPort::setConnectedDevice(DeviceType type)
{
    KDeviceManager::shared().setConnectedDevice(type);
}

void HidHubPort::applyEntry(const HomeEntry &entry)
{
    // The hub's controller, keyboard and mouse slots take the shown entry's
    // objects; a slot the entry has no object for keeps what it holds.
    if (!m_hub || entry.deviceId == 0)
        return;
    for (const AllDeviceModel &m : std::as_const(KDeviceManager::shared().devices)) {
        if (m.device != entry.device || HIDManager::entryDeviceId(m) != entry.deviceId)
            continue;
        if (auto d = m_hub->entryObjectAs<GamepadDevice>(m.connectedLundenDevice.data()))
            m_hub->connectedGamepadDevice = d;
        if (auto d = m_hub->entryObjectAs<PavlinKBDevice>(m.connectedPavlinDevice.data()))
            m_hub->connectedPavlinKBDevice = d;
        if (auto d = m_hub->entryObjectAs<MouseDevice>(m.connectedMouseDevice.data()))
            m_hub->connectedMouseDevice = d;
        return;
    }
}

void HidHubPort::updateEntryVersion(qint32 id, int version, int beta, int pid)
{
    for (AllDeviceModel &m : KDeviceManager::shared().devices) {
        if (toHomeEntry(m).deviceId == id) {
            m.version = version;
            m.beta = beta;
            m.pid = pid;
        }
    }
}

bool HidHubPort::isUpdateStatus() const { return KSaveKeyData::shared().isUpdateStatus; }
void HidHubPort::setUpdateStatus(bool on) { KSaveKeyData::shared().isUpdateStatus = on; }
int HidHubPort::currentPlatform() const { return int(GamepadManager::shared().currentPlatform); }
void HidHubPort::setCurrentPlatform(int platform) { GamepadManager::shared().currentPlatform = GamepadMode(platform); }

bool HidHubPort::hasController() const
{
    return m_hub && m_hub->connectedGamepadDevice;
}

bool HidHubPort::sendControllerCommand(quint16 command, quint16 param, const QByteArray &payload)
{
    const auto cmd = gamepadCustomCommandFromRaw(command);
    if (!hasController() || !cmd)
        return false;
    m_hub->connectedGamepadDevice->armAndWriteCommand(*cmd, payload, param);
    return true;
}

bool HidHubPort::sendControllerHeader(quint16 cmd, quint16 params, quint16 len, quint32 totalLen, quint32 offset)
{
    if (!hasController())
        return false;
    GamepadHeader h;
    h.cmd = cmd;
    h.cmdParams = params;
    h.len = len;
    h.totalLen = totalLen;
    h.offset = offset;
    m_hub->connectedGamepadDevice->sendCustomRequest(h, {});
    return true;
}

void HidHubPort::firmwareSettingChanged()
{
    if (m_hub && m_hub->handlerFirmSetting)
        m_hub->handlerFirmSetting();
}

void HidHubPort::setAnswerHandler(Answer answer, AnswerHandler handler)
{
    if (!m_hub)
        return;
    HIDManager &h = *m_hub;
    auto bytes = [handler](quint16 cmd) -> std::function<void(QByteArray)> {
        if (!handler)
            return nullptr;
        return [handler, cmd](const QByteArray &data) {
            if (handler)
                handler(cmd, data);
        };
    };
    switch (answer) {
    case Answer::CobbetType: h.handlerCobbetType = bytes(0); break;
    case Answer::VexleyVersionInfo: h.handlerVexleyVerisonInfo = bytes(0xC1); break;
    case Answer::CustomReadFlash: h.handlerCustomReadFlashCmd = bytes(0x0B); break;
    case Answer::BootGamepadInfo: h.handlerBootGAMEPAD_INFOCallback = bytes(0xC0); break;
    case Answer::GamepadGetVersion: h.handlerGamepadLundenGetVersion = bytes(0); break;
    case Answer::BootCallback:
        h.handlerBootCallback = handler ? std::function<void(int, quint16, QByteArray)>(
                                              [handler](int, quint16 cmd, const QByteArray &data) { handler(cmd, data); })
                                        : nullptr;
        break;
    case Answer::WorkMode:
        h.handlerVexleycustomGETWORKMODE = handler ? std::function<void(int)>([handler](int mode) {
            handler(0, QByteArray(1, char(mode & 0xFF)));
        }) : nullptr;
        break;
    case Answer::SetPlatformComplete:
        h.handlerGamepadLundenSetPlatformComplete = handler ? std::function<void()>([handler] { handler(0x14, {}); })
                                                            : nullptr;
        break;
    }
}
