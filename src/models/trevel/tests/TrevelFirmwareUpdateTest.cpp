// The Trevel keyboard's firmware update against the emulated keyboard on the
// real hub: what goes out for an image the keyboard holds already and for
// one changed block, replies that answer nothing, the second segment's
// addresses, and every way a run ends.

#include "TrevelHubFixture.h"

#include "models/trevel/KeyBoardTrevelUpdateManager.h"

#include "device/GlobalTool.h"
#include "update/BlockFirmwareEngine.h"

namespace {

// Start addresses of the two segments. The second has bit 31 set, and without that bit it is
// 0x00010000, the address at which the emulated upper flash is read below.
constexpr quint32 base = 0x8000;
constexpr quint32 upperBase = 0x80010000;

// One update packet taken apart: `kind` is the report's second byte, the header comes from the
// next 16 bytes, and the payload is cut to the length the header gives.
struct Sent {
    quint8 kind = 0;
    GamepadHeader header;
    QByteArray payload;
};

// Adds the update manager to the hub fixture and records its signals. The tests start a run, let
// virtual time pass, and then judge the packets received, the emulated flash and the list of
// endings.
class TrevelFirmwareUpdateTest : public TrevelHubTest
{
protected:
    void SetUp() override
    {
        TrevelHubTest::SetUp();
        // The connected device is set to the Trevel keyboard before a run is started, so the
        // refusals tested below come from the segments or the kind passed to start.
        KDeviceManager::shared().setConnectedDevice(DeviceType::S_TrevelKeyboard);
        update = KeyBoardTrevelUpdateManager::of(&hub);
        ASSERT_TRUE(update);
        // Endings are appended to a list and not kept as a last value, so a run that reports its
        // end twice is caught by the size checks.
        QObject::connect(update, &KeyBoardTrevelUpdateManager::finished, &listener,
                         [this](bool ok, const QString &m) { ends.append({ok, m}); });
        QObject::connect(update, &KeyBoardTrevelUpdateManager::progressChanged, &listener,
                         [this](double f) { progress.append(f); });
    }

    // The header's length is taken from the bytes, so a segment is consistent unless a test breaks
    // it on purpose. A `pid` other than the default makes it a segment for some other model.
    static FirmwareModel segment(quint32 address, const QByteArray &bytes, quint32 pid = 0xA002)
    {
        FIRMWARE_HEADER_T h;
        h.desAddress = address;
        h.desLen = quint32(bytes.size());
        h.pid = pid;
        return {h, bytes};
    }
    // The update packets the keyboard received (behind 81 85, or 81 05).
    QList<Sent> sent() const
    {
        QList<Sent> out;
        for (const QByteArray &r : keyboard->outputReports()) {
            // 18 bytes are the two leading bytes plus the 16-byte header, the least that can be
            // parsed. The mask drops the top bit, so 0x85 and 0x05 both pass.
            if (r.size() < 18 || quint8(r.at(0)) != 0x81 || (quint8(r.at(1)) & 0x7F) != 0x05)
                continue;
            Sent s;
            s.kind = quint8(r.at(1));
            // The size check above is what allows sliced(2, 16), which requires the range to lie
            // inside the report.
            s.header = *GamepadHeader::fromBytes(QByteArrayView(r).sliced(2, 16));
            // Reports are padded to 64 bytes, so only header.len bytes count as payload. The
            // padding would otherwise spoil the checksum comparisons.
            s.payload = r.mid(18, s.header.len);
            out.append(s);
        }
        return out;
    }
    // The header's command of each update packet in the order received, repeats included, which is
    // how the tests count queries and notice a resend.
    QList<quint16> commands() const
    {
        QList<quint16> out;
        for (const Sent &s : sent())
            out.append(s.header.cmd);
        return out;
    }
    // The result says whether the run was accepted. How it went is known only from `ends` once
    // time has passed.
    bool startWith(const QList<FirmwareModel> &segments, DeviceType kind = DeviceType::S_TrevelKeyboard)
    {
        return update->start(kind, segments);
    }

    KeyBoardTrevelUpdateManager *update = nullptr;
    QObject listener;
    QList<std::pair<bool, QString>> ends;
    QList<double> progress;
    // 2 * 4096 + 301 = 8493 bytes, which makes two whole blocks and a short third one, so the
    // tests also cover a last block that is not full.
    const QByteArray image = pattern(2 * 4096 + 301);
};

TEST_F(TrevelFirmwareUpdateTest, AnImageTheKeyboardHoldsCostsOneQueryPerBlockThenTheHeaderSaveAndARestartASecondLater)
{
    // With the flash equal to the image, each block's checksum matches, so the run has nothing to
    // erase or write.
    keyboard->firmware().setFlash(base, image);
    ASSERT_TRUE(startWith({segment(base, image)}));
    // Both marks are set as soon as start returns, before the scheduler has run anything.
    EXPECT_TRUE(hub.updateProbes.trevelKeyboardUpdating());
    EXPECT_TRUE(data->isUpdating);
    // Runs what is due without moving the clock, so the whole exchange up to the save takes place
    // at the starting time and the delay before the restart can be measured to the millisecond.
    scheduler.runDue();

    // The first block's query, byte for byte.
    const QByteArray firstQuery = keyboard->outputReports().value(0);
    // After 81 85 comes the 16-byte header with payload length 0C 00 = 12, then the payload:
    // address 00 80 00 00 = 0x8000, length 00 10 00 00 = 4096 and four zero bytes. 2 + 16 + 12 =
    // 30 bytes, and the rest of the 64 is padding.
    EXPECT_EQ(firstQuery.left(30), hex("8185C3000000" "0C00DC01" "00000000" "00800000" "008000000010000000000000"));
    EXPECT_EQ(firstQuery.size(), 64);
    // Three queries cover the three blocks of the image, and the save follows straight after the
    // last one because no block differed.
    EXPECT_EQ(commands(), (QList<quint16>{0xC3, 0xC3, 0xC3, 0xC4}));
    const Sent save = sent().last();
    EXPECT_EQ(save.kind, 0x85);
    EXPECT_EQ(save.header.len, 8);
    EXPECT_EQ(save.header.totalLen, 8u);
    EXPECT_EQ(save.header.offset, 0u);
    EXPECT_EQ(save.payload, QByteArray(8, '\0'));
    // The checksum covers the payload alone, here the eight zero bytes, and not the header around
    // it.
    EXPECT_EQ(save.header.crc16, GlobalTool::crc16Modbus(QByteArray(8, '\0')));
    // The query lengths: two whole blocks and the rest.
    QList<quint32> lengths;
    // The length asked for is the little-endian word at byte 4 of the query's payload, behind the
    // address. 4096 + 4096 + 301 adds up to the 8493 bytes of the image.
    for (const Sent &s : sent().first(3))
        lengths.append(*readUInt32LE(s.payload, 4));
    EXPECT_EQ(lengths, (QList<quint32>{4096, 4096, 301}));

    // Still running while the restart waits.
    scheduler.advance(999);
    // One millisecond short of the second, the run must still count as going on, so that no other
    // run can begin before the restart is sent.
    EXPECT_TRUE(ends.isEmpty());
    EXPECT_TRUE(update->isUpdating());
    EXPECT_EQ(keyboard->firmware().restarts(), 0);
    scheduler.advance(1);
    EXPECT_EQ(keyboard->firmware().restarts(), 1);
    const QByteArray restart = keyboard->outputReports().last();
    // Three bytes and 61 zeros fill the 64-byte report: the restart has no payload.
    EXPECT_EQ(restart, hex("810507") + QByteArray(61, '\0'));

    EXPECT_EQ(ends, (QList<std::pair<bool, QString>>{{true, BlockFirmwareEngine::successText()}}));
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_DOUBLE_EQ(progress.last(), 1.0);
    EXPECT_FALSE(hub.updateProbes.trevelKeyboardUpdating());
    EXPECT_FALSE(data->isUpdating);
    // The reply hook is cleared at the end, so a reply arriving later is not handed to a run that
    // is over.
    EXPECT_FALSE(data->onUpdateResponse);
    // 3 is the write and 4 the erase. Their sum being zero shows that the flash was left alone.
    EXPECT_EQ(keyboard->firmware().count(3) + keyboard->firmware().count(4), 0);
}

TEST_F(TrevelFirmwareUpdateTest, OneChangedBlockIsErasedWrittenInPacketsOfTheSegmentAndReadBack)
{
    QByteArray old = image;
    // Inverting one byte at offset 4113 makes sure it differs from the image. It lies in the
    // second block (4096 to 8191), so that block alone has a wrong checksum.
    old[4096 + 17] = char(~quint8(old[4096 + 17]));
    keyboard->firmware().setFlash(base, old);
    ASSERT_TRUE(startWith({segment(base, image)}));
    settle();

    ASSERT_EQ(ends.size(), 1);
    EXPECT_TRUE(ends[0].first) << ends[0].second.toStdString();
    // The emulated flash is addressed from zero, so the image is read back at its own address.
    // This also shows that the two unchanged blocks survived.
    EXPECT_EQ(keyboard->firmware().flash().mid(base, image.size()), image);
    EXPECT_EQ(keyboard->firmware().badPackets(), 0);

    QList<Sent> erases, writes;
    for (const Sent &s : sent()) {
        if (s.header.cmd == 4)
            erases.append(s);
        if (s.header.cmd == 3)
            writes.append(s);
    }
    ASSERT_EQ(erases.size(), 1);
    // The erase names the block's own address, 0x8000 + 4096 = 0x9000. The neighbouring blocks are
    // not erased.
    EXPECT_EQ(erases[0].header.offset, base + 4096);
    EXPECT_EQ(erases[0].header.len, 4096);
    EXPECT_EQ(erases[0].header.totalLen, 4096u);
    // A 64-byte report less 2 leading and 16 header bytes leaves 46 for data. 4096 / 46 rounds up
    // to 90 packets: 89 full ones carry 4094 bytes and the last carries 2.
    ASSERT_EQ(writes.size(), (4096 + 45) / 46);
    quint32 next = base + 4096;
    for (const Sent &w : writes) {
        EXPECT_EQ(w.kind, 0x85);
        EXPECT_EQ(w.header.offset, next);
        EXPECT_LE(w.header.len, 46);
        // A write gives the length of the whole segment as its total, unlike the erase above,
        // whose total is the block.
        EXPECT_EQ(w.header.totalLen, quint32(image.size()));
        EXPECT_EQ(w.header.crc16, GlobalTool::crc16Modbus(w.payload));
        // Each packet has to begin where the one before it ended. Reaching base + 8192 exactly
        // then shows that the block was written without a gap, an overlap or an overrun.
        next += w.header.len;
    }
    EXPECT_EQ(next, base + 2 * 4096);
    // Queries: each block, then the written one again.
    EXPECT_EQ(commands().count(0xC3), 4);
    // Command 7 is the restart and has to be the last packet, after the save.
    EXPECT_EQ(commands().mid(commands().size() - 1), (QList<quint16>{7}));
}

TEST_F(TrevelFirmwareUpdateTest, RepliesThatAnswerNothingAreDroppedAndTheRunStillWritesTheImage)
{
    struct Case {
        const char *name;
        std::function<void(EmulatedTrevelKeyboard &)> fault;
        bool resends; // the command goes out again after 1.5 s
    };
    // The first two cases spoil or delay one reply, so the command has to go out again; 2000 ms is
    // later than the 1.5 s wait, and the old answer arrives after the resend. The last two repeat
    // an acknowledgement, which must not be counted for the next packet.
    const Case cases[] = {
        {"an answer at another offset", [](EmulatedTrevelKeyboard &k) { k.shiftUpdateOffsets(46, 1); }, true},
        {"an answer past the time-out (the late ack of a resent packet)",
         [](EmulatedTrevelKeyboard &k) { k.injectReplyFault(1, EmulatedDevice::ReplyFault::Late, 2000); }, true},
        {"a duplicated write ack", [](EmulatedTrevelKeyboard &k) { k.firmware().repeatNextAck(3); }, false},
        {"a duplicated erase ack", [](EmulatedTrevelKeyboard &k) { k.firmware().repeatNextAck(4); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The flash is blanked for each case. The image written by the case before would otherwise
        // match at once, and no write or erase would take place.
        keyboard->firmware().setFlash(base, QByteArray(image.size(), char(0xFF)));
        keyboard->clearRecorded();
        // Endings and recorded reports are cleared per case, so the counts and the position of the
        // second command belong to this run alone.
        ends.clear();
        c.fault(*keyboard);
        ASSERT_TRUE(startWith({segment(base, image)}));
        settle();
        ASSERT_EQ(ends.size(), 1);
        EXPECT_TRUE(ends[0].first) << ends[0].second.toStdString();
        EXPECT_EQ(keyboard->firmware().flash().mid(base, image.size()), image);
        EXPECT_EQ(keyboard->firmware().badPackets(), 0);
        // The first query went out twice only when it was not answered in time.
        const QList<quint16> sentCommands = commands();
        // With a blank flash the first block differs, so the second command is an erase if the
        // first query was answered. A second query in that place means the first was sent again.
        EXPECT_EQ(sentCommands.value(1) == 0xC3, c.resends);
    }
}

TEST_F(TrevelFirmwareUpdateTest, TheSecondSegmentIsAnsweredWithoutBit31)
{
    // The bytes are reversed so that the two segments differ. A run that put the lower segment's
    // data into the upper flash would otherwise be harder to notice.
    QByteArray upper = pattern(4096 + 50);
    std::reverse(upper.begin(), upper.end());
    ASSERT_TRUE(startWith({segment(base, image), segment(upperBase, upper)}));
    settle();
    ASSERT_EQ(ends.size(), 1);
    EXPECT_TRUE(ends[0].first) << ends[0].second.toStdString();
    EXPECT_EQ(keyboard->firmware().flash().mid(base, image.size()), image);
    // The keyboard keeps the upper segment in a flash of its own, addressed without the top bit:
    // 0x80010000 & 0x7FFFFFFF = 0x00010000.
    EXPECT_EQ(keyboard->upperFirmware().flash().mid(upperBase & 0x7FFFFFFF, upper.size()), upper);
    // The upper segment's requests carry the bit.
    bool upperSent = false;
    // Looks for the first write of the upper segment, whose offset is the segment's start with bit
    // 31 still set. A request without the bit would not be found.
    for (const Sent &s : sent())
        upperSent = upperSent || (s.header.cmd == 3 && s.header.offset == upperBase);
    EXPECT_TRUE(upperSent);
    // The reply's offset is expected to equal the request's for segment 0, whatever the address,
    // and to have lost bit 31 for segment 1. Comparing both segments the same way would drop the
    // good replies of one of them.
    EXPECT_EQ(KeyBoardTrevelFirmwareFraming::expectedReplyOffset(0, upperBase), upperBase);
    EXPECT_EQ(KeyBoardTrevelFirmwareFraming::expectedReplyOffset(1, upperBase), upperBase & 0x7FFFFFFF);
}

// One fault and the ending it has to produce. `fault` is applied to the keyboard before the run
// starts.
struct FailureCase {
    const char *name;
    std::function<void(EmulatedTrevelKeyboard &)> fault;
    QString message;
    // When the run ends, after the start: exactly (silence) or before the
    // first resend could go out.
    qint64 endsAtMs;
    bool exactly;
};

// Reuses the update fixture and takes its cases as parameters, so each fault gets a new hub,
// keyboard and clock.
class TrevelFirmwareFailureTest : public TrevelFirmwareUpdateTest, public ::testing::WithParamInterface<FailureCase>
{
};

TEST_P(TrevelFirmwareFailureTest, EndsTheRunOnceWithItsMessage)
{
    const FailureCase &c = GetParam();
    c.fault(*keyboard);
    const qint64 t0 = scheduler.now();
    qint64 endedAt = -1;
    // A second receiver beside the fixture's own, to note the time at which the run ends. It is
    // connected before the start so that an immediate end is not missed.
    QObject::connect(update, &KeyBoardTrevelUpdateManager::finished, &listener, [&] { endedAt = scheduler.now() - t0; });
    ASSERT_TRUE(startWith({segment(base, image)}));
    settle();
    ASSERT_EQ(ends.size(), 1);
    EXPECT_FALSE(ends[0].first);
    EXPECT_EQ(ends[0].second, c.message);
    if (c.exactly) {
        // Silence has a fixed length: four sends, each waited for 1500 ms, make 6000 ms.
        EXPECT_EQ(endedAt, c.endsAtMs);
    } else {
        // Ending before 1500 ms shows that the run stopped on the fault itself and did not first
        // wait for a reply and send again.
        EXPECT_LT(endedAt, c.endsAtMs);
    }
    EXPECT_FALSE(update->isUpdating());
    EXPECT_FALSE(data->isUpdating);
    EXPECT_FALSE(hub.updateProbes.trevelKeyboardUpdating());
    // The flash must not hold the image after a failed run. Otherwise the fault came too late to
    // test anything.
    EXPECT_NE(keyboard->firmware().flash().mid(base, image.size()), image);
    // A restart belongs to a complete write only. After a failure the keyboard is left running.
    EXPECT_EQ(keyboard->firmware().restarts(), 0);
}

// The lambda at the end turns the case names into test names. GoogleTest accepts only letters,
// digits and underscores there, so these names have no spaces, unlike the ones used for traces.
INSTANTIATE_TEST_SUITE_P(
    Faults, TrevelFirmwareFailureTest,
    ::testing::Values(
        // Four sends 1.5 s apart, then the failure.
        FailureCase{"silence", [](EmulatedTrevelKeyboard &k) { k.setSilent(true); },
                    KeyBoardTrevelFirmwareFraming::timeoutText(), 6000, true},
        FailureCase{"removal", [](EmulatedTrevelKeyboard &k) { k.unplugAfterWrites(5); },
                    BlockFirmwareEngine::deviceLostText(), 1500, false},
        FailureCase{"eraseRefused", [](EmulatedTrevelKeyboard &k) { k.firmware().refuseCommand(4); },
                    SNorrowKBFirmwareFraming::eraseFailedText(), 1500, false},
        FailureCase{"writeRefused", [](EmulatedTrevelKeyboard &k) { k.firmware().refuseCommand(3); },
                    SNorrowKBFirmwareFraming::writeFailedText(), 1500, false},
        FailureCase{"oneByteCrcAnswer", [](EmulatedTrevelKeyboard &k) { k.setCrcReplyLength(1); },
                    QStringLiteral("CRC响应解析失败"), 1500, false}),
    [](const ::testing::TestParamInfo<FailureCase> &info) { return std::string(info.param.name); });

TEST_F(TrevelFirmwareUpdateTest, StartsThatCannotWriteAreRefusedBeforeAnythingIsSent)
{
    struct Case {
        const char *name;
        QList<FirmwareModel> segments;
        DeviceType kind;
        QString message;
    };
    // Each row breaks one condition: address 0x8001 is odd, pid 0x1234 is not the keyboard's, the
    // kind is another keyboard, and a header announcing 8493 bytes comes with 100. An empty list
    // is told as a file for another model, not as an invalid one.
    const Case cases[] = {
        {"an odd segment address", {segment(base + 1, image)}, DeviceType::S_TrevelKeyboard,
         BlockFirmwareEngine::invalidFileText()},
        {"no segment for the Trevel keyboard", {segment(base, image, 0x1234)}, DeviceType::S_TrevelKeyboard,
         BlockFirmwareEngine::otherModelText()},
        {"another keyboard kind", {segment(base, image)}, DeviceType::S_NorrowKeyBoard,
         BlockFirmwareEngine::otherModelText()},
        {"a segment shorter than its header says", {{segment(base, image).header, image.left(100)}},
         DeviceType::S_TrevelKeyboard, BlockFirmwareEngine::invalidFileText()},
        {"no segments", {}, DeviceType::S_TrevelKeyboard, BlockFirmwareEngine::otherModelText()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ends.clear();
        keyboard->clearRecorded();
        EXPECT_FALSE(startWith(c.segments, c.kind));
        settle();
        // A refused start returns false and also emits finished once with the reason, so a page
        // that listens only to the signal still learns of it.
        EXPECT_EQ(ends, (QList<std::pair<bool, QString>>{{false, c.message}}));
        // Nothing at all may reach the keyboard, not even a query, since the check comes before
        // the first packet.
        EXPECT_TRUE(keyboard->outputReports().isEmpty());
        EXPECT_FALSE(data->isUpdating);
    }
}

TEST_F(TrevelFirmwareUpdateTest, ASecondStartIsRefusedAndTheFirstRunGoesOn)
{
    // The blank flash gives the first run real work to do, so it is still going on when the second
    // start is tried.
    keyboard->firmware().setFlash(base, QByteArray(image.size(), char(0xFF)));
    ASSERT_TRUE(startWith({segment(base, image)}));
    // Here the refusal is told by the return value alone. The single entry in `ends` below is the
    // first run's success, so a page waiting for that run does not get a false ending.
    EXPECT_FALSE(startWith({segment(base, pattern(100))}));
    settle();
    ASSERT_EQ(ends.size(), 1);
    EXPECT_TRUE(ends[0].first);
    EXPECT_EQ(keyboard->firmware().flash().mid(base, image.size()), image);
}

} // namespace
