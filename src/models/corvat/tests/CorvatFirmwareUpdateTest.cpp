// The Corvat firmware update against its emulated devices through the real
// hub: the controller, its receiver and its bootloader; and the receiver
// image writer in its Corvat form.

#include "support/TestSupport.h"

#include "models/corvat/CorvatFirmwareUpdate.h"
#include "models/corvat/emulator/EmulatedCorvatBootloader.h"

#include "device/ByteReader.h"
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
#include <gtest/gtest.h>

namespace {

// The same length and seed give the same bytes, so a failure can be repeated, and different seeds
// give images that can be told apart in flash.
QByteArray pattern(qsizetype n, quint32 seed)
{
    QRandomGenerator gen(seed);
    QByteArray out(n, '\0');
    for (qsizetype i = 0; i < n; ++i)
        out[i] = char(gen.bounded(256));
    return out;
}

// Builds a file with one segment: a 28-byte header that names the version, address and image
// length, then the image. An empty image gives a header with length 0, which one test uses as a
// file to be refused.
QByteArray firmwareFile(const QByteArray &image, quint32 version = 0x0123, quint32 address = 0)
{
    FIRMWARE_HEADER_T h;
    h.version = version;
    h.desAddress = address;
    h.desLen = quint32(image.size());
    h.pid = 0x6012;
    return h.toBytes() + image;
}

// Splits a payload into 32-bit words. A tail of fewer than four bytes is left out, so checks that
// depend on the exact size also look at the header length.
QList<quint32> words(const QByteArray &payload)
{
    QList<quint32> out;
    ByteReader r(payload);
    while (r.remaining() >= 4)
        out.append(r.u32());
    return out;
}

using Packet = LundenBootResponder::Packet;

// Runs an update over a real hub and an emulated device. A test calls plug, then start, then
// runToEnd, and reads the result from the recorded packets, the flash content and the list of
// ends. Tests with several cases call TearDown and SetUp between them to get a fresh device.
class CorvatFirmwareUpdateTest : public VirtualTimeTest
{
public:
    void SetUp() override
    {
        VirtualTimeTest::SetUp();
        backend = std::make_unique<EmulatedHidBackend>(&scheduler);
        hub = TestHub(backend.get(), &scheduler);
        backend->start();
        // This flag is shared by the whole process, so it is cleared both before and after a test.
        // Otherwise a run cut short would look like an update still in progress.
        KSaveKeyData::shared().isUpdateStatus = false;
        ends.clear();
    }
    void TearDown() override
    {
        // The update and the receiver writer were built on the hub and go first. The device, the
        // hub and the backend follow, with the backend last because the hub was created on it.
        update.reset();
        receiverWriter.reset();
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
        // Ownership passes from the factory's pointer to the fixture. If the named emulator is of
        // another type the cast gives null, and the check below stops here.
        device.reset(qobject_cast<EmulatedCorvatBootloader *>(DeviceEmulators::make(QString::fromLatin1(emulator)).release()));
        ASSERT_TRUE(device);
        // The device's ids are added to the matching list before it is plugged in, so that the
        // backend already knows them when the device appears.
        auto list = backend->matchingList();
        list.append({device->info().vendorId, device->info().productId});
        backend->setMatchingList(list);
        backend->plug(device.get());
        scheduler.runDue();
        KDeviceManager::shared().setConnectedDevice(kind);
        hub->connectedGamepadDevice = hub.makeGamepadDevice(device->info());
        // Lets the traffic caused by connecting finish before the update is created.
        scheduler.runUntilIdle(10000);
        update = std::make_unique<CorvatFirmwareUpdate>(hub.get());
        QObject::connect(update.get(), &CorvatFirmwareUpdate::finished,
                         [this](bool ok, const QString &m) { ends.append({ok, m}); });
        // Drops what was recorded while connecting, so that index 0 in the tests is the first
        // packet of the update.
        device->firmware().packets.clear();
        device->clearRecorded();
    }
    // A file that cannot be read is passed on as an empty list, so it is refused by the update
    // itself and reported through the finished signal like other failures.
    bool start(DeviceType kind, const QByteArray &file)
    {
        const auto segments = CorvatFirmwareUpdate::readFile(file);
        return update->start(kind, segments ? *segments : QList<FirmwareModel>{});
    }
    void runToEnd()
    {
        // Waits up to 600 seconds of virtual time for the first end. If an end is already in the
        // list the loop is skipped, and the run has only the ten seconds below to complete.
        for (int s = 0; s < 600 && ends.isEmpty(); ++s)
            scheduler.advance(1000);
        // The extra ten seconds let a second finished signal arrive, which the checks for exactly
        // one end would then catch.
        scheduler.advance(10000);
    }
    // Keeps the order of sending, so index 0 is the first packet with that command.
    QList<Packet> packets(quint16 command) const
    {
        QList<Packet> out;
        for (const auto &p : device->firmware().packets)
            if (p.header.cmd == command)
                out.append(p);
        return out;
    }
    QList<quint16> commands() const { return device->firmware().commands(); }

    std::unique_ptr<EmulatedHidBackend> backend;
    TestHub hub;
    std::unique_ptr<EmulatedCorvatBootloader> device;
    std::unique_ptr<CorvatFirmwareUpdate> update;
    std::unique_ptr<ControllerReceiverUpdate> receiverWriter;
    // One entry for each finished signal, with its success flag and message.
    QList<std::pair<bool, QString>> ends;
};

TEST_F(CorvatFirmwareUpdateTest, TheControllerWritesEachBlockIntoTheWholeEraseAndReadsItBackBeforeTheNext)
{
    plug("corvat-update", DeviceType::Corvat);
    // 10000 bytes make two full blocks of 4096 and a short one of 1808.
    const QByteArray image = pattern(10000, 1);
    ASSERT_TRUE(start(DeviceType::Corvat, firmwareFile(image, 0x0123)));
    // The flag is set as soon as the start is accepted, before the scheduler has run.
    EXPECT_TRUE(KSaveKeyData::shared().isUpdateStatus);
    runToEnd();
    ASSERT_EQ(ends.size(), 1);
    EXPECT_TRUE(ends[0].first) << ends[0].second.toStdString();
    EXPECT_FALSE(KSaveKeyData::shared().isUpdateStatus);
    EXPECT_EQ(device->firmware().read(0, image.size()), image);

    const QList<quint16> cmds = commands();
    ASSERT_GE(cmds.size(), 3);
    EXPECT_EQ(cmds[0], 0xC1);
    EXPECT_EQ(cmds[1], 4);
    // The whole erase is the only one: no block it cleared is erased again
    // (the emulator refuses a write onto unerased flash, so the image landing
    // shows the whole erase covers it).
    const QList<Packet> erases = packets(4);
    ASSERT_EQ(erases.size(), 1);
    EXPECT_EQ(erases[0].header.totalLen, 10000u);
    EXPECT_EQ(erases[0].header.offset, 0u);

    // Block 0 goes out before any query: 89 packets of 46 bytes and one of 2.
    QList<int> firstBlock;
    // Starts behind the two opening commands and stops at the first packet that is not a write, so
    // it collects block 0 alone.
    for (qsizetype i = 2; i < device->firmware().packets.size() && cmds[i] == 3; ++i) {
        const Packet &p = device->firmware().packets[i];
        firstBlock.append(p.payload.size());
        EXPECT_EQ(p.header.totalLen, 10000u);
        // The size was already appended, hence the minus one: the first packet has offset 0 and
        // the second 46.
        EXPECT_EQ(p.header.offset, quint32(46 * (firstBlock.size() - 1)));
        EXPECT_EQ(p.header.crc16, GlobalTool::crc16Modbus(p.payload));
    }
    // 89 * 46 = 4094, which leaves 2 bytes of the 4096. A packet never reaches across the end of
    // the block.
    QList<int> expected(89, 46);
    expected.append(2);
    EXPECT_EQ(firstBlock, expected);

    QList<QList<quint32>> queries;
    for (const Packet &p : packets(0xC3)) {
        EXPECT_EQ(p.header.len, 12);
        EXPECT_EQ(p.header.totalLen, 12u);
        EXPECT_EQ(p.header.crc16, GlobalTool::crc16Modbus(p.payload));
        queries.append(words(p.payload));
    }
    // Each block is asked for once, after its write and before the next
    // block's (the short last one with its own length).
    const QList<QList<quint32>> asked = {{0, 4096, 4096}, {4096, 4096, 4096}, {8192, 1808, 4096}};
    // The words are the block's offset, its length and 4096. The last block names its true length,
    // 10000 - 8192 = 1808, while the third word stays the same.
    EXPECT_EQ(queries, asked);
    const qsizetype firstQuery = cmds.indexOf(0xC3);
    EXPECT_EQ(firstQuery, 2 + 90) << "block 0 is written before any query";
    EXPECT_EQ(cmds.value(firstQuery + 1), 3) << "block 1 is written right after block 0's read-back";
    // Block 1 also takes 90 packets, so its query stands 91 places after the first one.
    EXPECT_EQ(cmds.indexOf(0xC3, firstQuery + 1), firstQuery + 1 + 90) << "block 1 is read back after its write";

    // Then the end of the image: header length 8, 16 bytes, CRC over 16.
    const QList<Packet> ends0xC4 = packets(0xC4);
    ASSERT_EQ(ends0xC4.size(), 1);
    EXPECT_EQ(ends0xC4[0].header.len, 8);
    EXPECT_EQ(ends0xC4[0].header.totalLen, 8u);
    // Length and version of the image, then two zero words.
    EXPECT_EQ(words(ends0xC4[0].payload), (QList<quint32>{10000, 0x0123, 0, 0}));
    EXPECT_EQ(ends0xC4[0].header.crc16, GlobalTool::crc16Modbus(ends0xC4[0].payload));
    EXPECT_EQ(device->firmware().restarts, 1);
    // The restart comes last, after the three blocks have been read back and the end of the image
    // was sent.
    EXPECT_EQ(cmds.last(), 7);
}

// A block whose packets are acknowledged but not all written (a flash write
// that failed after the answer): its CRC read-back shows it, it is erased
// and written again, and the controller and the receiver end up holding the
// image; a block that never reads back ends the update in a failure.
TEST_F(CorvatFirmwareUpdateTest, ABlockAcknowledgedButNotWrittenIsCaughtByItsCrc)
{
    // One lost packet is repaired by the second attempt. 100000 is far more than the packets of
    // any number of attempts the run makes, so that block never holds its data.
    const struct {
        const char *what;
        const char *emulator;
        DeviceType kind;
        int lostWrites; // packets acknowledged and dropped, from the first
        bool ok;
    } cases[] = {
        {"controller, block 0", "corvat-update", DeviceType::Corvat, 1, true},
        {"receiver, block 0", "corvat-receiver-update", DeviceType::CorvatReceiver, 1, true},
        {"controller, never written", "corvat-update", DeviceType::Corvat, 100000, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Replaces the device and the hub, so that neither flash content nor lost writes carry
        // over from the case before.
        TearDown();
        SetUp();
        plug(c.emulator, c.kind);
        // Set after plugging in, because that is what creates the device.
        device->firmware().lostWrites = c.lostWrites;
        const QByteArray image = pattern(6000, 9);
        ASSERT_TRUE(start(c.kind, firmwareFile(image)));
        runToEnd();
        ASSERT_EQ(ends.size(), 1);
        EXPECT_EQ(ends[0].first, c.ok) << ends[0].second.toStdString();
        if (c.ok) {
            EXPECT_EQ(device->firmware().read(0, image.size()), image);
            // Block 0 was asked for right after its write, then erased again.
            const QList<Packet> erases = packets(4);
            // The first erase is the one for the whole image; the second, at offset 0, is the
            // repair of block 0.
            ASSERT_GE(erases.size(), 2);
            EXPECT_EQ(erases[1].header.offset, 0u);
        } else {
            // A device whose image was never confirmed must not be told to restart into it.
            EXPECT_EQ(device->firmware().restarts, 0);
        }
    }
}

TEST_F(CorvatFirmwareUpdateTest, TheRestartFollowsTheEndOfTheImageByTwoTenthsOfASecond)
{
    plug("corvat-update", DeviceType::Corvat);
    ASSERT_TRUE(start(DeviceType::Corvat, firmwareFile(pattern(100, 2))));
    // Steps of one millisecond find the moment the end of the image arrives to within a
    // millisecond, which the two checks below depend on.
    for (int i = 0; i < 100 && !device->endOfImage; ++i)
        scheduler.advance(1);
    ASSERT_TRUE(device->endOfImage.has_value());
    // 150 ms is still before the 200 ms pause is over, and the further 100 ms go past it. The
    // update must not report success before the restart either.
    scheduler.advance(150);
    EXPECT_EQ(device->firmware().restarts, 0);
    EXPECT_TRUE(ends.isEmpty());
    scheduler.advance(100);
    EXPECT_EQ(device->firmware().restarts, 1);
    ASSERT_EQ(ends.size(), 1);
    EXPECT_TRUE(ends[0].first);
}

TEST_F(CorvatFirmwareUpdateTest, AnEndOfImageAnsweredWithC2StoresTheBootInformationOnTheControllerAndRestartsTheReceiver)
{
    struct Case {
        const char *emulator;
        DeviceType kind;
        bool bootInformation;
    };
    for (const Case &c : {Case{"corvat-update", DeviceType::Corvat, true},
                          Case{"corvat-receiver-update", DeviceType::CorvatReceiver, false}}) {
        SCOPED_TRACE(c.emulator);
        TearDown();
        SetUp();
        plug(c.emulator, c.kind);
        // Makes the device answer the end of the image with 0xC2, the case in which the two kinds
        // go different ways.
        device->endsWithC2 = true;
        const QByteArray image = pattern(5000, 3);
        ASSERT_TRUE(start(c.kind, firmwareFile(image, 0x0456)));
        runToEnd();
        ASSERT_EQ(ends.size(), 1);
        EXPECT_TRUE(ends[0].first) << ends[0].second.toStdString();
        EXPECT_EQ(device->firmware().read(0, image.size()), image);
        EXPECT_EQ(device->firmware().restarts, 1);
        const QList<quint16> cmds = commands();
        if (c.kind == DeviceType::CorvatReceiver) {
            // The receiver gets a command 8 before the sequence that both kinds share.
            EXPECT_EQ(cmds.mid(0, 3), (QList<quint16>{8, 0xC1, 4}));
            EXPECT_EQ(packets(8)[0].header.len, 4);
            EXPECT_EQ(packets(8)[0].header.totalLen, 4u);
        } else {
            EXPECT_EQ(cmds.mid(0, 2), (QList<quint16>{0xC1, 4}));
        }
        if (c.bootInformation) {
            ASSERT_TRUE(device->firmware().infoBlock.has_value());
            // The words are the length, the version, the tag and the length again, 5000 at both
            // ends.
            EXPECT_EQ(words(*device->firmware().infoBlock),
                      (QList<quint32>{5000, 0x0456, AppConfig::bootInfoTag(), 5000}));
            // This is the later 0xC4 packet. Its header names all 16 bytes, unlike the end of the
            // image, whose header says 8.
            EXPECT_EQ(packets(0xC4).last().header.len, 16);
            EXPECT_EQ(packets(0xC4).last().header.totalLen, 16u);
        } else {
            EXPECT_FALSE(device->firmware().infoBlock.has_value());
            // The receiver gets the end of the image alone and is then restarted without stored
            // information.
            EXPECT_EQ(packets(0xC4).size(), 1);
        }
    }
}

TEST_F(CorvatFirmwareUpdateTest, TheBootloaderTakesTheImageAtItsAddressThenTheVersionWordAndARestartHalfASecondLater)
{
    plug("corvat-boot", DeviceType::CorvatBoot);
    const QByteArray image = pattern(1000, 4);
    const quint32 base = EmulatedCorvatBootloader::imageBase;
    ASSERT_TRUE(start(DeviceType::CorvatBoot, firmwareFile(image, 0x0789, base)));
    // Stepping by one millisecond again fixes the time of the version word. The restart is due 500
    // ms later, so it must be missing after 450 and there after 550.
    for (int i = 0; i < 200 && !device->versionWord; ++i)
        scheduler.advance(1);
    ASSERT_EQ(device->versionWord, std::optional<quint32>(0x0789));
    scheduler.advance(450);
    EXPECT_EQ(device->firmware().restarts, 0);
    scheduler.advance(100);
    EXPECT_EQ(device->firmware().restarts, 1);
    runToEnd();
    ASSERT_EQ(ends.size(), 1);
    EXPECT_TRUE(ends[0].first) << ends[0].second.toStdString();
    EXPECT_EQ(device->firmware().read(base, image.size()), image);

    const QList<Packet> erases = packets(4);
    ASSERT_EQ(erases.size(), 1);
    EXPECT_EQ(erases[0].header.offset, base);
    EXPECT_EQ(erases[0].header.totalLen, 1000u);
    const QList<Packet> writes = packets(3);
    // 21 * 46 = 966, and the remaining 34 bytes make the 22nd packet.
    ASSERT_EQ(writes.size(), 22);
    for (qsizetype i = 0; i < writes.size(); ++i) {
        // Offsets are flash addresses that start at the image's base, not positions in the file
        // counted from 0.
        EXPECT_EQ(writes[i].header.offset, base + 46 * i);
        EXPECT_EQ(writes[i].header.totalLen, 1000u);
    }
    // Here the blocks are not read back by checksum, unlike on the controller and the receiver.
    EXPECT_EQ(commands().count(0xC3), 0);
    // If the packet is missing this gives an empty one, so the checks below fail instead of
    // reading outside the list.
    const Packet version = packets(2).value(0);
    EXPECT_EQ(version.header.len, 4);
    EXPECT_EQ(version.header.totalLen, 4u);
    EXPECT_EQ(version.header.offset, CorvatFirmwareUpdate::versionWordAddress);
    const Packet restart = packets(7).value(0);
    EXPECT_EQ(restart.header.len, 8);
    EXPECT_EQ(restart.header.totalLen, 8u);
    // Both go without the report id.
    for (const QByteArray &report : device->outputReports().mid(device->outputReports().size() - 2))
        EXPECT_EQ(quint8(report[0]), 0x05);
}

TEST_F(CorvatFirmwareUpdateTest, ABlockOfErasedBytesIsOnlyReadBackAfterTheWholeErase)
{
    // The whole area is erased first: a block of erased bytes is what the
    // device holds then, and is only asked for, neither erased nor written.
    plug("corvat-update", DeviceType::Corvat);
    // The middle block holds nothing but 0xFF, the value of erased flash.
    const QByteArray image = pattern(4096, 5) + QByteArray(4096, char(0xFF)) + pattern(1808, 6);
    for (bool identical : {false, true}) {
        SCOPED_TRACE(identical ? "the device holds the image already" : "another image in flash");
        // The counts below must be the same for both contents, because the whole erase comes first
        // and leaves nothing of what was there.
        device->firmware().setContent(0, identical ? image : pattern(image.size(), 7));
        device->firmware().packets.clear();
        ends.clear();
        ASSERT_TRUE(start(DeviceType::Corvat, firmwareFile(image)));
        runToEnd();
        ASSERT_EQ(ends.size(), 1);
        EXPECT_TRUE(ends[0].first);
        EXPECT_EQ(packets(4).size(), 1);
        // Block 0 takes 90 packets and the last one 40, since 1808 = 39 * 46 + 14. The middle
        // block adds none.
        EXPECT_EQ(packets(3).size(), 90 + 40);
        // The block that was not written is still read back, so an erase that failed there would
        // be noticed.
        EXPECT_EQ(packets(0xC3).size(), 3);
        EXPECT_EQ(device->firmware().read(0, image.size()), image);
    }
}

TEST_F(CorvatFirmwareUpdateTest, ASilentOrRemovedDeviceEndsTheRunOnceInAFailure)
{
    struct Case {
        const char *name;
        // Takes the fixture and not the device, because the device is created anew for each case
        // after this table is built.
        std::function<void(CorvatFirmwareUpdateTest &)> fault;
    };
    const QList<Case> cases = {
        {"silent", [](CorvatFirmwareUpdateTest &t) { t.device->setSilent(true); }},
        {"silent after some writes", [](CorvatFirmwareUpdateTest &t) { t.device->injectOutputFault(20, EmulatedDevice::OutputFault::Silent); }},
        {"removed mid-update", [](CorvatFirmwareUpdateTest &t) { t.device->unplugAfterWrites(5); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        plug("corvat-update", DeviceType::Corvat);
        // Placed between plugging in and starting, so that connecting still works and only the
        // update meets the fault.
        c.fault(*this);
        ASSERT_TRUE(start(DeviceType::Corvat, firmwareFile(pattern(6000, 6))));
        runToEnd();
        ASSERT_EQ(ends.size(), 1);
        EXPECT_FALSE(ends[0].first);
        // The shared flag must fall on failure as well as on success, or the rest of the program
        // would go on believing an update is running.
        EXPECT_FALSE(KSaveKeyData::shared().isUpdateStatus);
        EXPECT_FALSE(update->isRunning());
    }
}

TEST_F(CorvatFirmwareUpdateTest, FilesThatCannotBeWrittenAreRefusedBeforeAnythingIsSent)
{
    plug("corvat-update", DeviceType::Corvat);
    const QByteArray whole = firmwareFile(pattern(600, 7));
    // 27 bytes are one short of the header. The next file has a whole header that promises 600
    // bytes, but only 599 follow.
    EXPECT_FALSE(CorvatFirmwareUpdate::readFile(QByteArray(27, 'x')).has_value());
    EXPECT_FALSE(CorvatFirmwareUpdate::readFile(whole.left(whole.size() - 1)).has_value());
    // Bytes after the first image are ignored.
    const auto withTail = CorvatFirmwareUpdate::readFile(whole + "tail of another segment");
    ASSERT_TRUE(withTail.has_value());
    EXPECT_EQ(withTail->size(), 1);
    EXPECT_EQ(withTail->first().bytes, whole.mid(28));

    // A refused start returns false and also reports one failure through the signal, so a caller
    // that listens only to the signal learns of it.
    for (const QByteArray &file : {QByteArray(27, 'x'), firmwareFile({})}) {
        ends.clear();
        EXPECT_FALSE(start(DeviceType::Corvat, file));
        ASSERT_EQ(ends.size(), 1);
        EXPECT_FALSE(ends[0].first);
    }
    ends.clear();
    // The file is good but the device kind is not one this update handles.
    EXPECT_FALSE(start(DeviceType::Lunden, whole));
    EXPECT_EQ(ends.size(), 1);
    // Time passes before the packets are checked, so that something sent late would be seen too.
    scheduler.advance(5000);
    EXPECT_TRUE(device->firmware().packets.isEmpty());
    EXPECT_FALSE(KSaveKeyData::shared().isUpdateStatus);
}

TEST_F(CorvatFirmwareUpdateTest, ASecondRunWritesTheNewFileAndAStartWhileRunningIsRefused)
{
    plug("corvat-update", DeviceType::Corvat);
    ASSERT_TRUE(start(DeviceType::Corvat, firmwareFile(pattern(5000, 8))));
    EXPECT_FALSE(start(DeviceType::Corvat, firmwareFile(pattern(5000, 9))));
    // This end belongs to the refused start. The first run goes on, and its success arrives as the
    // second entry.
    ASSERT_EQ(ends.size(), 1);
    EXPECT_EQ(ends[0].second, BlockFirmwareEngine::busyText());
    // An end is already in the list, so this runs ten seconds and no more, which the 5000-byte
    // image has to fit into.
    runToEnd();
    ASSERT_EQ(ends.size(), 2);
    EXPECT_TRUE(ends[1].first);

    const QByteArray second = pattern(7000, 10);
    ASSERT_TRUE(start(DeviceType::Corvat, firmwareFile(second, 0x0200)));
    runToEnd();
    ASSERT_EQ(ends.size(), 3);
    EXPECT_TRUE(ends[2].first);
    // The second image is longer and lands on flash that holds the first, so the new run must
    // erase again.
    EXPECT_EQ(device->firmware().read(0, second.size()), second);
    EXPECT_EQ(words(*device->endOfImage).mid(0, 2), (QList<quint32>{7000, 0x0200}));
}

// --- The receiver image writer in its Corvat form ------------------------------------

TEST_F(CorvatFirmwareUpdateTest, TheReceiverWriterErasesWritesAndConfirmsWithTheCallersCheckAndCompletesOnce)
{
    plug("corvat-receiver-update", DeviceType::CorvatReceiver);
    // The check words below are made up and do not match the image, so the device has to accept
    // them as they are.
    device->acceptsAnyCheck = true;
    receiverWriter = std::make_unique<ControllerReceiverUpdate>(hub.get());
    QList<std::pair<bool, QString>> done;
    QObject::connect(receiverWriter.get(), &ControllerReceiverUpdate::finished,
                     [&](bool ok, const QString &m) { done.append({ok, m}); });
    const QByteArray image = pattern(100, 11);
    receiverWriter->setOptions(CorvatFirmwareUpdate::receiverWriterOptions(0x1000, {0x44332211, 0x88776655}));
    ASSERT_TRUE(receiverWriter->start(*CorvatFirmwareUpdate::readFile(firmwareFile(image))));
    // Always runs the full 30 seconds instead of stopping at the first end, so a second completion
    // would be counted.
    for (int s = 0; s < 30; ++s)
        scheduler.advance(1000);
    ASSERT_EQ(done.size(), 1);
    EXPECT_TRUE(done[0].first) << done[0].second.toStdString();
    EXPECT_EQ(device->firmware().read(0, image.size()), image);

    // One erase, three writes and the two closing commands. No block is queried and no restart is
    // sent, unlike in the full update.
    EXPECT_EQ(commands(), (QList<quint16>{4, 3, 3, 3, 0xC2, 0xC3}));
    const Packet erase = packets(4)[0];
    EXPECT_EQ(erase.header.offset, 0u);
    // The erase covers the whole unit of 0x1000 bytes although the image has only 100.
    EXPECT_EQ(erase.header.totalLen, 0x1000u);
    const QList<Packet> writes = packets(3);
    QList<std::pair<int, quint32>> shape;
    for (const Packet &w : writes) {
        shape.append({int(w.payload.size()), w.header.offset});
        // In this form the writes leave the total at 0, where the update above puts the image
        // length.
        EXPECT_EQ(w.header.totalLen, 0u);
        EXPECT_EQ(w.header.crc16, GlobalTool::crc16Modbus(w.payload));
    }
    EXPECT_EQ(shape, (QList<std::pair<int, quint32>>{{46, 0}, {46, 46}, {8, 92}}));
    // Five words, low byte first: 0, the erase unit 0x1000, 0, and the caller's two check words,
    // so 0x44332211 appears as 11 22 33 44.
    EXPECT_EQ(packets(0xC3)[0].payload.toHex(' '),
              QByteArray("00 00 00 00 00 10 00 00 00 00 00 00 11 22 33 44 55 66 77 88"));
    EXPECT_EQ(device->firmware().restarts, 0);
}

TEST_F(CorvatFirmwareUpdateTest, TheReceiverWriterFailsOnAFailureReplyAndRefusesAZeroEraseUnit)
{
    plug("corvat-receiver-update", DeviceType::CorvatReceiver);
    receiverWriter = std::make_unique<ControllerReceiverUpdate>(hub.get());
    QList<std::pair<bool, QString>> done;
    QObject::connect(receiverWriter.get(), &ControllerReceiverUpdate::finished,
                     [&](bool ok, const QString &m) { done.append({ok, m}); });
    const auto image = *CorvatFirmwareUpdate::readFile(firmwareFile(pattern(300, 12)));

    // An erase unit of 0 is refused at the start, before a packet goes out.
    receiverWriter->setOptions(CorvatFirmwareUpdate::receiverWriterOptions(0, {1, 300}));
    EXPECT_FALSE(receiverWriter->start(image));
    ASSERT_EQ(done.size(), 1);
    EXPECT_FALSE(done[0].first);
    EXPECT_TRUE(device->firmware().packets.isEmpty());

    done.clear();
    // The device now answers write packets with a failure. The same writer is used again, which
    // also shows that the refused start did not leave it busy.
    device->firmware().refused = {3};
    receiverWriter->setOptions(CorvatFirmwareUpdate::receiverWriterOptions(0x1000, {1, 300}));
    ASSERT_TRUE(receiverWriter->start(image));
    for (int s = 0; s < 30; ++s)
        scheduler.advance(1000);
    ASSERT_EQ(done.size(), 1);
    EXPECT_FALSE(done[0].first);
    // After a failed write the closing commands must not follow, or an incomplete image would be
    // confirmed.
    EXPECT_EQ(commands().count(0xC2), 0);
}

} // namespace
