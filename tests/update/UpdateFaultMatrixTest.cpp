// Every firmware update flow against its emulated device, with one fault at
// each step of a run: every run ends exactly once, never in success unless
// the device holds the image, and a fresh run afterwards succeeds. A flow is
// a small description of how to run it against its emulator (FlowRun). The
// flows below are the shared layers' and the first families'; a family's own
// flows join from its folder (UpdateFaultMatrix.h says how).

#include "UpdateFaultMatrix.h"
#include "support/TestSupport.h"

#include "update/BlockFirmwareEngine.h"
#include "models/legacy_receivers/CorvatReceiverFraming.h"
#include "update/GamepadBootLink.h"
#include "update/HubBootLink.h"
#include "update/ReceiverFirmwareUpdate.h"
#include "update/UpdateManager.h"

#include "device/GamepadDevice.h"
#include "device/GamepadManager.h"
#include "device/GlobalTool.h"
#include "support/TestHub.h"
#include "device/KData.h"
#include "device/KDeviceManager.h"
#include "emulator/EmulatedBlockBootloader.h"
#include "emulator/EmulatedCfuDevice.h"
#include "emulator/DeviceEmulators.h"
#include "emulator/EmulatedCorvatReceiver.h"
#include "emulator/EmulatedHidBackend.h"
#include "emulator/EmulatedHubDevices.h"
#include "platform/AppConfig.h"
#include "models/corvat/CorvatFirmwareUpdate.h"
#include "models/corvat/CorvatUpdateVC.h"
#include "models/gassin/SGassinUpdateVC.h"
#include "models/legacy_receivers/RRRRRRVC.h"
#include "models/legacy_receivers/ReceiverUpdateOldFuncVC.h"
#include "models/corvat/emulator/EmulatedCorvatBootloader.h"
#include "models/gassin/SGassinFirmwareUpdate.h"
#include "models/gassin/emulator/EmulatedGassin.h"
#include "models/gassin/emulator/EmulatedGassinBootloader.h"
#include "models/lunden/LundenFirmwareUpdate.h"
#include "models/lunden/LundenUpdateVC.h"
#include "models/lunden/emulator/EmulatedLunden.h"
#include "models/lunden/emulator/EmulatedLundenBootloader.h"
#include "models/plinket/PlinketFirmwareUpdate.h"
#include "models/plinket/PlinketUpdateVC.h"
#include "models/plinket/emulator/EmulatedPlinket.h"
#include "models/plinket_pro/PlinketProDataManager.h"
#include "models/plinket_pro/PlinketProFirmwareUpdate.h"
#include "models/plinket_pro/PlinketProUpdateVC.h"
#include "models/plinket_pro/emulator/EmulatedPlinketPro.h"
#include "models/snorrow/SNorrowKBFirmwareUpdate.h"
#include "models/snorrow/emulator/EmulatedSNorrowBootloader.h"
#include "models/snorrow/emulator/EmulatedSNorrowKeyboard.h"
#include "models/trevel/KeyBoardTrevelUpdateManager.h"
#include "models/trevel/emulator/EmulatedTrevelKeyboard.h"
#include "models/pavlin_keyboard/PavlinKBFirmwareUpdate.h"
#include "models/pavlin_keyboard/emulator/EmulatedPavlinKeyboard.h"
#include "device/PavlinKBDevice.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QTemporaryDir>

#include <cctype>

#include <gtest/gtest.h>
#include <memory>

namespace {

// --- Block engine over the controller link ------------------------------------

class BlockEngineRun : public FlowRun
{
public:
    // Four blocks of 4096 bytes. The image takes 4396 bytes, so it fills the first block and 300
    // bytes of the second. The same number goes to the emulator and to the engine's policy, so
    // both agree on where the flash ends.
    static constexpr qsizetype flashSize = 16 * 1024;

    // This run talks to the backend through a GamepadBootLink and uses no hub. The device, the
    // engine's scheduler and the policy are all set up before bind() hands the engine its link, so
    // the engine is complete by the time it can reach the device.
    explicit BlockEngineRun(VirtualScheduler &scheduler) : m_backend(&scheduler)
    {
        HidDeviceInfo info;
        info.vendorId = 0x1A2B;
        info.productId = 0x3C4D;
        info.reportSize = 64;
        // The list is set once and kept, which is why replug() only has to plug the device and
        // bind again.
        m_backend.setMatchingList({{info.vendorId, info.productId}});
        m_device = std::make_unique<EmulatedBlockBootloader>(info, flashSize);
        // The first block is in place, the second is not.
        m_device->setFlash(m_image.left(4096) + QByteArray(flashSize - 4096, '\0'));
        m_backend.plug(m_device.get());
        m_backend.start();
        // Whatever start() and plug() left due on the virtual clock runs here, before bind() makes
        // a link for the device's id.
        scheduler.runDue();
        m_engine.setScheduler(&scheduler);
        BlockFirmwarePolicy policy;
        policy.flashSize = flashSize;
        m_engine.setPolicy(policy);
        m_engine.setDeviceProductId(info.productId);
        bind();
    }
    EmulatedDevice *device() override { return m_device.get(); }
    void start() override { startFile(segmentBytes(m_image, 0x0207, 0)); }
    void startFile(const QByteArray &file) override
    {
        // A file that does not parse is still handed on, as an empty list, and the update is
        // started all the same. The engine therefore has to report the refusal itself, and the
        // tests can demand exactly one end for bad files too.
        auto segments = parseFirmwareSegments(file);
        m_engine.firmwareArray = segments ? *segments : QList<FirmwareModel>{};
        // Each end is appended, never overwritten, so a callback that fires twice shows up as two
        // entries in ends.
        m_engine.startUpdate([this](bool ok, const QString &m) { ends.append({ok, m}); });
    }
    // Compares the first 4396 bytes only. What the flash holds behind the image does not matter to
    // the check.
    bool deviceHoldsImage() const override { return m_device->flash().left(m_image.size()) == m_image; }
    // The engine object survives a replug and only its link is made anew, so the fresh run after a
    // fault also shows that the engine can be used again.
    void replug() override
    {
        m_backend.plug(m_device.get());
        bind();
    }
    bool flashTouched() const override { return m_device->count(4) > 0 || m_device->count(3) > 0; }

private:
    // The engine holds a plain pointer to the link, and assigning to m_link destroys the old one.
    // The pointer is cleared first so that the engine never has a link that is already gone.
    void bind()
    {
        m_engine.setLink(nullptr);
        m_link = std::make_unique<GamepadBootLink>(&m_backend, m_device->info().id);
        m_engine.setLink(m_link.get());
    }

    // Two blocks, the second short and partly like the first.
    const QByteArray m_image = patternBytes(4096, 3) + patternBytes(300, 3);
    // Members are destroyed in reverse order: the engine goes first, then its link, the device and
    // last the backend. Keep each one declared after what it points to.
    EmulatedHidBackend m_backend;
    std::unique_ptr<EmulatedBlockBootloader> m_device;
    std::unique_ptr<GamepadBootLink> m_link;
    BlockFirmwareEngine m_engine;
};

// --- A device the hub serves ------------------------------------------------------

class HubRun : public FlowRun
{
protected:
    // The shared managers outlive a single run, so their state is reset before the backend starts
    // and may list devices. The base's members are built before those of the concrete runs and
    // destroyed after them, so an update object in a derived run can hold a pointer to the hub for
    // its whole life.
    explicit HubRun(VirtualScheduler &scheduler) : m_scheduler(scheduler), m_backend(&scheduler), m_testHub(&m_backend, &scheduler)
    {
        resetSharedState();
        m_backend.start();
    }
    // The device list belongs to the program-wide manager, not to this run. It is emptied while
    // the hub still exists, so no entry is carried over into the next run.
    ~HubRun() override { KDeviceManager::shared().setDevices({}); }
    Served served() override { return {&m_backend, &m_testHub}; }

    // Lets the backend match the device, plugs it and runs what is due at once, so that callers
    // can look for the device's entry or address it straight after the call. The pair is appended
    // to the list already there, which keeps devices matched earlier. The device stays owned by
    // the caller.
    void plug(EmulatedDevice *device)
    {
        auto list = m_backend.matchingList();
        list.append({device->info().vendorId, device->info().productId});
        m_backend.setMatchingList(list);
        m_backend.plug(device);
        m_scheduler.runDue();
    }
    // The hub's entry for `kind` becomes its connected controller.
    void connectEntry(DeviceType kind)
    {
        // The kind is set even if no entry has it. With several entries of the kind the last one
        // wins, as the loop does not stop at a match; with none the hub keeps the controller it
        // had.
        KDeviceManager::shared().setConnectedDevice(kind);
        for (const AllDeviceModel &e : KDeviceManager::shared().devices)
            if (e.device == kind)
                m_hub.connectedGamepadDevice = m_hub.entryObjectAs<GamepadDevice>(e.connectedLundenDevice.data());
    }

    VirtualScheduler &m_scheduler;
    EmulatedHidBackend m_backend;
    TestHub m_testHub;
    // Bound to the hub inside m_testHub, so it has to stay declared after it.
    DeviceHub &m_hub = *m_testHub;
};

// --- Corvat receiver ----------------------------------------------------------------

class CorvatRun : public HubRun
{
public:
    // The image is 4096 + 4096 + 120 = 8312 bytes with two equal blocks, and the flash starts with
    // the first of them followed by zeros. A writer that took the second block as done because it
    // equals the first would leave 4096 zeros there, and deviceHoldsImage() would say no.
    explicit CorvatRun(VirtualScheduler &scheduler) : HubRun(scheduler)
    {
        const HidDeviceInfo info = DeviceEmulators::makerDevice(0x6013, QString());
        m_device = std::make_unique<EmulatedCorvatReceiver>(info, 16 * 1024);
        // The first block is in place already; the second, alike in the
        // image, is not.
        m_device->setFlash(m_image.left(4096) + QByteArray(12 * 1024, '\0'));
        // Framing, policy and scheduler are in place before replug() gives the engine its link.
        m_engine.setFraming(std::make_shared<CorvatReceiverFraming>());
        m_engine.setPolicy(CorvatReceiverFraming::policy());
        m_engine.setScheduler(&scheduler);
        replug();
    }
    EmulatedDevice *device() override { return m_device.get(); }
    // Public because PageOverRun writes the same file to disk for the page. The product id in the
    // header, 0x6013, is the one the emulated receiver was made with.
    QByteArray file() const { return segmentBytes(m_image, 0x0102, 0x6013); }
    void start() override { startFile(file()); }
    void startFile(const QByteArray &file) override
    {
        auto segments = parseFirmwareSegments(file);
        // Only the first segment of a file is written. For a file without segments the list stays
        // empty and the engine is still started, so it has to report the end.
        m_engine.firmwareArray = segments ? segments->mid(0, 1) : QList<FirmwareModel>{};
        m_engine.startUpdate([this](bool ok, const QString &m) { ends.append({ok, m}); });
    }
    bool deviceHoldsImage() const override { return m_device->flash().left(m_image.size()) == m_image; }
    // The order matters: the device is plugged, its entry becomes the hub's controller, and only
    // then is a new link made over the hub. The engine lets go of the old link first, because
    // assigning m_link destroys it.
    void replug() override
    {
        plug(m_device.get());
        connectEntry(DeviceType::CorvatReceiver);
        m_engine.setLink(nullptr);
        m_link = std::make_unique<HubBootLink>(&m_hub);
        m_engine.setLink(m_link.get());
    }
    bool flashTouched() const override { return m_device->count(4) > 0 || m_device->count(3) > 0; }

private:
    // Two blocks alike (padding), then a short one.
    const QByteArray m_image = QByteArray(4096, char(0x5A)) + QByteArray(4096, char(0x5A)) + patternBytes(120, 9);
    std::unique_ptr<EmulatedCorvatReceiver> m_device;
    std::unique_ptr<HubBootLink> m_link;
    BlockFirmwareEngine m_engine;
};

// --- Receiver, two images -------------------------------------------------------------

class ReceiverRun : public HubRun
{
public:
    // Prepares the answer the receiver gives about itself and then its room for images. The answer
    // is built up front because replug() at the end already plugs the device.
    explicit ReceiverRun(VirtualScheduler &scheduler) : HubRun(scheduler)
    {
        const HidDeviceInfo info = DeviceEmulators::makerDevice(0x9028, QString());
        m_device = std::make_unique<EmulatedReceiver>(info);
        // The pieces add up to 44 bytes: the product id in 2 bytes (28 90), 18 and 16 zeros, then
        // two addresses of 4 bytes each. The first address therefore starts at byte 36 and the
        // second at byte 40.
        QByteArray info44 = GlobalTool::littleEndianBytes(0x9028).left(2) + QByteArray(18, '\0');
        info44 += QByteArray(16, '\0');
        info44 += GlobalTool::littleEndianBytes(0x0801401C) + GlobalTool::littleEndianBytes(0x08014034);
        m_device->setGamepadInfo(info44);
        m_device->setImageCapacity(0x10000);
        replug();
    }
    EmulatedDevice *device() override { return m_device.get(); }
    // The two images, each at its address (as the receivers' files place
    // them).
    QByteArray file() const
    {
        // The order of the segments counts, since startFile() gives out addresses by position: the
        // first is the 150-byte image, the second the 60-byte one.
        return placedSegment(m_first, 0x0105, 0x08008000) + placedSegment(m_second, 0x0106, 0x08010000);
    }
    void start() override { startFile(file()); }
    void startFile(const QByteArray &file) override
    {
        auto segments = parseFirmwareSegments(file);
        QList<FirmwareModel> images = segments ? *segments : QList<FirmwareModel>{};
        // Addresses are set by position, whatever the headers say, so the files of the refusal
        // test are aimed at the same two places as the real ones. A segment without a header is
        // passed over, and a third or later one keeps its own address.
        for (int i = 0; i < images.size() && i < 2; ++i)
            if (images[i].header)
                images[i].header->desAddress = i == 0 ? 0x08008000 : 0x08010000;
        // Every start gets an update object of its own. The old one is destroyed with its
        // connection, so it can no longer add to ends when a fresh run follows a faulted one.
        m_update = std::make_unique<ReceiverFirmwareUpdate>(&m_hub);
        m_update->images = images;
        QObject::connect(m_update.get(), &ReceiverFirmwareUpdate::finished,
                         [this](bool ok, const QString &m) { ends.append({ok, m}); });
        m_update->start();
    }
    bool deviceHoldsImage() const override
    {
        // The second image is sent to 0x08010000 but looked for at 0x88010000, the same address
        // with bit 31 set (0x08010000 + 0x80000000). Both images have to match; one alone is not a
        // finished update.
        return m_device->flashAt(0x08008000, int(m_first.size())) == m_first
               && m_device->flashAt(0x88010000, int(m_second.size())) == m_second;
    }
    void replug() override
    {
        plug(m_device.get());
        // The kind must be the one under which the hub lists this emulated receiver, because
        // connectEntry() finds the controller object by it.
        connectEntry(DeviceType::S_WendleBleAdapter);
    }
    bool flashTouched() const override { return m_device->flashChanges() > 0; }

private:
    // The length in the header is taken from the data, so a segment built here always agrees with
    // its own header. The product id is the one the device was made with and also the one in its
    // 44-byte answer.
    static QByteArray placedSegment(const QByteArray &data, quint32 version, quint32 address)
    {
        FIRMWARE_HEADER_T h;
        h.version = version;
        h.desAddress = address;
        h.desLen = quint32(data.size());
        h.pid = 0x9028;
        h.revision = 1;
        return h.toBytes() + data;
    }

    const QByteArray m_first = patternBytes(150, 4);
    const QByteArray m_second = patternBytes(60, 5);
    std::unique_ptr<EmulatedReceiver> m_device;
    std::unique_ptr<ReceiverFirmwareUpdate> m_update;
};

// --- CFU -------------------------------------------------------------------------------

class CfuRun : public FlowRun
{
public:
    // The manager's scheduler and the content are ready before the closing replug(), which plugs
    // the device and points the manager at it. The run goes to the backend directly, without a
    // hub.
    explicit CfuRun(VirtualScheduler &scheduler) : m_scheduler(scheduler), m_backend(&scheduler)
    {
        const quint16 vid = AppConfig::makerVendorId();
        m_backend.setMatchingList({{vid, UpdateManager::mouseProductId}});
        HidDeviceInfo info;
        info.vendorId = vid;
        info.productId = UpdateManager::mouseProductId;
        info.usagePage = 0xFF0B;
        info.usage = 0x0104;
        m_device = std::make_unique<EmulatedCfuDevice>(info);
        m_device->setImageCheck(true);
        m_backend.start();
        m_manager.setScheduler(&scheduler);
        m_content = patternBytes(300, 6);
        // The checksum is computed over the 300 pattern bytes before anything is appended, and its
        // two low bytes follow, low byte first. The content is then 302 bytes long. The emulator
        // was told to check images, so content that does not agree with its checksum should not
        // pass.
        m_content += GlobalTool::littleEndianBytes(GlobalTool::crc16Modbus(m_content)).left(2);
        replug();
    }
    EmulatedDevice *device() override { return m_device.get(); }
    // The file is 16 bytes of prefix followed by the content. Only the content is compared with
    // what the device holds; the prefix is not part of the image.
    void start() override { startFile(QByteArray::fromHex("00000100" "02000001" "00000000" "02000000") + m_content); }
    void startFile(const QByteArray &file) override
    {
        m_manager.updateDevice(file, [this](bool ok, const QString &m) { ends.append({ok, m}); });
    }
    // Both parts are needed: the right bytes without a completed transfer do not count as an
    // update, nor does a completed transfer of other bytes.
    bool deviceHoldsImage() const override { return m_device->completed() && m_device->image() == m_content; }
    // Plugging alone is not enough here. What is due runs first, so that the backend knows the
    // device, and then the manager is set up again for the backend and product id.
    void replug() override
    {
        m_backend.plug(m_device.get());
        m_scheduler.runDue();
        m_manager.configureCFUDeviceManager(&m_backend, UpdateManager::mouseProductId);
    }
    // One content packet that reached the device counts as a touch, whether or not the device
    // accepted the image in the end.
    bool flashTouched() const override { return !m_device->contentPackets().isEmpty(); }

private:
    VirtualScheduler &m_scheduler;
    EmulatedHidBackend m_backend;
    std::unique_ptr<EmulatedCfuDevice> m_device;
    UpdateManager m_manager;
    QByteArray m_content;
};

// --- The Lunden family -------------------------------------------------------------------

LundenBootResponder &lundenFlash(EmulatedDevice *device)
{
    // Gives the flash side of either Lunden emulator, so that the runs need not know which one
    // they hold. The device must be one of the two types, as the second cast is the last choice
    // and its result is used directly.
    if (auto *lunden = qobject_cast<EmulatedLunden *>(device))
        return lunden->firmware();
    return qobject_cast<EmulatedLundenBootloader *>(device)->firmware();
}

// Builds one segment, header and data, with the length taken from the data. The Corvat and SGassin
// runs use it as well. The version matters only where a caller passes its own, as gassinBootRun()
// does.
QByteArray lundenSegment(const QByteArray &data, quint32 pid, quint32 address, quint32 version = 0x0110)
{
    FIRMWARE_HEADER_T h;
    h.version = version;
    h.desAddress = address;
    h.desLen = quint32(data.size());
    h.pid = pid;
    return h.toBytes() + data;
}

// One Lunden-family device and its update, on the hub.
class LundenRun : public HubRun
{
public:
    // Where each part of the file must end up: (flash address, bytes).
    using Placement = QList<std::pair<quint32, QByteArray>>;

    // What differs between the Lunden devices comes in as arguments: the emulator's name, the
    // kind, the file, where its parts must land, and a test for the closing step. The emulator
    // name and the kind have to belong together, since the update is started by kind alone. The
    // update object is connected once here and used again by every start.
    LundenRun(VirtualScheduler &scheduler, const char *emulator, DeviceType kind, QByteArray file, Placement placement,
              std::function<bool(const LundenBootResponder &)> closed)
        : HubRun(scheduler), m_kind(kind), m_file(std::move(file)), m_placement(std::move(placement)),
          m_closed(std::move(closed))
    {
        m_device = DeviceEmulators::make(QString::fromLatin1(emulator));
        m_update = std::make_unique<LundenFirmwareUpdate>(&m_hub);
        QObject::connect(m_update.get(), &LundenFirmwareUpdate::finished,
                         [this](bool ok, const QString &m) { ends.append({ok, m}); });
        replug();
    }
    EmulatedDevice *device() override { return m_device.get(); }
    LundenBootResponder &flash() { return lundenFlash(m_device.get()); }
    const QByteArray &file() const { return m_file; }
    void start() override { startFile(m_file); }
    void startFile(const QByteArray &file) override
    {
        // A file that cannot be split becomes an empty list and the update is started with it, so
        // that the refusal comes from the update and is counted in ends.
        const auto segments = LundenFirmwareUpdate::splitFile(file);
        m_update->start(m_kind, segments ? *segments : QList<FirmwareModel>{});
    }
    bool deviceHoldsImage() const override
    {
        // Every part has to be in its place and the device has to show the closing step too. The
        // second condition catches a run that wrote all the bytes but reported success before it
        // had closed the update.
        const LundenBootResponder &f = lundenFlash(m_device.get());
        for (const auto &[address, bytes] : m_placement)
            if (f.read(address, bytes.size()) != bytes)
                return false;
        return m_closed(f);
    }
    // Sets the kind and makes the controller object directly instead of looking for an entry. The
    // hub may therefore have no entry for this object, which is why the page wrapper and the tests
    // with a second device add one themselves.
    void replug() override
    {
        plug(m_device.get());
        KDeviceManager::shared().setConnectedDevice(m_kind);
        m_hub.connectedGamepadDevice = m_testHub.makeGamepadDevice(m_device->info());
    }
    bool flashTouched() const override { return lundenFlash(m_device.get()).flashTouched(); }

private:
    DeviceType m_kind;
    QByteArray m_file;
    Placement m_placement;
    std::function<bool(const LundenBootResponder &)> m_closed;
    std::unique_ptr<EmulatedDevice> m_device;
    std::unique_ptr<LundenFirmwareUpdate> m_update;
};

// A file of two segments: 4396 bytes for address 0 and a 200-byte image that has to end up at
// imageBase. The image's header says 0x10000 here and 0 in lundenBootRun(), yet both are looked
// for at imageBase, so the header's address does not decide where the check looks. The run is
// closed once the device has received its information block.
std::unique_ptr<FlowRun> lundenControllerRun(VirtualScheduler &s)
{
    const QByteArray blocks = patternBytes(4096 + 300, 11);
    const QByteArray image = patternBytes(200, 12);
    auto run = std::make_unique<LundenRun>(
        s, "lunden", DeviceType::Lunden,
        lundenSegment(blocks, LundenFirmwareUpdate::blockSegmentPid, 0) + lundenSegment(image, 0x1234, 0x10000),
        LundenRun::Placement{{0, blocks}, {LundenFirmwareUpdate::imageBase, image}},
        [](const LundenBootResponder &f) { return f.infoBlock.has_value(); });
    // The first block is in place already.
    run->flash().setContent(0, blocks.left(4096));
    // At this point 4096 of the 4396 block bytes already match, so the run covers a block that is
    // right from the start as well as one that is not.
    return run;
}

// The bootloader takes the image alone. The last argument accepts anything, so matching bytes at
// imageBase are the whole proof of success here.
std::unique_ptr<FlowRun> lundenBootRun(VirtualScheduler &s)
{
    const QByteArray image = patternBytes(300, 13);
    return std::make_unique<LundenRun>(s, "lunden-boot", DeviceType::LundenBoot, lundenSegment(image, 0x1234, 0),
                                       LundenRun::Placement{{LundenFirmwareUpdate::imageBase, image}},
                                       [](const LundenBootResponder &) { return true; });
}

// The segment for address 0 comes first in the file and the one for the second area follows it.
// Both carry product id 0x600D, so only the address tells them apart. The one at 0 is 4196 bytes
// long and crosses a block border, the other fits in 120 bytes.
std::unique_ptr<FlowRun> lundenDockRun(VirtualScheduler &s)
{
    const QByteArray first = patternBytes(120, 14);
    const QByteArray second = patternBytes(4096 + 100, 15);
    const quint32 area = EmulatedLundenBootloader::dockSecondArea;
    return std::make_unique<LundenRun>(
        s, "lunden-dock", DeviceType::LundenBootDock, lundenSegment(second, 0x600D, 0) + lundenSegment(first, 0x600D, area),
        LundenRun::Placement{{area, first}, {0, second}},
        [](const LundenBootResponder &f) { return f.infoBlock.has_value(); });
}

// Used for the receiver and for its bootloader, which differ only in emulator and kind. The image
// is 4216 bytes, one full block and 120 bytes more, and the run counts as closed only once the
// device has recorded a checksum result.
std::unique_ptr<FlowRun> lundenReceiverRun(VirtualScheduler &s, const char *emulator, DeviceType kind)
{
    const QByteArray image = patternBytes(4096 + 120, 16);
    return std::make_unique<LundenRun>(s, emulator, kind, lundenSegment(image, 0x600A, 0),
                                       LundenRun::Placement{{0, image}},
                                       [](const LundenBootResponder &f) { return f.checksumAccepted.has_value(); });
}

// A writer flow run through its model's firmware page instead (a file read
// from disk as the page reads a download), the page opened for its device's
// entry as the shell opens it.
template <typename Page, typename Inner>
class PageOverRun : public FlowRun
{
public:
    // The inner run supplies the device, the hub and the file, but its own writer is never
    // started. Only the page's updateEnded fills this run's ends.
    PageOverRun(std::unique_ptr<Inner> inner, DeviceType kind) : m_inner(std::move(inner)), m_kind(kind)
    {
        // The page is built without being given a hub, so the run's hub is made the shared one
        // before the page exists.
        hub().setShared();
        m_page = std::make_unique<Page>();
        QObject::connect(m_page.get(), &LegacyReceiverUpdatePage::updateEnded,
                         [this](bool ok, const QString &m) { ends.append({ok, m}); });
        list();
    }
    ~PageOverRun() override
    {
        // The page goes first, while the shared hub it works with is still there. Then the sharing
        // ends, and the inner run with the hub and the device is destroyed after this body.
        m_page.reset();
        TestHub::clearShared();
    }
    EmulatedDevice *device() override { return m_inner->device(); }
    // The concrete runs inherit served() as a protected member from HubRun. Calling it through
    // FlowRun reaches the same override under the access of the base class.
    Served served() override { return static_cast<FlowRun &>(*m_inner).served(); }
    void start() override { startFile(m_inner->file()); }
    void startFile(const QByteArray &file) override
    {
        // The page reads its file from disk. With an empty path nothing is started, ends stays
        // empty, and the test fails on its demand for exactly one end.
        if (const QString path = writeFlowFile(m_dir, file); !path.isEmpty())
            m_page->startUpdateFromFile(path);
    }
    bool deviceHoldsImage() const override { return m_inner->deviceHoldsImage(); }
    // The inner replug makes a new controller object, so the entry and the page that still refer
    // to the old one have to be renewed as well.
    void replug() override
    {
        m_inner->replug();
        list();
    }
    bool flashTouched() const override { return m_inner->flashTouched(); }
    // Returning true tells the test that this flow has a page. A flow that answers false is
    // skipped by the test that changes the addressing before the click.
    bool openPage(const AllDeviceModel &entry) override
    {
        m_page->currentGDevice = entry;
        return true;
    }

private:
    TestHub &hub() { return *served().hub; }
    // The device listed under its kind, its page opened for it.
    void list()
    {
        // The controller object is held here while the old entries of its kind are removed, and
        // then listed again as the only one of that kind. A second call after a replug therefore
        // does not pile up entries. When the constructor calls this, openPage() is the version of
        // this class, as virtual calls in a constructor go no further down.
        const std::shared_ptr<GamepadDevice> object = (*hub()).connectedGamepadDevice;
        hub().removeEntries(m_kind);
        hub().appendEntry(hub().makeEntry(m_kind, object));
        for (const AllDeviceModel &e : std::as_const(KDeviceManager::shared().devices))
            if (e.device == m_kind)
                openPage(e);
    }

    // Declared first and so destroyed last: the page and the folder with its file never outlive
    // the device and hub they were used with.
    std::unique_ptr<Inner> m_inner;
    DeviceType m_kind;
    QTemporaryDir m_dir;
    std::unique_ptr<Page> m_page;
};

// The writer flow `writerRun` (an `Inner`) run through the firmware page
// `Page`, opened for its device's entry of `kind`.
template <typename Page, typename Inner>
std::unique_ptr<FlowRun> pageRun(std::unique_ptr<FlowRun> writerRun, DeviceType kind)
{
    // The cast is not checked at run time: writerRun must really hold an Inner, so the template
    // argument has to match the function that made the run. Ownership passes over without a gap,
    // from the released pointer straight into the new one.
    auto inner = std::unique_ptr<Inner>(static_cast<Inner *>(writerRun.release()));
    return std::make_unique<PageOverRun<Page, Inner>>(std::move(inner), kind);
}

std::unique_ptr<FlowRun> lundenPageRun(std::unique_ptr<FlowRun> writerRun, DeviceType kind)
{
    return pageRun<LundenUpdateVC, LundenRun>(std::move(writerRun), kind);
}

// --- The Corvat controller, its receiver and bootloader ------------------------------------

// One Corvat device and its update (or the receiver image writer in its
// Corvat form), on the hub.
class CorvatUpdateRun : public HubRun
{
public:
    // Inside this class the name Flow means this enumeration, not the description of a test flow
    // used by flows(). Each value picks an emulator, a kind, flags on the device and a rule for
    // when the update counts as closed. A new value needs a look at all of these places.
    enum class Flow { Controller, ControllerBootInfo, ControllerThroughAdapter, Receiver, Boot, ReceiverWriter };

    CorvatUpdateRun(VirtualScheduler &scheduler, Flow flow) : HubRun(scheduler), m_flow(flow)
    {
        // Three emulators serve six flows. The three controller flows share one and differ only in
        // the flags set further down; Receiver and ReceiverWriter share another and differ in
        // which writer is started.
        const char *emulator = flow == Flow::Boot                                             ? "corvat-boot"
                               : flow == Flow::Receiver || flow == Flow::ReceiverWriter ? "corvat-receiver-update"
                                                                                              : "corvat-update";
        m_kind = flow == Flow::Boot ? DeviceType::CorvatBoot
                 : flow == Flow::Receiver || flow == Flow::ReceiverWriter ? DeviceType::CorvatReceiver
                                                                          : DeviceType::Corvat;
        // The emulator is made under its base type and taken over as the bootloader type, whose
        // flags are set next. All three names must therefore give an EmulatedCorvatBootloader.
        m_device.reset(qobject_cast<EmulatedCorvatBootloader *>(
            DeviceEmulators::make(QString::fromLatin1(emulator)).release()));
        // The flags are set before replug(), so the device already behaves as its flow needs when
        // the hub first sees it.
        m_device->endsWithC2 = flow == Flow::ControllerBootInfo || flow == Flow::Receiver;
        m_device->behindAdapter = flow == Flow::ControllerThroughAdapter;
        // Both writers are built and connected in every run, but startFile() starts only one of
        // them. If the idle one ever reported an end, it would be counted as a second one.
        m_update = std::make_unique<CorvatFirmwareUpdate>(&m_hub);
        QObject::connect(m_update.get(), &CorvatFirmwareUpdate::finished,
                         [this](bool ok, const QString &m) { ends.append({ok, m}); });
        m_writer = std::make_unique<ControllerReceiverUpdate>(&m_hub);
        QObject::connect(m_writer.get(), &ControllerReceiverUpdate::finished,
                         [this](bool ok, const QString &m) { ends.append({ok, m}); });
        replug();
    }
    EmulatedDevice *device() override { return m_device.get(); }
    // Uses the same address() as the check in deviceHoldsImage(), so file and check cannot drift
    // apart.
    QByteArray file() const { return lundenSegment(m_image, 0x6012, address()); }
    void start() override { startFile(file()); }
    void startFile(const QByteArray &file) override
    {
        // Every flow except ReceiverWriter goes to the update by kind. The writer needs options
        // first.
        const auto segments = CorvatFirmwareUpdate::readFile(file);
        const QList<FirmwareModel> image = segments ? *segments : QList<FirmwareModel>{};
        if (m_flow != Flow::ReceiverWriter)
            return void(m_update->start(m_kind, image));
        // The options hold the word sum, cut to 32 bits, and the length of the very bytes to be
        // written, so they are worked out anew for each file. A file without segments gives no
        // bytes and length 0, and the writer is still started so that it can report its refusal.
        const QByteArray bytes = image.isEmpty() ? QByteArray() : image.first().bytes;
        m_writer->setOptions(CorvatFirmwareUpdate::receiverWriterOptions(
            0x1000, {quint32(GlobalTool::littleEndianWordSum(bytes) & 0xFFFFFFFFu), quint32(bytes.size())}));
        m_writer->start(image);
    }
    bool deviceHoldsImage() const override
    {
        // The image must be at the flow's address, and then each flow has its own mark of a closed
        // update. ControllerBootInfo, for example, needs the end of the image and the information
        // block, while the plain controller flow needs only the first of these.
        const LundenBootResponder &f = m_device->firmware();
        if (f.read(address(), m_image.size()) != m_image)
            return false;
        switch (m_flow) {
        case Flow::Controller:
        case Flow::ControllerThroughAdapter:
        case Flow::Receiver: return m_device->endOfImage.has_value();
        case Flow::ControllerBootInfo: return m_device->endOfImage.has_value() && f.infoBlock.has_value();
        case Flow::ReceiverWriter: return f.checksumAccepted.has_value();
        case Flow::Boot: return true; // the version word goes unanswered
        }
        return false;
    }
    // Beyond the usual addressing, the adapter link is set on every replug, and for every flow: up
    // for ControllerThroughAdapter and down for the others. It is stored under the device's id, so
    // it has to be set again for the device as it is plugged now.
    void replug() override
    {
        plug(m_device.get());
        KDeviceManager::shared().setConnectedDevice(m_kind);
        m_hub.connectedGamepadDevice = m_testHub.makeGamepadDevice(m_device->info());
        // Reached through its wireless adapter.
        m_hub.setAdapterLinkUp(m_device->info().id, m_flow == Flow::ControllerThroughAdapter);
    }
    bool flashTouched() const override { return m_device->firmware().flashTouched(); }

private:
    // The bootloader flow places its image at the emulator's imageBase, all others at 0.
    quint32 address() const { return m_flow == Flow::Boot ? EmulatedCorvatBootloader::imageBase : 0; }

    Flow m_flow;
    DeviceType m_kind = DeviceType::Corvat;
    // The first block, then a short one.
    const QByteArray m_image = patternBytes(4096 + 120, 21);
    std::unique_ptr<EmulatedCorvatBootloader> m_device;
    std::unique_ptr<CorvatFirmwareUpdate> m_update;
    std::unique_ptr<ControllerReceiverUpdate> m_writer;
};

// Returns a factory, not a run. The flow is copied into it, so it stays valid after this call, and
// each call of the factory gives a fresh device with an empty history.
std::function<std::unique_ptr<FlowRun>(VirtualScheduler &)> corvatRun(CorvatUpdateRun::Flow flow)
{
    return [flow](VirtualScheduler &s) { return std::unique_ptr<FlowRun>(new CorvatUpdateRun(s, flow)); };
}

// --- Plinket controller or receiver through its bootloader --------------------------------

class PlinketRun : public HubRun
{
public:
    // The flag chooses the emulator, the kind in address() and the update call in startFile(), and
    // it adds one more demand in deviceHoldsImage().
    PlinketRun(VirtualScheduler &scheduler, bool receiver) : HubRun(scheduler), m_receiver(receiver)
    {
        m_device.reset(qobject_cast<EmulatedPlinket *>(
            DeviceEmulators::make(QLatin1String(receiver ? "plinket-receiver" : "plinket")).release()));
        replug();
    }
    EmulatedDevice *device() override { return m_device.get(); }
    // If the hub's controller object is missing or marked as removed while the device is plugged,
    // a new object is made for it. If the hub addresses some other controller that is present,
    // nothing is changed, and the test that turns the addressing away relies on this.
    void start() override
    {
        // A controller back under a new id after its restart is addressed
        // as the shell does it (the update leaves the hub's addressing alone).
        if (m_device->isPlugged() && (!m_hub.connectedGamepadDevice || m_hub.connectedGamepadDevice->isRemoved()))
            address();
        startFile(segmentBytes(m_image, 0x0203, 0x600B));
    }
    void startFile(const QByteArray &file) override
    {
        const auto segments = parseFirmwareSegments(file);
        // A new update object for each start, so nothing a faulted run left in the old one reaches
        // the fresh run.
        m_update = std::make_unique<PlinketFirmwareUpdate>(&m_hub);
        m_update->fwArrs = segments ? *segments : QList<FirmwareModel>{};
        const auto done = [this](bool ok, const QString &m) { ends.append({ok, m}); };
        if (m_receiver)
            m_update->startReceiverFirmwareUpdate(done);
        else
            m_update->startFirmwareUpdate(done);
    }
    bool deviceHoldsImage() const override
    {
        // Only the receiver has to hold boot information as well. The check asks whether 12 bytes
        // can be read at that address, not what they say.
        const bool info = !m_receiver || m_device->flash(PlinketFirmwareUpdate::bootInfoAddress, 12).size() == 12;
        // The image must be at 0x08004000 and its version stored beside it. The file's version
        // 0x0203 is kept low byte first in four bytes, which gives 03 02 00 00.
        return m_device->flash(0x08004000, m_image.size()) == m_image
               && m_device->flash(PlinketFirmwareUpdate::versionAddress, 4) == QByteArray::fromHex("03020000") && info;
    }
    void replug() override
    {
        plug(m_device.get());
        address();
    }
    // Kept apart from replug() because start() needs the addressing without plugging the device a
    // second time.
    void address()
    {
        KDeviceManager::shared().setConnectedDevice(m_receiver ? DeviceType::S_PlinketReceiver : DeviceType::S_Plinket);
        m_hub.connectedGamepadDevice = m_testHub.makeGamepadDevice(m_device->info());
    }
    bool flashTouched() const override
    {
        return m_device->bootCommands().contains(3) || m_device->bootCommands().contains(4);
    }

protected:
    bool m_receiver;
    const QByteArray m_image = patternBytes(300, 31);
    std::unique_ptr<EmulatedPlinket> m_device;
    std::unique_ptr<PlinketFirmwareUpdate> m_update;
};

// The Plinket firmware page, a file read from disk as the page reads a
// download; the receiver takes only a file with a segment for the product
// id its version named.
class PlinketPageRun : public PlinketRun
{
public:
    // The base constructor has already plugged and addressed the device. The hub is shared before
    // the page is made, since the page is given none. The page's devicePid is set to 0x600B, the
    // product id of the segment that the inherited start() builds.
    PlinketPageRun(VirtualScheduler &scheduler, bool receiver) : PlinketRun(scheduler, receiver)
    {
        m_testHub.setShared();
        m_page = std::make_unique<PlinketUpdateVC>();
        m_page->currentGDevice.device = receiver ? DeviceType::S_PlinketReceiver : DeviceType::S_Plinket;
        m_page->devicePid = 0x600B;
        QObject::connect(m_page.get(), &LegacyReceiverUpdatePage::updateEnded,
                         [this](bool ok, const QString &m) { ends.append({ok, m}); });
    }
    // The page is destroyed while the hub is still shared. The base class takes down the device
    // and the hub afterwards.
    ~PlinketPageRun() override
    {
        m_page.reset();
        TestHub::clearShared();
    }
    // Replaces the direct start of the base class, so the base's m_update stays empty in this run
    // and all ends come from the page.
    void startFile(const QByteArray &file) override
    {
        if (const QString path = writeFlowFile(m_dir, file); !path.isEmpty())
            m_page->startUpdateFromFile(path);
    }
    bool openPage(const AllDeviceModel &entry) override
    {
        m_page->currentGDevice = entry;
        return true;
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<PlinketUpdateVC> m_page;
};

// --- The SGassin controller, its bootloader and receiver ------------------------------------

LundenBootResponder &gassinFlash(EmulatedDevice *device)
{
    // Tries the controller, then the family's own bootloader. Whatever is left has to be an
    // EmulatedLundenBootloader, so a new kind of emulator needs a branch of its own here.
    if (auto *gassin = qobject_cast<EmulatedGassin *>(device))
        return gassin->firmware();
    if (auto *boot = qobject_cast<EmulatedGassinBootloader *>(device))
        return boot->firmware();
    return qobject_cast<EmulatedLundenBootloader *>(device)->firmware();
}

// One SGassin device and its update, on the hub: where each part of the
// file must end up, and what shows the update was closed.
class GassinRun : public HubRun
{
public:
    using Placement = QList<std::pair<quint32, QByteArray>>;

    // Built like LundenRun, with the family's own splitting and update. The placement list and the
    // closing test say what success means for each device, so the class itself needs no cases by
    // kind.
    GassinRun(VirtualScheduler &scheduler, const char *emulator, DeviceType kind, QByteArray file, Placement placement,
              std::function<bool(const LundenBootResponder &)> closed)
        : HubRun(scheduler), m_kind(kind), m_file(std::move(file)), m_placement(std::move(placement)),
          m_closed(std::move(closed))
    {
        m_device = DeviceEmulators::make(QString::fromLatin1(emulator));
        m_update = std::make_unique<SGassinFirmwareUpdate>(&m_hub);
        QObject::connect(m_update.get(), &SGassinFirmwareUpdate::finished,
                         [this](bool ok, const QString &m) { ends.append({ok, m}); });
        replug();
    }
    EmulatedDevice *device() override { return m_device.get(); }
    LundenBootResponder &flash() { return gassinFlash(m_device.get()); }
    const QByteArray &file() const { return m_file; }
    void start() override { startFile(m_file); }
    void startFile(const QByteArray &file) override
    {
        const auto segments = SGassinFirmwareUpdate::splitFile(file);
        m_update->start(m_kind, segments ? *segments : QList<FirmwareModel>{});
    }
    bool deviceHoldsImage() const override
    {
        // All parts are compared before the closing test is asked, so a closed update over wrong
        // bytes is not accepted.
        const LundenBootResponder &f = gassinFlash(m_device.get());
        for (const auto &[address, bytes] : m_placement)
            if (f.read(address, bytes.size()) != bytes)
                return false;
        return m_closed(f);
    }
    void replug() override
    {
        plug(m_device.get());
        KDeviceManager::shared().setConnectedDevice(m_kind);
        m_hub.connectedGamepadDevice = m_testHub.makeGamepadDevice(m_device->info());
    }
    bool flashTouched() const override { return gassinFlash(m_device.get()).flashTouched(); }

private:
    DeviceType m_kind;
    QByteArray m_file;
    Placement m_placement;
    std::function<bool(const LundenBootResponder &)> m_closed;
    std::unique_ptr<EmulatedDevice> m_device;
    std::unique_ptr<SGassinFirmwareUpdate> m_update;
};

// Two segments as in the Lunden controller's run: 4396 bytes for address 0, marked by the boot
// segment's product id, and a 200-byte image expected at imageBase. The update is closed by the
// information block.
std::unique_ptr<FlowRun> gassinControllerRun(VirtualScheduler &s)
{
    const QByteArray boot = patternBytes(4096 + 300, 31);
    const QByteArray image = patternBytes(200, 32);
    auto run = std::make_unique<GassinRun>(
        s, "sgassin", DeviceType::S_Gassin,
        lundenSegment(boot, SGassinFirmwareUpdate::bootSegmentPid, 0) + lundenSegment(image, 0x1234, 0x10000),
        GassinRun::Placement{{0, boot}, {SGassinFirmwareUpdate::imageBase, image}},
        [](const LundenBootResponder &f) { return f.infoBlock.has_value(); });
    // The first block is in place already.
    run->flash().setContent(0, boot.left(4096));
    // The first 4096 boot bytes match from the start, so a writer may leave that block alone, but
    // the 300 bytes behind it must still arrive.
    return run;
}

// Three places are checked: the boot part at 0x1000, the image at imageBase and the version word.
// The word must be 07 02 00 00, the boot segment's version 0x0207 with the low byte first. The
// image's own version, 0x0110 by default, would read 10 01 00 00 and fail, so the check also shows
// which segment's version was stored.
std::unique_ptr<FlowRun> gassinBootRun(VirtualScheduler &s)
{
    const QByteArray boot = patternBytes(300, 33);
    const QByteArray image = patternBytes(500, 34);
    return std::make_unique<GassinRun>(
        s, "sgassin-boot", DeviceType::S_GassinBoot,
        lundenSegment(boot, SGassinFirmwareUpdate::bootSegmentPid, 0x1000, 0x0207) + lundenSegment(image, 0x1234, 0),
        GassinRun::Placement{{0x1000, boot},
                             {SGassinFirmwareUpdate::imageBase, image},
                             {SGassinFirmwareUpdate::versionWordAddress, QByteArray::fromHex("07020000")}},
        [](const LundenBootResponder &) { return true; });
}

// One segment of 4216 bytes at address 0, so the receiver gets a full block and a short one. The
// run needs a recorded checksum result from the device, not only matching bytes.
std::unique_ptr<FlowRun> gassinReceiverRun(VirtualScheduler &s)
{
    const QByteArray image = patternBytes(4096 + 120, 35);
    return std::make_unique<GassinRun>(s, "sgassin-receiver-update", DeviceType::S_GassinReceiver,
                                       lundenSegment(image, 0x6011, 0), GassinRun::Placement{{0, image}},
                                       [](const LundenBootResponder &f) { return f.checksumAccepted.has_value(); });
}

// --- The PlinketPro controller --------------------------------------------------------------

// The PlinketPro device of a run: the controller, or its bootloader.
std::unique_ptr<EmulatedPlinketPro> makePlinketPro(bool bootLoader)
{
    // The controller is built directly with product id 0x2062, while the bootloader comes from the
    // emulators' list by name and is taken over as the same type. Both runs below can then use one
    // device type.
    if (!bootLoader)
        return std::make_unique<EmulatedPlinketPro>(DeviceEmulators::makerDevice(0x2062, QString()));
    return std::unique_ptr<EmulatedPlinketPro>(
        qobject_cast<EmulatedPlinketPro *>(DeviceEmulators::make(QStringLiteral("plinketpro-boot")).release()));
}

// The PlinketPro (or its bootloader) on the hub, its reports going to a
// transport of the run's own.
class PlinketProRun : public HubRun
{
public:
    // The flag picks the kind and the device; the image and the checks are the same for both. The
    // flash is filled and the transport joined to the hub before replug(), so that input is
    // already routed when the device appears.
    explicit PlinketProRun(VirtualScheduler &scheduler, bool bootLoader = false)
        : HubRun(scheduler), m_kind(bootLoader ? DeviceType::S_PlinketProBoot : DeviceType::S_PlinketPro)
    {
        m_device = makePlinketPro(bootLoader);
        // The first block is in place already.
        m_device->setFirmwareFlash(imageBase, m_image.left(4096));
        m_transport.setHub(&m_hub);
        // The hub passes the family's input reports to this run's own transport. The handler keeps
        // a pointer to the run, so it has to be taken back before the run goes.
        m_hub.registerDataManager(DataManagerFamily::PlinketPro,
                                  [this](const QByteArray &r) { m_transport.handleInputReport(r); });
        m_update = std::make_unique<PlinketProFirmwareUpdate>(&m_transport);
        // Puts the engine's waiting on the virtual clock, which the tests move forward by hand.
        m_update->engine().setScheduler(&scheduler);
        replug();
    }
    // The hub lives in the base class and outlasts this class's members. Without this step it
    // would keep a handler that leads to a transport already destroyed.
    ~PlinketProRun() override { m_hub.unregisterDataManager(DataManagerFamily::PlinketPro); }
    EmulatedDevice *device() override { return m_device.get(); }
    void start() override { startFile(segmentBytes(m_image, 0x0102, 0x2062)); }
    void startFile(const QByteArray &file) override
    {
        // The controller is read from the hub at each start, so a run after a replug is given the
        // new object and not the one that was pulled.
        const auto segments = parseFirmwareSegments(file);
        // Asked of the controller plugged, as its page asks.
        m_update->start(segments ? *segments : QList<FirmwareModel>{},
                        [this](bool ok, const QString &m) { ends.append({ok, m}); }, m_hub.connectedGamepadDevice);
    }
    bool deviceHoldsImage() const override
    {
        return m_device->firmwareFlash(imageBase, int(m_image.size())) == m_image;
    }
    // After a replug the update is bound to the transport again, once the hub addresses the new
    // controller object. The transport itself stays the same throughout.
    void replug() override
    {
        plug(m_device.get());
        KDeviceManager::shared().setConnectedDevice(m_kind);
        m_hub.connectedGamepadDevice = m_testHub.makeGamepadDevice(m_device->info());
        m_update->rebind(&m_transport);
    }
    bool flashTouched() const override { return m_device->firmwareTouches() > 0; }

private:
    static constexpr quint32 imageBase = 0x08004000; // where segmentBytes() places it
    DeviceType m_kind;
    const QByteArray m_image = patternBytes(4096 + 300, 23);
    PlinketProDataManager m_transport;
    std::unique_ptr<EmulatedPlinketPro> m_device;
    std::unique_ptr<PlinketProFirmwareUpdate> m_update;
};

// The PlinketPro's firmware page: the product-id check, then the writer, a
// file read from disk as the page reads a download. The controller answers
// an id of its own, so only a file with a segment for that id is written.
// Its bootloader answers the controller's id, so the page takes any file.
class PlinketProPageRun : public HubRun
{
public:
    // Only the controller is made to answer 0x2070, although it is plugged under 0x2062. A page
    // that judged the file by the id on the bus would refuse the file start() makes for 0x2070.
    // The bootloader keeps the emulator's own answer.
    explicit PlinketProPageRun(VirtualScheduler &scheduler, bool bootLoader = false)
        : HubRun(scheduler), m_kind(bootLoader ? DeviceType::S_PlinketProBoot : DeviceType::S_PlinketPro)
    {
        m_device = makePlinketPro(bootLoader);
        if (!bootLoader)
            m_device->answeredProductId = productId;
        m_device->setFirmwareFlash(imageBase, m_image.left(4096));
        m_transport.setHub(&m_hub);
        m_hub.registerDataManager(DataManagerFamily::PlinketPro,
                                  [this](const QByteArray &r) { m_transport.handleInputReport(r); });
        m_page = std::make_unique<PlinketProUpdateVC>(&m_transport);
        QObject::connect(m_page.get(), &LegacyReceiverUpdatePage::updateEnded,
                         [this](bool ok, const QString &m) { ends.append({ok, m}); });
        replug();
    }
    ~PlinketProPageRun() override
    {
        // First the page, which works over the transport, then the hub's handler, and only after
        // this body the transport itself.
        m_page.reset();
        m_hub.unregisterDataManager(DataManagerFamily::PlinketPro);
    }
    EmulatedDevice *device() override { return m_device.get(); }
    // The same file serves the controller and the bootloader. For the controller the id in it has
    // to equal the answered one; for the bootloader the page takes it whatever the id is.
    void start() override { startFile(segmentBytes(m_image, 0x0102, productId)); }
    void startFile(const QByteArray &file) override
    {
        if (const QString path = writeFlowFile(m_dir, file); !path.isEmpty())
            m_page->startUpdateFromFile(path);
    }
    bool openPage(const AllDeviceModel &entry) override
    {
        m_page->currentGDevice = entry;
        return true;
    }
    bool deviceHoldsImage() const override
    {
        return m_device->firmwareFlash(imageBase, int(m_image.size())) == m_image;
    }
    // Unlike PlinketProRun there is no update object to bind again here: the page keeps the
    // transport it was given.
    void replug() override
    {
        plug(m_device.get());
        KDeviceManager::shared().setConnectedDevice(m_kind);
        m_hub.connectedGamepadDevice = m_testHub.makeGamepadDevice(m_device->info());
    }
    bool flashTouched() const override { return m_device->firmwareTouches() > 0; }

private:
    static constexpr quint32 imageBase = 0x08004000;
    static constexpr quint32 productId = 0x2070;
    DeviceType m_kind;
    const QByteArray m_image = patternBytes(4096 + 300, 29);
    QTemporaryDir m_dir;
    PlinketProDataManager m_transport;
    std::unique_ptr<EmulatedPlinketPro> m_device;
    std::unique_ptr<PlinketProUpdateVC> m_page;
};

// --- The SNorrow keyboard ----------------------------------------------------------------

// The SNorrow keyboard (running its firmware or in its bootloader) on the
// hub, its update going to the keyboard object of its entry.
class SNorrowRun : public HubRun
{
public:
    // One class for the keyboard and the receiver, each running or in its bootloader. The emulator
    // name decides the device and the kind decides how the update treats it, so the two must be
    // given as a matching pair.
    SNorrowRun(VirtualScheduler &scheduler, const char *emulator, DeviceType kind) : HubRun(scheduler), m_kind(kind)
    {
        m_device = DeviceEmulators::make(QString::fromLatin1(emulator));
        // The first block is in place already.
        flash().setFlash(imageBase, m_image.left(4096));
        m_update = std::make_unique<SNorrowKBFirmwareUpdate>(&m_hub);
        QObject::connect(m_update.get(), &SNorrowKBFirmwareUpdate::finished,
                         [this](bool ok, const QString &m) { ends.append({ok, m}); });
        replug();
    }
    EmulatedDevice *device() override { return m_device.get(); }
    // Running and bootloader devices are different types with the same flash behind them, and this
    // is the one place that tells them apart. It can be const and still hand out a changeable
    // flash because the device sits behind a pointer.
    EmulatedSNorrowFlash &flash() const
    {
        if (auto *k = qobject_cast<EmulatedSNorrowKeyboard *>(m_device.get()))
            return k->firmware();
        return qobject_cast<EmulatedSNorrowBootloader *>(m_device.get())->firmware();
    }
    void start() override
    {
        // Only the address and the length are filled in; the other header fields keep their
        // defaults. That is enough for this family's splitFile().
        FIRMWARE_HEADER_T h;
        h.desAddress = imageBase;
        h.desLen = quint32(m_image.size());
        startFile(h.toBytes() + m_image);
    }
    void startFile(const QByteArray &file) override
    {
        const auto segments = SNorrowKBFirmwareUpdate::splitFile(file);
        m_update->start(m_kind, segments ? *segments : QList<FirmwareModel>{});
    }
    bool deviceHoldsImage() const override
    {
        // The 8312 bytes must stand at 0x8000 and the device must have restarted. A run that wrote
        // everything but never restarted the keyboard has not finished.
        return flash().flash().mid(imageBase, m_image.size()) == m_image && flash().restarts() > 0;
    }
    // Fills the hub's keyboard slot and leaves the controller slot alone. The tests with a second
    // device look at both slots for this reason, and the page test skips flows whose controller
    // slot is empty.
    void replug() override
    {
        plug(m_device.get());
        KDeviceManager::shared().setConnectedDevice(m_kind);
        for (const AllDeviceModel &e : KDeviceManager::shared().devices)
            if (e.device == m_kind)
                m_hub.connectedPavlinKBDevice = m_hub.entryObjectAs<PavlinKBDevice>(e.connectedPavlinDevice.data());
    }
    bool flashTouched() const override { return flash().count(3) + flash().count(4) > 0; }

private:
    static constexpr quint32 imageBase = 0x8000;
    const QByteArray m_image = patternBytes(2 * 4096 + 120, 41);
    DeviceType m_kind;
    std::unique_ptr<EmulatedDevice> m_device;
    std::unique_ptr<SNorrowKBFirmwareUpdate> m_update;
};

// --- The Trevel keyboard ----------------------------------------------------------------

// The Trevel keyboard on the hub, its update (one per hub) going to the
// keyboard object of its entry; a second segment lands in the upper flash
// (bit 31), which the keyboard answers without that bit.
class TrevelRun : public HubRun
{
public:
    // The device is plugged before the update object is fetched from the hub. That object serves
    // every start of the run, so it is connected once here and not in startFile().
    explicit TrevelRun(VirtualScheduler &scheduler) : HubRun(scheduler)
    {
        m_device = DeviceEmulators::make(QStringLiteral("trevel-keyboard"));
        // The first block is in place already.
        keyboard()->firmware().setFlash(imageBase, m_image.left(4096));
        replug();
        m_update = KeyBoardTrevelUpdateManager::of(&m_hub);
        QObject::connect(m_update, &KeyBoardTrevelUpdateManager::finished,
                         [this](bool ok, const QString &m) { ends.append({ok, m}); });
    }
    EmulatedDevice *device() override { return m_device.get(); }
    EmulatedTrevelKeyboard *keyboard() const { return qobject_cast<EmulatedTrevelKeyboard *>(m_device.get()); }
    void start() override
    {
        // The second header starts as a copy of the first, so both carry the keyboard's product
        // id, and only its address and length are changed. The file is then 8312 bytes for 0x8000
        // followed by 200 bytes for 0x80002000, each behind its header.
        FIRMWARE_HEADER_T h;
        h.desAddress = imageBase;
        h.desLen = quint32(m_image.size());
        h.pid = KeyBoardTrevelUpdateManager::productId;
        FIRMWARE_HEADER_T upper = h;
        upper.desAddress = upperBase;
        upper.desLen = quint32(m_upperImage.size());
        startFile(h.toBytes() + m_image + upper.toBytes() + m_upperImage);
    }
    void startFile(const QByteArray &file) override
    {
        const auto segments = parseFirmwareSegments(file);
        m_update->start(DeviceType::S_TrevelKeyboard, segments ? *segments : QList<FirmwareModel>{});
    }
    bool deviceHoldsImage() const override
    {
        // The upper image is looked for without bit 31: 0x80002000 & 0x7FFFFFFF = 0x2000, in a
        // flash of its own. Both images must match and the keyboard must have restarted, so a run
        // that wrote only the lower one does not pass.
        return keyboard()->firmware().flash().mid(imageBase, m_image.size()) == m_image
               && keyboard()->upperFirmware().flash().mid(upperBase & 0x7FFFFFFF, m_upperImage.size()) == m_upperImage
               && keyboard()->firmware().restarts() > 0;
    }
    // As for the SNorrow devices, the object comes from the device's entry in the list. After a
    // replug this has to be looked up again, as the earlier object stood for the connection that
    // was cut.
    void replug() override
    {
        plug(m_device.get());
        KDeviceManager::shared().setConnectedDevice(DeviceType::S_TrevelKeyboard);
        for (const AllDeviceModel &e : KDeviceManager::shared().devices)
            if (e.device == DeviceType::S_TrevelKeyboard)
                m_hub.connectedPavlinKBDevice = m_hub.entryObjectAs<PavlinKBDevice>(e.connectedPavlinDevice.data());
    }
    bool flashTouched() const override
    {
        // Both flashes are counted, so a refused file that had already reached the upper part only
        // would be noticed too.
        return keyboard()->firmware().count(3) + keyboard()->firmware().count(4) + keyboard()->upperFirmware().count(3)
                   + keyboard()->upperFirmware().count(4)
               > 0;
    }

private:
    static constexpr quint32 imageBase = 0x8000;
    static constexpr quint32 upperBase = 0x80002000;
    const QByteArray m_image = patternBytes(2 * 4096 + 120, 43);
    const QByteArray m_upperImage = patternBytes(200, 44);
    std::unique_ptr<EmulatedDevice> m_device;
    // Not owned by the run: it is fetched from the hub, and must not be deleted here.
    KeyBoardTrevelUpdateManager *m_update = nullptr;
};

// --- The Pavlin keyboard --------------------------------------------------------------

// The Pavlin keyboard on its cable, or behind its receiver (kind 6), on the
// hub; its writer makes both passes and saves the header.
class PavlinKeyboardRun : public HubRun
{
public:
    // The flag does not change the device, only how the update is told to reach it, so it has to
    // fit the emulator named beside it.
    PavlinKeyboardRun(VirtualScheduler &scheduler, const char *emulator, bool throughReceiver)
        : HubRun(scheduler), m_throughReceiver(throughReceiver)
    {
        m_device.reset(qobject_cast<EmulatedPavlinFlashKeyboard *>(DeviceEmulators::make(QString::fromLatin1(emulator)).release()));
        // The first block is in place already.
        m_device->firmware().setFlash(0, m_image.left(4096));
        m_update = std::make_unique<PavlinKBFirmwareUpdate>(&m_hub);
        QObject::connect(m_update.get(), &PavlinKBFirmwareUpdate::finished,
                         [this](bool ok, const QString &m) { ends.append({ok, m}); });
        replug();
    }
    EmulatedDevice *device() override { return m_device.get(); }
    void start() override
    {
        // No address is set, so the header keeps its default there; the block put in place
        // beforehand and the final check both use the start of the flash.
        FIRMWARE_HEADER_T h;
        h.version = version;
        h.desLen = quint32(m_image.size());
        startFile(h.toBytes() + m_image);
    }
    // The whole file goes to the update, which splits and judges it itself. The keyboard object is
    // read from the hub at each start. Nothing in this class sets that slot, and replug() only
    // plugs the device, so the addressing is left to the hub.
    void startFile(const QByteArray &file) override { m_update->startFile(file, m_throughReceiver, m_hub.connectedPavlinKBDevice); }
    bool deviceHoldsImage() const override
    {
        const EmulatedPavlinBootFlash &flash = m_device->firmware();
        // Three things are asked for: the 8312 bytes of the image, a saved header with exactly
        // that length and the version 0x10064, and a finished update. A run that stops between
        // writing and saving the header fails the second.
        return flash.flash().left(m_image.size()) == m_image
               && flash.savedHeader() == std::make_pair(quint32(m_image.size()), version) && flash.finished();
    }
    void replug() override { plug(m_device.get()); }
    bool flashTouched() const override { return m_device->firmware().count(3) + m_device->firmware().count(4) > 0; }

private:
    static constexpr quint32 version = 0x10064;
    const QByteArray m_image = patternBytes(2 * 4096 + 120, 43);
    bool m_throughReceiver;
    std::unique_ptr<EmulatedPavlinFlashKeyboard> m_device;
    std::unique_ptr<PavlinKBFirmwareUpdate> m_update;
};

// --- The receiver, Corvat and SGassin firmware pages -----------------------------------------

std::unique_ptr<FlowRun> corvatReceiverPageRun(VirtualScheduler &s)
{
    // The run is made as a CorvatRun and named so again in the template, because pageRun() turns
    // the pointer back into that type without a check.
    return pageRun<RRRRRRVC, CorvatRun>(std::unique_ptr<FlowRun>(new CorvatRun(s)), DeviceType::CorvatReceiver);
}

std::unique_ptr<FlowRun> receiverTwoImagesPageRun(VirtualScheduler &s)
{
    return pageRun<ReceiverUpdateOldFuncVC, ReceiverRun>(std::unique_ptr<FlowRun>(new ReceiverRun(s)),
                                                         DeviceType::S_WendleBleAdapter);
}

std::function<std::unique_ptr<FlowRun>(VirtualScheduler &)> corvatPageRun(CorvatUpdateRun::Flow flow, DeviceType kind)
{
    // Flow and kind are copied into the factory. The kind must be the one the run addresses its
    // device by, since the page wrapper removes and adds entries under it.
    return [flow, kind](VirtualScheduler &s) {
        return pageRun<CorvatUpdateVC, CorvatUpdateRun>(std::unique_ptr<FlowRun>(new CorvatUpdateRun(s, flow)), kind);
    };
}

std::unique_ptr<FlowRun> gassinPageRun(std::unique_ptr<FlowRun> writerRun, DeviceType kind)
{
    return pageRun<SGassinUpdateVC, GassinRun>(std::move(writerRun), kind);
}

// --- The matrix ----------------------------------------------------------------------------

QList<Flow> flows()
{
    // Controller-style replies: status at bytes 2-3, the answered command at 4-5.
    const FaultShape header{setField(2, 1), setField(4, 0x55), 1000, 18, 20};
    // The shapes are copies of one another with only the differing fields changed. The resend time
    // matters twice: a late reply is held back for 500 ms more than that, and after the end the
    // run is watched for three times as long and one second. With 3000 ms here that is 3500 ms and
    // 10000 ms.
    FaultShape block = header;
    block.resendMs = 3000;
    FaultShape receiver = header;
    receiver.resendMs = 2000;
    // CFU responses: report id, sequence number (bytes 1-2), status (byte 5).
    FaultShape cfu;
    // The status is the sixth byte, so a reply of five bytes or fewer goes through unchanged
    // instead of being written past its end.
    cfu.errorReply = [](const QByteArray &r) {
        QByteArray out = r;
        if (out.size() > 5)
            out[5] = char(0x02);
        return out;
    };
    // A reply to another command is made here by giving it a sequence number that no request of
    // the run is expected to carry.
    cfu.otherCommand = setField(1, 0x0777);
    cfu.resendMs = 5000;
    // Byte 1 belongs to the sequence number, so the corrupted reply no longer matches the packet
    // it answers.
    cfu.corruptReplyByte = 1;
    cfu.corruptPacketByte = 20;
    const FaultShape lunden = header;
    FaultShape lundenInfo = header;
    lundenInfo.corruptReplyByte = 40;
    FaultShape snorrow = header;
    snorrow.errorReply = setField(2, 4);
    // The Trevel keyboard refuses a command by naming it in the command
    // field with a status beside it.
    FaultShape trevel = header;
    // The command is copied to the status field before it is overwritten, so the order of the four
    // lines matters. A reply with 55 00 at bytes 4-5 becomes 55 00 at bytes 2-3 and 01 00 at bytes
    // 4-5. Replies shorter than six bytes are left as they are.
    trevel.errorReply = [](const QByteArray &r) {
        QByteArray out = r;
        if (out.size() >= 6) {
            out[2] = out[4];
            out[3] = out[5];
            out[4] = char(1);
            out[5] = char(0);
        }
        return out;
    };
    trevel.resendMs = 1500;
    // Boot answers: status 0 done, 1 refused.
    FaultShape pavlin = header;
    pavlin.errorReply = setField(2, 1);
    // The PlinketPro refuses with status 5 in the command field.
    FaultShape plinketPro = block;
    plinketPro.errorReply = setField(2, 5);
    // Each entry holds a name, a factory, the shape of its faults and flags that tell the refusal
    // test which cases apply. Flags left out keep the defaults of Flow. The name becomes part of
    // the test names and is also compared in the tests: "Cfu" and the prefix "Plinket" have
    // special handling there.
    const QList<Flow> list = {
        {"BlockEngine", [](VirtualScheduler &s) { return std::unique_ptr<FlowRun>(new BlockEngineRun(s)); }, block},
        {"CorvatReceiver", [](VirtualScheduler &s) { return std::unique_ptr<FlowRun>(new CorvatRun(s)); }, header,
         false},
        {"CorvatReceiverPage", corvatReceiverPageRun, header, false},
        {"ReceiverTwoImages", [](VirtualScheduler &s) { return std::unique_ptr<FlowRun>(new ReceiverRun(s)); },
         receiver},
        {"ReceiverTwoImagesPage", receiverTwoImagesPageRun, receiver},
        {"Cfu", [](VirtualScheduler &s) { return std::unique_ptr<FlowRun>(new CfuRun(s)); }, cfu},
        {"LundenController", lundenControllerRun, lunden, false, false},
        {"LundenControllerPage",
         [](VirtualScheduler &s) { return lundenPageRun(lundenControllerRun(s), DeviceType::Lunden); }, lunden, false,
         false},
        {"LundenBoot", lundenBootRun, lunden, false, false},
        // The dock's and the receiver's boot information (reply byte 18 on)
        // says how many leading bytes the device keeps; a flipped bit there
        // is not detectable, so the corrupted byte is one they do not read.
        {"LundenDock", lundenDockRun, lundenInfo, false, false},
        {"LundenReceiver",
         [](VirtualScheduler &s) { return lundenReceiverRun(s, "lunden-receiver", DeviceType::LundenReceiver); },
         lundenInfo, false, false},
        {"LundenReceiverBoot",
         [](VirtualScheduler &s) { return lundenReceiverRun(s, "lunden-receiver-boot", DeviceType::LundenReceiverBoot); },
         lundenInfo, false, false},
        {"LundenReceiverPage",
         [](VirtualScheduler &s) {
             // The kind is given twice and has to be the same both times: once for the device and
             // its update, once for the entry the page is opened for.
             return lundenPageRun(lundenReceiverRun(s, "lunden-receiver", DeviceType::LundenReceiver),
                                  DeviceType::LundenReceiver);
         },
         lundenInfo, false, false},
        {"CorvatController", corvatRun(CorvatUpdateRun::Flow::Controller), lunden, false, false},
        {"CorvatControllerPage", corvatPageRun(CorvatUpdateRun::Flow::Controller, DeviceType::Corvat), lunden, false,
         false},
        {"CorvatControllerBootInfo", corvatRun(CorvatUpdateRun::Flow::ControllerBootInfo), lunden, false, false},
        {"CorvatControllerThroughAdapter", corvatRun(CorvatUpdateRun::Flow::ControllerThroughAdapter), lunden, false,
         false},
        {"CorvatReceiverImage", corvatRun(CorvatUpdateRun::Flow::Receiver), lunden, false, false},
        {"CorvatReceiverImagePage", corvatPageRun(CorvatUpdateRun::Flow::Receiver, DeviceType::CorvatReceiver), lunden,
         false, false},
        {"CorvatBoot", corvatRun(CorvatUpdateRun::Flow::Boot), lunden, false, false},
        {"CorvatReceiverWriter", corvatRun(CorvatUpdateRun::Flow::ReceiverWriter), lunden, false, false},
        {"GassinController", gassinControllerRun, lunden, false, false},
        {"GassinControllerPage",
         [](VirtualScheduler &s) { return gassinPageRun(gassinControllerRun(s), DeviceType::S_Gassin); }, lunden, false,
         false},
        {"GassinBoot", gassinBootRun, lunden, false, false},
        {"GassinReceiver", gassinReceiverRun, lundenInfo, false, false},
        {"GassinReceiverPage",
         [](VirtualScheduler &s) { return gassinPageRun(gassinReceiverRun(s), DeviceType::S_GassinReceiver); },
         lundenInfo, false, false},
        {"PlinketPro", [](VirtualScheduler &s) { return std::unique_ptr<FlowRun>(new PlinketProRun(s)); },
         plinketPro, false, false},
        {"PlinketProPage", [](VirtualScheduler &s) { return std::unique_ptr<FlowRun>(new PlinketProPageRun(s)); },
         plinketPro, false, true},
        {"PlinketProBoot", [](VirtualScheduler &s) { return std::unique_ptr<FlowRun>(new PlinketProRun(s, true)); },
         plinketPro, false, false},
        {"PlinketProBootPage",
         [](VirtualScheduler &s) { return std::unique_ptr<FlowRun>(new PlinketProPageRun(s, true)); }, plinketPro,
         false, false},
        // The bootloader's replies carry no status: an error reply reads
        // as a command answer (cmd word not 0), which it ignores.
        {"PlinketController", [](VirtualScheduler &s) { return std::unique_ptr<FlowRun>(new PlinketRun(s, false)); },
         lunden, false},
        {"PlinketReceiver", [](VirtualScheduler &s) { return std::unique_ptr<FlowRun>(new PlinketRun(s, true)); },
         lunden, false, false},
        {"PlinketControllerPage",
         [](VirtualScheduler &s) { return std::unique_ptr<FlowRun>(new PlinketPageRun(s, false)); }, lunden, false},
        {"PlinketReceiverPage",
         [](VirtualScheduler &s) { return std::unique_ptr<FlowRun>(new PlinketPageRun(s, true)); }, lunden, false},
        // Error replies carry status 4 in the command field.
        {"SNorrowKeyboard",
         [](VirtualScheduler &s) {
             // The four SNorrow entries differ only in this pair of emulator name and kind.
             return std::unique_ptr<FlowRun>(new SNorrowRun(s, "norrow-keyboard", DeviceType::S_NorrowKeyBoard));
         },
         snorrow, false, false},
        {"SNorrowKeyboardBoot",
         [](VirtualScheduler &s) {
             return std::unique_ptr<FlowRun>(new SNorrowRun(s, "norrow-keyboard-boot", DeviceType::S_NorrowKeyBoardBoot));
         },
         snorrow, false, false},
        {"SNorrowReceiver",
         [](VirtualScheduler &s) {
             return std::unique_ptr<FlowRun>(
                 new SNorrowRun(s, "norrow-receiver-alone", DeviceType::S_NorrowKeyBoardReceiver));
         },
         snorrow, false, false},
        {"SNorrowReceiverBoot",
         [](VirtualScheduler &s) {
             return std::unique_ptr<FlowRun>(
                 new SNorrowRun(s, "norrow-receiver-boot", DeviceType::S_NorrowKeyBoardReceiverBoot));
         },
         snorrow, false, false},
        {"TrevelKeyboard", [](VirtualScheduler &s) { return std::unique_ptr<FlowRun>(new TrevelRun(s)); }, trevel,
         false, true},
        {"PavlinKeyboard",
         [](VirtualScheduler &s) {
             return std::unique_ptr<FlowRun>(new PavlinKeyboardRun(s, "pavlin-keyboard", false));
         },
         pavlin, false, false},
        {"PavlinKeyboardThroughReceiver",
         [](VirtualScheduler &s) {
             // True sends the update through the receiver, to go with the emulator that has a
             // keyboard linked behind it.
             return std::unique_ptr<FlowRun>(new PavlinKeyboardRun(s, "pavlin-receiver-linked", true));
         },
         pavlin, false, false},
    };
    // Flows registered from the families' own folders are put behind these, so they pass through
    // the same tests without any change here.
    return list + registeredFaultMatrixFlows();
}

// The first four strike a report on its way to the device, the other six a reply coming back. A
// new fault needs its place in faultName(), onOutput(), inject() and the list of values at the
// end.
enum class Fault {
    SilentFromStep,
    Unplugged,
    FailedWrite,
    PacketCorrupted,
    ErrorReply,
    ShortReply,
    OtherCommand,
    DuplicateReply,
    LateReply,
    CorruptedReply,
};

// The text is used in failure messages and, with the spaces replaced, in test names. Two faults
// must not share a text, or their tests would have the same name.
const char *faultName(Fault f)
{
    switch (f) {
    case Fault::SilentFromStep: return "silent from the step";
    case Fault::Unplugged: return "unplugged";
    case Fault::FailedWrite: return "failed write";
    case Fault::PacketCorrupted: return "packet corrupted on the way";
    case Fault::ErrorReply: return "error reply";
    case Fault::ShortReply: return "short reply";
    case Fault::OtherCommand: return "reply to another command";
    case Fault::DuplicateReply: return "duplicate reply";
    case Fault::LateReply: return "late reply";
    case Fault::CorruptedReply: return "corrupted reply byte";
    }
    return "";
}

// Decides what a step is for a fault: an output report of the program or a reply of the device. It
// has to agree with inject(), or the test would walk through the wrong count and miss steps or try
// some that do not exist.
bool onOutput(Fault f)
{
    return f == Fault::SilentFromStep || f == Fault::Unplugged || f == Fault::FailedWrite || f == Fault::PacketCorrupted;
}

// Sets one fault on the device for the given step, where the first step is 1. What depends on the
// protocol comes from the shape: which byte is spoiled, what a refusal looks like, and how late a
// late reply is. With a resend time of 2000 ms the late reply comes after 2500 ms, when a program
// that resends has already done so.
void inject(EmulatedDevice *d, Fault f, int step, const FaultShape &shape)
{
    using R = EmulatedDevice::ReplyFault;
    using O = EmulatedDevice::OutputFault;
    switch (f) {
    case Fault::SilentFromStep: return d->injectOutputFault(step, O::Silent);
    case Fault::Unplugged: return d->injectOutputFault(step, O::Unplug);
    case Fault::FailedWrite: return d->injectOutputFault(step, O::Fails);
    case Fault::PacketCorrupted: return d->injectOutputFault(step, O::Corrupt, shape.corruptPacketByte);
    case Fault::ErrorReply: return d->injectReplyFault(step, R::Mutate, 0, shape.errorReply);
    case Fault::ShortReply: return d->injectReplyFault(step, R::Short, 10);
    case Fault::OtherCommand: return d->injectReplyFault(step, R::Mutate, 0, shape.otherCommand);
    case Fault::DuplicateReply: return d->injectReplyFault(step, R::Duplicate);
    case Fault::LateReply: return d->injectReplyFault(step, R::Late, shape.resendMs + 500);
    case Fault::CorruptedReply: return d->injectReplyFault(step, R::Corrupt, shape.corruptReplyByte);
    }
}

// Runs until the flow has ended, then long enough for any late reply or
// resend to arrive and show a second end.
void runToEnd(VirtualScheduler &scheduler, FlowRun &run, const FaultShape &shape)
{
    // Moves the virtual clock by whole seconds, for at most 600 of them. A flow that never ends
    // does not hang the test: the loop runs out, ends stays empty and the caller's check on
    // exactly one end fails.
    for (int s = 0; s < 600 && run.ends.isEmpty(); ++s)
        scheduler.advance(1000);
    // The extra time is longer than the longest delay of a late reply: with 3000 ms it is 10000 ms
    // against 3500 ms. It also lets leftovers of a faulted run arrive before the caller clears
    // ends for the next one.
    scheduler.advance(3 * shape.resendMs + 1000);
    // What the run asked to delete later goes now, as the program's event
    // loop would delete it (overlays hidden and taken off their window).
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class UpdateFaultMatrixTest : public VirtualTimeTest, public ::testing::WithParamInterface<Flow>
{
protected:
    // The member hides the free function of the same name, so the call needs the leading colons.
    void runToEnd(FlowRun &run) { ::runToEnd(scheduler, run, GetParam().shape); }
};

// One flow with one kind of fault, injected at each of the flow's steps in
// turn (a test per flow and fault, so that the long flows spread over the
// test shards).
class FaultedRunTest : public VirtualTimeTest, public ::testing::WithParamInterface<std::tuple<Flow, Fault>>
{
protected:
    // Here the parameter is a pair of flow and fault, so the shape has to be taken from its first
    // part.
    void runToEnd(FlowRun &run) { ::runToEnd(scheduler, run, std::get<0>(GetParam()).shape); }
};

TEST_P(FaultedRunTest, EveryFaultedRunEndsOnceNeverSucceedsOverAWrongFlashAndAFreshRunSucceeds)
{
    const auto &[flow, fault] = GetParam();
    // A run without faults comes first to learn how many steps the flow has. The inner braces
    // destroy it before the next run is made, because runs reset and use the same program-wide
    // managers and must not overlap.
    int outputs = 0, replies = 0;
    {
        auto clean = flow.make(scheduler);
        clean->start();
        runToEnd(*clean);
        // Compares with a list of one success that carries the run's own message, so any message
        // is accepted but a second end or a failure is not. If nothing ended, value(0) gives a
        // default entry and the comparison fails without reading past the list.
        ASSERT_EQ(clean->ends, (Ends{{true, clean->ends.value(0).second}})) << "a clean run";
        ASSERT_TRUE(clean->deviceHoldsImage());
        outputs = int(clean->device()->outputReports().size());
        replies = clean->device()->repliesSent();
    }
    // A flow with 12 outputs and 9 replies gets 12 runs for an unplug and 9 for a short reply. If
    // a count were 0, the loop would not run and only the clean run would have been tested.
    const int steps = onOutput(fault) ? outputs : replies;
    for (int step = 1; step <= steps; ++step) {
        SCOPED_TRACE(testing::Message() << flow.name << ": " << faultName(fault) << " at step " << step);
        // Every step gets a new device and a new hub, so the fault at step 5 does not meet flash
        // contents left behind by step 4.
        auto run = flow.make(scheduler);
        inject(run->device(), fault, step, flow.shape);
        run->start();
        runToEnd(*run);
        ASSERT_EQ(run->ends.size(), 1) << "ends exactly once";
        // A failure is a fair answer to a fault, and so is success if the flow got over it. What
        // is ruled out is success while the device holds something else.
        if (run->ends.first().first) {
            ASSERT_TRUE(run->deviceHoldsImage()) << "success over a wrong flash";
        }

        // A fresh run on the same device succeeds.
        run->device()->clearFaults();
        // Only a device that was really pulled is plugged in again. After the other faults the run
        // keeps its link and its objects, so the fresh run also shows that the writer left them in
        // a usable state. The faults are cleared before, so that none strikes while the device
        // comes back.
        if (!run->device()->isPlugged())
            run->replug();
        // The first run's end must go, otherwise runToEnd() would find ends filled, skip its
        // waiting loop and stop after the short extra time.
        run->ends.clear();
        run->start();
        runToEnd(*run);
        ASSERT_EQ(run->ends.size(), 1);
        ASSERT_TRUE(run->ends.first().first) << run->ends.first().second.toStdString() << " after "
                                             << run->device()->outputReports().size() << " outputs";
        ASSERT_TRUE(run->deviceHoldsImage());
    }
}

// Starts each flow with files that must not be written. Each has to end once and in failure, and
// the flash must stay untouched, with one exception for files that are too large. Each case gets a
// fresh device, so a touch cannot come from an earlier case.
TEST_P(UpdateFaultMatrixTest, ImagesThatCannotBeWrittenAreRefusedBeforeTheFlashIsTouched)
{
    const Flow &flow = GetParam();
    const QByteArray data = patternBytes(600, 8);
    const QByteArray whole = segmentBytes(data, 1, 0);
    struct Case {
        const char *name;
        QByteArray file;
    };
    // All cases but the empty one are built as segments. The truncated file promises 600 bytes and
    // holds 500, the header-only one promises none, the oversized one holds 512 KiB, and the last
    // carries product id 0x7777.
    QList<Case> cases = {
        {"empty", {}},
        {"truncated", whole.left(whole.size() - 100)},
        {"header only", segmentBytes({}, 1, 0)},
        {"oversized", segmentBytes(patternBytes(512 * 1024, 2), 1, 0)},
        {"other model", segmentBytes(data, 1, 0x7777)},
    };
    // A flow can bring further files that its own rules must refuse; they are treated like the
    // common ones.
    for (const auto &[name, file] : flow.refusedFiles)
        cases.append({name, file});
    for (const Case &c : cases) {
        // CFU files carry no segment header: the device itself judges them.
        if (QByteArrayView(flow.name) == "Cfu" && QByteArrayView(c.name) != "empty")
            continue;
        // A flow that does not look at the product id would take this file as a good one, so the
        // case says nothing about it.
        if (!flow.checksProductId && QByteArrayView(c.name) == "other model")
            continue;
        // Without headers there is no promised length to fall short of, so a cut file cannot be
        // told from a short one.
        if (!flow.filesCarryHeaders && (QByteArrayView(c.name) == "truncated" || QByteArrayView(c.name) == "header only"))
            continue;
        SCOPED_TRACE(testing::Message() << flow.name << ": " << c.name);
        auto run = flow.make(scheduler);
        run->startFile(c.file);
        runToEnd(*run);
        ASSERT_EQ(run->ends.size(), 1);
        EXPECT_FALSE(run->ends.first().first);
        // A writer that does not know the size of the flash learns that a file is too large only
        // from the device, perhaps after it has begun to write. It must still end in failure, but
        // a touched flash is allowed in that one case.
        if (flow.knowsFlashSize || QByteArrayView(c.name) != "oversized") {
            EXPECT_FALSE(run->flashTouched());
        }
    }
}

// A device of another family plugged beside the one updated (a Plinket, or
// a Lunden beside the Plinkets): while the update runs the carousel turns
// to it (the hub's slots and the shown kind are its), it is unplugged,
// plugged back and shown again. The update ends truly on its own device,
// and the device beside receives nothing that changes it.
TEST_P(UpdateFaultMatrixTest, ADeviceBesideReceivesNothingWhileTheCarouselTurnsToIt)
{
    const Flow &flow = GetParam();
    auto run = flow.make(scheduler);
    const FlowRun::Served served = run->served();
    if (!served.hub)
        GTEST_SKIP() << "the flow writes its device without the hub";
    DeviceHub &hub = **served.hub;
    // What the flow addresses is noted before the second device is plugged, as plugging may change
    // it. The shared pointers also keep the flow's objects alive while the hub's slots point
    // elsewhere. Controllers and keyboards sit in different slots, and the one that is filled is
    // the flow's own.
    const DeviceType ownKind = KDeviceManager::shared().connectedDevice;
    const std::shared_ptr<GamepadDevice> ownController = hub.connectedGamepadDevice;
    const std::shared_ptr<PavlinKBDevice> ownKeyboard = hub.connectedPavlinKBDevice;
    const std::shared_ptr<HidDeviceObject> own = ownController ? std::shared_ptr<HidDeviceObject>(ownController)
                                                               : std::shared_ptr<HidDeviceObject>(ownKeyboard);
    ASSERT_TRUE(own) << "the flow addresses its device through the hub";
    // "PlinketPro" also starts with "Plinket", so it is ruled out by name: "PlinketReceiver" gives
    // true, "PlinketProBoot" false. The device beside must be of another family than the one
    // updated.
    const bool plinketFlow = QByteArrayView(flow.name).startsWith("Plinket") && !QByteArrayView(flow.name).startsWith("PlinketPro");
    const QString otherEmulator = plinketFlow ? QStringLiteral("lunden") : QStringLiteral("plinket");
    const DeviceType otherKind = plinketFlow ? DeviceType::Lunden : DeviceType::S_Plinket;
    std::unique_ptr<EmulatedDevice> other = DeviceEmulators::make(otherEmulator);
    ASSERT_TRUE(other);

    // Both listed as the shell lists them; the flow's device addressed.
    std::shared_ptr<GamepadDevice> otherObject;
    // Runs on each plugging of the other device. The flow's own entry is added only if no entry
    // has its id, so the second call does not list it twice. The other device gets a new object
    // each time, since the earlier one belongs to the connection that was cut.
    const auto list = [&] {
        if (!served.hub->hasEntry([&](const AllDeviceModel &e) { return DeviceHub::entryDeviceId(e) == own->deviceId(); }))
            served.hub->appendEntry(served.hub->makeEntry(ownKind, own));
        otherObject = served.hub->makeGamepadDevice(other->info());
        served.hub->appendEntry(served.hub->makeEntry(otherKind, otherObject));
    };
    // What the plugging set off runs before the entries are added, so list() sees what the hub
    // itself has done with the device.
    const auto plugOther = [&] {
        auto matching = served.backend->matchingList();
        matching.append({other->info().vendorId, other->info().productId});
        served.backend->setMatchingList(matching);
        served.backend->plug(other.get());
        scheduler.runDue();
        list();
    };
    // Puts back both slots and the kind, the state the flow's own constructor left behind.
    const auto showOwn = [&] {
        KDeviceManager::shared().setConnectedDevice(ownKind);
        hub.connectedGamepadDevice = ownController;
        hub.connectedPavlinKBDevice = ownKeyboard;
    };
    const auto showOther = [&] {
        KDeviceManager::shared().setConnectedDevice(otherKind);
        hub.connectedGamepadDevice = otherObject;
    };
    plugOther();
    // Three virtual seconds leave time for what is exchanged when a device is plugged in. The
    // record is then cleared, so that only reports sent from here on count against the flow.
    scheduler.advance(3000);
    showOwn();
    other->clearRecorded();

    // The flow's device answers a little late, so that the run is still
    // going when the carousel turns and the other device comes and goes.
    run->device()->setLatency(5);
    run->start();
    // Twenty milliseconds are enough to begin but, with the added delay, not to finish. The check
    // after it keeps the test honest: a run already over at this point would pass without ever
    // having met the change of device.
    scheduler.advance(20);
    ASSERT_TRUE(run->ends.isEmpty()) << "the run ended before the carousel turned";
    showOther();
    scheduler.advance(300);
    // The other device goes and comes back in the middle of the run. showOther() is called again
    // afterwards because the new plugging made a new object, and the hub's slot would otherwise
    // keep the removed one.
    served.backend->unplug(other.get());
    scheduler.advance(300);
    plugOther();
    showOther();
    runToEnd(*run);
    ASSERT_EQ(run->ends.size(), 1) << "ends exactly once";
    EXPECT_TRUE(run->ends.first().first) << run->ends.first().second.toStdString();
    EXPECT_TRUE(run->deviceHoldsImage());
    // The close of an update (81 04 13: the configuration area was
    // rewritten) counts as well: the emulators do not count it, as a
    // Lunden's pages send it when they open.
    QStringList sent;
    int closes = 0;
    // Looks through all that the other device received since the record was cleared. The first 20
    // bytes of each report are kept as hex for the failure message; reports that begin with 81 04
    // 13 00 are counted apart and added to the emulator's own count, and the sum has to be 0.
    for (const QByteArray &r : other->outputReports()) {
        sent << QString::fromLatin1(r.left(20).toHex());
        if (r.startsWith(QByteArray::fromHex("81041300")))
            ++closes;
    }
    EXPECT_EQ(other->stateChangingRequests() + closes, 0)
        << "the device beside was written: " << sent.join(u' ').toStdString();
}

// An update asked for on a device's firmware page is that device's, though
// the program-wide addressing says otherwise by the click: another
// controller plugged since the page opened (the hub addresses it, the shown
// kind and mode are its), or only the mode of another controller's page
// shown since. The update ends on the page's device, which holds the image,
// in that device's own mode; the other controller receives nothing that
// changes it.
TEST_P(UpdateFaultMatrixTest, AnUpdateAskedOnAPageIsItsDevicesWhateverIsAddressedAtTheClick)
{
    const Flow &flow = GetParam();
    // The first case changes the addressed controller, the kind and the mode, the second only the
    // mode. They run one after the other, each with a new run and device, so the second starts
    // without traces of the first.
    enum class Shown { AnotherControllerPlugged, AnotherControllersMode };
    for (const Shown shown : {Shown::AnotherControllerPlugged, Shown::AnotherControllersMode}) {
        SCOPED_TRACE(shown == Shown::AnotherControllerPlugged ? "another controller plugged and shown"
                                                              : "another controller's mode shown");
        auto run = flow.make(scheduler);
        const FlowRun::Served served = run->served();
        if (!served.hub)
            GTEST_SKIP() << "the flow writes its device without the hub";
        DeviceHub &hub = **served.hub;
        // The kind and object are read before anything else is plugged, so they are the flow's
        // own.
        const DeviceType ownKind = KDeviceManager::shared().connectedDevice;
        const std::shared_ptr<GamepadDevice> own = hub.connectedGamepadDevice;
        if (!own)
            GTEST_SKIP() << "the flow's device is no controller";
        // Several flows set the hub's controller without an entry for it. The page is opened for
        // an entry, so one is added where none has this id, and then found again by the same id.
        if (!served.hub->hasEntry([&](const AllDeviceModel &e) { return DeviceHub::entryDeviceId(e) == own->deviceId(); }))
            served.hub->appendEntry(served.hub->makeEntry(ownKind, own));
        AllDeviceModel ownEntry;
        for (const AllDeviceModel &e : std::as_const(KDeviceManager::shared().devices))
            if (DeviceHub::entryDeviceId(e) == own->deviceId())
                ownEntry = e;
        // The page gets its device now, before the addressing is turned away. From here on the
        // page's own entry is the only thing that says which device is meant.
        if (!run->openPage(ownEntry))
            GTEST_SKIP() << "the flow has no page";
        // Always differs from the mode of the flow's device: dinputMode becomes switchMode, and
        // any other mode becomes dinputMode. An update that went by the shown mode would therefore
        // go by a wrong one.
        const GamepadMode otherMode =
            ownEntry.platform == GamepadMode::dinputMode ? GamepadMode::switchMode : GamepadMode::dinputMode;

        const bool plinketFlow =
            QByteArrayView(flow.name).startsWith("Plinket") && !QByteArrayView(flow.name).startsWith("PlinketPro");
        std::unique_ptr<EmulatedDevice> other =
            DeviceEmulators::make(plinketFlow ? QStringLiteral("lunden") : QStringLiteral("plinket"));
        ASSERT_TRUE(other);
        // Only the first case plugs the second controller, with an entry in the other mode, and
        // makes it the hub's controller and shown kind. In the second case it stays unplugged and
        // the hub still addresses the flow's device.
        if (shown == Shown::AnotherControllerPlugged) {
            auto matching = served.backend->matchingList();
            matching.append({other->info().vendorId, other->info().productId});
            served.backend->setMatchingList(matching);
            served.backend->plug(other.get());
            scheduler.runDue();
            const auto otherObject = served.hub->makeGamepadDevice(other->info());
            const DeviceType otherKind = plinketFlow ? DeviceType::Lunden : DeviceType::S_Plinket;
            served.hub->appendEntry(served.hub->makeEntry(otherKind, otherObject, otherMode));
            scheduler.advance(3000);
            KDeviceManager::shared().setConnectedDevice(otherKind);
            hub.connectedGamepadDevice = otherObject;
        }
        // Set last, after the waiting time, so that nothing that ran while the other controller
        // was plugged in can change it back before the start.
        GamepadManager::shared().currentPlatform = otherMode;
        other->clearRecorded();

        // Starting does not put the addressing right: the Plinket runs address their device anew
        // only when the hub has no controller or a removed one, and here it has one that is
        // present.
        run->start();
        runToEnd(*run);
        ASSERT_EQ(run->ends.size(), 1) << "ends exactly once";
        EXPECT_TRUE(run->ends.first().first) << run->ends.first().second.toStdString();
        EXPECT_TRUE(run->deviceHoldsImage());
        // The close of an update counts as in the test above.
        QStringList sent;
        int closes = 0;
        for (const QByteArray &r : other->outputReports()) {
            sent << QString::fromLatin1(r.left(20).toHex());
            if (r.startsWith(QByteArray::fromHex("81041300")))
                ++closes;
        }
        EXPECT_EQ(other->stateChangingRequests() + closes, 0)
            << "the other controller was written: " << sent.join(u' ').toStdString();
    }
}

// The flow's name is used unchanged as the test's name, so it must be unique and consist of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Flows, UpdateFaultMatrixTest, ::testing::ValuesIn(flows()),
                         [](const ::testing::TestParamInfo<Flow> &info) { return std::string(info.param.name); });

// Every flow is combined with each of the ten faults, and each pair is a test of its own. A fault
// left out of this list is not tested, even if inject() knows it.
INSTANTIATE_TEST_SUITE_P(
    Flows, FaultedRunTest,
    ::testing::Combine(::testing::ValuesIn(flows()),
                       ::testing::Values(Fault::SilentFromStep, Fault::Unplugged, Fault::FailedWrite,
                                         Fault::PacketCorrupted, Fault::ErrorReply, Fault::ShortReply,
                                         Fault::OtherCommand, Fault::DuplicateReply, Fault::LateReply,
                                         Fault::CorruptedReply)),
    [](const ::testing::TestParamInfo<std::tuple<Flow, Fault>> &info) {
        // Flow and fault are joined and then cleaned, as test names may not hold spaces: "Cfu"
        // with "late reply" becomes "Cfu_late_reply". The characters go to isalnum() as unsigned,
        // because negative values are not allowed there.
        std::string name = std::string(std::get<0>(info.param).name) + "_" + faultName(std::get<1>(info.param));
        for (char &c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
                c = '_';
        return name;
    });

} // namespace
