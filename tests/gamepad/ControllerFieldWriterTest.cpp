/*
 * Drives ControllerFieldWriter against the emulated controller and checks the requests that
 * arrive, the bytes staged and the one result reported. A test sets platform and slot in the
 * shared GamepadManager, start() addresses the writer's link and begins the write, and running the
 * scheduler lets pieces and answers pass until the callback fills an Outcome. Writer and Outcome
 * are locals of the test, so the scheduler has to be drained before they go out of scope.
 */
#include "ControllerFixture.h"

#include "gamepad/ControllerFieldWriter.h"
#include "gamepad/GamepadTransferLink.h"

#include <gtest/gtest.h>

namespace {

// The calls are counted apart from the result, because the result alone would hide a callback that
// ran twice.
struct Outcome {
    int calls = 0;
    ChunkedTransfer::WriteResult result;
};

class ControllerFieldWriterTest : public ControllerFixture
{
protected:
    // The slot lives in a singleton and the base TearDown resets only the platform, so without
    // this the next test would start in the slot left here.
    void TearDown() override
    {
        GamepadManager::shared().currentSlot = ConfigSlotState::configSlot1;
        ControllerFixture::TearDown();
    }

    // Starts a write; the outcome fills as the emulated controller answers.
    void start(ControllerFieldWriter &writer, const QByteArray &bytes, ControllerFieldWriter::FieldOffset offset,
               std::optional<quint32> totalLen, Outcome &out)
    {
        // Asked of the controller shown.
        writer.transfer().link()->address(hub->connectedGamepadDevice);
        // The callback writes through a reference, so the Outcome must outlive the write. It can
        // run before write() returns, as it does for an empty field or a busy writer.
        writer.write(bytes, offset, totalLen, [&out](const ChunkedTransfer::WriteResult &r) {
            ++out.calls;
            out.result = r;
        });
    }

    // Offset rule for a field that lies once per slot, with slots counted from 0: at(1292, 100)
    // gives 1292, 1392 and 1492.
    static ControllerFieldWriter::FieldOffset at(quint32 base, quint32 stride)
    {
        return [base, stride](int slot) -> std::optional<quint32> { return base + stride * quint32(slot); };
    }
};

// The pieces of one field: (platform << 8) | slot, crc 0, the model's
// totalLen, the field's offset for the slot plus the bytes done.
TEST_F(ControllerFieldWriterTest, PiecesCarryTheSlotTheOffsetAndTheTotal)
{
    // The 100-byte field in slot 3 shows the sums: the slot goes out as 2, the field starts at
    // 1292 + 2 * 100 = 1492, and pieces of 45, 45 and 10 bytes go to 1492, 1537 and 1582.
    struct Case {
        const char *what;
        GamepadMode platform;
        ConfigSlotState slot;
        int size;
        quint32 base, stride;
        // Without a value the field's own length is sent as the total; with one, that number is
        // sent even for a 12-byte field.
        std::optional<quint32> totalLen;
        quint16 cmdParams;
        QList<quint32> offsets;
        QList<quint16> lens;
        quint32 wireTotal;
    };
    const QList<Case> cases{
        {"100-byte field, total its own length", GamepadMode::switchMode, ConfigSlotState::configSlot1, 100, 1292, 100,
         std::nullopt, 0x0000, {1292, 1337, 1382}, {45, 45, 10}, 100},
        {"same field in slot 3 on X-input", GamepadMode::xinputMode, ConfigSlotState::configSlot3, 100, 1292, 100,
         std::nullopt, 0x0302, {1492, 1537, 1582}, {45, 45, 10}, 100},
        {"12-byte field, total the whole block", GamepadMode::xinputMode, ConfigSlotState::configSlot2, 12, 2348, 12,
         2768u, 0x0301, {2360}, {12}, 2768},
        {"exactly one piece", GamepadMode::dinputMode, ConfigSlotState::configSlot1, 45, 20, 32, std::nullopt, 0x0100,
         {20}, {45}, 45},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        controller->setBlock(QByteArray(2768, '\0'));
        // Most totals here are the field's length, 100 or 45, and not the block's 2768, so the
        // emulator is told to take them.
        controller->acceptsFieldTotals = true;
        controller->clearRequests();
        GamepadManager::shared().currentPlatform = c.platform;
        GamepadManager::shared().currentSlot = c.slot;
        // The seed comes from size and base, so a failing case repeats with the same bytes.
        const QByteArray bytes = randomBlock(c.size, quint32(c.size) + c.base);

        ControllerFieldWriter writer;
        Outcome out;
        start(writer, bytes, at(c.base, c.stride), c.totalLen, out);
        scheduler.runUntilIdle();

        ASSERT_EQ(out.calls, 1);
        ASSERT_TRUE(out.result.has_value()) << out.result.error().toStdString();
        const auto requests = controller->requests();
        ASSERT_EQ(requests.size(), c.offsets.size());
        for (int i = 0; i < requests.size(); ++i) {
            EXPECT_EQ(requests[i].cmd, 1);
            EXPECT_EQ(requests[i].cmdParams, c.cmdParams);
            EXPECT_EQ(requests[i].len, c.lens[i]);
            EXPECT_EQ(requests[i].crc, 0);
            EXPECT_EQ(requests[i].totalLen, c.wireTotal);
            EXPECT_EQ(requests[i].offset, c.offsets[i]);
        }
        // The bytes landed at the field's place; no save was sent.
        EXPECT_EQ(controller->staged().mid(c.offsets.first(), c.size), bytes);
        EXPECT_EQ(controller->saveCount(), 0);
        // The hub's write handler is still unset afterwards: the writer leaves nothing registered
        // there.
        EXPECT_FALSE(hub->handlerGamepadLundenWriteConfig);
    }
}

TEST_F(ControllerFieldWriterTest, AnEmptyFieldSucceedsAtOnceAndSendsNothing)
{
    ControllerFieldWriter writer;
    Outcome out;
    start(writer, {}, at(1292, 100), std::nullopt, out);
    // Checked before the scheduler runs, so the success must come from inside write(). The second
    // check, after the run, catches a queued repeat.
    EXPECT_EQ(out.calls, 1);
    EXPECT_TRUE(out.result.has_value());
    scheduler.runUntilIdle();
    EXPECT_EQ(out.calls, 1);
    EXPECT_TRUE(controller->requests().isEmpty());
}

TEST_F(ControllerFieldWriterTest, ASlotOutsideTheThreeIsRefusedBeforeAnythingIsSent)
{
    for (ConfigSlotState slot : {ConfigSlotState::configSlotMax, ConfigSlotState::configSlotScroll,
                                 ConfigSlotState::configSlotAllLedsBlink, ConfigSlotState::configSlotNone}) {
        GamepadManager::shared().currentSlot = slot;
        ControllerFieldWriter writer;
        Outcome out;
        // at() returns an offset for whatever slot number it gets, so the refusal has to come from
        // the writer's own check of the slot.
        start(writer, randomBlock(12, 1), at(1172, 12), std::nullopt, out);
        scheduler.runUntilIdle();
        EXPECT_EQ(out.calls, 1);
        ASSERT_FALSE(out.result.has_value());
        EXPECT_EQ(out.result.error(), ControllerFieldWriter::badSlotText());
    }
    // A model without the field for the slot refuses it the same way.
    GamepadManager::shared().currentSlot = ConfigSlotState::configSlot2;
    ControllerFieldWriter writer;
    Outcome out;
    start(writer, randomBlock(12, 1), [](int) -> std::optional<quint32> { return std::nullopt; }, std::nullopt, out);
    EXPECT_EQ(out.calls, 1);
    EXPECT_FALSE(out.result.has_value());
    EXPECT_TRUE(controller->requests().isEmpty());
}

// A silent controller, an error answer or a removal end the write once, with
// a failure, and nothing more is sent.
TEST_F(ControllerFieldWriterTest, AFailedPieceEndsTheWriteOnce)
{
    struct Case {
        const char *what;
        std::function<void(EmulatedConfigController &)> fault;
        QString error;
        int sent; // pieces that went out (resends not counted)
    };
    // The removal has to stay last, since the loop does not plug the controller in again.
    const QList<Case> cases{
        {"silent from the start", [](EmulatedConfigController &d) { d.setAnswerLimit(0); },
         GamepadTransferLink::noAnswerText(), 1},
        {"silent after the first piece", [](EmulatedConfigController &d) { d.setAnswerLimit(1); },
         GamepadTransferLink::noAnswerText(), 2},
        {"error answer to the second piece", [](EmulatedConfigController &d) { d.setErrorAnswer(2); },
         GamepadTransferLink::errorAnswerText(), 2},
        {"removed on the second piece", [](EmulatedConfigController &d) { d.unplugAfterWrites(2); },
         GamepadTransferLink::deviceLostText(), 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        controller->setBlock(QByteArray(1592, '\0'));
        controller->acceptsFieldTotals = true;
        controller->clearRequests();
        // Faults are set by answer number. Without a fresh count, and -1 to lift the previous
        // case's limits, "the second piece" would be counted from an earlier write.
        controller->resetAnswerCount();
        controller->setAnswerLimit(-1);
        controller->setErrorAnswer(-1);
        c.fault(*controller);
        ControllerFieldWriter writer;
        Outcome out;
        // 100 bytes make three pieces, so a fault on the second leaves a third, at 1382, that must
        // not go out.
        start(writer, randomBlock(100, 5), at(1292, 100), std::nullopt, out);
        scheduler.runUntilIdle();
        EXPECT_EQ(out.calls, 1);
        ASSERT_FALSE(out.result.has_value());
        EXPECT_EQ(out.result.error(), c.error);
        // Resends repeat the piece the controller did not answer; nothing after it.
        QList<quint32> offsets;
        for (const auto &r : controller->requests())
            if (!offsets.contains(r.offset))
                offsets.append(r.offset);
        EXPECT_LE(offsets.size(), c.sent);
        EXPECT_FALSE(writer.isBusy());
        EXPECT_FALSE(hub->handlerGamepadLundenWriteConfig);
        if (!controller->isPlugged())
            break; // the last case: the controller is gone
    }
}

TEST_F(ControllerFieldWriterTest, ASecondWriteWhileOneRunsIsRefused)
{
    controller->setBlock(QByteArray(1592, '\0'));
    controller->acceptsFieldTotals = true;
    // Delayed answers keep the first write under way; nothing runs the scheduler between the two
    // starts.
    controller->setLatency(5);
    ControllerFieldWriter writer;
    Outcome first, second;
    start(writer, randomBlock(100, 6), at(1292, 100), std::nullopt, first);
    start(writer, randomBlock(12, 7), at(1172, 12), std::nullopt, second);
    EXPECT_EQ(second.calls, 1);
    ASSERT_FALSE(second.result.has_value());
    EXPECT_EQ(second.result.error(), ChunkedTransfer::busyText());
    scheduler.runUntilIdle();
    EXPECT_EQ(first.calls, 1);
    EXPECT_TRUE(first.result.has_value());
    // The three requests are the 45, 45 and 10 bytes of the first field. The refused 12-byte write
    // adds none and does not disturb the running one.
    EXPECT_EQ(controller->requests().size(), 3);
}

TEST_F(ControllerFieldWriterTest, TheSlotIsTakenWhenTheWriteStarts)
{
    controller->setBlock(QByteArray(1592, '\0'));
    controller->acceptsFieldTotals = true;
    controller->setLatency(5);
    GamepadManager::shared().currentSlot = ConfigSlotState::configSlot2;
    ControllerFieldWriter writer;
    Outcome out;
    start(writer, randomBlock(100, 8), at(1292, 100), std::nullopt, out);
    // The page moves to another slot while the pieces are on their way.
    GamepadManager::shared().currentSlot = ConfigSlotState::configSlot3;
    scheduler.runUntilIdle();
    ASSERT_TRUE(out.result.has_value());
    // Slot 2 goes out as 1 and its pieces start at 1392, 1437 and 1482. A slot read again for a
    // later piece would show as 2, with an offset past 1491.
    for (const auto &r : controller->requests()) {
        EXPECT_EQ(r.cmdParams & 0xFF, 1);
        EXPECT_GE(r.offset, 1392u);
        EXPECT_LT(r.offset, 1492u);
    }
}

} // namespace
