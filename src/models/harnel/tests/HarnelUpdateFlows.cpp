// The Harnel family's update flows in the fault matrix: the Bluetooth
// module's two images through its page, and the Yorren's two images through
// its page and through the writer alone.

#include "update/UpdateFaultMatrix.h"

#include "models/harnel/HarnelBlueToothManager.h"
#include "models/harnel/HarnelBlueToothVC.h"
#include "models/harnel/YorrenVC.h"
#include "models/harnel/emulator/HarnelEmulators.h"
#include "models/lunden/emulator/EmulatedLundenBootloader.h"

#include "device/GamepadDevice.h"
#include "support/TestHub.h"
#include "emulator/EmulatedHubDevices.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// One Harnel device on the hub, updated through its page (or the Yorren's
// writer alone).
class HarnelFlowRun : public FlowRun
{
public:
    enum class Flow { ModulePage, YorrenPage, YorrenWriter };

    HarnelFlowRun(VirtualScheduler &scheduler, Flow flow)
        : m_scheduler(scheduler), m_backend(&scheduler), m_testHub(&m_backend, &scheduler), m_flow(flow)
    {
        resetSharedState();
        m_backend.start();
        m_testHub.setShared();
        HarnelBlueToothManager::shared().setHub(&m_hub);
        m_hub.registerDataManager(DataManagerFamily::HarnelBlue,
                                  [](const QByteArray &r) { HarnelBlueToothManager::shared().handleInputReport(r); });
        if (flow == Flow::ModulePage) {
            m_module = HarnelEmulators::makeModule(false);
            m_kind = DeviceType::HarnelBlue;
            m_pid = 0x301A;
            m_page = std::make_unique<HarnelBlueToothVC>();
        } else {
            m_yorren = HarnelEmulators::makeYorren(QStringLiteral("wireless"));
            m_kind = DeviceType::CorvatWireless;
            m_pid = HarnelEmulators::yorrenProductId(QStringLiteral("wireless"));
            if (flow == Flow::YorrenPage) {
                m_page = std::make_unique<YorrenVC>();
            } else {
                m_writer = std::make_unique<ControllerReceiverUpdate>(&m_hub);
                m_writer->setOptions(YorrenVC::writerOptions());
                QObject::connect(m_writer.get(), &ControllerReceiverUpdate::finished,
                                 [this](bool ok, const QString &m) { ends.append({ok, m}); });
            }
        }
        if (m_page) {
            QObject::connect(m_page.get(), &LegacyReceiverUpdatePage::updateEnded,
                             [this](bool ok, const QString &m) { ends.append({ok, m}); });
        }
        replug();
    }
    ~HarnelFlowRun() override
    {
        m_page.reset();
        m_writer.reset();
        m_hub.unregisterDataManager(DataManagerFamily::HarnelBlue);
        HarnelBlueToothManager::shared().setHub(nullptr);
        if (DeviceHub::shared() == &m_hub)
            TestHub::clearShared();
        KDeviceManager::shared().setDevices({});
    }
    Served served() override { return {&m_backend, &m_testHub}; }
    EmulatedDevice *device() override
    {
        return m_module ? static_cast<EmulatedDevice *>(m_module.get()) : m_yorren.get();
    }
    void start() override { startFile(segmentBytes(m_first, 0x0105, m_pid) + segmentBytes(m_second, 0x0106, m_pid)); }
    void startFile(const QByteArray &file) override
    {
        if (m_writer) {
            const auto segments = parseFirmwareSegments(file);
            m_writer->start(segments ? *segments : QList<FirmwareModel>{});
            return;
        }
        if (const QString path = writeFlowFile(flowFileDir(), file); !path.isEmpty())
            m_page->startUpdateFromFile(path);
    }
    bool deviceHoldsImage() const override
    {
        if (m_module)
            return m_module->flashAt(0x08004000, int(m_first.size())) == m_first
                   && m_module->flashAt(0x88004000, int(m_second.size())) == m_second;
        // Each image was checked on its close (a check sent again may be
        // taken twice), the first before the last, which the flash holds.
        const auto &accepted = m_yorren->firmware().acceptedImages;
        const qsizetype first = accepted.indexOf(m_first);
        return first >= 0 && accepted.indexOf(m_second, first + 1) > first && accepted.last() == m_second
               && m_yorren->firmware().read(0, int(m_second.size())) == m_second;
    }
    void replug() override
    {
        EmulatedDevice *d = device();
        auto list = m_backend.matchingList();
        list.append({d->info().vendorId, d->info().productId});
        m_backend.setMatchingList(list);
        m_backend.plug(d);
        m_scheduler.runDue();
        KDeviceManager::shared().setConnectedDevice(m_kind);
        m_hub.connectedGamepadDevice = m_testHub.makeGamepadDevice(d->info());
        // Listed under its kind, its page opened for it as the shell opens
        // it from the device's card.
        m_testHub.removeEntries(m_kind);
        m_testHub.appendEntry(m_testHub.makeEntry(m_kind, m_hub.connectedGamepadDevice));
        for (const AllDeviceModel &e : std::as_const(KDeviceManager::shared().devices))
            if (e.device == m_kind)
                openPage(e);
    }
    bool openPage(const AllDeviceModel &entry) override
    {
        if (!m_page)
            return false;
        m_page->currentGDevice = entry;
        return true;
    }
    bool flashTouched() const override
    {
        return m_module ? m_module->flashChanges() > 0 : m_yorren->firmware().flashTouched();
    }

private:
    VirtualScheduler &m_scheduler;
    EmulatedHidBackend m_backend;
    TestHub m_testHub;
    DeviceHub &m_hub = *m_testHub;
    Flow m_flow;
    DeviceType m_kind = DeviceType::HarnelBlue;
    quint16 m_pid = 0;
    // Each fault is placed at every packet of a run and each placement runs
    // the update twice, so the images are kept as small as still shows the
    // flow's steps: the first spans two blocks, each of several packets; the
    // second is several packets long.
    const QByteArray m_first = patternBytes(4096 + 120, 51);
    const QByteArray m_second = patternBytes(140, 52);
    // One folder for the files of every run (each run writes its file anew
    // before its page reads it).
    static const QTemporaryDir &flowFileDir()
    {
        static const QTemporaryDir dir;
        return dir;
    }
    std::unique_ptr<EmulatedReceiver> m_module;
    std::unique_ptr<EmulatedLundenBootloader> m_yorren;
    std::unique_ptr<LegacyReceiverUpdatePage> m_page;
    std::unique_ptr<ControllerReceiverUpdate> m_writer;
};

std::function<std::unique_ptr<FlowRun>(VirtualScheduler &)> harnelFlow(HarnelFlowRun::Flow flow)
{
    return [flow](VirtualScheduler &s) { return std::unique_ptr<FlowRun>(new HarnelFlowRun(s, flow)); };
}

// Receiver replies: status at bytes 2-3, the answered command at 4-5; the
// module's update resends after 2 s, the Yorren's writer after 1 s. The
// Yorren's boot information (reply byte 18 on) says how many leading bytes
// it keeps, which no check could tell bent: its corrupted byte is one it
// does not read.
FaultShape harnelModuleShape()
{
    return FaultShape{setField(2, 1), setField(4, 0x55), 2000, 18, 20};
}

FaultShape yorrenShape()
{
    return FaultShape{setField(2, 1), setField(4, 0x55), 1000, 40, 20};
}

const bool registeredHarnelUpdateFlows = registerFaultMatrixFlows({
    {"HarnelBlueToothPage", harnelFlow(HarnelFlowRun::Flow::ModulePage), harnelModuleShape()},
    {"YorrenPage", harnelFlow(HarnelFlowRun::Flow::YorrenPage), yorrenShape(), false},
    {"YorrenWriter", harnelFlow(HarnelFlowRun::Flow::YorrenWriter), yorrenShape(), false},
});

} // namespace
