#include "ControllerFixture.h"

#include "gamepad/GamepadConfigManager.h"
#include "gamepad/GamepadKeyReporting.h"
#include "gamepad/GamepadTransferLink.h"

#include <gtest/gtest.h>

namespace {

struct ReadOutcome {
    int calls = 0;
    ChunkedTransfer::ReadResult result = std::unexpected(QString());
};

struct WriteOutcome {
    int calls = 0;
    ChunkedTransfer::WriteResult result;
    qint64 at = -1;
};

class ConfigTransferTest : public ControllerFixture
{
protected:
    void SetUp() override
    {
        ControllerFixture::SetUp();
        reader = std::make_unique<GamepadConfigManager>();
        addressShown(reader->transfer());
    }
    void TearDown() override
    {
        reader.reset();
        ControllerFixture::TearDown();
    }

    // A caller names the controller as it asks: the one shown then.
    void addressShown(ChunkedTransfer &transfer) { transfer.link()->address(hub->connectedGamepadDevice); }

    ReadOutcome read()
    {
        ReadOutcome out;
        addressShown(reader->transfer());
        reader->readConfig([&out](const ChunkedTransfer::ReadResult &r) {
            ++out.calls;
            out.result = r;
        });
        scheduler.runUntilIdle();
        return out;
    }

    WriteOutcome write(const QByteArray &block, bool save = true)
    {
        WriteOutcome out;
        GamepadWriteConfigManager writer;
        addressShown(writer.transfer());
        writer.write(
            block,
            [&out, this](const ChunkedTransfer::WriteResult &r) {
                ++out.calls;
                out.result = r;
                out.at = scheduler.now();
            },
            save);
        scheduler.runUntilIdle();
        return out;
    }

    std::unique_ptr<GamepadConfigManager> reader;
};

TEST_F(ConfigTransferTest, ReadReturnsTheWholeBlockIn53Requests)
{
    const QByteArray block = randomBlock(2348, 1);
    controller->setBlock(block);

    const ReadOutcome out = read();
    ASSERT_EQ(out.calls, 1);
    ASSERT_TRUE(out.result.has_value()) << out.result.error().toStdString();
    EXPECT_EQ(*out.result, block);

    const auto requests = controller->requests();
    ASSERT_EQ(requests.size(), 53);
    for (int i = 0; i < 53; ++i) {
        EXPECT_EQ(requests[i].cmd, 2);
        EXPECT_EQ(requests[i].offset, quint32(i * 45));
        EXPECT_EQ(requests[i].len, i < 52 ? 45 : 8);
        EXPECT_EQ(requests[i].totalLen, 2348u);
        EXPECT_TRUE(requests[i].crcOk) << "request " << i;
    }
    // The first request as it goes out: report id, packet kind, then the
    // bare header with its own CRC.
    EXPECT_EQ(controller->outputReports().first().mid(0, 18),
              hexBytes("81 04  02 00 00 00 2D 00 C8 B0 2C 09 00 00 00 00 00 00"));
    EXPECT_EQ(controller->outputReports().first().size(), 64);
    // The transfer's handlers are gone once it has ended.
    EXPECT_FALSE(hub->handlerGamepadLundenReadConfig);
    EXPECT_FALSE(hub->handlerErrorInfoReback);
}

TEST_F(ConfigTransferTest, ReadRequestCarriesThePlatformCode)
{
    controller->setBlock(randomBlock(2348, 2));
    GamepadManager::shared().currentPlatform = GamepadMode::none;
    ASSERT_TRUE(read().result.has_value());
    EXPECT_EQ(controller->outputReports().first().mid(4, 2), hexBytes("64 00"));
    EXPECT_EQ(controller->requests().first().cmdParams, 100);
}

TEST_F(ConfigTransferTest, WriteArrivesByteForByteThenOneSave)
{
    controller->setBlock(QByteArray(2768, '\0'));
    const QByteArray block = randomBlock(2768, 3);
    controller->setLatency(1);

    const WriteOutcome out = write(block);
    ASSERT_EQ(out.calls, 1);
    ASSERT_TRUE(out.result.has_value()) << out.result.error().toStdString();
    EXPECT_EQ(controller->block(), block);
    EXPECT_EQ(controller->saveCount(), 1);

    const auto requests = controller->requests();
    ASSERT_EQ(requests.size(), 62 + 1);
    quint32 expectOffset = 0;
    for (int i = 0; i < 62; ++i) {
        EXPECT_EQ(requests[i].cmd, 1);
        EXPECT_EQ(requests[i].cmdParams, 0);
        EXPECT_LE(requests[i].len, 45);
        EXPECT_EQ(requests[i].offset, expectOffset);
        EXPECT_EQ(requests[i].totalLen, 2768u);
        EXPECT_TRUE(requests[i].crcOk) << "piece " << i;
        expectOffset += requests[i].len;
    }
    EXPECT_EQ(requests[61].len, 23);
    EXPECT_EQ(requests.last().cmd, 6);
    // One piece per acknowledgement: with 1 ms answers the 63 requests take
    // 63 ms, never less (no piece goes out before the previous answer).
    EXPECT_EQ(out.at, 63);
    EXPECT_FALSE(hub->handlerGamepadLundenWriteConfig);
    EXPECT_FALSE(hub->handlerCustomSaveDataCmd);
}

TEST_F(ConfigTransferTest, StrayAcknowledgementAfterTheWriteChangesNothing)
{
    controller->setBlock(QByteArray(90, '\0'));
    int calls = 0;
    GamepadWriteConfigManager writer;
    addressShown(writer.transfer());
    writer.write(randomBlock(90, 4), [&calls](const ChunkedTransfer::WriteResult &) { ++calls; });
    scheduler.runUntilIdle();
    ASSERT_EQ(calls, 1);
    const int sent = controller->outputReports().size();

    // A late duplicate of the last acknowledgements.
    controller->reply(EmulatedConfigController::answerReport(4, 1, 90, 45, {}));
    controller->reply(EmulatedConfigController::answerReport(4, 6, 0, 0, {}));
    scheduler.runUntilIdle();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(controller->saveCount(), 1);
    EXPECT_EQ(controller->outputReports().size(), sent);
}

// A write whose last piece is answered only after the write gave it up
// (the controller answers in order: that answer, then its resends', come
// while the next write's first piece is out): they are owed, and neither
// fail nor end the next write, which the controller takes whole.
TEST_F(ConfigTransferTest, AnswersOwedByAWriteGivenUpEndNothingOfTheWriteAfterIt)
{
    using F = EmulatedDevice::RequestFault;
    struct Case {
        const char *name;
        F fault;
    };
    const Case cases[] = {
        {"the piece refused after its time-out", F::Refuse},
        {"the piece taken after its time-out", F::Late},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        controller->setBlock(QByteArray(90, '\0'));
        // The first piece answered at once; the second's first sending
        // answered after the device object's give-up (7 s).
        controller->failRequests(1, 1, F::Late, 0);
        controller->thenFailRequests(1, 1, c.fault, 7500);
        const QByteArray second = randomBlock(90, 12);
        const qint64 start = scheduler.now();
        WriteOutcome first, next;
        GamepadWriteConfigManager firstWriter, nextWriter;
        addressShown(firstWriter.transfer());
        addressShown(nextWriter.transfer());
        firstWriter.write(randomBlock(90, 11), [&](const ChunkedTransfer::WriteResult &r) {
            ++first.calls;
            first.result = r;
            first.at = scheduler.now();
            // The next write at once.
            nextWriter.write(second, [&](const ChunkedTransfer::WriteResult &n) {
                ++next.calls;
                next.result = n;
            });
        });
        scheduler.runUntilIdle();
        ASSERT_EQ(first.calls, 1);
        ASSERT_FALSE(first.result.has_value());
        EXPECT_EQ(first.result.error(), ChunkedTransfer::noAnswerText());
        ASSERT_LT(first.at - start, 7500) << "given up before the late answer came";
        ASSERT_EQ(next.calls, 1);
        EXPECT_TRUE(next.result.has_value()) << next.result.error().toStdString();
        EXPECT_EQ(controller->block(), second);
    }
}

TEST_F(ConfigTransferTest, WritePacketsOfSmallBlocks)
{
    struct Case {
        int size;
        QList<int> packetLens; // header + piece
    };
    const QList<Case> cases = {{45, {61}}, {46, {61, 17}}, {1, {17}}};
    for (const Case &c : cases) {
        controller->clearRecorded();
        controller->clearRequests();
        // A device whose block is that small.
        controller->setBlock(QByteArray(c.size, '\0'));
        const QByteArray block = randomBlock(c.size, 5);
        const WriteOutcome out = write(block, false);
        ASSERT_TRUE(out.result.has_value()) << c.size;
        const auto requests = controller->requests();
        ASSERT_EQ(requests.size(), c.packetLens.size()) << c.size;
        for (int i = 0; i < requests.size(); ++i) {
            EXPECT_EQ(16 + requests[i].len, c.packetLens[i]);
            EXPECT_EQ(requests[i].totalLen, quint32(c.size));
            EXPECT_EQ(requests[i].offset, quint32(i * 45));
        }
        EXPECT_EQ(controller->saveCount(), 0) << "no save was asked for";
    }
}

TEST_F(ConfigTransferTest, EmptyBlockSendsNothingAndSucceeds)
{
    const WriteOutcome out = write({});
    EXPECT_EQ(out.calls, 1);
    EXPECT_TRUE(out.result.has_value());
    EXPECT_TRUE(controller->outputReports().isEmpty());
}

// Faults on the device side: each transfer ends once, with its reason.
struct FaultCase {
    const char *name;
    std::function<void(EmulatedConfigController &)> inject;
    QString expected;
    int minAnswered; // pieces answered before the fault
};

class ConfigTransferFaultTest : public ConfigTransferTest, public ::testing::WithParamInterface<FaultCase>
{
};

TEST_P(ConfigTransferFaultTest, ReadEndsWithTheFailureAndTheNextReadStartsAfresh)
{
    const FaultCase &c = GetParam();
    const QByteArray block = randomBlock(2348, 6);
    controller->setBlock(block);
    c.inject(*controller);

    const qint64 start = scheduler.now();
    ReadOutcome out = read();
    ASSERT_EQ(out.calls, 1);
    ASSERT_FALSE(out.result.has_value());
    EXPECT_EQ(out.result.error(), c.expected);
    if (c.expected == GamepadTransferLink::noAnswerText()) {
        // The device object gave up after its resends (written at 0, 2, 4, 6 s).
        EXPECT_GE(scheduler.now() - start, 6000);
        const auto reqs = controller->requests();
        EXPECT_EQ(reqs.last().offset, reqs[reqs.size() - 4].offset);
    }
    EXPECT_FALSE(hub->handlerGamepadLundenReadConfig);
    EXPECT_FALSE(hub->handlerErrorInfoReback);
    EXPECT_FALSE(hub->connectedGamepadDevice->isWaitingForResponse());

    // Healed device: the next read starts at offset 0 and returns the block.
    controller->setAnswerLimit(-1);
    controller->setErrorAnswer(-1);
    controller->setShortAnswer(-1, 0);
    controller->clearRequests();
    out = read();
    ASSERT_TRUE(out.result.has_value()) << out.result.error().toStdString();
    EXPECT_EQ(*out.result, block);
    EXPECT_EQ(controller->requests().first().offset, 0u);
}

TEST_P(ConfigTransferFaultTest, WriteEndsWithTheFailureAndNoSave)
{
    const FaultCase &c = GetParam();
    controller->setBlock(QByteArray(2768, '\0'));
    c.inject(*controller);
    const WriteOutcome out = write(randomBlock(2768, 7));
    ASSERT_EQ(out.calls, 1);
    ASSERT_FALSE(out.result.has_value());
    EXPECT_EQ(out.result.error(), c.expected);
    EXPECT_EQ(controller->saveCount(), 0);
    EXPECT_FALSE(hub->handlerGamepadLundenWriteConfig);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ConfigTransferFaultTest,
    ::testing::Values(
        FaultCase{"Silent", [](EmulatedConfigController &d) { d.setAnswerLimit(0); },
                  GamepadTransferLink::noAnswerText(), 0},
        FaultCase{"StopsHalfway", [](EmulatedConfigController &d) { d.setAnswerLimit(20); },
                  GamepadTransferLink::noAnswerText(), 20},
        FaultCase{"ErrorAnswer", [](EmulatedConfigController &d) { d.setErrorAnswer(5); },
                  GamepadTransferLink::errorAnswerText(), 4}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ConfigTransferTest, ShortReadAnswerIsRefused)
{
    controller->setBlock(randomBlock(2348, 8));
    controller->setShortAnswer(3, 20);
    const ReadOutcome out = read();
    ASSERT_EQ(out.calls, 1);
    ASSERT_FALSE(out.result.has_value());
    EXPECT_EQ(out.result.error(), ChunkedTransfer::shortReplyText());
    EXPECT_EQ(controller->requests().size(), 3);
}

TEST_F(ConfigTransferTest, ACorruptedReadAnswerIsAskedAgainAndNeverYieldsAWrongBlock)
{
    const QByteArray block = randomBlock(2348, 12);
    controller->setBlock(block);
    // One answer with a payload byte flipped on the way: asked again.
    controller->corruptReplies(1, 20);
    ReadOutcome out = read();
    ASSERT_EQ(out.calls, 1);
    ASSERT_TRUE(out.result.has_value()) << out.result.error().toStdString();
    EXPECT_EQ(*out.result, block);
    EXPECT_EQ(controller->requests().size(), 54);

    // Every answer corrupted: a bounded number of asks, then a failure.
    controller->clearRequests();
    controller->corruptReplies(1000, 20);
    out = read();
    ASSERT_EQ(out.calls, 1);
    ASSERT_FALSE(out.result.has_value());
    EXPECT_EQ(out.result.error(), GamepadTransferLink::corruptAnswerText());
    EXPECT_EQ(controller->requests().size(), 1 + GamepadTransferLink::reaskLimit);
}

TEST_F(ConfigTransferTest, DeviceRemovedMidReadEndsTheRead)
{
    controller->setBlock(randomBlock(2348, 9));
    controller->unplugAfterWrites(10);
    const ReadOutcome out = read();
    ASSERT_EQ(out.calls, 1);
    EXPECT_FALSE(out.result.has_value());
}

// Another controller's card brought on show while a write is out (the
// hub's controller is the other's then): the rest of the pieces and the
// save go to the controller the write began on, none to the other; the
// next transfer goes to the controller on show.
TEST_F(ConfigTransferTest, AWriteStaysWithItsControllerWhenAnotherComesOnShow)
{
    HidDeviceInfo info = controller->info();
    info.productId = 0x0C10;
    EmulatedConfigController other(info);
    backend->setMatchingList({{controller->info().vendorId, controller->info().productId},
                              {info.vendorId, info.productId}});
    backend->plug(&other);
    scheduler.runUntilIdle();
    other.setBlock(QByteArray(2768, '\0'));
    controller->setBlock(QByteArray(2768, '\0'));
    controller->setLatency(1);
    other.clearRequests();
    const QByteArray block = randomBlock(2768, 12);

    WriteOutcome out;
    GamepadWriteConfigManager writer;
    addressShown(writer.transfer());
    writer.write(block, [&out](const ChunkedTransfer::WriteResult &r) {
        ++out.calls;
        out.result = r;
    }, true);
    scheduler.advance(10);
    ASSERT_EQ(out.calls, 0) << "the write ended before the other card came on show";
    // (The hub's list keeps the controller's object while it is plugged.)
    const std::shared_ptr<GamepadDevice> first = hub->connectedGamepadDevice;
    hub->connectedGamepadDevice = hub.makeGamepadDevice(other.info());
    scheduler.runUntilIdle();
    ASSERT_EQ(out.calls, 1);
    ASSERT_TRUE(out.result.has_value()) << out.result.error().toStdString();
    EXPECT_EQ(controller->block(), block);
    EXPECT_EQ(controller->saveCount(), 1);
    EXPECT_TRUE(other.requests().isEmpty());

    other.setBlock(block);
    const ReadOutcome next = read();
    ASSERT_TRUE(next.result.has_value()) << next.result.error().toStdString();
    EXPECT_FALSE(other.requests().isEmpty());
}

TEST_F(ConfigTransferTest, NoControllerFailsAtOnce)
{
    hub->connectedGamepadDevice.reset();
    const ReadOutcome out = read();
    ASSERT_EQ(out.calls, 1);
    EXPECT_EQ(out.result.error(), ChunkedTransfer::noDeviceText());
}

// A transfer nobody named a controller for sends nothing, also while a
// controller is on show, and ends at once, told so.
TEST_F(ConfigTransferTest, AnUnaddressedTransferSendsNothingAndFailsAtOnce)
{
    controller->setBlock(randomBlock(2348, 4));
    controller->clearRequests();
    reader->transfer().link()->address(nullptr);
    ReadOutcome read;
    reader->readConfig([&read](const ChunkedTransfer::ReadResult &r) {
        ++read.calls;
        read.result = r;
    });
    WriteOutcome written;
    GamepadWriteConfigManager writer;
    writer.write(randomBlock(2348, 5), [&written](const ChunkedTransfer::WriteResult &r) {
        ++written.calls;
        written.result = r;
    });
    EXPECT_EQ(read.calls, 1);
    EXPECT_EQ(written.calls, 1);
    scheduler.runUntilIdle();
    EXPECT_EQ(read.calls, 1);
    EXPECT_EQ(written.calls, 1);
    ASSERT_FALSE(read.result.has_value());
    EXPECT_EQ(read.result.error(), ChunkedTransfer::noDeviceText());
    ASSERT_FALSE(written.result.has_value());
    EXPECT_EQ(written.result.error(), ChunkedTransfer::noDeviceText());
    EXPECT_TRUE(controller->requests().isEmpty());
    EXPECT_EQ(controller->saveCount(), 0);
}

TEST_F(ConfigTransferTest, SecondReadWhileBusyIsRefused)
{
    controller->setBlock(randomBlock(2348, 10));
    ReadOutcome second;
    int firstCalls = 0;
    reader->readConfig([&firstCalls](const ChunkedTransfer::ReadResult &r) { firstCalls += r.has_value(); });
    reader->readConfig([&second](const ChunkedTransfer::ReadResult &r) {
        ++second.calls;
        second.result = r;
    });
    scheduler.runUntilIdle();
    EXPECT_EQ(firstCalls, 1);
    ASSERT_EQ(second.calls, 1);
    EXPECT_EQ(second.result.error(), ChunkedTransfer::busyText());
}

} // namespace

namespace {

// An answer the read does not wait for (another command's) ends nothing:
// the read is still resent, and, never answered, ends in its time-out.
TEST_F(ConfigTransferTest, AnotherCommandsAnswerNeitherEndsNorStopsTheRead)
{
    controller->setBlock(QByteArray(2348, '\0'));
    controller->setAnswerLimit(0);
    ReadOutcome out;
    reader->readConfig([&out](const ChunkedTransfer::ReadResult &r) {
        ++out.calls;
        out.result = r;
    });
    controller->reply(EmulatedConfigController::answerReport(4, 3, 0, 0, QByteArray(11, '\0')));
    scheduler.runDue();
    EXPECT_TRUE(hub->connectedGamepadDevice->isWaitingForResponse());
    EXPECT_EQ(out.calls, 0);
    scheduler.runUntilIdle();
    ASSERT_EQ(out.calls, 1);
    EXPECT_EQ(out.result.error(), ChunkedTransfer::noAnswerText());
    EXPECT_EQ(scheduler.now(), 7000);
    EXPECT_EQ(controller->requests().size(), 4);
}

} // namespace
