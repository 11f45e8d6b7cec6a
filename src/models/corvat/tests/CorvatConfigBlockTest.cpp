/*
 * Checks how a Corvat controller's 1592-byte configuration block is read, parsed and written,
 * against an emulated controller in virtual time. A test starts a read, lets the scheduler run,
 * and receives the outcome through a callback that counts its calls, so a missing or repeated
 * completion shows as well as a wrong result. The requests the controller recorded are then
 * compared with the expected offsets, lengths and totals. Faults are placed by answer number, so
 * the answer count is reset once earlier reads have used it. The closing part sends malformed
 * requests to a separately made emulator and expects errors and unchanged state.
 */
#include "gamepad/ControllerFixture.h"

#include "models/corvat/CorvatConfigManager.h"

#include "gamepad/ControllerFieldWriter.h"
#include "gamepad/GamepadTransferLink.h"


namespace {

// The result starts as an error, so a callback that never comes cannot pass for a success. The
// call count tells that case from a reported failure, which is why tests check it first.
struct ReadOutcome {
    int calls = 0;
    ChunkedTransfer::ReadResult result = std::unexpected(QString());
};

struct SlotOutcome {
    int calls = 0;
    CorvatConfigManager::SlotResult result = std::unexpected(QString());
};

// One emulated controller holding a Corvat block, the hub's connected
// Corvat controller.
class CorvatConfigBlockTest : public ControllerFixture
{
protected:
    void SetUp() override
    {
        ControllerFixture::SetUp();
        KDeviceManager::shared().connectedDevice = DeviceType::Corvat;
        block = randomBlock(1592, 17);
        controller->setBlock(block);
        controller->acceptsFieldTotals = true;
        manager = std::make_unique<CorvatConfigManager>();
        // Its reads are asked of the controller shown.
        manager->transfer().link()->address(hub->connectedGamepadDevice);
    }
    void TearDown() override
    {
        manager.reset();
        // The slot lives in a shared object that outlives the test. The field write test moves it
        // to slot 3, so it is put back here for the tests that follow.
        GamepadManager::shared().currentSlot = ConfigSlotState::configSlot1;
        ControllerFixture::TearDown();
    }

    void startRead(ReadOutcome &out)
    {
        // The callback holds a reference to the caller's outcome, which must stay alive until the
        // read has completed or the scheduler has run idle.
        manager->readConfig([&out](const ChunkedTransfer::ReadResult &r) {
            ++out.calls;
            out.result = r;
        });
    }
    ReadOutcome read()
    {
        ReadOutcome out;
        startRead(out);
        // The read completes inside this call: requests, answers and time limits all run on
        // virtual time. Only then may the local outcome be copied out.
        scheduler.runUntilIdle();
        return out;
    }
    void startSlotRead(SlotOutcome &out)
    {
        manager->readCurrentSlot([&out](const CorvatConfigManager::SlotResult &r) {
            ++out.calls;
            out.result = r;
        });
    }

    QByteArray block;
    std::unique_ptr<CorvatConfigManager> manager;
};

TEST_F(CorvatConfigBlockTest, AWholeReadIs36RequestsAndParsesBackToTheSameBytes)
{
    for (GamepadMode platform : {GamepadMode::switchMode, GamepadMode::xinputMode}) {
        SCOPED_TRACE(int(platform));
        // The controller keeps recording across both platforms, so the list is emptied to make the
        // count of 36 apply to one read.
        controller->clearRequests();
        GamepadManager::shared().currentPlatform = platform;
        const ReadOutcome out = read();
        ASSERT_EQ(out.calls, 1);
        ASSERT_TRUE(out.result.has_value()) << out.result.error().toStdString();
        EXPECT_EQ(*out.result, block);

        const auto requests = controller->requests();
        ASSERT_EQ(requests.size(), 36);
        for (int i = 0; i < 36; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(requests[i].cmd, 2);
            // The platform travels in the command parameters of each request, while the offsets
            // and lengths stay the same for both platforms.
            EXPECT_EQ(requests[i].cmdParams, quint16(platform));
            EXPECT_EQ(requests[i].offset, quint32(i * 45));
            // 35 requests of 45 bytes cover 1575 bytes, and the last one asks for the remaining
            // 17: 1575 + 17 = 1592.
            EXPECT_EQ(requests[i].len, i < 35 ? 45 : 17);
            EXPECT_EQ(requests[i].totalLen, 1592u);
            EXPECT_TRUE(requests[i].crcOk);
        }
        EXPECT_EQ(requests.last().offset, 1575u);

        // Random bytes parsed and written out again must match exactly, so a field that is
        // dropped, moved or normalised by the model would show up here.
        const auto model = CorvatConfigManager::parseConfig(*out.result);
        ASSERT_TRUE(model.has_value()) << model.error().toStdString();
        EXPECT_EQ(model->toBytes(), block);
    }
}

TEST_F(CorvatConfigBlockTest, FieldOffsetsFollowTheBlockLayout)
{
    struct Row {
        ConfigBlockField field;
        quint32 base;
        quint32 stride; // 0: one place for every slot
    };
    // The areas follow one another without gaps, three entries to a slotted area: rumble
    // parameters start at 116 and take 3 * 12 bytes, so the stick parameters start at 152. The two
    // macro fields name the same place. The field for the whole block yields 1592, its length, not
    // its start.
    const QList<Row> rows{
        {ConfigBlockField::flag, 0, 0},
        {ConfigBlockField::crcValue, 12, 0},
        {ConfigBlockField::gamepadMode, 16, 0},
        {ConfigBlockField::curSlot, 18, 0},
        {ConfigBlockField::configFileName, 20, 32},
        {ConfigBlockField::rumbleParamsRecord, 116, 12},
        {ConfigBlockField::joyParamsRecord, 152, 8},
        {ConfigBlockField::triggerParamsRecord, 176, 8},
        {ConfigBlockField::joyTriggerSpecialFeature, 200, 8},
        {ConfigBlockField::mapKeyRecord, 224, 92},
        {ConfigBlockField::macroFun, 500, 216},
        {ConfigBlockField::recordMacroFunRecord, 500, 216},
        {ConfigBlockField::xinputRumbleParamsRecord, 1148, 8},
        {ConfigBlockField::sixaxis, 1172, 12},
        {ConfigBlockField::dynamic, 1208, 12},
        {ConfigBlockField::hotwheel, 1244, 16},
        {ConfigBlockField::single, 1292, 100},
        {ConfigBlockField::all, 1592, 0},
    };
    for (const Row &r : rows) {
        // Slots count from 0 here. A row with stride 0 must give the same offset for all three
        // slots.
        for (int slot = 0; slot < 3; ++slot)
            EXPECT_EQ(CorvatConfigManager::fieldOffset(r.field, slot), r.base + r.stride * quint32(slot))
                << "field " << int(r.field) << " slot " << slot;
        // A slot outside 0 to 2 has no offset, even for a field that does not depend on the slot.
        EXPECT_EQ(CorvatConfigManager::fieldOffset(r.field, 3), std::nullopt) << int(r.field);
        EXPECT_EQ(CorvatConfigManager::fieldOffset(r.field, -1), std::nullopt) << int(r.field);
    }
    // The expected values are written out here, independent of the table's arithmetic: 500 + 2 *
    // 216 = 932, and below 1292 + 2 * 100 = 1492.
    EXPECT_EQ(CorvatConfigManager::fieldOffset(ConfigBlockField::recordMacroFunRecord, 2), 932u);
    EXPECT_EQ(CorvatConfigManager::fieldOffset(ConfigBlockField::xinputRumbleParamsRecord, 0), 1148u);
    EXPECT_EQ(CorvatConfigManager::fieldOffset(ConfigBlockField::single, 2), 1492u);
}

TEST_F(CorvatConfigBlockTest, ParsingTakesTheFirst1592BytesAndRefusesFewer)
{
    struct Case {
        qsizetype size;
        bool parses;
    };
    // 1591 is one byte short and must be refused; 1600 has eight bytes too many, which are
    // ignored.
    for (const Case c : {Case{0, false}, Case{1591, false}, Case{1592, true}, Case{1600, true}}) {
        SCOPED_TRACE(c.size);
        const QByteArray bytes = randomBlock(c.size, 23);
        const auto model = CorvatConfigManager::parseConfig(bytes);
        // This has to stop the test on a mismatch, because the lines below read the model without
        // asking again whether there is one.
        ASSERT_EQ(model.has_value(), c.parses);
        if (!c.parses)
            continue;
        EXPECT_EQ(model->toBytes(), bytes.first(1592));
        // The macro bind records come from bytes 500 to 1147.
        ASSERT_EQ(model->recordMacroFun.size(), 3);
        for (int s = 0; s < 3; ++s)
            EXPECT_EQ(model->recordMacroFun[s].toBytes(), bytes.mid(500 + 216 * s, 216)) << s;
    }
}

TEST_F(CorvatConfigBlockTest, TheCurrentSlotIsReadAloneInOneRequest)
{
    struct Case {
        GamepadMode platform;
        quint16 slot;
    };
    for (const Case c : {Case{GamepadMode::switchMode, 2}, Case{GamepadMode::xinputMode, 0},
                         Case{GamepadMode::dinputMode, 1}}) {
        SCOPED_TRACE(int(c.platform));
        QByteArray b = block;
        // The slot is a 16-bit value with its low byte first, at offset 18. Both bytes are set
        // because the random block could hold anything in the high one.
        b[18] = char(c.slot);
        b[19] = 0;
        controller->setBlock(b);
        controller->clearRequests();
        GamepadManager::shared().currentPlatform = c.platform;
        SlotOutcome out;
        startSlotRead(out);
        scheduler.runUntilIdle();
        ASSERT_EQ(out.calls, 1);
        ASSERT_TRUE(out.result.has_value()) << out.result.error().toStdString();
        EXPECT_EQ(*out.result, c.slot);

        const auto requests = controller->requests();
        ASSERT_EQ(requests.size(), 1);
        EXPECT_EQ(requests[0].cmd, 2);
        EXPECT_EQ(requests[0].cmdParams, quint16(c.platform));
        EXPECT_EQ(requests[0].len, 2);
        // The total is the 2 bytes of the slot and not the 1592 of the block, which sets this
        // request apart from a piece of a whole read.
        EXPECT_EQ(requests[0].totalLen, 2u);
        EXPECT_EQ(requests[0].offset, 18u);
        EXPECT_TRUE(requests[0].crcOk);
        // Compares the 16 header bytes as they were sent, from the third byte of the report on:
        // command, platform, length 2, checksum, total 2 and offset 0x12, which is 18. The two
        // checksum bytes are copied from the report itself, since the line above has already
        // checked them.
        EXPECT_EQ(controller->outputReports().last().mid(2, 16),
                  hexBytes("02 00") + QByteArray(1, char(c.platform)) + hexBytes("00 02 00")
                      + controller->outputReports().last().mid(8, 2) + hexBytes("02 00 00 00 12 00 00 00"));
    }
}

// A read whose answer does not carry exactly the bytes asked for fails
// (shorter, or longer: both would shift the rest of the block), and the
// next read starts again from the beginning with a fresh buffer.
TEST_F(CorvatConfigBlockTest, AnAnswerOfTheWrongLengthFailsTheReadAndTheNextStartsAtZero)
{
    struct Case {
        const char *what;
        int request;
        int bytes;
    };
    // Requests count from 1. The third normally brings 45 bytes, so 44 and 46 miss by one either
    // way; the 36th brings 17, so 16 and 18 do.
    for (const Case c : {Case{"short", 3, 44}, Case{"long", 3, 46}, Case{"empty", 1, 0}, Case{"last short", 36, 16},
                         Case{"last long", 36, 18}}) {
        SCOPED_TRACE(c.what);
        controller->clearRequests();
        // The request number in the table refers to this read, so the answers given to the reads
        // before it must not count.
        controller->resetAnswerCount();
        controller->setAnswerLength(c.request, c.bytes);
        const ReadOutcome bad = read();
        ASSERT_EQ(bad.calls, 1);
        ASSERT_FALSE(bad.result.has_value());
        EXPECT_EQ(bad.result.error(), ChunkedTransfer::shortReplyText());
        // The read stops at the bad answer: with the third one wrong, three requests were sent and
        // no fourth.
        EXPECT_EQ(controller->requests().size(), c.request);

        // No answer has the number -1, so the next read gets its normal lengths.
        controller->setAnswerLength(-1, 0);
        controller->clearRequests();
        const ReadOutcome good = read();
        ASSERT_EQ(good.calls, 1);
        ASSERT_TRUE(good.result.has_value());
        EXPECT_EQ(*good.result, block);
        EXPECT_EQ(controller->requests().first().offset, 0u);
    }
}

TEST_F(CorvatConfigBlockTest, ASlotAnswerOfTheWrongLengthFailsTheSlotRead)
{
    // The slot is 2 bytes long. An empty answer, half of it and one byte too many must all fail,
    // rather than give a slot made from part of the data.
    for (int bytes : {0, 1, 3}) {
        SCOPED_TRACE(bytes);
        controller->resetAnswerCount();
        controller->setAnswerLength(1, bytes);
        SlotOutcome out;
        startSlotRead(out);
        scheduler.runUntilIdle();
        ASSERT_EQ(out.calls, 1);
        ASSERT_FALSE(out.result.has_value());
        EXPECT_EQ(out.result.error(), ChunkedTransfer::shortReplyText());
    }
}

// A silent controller ends the read once, with a failure; a read that
// stopped halfway is not resumed: the next read starts at offset 0.
TEST_F(CorvatConfigBlockTest, SilenceEndsTheReadOnceAndTheNextStartsAfresh)
{
    // Ten requests are answered and the next gets silence, which leaves the read stopped in the
    // middle of the block.
    controller->setAnswerLimit(10);
    ReadOutcome bad = read();
    ASSERT_EQ(bad.calls, 1);
    ASSERT_FALSE(bad.result.has_value());
    EXPECT_EQ(bad.result.error(), GamepadTransferLink::noAnswerText());

    controller->setAnswerLimit(-1);
    controller->clearRequests();
    const ReadOutcome good = read();
    ASSERT_TRUE(good.result.has_value());
    EXPECT_EQ(*good.result, block);
    // A full set of 36 requests shows that nothing of the ten pieces already received was kept.
    EXPECT_EQ(controller->requests().size(), 36);
    EXPECT_EQ(controller->requests().first().offset, 0u);

    // The same for the slot read.
    controller->resetAnswerCount();
    // With no answers at all, the single request of the slot read goes unanswered.
    controller->setAnswerLimit(0);
    SlotOutcome slot;
    startSlotRead(slot);
    scheduler.runUntilIdle();
    ASSERT_EQ(slot.calls, 1);
    EXPECT_FALSE(slot.result.has_value());
}

// An error answer or the controller's removal ends a read once, with the
// reason; nothing is asked after it.
TEST_F(CorvatConfigBlockTest, AFaultEndsTheReadOnce)
{
    struct Case {
        const char *what;
        std::function<void(EmulatedConfigController &)> fault;
        QString error;
    };
    // The removal stands last because the controller is not plugged in again; the error answer is
    // taken back at the end of its round.
    const QList<Case> cases{
        {"error answer", [](EmulatedConfigController &d) { d.setErrorAnswer(7); },
         GamepadTransferLink::errorAnswerText()},
        {"removed", [](EmulatedConfigController &d) { d.unplugAfterWrites(7); }, GamepadTransferLink::deviceLostText()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        controller->clearRequests();
        controller->resetAnswerCount();
        c.fault(*controller);
        const ReadOutcome out = read();
        ASSERT_EQ(out.calls, 1);
        ASSERT_FALSE(out.result.has_value());
        EXPECT_EQ(out.result.error(), c.error);
        // Nothing may be sent after the fault at the seventh request, so more than seven would
        // mean the read went on.
        EXPECT_LE(controller->requests().size(), 7);
        // A manager that still counted itself as reading would refuse later reads as busy.
        EXPECT_FALSE(manager->isReading());
        controller->setErrorAnswer(-1);
    }
}

// One read at a time: a slot read asked for while the block is read (or
// the other way round) is refused and leaves the running read alone.
TEST_F(CorvatConfigBlockTest, OneReadAtATime)
{
    // The delay keeps the 36-request read running while the other reads are asked for below.
    controller->setLatency(2);
    ReadOutcome blockRead;
    startRead(blockRead);
    scheduler.advance(5);
    SlotOutcome refused;
    startSlotRead(refused);
    // The refusal arrives during the call itself, before the scheduler runs again.
    ASSERT_EQ(refused.calls, 1);
    ASSERT_FALSE(refused.result.has_value());
    EXPECT_EQ(refused.result.error(), ChunkedTransfer::busyText());
    ReadOutcome second;
    startRead(second);
    ASSERT_EQ(second.calls, 1);
    EXPECT_EQ(second.result.error(), ChunkedTransfer::busyText());
    scheduler.runUntilIdle();
    ASSERT_EQ(blockRead.calls, 1);
    // The refused reads must not have touched the buffer or the callback of the first one, which
    // still delivers the whole block.
    ASSERT_TRUE(blockRead.result.has_value());
    EXPECT_EQ(*blockRead.result, block);

    SlotOutcome slot;
    startSlotRead(slot);
    ReadOutcome afterSlot;
    startRead(afterSlot);
    ASSERT_EQ(afterSlot.calls, 1);
    EXPECT_EQ(afterSlot.result.error(), ChunkedTransfer::busyText());
    scheduler.runUntilIdle();
    ASSERT_EQ(slot.calls, 1);
    ASSERT_TRUE(slot.result.has_value());
    // The two slot bytes of the random block are joined low byte first: 05 01 would give 261.
    EXPECT_EQ(*slot.result, quint16(quint8(block[18]) | quint8(block[19]) << 8));
}

TEST_F(CorvatConfigBlockTest, WithoutAControllerAReadFailsAtOnce)
{
    hub->connectedGamepadDevice.reset();
    const ReadOutcome out = read();
    ASSERT_EQ(out.calls, 1);
    EXPECT_FALSE(out.result.has_value());
    SlotOutcome slot;
    startSlotRead(slot);
    scheduler.runUntilIdle();
    ASSERT_EQ(slot.calls, 1);
    EXPECT_FALSE(slot.result.has_value());
}

// The emulated controller answers only the slot read the controller
// knows: a 2-byte total anywhere but the current slot gets the error
// answer.
TEST_F(CorvatConfigBlockTest, TheEmulatorAnswersATwoByteReadOnlyAtTheCurrentSlot)
{
    struct Case {
        quint32 offset;
        quint16 len;
        bool answered;
    };
    // Offsets 16 and 20 are the fields on either side of the slot. The last case has the right
    // place and total but asks for 1 byte.
    for (const Case c : {Case{18, 2, true}, Case{0, 2, false}, Case{16, 2, false}, Case{20, 2, false},
                         Case{18, 1, false}}) {
        SCOPED_TRACE(c.offset);
        // The manager only asks for the right place, so each case builds its own transfer. The
        // link is declared first and so outlives the transfer that points to it.
        GamepadTransferLink link(hub.get());
        link.address(hub->connectedGamepadDevice);
        ChunkedTransfer transfer;
        transfer.setLink(&link);
        ChunkedTransferFraming f = controllerConfigFraming(GamepadMode::switchMode);
        // Replaces the normal request builder and ignores its arguments, so the header carries
        // exactly the values of the case.
        f.readRequest = [c](quint32, quint16, quint32) {
            GamepadHeader h;
            h.cmd = 2;
            h.len = c.len;
            h.totalLen = 2;
            h.offset = c.offset;
            // Computed last, when the other fields are set, so that the request is refused for its
            // place or length and not for a bad checksum.
            h.crc16 = h.headerCrc();
            return h.toBytes();
        };
        transfer.setFraming(f);
        int calls = 0;
        ChunkedTransfer::ReadResult result;
        transfer.read(c.len, [&](const ChunkedTransfer::ReadResult &r) {
            ++calls;
            result = r;
        });
        scheduler.runUntilIdle();
        ASSERT_EQ(calls, 1);
        ASSERT_EQ(result.has_value(), c.answered);
        if (c.answered)
            EXPECT_EQ(*result, block.mid(18, 2));
        else
            EXPECT_EQ(result.error(), GamepadTransferLink::errorAnswerText());
    }
}

// A field written through the shared field writer lands in the slot's
// entry of the Corvat block: the field's length as the total.
TEST_F(CorvatConfigBlockTest, AFieldWriteLandsInTheSlotsEntry)
{
    // Slot 3 has index 2, which puts its entry at 1292 + 2 * 100 = 1492.
    GamepadManager::shared().currentSlot = ConfigSlotState::configSlot3;
    const QByteArray single = randomBlock(100, 29);
    ControllerFieldWriter writer;
    writer.transfer().link()->address(hub->connectedGamepadDevice);
    int calls = 0;
    ChunkedTransfer::WriteResult result;
    // The writer is given a function from slot to offset, so it takes the slot itself from the
    // shared setting and needs no knowledge of the Corvat layout.
    writer.write(
        single, [](int slot) { return CorvatConfigManager::fieldOffset(ConfigBlockField::single, slot); }, std::nullopt,
        [&](const ChunkedTransfer::WriteResult &r) {
            ++calls;
            result = r;
        });
    scheduler.runUntilIdle();
    ASSERT_EQ(calls, 1);
    ASSERT_TRUE(result.has_value()) << result.error().toStdString();
    const auto requests = controller->requests();
    // 100 bytes go out as 45, 45 and 10, at offsets 1492, 1537 and 1582.
    ASSERT_EQ(requests.size(), 3);
    EXPECT_EQ(requests[0].offset, 1492u);
    EXPECT_EQ(requests[2].offset, 1582u);
    for (const auto &r : requests)
        EXPECT_EQ(r.totalLen, 100u);
    // The whole block is compared, so a write that spilled into a neighbouring entry would fail
    // too.
    QByteArray expected = block;
    expected.replace(1492, 100, single);
    EXPECT_EQ(controller->staged(), expected);
}

} // namespace

#include "models/corvat/emulator/EmulatedCorvat.h"
#include "emulator/DeviceEmulators.h"
#include "support/EmulatorRefusals.h"

namespace {

// Needs only the scheduler: the emulator is made directly and gets its requests without a hub or a
// manager.
class EmulatedCorvatRefusals : public VirtualTimeTest
{
};

// Besides the shared refusals: a field is written in place with its own
// length as the total, so a piece longer than its total is refused, and a
// light mode past 6 does not exist.
TEST_F(EmulatedCorvatRefusals, EachRefusalIsAnErrorAndChangesNothing)
{
    auto made = DeviceEmulators::make(QStringLiteral("corvat"));
    // The cast pointer does not own the emulator; it is valid as long as the pointer above holds
    // it.
    auto *corvat = qobject_cast<EmulatedCorvat *>(made.get());
    ASSERT_TRUE(corvat);
    const int mode = corvat->lightMode();
    QList<Refusal> refusals = configRefusals(EmulatedCorvat::blockSize, 2348);
    // 20 bytes are sent under a total of 10.
    refusals.append({"a piece longer than the total it names", ConfigRequests::write(QByteArray(20, '\1'), 10, 100)});
    refusals.append({"a light mode that does not exist", ConfigRequests::request(0x40, 9, 1, 0, 0, 0)});
    expectConfigRefusals(scheduler, corvat, refusals);
    // Compared with the mode taken before the requests, since an error answer alone would not show
    // that the state was left as it was.
    EXPECT_EQ(corvat->lightMode(), mode);
}

} // namespace
