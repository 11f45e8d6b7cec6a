// The SGassin firmware update against its emulated devices through the real
// hub: the controller running its firmware, its bootloader and its receiver.

#include "support/TestSupport.h"

#include "models/gassin/SGassinFirmwareUpdate.h"
#include "models/gassin/emulator/EmulatedGassin.h"
#include "models/gassin/emulator/EmulatedGassinBootloader.h"
#include "models/lunden/emulator/EmulatedLundenBootloader.h"

#include "device/ByteReader.h"
#include "device/GlobalTool.h"
#include "support/TestHub.h"
#include "device/KData.h"
#include "device/KDeviceManager.h"
#include "emulator/DeviceEmulators.h"
#include "emulator/EmulatedHidBackend.h"
#include "platform/AppConfig.h"
#include "update/BlockFirmwareEngine.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

QByteArray pattern(qsizetype n, quint32 seed)
{
    QRandomGenerator gen(seed);
    QByteArray out(n, '\0');
    for (qsizetype i = 0; i < n; ++i)
        out[i] = char(gen.bounded(256));
    return out;
}

QByteArray segment(const QByteArray &data, quint32 pid, quint32 address, quint32 version = 0x0110)
{
    FIRMWARE_HEADER_T h;
    h.version = version;
    h.desAddress = address;
    h.desLen = quint32(data.size());
    h.pid = pid;
    return h.toBytes() + data;
}

QList<quint32> words(const QByteArray &payload)
{
    QList<quint32> out;
    ByteReader r(payload);
    while (r.remaining() >= 4)
        out.append(r.u32());
    return out;
}

constexpr quint32 kBoot = SGassinFirmwareUpdate::bootSegmentPid;
constexpr quint32 kImage = SGassinFirmwareUpdate::imageBase;

class SGassinFirmwareUpdateTest : public VirtualTimeTest
{
public:
    void SetUp() override
    {
        VirtualTimeTest::SetUp();
        backend = std::make_unique<EmulatedHidBackend>(&scheduler);
        hub = TestHub(backend.get(), &scheduler);
        backend->start();
        KSaveKeyData::shared().isUpdateStatus = false;
    }
    void TearDown() override
    {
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

    void plug(const char *emulator, DeviceType kind)
    {
        m_kind = kind;
        device = DeviceEmulators::make(QString::fromLatin1(emulator));
        ASSERT_TRUE(device);
        auto list = backend->matchingList();
        list.append({device->info().vendorId, device->info().productId});
        backend->setMatchingList(list);
        backend->plug(device.get());
        scheduler.runDue();
        KDeviceManager::shared().setConnectedDevice(kind);
        hub->connectedGamepadDevice = hub.makeGamepadDevice(device->info());
        scheduler.runUntilIdle(10000);
        update = std::make_unique<SGassinFirmwareUpdate>(hub.get());
        QObject::connect(update.get(), &SGassinFirmwareUpdate::finished,
                         [this](bool ok, const QString &m) { ends.append({ok, m}); });
        flash().packets.clear();
    }
    LundenBootResponder &flash()
    {
        if (auto *g = qobject_cast<EmulatedGassin *>(device.get()))
            return g->firmware();
        if (auto *b = qobject_cast<EmulatedGassinBootloader *>(device.get()))
            return b->firmware();
        return qobject_cast<EmulatedLundenBootloader *>(device.get())->firmware();
    }
    bool start(const QByteArray &file)
    {
        const auto segments = SGassinFirmwareUpdate::splitFile(file);
        return update->start(m_kind, segments ? *segments : QList<FirmwareModel>{});
    }
    void runToEnd()
    {
        for (int s = 0; s < 600 && ends.isEmpty(); ++s)
            scheduler.advance(1000);
        scheduler.advance(10000);
    }
    QList<LundenBootResponder::Packet> packets(quint16 command)
    {
        QList<LundenBootResponder::Packet> out;
        for (const auto &p : flash().packets)
            if (p.header.cmd == command)
                out.append(p);
        return out;
    }

    VirtualScheduler &time() { return scheduler; }

    std::unique_ptr<EmulatedHidBackend> backend;
    TestHub hub;
    std::unique_ptr<EmulatedDevice> device;
    std::unique_ptr<SGassinFirmwareUpdate> update;
    QList<std::pair<bool, QString>> ends;
    DeviceType m_kind = DeviceType::None;
};

TEST(SGassinFirmwareFile, SegmentsAndTheirParseErrors)
{
    struct Case {
        const char *name;
        QByteArray file;
        int segments; // -1: refused
        QString error;
    };
    const QByteArray a = pattern(100, 1);
    const Case cases[] = {
        {"27 bytes", QByteArray(27, '\1'), -1, QStringLiteral("文件太小，无法读取 header（需要 28 字节，实际 27 字节）")},
        {"past the end", segment(a, 1, 0).left(100), -1,
         QStringLiteral("段数据越界（offset: 0，预期结束: 128，文件大小: 100）")},
        {"second past the end", segment(a, 1, 0) + segment(a, 2, 0x10).left(60), -1,
         QStringLiteral("段数据越界（offset: 128，预期结束: 256，文件大小: 188）")},
        {"empty image and a short tail", segment({}, 1, 0) + segment(a, 2, 0) + QByteArray(27, '\7'), 2, {}},
        {"four segments", segment(a, 1, 0) + segment(a, 2, 4) + segment(a, 3, 8) + segment(a, 4, 12), 4, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = SGassinFirmwareUpdate::splitFile(c.file);
        if (c.segments < 0) {
            ASSERT_FALSE(r.has_value());
            EXPECT_EQ(SGassinFirmwareUpdate::parseErrorText(r.error()), c.error);
        } else {
            ASSERT_TRUE(r.has_value());
            EXPECT_EQ(r->size(), c.segments);
        }
    }
}

// The running controller: every boot block is asked for its CRC (the first
// too); a block the device holds is skipped, the others erased with 4096
// bytes and written at their own positions; a duplicate destination is
// dropped; then the image at 0x40000000 and the boot information.
TEST_F(SGassinFirmwareUpdateTest, TheControllerQueriesEveryBootBlockThenWritesTheImageAndItsBootInfo)
{
    plug("sgassin", DeviceType::S_Gassin);
    const QByteArray boot = pattern(4096 * 2 + 100, 3), image = pattern(700, 4);
    flash().setContent(0, boot.left(4096));
    const QByteArray file = segment(boot, kBoot, 0, 0x0207) + segment(pattern(300, 5), kBoot, 0)
                            + segment(image, 0x1234, 0x20000, 0x0301) + segment(pattern(50, 6), 0x1234, 0x20000);
    ASSERT_TRUE(start(file));
    runToEnd();
    ASSERT_EQ(ends.size(), 1);
    EXPECT_TRUE(ends[0].first) << ends[0].second.toStdString();
    EXPECT_EQ(flash().read(0, boot.size()), boot);
    EXPECT_EQ(flash().read(kImage, image.size()), image);
    EXPECT_FALSE(KSaveKeyData::shared().isUpdateStatus);

    // The first query is of block 0, which is not erased; the image's
    // block is asked for once it is written.
    QList<LundenBootResponder::Packet> queries;
    for (const auto &q : packets(0xC3))
        if (words(q.payload).value(0) < kImage)
            queries.append(q);
    ASSERT_GE(queries.size(), 3);
    EXPECT_EQ(words(queries[0].payload), (QList<quint32>{0, 4096, 4096}));
    EXPECT_EQ(words(queries[1].payload), (QList<quint32>{4096, 4096, 4096}));
    EXPECT_EQ(words(queries.last().payload), (QList<quint32>{8192, 100, 4096}));
    EXPECT_EQ(words(packets(0xC3).last().payload), (QList<quint32>{kImage, quint32(image.size()), 4096}));
    const auto erases = packets(4);
    ASSERT_EQ(erases.size(), 3);
    EXPECT_EQ(erases[0].header.offset, 4096u);
    EXPECT_EQ(erases[1].header.offset, 8192u);
    EXPECT_EQ(erases[1].header.totalLen, 4096u); // also for the short block
    EXPECT_EQ(erases[2].header.offset, kImage);
    EXPECT_EQ(erases[2].header.totalLen, quint32(image.size()));
    // Update mode, then the boot information.
    const auto open = packets(0xC1);
    ASSERT_EQ(open.size(), 1);
    EXPECT_EQ(open[0].header.cmdParams, 0x8000);
    ASSERT_TRUE(flash().infoBlock.has_value());
    EXPECT_EQ(words(*flash().infoBlock),
              (QList<quint32>{quint32(boot.size()), 0x0207, AppConfig::bootInfoTag(), quint32(image.size())}));
    EXPECT_EQ(flash().restarts, 1);
    // Nothing of the dropped segments was written.
    for (const auto &w : packets(3))
        EXPECT_TRUE(w.header.offset < quint32(boot.size()) || w.header.offset >= kImage);
}

// The image after the whole erase: one stream of 46-byte packets across
// the 4 KiB boundaries, then one CRC query per block, nothing erased again
// (the emulator refuses a write onto unerased flash).
TEST_F(SGassinFirmwareUpdateTest, TheControllerImageIsOneStreamOfPacketsThenOneReadBackPerBlock)
{
    plug("sgassin", DeviceType::S_Gassin);
    const QByteArray image = pattern(6000, 23);
    ASSERT_TRUE(start(segment(image, 0x1234, 0x20000, 0x0301)));
    runToEnd();
    ASSERT_EQ(ends.size(), 1);
    ASSERT_TRUE(ends[0].first) << ends[0].second.toStdString();
    EXPECT_EQ(flash().read(kImage, image.size()), image);
    ASSERT_EQ(packets(4).size(), 1);
    const auto writes = packets(3);
    ASSERT_EQ(writes.size(), (6000 + 45) / 46);
    for (qsizetype i = 0; i < writes.size(); ++i)
        EXPECT_EQ(writes[i].header.offset, kImage + 46 * quint32(i));
    QList<QList<quint32>> queries;
    for (const auto &q : packets(0xC3))
        queries.append(words(q.payload));
    EXPECT_EQ(queries, (QList<QList<quint32>>{{kImage, 4096, 4096}, {kImage + 4096, 1904, 4096}}));
    const QList<quint16> cmds = flash().commands();
    EXPECT_EQ(cmds.mid(cmds.lastIndexOf(3) + 1), (QList<quint16>{0xC3, 0xC3, 0xC4, 7}));
}

// The controller's image is erased whole, written as one stream, then each
// of its blocks is read back: a block acknowledged but not all written
// shows in its CRC and is erased and written again; one that never reads
// back ends the update before the boot information, and the controller is
// not restarted over it.
TEST_F(SGassinFirmwareUpdateTest, AnImageBlockAcknowledgedButNotWrittenIsCaughtByItsCrc)
{
    struct Case {
        const char *what;
        int lostWrites; // packets acknowledged and dropped, from the first
        bool ok;
    };
    const QList<Case> cases{
        {"the first packet of the first block", 1, true},
        {"every packet", 100000, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        ends.clear();
        plug("sgassin", DeviceType::S_Gassin);
        flash().lostWrites = c.lostWrites;
        const QByteArray boot = pattern(200, 21), image = pattern(6000, 22);
        // The boot segment is in place already: the first write is the image's.
        flash().setContent(0, boot);
        ASSERT_TRUE(start(segment(boot, kBoot, 0, 0x0207) + segment(image, 0x1234, 0x20000, 0x0301)));
        runToEnd();
        ASSERT_EQ(ends.size(), 1);
        EXPECT_EQ(ends[0].first, c.ok) << ends[0].second.toStdString();
        const auto erases = packets(4);
        ASSERT_FALSE(erases.isEmpty());
        EXPECT_EQ(erases[0].header.offset, kImage);
        EXPECT_EQ(erases[0].header.totalLen, quint32(image.size()));
        if (c.ok) {
            EXPECT_EQ(flash().read(kImage, image.size()), image);
            ASSERT_GE(erases.size(), 2);
            EXPECT_EQ(erases[1].header.offset, kImage);
            EXPECT_EQ(erases[1].header.totalLen, 4096u);
            EXPECT_TRUE(flash().infoBlock.has_value());
            EXPECT_EQ(flash().restarts, 1);
        } else {
            EXPECT_EQ(ends[0].second, BlockFirmwareEngine::verifyFailedText());
            EXPECT_FALSE(flash().infoBlock.has_value());
            EXPECT_EQ(flash().restarts, 0);
        }
    }
}

// A file without a boot segment: the controller's boot information
// packet is the header alone (length and total length 16, the CRC of no
// bytes), not a block of zeros; the update ends as usual.
TEST_F(SGassinFirmwareUpdateTest, WithoutABootSegmentTheBootInfoPacketCarriesNoBlock)
{
    plug("sgassin", DeviceType::S_Gassin);
    const QByteArray image = pattern(300, 11);
    ASSERT_TRUE(start(segment(image, 0x1234, 0x20000, 0x0301)));
    runToEnd();
    ASSERT_EQ(ends.size(), 1);
    EXPECT_TRUE(ends[0].first) << ends[0].second.toStdString();
    const auto info = packets(0xC4);
    ASSERT_EQ(info.size(), 1);
    EXPECT_EQ(info[0].header.len, 16);
    EXPECT_EQ(info[0].header.totalLen, 16u);
    EXPECT_EQ(info[0].header.crc16, 0xFFFF);
    EXPECT_EQ(info[0].payload.count('\0'), info[0].payload.size());
    EXPECT_EQ(flash().emptyInfoBlocks, 1);
    EXPECT_FALSE(flash().infoBlock.has_value());
    EXPECT_EQ(flash().read(kImage, image.size()), image);
    EXPECT_EQ(flash().restarts, 1);
}

// The bootloader: the boot segment at its destination, the image at
// 0x40000000, the jump, the version area erased and the boot version
// written and read back, then the restart; without a boot segment the
// version word is 0.
TEST_F(SGassinFirmwareUpdateTest, TheBootloaderWritesBothImagesThenItsVersionWord)
{
    struct Case {
        const char *name;
        bool withBoot;
        quint32 word;
    };
    for (const Case c : {Case{"boot and image", true, 0x0209}, Case{"image only", false, 0}}) {
        SCOPED_TRACE(c.name);
        ends.clear();
        plug("sgassin-boot", DeviceType::S_GassinBoot);
        const QByteArray boot = pattern(600, 7), image = pattern(1000, 8);
        QByteArray file = segment(image, 0x1234, 0x1000);
        if (c.withBoot)
            file.prepend(segment(boot, kBoot, 0x2000, 0x0209));
        ASSERT_TRUE(start(file));
        runToEnd();
        ASSERT_EQ(ends.size(), 1);
        EXPECT_TRUE(ends[0].first) << ends[0].second.toStdString();
        if (c.withBoot)
            EXPECT_EQ(flash().read(0x2000, boot.size()), boot);
        EXPECT_EQ(flash().read(kImage, image.size()), image);
        auto *bootloader = qobject_cast<EmulatedGassinBootloader *>(device.get());
        EXPECT_EQ(bootloader->versionWord, c.word);

        QList<quint16> tail;
        for (const auto &p : flash().packets)
            if (p.header.cmd != 3)
                tail.append(p.header.cmd);
        const QList<quint16> expected = c.withBoot ? QList<quint16>{4, 4, 7, 4, 2, 5, 7} : QList<quint16>{4, 7, 4, 2, 5, 7};
        EXPECT_EQ(tail, expected);
        const auto restarts = packets(7);
        ASSERT_EQ(restarts.size(), 2);
        EXPECT_EQ(restarts[0].header.offset, kImage);
        EXPECT_EQ(restarts[1].header.offset, 0u);
        const auto versionErase = packets(4).last();
        EXPECT_EQ(versionErase.header.offset, SGassinFirmwareUpdate::versionWordAddress);
        EXPECT_EQ(versionErase.header.totalLen, 32u);
        EXPECT_EQ(versionErase.header.len, 0);
        update.reset();
        device.reset();
    }
}

TEST_F(SGassinFirmwareUpdateTest, AVersionWordThatDoesNotReadBackFailsTheUpdate)
{
    plug("sgassin-boot", DeviceType::S_GassinBoot);
    flash().refused.insert(2); // the word is dropped
    ASSERT_TRUE(start(segment(pattern(300, 9), kBoot, 0, 0x0102) + segment(pattern(300, 10), 1, 0x10)));
    runToEnd();
    ASSERT_EQ(ends.size(), 1);
    EXPECT_FALSE(ends[0].first);
    EXPECT_EQ(ends[0].second, BlockFirmwareEngine::verifyFailedText());
    EXPECT_EQ(packets(7).size(), 1); // the jump only, no restart
}

// The receiver: switched to its bootloader, 1.5 s, product id, boot
// information, the image without the bytes the bootloader keeps, closed
// with the word sum of whole words.
TEST_F(SGassinFirmwareUpdateTest, TheReceiverSkipsTheBytesItKeepsAndSumsWholeWords)
{
    plug("sgassin-receiver-update", DeviceType::S_GassinReceiver);
    auto *receiver = qobject_cast<EmulatedLundenBootloader *>(device.get());
    receiver->setReceiverBootInfo(0x100, 0x1000);
    const QByteArray image = pattern(0x100 + 5003, 11);
    ASSERT_TRUE(start(segment(image, 0x6011, 0)));
    scheduler.advance(SGassinFirmwareUpdate::receiverEnterPauseMs - 10);
    EXPECT_EQ(receiver->firmware().bootloaderEntries, 1);
    EXPECT_TRUE(packets(8).isEmpty());
    runToEnd();
    ASSERT_EQ(ends.size(), 1);
    EXPECT_TRUE(ends[0].first) << ends[0].second.toStdString();
    const QByteArray written = image.mid(0x100);
    EXPECT_EQ(flash().read(0, written.size()), written);
    ASSERT_TRUE(flash().checksumAccepted.has_value());
    EXPECT_EQ(*flash().checksumAccepted,
              quint32(GlobalTool::littleEndianWordSum(QByteArrayView(written).first(5000)) & 0xFFFFFFFFu));
}

TEST_F(SGassinFirmwareUpdateTest, AReceiverKeepingTheWholeImageIsRefusedBeforeTheErase)
{
    plug("sgassin-receiver-update", DeviceType::S_GassinReceiver);
    qobject_cast<EmulatedLundenBootloader *>(device.get())->setReceiverBootInfo(500, 0x1000);
    ASSERT_TRUE(start(segment(pattern(500, 12), 0x6011, 0)));
    runToEnd();
    ASSERT_EQ(ends.size(), 1);
    EXPECT_FALSE(ends[0].first);
    EXPECT_FALSE(flash().flashTouched());
}

// Silence, removal and a block that never reads back end the run once with
// a failure and the update flag cleared; a second run then starts afresh
// and succeeds.
TEST_F(SGassinFirmwareUpdateTest, FailuresEndOnceAndASecondRunStartsAfresh)
{
    struct Case {
        const char *name;
        std::function<void(SGassinFirmwareUpdateTest &)> fault;
        std::function<void(SGassinFirmwareUpdateTest &)> clear;
        QString message; // empty: any failure
    };
    const QList<Case> cases{
        {"silent", [](auto &t) { t.device->injectOutputFault(5, EmulatedDevice::OutputFault::Silent); },
         [](auto &t) { t.device->clearFaults(); }, BlockFirmwareEngine::noAnswerText()},
        {"removed", [](auto &t) { t.device->injectOutputFault(9, EmulatedDevice::OutputFault::Unplug); },
         [](auto &t) {
             t.device->clearFaults();
             t.backend->plug(t.device.get());
             t.time().runDue();
             t.hub->connectedGamepadDevice = t.hub.makeGamepadDevice(t.device->info());
         },
         QString()},
        {"block never reads back", [](auto &t) { t.flash().badCrcAnswers = 100; },
         [](auto &t) { t.flash().badCrcAnswers = 0; }, BlockFirmwareEngine::verifyFailedText()},
    };
    const QByteArray boot = pattern(5000, 13), image = pattern(400, 14);
    const QByteArray file = segment(boot, kBoot, 0) + segment(image, 1, 0x10);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ends.clear();
        plug("sgassin", DeviceType::S_Gassin);
        c.fault(*this);
        ASSERT_TRUE(start(file));
        runToEnd();
        ASSERT_EQ(ends.size(), 1);
        EXPECT_FALSE(ends[0].first);
        if (!c.message.isEmpty())
            EXPECT_EQ(ends[0].second, c.message);
        EXPECT_FALSE(KSaveKeyData::shared().isUpdateStatus);

        c.clear(*this);
        ends.clear();
        ASSERT_TRUE(start(file));
        runToEnd();
        ASSERT_EQ(ends.size(), 1);
        EXPECT_TRUE(ends[0].first) << ends[0].second.toStdString();
        EXPECT_EQ(flash().read(0, boot.size()), boot);
        EXPECT_EQ(flash().read(kImage, image.size()), image);
        update.reset();
        device.reset();
    }
}

TEST_F(SGassinFirmwareUpdateTest, AFileWithoutAnApplicationImageOrAStartWhileBusyIsRefused)
{
    plug("sgassin", DeviceType::S_Gassin);
    EXPECT_FALSE(start(segment(pattern(300, 15), kBoot, 0)));
    ASSERT_EQ(ends.size(), 1);
    EXPECT_EQ(ends[0].second, BlockFirmwareEngine::invalidFileText());
    EXPECT_FALSE(flash().flashTouched());

    ends.clear();
    const QByteArray file = segment(pattern(300, 16), kBoot, 0) + segment(pattern(300, 17), 1, 0x10);
    ASSERT_TRUE(start(file));
    EXPECT_FALSE(start(file));
    ASSERT_EQ(ends.size(), 1);
    EXPECT_EQ(ends[0].second, BlockFirmwareEngine::busyText());
    runToEnd();
    ASSERT_EQ(ends.size(), 2);
    EXPECT_TRUE(ends[1].first);
}

} // namespace
