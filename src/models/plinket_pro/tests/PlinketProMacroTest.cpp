/*
 * Drives macro reads, writes and unbindings through a transport to an emulated controller, then
 * checks both the reports it received and what it holds afterwards. Small helpers build table
 * entries and predictable step lists, so contents can be compared byte for byte. A test that
 * writes or unbinds sets the shared platform or slot before calling askedNow(), which captures
 * them, then runs the scheduler until the callback has come. Later tests cover refusals, a failing
 * controller and a second controller shown mid-operation; the last checks the settings-backed
 * macro cache without the emulator.
 */
#include "PlinketProHubFixture.h"

#include "models/plinket_pro/PlinketProMacroTransfer.h"

#include "device/GlobalTool.h"
#include "device/KDeviceManager.h"
#include "emulator/DeviceEmulators.h"
#include "emulator/EmulatedDevice.h"
#include "macro/ControllerMacroCacheManager.h"
#include "platform/Settings.h"

namespace {

// The name becomes UTF-16 big-endian in a 32-byte field, room for 16 code units. The copy takes
// exactly 32 bytes, so it relies on the helper returning at least that many. `region` is a byte
// offset in the macro flash, not an index.
RecordMacroContent entry(const char *name, quint16 region, quint16 steps, quint32 key)
{
    RecordMacroContent r;
    const QByteArray n = GlobalTool::utf16BigEndianBytes(QString::fromLatin1(name), 32);
    std::copy(n.begin(), n.begin() + 32, r.name.begin());
    r.offset = region;
    r.maxSteps = steps;
    r.keyMap = key;
    return r;
}

// Step i holds 10 + i and i in its first two fields, so a lost, repeated or reordered step shows
// up in a comparison.
QList<RecordContent> steps(int n)
{
    QList<RecordContent> out;
    for (int i = 0; i < n; ++i)
        out << RecordContent{quint16(10 + i), quint16(i), 0, 0, 0};
    return out;
}

// Gives the flash image of a list. A step takes 10 bytes, so 7 steps fill 70 bytes and 400 steps
// fill 4000.
QByteArray stepBytes(const QList<RecordContent> &list)
{
    QByteArray out;
    for (const auto &s : list)
        out += s.toBytes();
    return out;
}

} // namespace

TEST_F(PlinketProHubTest, MacroReadsAskFor32BytesAtATime)
{
    // Macros start at multiples of 4096, so this image has four regions, of which the second and
    // third are filled.
    QByteArray flash(4 * 4096, '\0');
    flash.replace(4096, 70, stepBytes(steps(7)));
    flash.replace(8192, 30, stepBytes(steps(3)));
    pro->setMacroFlash(flash);
    PlinketProMacroTransfer macros(transport.get());
    std::optional<ControllerMacroTransfer::WalkOutcome> got;
    // The middle entry has no steps. It must cause neither a request nor a result, so b directly
    // follows a in both lists checked below.
    macros.readAll({entry("a", 4096, 7, 0x10), entry("none", 0, 0, 0), entry("b", 8192, 3, 0x20)},
                   [&](const auto &r) { got = r; });
    scheduler.runUntilIdle();
    ASSERT_TRUE(got && got->has_value());
    ASSERT_EQ((*got)->macros.size(), 2);
    EXPECT_EQ((*got)->macros.at(0).steps, steps(7));
    EXPECT_EQ((*got)->macros.at(1).steps, steps(3));
    QList<QPair<quint32, int>> asked;
    for (const QByteArray &r : proReports()) {
        const GamepadHeader h = headerOf(r);
        EXPECT_EQ(h.cmd, 0x102);
        asked << qMakePair(h.offset, int(h.len));
    }
    // The 70 bytes of a go as 32 + 32 + 6, the last request asking just for the rest. The 30 bytes
    // of b fit in one, and no request runs over from one macro into the next.
    EXPECT_EQ(asked, (QList<QPair<quint32, int>>{{4096, 32}, {4128, 32}, {4160, 6}, {8192, 30}}));
}

TEST_F(PlinketProHubTest, MacroReadSkipsAnEntryOfTooManyStepsAndCompletesOnce)
{
    PlinketProMacroTransfer macros(transport.get());
    int calls = 0;
    macros.readAll({entry("big", 0, 1001, 1), entry("b", 4096, 2, 2)}, [&](const auto &r) {
        // Calls are counted because a stored result would hide a second callback. A failed ASSERT
        // here leaves only the lambda, so the count is checked outside it.
        ++calls;
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->macros.size(), 1);
        EXPECT_EQ(r->skipped.size(), 1);
    });
    scheduler.runUntilIdle();
    EXPECT_EQ(calls, 1);
}

TEST_F(PlinketProHubTest, MacroWriteBindsErasesWritesAndSaves)
{
    // The slot moves the bind table: the second slot's table starts 216 bytes after the first
    // one's, at 1136 + 216 = 1352.
    GamepadManager::shared().currentSlot = ConfigSlotState::configSlot2;
    const auto list = steps(400);
    PlinketProMacroTransfer macros(transport.get());
    std::optional<ControllerMacroTransfer::WriteOutcome> got;
    // Regions 0 and 8192 are taken, which leaves 4096 as the first free one; the callback reports
    // that offset.
    const QList<RecordMacroContent> table{entry("a", 0, 5, 0x10), entry("b", 8192, 5, 0x20)};
    macros.writeMacro(PlinketProMacroTransfer::askedNow(), entry("new", 0, 0, 0), list, true, table, 0x2000,
                      [&](const auto &r) { got = r; });
    scheduler.runUntilIdle();
    ASSERT_TRUE(got && got->has_value()) << (got ? got->error().toStdString() : "");
    EXPECT_EQ(**got, 4096);
    EXPECT_EQ(pro->macroFlash().mid(4096, 4000), stepBytes(list));
    EXPECT_EQ(pro->saves(), 1);

    QList<int> tableLengths;
    int stepPackets = 0;
    for (const QByteArray &r : proReports()) {
        const GamepadHeader h = headerOf(r);
        if (h.cmd == 1) {
            // The number of pieces seen so far gives the next offset, since each piece but the
            // last carries 46 bytes: the third starts at 1352 + 2 * 46 = 1444.
            EXPECT_EQ(h.offset, 1136u + 216u + 46u * tableLengths.size());
            EXPECT_EQ(h.totalLen, 2664u);
            // The checksum covers this piece's payload alone, which starts at byte 18 of the
            // report.
            EXPECT_EQ(h.crc16, GlobalTool::crc16Modbus(r.mid(18, h.len)));
            tableLengths << h.len;
        } else if (h.cmd == 0x103) {
            ++stepPackets;
            // For step packets the total is the end position in flash, 4096 + 4000 = 8096, not the
            // length of the steps.
            EXPECT_EQ(h.totalLen, 4096u + 4000u);
        } else if (h.cmd == 0x104) {
            EXPECT_EQ(h.offset, 4096u);
            EXPECT_EQ(h.totalLen, 4096u);
        }
    }
    // A table is 216 bytes: four pieces of 46 make 184, and 32 remain.
    EXPECT_EQ(tableLengths, (QList<int>{46, 46, 46, 46, 32}));
    // 4000 bytes in packets of 32 make exactly 125, with no short packet at the end.
    EXPECT_EQ(stepPackets, 125);
    const QByteArray tableBytes = pro->block().mid(1136 + 216, 216);
    // The first four bytes are the flag 0x20200911, lowest byte first. The fifth is the entry
    // count: the two given entries plus the new one.
    EXPECT_EQ(tableBytes.first(5), QByteArray::fromHex("1109202003"));
}

TEST_F(PlinketProHubTest, MacroWritesRefusedBeforeAnythingIsSent)
{
    const QList<RecordMacroContent> full{entry("a", 0, 1, 1), entry("b", 4096, 1, 2), entry("c", 8192, 1, 4),
                                         entry("d", 12288, 1, 8)};
    // Each case breaks one condition. 410 steps need 4100 bytes, four more than a region holds.
    // The last case's name counts slots from zero, so configSlot3 is its slot 2.
    const struct {
        const char *name;
        QList<RecordMacroContent> table;
        int steps;
        quint32 key;
        ConfigSlotState slot;
    } cases[] = {
        {"full table", full, 3, 0x10, ConfigSlotState::configSlot1},
        {"unbound macro", {}, 3, 0, ConfigSlotState::configSlot1},
        {"410 steps", {}, 410, 0x10, ConfigSlotState::configSlot1},
        {"slot 2", {}, 3, 0x10, ConfigSlotState::configSlot3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        GamepadManager::shared().currentSlot = c.slot;
        PlinketProMacroTransfer macros(transport.get());
        // Starts empty, so the comparison with false also fails if the callback did not run at
        // all.
        std::optional<bool> ok;
        macros.writeMacro(PlinketProMacroTransfer::askedNow(), entry("new", 0, 0, 0), steps(c.steps), true, c.table,
                          c.key, [&](const auto &r) { ok = r.has_value(); });
        scheduler.runUntilIdle();
        EXPECT_EQ(ok, false);
        EXPECT_TRUE(proReports().isEmpty());
    }
}

TEST_F(PlinketProHubTest, MacroTransferEndsOnceWhenTheControllerFails)
{
    // The table's five pieces go out first, then the erase, then the steps, which makes the erase
    // output 6. Twenty steps are 200 bytes or 7 packets, so unplugging after 9 writes falls behind
    // the third of them.
    const struct {
        const char *name;
        std::function<void(EmulatedPlinketPro &)> fault;
    } cases[] = {
        {"silent at the erase", [](EmulatedPlinketPro &p) { p.injectOutputFault(6, EmulatedDevice::OutputFault::Silent); }},
        {"removed mid-steps", [](EmulatedPlinketPro &p) { p.unplugAfterWrites(9); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        c.fault(*pro);
        PlinketProMacroTransfer macros(transport.get());
        int calls = 0;
        bool ok = true;
        macros.writeMacro(PlinketProMacroTransfer::askedNow(), entry("new", 0, 0, 0), steps(20), true, {}, 0x10,
                          [&](const auto &r) {
                              ++calls;
                              ok = r.has_value();
                          });
        // A long fixed span lets the waits for a silent controller run out and gives an unwanted
        // second callback time to be counted.
        scheduler.advance(120000);
        EXPECT_EQ(calls, 1);
        EXPECT_FALSE(ok);
    }
}

TEST_F(PlinketProHubTest, UnbindingAKeyInXInputClearsTheSwappedBit)
{
    GamepadManager::shared().currentPlatform = GamepadMode::xinputMode;
    PlinketProMacroTransfer macros(transport.get());
    // On X-input K_A is stored as 0x1000 instead of 0x2000. Taking it out of 0x1010 leaves 0x10,
    // whereas clearing the unswapped bit would leave the binding as it was.
    QList<RecordMacroContent> table{entry("a", 0, 1, 0x1000 | 0x10)};
    std::optional<bool> ok;
    macros.unbindKey(PlinketProMacroTransfer::askedNow(), KeyMap::K_A, PlinketProComboManager::isXInput(), table,
                     [&](const auto &r) { ok = r.has_value(); });
    scheduler.runUntilIdle();
    EXPECT_EQ(ok, true);
    EXPECT_EQ(table.first().keyMap, 0x10u);
    EXPECT_EQ(pro->saves(), 1);
}

// A macro write or a key's unbinding asked on the stick (Switch, its
// second slot), a Lunden beside on X-input: the carousel turns to the
// Lunden (its third slot) while the operation's first piece is answered
// late. Every request of the operation goes to the stick it was asked on
// and names the platform and slot shown as it was asked; the stored record
// is of that platform; the Lunden receives nothing that changes it.
TEST_F(PlinketProHubTest, AMacroOperationStaysOnItsStickWhileTheCarouselTurnsToAControllerBeside)
{
    // `run` starts the operation on the target it is handed; `writesSteps` tells whether an erase
    // and step data are expected.
    const struct {
        const char *name;
        std::function<void(PlinketProMacroTransfer &, const PlinketProMacroTransfer::Asked &,
                           std::function<void(bool)>)>
            run;
        bool writesSteps;
    } cases[] = {
        {"a macro written",
         [](PlinketProMacroTransfer &m, const PlinketProMacroTransfer::Asked &on, std::function<void(bool)> done) {
             m.writeMacro(on, entry("new", 0, 0, 0), steps(20), true, {entry("a", 0, 5, 0x10)}, 0x2000,
                          [done](const auto &r) { done(r.has_value()); });
         },
         true},
        {"a key unbound",
         [](PlinketProMacroTransfer &m, const PlinketProMacroTransfer::Asked &on, std::function<void(bool)> done) {
             // unbindKey() changes the caller's table and answers after this lambda has returned.
             // The callback's share of the pointer keeps the table alive until then.
             auto table = std::make_shared<QList<RecordMacroContent>>(
                 QList<RecordMacroContent>{entry("a", 0, 5, 0x10 | 0x2000)});
             m.unbindKey(on, KeyMap::K_A, false, *table, [done, table](const auto &r) { done(r.has_value()); });
         },
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        std::unique_ptr<EmulatedDevice> lunden = DeviceEmulators::make(QStringLiteral("lunden"));
        ASSERT_NE(lunden, nullptr);
        auto matching = rig->backend->matchingList();
        matching.append({lunden->info().vendorId, lunden->info().productId});
        rig->backend->setMatchingList(matching);
        rig->backend->plug(lunden.get());
        scheduler.runUntilIdle();
        // Each controller's object, as the carousel's entries keep them.
        const std::shared_ptr<GamepadDevice> lundenObject = rig->hub.makeGamepadDevice(lunden->info());
        const std::shared_ptr<GamepadDevice> stick = rig->hub.makeGamepadDevice(pro->info());
        // The stick's page shown: Switch, its second slot.
        hub->connectedGamepadDevice = stick;
        KDeviceManager::shared().connectedDevice = DeviceType::S_PlinketPro;
        GamepadManager::shared().currentPlatform = GamepadMode::switchMode;
        GamepadManager::shared().currentSlot = ConfigSlotState::configSlot2;
        scheduler.runUntilIdle();
        // Drops the traffic caused by plugging in and showing the page, so the checks below see
        // the operation's reports alone.
        pro->clearRecorded();
        const int lundenChanges = lunden->stateChangingRequests();

        PlinketProMacroTransfer macros(transport.get());
        // The first answer comes 3000 late, which leaves the operation unfinished while the shown
        // controller changes. The advance of 60000 below goes well past it.
        pro->failRequests(1, 1, EmulatedDevice::RequestFault::Late, 3000);
        std::optional<bool> ok;
        c.run(macros, PlinketProMacroTransfer::askedNow(), [&ok](bool r) { ok = r; });
        // The carousel turned to the Lunden while the piece is out.
        hub->connectedGamepadDevice = lundenObject;
        KDeviceManager::shared().connectedDevice = DeviceType::Lunden;
        GamepadManager::shared().currentPlatform = GamepadMode::xinputMode;
        GamepadManager::shared().currentSlot = ConfigSlotState::configSlot3;
        scheduler.advance(60000);

        EXPECT_EQ(ok, true);
        EXPECT_EQ(lunden->stateChangingRequests(), lundenChanges) << "the Lunden beside took a write";
        // The platform is in the high byte and the slot, counted from zero, in the low one, so
        // configSlot2 gives 1.
        const quint16 params = quint16((rawValue(GamepadMode::switchMode) << 8) | 1);
        QSet<quint16> commands;
        for (const QByteArray &r : proReports()) {
            const GamepadHeader h = headerOf(r);
            commands.insert(h.cmd);
            if (h.cmd == 0x103 || h.cmd == 0x104)
                EXPECT_EQ(h.cmdParams, params) << "command 0x" << std::hex << h.cmd;
            if (h.cmd == 1)
                EXPECT_GE(h.offset, 1136u + 216u) << "a bind table piece outside the second slot's table";
        }
        EXPECT_EQ(commands.contains(0x104), c.writesSteps);
        EXPECT_EQ(pro->saves(), 1);
        const auto held = RecordMacroFunRecord::fromBytes(pro->block().mid(1136 + 216, RecordMacroFunRecord::size));
        ASSERT_TRUE(held.has_value());
        // Both cases end at 0x10: the write leaves this entry alone, and the unbinding takes
        // 0x2000 out of 0x2010.
        EXPECT_EQ(held->record[0].keyMap, 0x10u);
        if (c.writesSteps) {
            EXPECT_EQ(held->record[1].keyMap, 0x2000u);
            EXPECT_EQ(held->record[1].gamepadMode, quint8(rawValue(GamepadMode::switchMode)));
            // The offset comes from the stored record, so the check does not depend on which free
            // region was picked. 20 steps are 200 bytes.
            EXPECT_EQ(pro->macroFlash().mid(held->record[1].offset, 200), stepBytes(steps(20)));
        }
        // The backend was given a bare pointer, so the device is unplugged before its owner goes
        // out of scope.
        rig->backend->unplug(lunden.get());
        scheduler.runUntilIdle();
    }
}

// The PlinketPro's cache of unbound macros keeps a stored list that does not
// decode aside, and goes on with an empty list.
TEST(PlinketProMacroCache, UnreadableEntryIsSetAside)
{
    ControllerMacroCacheManager &cache = ControllerMacroCacheManager::plinketPro();
    const QString key = cache.key(GamepadMode::xinputMode);
    EXPECT_EQ(key, QStringLiteral("PlinketProMacro_3"));
    {
        // The inner scope syncs and closes these settings before the cache reads the key.
        auto s = Settings::open();
        s->setValue(key, QByteArray(R"([{"model":7,"isActive":"no"}])"));
        // A copy left by an earlier run would satisfy the later check by itself.
        s->remove(key + QStringLiteral(".unreadable"));
        s->sync();
    }
    // This read is what sets the list aside, so it has to come before the next check.
    EXPECT_TRUE(cache.macros(GamepadMode::xinputMode).isEmpty());
    EXPECT_TRUE(Settings::open()->value(key + QStringLiteral(".unreadable")).toByteArray().contains("isActive"));
    // Stored settings outlast the test, so both keys are removed again.
    auto s = Settings::open();
    s->remove(key);
    s->remove(key + QStringLiteral(".unreadable"));
}
