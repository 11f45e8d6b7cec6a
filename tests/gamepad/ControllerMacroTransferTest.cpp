/*
 * Runs ControllerMacroTransfer against the macro regions and configuration block of the emulated
 * controller: reading steps, walking a list of records, writing the bind table, and the full write
 * of table, erase and steps. A test starts an operation, lets the scheduler deliver the answers,
 * then compares the recorded requests and the stored bytes with what it expects. Slot, platform
 * and device type are not arguments but shared state, so they are set before the call. One
 * transfer object serves a whole test and takes one operation at a time.
 */
#include "ControllerFixture.h"

#include "gamepad/ControllerMacroTransfer.h"
#include "gamepad/GamepadTransferLink.h"

#include <gtest/gtest.h>

namespace {

namespace Layout = ControllerMacroLayout;

// The region is given as a byte offset, 0x1000 apart: 0x0000, 0x1000, 0x2000 or 0x3000. Pass 0 as
// keys for a record that has no button yet.
RecordMacroContent record(const QString &name, quint16 steps, quint16 region, quint32 keys = 0x2000)
{
    RecordMacroContent r;
    r.setNameText(name);
    r.maxSteps = steps;
    r.offset = region;
    r.keyMap = keys;
    return r;
}

// Neighbouring steps differ, and a different seed gives different steps, so chunks out of order or
// steps taken from another record fail the comparison.
QList<RecordContent> steps(int n, quint16 seed = 1)
{
    QList<RecordContent> out;
    for (int i = 0; i < n; ++i)
        out.append(RecordContent{quint16(seed + i), quint16(0x1000 + i), quint16(i), 0x7F7F, quint16(0x7F00 + i)});
    return out;
}

// A step takes 10 bytes on the wire, so 5 steps are 50 bytes; the chunk counts in the tests below
// follow from this.
QByteArray stepBytes(const QList<RecordContent> &list)
{
    QByteArray b;
    for (const RecordContent &s : list)
        b.append(s.toBytes());
    return b;
}

class ControllerMacroTransferTest : public ControllerFixture
{
protected:
    void SetUp() override
    {
        ControllerFixture::SetUp();
        transfer = std::make_unique<ControllerMacroTransfer>();
        transfer->address(hub->connectedGamepadDevice);
        GamepadManager::shared().currentSlot = ConfigSlotState::configSlot1;
    }
    void TearDown() override
    {
        // The transfer goes while the hub and the controller it was addressed to still exist. Slot
        // and write type are restored here because the base TearDown does not touch them.
        transfer.reset();
        GamepadManager::shared().currentSlot = ConfigSlotState::configSlot1;
        GamepadManager::shared().gamepadWriteType = HIDGamepadWriteControlType::Type_None;
        ControllerFixture::TearDown();
    }

    // The result starts as an error because a default std::expected holds a value, and a callback
    // that never came would then look like a success.
    struct Outcome {
        int calls = 0;
        ControllerMacroTransfer::WriteOutcome result = std::unexpected(QString());
    };

    // Runs the whole chain before it returns. The callback refers to the local out, so the
    // scheduler must be drained here; a test that wants to step in while the write runs has to
    // call the transfer itself.
    Outcome writeMacro(const RecordMacroContent &macro, const QList<RecordContent> &list, bool isNew,
                       const QList<RecordMacroContent> &records, quint32 key = 0x2000, bool unbind = false,
                       bool keepOffset = false)
    {
        Outcome out;
        transfer->writeMacro(macro, list, isNew, records, key, unbind, keepOffset,
                             [&out](const ControllerMacroTransfer::WriteOutcome &r) {
                                 ++out.calls;
                                 out.result = r;
                             });
        scheduler.runUntilIdle();
        return out;
    }

    // Picks the requests of one command in the order they arrived: 1 is a table packet, 0x0104 the
    // erase and 0x0103 a packet of steps.
    QList<EmulatedConfigController::Request> requestsOf(quint16 cmd) const
    {
        QList<EmulatedConfigController::Request> out;
        for (const auto &r : controller->requests())
            if (r.cmd == cmd)
                out.append(r);
        return out;
    }

    std::unique_ptr<ControllerMacroTransfer> transfer;
};

TEST_F(ControllerMacroTransferTest, ReadsStepsInChunksOf32WithTheRegionAndPlatformInEachRequest)
{
    struct Case {
        const char *name;
        GamepadMode platform;
        ConfigSlotState slot;
        quint16 steps;
        quint16 region;
        QList<quint16> lens;
        // The command comes low byte first, so 0x0102 is 02 01; then come the slot, counted from
        // 0, and the platform.
        QByteArray start; // the request's first four header bytes
    };
    // 7 steps are 70 bytes, read as 32, 32 and 6. 409 steps are 4090 bytes, read as 127 chunks of
    // 32 and a last one of 26, which still fits a region of 0x1000 (4096) bytes.
    const QList<Case> cases{
        {"SevenSteps", GamepadMode::switchMode, ConfigSlotState::configSlot1, 7, 0x1000, {32, 32, 6},
         hexBytes("02 01 00 00")},
        {"XinputSlot3", GamepadMode::xinputMode, ConfigSlotState::configSlot3, 3, 0x3000, {30},
         hexBytes("02 01 02 03")},
        {"FullRegion", GamepadMode::dinputMode, ConfigSlotState::configSlot2, 409, 0x0000,
         QList<quint16>(127, 32) << 26, hexBytes("02 01 01 01")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GamepadManager::shared().currentPlatform = c.platform;
        GamepadManager::shared().currentSlot = c.slot;
        const QList<RecordContent> held = steps(c.steps, c.steps);
        // The emulator takes the region as an index, so the offset 0x3000 becomes 3.
        controller->setMacroRegion(int(c.slot), c.region / 0x1000, stepBytes(held));
        controller->clearRequests();
        controller->clearRecorded();

        int calls = 0;
        ControllerMacroTransfer::StepsResult got = std::unexpected(QString());
        transfer->readSteps(record("m", c.steps, c.region), [&](const ControllerMacroTransfer::StepsResult &r) {
            ++calls;
            got = r;
        });
        scheduler.runUntilIdle();
        ASSERT_EQ(calls, 1);
        ASSERT_TRUE(got.has_value()) << got.error().toStdString();
        EXPECT_EQ(*got, held);

        const auto reqs = controller->requests();
        ASSERT_EQ(reqs.size(), c.lens.size());
        // Follows the expected offset, which is the region plus the bytes already read: 0x1000,
        // 0x1020, 0x1040 for the first case. The total stays that of the whole macro in all of its
        // requests.
        quint32 at = c.region;
        for (int i = 0; i < reqs.size(); ++i) {
            EXPECT_EQ(reqs[i].cmd, 0x0102);
            EXPECT_EQ(reqs[i].len, c.lens[i]);
            EXPECT_EQ(reqs[i].offset, at);
            EXPECT_EQ(reqs[i].totalLen, quint32(c.steps) * 10);
            EXPECT_TRUE(reqs[i].crcOk);
            at += c.lens[i];
        }
        EXPECT_EQ(controller->outputReports().first().mid(2, 4), c.start);
    }
    EXPECT_FALSE(hub->handlerGamepadLundenReadMacroComplete);
}

TEST_F(ControllerMacroTransferTest, WalkSkipsOversizedAndWrongLengthRecordsAndKeepsGoing)
{
    controller->setMacroRegion(0, 0, stepBytes(steps(4, 10)));
    controller->setMacroRegion(0, 1, stepBytes(steps(5, 20)));
    controller->setMacroRegion(0, 2, stepBytes(steps(2, 30)));
    // The two records that need no request come first, so the walk has to get past them before it
    // reads anything. The short answer then hits "b" in the middle, and "c" shows that the walk
    // went on.
    const QList<RecordMacroContent> records{record("empty", 0, 0x3000), record("huge", 1001, 0x1000),
                                            record("a", 4, 0x0000), record("b", 5, 0x1000),
                                            record("c", 2, 0x2000)};
    // "a" takes two requests (32 + 8 bytes); the third, the first of "b",
    // comes back with 20 bytes instead of 32.
    controller->setShortAnswer(3, 20);

    int calls = 0;
    ControllerMacroTransfer::WalkOutcome got = std::unexpected(QString());
    transfer->readAll(records, [&](const ControllerMacroTransfer::WalkOutcome &r) {
        ++calls;
        got = r;
    });
    scheduler.runUntilIdle();
    ASSERT_EQ(calls, 1);
    ASSERT_TRUE(got.has_value()) << got.error().toStdString();
    // Five records go in, but only four come out: the record without steps is listed neither as a
    // macro nor as skipped.
    ASSERT_EQ(got->macros.size(), 2);
    EXPECT_EQ(got->macros[0].record.nameText(), QStringLiteral("a"));
    EXPECT_EQ(got->macros[0].steps, steps(4, 10));
    EXPECT_EQ(got->macros[1].record.nameText(), QStringLiteral("c"));
    EXPECT_EQ(got->macros[1].steps, steps(2, 30));
    ASSERT_EQ(got->skipped.size(), 2);
    EXPECT_EQ(got->skipped[0].nameText(), QStringLiteral("huge"));
    EXPECT_EQ(got->skipped[1].nameText(), QStringLiteral("b"));
    // Nothing was asked for the empty or the oversized record.
    for (const auto &r : controller->requests())
        EXPECT_NE(r.offset, 0x3000u);
    // Two requests for "a", one for "b" and one for "c". After its short answer "b" is given up,
    // so its remaining 18 bytes are not asked for.
    EXPECT_EQ(controller->requests().size(), 2 + 1 + 1);
}

TEST_F(ControllerMacroTransferTest, AWalkStaysBusyBetweenItsRecords)
{
    controller->setMacroRegion(0, 0, stepBytes(steps(4, 10)));
    controller->setMacroRegion(0, 1, stepBytes(steps(2, 20)));
    controller->setLatency(1);
    int calls = 0;
    transfer->readAll({record("a", 4, 0), record("b", 2, 0x1000)},
                      [&](const ControllerMacroTransfer::WalkOutcome &) { ++calls; });
    // Goes forward one virtual millisecond at a time, so a gap between the end of "a" and the
    // start of "b" would be seen. In such a gap another operation could slip in. The bound ends
    // the loop if the walk never finishes.
    for (int ms = 0; ms < 1000 && calls == 0; ++ms) {
        ASSERT_TRUE(transfer->isBusy()) << "at " << ms << " ms";
        scheduler.advance(1);
    }
    ASSERT_EQ(calls, 1);
    EXPECT_FALSE(transfer->isBusy());
}

TEST_F(ControllerMacroTransferTest, SilenceOrAnErrorAnswerEndsTheWalkOnce)
{
    for (const bool silent : {true, false}) {
        SCOPED_TRACE(silent ? "silent" : "error answer");
        // An answer limit of 0 means no answers at all and -1 lifts it; the error answer is chosen
        // by number, here the first.
        controller->setAnswerLimit(silent ? 0 : -1);
        controller->setErrorAnswer(silent ? -1 : 1);
        int calls = 0;
        // Holds a value until the callback runs, so the error found below can only have come from
        // the walk.
        ControllerMacroTransfer::WalkOutcome got;
        transfer->readAll({record("a", 4, 0), record("b", 2, 0x1000)},
                          [&](const ControllerMacroTransfer::WalkOutcome &r) {
                              ++calls;
                              got = r;
                          });
        scheduler.runUntilIdle();
        ASSERT_EQ(calls, 1);
        // A short answer costs only its own record, while silence or an error answer fails the
        // whole walk, and the result then carries no list of macros.
        ASSERT_FALSE(got.has_value());
        EXPECT_EQ(got.error(), silent ? GamepadTransferLink::noAnswerText() : GamepadTransferLink::errorAnswerText());
        EXPECT_FALSE(transfer->isBusy());
    }
    // A single read of more than 1000 steps is refused without a request.
    controller->clearRequests();
    ControllerMacroTransfer::StepsResult one;
    // The refusal is checked without running the scheduler, so it has to arrive before readSteps()
    // returns.
    transfer->readSteps(record("huge", 1001, 0), [&](const auto &r) { one = r; });
    ASSERT_FALSE(one.has_value());
    EXPECT_EQ(one.error(), ControllerMacroTransfer::tooManyStepsText());
    EXPECT_TRUE(controller->requests().isEmpty());
}

TEST_F(ControllerMacroTransferTest, BindTableGoesOutIn46ByteChunksWhereTheDeviceKeepsIt)
{
    struct Case {
        const char *name;
        DeviceType kind;
        ConfigSlotState slot;
        qsizetype blockSize;
        // Where the table starts depends on both the device type and the slot.
        quint32 firstOffset;
        // For two of the device types the total is the size of the whole block; for Corvat it is
        // the table's own 112 bytes.
        quint32 totalLen;
    };
    const QList<Case> cases{
        {"Lunden", DeviceType::Lunden, ConfigSlotState::configSlot1, 2348, 1676, 2348},
        {"CorvatSlot2", DeviceType::Corvat, ConfigSlotState::configSlot2, 1592, 716, 112},
        {"SGassinSlot3", DeviceType::S_Gassin, ConfigSlotState::configSlot3, 2768, 2108, 2768},
    };
    const QList<RecordMacroContent> table{record("one", 3, 0x0000), record("two", 4, 0x1000, 0x1000)};
    const QByteArray bytes = Layout::bindTableBytes(table);
    // A head of 8 bytes and two records of 52 make 112, sent as 46, 46 and 20. The fifth byte of
    // the head is the number of records.
    ASSERT_EQ(bytes.size(), 112);
    ASSERT_EQ(bytes.first(8), hexBytes("11 09 20 20 02 00 00 00"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        KDeviceManager::shared().connectedDevice = c.kind;
        GamepadManager::shared().currentSlot = c.slot;
        controller->setBlock(QByteArray(c.blockSize, '\0'));
        // The bind table is written in place under its own length.
        controller->acceptsFieldTotals = true;
        controller->clearRequests();
        int calls = 0;
        ControllerMacroTransfer::Done got = std::unexpected(QString());
        transfer->writeBindTable(table, [&](const ControllerMacroTransfer::Done &r) {
            ++calls;
            got = r;
        });
        scheduler.runUntilIdle();
        ASSERT_EQ(calls, 1);
        ASSERT_TRUE(got.has_value()) << got.error().toStdString();
        const auto reqs = controller->requests();
        ASSERT_EQ(reqs.size(), 3);
        const QList<quint16> lens{46, 46, 20};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(reqs[i].cmd, 1);
            EXPECT_EQ(reqs[i].len, lens[i]);
            // For Corvat in slot 2 this gives 716, 762 and 808.
            EXPECT_EQ(reqs[i].offset, c.firstOffset + quint32(i) * 46);
            EXPECT_EQ(reqs[i].totalLen, c.totalLen);
            // The platform is switchMode, which is 0 in the high byte, so only the slot is left.
            EXPECT_EQ(reqs[i].cmdParams, quint16(c.slot));
        }
        EXPECT_EQ(controller->staged().mid(c.firstOffset, 112), bytes);
        // The write type is shared state, so it must be back at Type_None once the write has
        // ended.
        EXPECT_EQ(GamepadManager::shared().gamepadWriteType, HIDGamepadWriteControlType::Type_None);
        EXPECT_FALSE(hub->handlerGamepadLundenBindMacro);
    }
}

TEST_F(ControllerMacroTransferTest, NewMacroTakesTheFirstFreeRegionAfterTableAndErase)
{
    KDeviceManager::shared().connectedDevice = DeviceType::Lunden;
    controller->setBlock(QByteArray(2348, '\0'));
    controller->setMacroRegion(0, 1, QByteArray(64, 'x')); // stale bytes of an old macro
    // Regions 0 and 2 are taken, so the first free one is the gap at 0x1000, not the place after
    // the last record.
    const QList<RecordMacroContent> records{record("a", 3, 0x0000), record("c", 2, 0x2000)};
    const QList<RecordContent> five = steps(5, 7);

    // The new record carries no steps, region or button of its own: the step count comes from the
    // list, the region from the search and the button from the key argument.
    const Outcome out = writeMacro(record("new", 0, 0, 0), five, true, records, 0x1000);
    ASSERT_EQ(out.calls, 1);
    ASSERT_TRUE(out.result.has_value()) << out.result.error().toStdString();
    EXPECT_EQ(*out.result, 0x1000);

    // Table, then erase, then steps.
    const auto reqs = controller->requests();
    // The table now has three records, 8 + 3 * 52 = 164 bytes, which is four packets. One erase
    // follows, then 50 bytes of steps in two packets.
    ASSERT_EQ(reqs.size(), 4 + 1 + 2);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(reqs[i].cmd, 1);
    EXPECT_EQ(reqs[4].cmd, 0x0104);
    // The erase covers the whole region, whatever the length of the new macro, and so removes the
    // stale bytes as well.
    EXPECT_EQ(reqs[4].offset, 0x1000u);
    EXPECT_EQ(reqs[4].len, 0x1000);
    EXPECT_EQ(reqs[4].totalLen, 0x1000u);
    for (int i = 5; i < 7; ++i) {
        EXPECT_EQ(reqs[i].cmd, 0x0103);
        EXPECT_EQ(reqs[i].len, 32);
        EXPECT_EQ(reqs[i].offset, 0x1000u + quint32(i - 5) * 32);
        // Unlike a read, a step write counts its total from the start of the macro area: the
        // region plus the padded length, 0x1000 + 64.
        EXPECT_EQ(reqs[i].totalLen, 0x1000u + 64);
    }
    // The last packet is filled up to 32 bytes with zeros: 50 - 32 = 18 bytes of steps and 14 of
    // padding.
    EXPECT_EQ(reqs[6].payload, stepBytes(five).mid(32) + QByteArray(14, '\0'));

    const QByteArray region = controller->macroRegion(0, 1);
    EXPECT_EQ(region.first(50), stepBytes(five));
    EXPECT_EQ(controller->eraseCount(), 1);

    // The stored table names the new macro's region, steps and button.
    const QByteArray table = controller->staged().mid(1676, 8 + 3 * 52);
    ASSERT_EQ(quint8(table.at(4)), 3);
    // The new record is appended, so it is the third and starts after the head and two records, at
    // 8 + 2 * 52 = 112.
    const auto stored = RecordMacroContent::fromBytes(table.mid(8 + 2 * 52));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->nameText(), QStringLiteral("new"));
    EXPECT_EQ(stored->offset, 0x1000);
    EXPECT_EQ(stored->maxSteps, 5);
    EXPECT_EQ(stored->keyMap, 0x1000u);
    EXPECT_EQ(stored->gamepadMode, quint8(GamepadMode::switchMode));

    // Read back through the walk.
    int calls = 0;
    ControllerMacroTransfer::WalkOutcome back;
    // Reads with the record as the controller stored it, so a wrong region or step count in the
    // table would show here too.
    transfer->readAll({*stored}, [&](const auto &r) {
        ++calls;
        back = r;
    });
    scheduler.runUntilIdle();
    ASSERT_EQ(calls, 1);
    ASSERT_TRUE(back.has_value());
    ASSERT_EQ(back->macros.size(), 1);
    EXPECT_EQ(back->macros[0].steps, five);
}

TEST_F(ControllerMacroTransferTest, MacroWithoutStepsIsBoundAndErasedOnly)
{
    KDeviceManager::shared().connectedDevice = DeviceType::S_Gassin;
    controller->setBlock(QByteArray(2768, '\0'));
    const Outcome out = writeMacro(record("a", 3, 0x2000), {}, false, {record("a", 3, 0x2000)}, 0x0400);
    ASSERT_EQ(out.calls, 1);
    ASSERT_TRUE(out.result.has_value()) << out.result.error().toStdString();
    // A macro that already exists stays in its region, here 0x2000, although lower ones are free.
    EXPECT_EQ(*out.result, 0x2000);
    // The erase is sent even with no steps to write, so the old steps do not stay behind.
    EXPECT_EQ(requestsOf(0x0104).size(), 1);
    EXPECT_TRUE(requestsOf(0x0103).isEmpty());
    // One record makes a table of 8 + 52 = 60 bytes, which is two packets, 46 and 14.
    EXPECT_EQ(requestsOf(1).size(), 2);
}

TEST_F(ControllerMacroTransferTest, RefusedWritesSendNothing)
{
    const QList<RecordMacroContent> four{record("a", 1, 0x0000), record("b", 1, 0x1000), record("c", 1, 0x2000),
                                         record("d", 1, 0x3000)};
    struct Case {
        const char *name;
        ConfigSlotState slot;
        QList<RecordMacroContent> records;
        quint16 ownRegion;
        bool keepOffset;
        int steps;
        quint32 key;
        QString error;
    };
    // The first two cases use the same four records. With its own region kept, the new record
    // needs no search and is stopped by the full table; without it, the search for a region fails
    // first. 410 steps would be 4100 bytes, more than the 4096 of a region.
    const QList<Case> cases{
        {"FifthRecord", ConfigSlotState::configSlot1, four, 0x1000, true, 3, 0x2000,
         ControllerMacroTransfer::tableFullText()},
        {"FourRegionsUsed", ConfigSlotState::configSlot1, four, 0, false, 3, 0x2000,
         ControllerMacroTransfer::noRegionText()},
        {"TooManySteps", ConfigSlotState::configSlot1, {}, 0, false, 410, 0x2000,
         ControllerMacroTransfer::tooManyStepsText()},
        {"SlotOutside", ConfigSlotState::configSlotMax, {}, 0, false, 3, 0x2000,
         ControllerMacroTransfer::badSlotText()},
        {"NoButton", ConfigSlotState::configSlot1, {}, 0, false, 3, 0, ControllerMacroTransfer::noKeyText()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GamepadManager::shared().currentSlot = c.slot;
        controller->clearRequests();
        const Outcome out =
            writeMacro(record("new", 0, c.ownRegion, 0), steps(c.steps), true, c.records, c.key, false, c.keepOffset);
        ASSERT_EQ(out.calls, 1);
        ASSERT_FALSE(out.result.has_value());
        EXPECT_EQ(out.result.error(), c.error);
        // The checks must come before the first packet: a refusal after the table or the erase
        // would leave the controller with half a macro.
        EXPECT_TRUE(controller->requests().isEmpty());
        EXPECT_EQ(controller->eraseCount(), 0);
    }
    // 409 steps fill a region and are taken.
    GamepadManager::shared().currentSlot = ConfigSlotState::configSlot1;
    KDeviceManager::shared().connectedDevice = DeviceType::S_Gassin;
    controller->setBlock(QByteArray(2768, '\0'));
    const Outcome full = writeMacro(record("new", 0, 0, 0), steps(409), true, {}, 0x2000);
    ASSERT_TRUE(full.result.has_value()) << full.result.error().toStdString();
    // 409 steps are 4090 bytes, and padded to packets of 32 they fill the 4096 bytes of the region
    // exactly.
    EXPECT_EQ(controller->macroRegion(0, 0).first(4090), stepBytes(steps(409)));
}

TEST_F(ControllerMacroTransferTest, ChainEndsOnceWhenTheControllerStopsAnswering)
{
    KDeviceManager::shared().connectedDevice = DeviceType::Lunden;
    controller->setBlock(QByteArray(2348, '\0'));
    // The table of two records takes three packets, then the erase, then
    // two step packets; the controller falls silent after `answered`
    // answers.
    struct Case {
        int answered;
        quint16 unanswered; // the command left without an answer
    };
    // One answer leaves the second table packet waiting, three leave the erase, and four leave the
    // first packet of steps, so the chain is broken once in each of its stages.
    for (const Case c : {Case{1, 0x0001}, Case{3, 0x0104}, Case{4, 0x0103}}) {
        SCOPED_TRACE(c.answered);
        controller->clearRequests();
        controller->setAnswerLimit(c.answered);
        const Outcome out = writeMacro(record("n", 0, 0, 0), steps(5), true, {record("a", 1, 0)}, 0x2000);
        ASSERT_EQ(out.calls, 1);
        ASSERT_FALSE(out.result.has_value());
        EXPECT_EQ(out.result.error(), GamepadTransferLink::noAnswerText());
        // A resend repeats the same command, so the last request still names the stage that got no
        // answer.
        EXPECT_EQ(controller->requests().last().cmd, c.unanswered);
        EXPECT_FALSE(transfer->isBusy());
        EXPECT_FALSE(hub->handlerGamepadLundenBindMacro);
        EXPECT_FALSE(hub->handlerGamepadLundenERASEComplete);
        EXPECT_FALSE(hub->handlerGamepadLundenWriteMacroComplete);
        // A fresh run on an answering controller succeeds.
        controller->setAnswerLimit(-1);
        // The second run uses the same transfer object, so anything left over from the broken
        // chain would make it fail or be refused as busy.
        const Outcome again = writeMacro(record("n", 0, 0, 0), steps(5), true, {record("a", 1, 0)}, 0x2000);
        ASSERT_TRUE(again.result.has_value()) << again.result.error().toStdString();
        EXPECT_EQ(*again.result, 0x1000);
        // Restart the emulator's answer count for the next case.
        controller->setAnswerLimit(-1);
        // The limit counts answers since the last reset; those of the successful run would
        // otherwise use up the next case's limit.
        controller->resetAnswerCount();
    }
}

TEST_F(ControllerMacroTransferTest, SecondOperationIsRefusedWhileOneRuns)
{
    KDeviceManager::shared().connectedDevice = DeviceType::S_Gassin;
    controller->setBlock(QByteArray(2768, '\0'));
    controller->setLatency(1);
    int writes = 0;
    ControllerMacroTransfer::WriteOutcome written = std::unexpected(QString());
    // Called directly because the writeMacro() helper would drain the scheduler, and the write
    // would be over before the read is tried.
    transfer->writeMacro(record("n", 0, 0, 0), steps(5), true, {}, 0x2000, false, false, [&](const auto &r) {
        ++writes;
        written = r;
    });
    ControllerMacroTransfer::StepsResult refused;
    // The read is refused at once and not queued. The write carries on, as the stored steps show
    // at the end.
    transfer->readSteps(record("a", 1, 0), [&](const auto &r) { refused = r; });
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error(), ChunkedTransfer::busyText());
    scheduler.runUntilIdle();
    ASSERT_EQ(writes, 1);
    ASSERT_TRUE(written.has_value()) << written.error().toStdString();
    EXPECT_EQ(controller->macroRegion(0, 0).first(50), stepBytes(steps(5)));
}

TEST_F(ControllerMacroTransferTest, BindingRules)
{
    // bind() and firstFreeRegion() work on the records alone, so these rules are checked without
    // any request or scheduler run.
    const RecordMacroContent fresh = record("new", 0, 0, 0x2000);
    // Unbinding the only button of a new record stores it with region 0.
    auto b = ControllerMacroTransfer::bind(fresh, 3, true, {record("a", 1, 0x0000)}, 0x2000, true, false);
    ASSERT_TRUE(b);
    // Region 0 belongs to "a", so the 0 stored here is not a region found free; the search would
    // have given 0x1000.
    EXPECT_EQ(b->records.last().keyMap, 0u);
    EXPECT_EQ(b->records.last().offset, 0);
    // Binding the same button twice leaves the buttons as they were.
    const QList<RecordMacroContent> one{record("m", 2, 0x1000, 0x2000)};
    b = ControllerMacroTransfer::bind(record("m", 2, 0x1000), 2, false, one, 0x2000, false, true);
    ASSERT_TRUE(b);
    // The record is matched with the one already in the table and takes its place, so the table
    // does not grow. The button is a bit that is set, not a number that is added, which keeps
    // 0x2000 from becoming 0x4000.
    EXPECT_EQ(b->records.size(), 1);
    EXPECT_EQ(b->records[0].keyMap, 0x2000u);
    EXPECT_EQ(b->region, 0x1000);
    // First free region.
    EXPECT_EQ(Layout::firstFreeRegion({}), 0x0000);
    EXPECT_EQ(Layout::firstFreeRegion({record("a", 1, 0x0000), record("b", 1, 0x2000)}), 0x1000);
    EXPECT_FALSE(Layout::firstFreeRegion({record("a", 1, 0), record("b", 1, 0x1000), record("c", 1, 0x2000),
                                     record("d", 1, 0x3000)}));
}

} // namespace
