// The Orlet controller's and joystick's firmware writers against their
// emulated devices through the real hub.

#include "OrletTestFixture.h"

#include "models/orlet/OrletFirmwareUpdate.h"
#include "models/orlet/OrletRecords.h"
#include "models/orlet/SOrletManager.h"
#include "models/orlet/emulator/EmulatedOrlet.h"

#include "device/DevVersion.h"
#include "device/GlobalTool.h"
#include "emulator/DeviceEmulators.h"
#include "update/BlockFirmwareEngine.h"

#include <gtest/gtest.h>

namespace {

using Ends = QList<std::pair<bool, QString>>;

// Holds one emulated device and the writer that updates it, and records what the writer signals:
// each end with its message, and each progress value. Tests plug a device, call start, then let
// runToEnd move the virtual clock.
class OrletWriterTest : public OrletHubTest
{
public:
    void SetUp() override
    {
        OrletHubTest::SetUp();
        // Tests that loop over cases call TearDown and SetUp again on the same object, so the
        // records of the case before must be emptied here.
        ends.clear();
        progress.clear();
    }
    void TearDown() override
    {
        // The writer goes first, while the hub and the device it works on still exist; the base
        // class takes the hub's side down last.
        update.reset();
        controller.reset();
        joystick.reset();
        OrletHubTest::TearDown();
    }
    void plugController(bool boot)
    {
        controller = std::make_unique<EmulatedOrlet>(
            DeviceEmulators::makerDevice(0x3019, QStringLiteral("Kestrune Orlet")), boot);
        plug(controller.get(), boot ? DeviceType::S_OrletBoot : DeviceType::S_Orlet);
        makeUpdate();
    }
    void plugJoystick(bool boot)
    {
        HidDeviceInfo info = DeviceEmulators::makerDevice(0x3021, QStringLiteral("Kestrune Orlet Joystick"));
        info.reportSize = 20;
        joystick = std::make_unique<EmulatedOrletJoystick>(info, boot);
        plug(joystick.get(), boot ? DeviceType::S_OrletJoyStickBoot : DeviceType::S_OrletJoyStick);
        makeUpdate();
    }
    // Called once the device is plugged. Both lambdas write into this fixture, and their
    // connections end with the writer, so replacing it leaves no old one recording.
    void makeUpdate()
    {
        update = std::make_unique<OrletFirmwareUpdate>(hub.get());
        QObject::connect(update.get(), &OrletFirmwareUpdate::finished,
                         [this](bool ok, const QString &m) { ends.append({ok, m}); });
        QObject::connect(update.get(), &OrletFirmwareUpdate::bytesWritten, [this](quint32 n) { progress.append(n); });
    }
    // A file that cannot be split never reaches the writer, so its error is recorded here as a
    // failed end. Tests can then check a refusal the same way whether it came from the splitting
    // or from the writer's own start.
    bool start(DeviceType kind, const QByteArray &file, quint16 pid = 0x3019, bool dinput = true)
    {
        const auto segments = OrletFirmwareUpdate::splitFile(file);
        if (!segments) {
            ends.append({false, segments.error()});
            return false;
        }
        return update->start(kind, *segments, pid, dinput);
    }
    // Runs up to 600 virtual seconds, stopping at the first end on record, then 5 seconds more:
    // time for a restart to finish and for a second, unwanted end to show. With an end already on
    // record only those 5 seconds run.
    void runToEnd()
    {
        for (int s = 0; s < 600 && ends.isEmpty(); ++s)
            scheduler.advance(1000);
        scheduler.advance(5000);
    }
    // The packets the controller received with one command, in order of arrival. The tests ask for
    // 3, a write, and 4, an erase.
    QList<LundenBootResponder::Packet> packets(quint16 command) const
    {
        QList<LundenBootResponder::Packet> out;
        for (const auto &p : controller->firmware().packets)
            if (p.header.cmd == command)
                out.append(p);
        return out;
    }

    std::unique_ptr<EmulatedOrlet> controller;
    std::unique_ptr<EmulatedOrletJoystick> joystick;
    // Declared after the devices, and so destroyed before them, the same order TearDown keeps.
    std::unique_ptr<OrletFirmwareUpdate> update;
    Ends ends;
    QList<quint32> progress;
};

constexpr quint32 A = EmulatedOrlet::appBase;

TEST_F(OrletWriterTest, ControllerWritesOneHundredBytesAs46_46_8AndStoresItsVersion)
{
    plugController(false);
    const QByteArray data = orletPattern(100, 1);
    ASSERT_TRUE(start(DeviceType::S_Orlet, orletSegment(data, 0x3019, A, 0x0106)));
    EXPECT_TRUE(KSaveKeyData::shared().isUpdateStatus);
    // The enter-update request, then nothing for 3.5 s.
    scheduler.advance(3400);
    // At 3.4 s the wait is 100 ms short of its end: the controller has opened its update, but no
    // erase may have gone out yet.
    EXPECT_TRUE(controller->updateOpen());
    EXPECT_TRUE(packets(4).isEmpty());
    runToEnd();
    ASSERT_EQ(ends.size(), 1);
    EXPECT_TRUE(ends[0].first) << ends[0].second.toStdString();
    EXPECT_EQ(controller->firmware().read(A, 100), data);
    const auto writes = packets(3);
    ASSERT_EQ(writes.size(), 3);
    // 100 bytes in pieces of at most 46 give 46 + 46 + 8. Offsets are flash addresses, not
    // positions in the file, and each packet carries the length of the whole image beside its own.
    const QList<std::pair<quint32, int>> expected{{A, 46}, {A + 46, 46}, {A + 92, 8}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(writes[i].header.offset, expected[i].first);
        EXPECT_EQ(writes[i].header.len, expected[i].second);
        EXPECT_EQ(writes[i].header.totalLen, 100u);
        // The CRC covers one packet's bytes only. Taking A from the offset gives the place in the
        // image: the third packet checks 8 bytes from 92.
        EXPECT_EQ(writes[i].header.crc16, GlobalTool::crc16Modbus(data.mid(writes[i].header.offset - A, expected[i].second)));
    }
    const auto erases = packets(4);
    // The version record has an erase of its own, 32 bytes at its own address, apart from the
    // image's. As just three command 3 packets were seen, the version was not stored by a further
    // one.
    ASSERT_EQ(erases.size(), 2);
    EXPECT_EQ(erases[0].header.offset, A);
    EXPECT_EQ(erases[0].header.totalLen, 100u);
    EXPECT_EQ(erases[1].header.offset, Orlet::versionRecordAddress);
    EXPECT_EQ(erases[1].header.totalLen, 32u);
    // Progress is a running total, starting with 0 before the first packet and ending on the full
    // length.
    EXPECT_EQ(progress, (QList<quint32>{0, 46, 92, 100}));
    EXPECT_EQ(controller->recordVersion(), std::optional<quint32>(0x0106));
    EXPECT_EQ(controller->restarts(), 1);
    EXPECT_FALSE(KSaveKeyData::shared().isUpdateStatus);
}

TEST_F(OrletWriterTest, ControllerBootLoaderIsErasedAtOnce)
{
    plugController(true);
    const QByteArray data = orletPattern(300, 2);
    ASSERT_TRUE(start(DeviceType::S_OrletBoot, orletSegment(data, 0x3019, A)));
    runToEnd();
    ASSERT_FALSE(controller->firmware().packets.isEmpty());
    // A controller already in its boot loader needs no enter-update request, so the first packet
    // is the erase, with no 81 00 50 report ahead of it.
    EXPECT_EQ(controller->firmware().packets.first().header.cmd, 4);
    EXPECT_FALSE(controller->outputReports().first().startsWith(QByteArray::fromHex("810050")));
    ASSERT_EQ(ends.size(), 1);
    EXPECT_TRUE(ends[0].first);
    EXPECT_EQ(controller->firmware().read(A, 300), data);
}

TEST_F(OrletWriterTest, RefusedFilesWriteNothing)
{
    struct Case {
        const char *name;
        QByteArray file;
        QString message;
    };
    const QByteArray data = orletPattern(200, 3);
    QByteArray past = orletSegment(data, 0x3019, A);
    // One byte short, the segment claims more data than the file has left.
    past.chop(1);
    const QList<Case> cases{
        {"shorter than a header", QByteArray(27, '\x01'), OrletFirmwareUpdate::fileRefusedText()},
        {"first segment past the end", past, OrletFirmwareUpdate::fileRefusedText()},
        {"empty first segment", orletSegment({}, 0x3019, A), OrletFirmwareUpdate::fileRefusedText()},
        {"another controller's", orletSegment(data, 0x6009, A), OrletFirmwareUpdate::otherModelText()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        plugController(false);
        EXPECT_FALSE(start(DeviceType::S_Orlet, c.file));
        // The refusal is already recorded, so this only runs the closing 5 seconds, in which a
        // writer that had started anyway would send something.
        runToEnd();
        ASSERT_EQ(ends.size(), 1);
        EXPECT_FALSE(ends[0].first);
        EXPECT_EQ(ends[0].second, c.message);
        // Not even the enter-update request may go out: the file is judged before the controller
        // is touched.
        EXPECT_TRUE(controller->outputReports().isEmpty());
        EXPECT_FALSE(KSaveKeyData::shared().isUpdateStatus);
    }
}

TEST_F(OrletWriterTest, AnyOfThreeSegmentsMayNameTheControllerAndOnlyTheFirstIsWritten)
{
    plugController(false);
    const QByteArray first = orletPattern(120, 4);
    // Only the second segment carries the controller's 0x3019. That is enough to accept the file,
    // yet the bytes written are those of the first, whose own id is 0x1111.
    const QByteArray file = orletSegment(first, 0x1111, A) + orletSegment(orletPattern(10, 5), 0x3019, A + 0x1000)
                            + orletSegment(orletPattern(10, 6), 0x2222, A + 0x2000);
    ASSERT_TRUE(start(DeviceType::S_Orlet, file));
    runToEnd();
    ASSERT_EQ(ends.size(), 1);
    EXPECT_TRUE(ends[0].first);
    EXPECT_EQ(controller->firmware().read(A, 120), first);
    // Still 0xFF, the erased value, at the second segment's address: nothing was written there.
    EXPECT_EQ(controller->firmware().read(A + 0x1000, 10), QByteArray(10, char(0xFF)));
}

TEST_F(OrletWriterTest, SilenceAndRemovalEndTheRunOnceWithAMessage)
{
    for (const bool removal : {false, true}) {
        SCOPED_TRACE(removal ? "removal" : "silence");
        TearDown();
        SetUp();
        plugController(false);
        // From the fourth report on (the second data packet).
        controller->injectOutputFault(4, removal ? EmulatedDevice::OutputFault::Unplug
                                                 : EmulatedDevice::OutputFault::Silent);
        // 500 bytes need 11 packets (ten of 46 and one of 40), so a fault at the second leaves the
        // run well short of its end.
        ASSERT_TRUE(start(DeviceType::S_Orlet, orletSegment(orletPattern(500, 7), 0x3019, A)));
        runToEnd();
        ASSERT_EQ(ends.size(), 1);
        EXPECT_FALSE(ends[0].first);
        // A removal shows in the next write (it fails) or in the removal itself.
        const QStringList expected = removal ? QStringList{BlockFirmwareEngine::deviceLostText(),
                                                           BlockFirmwareEngine::sendFailedText()}
                                             : QStringList{BlockFirmwareEngine::noAnswerText()};
        EXPECT_TRUE(expected.contains(ends[0].second)) << ends[0].second.toStdString();
        // The shared flag must drop after a failure too, not only after a success.
        EXPECT_FALSE(KSaveKeyData::shared().isUpdateStatus);
    }
}

TEST_F(OrletWriterTest, ASecondDownloadWritesTheNewImage)
{
    plugController(false);
    const qint32 firstId = controller->info().id;
    ASSERT_TRUE(start(DeviceType::S_Orlet, orletSegment(orletPattern(90, 8), 0x3019, A, 0x105)));
    runToEnd();
    ASSERT_EQ(ends.size(), 1);
    // The restart is not answered: the controller left the bus and came
    // back; what it holds is read back from it as it came back.
    EXPECT_EQ(controller->restarts(), 1);
    ASSERT_TRUE(controller->isPlugged());
    ASSERT_NE(controller->info().id, firstId);
    // The controller came back under a new id, so the test points the hub at it by hand; the
    // device object made before the restart belongs to the old id.
    KDeviceManager::shared().setConnectedDevice(DeviceType::S_Orlet);
    hub->connectedGamepadDevice = hub.makeGamepadDevice(controller->info());
    std::optional<QByteArray> version;
    // The answer is an optional: an unanswered query leaves version empty, and the assertion below
    // stops the test before it is read.
    SOrletManager::of(hub.get())->getVersion([&](std::optional<QByteArray> v) { version = std::move(v); });
    scheduler.runUntilIdle(10000);
    ASSERT_TRUE(version);
    EXPECT_EQ(readDevVersion(*version)->mainVersion, 0x105);
    const QByteArray second = orletPattern(130, 9);
    // The same writer object is started again, so nothing left from its first run may get in the
    // way.
    ASSERT_TRUE(start(DeviceType::S_Orlet, orletSegment(second, 0x3019, A, 0x107)));
    runToEnd();
    ASSERT_EQ(ends.size(), 2);
    EXPECT_TRUE(ends[1].first);
    // The controller refuses writes onto bytes that are not erased, so finding the new image here
    // means the old one was erased first.
    EXPECT_EQ(controller->firmware().read(A, 130), second);
    EXPECT_EQ(controller->recordVersion(), std::optional<quint32>(0x107));
}

TEST_F(OrletWriterTest, JoystickWritesSeventyBytesAs32_32_6ThenChecksItsIdentity)
{
    // The joystick may close the update in either of two ways, and both have to count as success.
    for (const bool done : {false, true}) {
        SCOPED_TRACE(done ? "check answered 09 00 16 04" : "check acknowledged");
        TearDown();
        SetUp();
        plugJoystick(false);
        joystick->finishWithDone = done;
        const QByteArray data = orletPattern(70, 10);
        ASSERT_TRUE(start(DeviceType::S_OrletJoyStick, orletSegment(data, 0x3021, 0x8000)));
        scheduler.advance(900);
        EXPECT_EQ(joystick->outputReports().size(), 1); // the enter-update request alone
        runToEnd();
        ASSERT_EQ(ends.size(), 1);
        EXPECT_TRUE(ends[0].first) << ends[0].second.toStdString();
        EXPECT_EQ(joystick->image(), data);
        EXPECT_EQ(joystick->completions(), 1);
        EXPECT_EQ(progress, (QList<quint32>{0, 32, 64, 70}));
        // Byte 6 of a data report (27 00 16 23) holds its payload length, so 70 bytes show up as
        // 32, 32 and 6.
        QList<int> sizes;
        for (const QByteArray &r : joystick->outputReports())
            if (r.startsWith(QByteArray::fromHex("27001623")))
                sizes.append(quint8(r.at(6)));
        EXPECT_EQ(sizes, (QList<int>{32, 32, 6}));
    }
}

TEST_F(OrletWriterTest, JoystickBootLoaderStartsWithTheHeaders)
{
    plugJoystick(true);
    const QByteArray data = orletPattern(100, 11);
    ASSERT_TRUE(start(DeviceType::S_OrletJoyStickBoot, orletSegment(data, 0x3021, 0)));
    scheduler.advance(10);
    ASSERT_FALSE(joystick->outputReports().isEmpty());
    // With the boot loader already running, the first report is the first header, with no request
    // to enter the update.
    EXPECT_TRUE(joystick->outputReports().first().startsWith(QByteArray::fromHex("2300161F00011C00")));
    runToEnd();
    ASSERT_EQ(ends.size(), 1);
    EXPECT_TRUE(ends[0].first);
    EXPECT_EQ(joystick->image(), data);
}

TEST_F(OrletWriterTest, JoystickSilenceRemovalAndAnEarlyDoneNeverSucceed)
{
    for (const int fault : {0, 1, 2}) {
        SCOPED_TRACE(fault);
        TearDown();
        SetUp();
        plugJoystick(false);
        // From the fifth report on (the second data packet).
        if (fault == 2) {
            // A "done" while data is still written is not the end.
            joystick->onOutput = [this](const QByteArray &r) {
                // Each data packet is answered with a "done", padded to the joystick's 20-byte
                // report, long before the 200 bytes (seven packets) are through.
                if (r.startsWith(QByteArray::fromHex("27001623")))
                    joystick->reply(Orlet::joyDone.leftJustified(20, '\0'));
            };
            joystick->injectOutputFault(5, EmulatedDevice::OutputFault::Silent);
        } else {
            joystick->injectOutputFault(5, fault == 0 ? EmulatedDevice::OutputFault::Silent
                                                      : EmulatedDevice::OutputFault::Unplug);
        }
        ASSERT_TRUE(start(DeviceType::S_OrletJoyStick, orletSegment(orletPattern(200, 12), 0x3021, 0)));
        runToEnd();
        ASSERT_EQ(ends.size(), 1);
        EXPECT_FALSE(ends[0].first);
        // A segment that was only partly received must not be kept as an image.
        EXPECT_TRUE(joystick->image().isEmpty());
    }
}

} // namespace
