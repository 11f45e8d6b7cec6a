#include "PlinketProHubFixture.h"
#include "models/plinket_pro/PlinketProModel.h"

#include "models/plinket_pro/PlinketProSession.h"

#include "device/ByteWriter.h"
#include "device/GlobalTool.h"
#include "gamepad/GamepadConfigManager.h"

namespace {

// An input report answering command `cmd` at `offset` with `payload`.
QByteArray replyReport(quint16 cmd, quint32 offset, const QByteArray &payload = {}, int size = 64)
{
    QByteArray r = QByteArray::fromHex("8104");
    r.append(PlinketProWire::header(0, cmd, quint16(payload.size()), 0, 0, offset));
    r.append(payload);
    return r.leftJustified(size, '\0');
}

using Result = PlinketProDataManager::Result;

} // namespace

// Replies are matched by command and offset, then by command alone, then
// go to the request that carried no header.
TEST_F(PlinketProHubTest, RepliesFindTheirRequest)
{
    struct Case {
        const char *name;
        QByteArray request;
        QByteArray reply;
        QByteArray payload;
    };
    const QByteArray sixtyFour = QByteArray::fromHex("0102030405060708");
    const Case cases[] = {
        {"one-byte request 0x21", QByteArray(1, 0x21), replyReport(0x21, 0, sixtyFour),
         sixtyFour + QByteArray(38, '\0')},
        {"product id cut to 4 bytes", QByteArray(1, 0x08), replyReport(8, 0, sixtyFour), sixtyFour.first(4)},
        {"0x20 cut to 6 bytes", PlinketProWire::header(0x20, 0, 0, 0, 0, 0), replyReport(0x20, 0, sixtyFour),
         sixtyFour.first(6)},
        {"other offset, same command", PlinketProWire::header(1, 0, 0, 0, 2664, 40), replyReport(1, 7), QByteArray(46, '\0')},
        {"un-keyed request", QByteArray::fromHex("160001"), replyReport(0x55, 3), QByteArray(46, '\0')},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<Result> got;
        int calls = 0;
        transport->sendTo(controller(), c.request, 4, true, [&](const Result &r) {
            got = r;
            ++calls;
        });
        transport->handleInputReport(c.reply);
        scheduler.advance(60000);
        ASSERT_EQ(calls, 1);
        ASSERT_TRUE(got->has_value());
        EXPECT_EQ(**got, c.payload);
    }
}

// Every request that expects a reply ends exactly once, whatever happens.
TEST_F(PlinketProHubTest, EveryRequestEndsOnce)
{
    const QByteArray request = PlinketProWire::writePacket(100, {1});
    struct Case {
        const char *name;
        std::function<void(PlinketProHubTest &)> act;
        QString error;
        qint64 at; // when it ended
    };
    const Case cases[] = {
        {"silent: six writes, then failure at 18 s",
         [](PlinketProHubTest &) {}, PlinketProDataManager::noAnswerText(), 18000},
        {"an unrelated report stops the resends, not the deadline",
         [](PlinketProHubTest &t) {
             t.clock().advance(1000);
             t.transport->handleInputReport(QByteArray::fromHex("8104"));
         },
         PlinketProDataManager::noAnswerText(), 18000},
        {"replaced by a request with the same key",
         [&request](PlinketProHubTest &t) {
             t.transport->sendTo(t.controller(), request, 4, true, {});
         },
         PlinketProDataManager::supersededText(), 0},
        {"device removed", [](PlinketProHubTest &t) {
             t.clock().advance(1000);
             t.rig->backend->unplug(t.pro);
             t.clock().runDue();
         }, PlinketProDataManager::deviceLostText(), 1000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        pro->setSilent(true);
        const qint64 start = scheduler.now();
        int calls = 0;
        std::optional<Result> got;
        qint64 endedAt = -1;
        transport->sendTo(controller(), request, 4, true, [&](const Result &r) {
            ++calls;
            got = r;
            endedAt = scheduler.now() - start;
        });
        c.act(*this);
        scheduler.advance(60000);
        EXPECT_EQ(calls, 1);
        ASSERT_TRUE(got && !got->has_value());
        EXPECT_EQ(got->error(), c.error);
        EXPECT_EQ(endedAt, c.at);
    }
}

TEST_F(PlinketProHubTest, UnansweredRequestIsWrittenSixTimesThreeSecondsApart)
{
    pro->setSilent(true);
    transport->sendTo(controller(), PlinketProWire::savePacket(), 4, true, {});
    QList<qint64> writes;
    const qint64 start = scheduler.now();
    pro->onOutput = [&](const QByteArray &) { writes << scheduler.now() - start; };
    writes << 0;
    scheduler.advance(30000);
    EXPECT_EQ(writes, (QList<qint64>{0, 3000, 6000, 9000, 12000, 15000}));
}

TEST_F(PlinketProHubTest, RequestWithoutExpectedReplyIsNotResentAndStopsTheArmedResend)
{
    pro->setSilent(true);
    transport->sendTo(controller(), PlinketProWire::savePacket(), 4, true, {});
    const quint64 ticket = transport->sendTo(controller(), PlinketProWire::readRequest(0, 0, 46), 4, false, {});
    scheduler.advance(30000);
    EXPECT_EQ(proReports().size(), 2);
    transport->drop(ticket);
}

// A request addressed to no controller goes nowhere, not to the controller
// the hub addresses: nothing is written, it ends at once as no device, and
// the request of the same key waiting is neither replaced nor stopped.
TEST_F(PlinketProHubTest, ARequestAddressedToNoControllerSendsNothingAndEndsAtOnce)
{
    using Send = std::function<bool(PlinketProDataManager &, PlinketProDataManager::Completion)>;
    const QByteArray save = PlinketProWire::savePacket();
    const struct {
        const char *name;
        Send send;
    } cases[] = {
        {"sendTo",
         [&save](PlinketProDataManager &t, auto done) {
             t.sendTo(nullptr, save, 4, true, done);
             return true;
         }},
        {"sendAwaiting",
         [&save](PlinketProDataManager &t, auto done) {
             t.sendAwaiting(save, 4, *HidRequestTransport::requestKey(save), done, nullptr);
             return true;
         }},
        {"sendOnce", [&save](PlinketProDataManager &t, auto) { return t.sendOnce(save, 4, nullptr); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        pro->setSilent(true);
        std::optional<Result> waiting;
        transport->sendTo(controller(), save, 4, true, [&](const Result &r) { waiting = r; });
        ASSERT_EQ(proReports().size(), 1);
        int calls = 0;
        std::optional<Result> got;
        const bool sent = c.send(*transport, [&](const Result &r) {
            ++calls;
            got = r;
        });
        if (std::string_view(c.name) == "sendOnce") {
            EXPECT_FALSE(sent);
        } else {
            EXPECT_EQ(calls, 1) << "it ended at once";
            ASSERT_TRUE(got && !got->has_value());
            EXPECT_EQ(got->error(), PlinketProDataManager::noDeviceText());
        }
        EXPECT_EQ(proReports().size(), 1) << "written to the controller the hub addresses";
        EXPECT_FALSE(waiting) << "the waiting request was ended";
        scheduler.advance(3000);
        EXPECT_EQ(proReports().size(), 2) << "the waiting request's resend stopped";
    }
}

// --- Configuration read ---------------------------------------------------------------

TEST_F(PlinketProHubTest, ReadAsksFor58PiecesAndDeliversTheBlock)
{
    GamepadManager::shared().currentPlatform = GamepadMode::xinputMode;
    pro->setBlock(EmulatedPlinketPro::defaultBlock(3));
    int calls = 0;
    QByteArray block;
    config->readConfig([&](const auto &r) {
        ++calls;
        ASSERT_TRUE(r.has_value()) << r.error().toStdString();
        block = *r;
    });
    scheduler.runUntilIdle();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(block, pro->block());
    const auto reports = proReports();
    ASSERT_EQ(reports.size(), 58);
    for (int i = 0; i < 58; ++i) {
        const GamepadHeader h = headerOf(reports.at(i));
        EXPECT_EQ(quint8(reports.at(i).at(1)), 4);
        EXPECT_EQ(h.cmd, 2);
        EXPECT_EQ(h.cmdParams, 3);
        EXPECT_EQ(h.offset, quint32(46 * i));
        EXPECT_EQ(h.len, i == 57 ? 42 : 46);
        EXPECT_EQ(h.totalLen, 2664u);
        QByteArray zeroCrc = reports.at(i).mid(2, 16);
        zeroCrc[6] = 0;
        zeroCrc[7] = 0;
        EXPECT_EQ(h.crc16, GlobalTool::crc16Modbus(zeroCrc));
    }
    // A second read starts from the beginning again.
    pro->clearRecorded();
    config->readConfig([&](const auto &r) { EXPECT_TRUE(r.has_value()); });
    scheduler.runUntilIdle();
    EXPECT_EQ(headerOf(proReports().first()).offset, 0u);
}

// A read asked for on one platform is framed so to its last piece, though
// the platform shown changes while it runs (a controller found beside).
TEST_F(PlinketProHubTest, EveryPieceOfAReadNamesThePlatformItWasAskedOn)
{
    GamepadManager::shared().currentPlatform = GamepadMode::xinputMode;
    pro->setBlock(EmulatedPlinketPro::defaultBlock(3));
    bool read = false;
    config->readConfig([&](const auto &r) { read = r.has_value(); });
    GamepadManager::shared().currentPlatform = GamepadMode::switchMode;
    scheduler.runUntilIdle();
    EXPECT_TRUE(read);
    const auto reports = proReports();
    ASSERT_EQ(reports.size(), 58);
    for (const QByteArray &r : reports)
        EXPECT_EQ(headerOf(r).cmdParams, 3) << "a piece at " << headerOf(r).offset;
    GamepadManager::shared().currentPlatform = GamepadMode::xinputMode;
}

TEST_F(PlinketProHubTest, ReadFailsOnceOnBadAnswers)
{
    struct Case {
        const char *name;
        std::function<void(PlinketProHubTest &)> fault;
    };
    const Case cases[] = {
        {"short answer", [](PlinketProHubTest &t) { t.pro->readLengthDelta = -1; }},
        {"long answer", [](PlinketProHubTest &t) { t.pro->readLengthDelta = 1; }},
        {"CRC-bad answer", [](PlinketProHubTest &t) { t.pro->badReadCrc = true; }},
        {"silent", [](PlinketProHubTest &t) { t.pro->injectOutputFault(5, EmulatedDevice::OutputFault::Silent); }},
        {"removed mid-read", [](PlinketProHubTest &t) { t.pro->unplugAfterWrites(10); }},
        {"unrelated reports in between", [](PlinketProHubTest &t) {
             t.pro->unrelatedReports = true;
             t.pro->injectOutputFault(3, EmulatedDevice::OutputFault::Silent);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        c.fault(*this);
        int calls = 0;
        bool failed = false;
        config->readConfig([&](const auto &r) {
            ++calls;
            failed = !r.has_value();
        });
        scheduler.advance(120000);
        EXPECT_EQ(calls, 1);
        EXPECT_TRUE(failed);
        EXPECT_FALSE(config->isReading());
    }
}

TEST_F(PlinketProHubTest, SecondReadWhileOneRunsIsRefused)
{
    config->readConfig([](const auto &) {});
    std::optional<QString> refused;
    config->readConfig([&](const auto &r) { refused = r ? QString() : r.error(); });
    EXPECT_EQ(refused, ChunkedTransfer::busyText());
    scheduler.runUntilIdle();
}

// A write whose second piece is answered only after the write gave it up
// (the controller answers in order: that answer comes while the next
// write's first piece is out): it is owed, and neither fails nor ends the
// next write, which the controller takes whole.
TEST_F(PlinketProHubTest, AnswersOwedByAWriteGivenUpEndNothingOfTheWriteAfterIt)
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
    constexpr quint32 write = PlinketProWire::writeDataCmd;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        const QByteArray held = pro->block();
        QByteArray first = held, second = held;
        first[10] = char(first[10] ^ 0x11);
        second[100] = char(second[100] ^ 0x22);
        // The first piece answered at once; the second's first sending
        // answered after the write's time-out (10 s), its resends never;
        // the next write's first piece a second after it was asked.
        pro->failRequests(write, 1, F::Late, 0);
        pro->thenFailRequests(write, 1, c.fault, 10500);
        pro->thenFailRequests(write, 3, F::Silent);
        pro->thenFailRequests(write, 1, F::Late, 1000);
        const qint64 start = scheduler.now();
        std::optional<ChunkedTransfer::WriteResult> firstEnd, nextEnd;
        qint64 firstAt = -1;
        int ends = 0;
        PlinketProLink firstLink(transport.get()), nextLink(transport.get());
        GamepadWriteConfigManager firstWriter(&firstLink), nextWriter(&nextLink);
        firstWriter.write(first, [&](const ChunkedTransfer::WriteResult &r) {
            ++ends;
            firstEnd = r;
            firstAt = scheduler.now();
            // The next write at once.
            nextWriter.write(second, [&](const ChunkedTransfer::WriteResult &n) {
                ++ends;
                nextEnd = n;
            });
        });
        scheduler.runUntilIdle();
        ASSERT_EQ(ends, 2);
        ASSERT_FALSE(firstEnd->has_value());
        EXPECT_EQ(firstEnd->error(), ChunkedTransfer::noAnswerText());
        ASSERT_LT(firstAt - start, 10500) << "given up before the late answer came";
        EXPECT_EQ(pro->requestFaultsLeft(write), 0);
        EXPECT_TRUE(nextEnd->has_value()) << nextEnd->error().toStdString();
        EXPECT_EQ(pro->block(), second);
    }
}

// The next write's first piece refused while refusals of the write given
// up before it are still owed: the controller's refusal names the offset
// it refuses, as each of its answers does, so it is told as the next
// write's own at its first sending -- not taken as owed, the piece resent
// until the owed ones are spent.
TEST_F(PlinketProHubTest, ARefusalOfTheNextWriteIsNotTakenForOneOwedBeforeIt)
{
    using F = EmulatedDevice::RequestFault;
    constexpr quint32 write = PlinketProWire::writeDataCmd;
    fresh();
    const QByteArray held = pro->block();
    QByteArray first = held, second = held;
    first[10] = char(first[10] ^ 0x11);
    second[100] = char(second[100] ^ 0x22);
    // The first piece answered at once; the second refused after the
    // write's time-out, its resends never answered; every sending of the
    // next write's first piece refused a second after it.
    pro->failRequests(write, 1, F::Late, 0);
    pro->thenFailRequests(write, 1, F::Refuse, 10500);
    pro->thenFailRequests(write, 3, F::Silent);
    pro->thenFailRequests(write, 6, F::Refuse, 1000);
    std::optional<ChunkedTransfer::WriteResult> firstEnd, nextEnd;
    qint64 firstAt = -1, nextAt = -1;
    PlinketProLink firstLink(transport.get()), nextLink(transport.get());
    GamepadWriteConfigManager firstWriter(&firstLink), nextWriter(&nextLink);
    firstWriter.write(first, [&](const ChunkedTransfer::WriteResult &r) {
        firstEnd = r;
        firstAt = scheduler.now();
        nextWriter.write(second, [&](const ChunkedTransfer::WriteResult &n) {
            nextEnd = n;
            nextAt = scheduler.now();
        });
    });
    scheduler.runUntilIdle();
    ASSERT_TRUE(firstEnd && nextEnd);
    ASSERT_FALSE(firstEnd->has_value());
    EXPECT_EQ(firstEnd->error(), ChunkedTransfer::noAnswerText());
    ASSERT_FALSE(nextEnd->has_value());
    EXPECT_NE(nextEnd->error(), ChunkedTransfer::noAnswerText());
    EXPECT_LT(nextAt - firstAt, HidRequestTransport::retryIntervalMs) << "told at its first refusal";
    EXPECT_EQ(pro->requestFaultsLeft(write), 5) << "the refused piece was sent once";
    EXPECT_EQ(pro->block().at(100), held.at(100));
}

// A sequence's step (a field write of the mapping, SOCD or flags) given up
// at the transport's deadline, its six sendings unanswered then, whose
// first sending is answered after it while the next sequence's write is
// out: that answer is owed, and the next sequence goes through whole on
// its own answers.
TEST_F(PlinketProHubTest, AStepOfASequenceGivenUpEndsNothingOfTheNextSequence)
{
    using F = EmulatedDevice::RequestFault;
    struct Case {
        const char *name;
        F fault;
    };
    const Case cases[] = {
        {"the step refused after its deadline", F::Refuse},
        {"the step taken after its deadline", F::Late},
    };
    constexpr quint32 write = PlinketProWire::writeDataCmd;
    constexpr quint32 firstAt = 100, nextAt = 200;
    const QByteArray flag = PlinketProWire::writePacket(0, {PlinketProWire::validFlag});
    const QByteArray next = PlinketProWire::writePacket(nextAt, {0x55667788});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        // The first step's first sending answered half a second after its
        // deadline, its resends never; the next sequence's write a second
        // after it was asked.
        pro->failRequests(write, 1, c.fault, PlinketProDataManager::answerDeadlineMs + 500);
        pro->thenFailRequests(write, PlinketProDataManager::maxRetryCount, F::Silent);
        pro->thenFailRequests(write, 1, F::Late, 1000);
        std::optional<std::expected<void, QString>> firstEnd, nextEnd;
        // When the next sequence was asked for, and when its flag write
        // reached the stick.
        qint64 nextAskedAt = -1, flagAt = -1;
        pro->onOutput = [&](const QByteArray &r) {
            if (nextAskedAt >= 0 && r.mid(2, flag.size()) == flag)
                flagAt = scheduler.now();
        };
        config->sendSequence(
            {PlinketProWire::writePacket(firstAt, {0x11223344}), flag, PlinketProWire::savePacket()},
            [&](const std::expected<void, QString> &r) {
                firstEnd = r;
                nextAskedAt = scheduler.now();
                config->sendSequence({next, flag, PlinketProWire::savePacket()},
                                     [&](const std::expected<void, QString> &n) { nextEnd = n; });
            });
        scheduler.runUntilIdle();
        ASSERT_TRUE(firstEnd && nextEnd);
        ASSERT_FALSE(firstEnd->has_value());
        EXPECT_EQ(firstEnd->error(), PlinketProDataManager::noAnswerText());
        EXPECT_EQ(pro->requestFaultsLeft(write), 0);
        EXPECT_TRUE(nextEnd->has_value()) << nextEnd->error().toStdString();
        EXPECT_GE(flagAt - nextAskedAt, 1000) << "the flag went before the write was answered";
        EXPECT_EQ(pro->block().mid(nextAt, 4), next.mid(GamepadHeader::size));
        EXPECT_EQ(pro->saves(), 1);
        EXPECT_EQ(pro->savedBlock(), pro->block());
    }
}

// A read's piece given up at the read's time-out whose answer comes after
// it, while the next read's first piece is out: owed, it is not taken as
// that piece's answer, and the next read delivers the block as it is.
TEST_F(PlinketProHubTest, AReadPieceGivenUpEndsNothingOfTheNextRead)
{
    using F = EmulatedDevice::RequestFault;
    struct Case {
        const char *name;
        F fault;
    };
    const Case cases[] = {
        {"the piece answered after its time-out", F::Late},
        {"the piece refused after its time-out", F::Refuse},
    };
    constexpr quint32 read = PlinketProWire::readDataCmd;
    QByteArray held(PlinketProWire::blockSize, '\0');
    for (qsizetype i = 0; i < held.size(); ++i)
        held[i] = char(i % 251);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        pro->setBlock(held);
        // The first piece answered at once, the second half a second after
        // the read gave it up; the next read's first piece a second after
        // it was asked.
        pro->failRequests(read, 1, F::Late, 0);
        pro->thenFailRequests(read, 1, c.fault, PlinketProConfigManager::readTimeoutMs + 500);
        pro->thenFailRequests(read, 1, F::Late, 1000);
        std::optional<PlinketProConfigManager::ReadResult> firstEnd, nextEnd;
        config->readConfig([&](const PlinketProConfigManager::ReadResult &r) {
            firstEnd = r;
            config->readConfig([&](const PlinketProConfigManager::ReadResult &n) { nextEnd = n; });
        });
        scheduler.runUntilIdle();
        ASSERT_TRUE(firstEnd && nextEnd);
        ASSERT_FALSE(firstEnd->has_value());
        EXPECT_EQ(firstEnd->error(), ChunkedTransfer::noAnswerText());
        EXPECT_EQ(pro->requestFaultsLeft(read), 0);
        ASSERT_TRUE(nextEnd->has_value()) << nextEnd->error().toStdString();
        EXPECT_EQ(**nextEnd, held);
    }
}

// --- Opening from the home page ----------------------------------------------------

TEST_F(PlinketProHubTest, OpeningTakesThePlatformFromTheModeWord)
{
    const struct {
        quint16 word;
        GamepadMode platform;
    } cases[] = {{0, GamepadMode::switchMode}, {3, GamepadMode::xinputMode}, {100, GamepadMode::none},
                 {7, GamepadMode::xinputMode}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.word);
        fresh();
        QByteArray block = EmulatedPlinketPro::defaultBlock(c.word);
        block[16] = 'Q'; // slot 0's name
        pro->setBlock(block);
        GamepadManager::shared().currentSlot = ConfigSlotState::configSlot2;
        std::optional<bool> ok;
        PlinketProSession::open([&](const auto &r) { ok = r.has_value(); }, config.get());
        scheduler.runUntilIdle();
        EXPECT_EQ(ok, true);
        EXPECT_EQ(GamepadManager::shared().currentPlatform, c.platform);
        EXPECT_EQ(GamepadManager::shared().currentSlot, ConfigSlotState::configSlot1);
        EXPECT_EQ(PlinketProConfigData::shared().currentPlinketProConfig.fileName.toBytes().at(0), 'Q');
        EXPECT_EQ(proReports().last().first(5), QByteArray::fromHex("8104160001"));
        EXPECT_EQ(pro->advancedConfig(), 1);
        PlinketProSession::close(transport.get());
        scheduler.runUntilIdle();
        EXPECT_EQ(pro->advancedConfig(), 0);
    }
}

TEST_F(PlinketProHubTest, FailedOpeningChangesNothingAndSendsNothingMore)
{
    pro->readLengthDelta = -2;
    PlinketProConfigData::shared().plinketProConfig.gamepadMode = 42;
    std::optional<QString> error;
    PlinketProSession::open([&](const auto &r) { error = r ? QString() : r.error(); }, config.get());
    scheduler.runUntilIdle();
    ASSERT_TRUE(error);
    EXPECT_FALSE(error->isEmpty());
    EXPECT_EQ(PlinketProConfigData::shared().plinketProConfig.gamepadMode, 42);
    EXPECT_EQ(GamepadManager::shared().currentPlatform, GamepadMode::switchMode);
    EXPECT_EQ(pro->advancedConfig(), -1);
}

TEST(PlinketProSessionTest, EditionIsTheWordAtByte22)
{
    QByteArray info(26, '\0');
    info[22] = 5;
    info[23] = 1;
    EXPECT_EQ(PlinketProSession::editionFromInfo(info), 0x105u);
    EXPECT_EQ(PlinketProSession::editionFromInfo(info.first(25)), std::nullopt);
}
