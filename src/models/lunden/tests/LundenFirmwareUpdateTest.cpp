// The Lunden family's firmware updates against their emulated devices
// through the real hub: the controller (normal mode and bootloader), the
// dock and the receiver (normal mode and bootloader).

#include "support/TestSupport.h"

#include "models/lunden/LundenFirmwareUpdate.h"
#include "models/lunden/emulator/EmulatedLunden.h"
#include "models/lunden/emulator/EmulatedLundenBootloader.h"

#include "device/ByteReader.h"
#include "device/ByteWriter.h"
#include "device/GlobalTool.h"
#include "support/TestHub.h"
#include "device/KData.h"
#include "device/KDeviceManager.h"
#include "emulator/DeviceEmulators.h"
#include "emulator/EmulatedHidBackend.h"
#include "platform/AppConfig.h"
#include "update/BlockFirmwareEngine.h"
#include "update/ControllerReceiverUpdate.h"

#include <QRandomGenerator>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// The seed fixes the bytes, so the same length and seed give the same data again; tests rely on
// this to rebuild an expected image instead of passing it around.
QByteArray pattern(qsizetype n, quint32 seed)
{
    QRandomGenerator gen(seed);
    QByteArray out(n, '\0');
    for (qsizetype i = 0; i < n; ++i)
        out[i] = char(gen.bounded(256));
    return out;
}

// Builds one file segment, a header followed by the data. The last argument makes the header claim
// a length other than the data's, which is how a file with a bad length is made.
QByteArray segment(const QByteArray &data, quint32 pid, quint32 address, quint32 version = 0x0110,
                   std::optional<quint32> desLen = std::nullopt)
{
    FIRMWARE_HEADER_T h;
    h.version = version;
    h.desAddress = address;
    h.desLen = desLen.value_or(quint32(data.size()));
    h.pid = pid;
    return h.toBytes() + data;
}

// Reads the payload as consecutive 32-bit values; up to three bytes left at the end are dropped,
// so the payload length is checked separately where it matters.
QList<quint32> words(const QByteArray &payload)
{
    QList<quint32> out;
    ByteReader r(payload);
    while (r.remaining() >= 4)
        out.append(r.u32());
    return out;
}

// Ties together the label for failure messages, the name an emulator is registered under and the
// device type handed to the update. The registered name has to match exactly, or plug finds no
// device.
struct Kind {
    const char *name;
    const char *emulator;
    DeviceType type;
};

const Kind controller{"controller", "lunden", DeviceType::Lunden};
const Kind boot{"bootloader", "lunden-boot", DeviceType::LundenBoot};
const Kind dock{"dock", "lunden-dock", DeviceType::LundenBootDock};
const Kind receiver{"receiver", "lunden-receiver", DeviceType::LundenReceiver};
const Kind receiverBoot{"receiver bootloader", "lunden-receiver-boot", DeviceType::LundenReceiverBoot};

// The members are public because the fault and set-up lambdas in the test bodies reach them
// through a reference to this base class, which protected access would not allow from a derived
// test.
class LundenFirmwareUpdateTest : public VirtualTimeTest
{
public:
    void SetUp() override
    {
        VirtualTimeTest::SetUp();
        backend = std::make_unique<EmulatedHidBackend>(&scheduler);
        hub = TestHub(backend.get(), &scheduler);
        backend->start();
        // The flag lives in shared data and outlasts a fixture, so it is cleared here and again in
        // TearDown. Several tests call both functions inside a loop, which is also why the list of
        // ends is emptied.
        KSaveKeyData::shared().isUpdateStatus = false;
        ends.clear();
    }
    void TearDown() override
    {
        // The update goes first because it was built on the hub and clears the shared flag when it
        // is destroyed; the backend goes last because the hub was built on it.
        update.reset();
        hub->connectedGamepadDevice.reset();
        KDeviceManager::shared().setConnectedDevice(DeviceType::None);
        KDeviceManager::shared().setDevices({});
        KSaveKeyData::shared().isUpdateStatus = false;
        device.reset();
        hub.reset();
        backend.reset();
        VirtualTimeTest::TearDown();
    }

    void plug(const Kind &kind)
    {
        device = DeviceEmulators::make(QString::fromLatin1(kind.emulator));
        ASSERT_TRUE(device);
        // The list is extended rather than replaced, and set before the device is plugged, so that
        // its ids are already among those to match when it arrives.
        auto list = backend->matchingList();
        list.append({device->info().vendorId, device->info().productId});
        backend->setMatchingList(list);
        backend->plug(device.get());
        scheduler.runDue();
        KDeviceManager::shared().setConnectedDevice(kind.type);
        hub->connectedGamepadDevice = hub.makeGamepadDevice(device->info());
        // Traffic caused by the connection itself is allowed to finish here, and the recorded
        // packets are dropped below, so the tests count only what the update sends.
        scheduler.runUntilIdle(10000);
        update = std::make_unique<LundenFirmwareUpdate>(hub.get());
        QObject::connect(update.get(), &LundenFirmwareUpdate::finished,
                         [this](bool ok, const QString &m) { ends.append({ok, m}); });
        flash().packets.clear();
    }
    // The normal-mode controller and the other kinds are emulated by two classes, but both expose
    // the same responder, so the tests can look at flash and packets without knowing which one is
    // plugged in.
    LundenBootResponder &flash()
    {
        if (auto *l = qobject_cast<EmulatedLunden *>(device.get()))
            return l->firmware();
        return qobject_cast<EmulatedLundenBootloader *>(device.get())->firmware();
    }
    // Null for the normal-mode controller, whose emulator is the other class, so it is used just
    // with the dock and the receivers.
    EmulatedLundenBootloader *bootloader() { return qobject_cast<EmulatedLundenBootloader *>(device.get()); }
    bool start(const Kind &kind, const QByteArray &file)
    {
        // A file that does not split is passed on as an empty list instead of stopping here, so
        // that the update itself has to refuse it and report the failure.
        const auto segments = LundenFirmwareUpdate::splitFile(file);
        return update->start(kind.type, segments ? *segments : QList<FirmwareModel>{});
    }
    void runToEnd()
    {
        // Waits up to 600 virtual seconds for an end, then 10 more, so that a second end signal or
        // a late packet would still be seen by the checks.
        for (int s = 0; s < 600 && ends.isEmpty(); ++s)
            scheduler.advance(1000);
        scheduler.advance(10000);
    }
    // Returns copies in the order sent, resends included, so a count can be higher than the number
    // of distinct requests.
    QList<LundenBootResponder::Packet> packets(quint16 command)
    {
        QList<LundenBootResponder::Packet> out;
        for (const auto &p : flash().packets)
            if (p.header.cmd == command)
                out.append(p);
        return out;
    }

    std::unique_ptr<EmulatedHidBackend> backend;
    TestHub hub;
    std::unique_ptr<EmulatedDevice> device;
    std::unique_ptr<LundenFirmwareUpdate> update;
    QList<std::pair<bool, QString>> ends;
};

// A file for each kind and where its bytes must land.
struct Image {
    QByteArray file;
    // Flash addresses with the bytes expected there; segments the update must skip are left out.
    QList<std::pair<quint32, QByteArray>> placement;
};

Image imageFor(const Kind &kind)
{
    // The 0x6009 segment is written in blocks from address 0, while the 0x1234 segment lands at
    // the image base whatever address its header gives.
    if (kind.type == DeviceType::Lunden) {
        const QByteArray blocks = pattern(9000, 1), image = pattern(700, 2);
        return {segment(blocks, 0x6009, 0) + segment(image, 0x1234, 0x20000),
                {{0, blocks}, {LundenFirmwareUpdate::imageBase, image}}};
    }
    // In the bootloader only the 0x1234 segment is written; the 0x6009 one is there to show that
    // it is passed over.
    if (kind.type == DeviceType::LundenBoot) {
        const QByteArray image = pattern(1000, 3);
        return {segment(pattern(100, 9), 0x6009, 0) + segment(image, 0x1234, 0),
                {{LundenFirmwareUpdate::imageBase, image}}};
    }
    if (kind.type == DeviceType::LundenBootDock) {
        const QByteArray low = pattern(5000, 4), high = pattern(3000, 5);
        return {segment(low, 0x600D, 0) + segment(high, 0x600D, EmulatedLundenBootloader::dockSecondArea),
                {{0, low}, {EmulatedLundenBootloader::dockSecondArea, high}}};
    }
    // Two segments share id and address, and the second is the one expected in flash. Its length,
    // 0x2001, is one byte more than two 0x1000 steps, so a third erase is needed.
    const QByteArray image = pattern(0x2001, 6);
    return {segment(pattern(50, 7), 0x600A, 0) + segment(image, 0x600A, 0), {{0, image}}};
}

// Compares just the listed ranges; bytes written elsewhere do not make it fail.
bool holds(LundenBootResponder &flash, const Image &image)
{
    for (const auto &[address, bytes] : image.placement)
        if (flash.read(address, bytes.size()) != bytes)
            return false;
    return true;
}

const QList<Kind> allKinds{controller, boot, dock, receiver, receiverBoot};

TEST_F(LundenFirmwareUpdateTest, EachKindWritesItsImageAndEndsOnceWithTheUpdateFlagCleared)
{
    for (const Kind &kind : allKinds) {
        SCOPED_TRACE(kind.name);
        // Each pass starts with a fresh hub, flash and shared state. Calling TearDown first pairs
        // with the SetUp the framework has already run, and its own final TearDown closes the last
        // pass.
        TearDown();
        SetUp();
        plug(kind);
        const Image image = imageFor(kind);
        bool closeRequested = false;
        QObject::connect(update.get(), &LundenFirmwareUpdate::closeRequested, [&] { closeRequested = true; });
        QList<double> progress;
        QObject::connect(update.get(), &LundenFirmwareUpdate::progressChanged, [&](double f) { progress.append(f); });
        ASSERT_TRUE(start(kind, image.file));
        // The flag has to be set by the time start returns, before any virtual time has passed.
        EXPECT_TRUE(KSaveKeyData::shared().isUpdateStatus);
        runToEnd();
        ASSERT_EQ(ends.size(), 1);
        EXPECT_TRUE(ends[0].first) << ends[0].second.toStdString();
        EXPECT_TRUE(holds(flash(), image));
        EXPECT_EQ(flash().restarts, 1);
        EXPECT_FALSE(KSaveKeyData::shared().isUpdateStatus);
        // Of the five kinds, only the controller's bootloader asks for its page to be closed.
        EXPECT_EQ(closeRequested, kind.type == DeviceType::LundenBoot);
        ASSERT_FALSE(progress.isEmpty());
        // Equal neighbours are allowed, but progress must not go back, even where a stage starts
        // over with a new segment.
        EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
        EXPECT_DOUBLE_EQ(progress.last(), 1.0);
    }
}

TEST_F(LundenFirmwareUpdateTest, AReceiverThatComesBackAsItsBootloaderIsWrittenThere)
{
    plug(receiver);
    const QByteArray image = pattern(3000, 21);
    ASSERT_TRUE(start(receiver, segment(image, 0x600A, 0)));
    scheduler.advance(100);
    // After 100 ms only the switch-over command has gone out; the next one waits for the 2000 ms
    // pause, which leaves time to swap the devices below.
    ASSERT_EQ(flash().commands(), (QList<quint16>{0x0C}));
    // The receiver leaves and its bootloader arrives as another device,
    // which the page makes the hub's controller.
    backend->unplug(device.get());
    scheduler.advance(100);
    auto bootloaderDevice = DeviceEmulators::make(QStringLiteral("lunden-receiver-boot"));
    auto list = backend->matchingList();
    list.append({bootloaderDevice->info().vendorId, bootloaderDevice->info().productId});
    backend->setMatchingList(list);
    backend->plug(bootloaderDevice.get());
    scheduler.advance(100);
    // Both the shared device type and the hub's controller must point to the bootloader before the
    // pause ends, since the running update carries on with whatever is connected then.
    KDeviceManager::shared().setConnectedDevice(DeviceType::LundenReceiverBoot);
    hub->connectedGamepadDevice = hub.makeGamepadDevice(bootloaderDevice->info());
    runToEnd();
    ASSERT_EQ(ends.size(), 1);
    EXPECT_TRUE(ends[0].first) << ends[0].second.toStdString();
    auto &written = qobject_cast<EmulatedLundenBootloader *>(bootloaderDevice.get())->firmware();
    EXPECT_EQ(written.read(0, image.size()), image);
    EXPECT_EQ(written.restarts, 1);
    // The bootloader is a local object while the backend belongs to the fixture and lives longer,
    // so it is unplugged before it goes out of scope.
    backend->unplug(bootloaderDevice.get());
}

TEST_F(LundenFirmwareUpdateTest, TheControllerSequenceQueriesBlocksThenWritesTheImageAndSavesItsInfo)
{
    plug(controller);
    const Image image = imageFor(controller);
    ASSERT_TRUE(start(controller, image.file));
    runToEnd();
    ASSERT_TRUE(ends.value(0).first);
    // Blocks of the 9000-byte segment: asked with the block address, its
    // length and the block size, the header at offset 0; the image's block
    // is asked for at the flash base once it is written, the header at the
    // base.
    QList<QList<quint32>> queries;
    // The two kinds of query are told apart by the address in the payload's first word. A block
    // that gets written is asked for before and after, so repeated payloads are kept once to leave
    // the sequence of blocks.
    QList<QList<quint32>> imageQueries;
    const quint32 base = LundenFirmwareUpdate::imageBase;
    for (const auto &p : packets(0xC3)) {
        EXPECT_EQ(p.header.len, 12);
        EXPECT_EQ(p.header.totalLen, 12u);
        EXPECT_EQ(p.header.crc16, GlobalTool::crc16Modbus(p.payload));
        const bool inImage = words(p.payload).value(0) >= base;
        EXPECT_EQ(p.header.offset, inImage ? base : 0u);
        QList<QList<quint32>> &list = inImage ? imageQueries : queries;
        if (!list.contains(words(p.payload)))
            list.append(words(p.payload));
    }
    EXPECT_EQ(queries, (QList<QList<quint32>>{{0, 4096, 4096}, {4096, 4096, 4096}, {8192, 808, 4096}}));
    EXPECT_EQ(imageQueries, (QList<QList<quint32>>{{base, 700, 4096}}));
    const auto erases = packets(4);
    // Three erases for the blocks and one for the image. A block erase covers 0x1000 bytes even
    // for the last block, which holds 9000 - 8192 = 808, while the image erase names its exact 700
    // bytes.
    ASSERT_EQ(erases.size(), 4);
    EXPECT_EQ(erases[0].header.offset, 0u);
    EXPECT_EQ(erases[0].header.totalLen, 0x1000u);
    EXPECT_EQ(erases[2].header.offset, 8192u);
    EXPECT_EQ(erases[2].header.totalLen, 0x1000u);
    // The image: 0xC1 with 0x8000, erased whole at the base, then the info.
    const auto c1 = packets(0xC1);
    ASSERT_EQ(c1.size(), 1);
    EXPECT_EQ(c1[0].header.cmdParams, 0x8000);
    EXPECT_EQ(erases[3].header.offset, LundenFirmwareUpdate::imageBase);
    EXPECT_EQ(erases[3].header.totalLen, 700u);
    ASSERT_TRUE(flash().infoBlock);
    // The words are the length of the block segment, its version, the tag and the length of the
    // image.
    EXPECT_EQ(words(*flash().infoBlock), (QList<quint32>{9000, 0x0110, AppConfig::bootInfoTag(), 700}));
    EXPECT_EQ(flash().commands().last(), 7);
}

// The controller's image is erased whole, written as one stream, then each
// of its blocks is read back: a block whose packets were acknowledged but
// not all written shows in its CRC and is erased and written again; one
// that never reads back ends the update before the info header, and the
// controller is not restarted over it.
TEST_F(LundenFirmwareUpdateTest, AnImageBlockAcknowledgedButNotWrittenIsCaughtByItsCrc)
{
    struct Case {
        const char *what;
        int lostWrites; // packets acknowledged and dropped, from the first
        bool ok;
    };
    // The second count is far above the number of packets for 6000 bytes, rewrites included, so
    // nothing reaches the flash in that case.
    const QList<Case> cases{
        {"the first packet of the first block", 1, true},
        {"every packet", 100000, false},
    };
    const quint32 base = LundenFirmwareUpdate::imageBase;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        plug(controller);
        flash().lostWrites = c.lostWrites;
        // 6000 bytes make two blocks, 4096 and 1904, and a lost first packet damages only the
        // first.
        const QByteArray image = pattern(6000, 31);
        ASSERT_TRUE(start(controller, segment(image, 0x1234, 0x20000)));
        runToEnd();
        ASSERT_EQ(ends.size(), 1);
        EXPECT_EQ(ends[0].first, c.ok) << ends[0].second.toStdString();
        const auto erases = packets(4);
        ASSERT_FALSE(erases.isEmpty());
        EXPECT_EQ(erases[0].header.offset, base);
        // The first erase covers the whole image in both cases, because the loss can only be
        // noticed after the stream has been written.
        EXPECT_EQ(erases[0].header.totalLen, 6000u);
        if (c.ok) {
            EXPECT_EQ(flash().read(base, image.size()), image);
            // Block 0 was asked for right after its write, then erased again.
            ASSERT_GE(erases.size(), 2);
            EXPECT_EQ(erases[1].header.offset, base);
            EXPECT_EQ(erases[1].header.totalLen, 0x1000u);
            EXPECT_TRUE(flash().infoBlock.has_value());
            EXPECT_EQ(flash().restarts, 1);
        } else {
            // The failure must leave no info header behind and must not restart the device, so
            // that a damaged image is not marked as complete.
            EXPECT_EQ(ends[0].second, BlockFirmwareEngine::verifyFailedText());
            EXPECT_FALSE(flash().infoBlock.has_value());
            EXPECT_EQ(flash().restarts, 0);
        }
    }
}

// The image after the whole erase: one stream of 46-byte packets across
// the 4 KiB boundaries, then one CRC query per block and nothing erased
// again (the emulator refuses a write onto unerased flash, so the image
// landing shows the whole erase covers it).
TEST_F(LundenFirmwareUpdateTest, TheControllerImageIsOneStreamOfPacketsThenOneReadBackPerBlock)
{
    plug(controller);
    const QByteArray image = pattern(9000, 12);
    ASSERT_TRUE(start(controller, segment(image, 0x1234, 0x20000)));
    runToEnd();
    ASSERT_TRUE(ends.value(0).first) << ends.value(0).second.toStdString();
    const quint32 base = LundenFirmwareUpdate::imageBase;
    EXPECT_EQ(flash().read(base, image.size()), image);
    const auto erases = packets(4);
    ASSERT_EQ(erases.size(), 1);
    EXPECT_EQ(erases[0].header.offset, base);
    EXPECT_EQ(erases[0].header.totalLen, 9000u);
    const auto writes = packets(3);
    // Rounding up gives 196 packets: 195 full ones cover 8970 bytes and the last carries 30.
    // Packet 89 starts at 4094 and so runs across the first 4096 boundary, which packets cut per
    // block would not do.
    ASSERT_EQ(writes.size(), (9000 + 45) / 46);
    for (qsizetype i = 0; i < writes.size(); ++i)
        EXPECT_EQ(writes[i].header.offset, base + 46 * quint32(i));
    EXPECT_EQ(writes.last().header.len, 9000 - 46 * 195);
    QList<QList<quint32>> queries;
    for (const auto &p : packets(0xC3))
        queries.append(words(p.payload));
    EXPECT_EQ(queries, (QList<QList<quint32>>{{base, 4096, 4096}, {base + 4096, 4096, 4096}, {base + 8192, 808, 4096}}));
    // The read-back follows the last packet and comes before the info header.
    const QList<quint16> cmds = flash().commands();
    // Cutting the list after the last write shows the closing order: three queries, the info
    // header, then the restart.
    EXPECT_EQ(cmds.mid(cmds.lastIndexOf(3) + 1), (QList<quint16>{0xC3, 0xC3, 0xC3, 0xC4, 7}));
}

TEST_F(LundenFirmwareUpdateTest, ImageWritesGoOutInPacketsOf46AtTheFlashBase)
{
    plug(boot);
    ASSERT_TRUE(start(boot, segment(pattern(100, 8), 0x1234, 0)));
    runToEnd();
    ASSERT_TRUE(ends.value(0).first);
    QList<std::pair<quint32, int>> writes;
    for (const auto &p : packets(3)) {
        // The total length is that of the whole image in every packet, while the CRC covers just
        // the packet's own payload; 100 bytes split into 46, 46 and 8.
        writes.append({p.header.offset, p.header.len});
        EXPECT_EQ(p.header.totalLen, 100u);
        EXPECT_EQ(p.header.crc16, GlobalTool::crc16Modbus(p.payload));
    }
    const quint32 base = LundenFirmwareUpdate::imageBase;
    EXPECT_EQ(writes, (QList<std::pair<quint32, int>>{{base, 46}, {base + 46, 46}, {base + 92, 8}}));
    ASSERT_EQ(packets(4).size(), 1);
    EXPECT_EQ(packets(4)[0].header.totalLen, 100u);
}

TEST_F(LundenFirmwareUpdateTest, TheReceiverErasesInAlignmentStepsAndClosesWithTheWordSum)
{
    plug(receiverBoot);
    const QByteArray image = pattern(0x2001, 6);
    ASSERT_TRUE(start(receiverBoot, segment(image, 0x600A, 0)));
    runToEnd();
    ASSERT_TRUE(ends.value(0).first) << ends.value(0).second.toStdString();
    QList<quint32> erases;
    for (const auto &p : packets(4)) {
        erases.append(p.header.offset);
        EXPECT_EQ(p.header.totalLen, 0x1000u);
    }
    // 0x2001 bytes need three steps, the last for a single byte, and each erase names the full
    // step of 0x1000.
    EXPECT_EQ(erases, (QList<quint32>{0, 0x1000, 0x2000}));
    for (const auto &p : packets(3))
        EXPECT_EQ(p.header.totalLen, 1136u);
    const auto close = packets(0xC3);
    ASSERT_EQ(close.size(), 1);
    // The sum is computed in 64 bits but sent as its low 32 bits.
    const quint32 sum = quint32(GlobalTool::littleEndianWordSum(image));
    // The 20 bytes are twelve fixed ones, the word sum, and the image length 0x2001 in
    // little-endian order, 01 20 00 00.
    EXPECT_EQ(close[0].payload, QByteArray::fromHex("000000000010000000000000") + GlobalTool::littleEndianBytes(sum)
                                    + QByteArray::fromHex("01200000"));
    EXPECT_EQ(close[0].header.len, 20);
    EXPECT_EQ(close[0].header.totalLen, 20u);
    // The full sequence has 179 write packets: 178 of 46 bytes cover 8188, and the last carries
    // the remaining 5.
    EXPECT_EQ(flash().commands(), (QList<quint16>{8, 0xC1, 4, 4, 4}
                                   + QList<quint16>(int((0x2001 + 45) / 46), 3) + QList<quint16>{0xC2, 0xC3, 7}));
}

TEST_F(LundenFirmwareUpdateTest, TheWordSumReadsLittleEndianWordsAndPadsTheLastOne)
{
    struct Case {
        QByteArray bytes;
        quint64 sum;
    };
    // In the second case 1 + 0xFFFFFFFF + 2 is 4294967298, past 32 bits, so a sum cut short inside
    // the function would show here. The single byte 02 counts as the word 0x00000002.
    const QList<Case> cases{
        {{}, 0},
        {QByteArray::fromHex("01000000FFFFFFFF02"), 4294967298ull},
        {QByteArray::fromHex("0102"), 0x0201},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GlobalTool::littleEndianWordSum(c.bytes), c.sum) << c.bytes.toHex().toStdString();
}

TEST_F(LundenFirmwareUpdateTest, TheNormalModeReceiverIsSwitchedOverFirstAndTheBootHeaderShortensTheImage)
{
    plug(receiver);
    // The first value is the number of leading image bytes to leave out, the second the erase
    // step.
    bootloader()->setReceiverBootInfo(0x100, 0x800);
    const QByteArray image = pattern(3000, 12);
    ASSERT_TRUE(start(receiver, segment(image, 0x600A, 0)));
    // One millisecond before the pause ends nothing but the switch-over command may have been
    // sent.
    scheduler.advance(ControllerReceiverUpdate::enterPauseMs - 1);
    EXPECT_EQ(flash().commands(), (QList<quint16>{0x0C}));
    runToEnd();
    ASSERT_TRUE(ends.value(0).first) << ends.value(0).second.toStdString();
    // The image without its first 0x100 bytes starts at address 0, and the closing packet gives
    // the shortened length, 3000 - 256 = 2744.
    EXPECT_EQ(flash().read(0, image.size() - 0x100), image.mid(0x100));
    EXPECT_EQ(words(packets(0xC3)[0].payload).last(), quint32(image.size() - 0x100));
    EXPECT_EQ(packets(4).size(), 2); // 2744 bytes in steps of 0x800
}

TEST_F(LundenFirmwareUpdateTest, TheDockWritesOtherAddressesFirstAndKeepsTheBytesItsBootInformationNames)
{
    plug(dock);
    bootloader()->setDockSkip(16);
    const QByteArray low = pattern(5000, 4), high = pattern(5000, 5);
    const quint32 area = EmulatedLundenBootloader::dockSecondArea;
    // The file lists address 0 first, so the order seen in flash comes from the update and not
    // from the file. The versions differ to show which segment the info block takes its version
    // from.
    ASSERT_TRUE(start(dock, segment(low, 0x600D, 0, 1) + segment(high, 0x600D, area, 2)));
    runToEnd();
    ASSERT_TRUE(ends.value(0).first) << ends.value(0).second.toStdString();
    // The first 16 bytes of each segment are left out, and the rest moves down to the start of its
    // area.
    EXPECT_EQ(flash().read(area, high.size() - 16), high.mid(16));
    EXPECT_EQ(flash().read(0, low.size() - 16), low.mid(16));
    // The second area first (0xC1 at its address), then 0x50 and 0xC1 at 0.
    const auto c1 = packets(0xC1);
    ASSERT_EQ(c1.size(), 2);
    EXPECT_EQ(c1[0].header.offset, area);
    EXPECT_EQ(c1[1].header.offset, 0u);
    EXPECT_EQ(flash().areaOpenings, 1);
    // Its second block is asked for at the address + 4096, header offset
    // the address.
    bool secondBlock = false;
    // After the skip, 4984 bytes remain, which is more than one block, so a query at area + 4096
    // has to appear.
    for (const auto &p : packets(0xC3))
        if (p.header.offset == area && words(p.payload).value(0) == area + 4096)
            secondBlock = true;
    EXPECT_TRUE(secondBlock);
    ASSERT_TRUE(flash().infoBlock);
    // The length is the full 5000, not the 4984 written, and the version is the one of the second
    // area's segment.
    EXPECT_EQ(words(*flash().infoBlock), (QList<quint32>{5000, 2, 0, 0}));
    EXPECT_EQ(flash().commands().mid(flash().commands().size() - 3), (QList<quint16>{0xC2, 0xC4, 7}));
}

TEST_F(LundenFirmwareUpdateTest, AFlashThatHoldsTheImageIsOnlyQueried)
{
    for (const Kind &kind : {controller, dock}) {
        SCOPED_TRACE(kind.name);
        TearDown();
        SetUp();
        plug(kind);
        // A controller file of blocks only; the dock's areas.
        const Image image = kind.type == DeviceType::Lunden
                                ? Image{segment(pattern(9000, 1), 0x6009, 0), {{0, pattern(9000, 1)}}}
                                : imageFor(kind);
        // The expected bytes are put into flash beforehand, so every first query already answers
        // with the right CRC and neither an erase nor a write may follow.
        for (const auto &[address, bytes] : image.placement)
            flash().setContent(address, bytes);
        ASSERT_TRUE(start(kind, image.file));
        runToEnd();
        ASSERT_TRUE(ends.value(0).first);
        EXPECT_EQ(flash().count(4), 0);
        EXPECT_EQ(flash().count(3), 0);
    }
}

TEST_F(LundenFirmwareUpdateTest, SilenceRefusalsAndRemovalEndInOneFailureWithTheFlagCleared)
{
    struct Fault {
        const char *name;
        std::function<void(LundenFirmwareUpdateTest &)> inject;
    };
    // The faults cover no answer at all, an error answer to one command, a device that disappears
    // after five writes, and more wrong CRC answers than an update asks for.
    const QList<Fault> faults{
        {"silent", [](LundenFirmwareUpdateTest &t) { t.device->setSilent(true); }},
        {"refuses writes", [](LundenFirmwareUpdateTest &t) { t.flash().refused.insert(3); }},
        {"refuses the boot information", [](LundenFirmwareUpdateTest &t) { t.flash().refused.insert(0xC1); }},
        {"removed mid-update", [](LundenFirmwareUpdateTest &t) { t.device->unplugAfterWrites(5); }},
        {"answers every CRC wrong", [](LundenFirmwareUpdateTest &t) { t.flash().badCrcAnswers = 1000; }},
    };
    for (const Kind &kind : allKinds) {
        for (const Fault &fault : faults) {
            SCOPED_TRACE(testing::Message() << kind.name << ": " << fault.name);
            TearDown();
            SetUp();
            plug(kind);
            fault.inject(*this);
            // The result is not checked, because a fault may show during start or later; what
            // counts is the single end signal.
            start(kind, imageFor(kind).file);
            runToEnd();
            // The controller's bootloader asks for no boot information and
            // only the block-mode kinds ask for CRCs.
            const bool unaffected = (QByteArrayView(fault.name) == "refuses the boot information"
                                     && kind.type == DeviceType::LundenBoot)
                                    || (QByteArrayView(fault.name) == "answers every CRC wrong"
                                        && kind.type != DeviceType::Lunden && kind.type != DeviceType::LundenBootDock);
            ASSERT_EQ(ends.size(), 1);
            EXPECT_EQ(ends[0].first, unaffected);
            EXPECT_FALSE(KSaveKeyData::shared().isUpdateStatus);
        }
    }
}

TEST_F(LundenFirmwareUpdateTest, ABlockThatNeverReadsBackIsRewrittenTwiceThenTheUpdateFails)
{
    plug(controller);
    // Exactly one block, so the erase count below is the number of times that block was written.
    ASSERT_TRUE(start(controller, segment(pattern(4096, 1), 0x6009, 0)));
    // The first answer differs (the block is written), every later one too.
    flash().badCrcAnswers = 1000;
    runToEnd();
    ASSERT_EQ(ends.size(), 1);
    EXPECT_EQ(ends[0], (std::pair<bool, QString>{false, BlockFirmwareEngine::verifyFailedText()}));
    // One erase for the first write and one for each of the two rewrites.
    EXPECT_EQ(flash().count(4), 3);
}

TEST_F(LundenFirmwareUpdateTest, BadFilesAndBadBootAnswersAreRefusedBeforeTheFlashIsTouched)
{
    struct Case {
        const char *name;
        Kind kind;
        QByteArray file;
        std::function<void(LundenFirmwareUpdateTest &)> setUp;
    };
    // The last case is an overflow: 0xFFFFFFC0 leaves 64 bytes below the 32-bit limit and the
    // segment has 100, so its end would wrap to 36. The receiver with skip 100 has nothing left of
    // its 100 bytes, and an erase step of 0 would never move forward.
    const QList<Case> cases{
        {"27-byte file", controller, QByteArray(27, '\1'), {}},
        {"length past the end", boot, segment(pattern(100, 1), 0x1234, 0, 1, 200), {}},
        {"receiver erase unit 0", receiverBoot, segment(pattern(100, 1), 0x600A, 0),
         [](LundenFirmwareUpdateTest &t) { t.bootloader()->setReceiverBootInfo(0, 0); }},
        {"receiver skip the whole image", receiverBoot, segment(pattern(100, 1), 0x600A, 0),
         [](LundenFirmwareUpdateTest &t) { t.bootloader()->setReceiverBootInfo(100, 0x1000); }},
        {"dock skip past the image", dock, segment(pattern(100, 1), 0x600D, EmulatedLundenBootloader::dockSecondArea),
         [](LundenFirmwareUpdateTest &t) { t.bootloader()->setDockSkip(5000); }},
        {"dock address past 32 bits", dock, segment(pattern(100, 1), 0x600D, 0xFFFFFFC0), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        plug(c.kind);
        // Cases with an empty set-up are skipped, since calling an empty function object throws.
        if (c.setUp)
            c.setUp(*this);
        start(c.kind, c.file);
        runToEnd();
        ASSERT_EQ(ends.size(), 1);
        EXPECT_FALSE(ends[0].first);
        // A failure alone is not enough: the refusal must come before the first erase or write, so
        // that the device keeps its old contents.
        EXPECT_FALSE(flash().flashTouched());
        EXPECT_FALSE(KSaveKeyData::shared().isUpdateStatus);
    }
}

TEST_F(LundenFirmwareUpdateTest, ASecondStartWhileBusyIsRefusedAndTheFirstRunGoesOn)
{
    for (const Kind &kind : {controller, receiver}) {
        SCOPED_TRACE(kind.name);
        TearDown();
        SetUp();
        plug(kind);
        const Image image = imageFor(kind);
        ASSERT_TRUE(start(kind, image.file));
        scheduler.advance(5);
        EXPECT_FALSE(start(kind, image.file));
        // The refusal is reported at once through the same end signal, without advancing the
        // clock, and the shared flag stays set for the run still going on.
        ASSERT_EQ(ends.size(), 1);
        EXPECT_EQ(ends[0], (std::pair<bool, QString>{false, BlockFirmwareEngine::busyText()}));
        EXPECT_TRUE(KSaveKeyData::shared().isUpdateStatus);
        // The list already holds the refusal, so the waiting loop ends immediately and the first
        // run has just the closing 10 seconds to finish in.
        runToEnd();
        ASSERT_EQ(ends.size(), 2);
        EXPECT_TRUE(ends[1].first);
        EXPECT_TRUE(holds(flash(), image));
    }
}

TEST_F(LundenFirmwareUpdateTest, AnUpdateDroppedMidRunClearsTheUpdateFlag)
{
    plug(controller);
    ASSERT_TRUE(start(controller, imageFor(controller).file));
    scheduler.advance(5);
    ASSERT_TRUE(KSaveKeyData::shared().isUpdateStatus);
    update.reset();
    EXPECT_FALSE(KSaveKeyData::shared().isUpdateStatus);
    // Leaves time for timers and answers of the dropped update to come due after it is gone.
    scheduler.advance(10000);
}

TEST_F(LundenFirmwareUpdateTest, AFileSplitsIntoAtMostThreeSegments)
{
    const QByteArray one = segment(pattern(100, 1), 1, 0);
    struct Case {
        const char *name;
        QByteArray file;
        qsizetype segments;
    };
    // A segment with no data still counts, trailing bytes too few for a header are ignored, and
    // reading stops after the third segment, so a cut fourth one is no error.
    const QList<Case> cases{
        {"header only", segment({}, 1, 0), 1},
        {"trailing bytes", one + QByteArray(10, '\7'), 1},
        {"four segments", one + one + one + one, 3},
        {"fourth one cut", one + one + one + one.left(50), 3},
    };
    for (const Case &c : cases) {
        const auto split = LundenFirmwareUpdate::splitFile(c.file);
        ASSERT_TRUE(split) << c.name;
        EXPECT_EQ(split->size(), c.segments) << c.name;
    }
    // The first segment is judged more strictly than what follows it: too few bytes for a header,
    // or a header whose data is cut off, is an error.
    EXPECT_EQ(LundenFirmwareUpdate::splitFile(QByteArray(27, '\0')).error().kind,
              FirmwareParseError::Kind::insufficientData);
    EXPECT_EQ(LundenFirmwareUpdate::splitFile(one.left(100)).error().kind,
              FirmwareParseError::Kind::segmentOutOfBounds);
}

} // namespace

namespace {

TEST_F(LundenFirmwareUpdateTest, ThePausesFallBetweenTheirCommands)
{
    struct Gap {
        quint16 from;
        quint16 to;
        qint64 ms;
    };
    struct Case {
        Kind kind;
        // Times are virtual, so the pauses can be compared exactly.
        QList<Gap> gaps; // between the last `from` and the first `to` after it
    };
    const QList<Case> cases{
        {controller, {{0xC1, 4, 500}, {3, 0xC4, 100}, {0x13, 7, 500}}},
        {dock, {{0x50, 0xC1, 500}}},
        {receiver, {{0x0C, 8, 2000}, {0xC3, 7, 1000}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind.name);
        TearDown();
        SetUp();
        plug(c.kind);
        QList<std::pair<qint64, quint16>> sent;
        // The callback holds a reference to a list that lives for one pass, so it is removed again
        // at the end of the pass. Reports that do not parse as a packet are left out.
        device->onOutput = [&](const QByteArray &report) {
            if (const auto p = LundenBootResponder::parse(report))
                sent.append({scheduler.now(), p->header.cmd});
        };
        ASSERT_TRUE(start(c.kind, imageFor(c.kind).file));
        runToEnd();
        ASSERT_TRUE(ends.value(0).first);
        for (const Gap &g : c.gaps) {
            SCOPED_TRACE(testing::Message() << g.from << " -> " << g.to);
            // The first `to` sent after a `from`, and the last `from` before it.
            qsizetype from = -1, to = -1;
            // A later `from` replaces an earlier one, and a `to` seen before the first `from` is
            // ignored. For the controller this skips the block erases that precede 0xC1, so the
            // 500 ms is measured to the image's erase. Other commands in between do not restart
            // the measurement.
            for (qsizetype i = 0; i < sent.size() && to < 0; ++i) {
                if (sent[i].second == g.from)
                    from = i;
                else if (sent[i].second == g.to && from >= 0)
                    to = i;
            }
            ASSERT_GE(to, 0);
            EXPECT_EQ(sent[to].first - sent[from].first, g.ms);
        }
        device->onOutput = nullptr;
    }
}

} // namespace
