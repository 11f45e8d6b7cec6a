// The Tamsk keyboard's and mouse's firmware updates in the fault matrix:
// the keyboard by cable, through its adapter and in its boot loader, the
// mouse on USB and in its boot loader, each against its emulator on a hub.

#include "tests/update/UpdateFaultMatrix.h"

#include "support/TestHub.h"
#include "device/PavlinKBDevice.h"
#include "emulator/DeviceEmulators.h"
#include "models/snorrow/emulator/EmulatedSNorrowBootloader.h"
#include "models/snorrow/emulator/EmulatedSNorrowKeyboard.h"
#include "models/tamsk/TamskDataManagers.h"
#include "models/tamsk/TamskFirmwareUpdate.h"

namespace {

// One run of one flow on the scheduler it is given. Construction leaves the device plugged in and
// the update idle; start() or startFile() sets it going, results gather in ends, and the flash
// shows what was really written.
class TamskFlowRun : public FlowRun
{
public:
    TamskFlowRun(VirtualScheduler &scheduler, const char *emulator, DeviceType kind, bool mouse)
        : m_scheduler(scheduler), m_backend(&scheduler), m_testHub(&m_backend, &scheduler), m_kind(kind)
    {
        resetSharedState();
        m_backend.start();
        STamskDataManager::attach(m_hub);
        m_device = DeviceEmulators::make(QString::fromLatin1(emulator));
        // The first block is in place already.
        flash().setFlash(imageBase, m_image.left(4096));
        m_update = std::make_unique<SNorrowKBFirmwareUpdate>(
            &m_hub, mouse ? STamskMouseUpdateManager::family() : STamskUpdateManager::family());
        QObject::connect(m_update.get(), &SNorrowKBFirmwareUpdate::finished,
                         [this](bool ok, const QString &m) { ends.append({ok, m}); });
        replug();
    }
    ~TamskFlowRun() override
    {
        // The update goes first, while the hub and emulated device it works with still exist. The
        // device list is then emptied because the shared manager outlives this run.
        m_update.reset();
        KDeviceManager::shared().setDevices({});
    }
    EmulatedDevice *device() override { return m_device.get(); }
    // Keyboard and boot loader emulators are separate classes, so both casts are tried. The second
    // result is used unchecked: the emulator name must produce one of these two.
    EmulatedSNorrowFlash &flash() const
    {
        if (auto *k = qobject_cast<EmulatedSNorrowKeyboard *>(m_device.get()))
            return k->firmware();
        return qobject_cast<EmulatedSNorrowBootloader *>(m_device.get())->firmware();
    }
    void start() override
    {
        FIRMWARE_HEADER_T h;
        h.desAddress = imageBase;
        h.desLen = quint32(m_image.size());
        startFile(h.toBytes() + m_image);
    }
    void startFile(const QByteArray &file) override
    {
        // A file that cannot be split still reaches the update, as an empty segment list, so a
        // malformed file also goes through start().
        const auto segments = SNorrowKBFirmwareUpdate::splitFile(file);
        m_update->start(m_kind, segments ? *segments : QList<FirmwareModel>{});
    }
    bool deviceHoldsImage() const override
    {
        // The image must fill 0x8000 to 0xA077 (8312 bytes) and the device must have restarted;
        // matching bytes alone do not count as a finished update.
        return flash().flash().mid(imageBase, m_image.size()) == m_image && flash().restarts() > 0;
    }
    void replug() override
    {
        // The ids are added to the matching list before plugging, so the backend already accepts
        // the device when it appears.
        auto list = m_backend.matchingList();
        list.append({m_device->info().vendorId, m_device->info().productId});
        m_backend.setMatchingList(list);
        m_backend.plug(m_device.get());
        // Due work runs before the device list is searched below, giving the arrival a chance to
        // be handled first.
        m_scheduler.runDue();
        KDeviceManager::shared().setConnectedDevice(m_kind);
        for (const AllDeviceModel &e : KDeviceManager::shared().devices)
            if (e.device == m_kind)
                m_hub.connectedPavlinKBDevice = m_hub.entryObjectAs<PavlinKBDevice>(e.connectedPavlinDevice.data());
    }
    bool flashTouched() const override { return flash().count(3) + flash().count(4) > 0; }

private:
    static constexpr quint32 imageBase = 0x8000;
    VirtualScheduler &m_scheduler;
    EmulatedHidBackend m_backend;
    TestHub m_testHub;
    DeviceHub &m_hub = *m_testHub;
    // Two whole 4096-byte blocks and a tail of 120, so a run covers a partial last block. With the
    // first block preloaded, 4216 bytes are left to differ.
    const QByteArray m_image = patternBytes(2 * 4096 + 120, 43);
    DeviceType m_kind;
    std::unique_ptr<EmulatedDevice> m_device;
    std::unique_ptr<SNorrowKBFirmwareUpdate> m_update;
};

FaultShape tamskReplyShape()
{
    // Error replies carry status 4 in the command field; a command is sent
    // again after 1.5 s.
    FaultShape shape{setField(2, 4), setField(4, 0x55), 1500, 18, 20};
    return shape;
}

Flow tamskFlow(const char *name, const char *emulator, DeviceType kind, bool mouse)
{
    return Flow{name,
                [emulator, kind, mouse](VirtualScheduler &s) {
                    // Each call builds a fresh run. The lambda keeps only the emulator pointer, so
                    // the name must outlive the flow, as the literals below do.
                    return std::unique_ptr<FlowRun>(new TamskFlowRun(s, emulator, kind, mouse));
                },
                tamskReplyShape(), false, false};
}

// Initialising this constant is what registers the flows. The last argument must be true exactly
// for the mouse kinds, since it selects the update family.
const bool registeredTamskUpdateFlows = registerFaultMatrixFlows({
    tamskFlow("TamskKeyboard", "tamsk-keyboard", DeviceType::S_TamskKB, false),
    tamskFlow("TamskKeyboardAdapter", "tamsk-adapter", DeviceType::S_TamskKBAdapter, false),
    tamskFlow("TamskKeyboardBoot", "tamsk-keyboard-boot", DeviceType::S_TamskKBBoot, false),
    tamskFlow("TamskMouse", "tamsk-mouse", DeviceType::S_TamskMouse, true),
    tamskFlow("TamskMouseBoot", "tamsk-mouse-boot", DeviceType::S_TamskMouseBoot, true),
});

} // namespace
