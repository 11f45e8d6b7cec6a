/*
 * Runs the receiver update against an emulated receiver plugged into the test hub, with time moved
 * by a scheduler. A fixture plugs the receiver, builds patterned images and starts an update whose
 * progress and ends land in lists. The tests then advance the scheduler and compare those lists,
 * the recorded output reports and, after a success, the flash contents. Since the receiver records
 * reports from the moment it is plugged, the order of settling, clearing and starting decides what
 * a test sees.
 */
#include "support/HubTest.h"

#include "update/ReceiverFirmwareUpdate.h"

#include "device/GamepadDevice.h"
#include "device/GamepadHeader.h"
#include "device/GlobalTool.h"
#include "device/ReceiverManager.h"
#include "emulator/EmulatedHubDevices.h"

namespace {

// Lays out a report as id byte 5, the header, then the data, zero-filled to 64 bytes. `crc` goes
// in as given rather than computed here, so a caller can expect a zero checksum.
QByteArray packet(quint16 cmd, quint16 len, quint16 crc, quint32 total, quint32 offset, const QByteArray &data = {})
{
    GamepadHeader h{};
    h.cmd = cmd;
    h.len = len;
    h.crc16 = crc;
    h.totalLen = total;
    h.offset = offset;
    return (QByteArray(1, '\x05') + h.toBytes() + data).leftJustified(64, '\0');
}

// A receiver on the hub, updated through the receiver update on the block
// firmware engine.
class ReceiverFirmwareUpdateTest : public HubTest
{
protected:
    // The receiver is handed over to plug(), and the pointer returned is for access, not
    // ownership. The two addresses in the gamepad info come back later as the destinations of the
    // identity and version writes.
    EmulatedReceiver *plugReceiver()
    {
        auto r = std::make_unique<EmulatedReceiver>(record(0x9028));
        r->setVersionByte(108, 3);
        r->setGamepadInfo(EmulatedReceiver::gamepadInfo(0x0801401C, 0x08014034, {0x11, 0x22, 0x33}));
        return plug(std::move(r));
    }
    static FirmwareModel image(int size, quint32 address, quint32 version)
    {
        FIRMWARE_HEADER_T h;
        h.version = version;
        h.desAddress = address;
        h.desLen = quint32(size);
        FirmwareModel m;
        m.header = h;
        // The step of 7 gives no repeated byte within 256, so a chunk taken from the wrong offset
        // differs: byte 0 is 0x01, while byte 46 is 323, cut to 0x43.
        for (int k = 0; k < size; ++k)
            m.bytes.append(char(k * 7 + 1));
        return m;
    }
    // Starts an update of `images`; its ends are counted in `ends`.
    std::unique_ptr<ReceiverFirmwareUpdate> start(const QList<FirmwareModel> &images)
    {
        // Both callbacks are attached before start(), so an end reported from inside it is still
        // recorded. They capture the fixture, and the caller has to hold the returned pointer for
        // as long as the update should run.
        auto update = std::make_unique<ReceiverFirmwareUpdate>(&hub);
        update->images = images;
        update->progress = [this](quint64 p) { progress.append(p); };
        QObject::connect(update.get(), &ReceiverFirmwareUpdate::finished,
                         [this](bool ok, const QString &m) { ends.append({ok, m}); });
        update->start();
        return update;
    }

    QList<quint64> progress;
    // Kept as a list rather than a flag, so an update that ended twice would fail the comparisons.
    QList<std::pair<bool, QString>> ends;
};

TEST_F(ReceiverFirmwareUpdateTest, TwoImageUpdateProducesTheExactPacketSequence)
{
    EmulatedReceiver *rx = plugReceiver();
    // Work due from plugging runs first and its reports are then dropped; in the other order they
    // would precede the update's own packets in the exact comparison below.
    scheduler.runDue();
    rx->clearRecorded();
    auto &rm = hub.receiverManager();
    const QList<FirmwareModel> images = {image(100, 0x08008000, 0x0105), image(50, 0x08010000, 0x0106)};
    const auto update = start(images);
    scheduler.advance(10000);

    const QByteArray a = images[0].bytes, b = images[1].bytes;
    const QByteArray id = GlobalTool::uint32LittleEndianBytes(
        {ReceiverManager::identityWord(0x11), ReceiverManager::identityWord(0x22), ReceiverManager::identityWord(0x33)});
    const QByteArray v1 = GlobalTool::littleEndianBytes(0x0105), v2 = GlobalTool::littleEndianBytes(0x0106);
    const auto crc = [](const QByteArray &d) { return GlobalTool::crc16Modbus(d); };
    // The second erase carries a checksum over its own header, unlike the first, which is expected
    // with zero. Its offset is 0x08010000 with the top bit set.
    GamepadHeader erase2{};
    erase2.cmd = 4;
    erase2.totalLen = 0x8000;
    erase2.offset = 0x88010000;
    // Data travels in chunks of at most 46 bytes: 100 splits into 46, 46 and 8, and 50 into 46 and
    // 4. Each image is erased and written before its identity and version, and command 7 closes
    // the sequence once, after both.
    const QList<QByteArray> expected = {
        hexBytes("81 05 00 50 01 00").leftJustified(64, '\0'),
        packet(0xC0, 44, 0, 44, 0),
        hexBytes("05 08 00 00 04 00 00 00 04").leftJustified(64, '\0'),
        packet(4, 0, 0, 0x8000, 0x08008000),
        packet(3, 46, crc(a.mid(0, 46)), 100, 0x08008000, a.mid(0, 46)),
        packet(3, 46, crc(a.mid(46, 46)), 100, 0x08008000 + 46, a.mid(46, 46)),
        packet(3, 8, crc(a.mid(92)), 100, 0x08008000 + 92, a.mid(92)),
        packet(2, 12, crc(id), 12, 0x0801401C, id),
        packet(2, 4, crc(v1), 4, 0x08014034, v1),
        packet(4, 0, erase2.headerCrc(), 0x8000, 0x88010000),
        packet(3, 46, crc(b.mid(0, 46)), 50, 0x88010000, b.mid(0, 46)),
        packet(3, 4, crc(b.mid(46)), 50, 0x88010000 + 46, b.mid(46)),
        packet(2, 12, crc(id), 12, 0x0801401C | 0x80000000u, id),
        packet(2, 4, crc(v2), 4, 0x88004034, v2),
        packet(7, 8, 0, 8, 0),
    };
    EXPECT_EQ(rx->outputReports(), expected);
    // Bytes acknowledged, over both images, also at each image's erase.
    EXPECT_EQ(progress, (QList<quint64>{0, 46, 92, 100, 100, 146, 150}));
    EXPECT_EQ(ends, (QList<std::pair<bool, QString>>{{true, BlockFirmwareEngine::successText()}}));
    EXPECT_FALSE(rm.canRequest);
    EXPECT_EQ(rx->flashAt(0x08008000, 100), a);
    // The second image is read back at the address with the top bit set, as it was sent, not at
    // the address in its header.
    EXPECT_EQ(rx->flashAt(0x88010000, 50), b);
    EXPECT_EQ(rx->reboots(), 1);
}

TEST_F(ReceiverFirmwareUpdateTest, MerrowStopsAfterTheFirstImageWithZeroChecksums)
{
    EmulatedReceiver *rx = plugReceiver();
    scheduler.runDue();
    setKind(DeviceType::Merrow);
    rx->clearRecorded();
    const auto update = start({image(50, 0x08008000, 7), image(50, 0x08010000, 8)});
    scheduler.advance(10000);
    QList<quint16> cmds;
    const auto outs = rx->outputReports();
    ASSERT_FALSE(outs.isEmpty());
    EXPECT_EQ(outs.first().left(6), hexBytes("81 05 00 50 01 00"));
    // The first report is skipped because it does not have the command layout; in the others the
    // command is at bytes 1-2, low byte first, and the checksum at bytes 7-8.
    for (const QByteArray &r : outs.mid(1)) {
        cmds.append(quint16(quint8(r.at(1)) | (quint8(r.at(2)) << 8)));
        if (quint8(r.at(1)) == 3 || quint8(r.at(1)) == 2) {
            EXPECT_EQ(r.mid(7, 2), QByteArray(2, '\0')) << "checksum of a Merrow packet";
        }
    }
    // One erase and two writes (46 + 4 bytes) show that the second image is never started, yet the
    // closing command 7 is still sent.
    EXPECT_EQ(cmds, (QList<quint16>{0xC0, 8, 4, 3, 3, 2, 2, 7}));
}

TEST_F(ReceiverFirmwareUpdateTest, UnknownProductIdOrSilenceEndsTheUpdateWithAFailure)
{
    EmulatedReceiver *rx = plugReceiver();
    scheduler.runDue();
    rx->setAnswerPid(0x1111);
    auto first = start({image(100, 0x08008000, 1)});
    scheduler.advance(10000);
    ASSERT_EQ(ends.size(), 1);
    EXPECT_FALSE(ends[0].first);
    for (const QByteArray &r : rx->outputReports())
        EXPECT_NE(quint8(r[1]), 4) << "erase sent for a receiver the update is not for";

    // The right product id is restored first, so that silence is the sole cause of the second
    // failure.
    rx->setAnswerPid(0x9028);
    rx->setSilent(true);
    auto second = start({image(100, 0x08008000, 1)});
    scheduler.advance(20000);
    // `ends` still holds the first run's entry, so the second run's result is at index 1.
    ASSERT_EQ(ends.size(), 2);
    EXPECT_EQ(ends[1], std::make_pair(false, BlockFirmwareEngine::noAnswerText()));
}

TEST_F(ReceiverFirmwareUpdateTest, RepliesArrivingAfterAFailedUpdateDoNotResumeIt)
{
    // The product-id reply comes only after the update has given up on the
    // request: the update has failed, and the late replies must not
    // start erasing and writing the receiver behind the user's back.
    EmulatedReceiver *rx = plugReceiver();
    scheduler.runDue();
    rx->clearRecorded();
    // Latency rises once command 8 goes out, so earlier replies stay prompt. The 60000 advanced
    // below outlasts the 20000 delay, which lets the late reply arrive before the checks.
    rx->onOutput = [rx](const QByteArray &report) {
        if (report.size() > 1 && quint8(report[1]) == 0x08)
            rx->setLatency(20000);
    };
    auto &rm = hub.receiverManager();
    const auto update = start({image(100, 0x08008000, 0x0105), image(50, 0x08010000, 0x0106)});
    scheduler.advance(60000);

    ASSERT_EQ(ends.size(), 1);
    EXPECT_FALSE(ends[0].first);
    EXPECT_FALSE(rm.isUpdating());
    EXPECT_FALSE(update->isRunning());
    for (const QByteArray &r : rx->outputReports()) {
        const quint8 cmd = r.size() > 1 ? quint8(r[1]) : 0;
        EXPECT_NE(cmd, 4) << "erase sent after the update had failed";
        EXPECT_NE(cmd, 3) << "write sent after the update had failed";
    }
}

} // namespace

TEST_F(ReceiverFirmwareUpdateTest, AnEmptySegmentListIsRefusedBeforeAnythingIsSent)
{
    EmulatedReceiver *rx = plugReceiver();
    scheduler.runDue();
    rx->clearRecorded();
    const auto update = start({});
    // Time still advances after the refusal, so a packet merely queued by start() would show up in
    // the reports.
    scheduler.advance(10000);
    EXPECT_EQ(ends, (QList<std::pair<bool, QString>>{{false, QStringLiteral("没有有效的固件头信息")}}));
    EXPECT_TRUE(rx->outputReports().isEmpty());
    EXPECT_FALSE(update->isRunning());
}
