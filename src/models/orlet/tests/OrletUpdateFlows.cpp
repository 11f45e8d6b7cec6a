// The Orlet controller's and joystick's firmware writers in the update
// fault matrix (compiled into the update tests).

#include "update/UpdateFaultMatrix.h"

#include "models/orlet/OrletFirmwareUpdate.h"
#include "models/orlet/OrletUpdateVC.h"
#include "models/orlet/emulator/EmulatedOrlet.h"

#include "device/GamepadDevice.h"
#include "support/TestHub.h"
#include "emulator/DeviceEmulators.h"

#include <QTemporaryDir>

namespace {

QByteArray orletFlowSegment(const QByteArray &data, quint32 pid, quint32 address)
{
    FIRMWARE_HEADER_T h;
    h.version = 0x0106;
    h.desAddress = address;
    h.desLen = quint32(data.size());
    h.pid = pid;
    return h.toBytes() + data;
}

// One Orlet device and its writer on the hub, or its firmware page (a file
// read from disk as the page reads a download) opened for the device's
// entry in the mode `platform` names.
class OrletFlowRun : public FlowRun
{
public:
    OrletFlowRun(VirtualScheduler &scheduler, DeviceType kind, std::unique_ptr<EmulatedDevice> device, QByteArray file,
                 QByteArray image, std::optional<GamepadMode> page = std::nullopt)
        : m_scheduler(scheduler), m_backend(&scheduler), m_testHub(&m_backend, &scheduler), m_kind(kind),
          m_device(std::move(device)), m_file(std::move(file)), m_image(std::move(image)), m_platform(page)
    {
        resetSharedState();
        m_backend.start();
        if (page) {
            m_testHub.setShared();
            m_page = std::make_unique<OrletUpdateVC>();
            QObject::connect(m_page.get(), &LegacyReceiverUpdatePage::updateEnded,
                             [this](bool ok, const QString &m) { ends.append({ok, m}); });
        } else {
            m_update = std::make_unique<OrletFirmwareUpdate>(&m_hub);
            QObject::connect(m_update.get(), &OrletFirmwareUpdate::finished,
                             [this](bool ok, const QString &m) { ends.append({ok, m}); });
        }
        replug();
    }
    ~OrletFlowRun() override
    {
        m_update.reset();
        m_page.reset();
        if (DeviceHub::shared() == &m_hub)
            TestHub::clearShared();
        KDeviceManager::shared().setDevices({});
    }
    EmulatedDevice *device() override { return m_device.get(); }
    Served served() override { return {&m_backend, &m_testHub}; }
    void start() override { startFile(m_file); }
    void startFile(const QByteArray &file) override
    {
        rebindAfterRestart();
        if (m_page) {
            if (const QString path = writeFlowFile(m_dir, file); !path.isEmpty())
                m_page->startUpdateFromFile(path);
            return;
        }
        const auto segments = OrletFirmwareUpdate::splitFile(file);
        if (!segments) {
            ends.append({false, segments.error()});
            return;
        }
        m_update->start(m_kind, *segments, 0x3019, true);
    }
    bool deviceHoldsImage() const override
    {
        if (auto *c = qobject_cast<EmulatedOrlet *>(m_device.get()))
            // The version record's write is not acknowledged by the
            // controller, so a success cannot promise it.
            return c->firmware().read(EmulatedOrlet::appBase, m_image.size()) == m_image && c->restarts() > 0;
        return qobject_cast<EmulatedOrletJoystick *>(m_device.get())->image() == m_image;
    }
    void replug() override
    {
        if (auto *c = qobject_cast<EmulatedOrlet *>(m_device.get()); c && m_kind == DeviceType::S_OrletBoot)
            c->enterBootLoader();
        auto list = m_backend.matchingList();
        list.append({m_device->info().vendorId, m_device->info().productId});
        m_backend.setMatchingList(list);
        m_backend.plug(m_device.get());
        m_scheduler.runDue();
        address();
    }
    bool openPage(const AllDeviceModel &entry) override
    {
        if (!m_page)
            return false;
        m_page->currentGDevice = entry;
        return true;
    }
    // The controller re-enumerates after the restart that ends a run: the
    // next run addresses it as it came back (a boot flow's controller is
    // first powered into its boot loader again). While the object addressed
    // last is still there, whatever the hub addresses now is left alone.
    void rebindAfterRestart()
    {
        const auto bound = m_bound.lock();
        if (!m_device->isPlugged() || (bound && !bound->isRemoved() && bound->deviceId() == m_device->info().id))
            return;
        if (auto *c = qobject_cast<EmulatedOrlet *>(m_device.get()); c && m_kind == DeviceType::S_OrletBoot)
            c->enterBootLoader();
        address();
    }
    // The device addressed as the shell addresses it; a page flow lists it
    // and its page serves it.
    void address()
    {
        KDeviceManager::shared().setConnectedDevice(m_kind);
        m_hub.connectedGamepadDevice = m_testHub.makeGamepadDevice(m_device->info());
        m_bound = m_hub.connectedGamepadDevice;
        if (!m_page)
            return;
        const qint32 id = m_device->info().id;
        QList<AllDeviceModel> listed;
        for (const AllDeviceModel &e : std::as_const(KDeviceManager::shared().devices))
            if (e.device != m_kind)
                listed.append(e);
        KDeviceManager::shared().setDevices(listed);
        m_testHub.appendEntry(m_testHub.makeEntry(m_kind, m_hub.connectedGamepadDevice, *m_platform));
        for (const AllDeviceModel &e : std::as_const(KDeviceManager::shared().devices))
            if (DeviceHub::entryDeviceId(e) == id)
                openPage(e);
        GamepadManager::shared().currentPlatform = *m_platform;
    }
    bool flashTouched() const override
    {
        if (auto *c = qobject_cast<EmulatedOrlet *>(m_device.get()))
            return c->firmware().flashTouched();
        return qobject_cast<EmulatedOrletJoystick *>(m_device.get())->written();
    }

private:
    VirtualScheduler &m_scheduler;
    EmulatedHidBackend m_backend;
    TestHub m_testHub;
    DeviceHub &m_hub = *m_testHub;
    DeviceType m_kind;
    std::unique_ptr<EmulatedDevice> m_device;
    QByteArray m_file;
    QByteArray m_image;
    std::optional<GamepadMode> m_platform;
    // The controller object the flow addressed last.
    std::weak_ptr<GamepadDevice> m_bound;
    QTemporaryDir m_dir;
    std::unique_ptr<OrletFirmwareUpdate> m_update;
    std::unique_ptr<OrletUpdateVC> m_page;
};

// `page`: the flow runs through the firmware page, the controller in that
// mode (and taking only that mode's request to open its update).
std::unique_ptr<FlowRun> orletControllerRun(VirtualScheduler &s, bool boot,
                                            std::optional<GamepadMode> page = std::nullopt)
{
    const QByteArray image = patternBytes(300, 21);
    auto device = std::make_unique<EmulatedOrlet>(
        DeviceEmulators::makerDevice(0x3019, QStringLiteral("Kestrune Orlet")), boot);
    if (page)
        device->dinputMode = *page == GamepadMode::dinputMode;
    return std::make_unique<OrletFlowRun>(s, boot ? DeviceType::S_OrletBoot : DeviceType::S_Orlet, std::move(device),
                                          orletFlowSegment(image, 0x3019, EmulatedOrlet::appBase), image, page);
}

std::unique_ptr<FlowRun> orletJoystickRun(VirtualScheduler &s, bool boot, bool page = false)
{
    const QByteArray image = patternBytes(150, 22);
    HidDeviceInfo info = DeviceEmulators::makerDevice(0x3021, QStringLiteral("Kestrune Orlet Joystick"));
    info.reportSize = 20;
    auto device = std::make_unique<EmulatedOrletJoystick>(info, boot);
    return std::make_unique<OrletFlowRun>(s, boot ? DeviceType::S_OrletJoyStickBoot : DeviceType::S_OrletJoyStick,
                                          std::move(device), orletFlowSegment(image, 0x3021, 0), image,
                                          page ? std::optional(GamepadMode::dinputMode) : std::nullopt);
}

// The joystick's answers carry no status or command: a bent reply is no
// acknowledgement. Its packets carry no checksum either, so the packet
// corrupted on the way is bent in its prefix, which the joystick refuses.
FaultShape orletJoystickShape()
{
    FaultShape shape = controllerReplyShape();
    shape.errorReply = setField(0, 0x0015);
    shape.otherCommand = setField(0, 0x1107);
    shape.corruptReplyByte = 2;
    shape.corruptPacketByte = 2;
    return shape;
}

const bool registeredOrletUpdateFlows = registerFaultMatrixFlows({
    {"OrletController", [](VirtualScheduler &s) { return orletControllerRun(s, false); }, controllerReplyShape(), false,
     true},
    {"OrletBoot", [](VirtualScheduler &s) { return orletControllerRun(s, true); }, controllerReplyShape(), false, true},
    {"OrletJoystick", [](VirtualScheduler &s) { return orletJoystickRun(s, false); }, orletJoystickShape(), false,
     false},
    {"OrletJoystickBoot", [](VirtualScheduler &s) { return orletJoystickRun(s, true); }, orletJoystickShape(), false,
     false},
    {"OrletControllerPage",
     [](VirtualScheduler &s) { return orletControllerRun(s, false, GamepadMode::dinputMode); },
     controllerReplyShape(), false, true},
    {"OrletControllerConsolePage",
     [](VirtualScheduler &s) { return orletControllerRun(s, false, GamepadMode::switchMode); },
     controllerReplyShape(), false, true},
    {"OrletJoystickPage", [](VirtualScheduler &s) { return orletJoystickRun(s, false, true); }, orletJoystickShape(),
     false, false},
});

} // namespace
