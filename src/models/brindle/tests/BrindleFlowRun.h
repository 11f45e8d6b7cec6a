/*
 * Runs one block-protocol update against an emulated bootloader on virtual time. A setup chooses
 * the transport rules, the report route, the emulated kind and, optionally, a page; the run then
 * joins backend, hub, transport and device and plugs the device last. The page and the bare writer
 * both append their result to `ends`, so the two forms of run report alike. The flow factories
 * only capture their arguments, and each run builds its own device and transport.
 */
#pragma once

// A fault-matrix run of the Brindle family's or QuessaPro's update: the
// writer alone on the family's transport, or the page reading a file.

#include "update/UpdateFaultMatrix.h"

#include "models/brindle/BrindleDataManager.h"
#include "models/brindle/BrindleFirmwareUpdate.h"
#include "models/brindle/BrindleUpdateVC.h"
#include "models/brindle/emulator/BrindleEmulators.h"
#include "models/quessa_pro/QuessaProDataManager.h"
#include "models/quessa_pro/QuessaProUpdateVC.h"

#include "device/GamepadDevice.h"
#include "support/TestHub.h"
#include "emulator/EmulatedBlockBootloader.h"

#include <QFile>
#include <QTemporaryDir>

namespace brindle_flows {

// What a family speaking the block protocol through a request transport
// brings to a run: its transport's rules, the hub's route for its reports,
// the emulated kind and, for a run through the page, the page on a transport.
struct BlockFlowSetup {
    HidRequestRules rules;
    DataManagerFamily family = DataManagerFamily::Brindle;
    BrindleEmulators::Kind kind;
    // Left empty for a run of the writer alone. The transport passed in stays owned by the run, so
    // the page must not outlive it.
    std::function<std::unique_ptr<BlockTransportUpdatePage>(HidRequestTransport *)> page;
};

inline BlockFlowSetup brindleFlowSetup(DeviceType kind, bool throughPage)
{
    const bool quessa = kind == DeviceType::S_QuessaPro || kind == DeviceType::S_QuessaProVost
                        || kind == DeviceType::S_QuessaProBoot;
    BlockFlowSetup setup;
    setup.rules = quessa ? QuessaProDataManager::rules() : BrindleDataManager::rules();
    setup.family = quessa ? DataManagerFamily::QuessaPro : DataManagerFamily::Brindle;
    for (const auto &k : BrindleEmulators::kinds())
        if (k.kind == kind)
            setup.kind = k;
    if (throughPage)
        setup.page = [quessa](HidRequestTransport *t) -> std::unique_ptr<BlockTransportUpdatePage> {
            if (quessa)
                return std::make_unique<QuessaProUpdateVC>(t);
            return std::make_unique<BrindleUpdateVC>(t);
        };
    return setup;
}

class BrindleFlowRun : public FlowRun
{
public:
    BrindleFlowRun(VirtualScheduler &scheduler, DeviceType kind, bool throughPage)
        : BrindleFlowRun(scheduler, brindleFlowSetup(kind, throughPage))
    {
    }
    BrindleFlowRun(VirtualScheduler &scheduler, const BlockFlowSetup &setup)
        : m_scheduler(scheduler), m_backend(&scheduler), m_testHub(&m_backend, &scheduler), m_kind(setup.kind.kind)
    {
        resetSharedState();
        m_backend.start();
        m_family = setup.family;
        m_transport = std::make_unique<HidRequestTransport>(setup.rules);
        m_transport->setHub(&m_hub);
        // The route holds a bare pointer to the transport, so the destructor must unregister it
        // before the members go.
        m_hub.registerDataManager(m_family, [t = m_transport.get()](const QByteArray &r) { t->handleInputReport(r); });
        m_device = BrindleEmulators::make(setup.kind, 64 * 1024);
        m_productId = *m_device->productId;
        // The first block is in place already.
        m_device->setFlash(m_image.left(4096));
        if (setup.page) {
            m_testHub.setShared();
            m_page = setup.page(m_transport.get());
            QObject::connect(m_page.get(), &LegacyReceiverUpdatePage::updateEnded,
                             [this](bool ok, const QString &m) { ends.append({ok, m}); });
        } else {
            m_writer = std::make_unique<BrindleFirmwareUpdate>(m_transport.get());
            m_writer->setScheduler(&scheduler);
            QObject::connect(m_writer.get(), &BrindleFirmwareUpdate::finished,
                             [this](bool ok, const QString &m) { ends.append({ok, m}); });
        }
        // The device comes last, so the report route and the page or writer exist before it can
        // send anything.
        replug();
    }
    ~BrindleFlowRun() override
    {
        // Page and writer go first because both hold the transport; the route and the shared hub
        // and device list are cleared after them, ready for the next run.
        m_page.reset();
        m_writer.reset();
        if (DeviceHub::shared() == &m_hub)
            TestHub::clearShared();
        m_hub.unregisterDataManager(m_family);
        KDeviceManager::shared().setDevices({});
    }
    EmulatedDevice *device() override { return m_device.get(); }
    Served served() override { return {&m_backend, &m_testHub}; }
    void start() override { startFile(segmentBytes(m_image, 0x0105, m_productId)); }
    void startFile(const QByteArray &file) override
    {
        // A file that does not parse still starts the writer, with no segments, so that failure
        // arrives through `finished` like the others.
        if (m_writer) {
            const auto segments = parseFirmwareSegments(file);
            m_writer->start(segments ? *segments : QList<FirmwareModel>{}, m_hub.connectedGamepadDevice);
            return;
        }
        if (const QString path = writeFlowFile(m_dir, file); !path.isEmpty())
            m_page->startUpdateFromFile(path);
    }
    bool openPage(const AllDeviceModel &entry) override
    {
        if (!m_page)
            return false;
        m_page->currentGDevice = entry;
        return true;
    }
    bool deviceHoldsImage() const override { return m_device->flash().left(m_image.size()) == m_image; }
    // Serves the first plug and later ones. The ids join the matching list before the plug. A new
    // GamepadDevice is made each time, and `startFile` reads it from the hub at the call, so a
    // later start uses the new one.
    void replug() override
    {
        auto list = m_backend.matchingList();
        list.append({m_device->info().vendorId, m_device->info().productId});
        m_backend.setMatchingList(list);
        m_backend.plug(m_device.get());
        m_scheduler.runDue();
        KDeviceManager::shared().setConnectedDevice(m_kind);
        m_hub.connectedGamepadDevice = m_testHub.makeGamepadDevice(m_device->info());
    }
    // Counts erase (4) and write (3) commands, so it also notices one that left the same bytes in
    // the flash.
    bool flashTouched() const override { return m_device->count(4) > 0 || m_device->count(3) > 0; }

private:
    VirtualScheduler &m_scheduler;
    EmulatedHidBackend m_backend;
    TestHub m_testHub;
    DeviceHub &m_hub = *m_testHub;
    DeviceType m_kind;
    DataManagerFamily m_family = DataManagerFamily::Brindle;
    quint16 m_productId = 0;
    // 4396 bytes make one full 4096-byte block, preloaded by the constructor, and a 300-byte one
    // left to write, so a run meets both cases.
    const QByteArray m_image = patternBytes(4096 + 300, 31);
    QTemporaryDir m_dir;
    std::unique_ptr<HidRequestTransport> m_transport;
    std::unique_ptr<EmulatedBlockBootloader> m_device;
    std::unique_ptr<BrindleFirmwareUpdate> m_writer;
    std::unique_ptr<BlockTransportUpdatePage> m_page;
};

// Status at bytes 2-3 (4: carried out), the answered command at 4-5,
// resent after 3 s.
inline FaultShape brindleReplyShape()
{
    // Offsets include the two prefix bytes: the header's `cmd` starts at 2 and `cmdParams` at 4.
    // One field turns the reply into a refusal, the other makes it answer command 0x55.
    return FaultShape{setField(2, EmulatedBlockBootloader::refusedStatus), setField(4, 0x55), 3000, 18, 20};
}

inline std::function<std::unique_ptr<FlowRun>(VirtualScheduler &)> brindleFlow(DeviceType kind, bool page)
{
    // `brindleFlowSetup` runs when a run is built, not here, so flows can be registered during
    // static initialisation without reading the emulator table.
    return [kind, page](VirtualScheduler &s) { return std::unique_ptr<FlowRun>(new BrindleFlowRun(s, kind, page)); };
}

// A run of another family's block update (`setup` made at each run).
inline std::function<std::unique_ptr<FlowRun>(VirtualScheduler &)> blockFlow(std::function<BlockFlowSetup()> setup)
{
    return [setup](VirtualScheduler &s) { return std::unique_ptr<FlowRun>(new BrindleFlowRun(s, setup())); };
}

} // namespace brindle_flows
