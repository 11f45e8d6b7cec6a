/*
 * Runs macro transfers against an emulated controller and checks both ends of each exchange: what
 * the callback was given, and what the device was asked or now stores. The fixture makes a
 * transfer on the test hub and addresses it to the connected controller. A test starts an
 * operation, calls settle() to let it finish, then looks at the results. Slot and platform live in
 * the shared GamepadManager, so a test that depends on them sets them before the operation starts.
 */
#include "PlinketHubFixture.h"

#include "models/plinket/PlinketConfigManager.h"

#include "device/RecordMacroFunRecord.h"
#include "gamepad/GamepadTransferLink.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Builds n steps that differ from their neighbours, so a shifted, swapped or lost step shows in a
// comparison. Step 0 is 10 ms with key bit 0x0001, step 3 is 13 ms with 0x0008; both sticks stay
// centred at 0x7F7F.
QList<RecordContent> steps(int n)
{
    QList<RecordContent> out;
    // The modulo keeps the bit inside the 16-bit key word for long lists: step 16 starts again at
    // 0x0001.
    for (int i = 0; i < n; ++i)
        out.append(RecordContent{quint16(10 + i), quint16(1 << (i % 16)), 0, 0x7F7F, 0x7F7F});
    return out;
}

// The name is padded with zero bytes to 32; a longer name would not be cut. The default keyMap
// makes a bound entry, while the new macros below pass 0.
RecordMacroContent record(const char *name, quint16 offset, quint16 maxSteps, quint32 keyMap = 0x2000)
{
    RecordMacroContent r;
    r.name = QByteArray(name).leftJustified(32, '\0');
    r.offset = offset;
    r.maxSteps = maxSteps;
    r.keyMap = keyMap;
    return r;
}

class PlinketMacroTransferTest : public PlinketHubTest
{
protected:
    void SetUp() override
    {
        // The base fixture goes first, because the transfer is made from its hub and addressed to
        // its connected device.
        PlinketHubTest::SetUp();
        transfer.reset(makePlinketMacroTransfer(hub));
        transfer->address(hub->connectedGamepadDevice);
    }
    void TearDown() override
    {
        // Released before the base fixture is torn down, so the transfer does not outlive the hub
        // it was made with.
        transfer.reset();
        PlinketHubTest::TearDown();
    }
    std::unique_ptr<ControllerMacroTransfer> transfer;
};

TEST_F(PlinketMacroTransferTest, SevenStepsAreReadAs32_32_6WithTheirTotal)
{
    QByteArray stored;
    // A step takes 10 bytes on the wire, so seven make the 70 bytes expected as the total below.
    for (const RecordContent &s : steps(7))
        stored.append(s.toBytes());
    QByteArray region = stored;
    // The rest of the 4096-byte region is 0xFF, so reading past the 70 bytes would bring in wrong
    // steps.
    region.resize(0x1000, '\xFF');
    // Region 1 starts at 0x1000, which is the offset the record passed to readSteps() names.
    plinket->setMacroRegion(0, 1, region);

    std::optional<ControllerMacroTransfer::StepsResult> result;
    transfer->readSteps(record("M", 0x1000, 7), [&result](const auto &r) { result = r; });
    settle();
    // The outer optional tells that the callback ran, the inner one that the read succeeded.
    ASSERT_TRUE(result && *result);
    EXPECT_EQ(**result, steps(7));
    const auto reads = ofCommand(0x102);
    ASSERT_EQ(reads.size(), 3);
    const quint16 lens[] = {32, 32, 6};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(reads.at(i).len, lens[i]);
        // The offsets run on by 32: 0x1000, 0x1020, 0x1040. The last read asks only for the 6
        // bytes left, 70 - 64.
        EXPECT_EQ(reads.at(i).offset, 0x1000u + 32 * i);
        EXPECT_EQ(reads.at(i).totalLen, 70u);
        EXPECT_TRUE(reads.at(i).crcOk);
    }
}

TEST_F(PlinketMacroTransferTest, AWriteRunsTableEraseStepsAndLandsOnTheDevice)
{
    // Slot 2 comes back in three places below: the low byte of cmdParams, the table's offset and
    // the region that is filled.
    GamepadManager::shared().currentSlot = ConfigSlotState(2);
    // Regions 0 and 2 are bound: the new macro gets region 1.
    const QList<RecordMacroContent> table{record("One", 0x0000, 3), record("Two", 0x2000, 4)};
    std::optional<ControllerMacroTransfer::WriteOutcome> outcome;
    transfer->writeMacro(record("New", 0, 0, 0), steps(7), true, table, 0x1000, false, false,
                         [&outcome](const auto &r) { outcome = r; });
    settle();
    ASSERT_TRUE(outcome && *outcome);
    // A successful write reports the offset of the region it chose, here region 1.
    EXPECT_EQ(**outcome, 0x1000);

    // Order on the wire: table chunks, the erase, the steps.
    QList<quint16> order;
    // Repeats of the same command are folded into one entry, so the list shows phases rather than
    // packets. A table chunk sent after the erase would add a second 1 and fail the comparison.
    for (const auto &r : plinket->requests())
        if (order.isEmpty() || order.last() != r.cmd)
            order.append(r.cmd);
    EXPECT_EQ(order, (QList<quint16>{1, 0x104, 0x103}));

    const auto table3 = ofCommand(1);
    // The table of slot 2 starts at 1676 + 2 x 216 = 2108, and each chunk moves on by 46 bytes.
    const quint32 offsets[] = {2108, 2154, 2200, 2246};
    ASSERT_EQ(table3.size(), 4); // 8 + 3 x 52 = 164 bytes: 46, 46, 46, 26
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(table3.at(i).offset, offsets[i]);
        // The total is the same in every chunk and is larger than the table's own end, 2108 + 164
        // = 2272.
        EXPECT_EQ(table3.at(i).totalLen, 2348u);
        // The platform is in the high byte and the slot in the low byte.
        EXPECT_EQ(table3.at(i).cmdParams, quint16(quint16(GamepadMode::xinputMode) << 8 | 2));
    }
    const auto erase = ofCommand(0x104);
    ASSERT_EQ(erase.size(), 1);
    EXPECT_EQ(erase.first().offset, 0x1000u);
    // The whole region is erased, not just the 70 bytes about to be written.
    EXPECT_EQ(erase.first().len, 0x1000);

    const auto writes = ofCommand(0x103);
    ASSERT_EQ(writes.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(writes.at(i).offset, 0x1000u + 0x20 * i);
        // Writes go out in full packets of 32, unlike the reads: 70 bytes take three packets, or
        // 0x60 bytes, and the total counts from zero, 0x1000 + 0x60.
        EXPECT_EQ(writes.at(i).totalLen, 0x1060u);
        EXPECT_EQ(writes.at(i).len, 32);
    }
    QByteArray expected;
    for (const RecordContent &s : steps(7))
        expected.append(s.toBytes());
    // Only the first 70 bytes are compared, since the third packet also carries 26 bytes past the
    // last step.
    EXPECT_EQ(plinket->macroRegion(2, 1).left(70), expected);
    // The device now holds the three-entry table of slot 2.
    const QByteArray staged = plinket->staged().mid(1676 + 2 * 216, 8 + 3 * 52);
    // Byte 4 of the table's header is the number of entries: the two already bound and the new
    // one.
    EXPECT_EQ(quint8(staged.at(4)), 3);
}

// An operation asked on the third slot in X-input mode, then the carousel
// turned to a controller on the first slot in Switch mode before its erase
// goes: the erase names the slot and platform it was asked on, as its
// steps do, so it clears the region the steps then fill; the same region
// of the slot shown keeps its macro.
TEST_F(PlinketMacroTransferTest, AnEraseNamesTheSlotAndPlatformItsOperationWasAskedOn)
{
    using Target = ControllerMacroLayout::Target;
    // Both operations erase a region before filling it. Each is wrapped to report a plain bool, so
    // one loop can check them.
    const struct {
        const char *what;
        std::function<void(ControllerMacroTransfer &, std::function<void(bool)>)> run;
    } cases[] = {
        {"a macro written",
         [](ControllerMacroTransfer &t, std::function<void(bool)> done) {
             t.writeMacro(record("New", 0, 0, 0), steps(7), true, {record("One", 0x0000, 3)}, 0x1000, false, false,
                          [done](const auto &r) { done(r.has_value()); });
         }},
        {"a macro's steps put back",
         [](ControllerMacroTransfer &t, std::function<void(bool)> done) {
             t.restoreSteps(0x1000, steps(7), [done](const auto &r) { done(r.has_value()); });
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The fixture is rebuilt by hand for a fresh device per case, as exactly one erase is
        // expected below. The framework's own TearDown then ends the last one.
        TearDown();
        SetUp();
        // Both slots' second regions hold a macro of their own.
        const QByteArray kept = QByteArray(70, '\x21').leftJustified(0x1000, '\xFF');
        // The two slots get different filler, 0x42 and 0x21, so it is clear which one a stray
        // erase or write has hit.
        plinket->setMacroRegion(2, 1, QByteArray(70, '\x42').leftJustified(0x1000, '\xFF'));
        plinket->setMacroRegion(0, 1, kept);
        // The target is fixed first and the shared slot and platform are changed afterwards. An
        // erase built from the shared state would name Switch mode and slot 0 and fail the
        // cmdParams check.
        transfer->setTarget(Target{DeviceType::S_Plinket, GamepadMode::xinputMode, 2});
        GamepadManager::shared().currentSlot = ConfigSlotState::configSlot1;
        GamepadManager::shared().currentPlatform = GamepadMode::switchMode;
        std::optional<bool> ok;
        c.run(*transfer, [&ok](bool r) { ok = r; });
        settle();
        // This also fails when the callback never ran, because an empty optional is not equal to
        // true.
        EXPECT_EQ(ok, true);
        const auto erase = ofCommand(0x104);
        ASSERT_EQ(erase.size(), 1);
        EXPECT_EQ(erase.first().cmdParams, quint16(quint16(GamepadMode::xinputMode) << 8 | 2));
        QByteArray written;
        for (const RecordContent &s : steps(7))
            written.append(s.toBytes());
        EXPECT_EQ(plinket->macroRegion(2, 1).left(70), written);
        EXPECT_EQ(plinket->macroRegion(0, 1), kept) << "the slot shown lost its macro";
    }
}

TEST_F(PlinketMacroTransferTest, AFullTableOrBadSlotIsRefusedBeforeAnythingIsSent)
{
    const QList<RecordMacroContent> full{record("A", 0, 1), record("B", 0x1000, 1), record("C", 0x2000, 1),
                                         record("D", 0x3000, 1)};
    struct Case {
        const char *what;
        int slot;
        QList<RecordMacroContent> table;
        int stepCount;
    };
    // The last case is one step over the room in a region: 409 x 10 = 4090 bytes fit in 4096, 410
    // x 10 = 4100 do not.
    const Case cases[] = {
        {"four macros bound", 0, full, 3},
        {"slot outside 0-2", 3, {}, 3},
        {"more than 409 steps", 0, {}, 410},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        GamepadManager::shared().currentSlot = ConfigSlotState(c.slot);
        std::optional<ControllerMacroTransfer::WriteOutcome> outcome;
        transfer->writeMacro(record("E", 0, 0, 0), steps(c.stepCount), true, c.table, 0x2000, false, false,
                             [&outcome](const auto &r) { outcome = r; });
        settle();
        ASSERT_TRUE(outcome);
        EXPECT_FALSE(*outcome);
        // The device is not reset between cases, so this also holds for the cases before.
        EXPECT_TRUE(plinket->requests().isEmpty());
    }
}

TEST_F(PlinketMacroTransferTest, AStepWriteThatIsNeverAnsweredFailsTheMacro)
{
    // Table (4 chunks) and erase are answered, then the device falls silent.
    plinket->setAnswerLimit(5);
    std::optional<ControllerMacroTransfer::WriteOutcome> outcome;
    transfer->writeMacro(record("New", 0, 0, 0), steps(7), true, {}, 0x1000, false, false,
                         [&outcome](const auto &r) { outcome = r; });
    settle();
    // The operation has to end by itself without the missing answer, otherwise the outcome would
    // still be empty here.
    ASSERT_TRUE(outcome);
    ASSERT_FALSE(*outcome);
    // The manager's completion handler must be gone after the failure too, so that nothing of the
    // ended write waits there.
    EXPECT_FALSE(manager->handlerGamepadPlinketWriteMacroComplete);
}

// Two transfers over the one controller, the second asked for while the
// first still waits (the mapping tab's macro read and the profile's
// configuration read, say): each ends once, with its own answer or its own
// refusal, and neither leaves an answer slot behind.
TEST_F(PlinketMacroTransferTest, TwoTransfersAtOnceEachEndOnceWithTheirOwnAnswer)
{
    using Fault = EmulatedDevice::RequestFault;
    struct Case {
        const char *what;
        quint32 kind = 0; // the request that meets `fault` (0: none)
        Fault fault = Fault::Refuse;
        int lateMs = 0;
        bool macroRead = true; // whether each read ends with its data
        bool configRead = true;
    };
    // 0x102 is the macro's step read and 0x002 the configuration read. A fault on one must leave
    // the other's result alone, and an answer 300 ms late still counts as a success.
    const Case cases[] = {
        {"both answered"},
        {"the macro read answered late", 0x102, Fault::Late, 300},
        {"the macro read refused", 0x102, Fault::Refuse, 0, false, true},
        {"the configuration read refused", 0x002, Fault::Refuse, 0, true, false},
        {"the configuration read answered late", 0x002, Fault::Late, 300},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        QByteArray region;
        for (const RecordContent &s : steps(7))
            region.append(s.toBytes());
        region.resize(0x1000, '\xFF');
        plinket->setMacroRegion(0, 1, region);
        if (c.kind)
            plinket->failRequests(c.kind, 1, c.fault, c.lateMs);
        PlinketConfigManager config(hub);
        config.transfer().link()->address(hub->connectedGamepadDevice);
        // Lists rather than optionals, so a callback that runs twice is counted instead of
        // overwriting its first result.
        QList<ControllerMacroTransfer::StepsResult> macroEnds;
        QList<ChunkedTransfer::ReadResult> configEnds;
        // Both reads are started before settle() runs, which makes them overlap.
        transfer->readSteps(record("M", 0x1000, 7), [&macroEnds](const auto &r) { macroEnds.append(r); });
        config.readConfig([&configEnds](const ChunkedTransfer::ReadResult &r) { configEnds.append(r); });
        settle();

        ASSERT_EQ(macroEnds.size(), 1);
        ASSERT_EQ(configEnds.size(), 1);
        EXPECT_EQ(bool(macroEnds.first()), c.macroRead);
        EXPECT_EQ(bool(configEnds.first()), c.configRead);
        if (macroEnds.first())
            EXPECT_EQ(*macroEnds.first(), steps(7));
        else
            EXPECT_EQ(macroEnds.first().error(), GamepadTransferLink::errorAnswerText());
        if (configEnds.first())
            EXPECT_EQ(*configEnds.first(), plinket->block());
        else
            EXPECT_EQ(configEnds.first().error(), GamepadTransferLink::errorAnswerText());
        // All three handler slots must be empty whichever way the reads ended; one left set could
        // take an answer meant for a later request.
        EXPECT_FALSE(manager->handlerReadData);
        EXPECT_FALSE(manager->handlerGamepadPlinketReadMacroComplete);
        EXPECT_FALSE(manager->handlerErrorAnswer);
    }
}

} // namespace
