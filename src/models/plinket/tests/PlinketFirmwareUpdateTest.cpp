/*
 * Runs PlinketFirmwareUpdate against an emulated controller or receiver on virtual time, then
 * checks the commands sent, the flash contents and how the run ended. segment() makes the image, a
 * test puts it in fwArrs, and run() starts the update and drains the scheduler, so the checks
 * after it see a finished run. Faults go on the emulator after SetUp() and before run(), because
 * SetUp() plugs a new device and replaces the plinket pointer. The update flag checked through
 * KSaveKeyData::shared() lives outside the update object and has to be clear once a run ends.
 */
#include "PlinketHubFixture.h"

#include "models/plinket/PlinketFirmwareUpdate.h"

#include "device/KData.h"

#include <gtest/gtest.h>

namespace {

// Builds an image segment whose header agrees with its length. The version and reserved1 reappear
// in flash in little-endian order: 0x0107 as 07 01 00 00, 0x11223344 as 44 33 22 11.
FirmwareModel segment(qsizetype length, quint32 pid = 0x600B, quint32 address = 0x01000000)
{
    FirmwareModel s;
    FIRMWARE_HEADER_T h;
    h.version = 0x0107;
    h.desAddress = address;
    h.desLen = quint32(length);
    h.pid = pid;
    h.reserved1 = 0x11223344;
    s.header = h;
    // The pattern 1, 8, 15... repeats only after 256 bytes, so a packet written at the wrong
    // offset shows up in a flash comparison. Byte 46, the first of the second packet, is 323 mod
    // 256 = 67.
    for (qsizetype i = 0; i < length; ++i)
        s.bytes.append(char(i * 7 + 1));
    return s;
}

using Ends = QList<std::pair<bool, QString>>;

class PlinketFirmwareUpdateTest : public PlinketHubTest
{
protected:
    // Returns every call of the completion callback, so a run that ends twice gives two entries
    // and one that never ends gives none. The callback refers to the local list, so time must be
    // run until idle before returning.
    Ends run(PlinketFirmwareUpdate &update, bool receiver)
    {
        Ends ends;
        auto done = [&ends](bool ok, const QString &message) { ends.append({ok, message}); };
        if (receiver)
            update.startReceiverFirmwareUpdate(done);
        else
            update.startFirmwareUpdate(done);
        settle();
        return ends;
    }
    // Picks the data packets (report id 0x05, command 3) and joins bytes 13 to 16, low byte first:
    // 2E 00 00 01 becomes 0x0100002E, the base address + 46.
    QList<quint32> writeOffsets() const
    {
        QList<quint32> out;
        for (const QByteArray &r : plinket->outputReports())
            if (!r.isEmpty() && quint8(r.at(0)) == 0x05 && quint8(r.at(1)) == 3)
                out.append(quint32(quint8(r.at(13))) | quint32(quint8(r.at(14))) << 8
                           | quint32(quint8(r.at(15))) << 16 | quint32(quint8(r.at(16))) << 24);
        return out;
    }
};

TEST_F(PlinketFirmwareUpdateTest, TheControllerTakesTheFirstSegmentVersionAndRestarts)
{
    PlinketFirmwareUpdate update(hub);
    const FirmwareModel image = segment(47);
    update.fwArrs = {image, segment(20, 0x600B, 0x02000000)};
    QList<quint32> progress;
    update.progress = [&progress](quint32 n) { progress.append(n); };
    const Ends ends = run(update, false);
    ASSERT_EQ(ends, (Ends{{true, BlockFirmwareEngine::successText()}}));
    // 47 bytes: one 46-byte packet and one of 1 byte at the address + 46.
    EXPECT_EQ(writeOffsets(), (QList<quint32>{0x01000000, 0x01000000 + 46}));
    // Progress counts bytes, not packets.
    EXPECT_EQ(progress.last(), 47u);
    EXPECT_EQ(plinket->flash(0x01000000, 47), image.bytes);
    EXPECT_EQ(plinket->flash(PlinketFirmwareUpdate::versionAddress, 4), QByteArray::fromHex("07010000"));
    // The second segment is not written; no boot information record.
    EXPECT_TRUE(plinket->flash(0x02000000, 1).isEmpty());
    // In order: pid query, erase, two data packets, version area erase, version record, restart.
    EXPECT_EQ(plinket->bootCommands(), (QList<quint16>{8, 4, 3, 3, 4, 2, 7}));
    EXPECT_EQ(plinket->restarts(), 1);
    EXPECT_FALSE(KSaveKeyData::shared().isUpdateStatus);
    // Replies are taken again after the run.
    EXPECT_TRUE(manager->canRequest);
}

TEST_F(PlinketFirmwareUpdateTest, TheReceiverSkipsThePidAndWritesItsBootInformation)
{
    // The fixture has already plugged a controller, and the emulator name is read only in SetUp(),
    // so the receiver needs a new rig.
    TearDown();
    emulator = QStringLiteral("plinket-receiver");
    SetUp();
    PlinketFirmwareUpdate update(hub);
    update.fwArrs = {segment(92, 0x1234)};
    const Ends ends = run(update, true);
    ASSERT_EQ(ends.size(), 1);
    EXPECT_TRUE(ends.first().first);
    // There is no pid query (8), so the foreign pid 0x1234 is no obstacle. 92 bytes fill exactly
    // two packets with no empty third, and a second erase and record pair (4, 2) after the version
    // carries the boot information.
    EXPECT_EQ(plinket->bootCommands(), (QList<quint16>{4, 3, 3, 4, 2, 4, 2, 7}));
    // The middle word is the segment length less 4: 92 - 4 = 88 = 0x58. A segment shorter than 4
    // bytes has no such value, and the fault table below expects it to send nothing.
    EXPECT_EQ(plinket->flash(PlinketFirmwareUpdate::bootInfoAddress, 12),
              QByteArray::fromHex("5AA5A55A" "58000000" "44332211"));
}

// Every fault ends the run once, without success, and clears the update
// flag; a fresh run then succeeds.
TEST_F(PlinketFirmwareUpdateTest, FaultsEndTheRunOnceAndAFreshRunSucceeds)
{
    struct Case {
        const char *what;
        std::function<void(EmulatedPlinket &)> fault;
        QList<FirmwareModel> image;
        bool receiver = false;
        bool sendsNothing = false;
    };
    // bootAnswerLimit counts answers from the first boot command. For the controller, 3 covers
    // pid, erase and one packet. For the receiver, 100 bytes make three packets (46 + 46 + 8), so
    // 5 covers erase, packets and version area erase, and the version record is the first to go
    // unanswered.
    const Case cases[] = {
        {"another pid", [](EmulatedPlinket &p) { p.bootPid = 0x6011; }, {segment(100)}},
        {"silent at the pid", [](EmulatedPlinket &p) { p.bootAnswerLimit = 0; }, {segment(100)}},
        {"silent mid-write", [](EmulatedPlinket &p) { p.bootAnswerLimit = 3; }, {segment(200)}},
        // The receiver writes its boot information only after the version.
        {"receiver silent at the version", [](EmulatedPlinket &p) { p.bootAnswerLimit = 5; }, {segment(100)}, true},
        {"short reply", [](EmulatedPlinket &p) { p.bootShortAt = 3; }, {segment(100)}},
        {"reply naming another command", [](EmulatedPlinket &p) { p.bootOtherCommandAt = 3; }, {segment(100)}},
        {"removed mid-write", [](EmulatedPlinket &p) { p.unplugAfterWrites(4); }, {segment(200)}},
        {"no segments", [](EmulatedPlinket &) {}, {}, false, true},
        {"receiver segment under 4 bytes", [](EmulatedPlinket &) {}, {segment(3)}, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        emulator = QLatin1String(c.receiver ? "plinket-receiver" : "plinket");
        SetUp();
        c.fault(*plinket);
        {
            // The inner scope destroys this update before the hub it uses is torn down for the
            // fresh run.
            PlinketFirmwareUpdate update(hub);
            update.fwArrs = c.image;
            const Ends ends = run(update, c.receiver);
            ASSERT_EQ(ends.size(), 1);
            EXPECT_FALSE(ends.first().first);
            EXPECT_FALSE(KSaveKeyData::shared().isUpdateStatus);
            EXPECT_EQ(plinket->restarts(), 0);
            if (c.sendsNothing) {
                EXPECT_TRUE(plinket->outputReports().isEmpty());
            }
        }
        if (c.sendsNothing)
            continue;
        // A fresh run on a fresh controller succeeds.
        TearDown();
        // The emulator name is still the one chosen above, so the same kind of device is plugged,
        // now without the fault.
        SetUp();
        PlinketFirmwareUpdate update(hub);
        update.fwArrs = {segment(100)};
        const Ends ends = run(update, c.receiver);
        ASSERT_EQ(ends.size(), 1);
        EXPECT_TRUE(ends.first().first);
    }
}

// The controller's bootloader takes the version record without a word and
// the controller restarts 0.5 s later, never left in its bootloader. The
// run ends by what the controller shows once it is back: the image's
// version is a success; another version, or no return, a failure.
TEST_F(PlinketFirmwareUpdateTest, TheControllerRunEndsByTheVersionItComesBackWith)
{
    // Output reports: boot request, pid, erase, three packets, version area
    // erase, version record, restart.
    constexpr int recordReport = 8;
    // The two counts start at different places. recordReport counts output reports from 1 and
    // includes the boot request, so the record is number 8. bootAnswerLimit leaves the boot
    // request out, so 6 answers reach up to the version area erase and the record meets silence.
    const struct {
        const char *what;
        std::function<void(EmulatedPlinket &)> fault;
        std::pair<bool, QString> end;
        bool restarted;
    } cases[] = {
        {"record written without a word", [](EmulatedPlinket &) {}, {true, BlockFirmwareEngine::successText()},
         true},
        {"record spoilt on the way: back with another version",
         [](EmulatedPlinket &p) { p.injectOutputFault(recordReport, EmulatedDevice::OutputFault::Corrupt, 20); },
         {false, PlinketFirmwareUpdate::otherVersionText()}, true},
        {"silent from the record on: never back", [](EmulatedPlinket &p) { p.bootAnswerLimit = 6; },
         {false, BlockFirmwareEngine::deviceLostText()}, false},
        {"restarted but never back on the bus", [](EmulatedPlinket &p) { p.restartMs = -1; },
         {false, BlockFirmwareEngine::deviceLostText()}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        c.fault(*plinket);
        PlinketFirmwareUpdate update(hub);
        update.fwArrs = {segment(100)};
        // Holding the pointer keeps the original connection's device object for comparison after
        // the controller has left the bus and returned.
        const std::shared_ptr<GamepadDevice> addressed = hub->connectedGamepadDevice;
        const Ends ends = run(update, false);
        ASSERT_EQ(ends, (Ends{c.end}));
        // The same commands are expected in every row. Silence after the record is normal, so the
        // restart (7) is sent even to a controller that has stopped answering, and only the
        // restart count tells that row apart.
        EXPECT_EQ(plinket->bootCommands(), (QList<quint16>{8, 4, 3, 3, 3, 4, 2, 7}));
        EXPECT_EQ(plinket->bootCommands().count(2), 1) << "the record is not resent";
        EXPECT_FALSE(KSaveKeyData::shared().isUpdateStatus);
        EXPECT_FALSE(update.isUpdating());
        EXPECT_EQ(plinket->restarts(), c.restarted ? 1 : 0);
        if (c.end.first) {
            EXPECT_FALSE(plinket->inBootloader());
            EXPECT_EQ(plinket->flash(PlinketFirmwareUpdate::versionAddress, 4), QByteArray::fromHex("07010000"));
            // The version was read from the controller as it came back; the
            // hub's connected controller is the card's to set, not the update's.
            EXPECT_NE(plinket->info().id, addressed->deviceId()) << "back under a new id";
            EXPECT_EQ(hub->connectedGamepadDevice, addressed);
        }
    }
}

TEST_F(PlinketFirmwareUpdateTest, ABootReplyWithNoUpdateRunningChangesNothing)
{
    // The word after the two leading bytes is 0, which marks a bootloader reply, and the next is
    // 4, the erase command. During a run it could pass for an erase answer; here it must not set
    // off any packet.
    manager->handleInputReport(QByteArray::fromHex("0200000004000000000000000000000000000000").leftJustified(64, '\0'));
    settle();
    EXPECT_TRUE(plinket->outputReports().isEmpty());
}

} // namespace
