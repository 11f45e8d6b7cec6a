/*
 * Checks what the combo and lighting writers send to an emulated controller, and that the local
 * store, the working block and the saved block agree afterwards. A write goes out as data pieces,
 * then flag words, then a save command, and the tests read the recorded reports in that order.
 * Faults are injected to lose or refuse a piece, and the platform, slot or connected controller is
 * switched while a write is still pending. Platform, slot and store are process-wide singletons,
 * so tests set them before acting, and some put them back at the end.
 */
#include "PlinketProHubFixture.h"
#include "models/plinket_pro/PlinketProModel.h"

#include "models/plinket_pro/PlinketProComboManager.h"
#include "models/plinket_pro/PlinketProRgbWriter.h"

#include "device/ByteReader.h"
#include "emulator/DeviceEmulators.h"
#include "device/GlobalTool.h"

namespace {

using K = KeyMap;

// Splits the bytes into 32-bit words; a tail of fewer than four bytes is dropped.
QList<quint32> words(QByteArrayView bytes)
{
    QList<quint32> out;
    ByteReader r(bytes);
    while (r.remaining() >= 4)
        out << r.u32();
    return out;
}

} // namespace

TEST_F(PlinketProHubTest, ComboIsStoredWrittenFlaggedAndSaved)
{
    // The same three keys are saved on both platforms, but their masks differ: the trigger K_A is
    // 0x2000 on one and 0x1000 on the other, and K_X and K_Y swap 0x10 and 0x20. A writer that
    // ignored the platform would fail one of the two cases.
    const struct {
        GamepadMode platform;
        quint32 trigger;
        std::array<quint32, 6> masks;
    } cases[] = {{GamepadMode::switchMode, 0x2000, {0x10, 0x20, 0, 0, 0, 0}},
                 {GamepadMode::xinputMode, 0x1000, {0x20, 0x10, 0, 0, 0, 0}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.platform));
        fresh();
        GamepadManager::shared().currentPlatform = c.platform;
        PlinketProComboManager combos(config.get());
        // Left empty until the callback runs, so a callback that never comes is not mistaken for a
        // failure.
        std::optional<bool> ok;
        combos.saveCombo(2, K::K_A, {K::K_X, K::K_Y}, [&](const auto &r) { ok = r.has_value(); });
        scheduler.runUntilIdle();
        EXPECT_EQ(ok, true);
        const ComboContent &stored = PlinketProConfigData::shared().currentPlinketProConfig.comboConfig.comboInfo[2];
        EXPECT_EQ(stored.flag, 0x20200911u);
        EXPECT_EQ(stored.triggerPhysicalkey, c.trigger);
        EXPECT_EQ(stored.comboKeymask, c.masks);

        const auto reports = proReports();
        ASSERT_EQ(reports.size(), 4);
        const GamepadHeader entry = headerOf(reports.at(0));
        EXPECT_EQ(entry.cmd, 1);
        // The combo block's flag word sits at 2336 and its records follow at 2340, 32 bytes each,
        // so slot 2 starts at 2340 + 2 * 32 = 2404.
        EXPECT_EQ(entry.offset, 2404u);
        EXPECT_EQ(entry.len, 32);
        EXPECT_EQ(entry.totalLen, 2664u);
        // Eight words make up the 32 bytes: flag, trigger and six masks, with unused masks sent as
        // zero. The data starts at byte 18 of a report, behind the header.
        QList<quint32> expected{0x20200911, c.trigger};
        for (quint32 m : c.masks)
            expected << m;
        EXPECT_EQ(words(reports.at(0).mid(18, 32)), expected);
        // The order matters: the record goes first, then the flag words at 0 and 2336, and the
        // save command last, so that what is saved already holds the new combo.
        EXPECT_EQ(headerOf(reports.at(1)).offset, 0u);
        EXPECT_EQ(headerOf(reports.at(2)).offset, 2336u);
        EXPECT_EQ(words(reports.at(2).mid(18, 4)), QList<quint32>{0x20200911});
        EXPECT_EQ(headerOf(reports.at(3)).cmd, 6);
        EXPECT_EQ(pro->saves(), 1);
        EXPECT_EQ(pro->savedBlock().mid(2404, 32), pro->block().mid(2404, 32));
        EXPECT_EQ(combos.comboSlot(K::K_A), 2);
    }
}

TEST_F(PlinketProHubTest, ComboKeepsSixKeysAndAnEmptyListSwitchesItOff)
{
    PlinketProComboManager combos(config.get());
    // Eight keys are given for six places: the first six are kept in order, so K_R2 is last and
    // K_L3 and K_R3 are dropped.
    combos.saveCombo(0, K::K_B, {K::K_X, K::K_Y, K::K_L1, K::K_R1, K::K_L2, K::K_R2, K::K_L3, K::K_R3}, {});
    scheduler.runUntilIdle();
    // A reference into the store, so the checks after the second save see its result without
    // fetching the record again.
    const auto &info = PlinketProConfigData::shared().currentPlinketProConfig.comboConfig.comboInfo;
    EXPECT_EQ(info[0].comboKeymask.back(), quint32(K::K_R2));
    EXPECT_EQ(combos.comboTriggerKeys(), QSet<KeyMap>{K::K_B});
    combos.saveCombo(0, K::K_B, {}, {});
    scheduler.runUntilIdle();
    EXPECT_EQ(info[0].triggerPhysicalkey, 0u);
    EXPECT_FALSE(combos.comboSlot(K::K_B));
}

TEST_F(PlinketProHubTest, ComboWriteFailsOnceWhenTheControllerStopsAnswering)
{
    // A combo save sends four reports, so silence is tried at each of them, the final save command
    // included.
    const int silentAt[] = {1, 2, 3, 4};
    for (int step : silentAt) {
        SCOPED_TRACE(step);
        fresh();
        pro->injectOutputFault(step, EmulatedDevice::OutputFault::Silent);
        PlinketProComboManager combos(config.get());
        int calls = 0;
        // Starts as true so that only a reported failure can make the check below pass.
        bool ok = true;
        combos.saveCombo(1, K::K_A, {K::K_X}, [&](const auto &r) {
            ++calls;
            ok = r.has_value();
        });
        // Long enough for the resends to run out, and for a second callback, if there were one, to
        // be counted.
        scheduler.advance(60000);
        EXPECT_EQ(calls, 1);
        EXPECT_FALSE(ok);
    }
}

TEST_F(PlinketProHubTest, ComboSlotOutsideTheFiveIsRefusedBeforeAnythingIsSent)
{
    PlinketProComboManager combos(config.get());
    std::optional<bool> ok;
    // Slots run from 0 to 4, so 5 is the first one out of range.
    combos.saveCombo(5, K::K_A, {K::K_X}, [&](const auto &r) { ok = r.has_value(); });
    scheduler.runUntilIdle();
    EXPECT_EQ(ok, false);
    EXPECT_TRUE(proReports().isEmpty());
}

TEST(PlinketProComboQueries, RemappedKeys)
{
    GamepadManager::shared().currentPlatform = GamepadMode::switchMode;
    PlinketProSingleModel &slot = PlinketProConfigData::shared().currentPlinketProConfig;
    const auto &pos = PlinketProComboManager::positions(false);
    // Each position first sends its own key, the state in which nothing counts as remapped.
    for (std::size_t p = 0; p < pos.size(); ++p)
        slot.mapKey.key[p] = quint32(pos[p]);
    slot.mapKey.key[0] = 0;  // K_A sends nothing: remapped
    slot.mapKey.key[18] = 0; // K_P1 sends nothing: a free paddle, not remapped
    // Position 2 belongs to K_X, so K_X is reported as remapped, not the K_Y it now sends.
    slot.mapKey.key[2] = quint32(K::K_Y);
    EXPECT_EQ(PlinketProComboManager().remappedKeys(), (QSet<KeyMap>{K::K_A, K::K_X}));
    GamepadManager::shared().currentPlatform = GamepadMode::xinputMode;
    const auto &xpos = PlinketProComboManager::positions(true);
    for (std::size_t p = 0; p < xpos.size(); ++p)
        slot.mapKey.key[p] = quint32(xpos[p]);
    slot.mapKey.key[23] = 0x400000; // K_N holding the screenshot value
    EXPECT_TRUE(PlinketProComboManager().remappedKeys().isEmpty());
    // There is no fixture here to undo changes to the singletons, so the platform and the record
    // are put back by hand.
    GamepadManager::shared().currentPlatform = GamepadMode::none;
    slot = PlinketProSingleModel::defaultModel();
}

// --- Lighting ----------------------------------------------------------------------------

TEST(PlinketProRgb, SerialisationSetsTheFlagAndNeverSendsMode0)
{
    // The stored flag is deliberately a different value: serialising has to replace it with
    // 0x20200911, which goes out low byte first as 11 09 20 20.
    AW20144S_RGB_Config record;
    record.flag = 0x12345678;
    const struct {
        quint8 stored, sent;
    } modes[] = {{0, 1}, {1, 1}, {4, 4}, {6, 6}};
    for (const auto &m : modes) {
        record.lightmode = m.stored;
        const QByteArray bytes = PlinketProRgbWriter::serialise(record);
        ASSERT_EQ(bytes.size(), 376);
        EXPECT_EQ(bytes.first(4), QByteArray::fromHex("11092020"));
        EXPECT_EQ(quint8(bytes.at(4)), m.sent);
    }
}

TEST_F(PlinketProHubTest, RgbWriteOfSlot1GoesInPiecesThenFlagsAndSave)
{
    GamepadManager::shared().currentPlatform = GamepadMode::xinputMode;
    // configSlot2 is slot index 1. Slot 0's lighting record starts at 1584 and takes 376 bytes, so
    // slot 1's starts at 1584 + 376 = 1960.
    GamepadManager::shared().currentSlot = ConfigSlotState::configSlot2;
    AW20144S_RGB_Config &record = PlinketProConfigData::shared().currentPlinketProConfig.rgbConfig;
    record.lightmode = 3;
    record.lightcolor[2][5] = {1, 2, 3};
    PlinketProRgbWriter writer(config.get());
    std::optional<bool> ok;
    writer.writeCurrent([&](const auto &r) { ok = r.has_value(); });
    scheduler.runUntilIdle();
    EXPECT_EQ(ok, true);
    const auto reports = proReports();
    // Nine data pieces, two flag writes and one save. The 376 bytes split into eight pieces of 45
    // and a last one of 376 - 360 = 16.
    ASSERT_EQ(reports.size(), 12);
    const quint32 offsets[] = {1960, 2005, 2050, 2095, 2140, 2185, 2230, 2275, 2320};
    const QByteArray bytes = PlinketProRgbWriter::serialise(record);
    for (int i = 0; i < 9; ++i) {
        const GamepadHeader h = headerOf(reports.at(i));
        EXPECT_EQ(h.offset, offsets[i]);
        EXPECT_EQ(h.len, i == 8 ? 16 : 45);
        EXPECT_EQ(h.cmdParams, 0x0301);
        // The checksum covers just this piece's data, not the whole record.
        EXPECT_EQ(h.crc16, GlobalTool::crc16Modbus(bytes.mid(45 * i, h.len)));
    }
    EXPECT_EQ(headerOf(reports.at(9)).offset, 0u);
    // The start of the record is written a second time, once all its pieces are across.
    EXPECT_EQ(headerOf(reports.at(10)).offset, 1960u);
    EXPECT_EQ(headerOf(reports.at(11)).cmd, 6);
    EXPECT_EQ(pro->savedBlock().mid(1960, 376), bytes);
}

TEST_F(PlinketProHubTest, RgbChangesDuringAWriteEndWithTheLatestRecordOnTheController)
{
    PlinketProRgbWriter writer(config.get());
    AW20144S_RGB_Config a, b, c;
    a.lightmode = 2;
    b.lightmode = 3;
    c.lightmode = 4;
    QStringList heard;
    // Builds a callback that notes its name with + for success or - for failure, so one list shows
    // both the results and their order.
    const auto note = [&heard](const char *name) {
        return [&heard, name](const auto &r) { heard << QString::fromLatin1(name) + (r ? "+" : "-"); };
    };
    writer.write(a, 0, note("a"));
    writer.write(b, 0, note("b"));
    writer.write(c, 0, note("c"));
    scheduler.runUntilIdle();
    // While a is on its way only one record can wait: c takes the place of b, which is told of its
    // failure at once, before a has finished.
    EXPECT_EQ(heard, (QStringList{"b-", "a+", "c+"}));
    EXPECT_EQ(pro->savedBlock().mid(1584, 376), PlinketProRgbWriter::serialise(c));
}

TEST_F(PlinketProHubTest, RgbWriteOutsideSlots0And1IsRefused)
{
    PlinketProRgbWriter writer(config.get());
    std::optional<bool> ok;
    writer.write({}, 2, [&](const auto &r) { ok = r.has_value(); });
    // Checked without running the scheduler: the refusal has to come from within the call itself.
    EXPECT_EQ(ok, false);
    EXPECT_TRUE(proReports().isEmpty());
}

// A light write refused late puts back what the controller holds of the
// slot it was written to into that slot's record: the edited one while it
// still shows that slot, the stick's record kept aside once another stick's
// page took the edited one (whatever slot that page shows). The record of
// the other slot shown meanwhile is left alone.
TEST_F(PlinketProHubTest, ALateRefusedRgbWritePutsBackItsOwnSlotOnly)
{
    enum class Meanwhile { Nothing, OtherSlot, OtherStickOtherSlot };
    const struct {
        const char *name;
        Meanwhile meanwhile;
    } cases[] = {{"the slot still shown", Meanwhile::Nothing},
                 {"the other slot shown meanwhile", Meanwhile::OtherSlot},
                 {"another stick's page on its other slot meanwhile", Meanwhile::OtherStickOtherSlot}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        const std::shared_ptr<GamepadDevice> own = hub->connectedGamepadDevice;
        PlinketProConfigData &store = PlinketProConfigData::shared();
        store.take(own);
        std::unique_ptr<EmulatedDevice> second(DeviceEmulators::make(QStringLiteral("plinketpro")).release());
        rig->backend->plug(second.get());
        scheduler.runUntilIdle();
        const std::shared_ptr<GamepadDevice> beside = rig->hub.makeGamepadDevice(second->info());
        ASSERT_NE(beside, nullptr);
        ASSERT_NE(beside, own);
        AW20144S_RGB_Config held, changed, other;
        held.lightmode = 2;
        changed.lightmode = 3;
        other.lightmode = 4;
        other.lightcolor[1][1] = {9, 9, 9};
        PlinketProRgbWriter writer(config.get());
        // Tells the writer what the controller holds in slot 0; this is the record a refusal puts
        // back.
        writer.noteHeld(held, 0);
        store.currentPlinketProConfig.rgbConfig = changed;
        // The refusal comes after 300 ms and the clock moves on by 100 before the switch, so the
        // write is still pending when the slot or the stick changes.
        pro->failRequests(1, 1, EmulatedDevice::RequestFault::Refuse, 300);
        QStringList heard;
        writer.writeCurrent([&heard](const auto &r) { heard << (r ? QStringLiteral("taken") : r.error()); });
        scheduler.advance(100);
        if (c.meanwhile == Meanwhile::OtherStickOtherSlot) {
            hub->connectedGamepadDevice = beside;
            // Taking the store for the second stick puts the first one's record aside, where
            // recordOf(own) finds it below.
            store.take(beside);
        }
        if (c.meanwhile != Meanwhile::Nothing) {
            GamepadManager::shared().currentSlot = ConfigSlotState::configSlot2;
            store.currentPlinketProConfig.rgbConfig = other;
        }
        scheduler.runUntilIdle();
        ASSERT_EQ(heard.size(), 1);
        EXPECT_NE(heard.first(), QStringLiteral("taken")) << "the refusal is told";
        EXPECT_TRUE(store.currentPlinketProConfig.rgbConfig == (c.meanwhile == Meanwhile::Nothing ? held : other))
            << "the edited record";
        if (c.meanwhile == Meanwhile::OtherStickOtherSlot) {
            EXPECT_TRUE(store.recordOf(own).rgbConfig == held) << "the first stick's record kept aside";
            hub->connectedGamepadDevice = own;
        }
        EXPECT_TRUE(writer.held(0) == held);
        EXPECT_FALSE(writer.held(1).has_value()) << "nothing is known of the other slot";
        // The backend was given a raw pointer, so the stick is unplugged and the removal worked
        // off before the emulator is destroyed at the end of the pass.
        rig->backend->unplug(second.get());
        scheduler.runUntilIdle();
    }
}

// A commit of a write chain left unanswered is read back framed for the
// platform the chain was asked on, though the platform shown has changed
// meanwhile (another controller's card).
TEST_F(PlinketProHubTest, TheReadBackOfAnUnansweredCommitNamesThePlatformItWasAskedOn)
{
    GamepadManager::shared().currentPlatform = GamepadMode::xinputMode;
    // The count is high so that the resends go unanswered too; otherwise the commit would succeed
    // and nothing would be read back.
    pro->failRequests(PlinketProWire::writeDataCmd, 100, EmulatedDevice::RequestFault::Silent);
    std::optional<std::expected<void, QString>> ended;
    // The commit runs as a job of the write queue, and its callback calls finished to let the
    // queue move on.
    config->writeQueue().run([this, &ended](std::function<void()> finished) {
        config->commit({PlinketProWire::writePacket(2404, {0x20200911, 0x2000})}, std::nullopt,
                       [&ended, finished](const auto &r) {
                           ended = r;
                           finished();
                       });
    });
    scheduler.advance(100);
    GamepadManager::shared().currentPlatform = GamepadMode::switchMode;
    scheduler.runUntilIdle();
    ASSERT_TRUE(ended);
    int reads = 0;
    for (const QByteArray &r : proReports()) {
        if (headerOf(r).cmd != PlinketProWire::readDataCmd)
            continue;
        ++reads;
        // 3 is the value for the xinput platform, on which the chain was started.
        EXPECT_EQ(headerOf(r).cmdParams, 3) << "the read back at " << headerOf(r).offset;
    }
    // Without this the loop above would pass when no read was sent at all.
    EXPECT_GT(reads, 0) << "the unanswered commit is read back";
    pro->clearFaults();
    GamepadManager::shared().currentPlatform = GamepadMode::xinputMode;
}

// Another controller's card brought on show while a commit waits for its
// first answer (the hub's connected controller is the other one then): the
// resend of the unanswered piece and every piece after it go to the
// controller the commit began on; the other is sent nothing and keeps its
// block.
TEST_F(PlinketProHubTest, ACommitAndItsResendsStayWithTheirControllerWhenAnotherComesOnShow)
{
    const std::shared_ptr<GamepadDevice> began = hub->connectedGamepadDevice;
    EmulatedPlinketPro other(pro->info());
    rig->backend->plug(&other);
    scheduler.runUntilIdle();
    // The hub made the arrival its connected controller: the first card
    // is on show again.
    const std::shared_ptr<GamepadDevice> otherShown =
        hub->connectedGamepadDevice != began ? hub->connectedGamepadDevice : rig->hub.makeGamepadDevice(other.info());
    hub->connectedGamepadDevice = began;
    // Taken before the commit, to show at the end that the other controller's block has not
    // changed.
    const QByteArray otherBlock = other.block();
    other.clearRecorded();
    pro->clearRecorded();

    // The first piece is lost on the way: its resend, 3 s on, is taken.
    pro->failRequests(PlinketProWire::writeDataCmd, 1, EmulatedDevice::RequestFault::Silent);
    std::optional<std::expected<void, QString>> ended;
    config->commit({PlinketProWire::writePacket(2404, {0x20200911, 0x2000})}, std::nullopt,
                   [&ended](const auto &r) { ended = r; });
    // Well short of the 3 s resend, so the switch falls between the lost piece and its second try.
    scheduler.advance(100);
    ASSERT_FALSE(ended) << "the commit ended before the other card came on show";
    hub->connectedGamepadDevice = otherShown;
    scheduler.runUntilIdle();

    ASSERT_TRUE(ended);
    // The streamed error is evaluated only when the check fails, that is, when the result does
    // hold an error.
    EXPECT_TRUE(ended->has_value()) << ended->error().toStdString();
    EXPECT_EQ(words(pro->block().mid(2404, 8)), (QList<quint32>{0x20200911, 0x2000}));
    EXPECT_EQ(pro->saves(), 1);
    EXPECT_TRUE(other.outputReports().isEmpty()) << other.outputReports().size() << " reports to the other controller";
    EXPECT_EQ(other.block(), otherBlock);
    EXPECT_NE(hub->connectedGamepadDevice, began) << "the card on show keeps its controller";
    // The emulator lives on this test's stack, so it has to leave the backend before the test
    // returns.
    rig->backend->unplug(&other);
    scheduler.runUntilIdle();
}
