/*
 * Drives the single-field writer against the emulated controller and compares three things: the
 * bytes sent, the controller's block and the record in memory. A write changes the record first,
 * then goes out as one packet followed by a save, and ends in one completion. The completions
 * arrive on the virtual clock, so the tests start writes, run the scheduler until it is idle and
 * then look at the results. The hub, the shared record and the sync flag are common state that a
 * case has to set before it writes.
 */
#include "models/lunden/tests/LundenHubFixture.h"

#include "models/lunden/LundenKeyCatalogue.h"
#include "models/lunden/LundenProfile.h"

#include "device/GlobalTool.h"
#include "gamepad/GamepadTransferLink.h"

namespace {

using M = GamepadMode;
using K = KeyMap;
using Result = SlotFieldWriter::Result;
namespace V = ControllerFieldValues;
namespace B = SpecialFeatureBits;

QByteArray lundenHex(const char *text) { return QByteArray::fromHex(QByteArray(text).replace(' ', "")); }

// The Lunden's single-field writes against the emulated controller through
// the real hub: what goes out, what the controller keeps, what the record
// in memory holds.
class LundenFieldWritesTest : public LundenHubTest
{
protected:
    // A fatal failure in the base set-up only returns from that function, so it is checked here
    // before the writer is built.
    void SetUp() override
    {
        LundenHubTest::SetUp();
        if (HasFatalFailure())
            return;
        writer = std::make_unique<SlotFieldWriter>(LundenProfile::fields());
    }

    // The writer goes first, while the hub and the emulator still exist, because destroying it
    // ends its pending writes and calls their completions.
    void TearDown() override
    {
        writer.reset();
        LundenHubTest::TearDown();
    }

    // Runs a write to its end; its completions, in order.
    QList<Result> run(const std::function<void(SlotFieldWriter::Done)> &write)
    {
        QList<Result> results;
        // The callback holds a reference to the local list, so the scheduler must run dry before
        // the list is returned; a completion arriving later would write to a list that is gone.
        write([&results](const Result &r) { results.append(r); });
        scheduler.runUntilIdle();
        return results;
    }

    // The reports the controller saw, without the 81 04 prefix.
    QList<QByteArray> sent() const
    {
        // With the two prefix bytes cut off, the offsets used in the tests count from the packet
        // header: length at 4, CRC at 6, field offset at 12, payload at 16.
        QList<QByteArray> out;
        for (const QByteArray &r : lunden->outputReports())
            out.append(r.mid(2));
        return out;
    }

    // The match covers the first eight bytes, so a field write, which starts with 01, cannot pass
    // for a save.
    static bool isSave(const QByteArray &report) { return report.startsWith(lundenHex("06 00 00 00 00 00 00 00")); }

    // Returns a reference into the shared data, so a test that assigns through it changes the
    // record the writer works on.
    GamepadSlotConfig &record() { return KSaveGamepadData::shared().currentGamepadConfig; }

    std::unique_ptr<SlotFieldWriter> writer;
};

TEST_F(LundenFieldWritesTest, EachFieldGoesOutAsOnePacketThenTheSave)
{
    using W = SlotFieldWriter;
    struct Case {
        const char *what;
        M platform;
        int slot; // 0-2
        std::function<void(W &, W::Done)> write;
        QByteArray packet; // header and payload
    };
    // The expected packets are written out in full so that offsets, scaling and byte order are
    // checked independently of the writer. Multi-byte values are little-endian: B as a key value
    // is 0x1000, sent as 00 10 00 00. Bytes 6 and 7 hold a CRC for the feature words and stay zero
    // for the other fields.
    const Case cases[] = {
        {"switch, slot 1, A becomes B", M::switchMode, 0,
         [](W &w, W::Done d) { w.remapKey(K::K_A, K::K_B, d); },
         lundenHex("01 00 00 00 04 00 00 00 2C 09 00 00 E4 00 00 00 00 10 00 00 00 00 00 00")},
        {"xinput, slot 2, A (producing B) becomes Y (producing X)", M::xinputMode, 1,
         [](W &w, W::Done d) {
             // The writer takes the value a key produces, not the key's own name, so both ends are
             // looked up in the catalogue. The slot 2 entry sits at 0x140 = 320, which is 88 bytes
             // past the same key's place in slot 1, 232.
             const auto source = LundenKeyCatalogue::keyConfig(LundenKeyType::Key_A).keyMap;
             const auto target = LundenKeyCatalogue::keyConfig(LundenKeyType::Key_Y).keyMap;
             w.remapKey(source, target, d);
         },
         lundenHex("01 00 00 00 04 00 00 00 2C 09 00 00 40 01 00 00 10 00 00 00 00 00 00 00")},
        // The Lunden's table swaps the face keys on every platform but the
        // Switch: A sits at mapKeyB, 228 + 4.
        {"dinput, A sits at mapKeyB", M::dinputMode, 0,
         [](W &w, W::Done d) { w.remapKey(K::K_A, K::K_X, d); },
         lundenHex("01 00 00 00 04 00 00 00 2C 09 00 00 E8 00 00 00 10 00 00 00 00 00 00 00")},
        {"switch star becomes turbo", M::switchMode, 0,
         [](W &w, W::Done d) { w.remapKey(K::K_ScreenShot, K::K_Turbo, d); },
         lundenHex("01 00 00 00 04 00 00 00 2C 09 00 00 14 01 00 00 00 00 01 00 00 00 00 00")},
        {"switch star back to its default", M::switchMode, 0,
         [](W &w, W::Done d) { w.remapKey(K::K_ScreenShot, K::K_ScreenShot, d); },
         lundenHex("01 00 00 00 04 00 00 00 2C 09 00 00 14 01 00 00 00 00 40 00 00 00 00 00")},
        {"stick ranges, slot 1", M::switchMode, 0,
         [](W &w, W::Done d) { w.writeStickRanges(0.1, 0.9, 0, 1, d); },
         lundenHex("01 00 00 00 08 00 00 00 2C 09 00 00 98 00 00 00 11 09 20 20 0D 73 00 80")},
        {"stick ranges, slot 3", M::switchMode, 2,
         [](W &w, W::Done d) { w.writeStickRanges(0.1, 0.9, 0, 1, d); },
         lundenHex("01 00 00 00 08 00 00 00 2C 09 00 00 A8 00 00 00 11 09 20 20 0D 73 00 80")},
        {"trigger ranges, slot 1", M::dinputMode, 0,
         [](W &w, W::Done d) { w.writeTriggerRanges(0.1, 0.9, 0, 1, d); },
         lundenHex("01 00 00 00 08 00 00 00 2C 09 00 00 B0 00 00 00 11 09 20 20 1A E6 00 FF")},
        {"trigger ranges 0.5 to 1, slot 2", M::dinputMode, 1,
         [](W &w, W::Done d) { w.writeTriggerRanges(0.5, 1, 0.5, 1, d); },
         lundenHex("01 00 00 00 08 00 00 00 2C 09 00 00 B8 00 00 00 11 09 20 20 80 FF 80 FF")},
        {"trigger swap, slot 2, with the payload's CRC", M::dinputMode, 1,
         [](W &w, W::Done d) { w.writeFeatureBits(B::triggerPage, B::swapTriggers, d); },
         lundenHex("01 00 00 00 08 00 B6 AC 2C 09 00 00 D0 00 00 00 11 09 20 20 80 00 00 00")},
        {"stick feature, slot 3", M::dinputMode, 2,
         [](W &w, W::Done d) { w.writeFeatureBits(B::stickPage, B::invertLeftX, d); },
         [] {
             // The CRC covers the eight payload bytes only and is stored low byte first at header
             // bytes 6 and 7. The feature words are eight bytes apart per slot: 200, 208, and 216
             // = 0xD8 here.
             QByteArray p = lundenHex("11 09 20 20 01 00 00 00");
             QByteArray h = lundenHex("01 00 00 00 08 00 00 00 2C 09 00 00 D8 00 00 00");
             const quint16 crc = GlobalTool::crc16Modbus(p);
             h[6] = char(crc & 0xFF);
             h[7] = char(crc >> 8);
             return h + p;
         }()},
        {"vibration 3 and 5, slot 1", M::dinputMode, 0,
         [](W &w, W::Done d) { w.writeRumbleLevels(3, 5, d); },
         lundenHex("01 00 00 00 0C 00 00 00 2C 09 00 00 74 00 00 00 11 09 20 20 9A 99 19 3F 00 00 80 3F")},
    };
    // Worked values for the cases: stick ranges scale by 128, so 0.1 gives 12.8, sent as 0D, and
    // 0.9 gives 115.2, sent as 73. Trigger ranges scale by 255, so 0.1 gives 25.5, sent as 1A, and
    // 0.5 gives 127.5, sent as 80. Vibration is level / 5 as a float: level 3 is 0.6, or 9A 99 19
    // 3F.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        setPlatformAndSlot(c.platform, c.slot);
        // One emulator serves the whole loop, so the recorded reports are cleared and the running
        // save count is compared with its value before the write.
        lunden->clearRecorded();
        const int savesBefore = lunden->saveCount();
        const QList<Result> results = run([&](SlotFieldWriter::Done d) { c.write(*writer, d); });
        ASSERT_EQ(results.size(), 1);
        ASSERT_TRUE(results[0].has_value()) << results[0].error().toStdString();
        EXPECT_EQ(*results[0], SlotFieldWriter::Outcome::Saved);
        const QList<QByteArray> out = sent();
        ASSERT_EQ(out.size(), 2);
        EXPECT_EQ(out[0].left(c.packet.size()).toHex(' '), c.packet.toHex(' '));
        // The report is longer than header and payload; counting the zero bytes in the rest proves
        // that no stale data follows the field.
        EXPECT_EQ(out[0].mid(c.packet.size()).count('\0'), out[0].size() - c.packet.size()); // zeros after
        EXPECT_TRUE(isSave(out[1]));
        EXPECT_EQ(lunden->saveCount(), savesBefore + 1);
        // The controller keeps the field where the header says.
        const quint32 offset = quint32(quint8(c.packet[12])) | quint32(quint8(c.packet[13])) << 8;
        const int len = quint8(c.packet[4]);
        EXPECT_EQ(lunden->block().mid(offset, len), c.packet.mid(16, len));
    }
}

TEST_F(LundenFieldWritesTest, MemoryChangesAlwaysButOnlyASyncedValidSlotReachesTheController)
{
    struct Case {
        const char *what;
        bool sync;
        int slot;
        // An empty value means the write ends as StoredOnly; a text means it ends with that error.
        std::optional<QString> error;
    };
    const Case cases[] = {
        {"a stored profile", false, 0, std::nullopt},
        {"a slot state past the three slots", true, int(ConfigSlotState::configSlotMax), SlotFieldWriter::badSlotText()},
        {"a stored profile in any slot state", false, int(ConfigSlotState::configSlotNone), std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        setPlatformAndSlot(M::switchMode, 0);
        // This replaces the slot chosen by the helper one line earlier, so the order matters: the
        // cases need slot states the helper is not meant for.
        GamepadManager::shared().currentSlot = ConfigSlotState(c.slot);
        KSaveKeyData::shared().isNeedSync = c.sync;
        lunden->clearRecorded();
        QList<Result> results;
        const auto collect = [&results](const Result &r) { results.append(r); };
        // One write of each kind shares the same collector, so five results mean that each ended
        // exactly once.
        writer->remapKey(K::K_A, K::K_B, collect);
        writer->writeStickRanges(0.5, 1, 0, 1, collect);
        writer->writeTriggerRanges(0.1, 0.9, 0, 1, collect);
        writer->writeFeatureBits(B::stickPage, B::swapSticks, collect);
        writer->writeRumbleLevels(2, 4, collect);
        scheduler.runUntilIdle();
        EXPECT_TRUE(lunden->outputReports().isEmpty());
        ASSERT_EQ(results.size(), 5);
        for (const Result &r : results) {
            if (c.error)
                EXPECT_EQ(r, Result(std::unexpected(*c.error)));
            else
                EXPECT_EQ(r, Result(SlotFieldWriter::Outcome::StoredOnly));
        }
        // The record is changed in every case, including the one that reports an error. Here 0.5 *
        // 128 gives 64, 0.9 * 255 = 229.5 is rounded to 230, and vibration level 4 becomes 4 / 5 =
        // 0.8.
        EXPECT_EQ(record().mapKey.key[0], 0x1000u);
        EXPECT_EQ(record().joystick.range[0].startValue, 64);
        EXPECT_EQ(record().trigger.range[0].endValue, 230);
        EXPECT_EQ(record().specialFeature.feature, B::swapSticks);
        EXPECT_FLOAT_EQ(record().rumble.zoomOut[1], 0.8f);
        // With nothing sent, the flag that holds the poll back must not be left set.
        EXPECT_FALSE(GamepadManager::shared().controlNeedStop);
    }
}

TEST_F(LundenFieldWritesTest, StickAndTriggerFeatureWritesKeepEachOthersAndUnknownBits)
{
    // These two bits belong to neither page. A write replaces the bits under its page mask and
    // keeps the others, so the word goes 0x10020, 0x10031, 0x100B1 and finally 0x100A0, when the
    // stick page is cleared but the trigger bit stays.
    record().specialFeature = {recordTag, 0x20 | 0x10000};
    EXPECT_TRUE(run([&](auto d) { writer->writeFeatureBits(B::stickPage, B::invertLeftX | B::swapSticks, d); })[0]);
    EXPECT_EQ(record().specialFeature.feature, 0x20u | 0x10000u | 0x01u | 0x10u);
    EXPECT_TRUE(run([&](auto d) { writer->writeFeatureBits(B::triggerPage, B::swapTriggers, d); })[0]);
    EXPECT_EQ(record().specialFeature.feature, 0x20u | 0x10000u | 0x01u | 0x10u | 0x80u);
    EXPECT_TRUE(run([&](auto d) { writer->writeFeatureBits(B::stickPage, 0, d); })[0]);
    EXPECT_EQ(record().specialFeature.feature, 0x20u | 0x10000u | 0x80u);
    // What the controller holds is the word in memory.
    EXPECT_EQ(lunden->block().mid(200, 8), record().specialFeature.toBytes());
}

TEST_F(LundenFieldWritesTest, StickSwitchesExcludeEachOther)
{
    struct Case {
        const char *what;
        quint32 before;
        quint32 bit;
        bool on;
        quint32 after;
    };
    // The rule is not symmetrical: switching the d-pad swap on clears the left inversions, but
    // switching an inversion on leaves the d-pad swap alone. In the first case 0x97 loses 0x01,
    // 0x02 and 0x10 and gains 0x100, which gives 0x184.
    const Case cases[] = {
        {"d-pad swap turns the stick swap and the left inversions off", 0x01 | 0x02 | 0x04 | 0x10 | 0x80, 0x100,
         true, 0x04 | 0x80 | 0x100},
        {"stick swap turns the d-pad swap off", 0x100 | 0x08, 0x10, true, 0x08 | 0x10},
        {"an inversion leaves the d-pad swap on", 0x100, 0x01, true, 0x101},
        {"turning off touches only its bit", 0x1FF, 0x04, false, 0x1FB},
    };
    for (const Case &c : cases)
        EXPECT_EQ(B::withStickSwitch(c.before, c.bit, c.on), c.after) << c.what;
}

TEST_F(LundenFieldWritesTest, AFailedWriteIsNotSavedAndIsReportedOnce)
{
    struct Case {
        const char *what;
        std::function<void(EmulatedLunden &)> fault;
        QString error;
        int reports; // reports the controller saw (resends included)
    };
    // After a time-out the field is read back (four sendings of the read,
    // unanswered here too).
    const Case cases[] = {
        {"error answer", [](EmulatedLunden &l) { l.setErrorAnswer(1); }, GamepadTransferLink::errorAnswerText(), 1},
        {"silence", [](EmulatedLunden &l) { l.setAnswerLimit(0); }, GamepadTransferLink::noAnswerText(), 4 + 4},
        {"the save goes unanswered", [](EmulatedLunden &l) { l.setAnswerLimit(1); }, GamepadTransferLink::noAnswerText(),
         5 + 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The faults of the previous case are undone before the next one is set; the answer count
        // is reset too, so that the limit starts from zero.
        lunden->resetAnswerCount();
        lunden->setErrorAnswer(-1);
        lunden->setAnswerLimit(-1);
        c.fault(*lunden);
        lunden->clearRecorded();
        const QList<Result> results = run([&](auto d) { writer->writeRumbleLevels(1, 1, d); });
        ASSERT_EQ(results.size(), 1);
        EXPECT_EQ(results[0], Result(std::unexpected(c.error)));
        EXPECT_EQ(lunden->outputReports().size(), c.reports);
        EXPECT_FALSE(GamepadManager::shared().controlNeedStop);
    }
    lunden->setAnswerLimit(-1);
    // Without a connected device the write must still call its completion, so that a caller
    // waiting for it is not left hanging.
    hub->connectedGamepadDevice.reset();
    const QList<Result> none = run([&](auto d) { writer->writeRumbleLevels(1, 1, d); });
    ASSERT_EQ(none.size(), 1);
    EXPECT_FALSE(none[0].has_value());
}

TEST_F(LundenFieldWritesTest, WritesWaitTheirTurnAndALaterValueOfTheSameFieldWins)
{
    QList<QString> order;
    auto note = [&order](const char *what) {
        return [&order, what](const Result &r) { order.append(QString::fromLatin1(what) + (r ? "" : " failed")); };
    };
    writer->writeStickRanges(0.1, 0.9, 0, 1, note("stick 1"));
    // The first write starts inside the call, before the scheduler runs, and the poll is held back
    // from that moment until the queue is empty.
    EXPECT_TRUE(GamepadManager::shared().controlNeedStop);
    writer->writeRumbleLevels(1, 1, note("rumble 1"));
    // This value replaces the one still waiting for the same field, yet both completions are
    // called, in the order the writes were asked for.
    writer->writeRumbleLevels(2, 2, note("rumble 2"));
    writer->writeTriggerRanges(0, 1, 0, 1, note("trigger"));
    scheduler.runUntilIdle();
    EXPECT_EQ(order, (QList<QString>{"stick 1", "rumble 1", "rumble 2", "trigger"}));
    // Stick, save, vibration (once, with the later value), save, trigger, save.
    const QList<QByteArray> out = sent();
    // Three packets with a save each; without the merging of the two vibration writes there would
    // be eight reports.
    ASSERT_EQ(out.size(), 6);
    EXPECT_EQ(out[2].mid(12, 4), lundenHex("74 00 00 00"));
    EXPECT_EQ(out[2].mid(20, 8), lundenHex("CD CC CC 3E CD CC CC 3E")); // 0.4, 0.4
    EXPECT_EQ(out[4].mid(12, 4), lundenHex("B0 00 00 00"));
    EXPECT_FALSE(GamepadManager::shared().controlNeedStop);
}

TEST_F(LundenFieldWritesTest, AWriterClosedMidWriteEndsEachWriteOnceAndLetsThePollGoOn)
{
    // With no answers, the vibration write stays in flight and the stick write waits behind it, so
    // closing the writer has to end both kinds.
    lunden->setAnswerLimit(0);
    QList<Result> results;
    const auto collect = [&results](const Result &r) { results.append(r); };
    writer->writeRumbleLevels(1, 2, collect);
    writer->writeStickRanges(0, 1, 0, 1, collect);
    scheduler.advance(500);
    EXPECT_TRUE(GamepadManager::shared().controlNeedStop);
    // The results are checked before the scheduler runs again, so the destructor itself must call
    // the completions and release the poll.
    writer.reset();
    ASSERT_EQ(results.size(), 2);
    for (const Result &r : results)
        EXPECT_EQ(r, Result(std::unexpected(ChunkedTransfer::cancelledText())));
    EXPECT_FALSE(GamepadManager::shared().controlNeedStop);
    scheduler.runUntilIdle();
    // Timers left from the transfer may still fire here, but they must not complete a write a
    // second time or send a save.
    EXPECT_EQ(results.size(), 2);
    EXPECT_EQ(lunden->saveCount(), 0);
}

TEST_F(LundenFieldWritesTest, SwitchTriggersHaveOneKnobFromOneHundredthToTheEnd)
{
    // The upper value passed in is ignored and becomes 1.0, and the lower one is raised to at
    // least 0.01. For 0.005 the start is therefore 0.01, and 0.01 * 255 = 2.55 is sent as 03.
    EXPECT_EQ(V::switchTriggerRange(0.0, 0.5), std::make_pair(0.01, 1.0));
    EXPECT_EQ(V::switchTriggerRange(0.3, 0.4), std::make_pair(0.3, 1.0));
    setPlatformAndSlot(M::switchMode, 0);
    const auto [start, end] = V::switchTriggerRange(0.005, 0.2);
    ASSERT_TRUE(run([&](auto d) { writer->writeTriggerRanges(start, end, start, end, d); })[0]);
    EXPECT_EQ(sent()[0].mid(16, 8), lundenHex("11 09 20 20 03 FF 03 FF"));
}

TEST_F(LundenFieldWritesTest, VibrationTestAndLevels)
{
    // The amplitudes follow the square of the level, 255 * (level / 5)^2 with the fraction
    // dropped: level 3 gives 91.8, so 91, and level 4 gives 163.2, so 163.
    const quint8 amplitudes[] = {0, 10, 40, 91, 163, 255};
    for (int level = 0; level <= 5; ++level) {
        EXPECT_EQ(V::rumbleAmplitude(level), amplitudes[level]) << level;
        EXPECT_EQ(V::rumbleLevel(V::rumbleZoom(level)), level);
    }
    // The level is five times the stored factor, rounded with halves going up and kept within 0 to
    // 5: 0.45 gives 2.25, so 2, while 0.5 gives 2.5, so 3, and 1.7 is held at 5.
    const std::pair<float, int> shown[] = {{0.45f, 2}, {0.5f, 3}, {0.09f, 0}, {0.1f, 1}, {0.3f, 2},
                                           {0.7f, 4}, {0.9f, 5}, {1.7f, 5}, {-1.0f, 0}};
    for (auto [zoom, level] : shown)
        EXPECT_EQ(V::rumbleLevel(zoom), level) << zoom;

    ASSERT_TRUE(writer->sendRumbleTest(3, 0));
    ASSERT_TRUE(writer->sendRumbleTest(0, 5));
    scheduler.runUntilIdle();
    QList<QByteArray> out = sent();
    ASSERT_GE(out.size(), 2);
    // The two amplitudes are bytes 4 and 5 in argument order: level 3 is 91 = 5B in the first,
    // level 5 is 255 = FF in the second.
    EXPECT_EQ(out[0].left(16), lundenHex("08 00 E8 03 5B 00 00 00 06 00 00 00 00 00 00 00"));
    EXPECT_EQ(out[1].left(16), lundenHex("08 00 E8 03 00 FF 00 00 06 00 00 00 00 00 00 00"));

    // Sent whatever the sync flag says; asked for during field writes, the
    // latest goes out after them.
    KSaveKeyData::shared().isNeedSync = false;
    lunden->clearRecorded();
    EXPECT_TRUE(writer->sendRumbleTest(0, 0));
    KSaveKeyData::shared().isNeedSync = true;
    writer->writeRumbleLevels(1, 1);
    EXPECT_TRUE(writer->sendRumbleTest(5, 5));
    EXPECT_TRUE(writer->sendRumbleTest(0, 0));
    scheduler.runUntilIdle();
    out = sent();
    // The first test, the field write, its save and one last test: the request for 5, 5 was
    // replaced by 0, 0 while both waited.
    ASSERT_EQ(out.size(), 4);
    EXPECT_EQ(out[0].left(16), lundenHex("08 00 E8 03 00 00 00 00 06 00 00 00 00 00 00 00"));
    EXPECT_TRUE(isSave(out[2]));
    EXPECT_EQ(out[3].left(16), lundenHex("08 00 E8 03 00 00 00 00 06 00 00 00 00 00 00 00"));

    hub->connectedGamepadDevice.reset();
    EXPECT_FALSE(writer->sendRumbleTest(1, 1));
}

} // namespace
