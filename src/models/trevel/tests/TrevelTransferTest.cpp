#include "TrevelHubFixture.h"

namespace {

using Read = KeyBoardTrevelDataConfigManager::ReadResult;
using Write = KeyBoardTrevelDataConfigManager::WriteResult;

class TrevelTransferTest : public TrevelHubTest
{
protected:
    std::optional<Read> read()
    {
        std::optional<Read> got;
        int calls = 0;
        config->readConfig([&](const Read &r) {
            got = r;
            ++calls;
        });
        settle();
        EXPECT_LE(calls, 1);
        return got;
    }
    std::optional<Write> write(const QByteArray &block)
    {
        std::optional<Write> got;
        int calls = 0;
        config->writeConfig(block, [&](const Write &r) {
            got = r;
            ++calls;
        });
        settle();
        EXPECT_LE(calls, 1);
        return got;
    }
    // The last packet sent switches key reports back on.
    void expectReportsBackOn()
    {
        ASSERT_FALSE(keyboard->outputReports().isEmpty());
        EXPECT_EQ(packets().last(), hex("0801000000000000"));
        EXPECT_FALSE(config->isReading());
        EXPECT_FALSE(config->isWriting());
    }
};

TEST_F(TrevelTransferTest, AReadIs28ChunksBetweenKeyReportsOffAndOn)
{
    const QByteArray image = pattern(1500);
    keyboard->setConfigBlock(image);
    const auto got = read();
    ASSERT_TRUE(got && *got);
    EXPECT_EQ(**got, image);

    const auto all = packets();
    ASSERT_EQ(all.size(), 30);
    // Behind the Trevel prefix: report id 0x81, mode byte 4.
    for (const QByteArray &r : keyboard->outputReports())
        EXPECT_TRUE(r.startsWith(hex("8104")));
    EXPECT_EQ(all.first(), hex("0800000000000000"));
    EXPECT_EQ(all.last(), hex("0801000000000000"));
    const auto reads = headersOf(0x02);
    ASSERT_EQ(reads.size(), 28);
    for (int i = 0; i < 28; ++i) {
        EXPECT_EQ(reads[i].offset, quint32(54 * i));
        EXPECT_EQ(reads[i].len, i < 27 ? 54 : 42);
        EXPECT_EQ(reads[i].cmdParams, 0);
        EXPECT_EQ(reads[i].sum, 0);
    }
    EXPECT_EQ(all[1].left(8), hex("0200360000000000"));
    EXPECT_TRUE(keyboard->keyReportsOn());
    expectReportsBackOn();
}

TEST_F(TrevelTransferTest, WritesCarryTheChunkAndItsChecksumByte)
{
    struct Case {
        int size;
        QList<int> chunks;
    };
    const Case cases[] = {
        {1500, {}}, // 27 of 54 and one of 42
        {100, {54, 46}},
        {0, {}},
    };
    for (const Case &c : cases) {
        keyboard->setConfigBlock(QByteArray(1500, '\0'));
        keyboard->clearRecorded();
        const QByteArray block = pattern(c.size);
        const auto got = write(block);
        ASSERT_TRUE(got && *got) << c.size;
        EXPECT_EQ(keyboard->configBlock().left(c.size), block);
        EXPECT_EQ(keyboard->badSums(), 0);
        const auto writes = headersOf(0x01);
        const int expected = c.size == 1500 ? 28 : c.chunks.size();
        ASSERT_EQ(writes.size(), expected) << c.size;
        for (int i = 0; i < expected; ++i) {
            const int len = c.size == 1500 ? (i < 27 ? 54 : 42) : c.chunks[i];
            EXPECT_EQ(writes[i].offset, quint32(54 * i));
            EXPECT_EQ(writes[i].len, len);
            EXPECT_EQ(writes[i].sum, keyboardChunkSum(QByteArrayView(block).sliced(54 * i, len)));
        }
        EXPECT_EQ(packets().first(), hex("0800000000000000"));
        expectReportsBackOn();
    }
    // A full chunk fills the 64-byte report exactly.
    keyboard->clearRecorded();
    ASSERT_TRUE(write(pattern(54)).value());
    const QByteArray one = keyboard->outputReports().at(1);
    EXPECT_EQ(one.size(), 64);
    EXPECT_EQ(one.right(54), pattern(54));
}

TEST_F(TrevelTransferTest, ShortAnswersContinueFromTheBytesReceived)
{
    const QByteArray image = pattern(1500);
    keyboard->setConfigBlock(image);
    keyboard->setShortReads(30);
    const auto got = read();
    ASSERT_TRUE(got && *got);
    EXPECT_EQ(**got, image);
    const auto reads = headersOf(0x02);
    ASSERT_EQ(reads.size(), 50);
    EXPECT_EQ(reads[1].offset, 30u);
}

TEST_F(TrevelTransferTest, AnswersAtAnotherOffsetNeverLandInTheImage)
{
    const QByteArray image = pattern(1500);
    keyboard->setConfigBlock(image);

    // An answer ahead of the request: the chunk is asked for again.
    keyboard->shiftReadOffsets(108);
    auto got = read();
    ASSERT_TRUE(got && *got);
    EXPECT_EQ(**got, image);
    auto reads = headersOf(0x02);
    ASSERT_EQ(reads.size(), 29);
    EXPECT_EQ(reads[0].offset, 0u);
    EXPECT_EQ(reads[1].offset, 0u);

    // A repeated older chunk (every answer sent twice) is ignored.
    keyboard->clearRecorded();
    for (int step = 1; step <= 60; ++step)
        keyboard->injectReplyFault(step, EmulatedDevice::ReplyFault::Duplicate);
    got = read();
    ASSERT_TRUE(got && *got);
    EXPECT_EQ(**got, image);
}

TEST_F(TrevelTransferTest, RefusalsSendNothing)
{
    // Too large.
    auto w = write(QByteArray(1501, '\0'));
    ASSERT_TRUE(w && !*w);
    EXPECT_EQ(w->error().code, -2);
    EXPECT_EQ(w->error().domain, QStringLiteral("ConfigDataTooLarge"));
    EXPECT_TRUE(keyboard->outputReports().isEmpty());

    // Busy: a write while a write runs is refused; a read then waits for
    // the write and reads what it left.
    std::optional<Write> first;
    config->writeConfig(pattern(1500), [&](const Write &r) { first = r; });
    std::optional<Write> second;
    config->writeConfig(pattern(10), [&](const Write &r) { second = r; });
    std::optional<Read> during;
    config->readConfig([&](const Read &r) { during = r; });
    ASSERT_TRUE(second);
    EXPECT_EQ(second->error().code, -4);
    EXPECT_FALSE(during);
    settle();
    ASSERT_TRUE(first && *first);
    ASSERT_TRUE(during && *during);
    EXPECT_EQ(**during, pattern(1500));

    // No keyboard.
    hub.connectedPavlinKBDevice = nullptr;
    keyboard->clearRecorded();
    const auto r = read();
    ASSERT_TRUE(r && !*r);
    EXPECT_EQ(r->error().code, -1);
    w = write(pattern(10));
    ASSERT_TRUE(w && !*w);
    EXPECT_EQ(w->error().code, -1);
    EXPECT_TRUE(keyboard->outputReports().isEmpty());
}

// A write asked for while another one waits for its turn on the hub (a
// transaction of the hub out) is refused as one asked for while another
// runs, and nothing of it is sent; the first goes once its turn comes.
TEST_F(TrevelTransferTest, AWriteWhileAnotherWaitsForItsTurnIsRefusedAsWhileOneRuns)
{
    SNorrowKBDataManager::End held;
    data->keyboard()->transaction([&held](SNorrowKBDataManager::End end) { held = std::move(end); });
    ASSERT_TRUE(held);
    std::optional<Write> first;
    config->writeConfig(pattern(100), [&](const Write &r) { first = r; });
    std::optional<Write> second;
    config->writeConfig(pattern(10), [&](const Write &r) { second = r; });
    ASSERT_TRUE(second);
    ASSERT_FALSE(*second);
    EXPECT_EQ(second->error().code, -4);
    EXPECT_FALSE(first);
    EXPECT_TRUE(keyboard->outputReports().isEmpty());

    held();
    settle();
    ASSERT_TRUE(first && *first);
    EXPECT_EQ(keyboard->configBlock().left(100), pattern(100));
    EXPECT_EQ(headersOf(0x01).size(), 2) << "only the first write's two chunks went";
}

// Every failure ends the transfer once, switches key reports back on, and
// a fresh transfer then succeeds.
TEST_F(TrevelTransferTest, FailuresEndOnceAndSwitchKeyReportsBackOn)
{
    struct Case {
        const char *what;
        quint8 cmd;
        bool silent;
        bool reading;
        int code;
    };
    const Case cases[] = {
        {"silent read", 0x02, true, true, -3},
        {"refused read", 0x02, false, true, -3},
        {"silent write", 0x01, true, false, -3},
        {"refused write", 0x01, false, false, -3},
        {"key reports not switched off", 0x08, false, false, -5},
    };
    for (const Case &c : cases) {
        keyboard->clearRecorded();
        if (c.silent)
            keyboard->ignoreCommand(c.cmd);
        else
            keyboard->failCommand(c.cmd);
        std::optional<SNorrowKBError> error;
        if (c.reading) {
            const auto r = read();
            ASSERT_TRUE(r && !*r) << c.what;
            error = r->error();
        } else {
            const auto w = write(pattern(1500));
            ASSERT_TRUE(w && !*w) << c.what;
            error = w->error();
        }
        EXPECT_EQ(error->code, c.code) << c.what;
        if (c.cmd != 0x08) {
            expectReportsBackOn();
            EXPECT_TRUE(keyboard->keyReportsOn()) << c.what;
        }
        EXPECT_FALSE(config->isReading() || config->isWriting()) << c.what;
        keyboard->ignoreCommand(c.cmd, false);
        keyboard->failCommand(c.cmd, false);
        const auto again = c.reading ? read().transform([](const Read &r) { return r.has_value(); })
                                     : write(pattern(1500)).transform([](const Write &r) { return r.has_value(); });
        EXPECT_EQ(again, true) << c.what;
    }
}

TEST_F(TrevelTransferTest, RemovalEndsTheTransferAtOnce)
{
    std::optional<Write> got;
    int calls = 0;
    keyboard->unplugAfterWrites(6);
    config->writeConfig(pattern(1500), [&](const Write &r) {
        got = r;
        ++calls;
    });
    settle();
    ASSERT_TRUE(got);
    EXPECT_FALSE(*got);
    EXPECT_EQ(got->error().code, -3);
    // Ended by the removal itself, not by waiting out an answer.
    EXPECT_EQ(got->error().detail, KeyboardConfigLink::deviceLostText());
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(config->isWriting());
}

// The keyboard device object's resend: an unanswered packet goes out again
// every second, at most five times.
TEST_F(TrevelTransferTest, OneLostReplyIsResentAndTheReadSucceeds)
{
    const QByteArray image = pattern(1500);
    keyboard->setConfigBlock(image);
    // Reply 1 answers key reports off; reply 3 is the answer to the second chunk.
    keyboard->injectReplyFault(3, EmulatedDevice::ReplyFault::Drop);
    std::optional<Read> got;
    config->readConfig([&](const Read &r) { got = r; });
    scheduler.advance(999);
    EXPECT_FALSE(got.has_value());
    const auto before = headersOf(0x02);
    ASSERT_EQ(before.size(), 2);
    scheduler.advance(1);
    // One second on, the chunk is asked again.
    const auto after = headersOf(0x02);
    ASSERT_GE(after.size(), 3);
    EXPECT_EQ(after[2].offset, 54u);
    settle();
    ASSERT_TRUE(got && *got);
    EXPECT_EQ(**got, image);
    EXPECT_EQ(headersOf(0x02).size(), 29);
    expectReportsBackOn();
}

TEST_F(TrevelTransferTest, EachLostReplyOfAWriteAndOfTheKeyReportSwitchIsResent)
{
    const QByteArray image = pattern(1500);
    // Key reports off (1), the fourth chunk (5) and key reports on (30):
    // the 28 chunks, the two switches and the one resend. The lost answer
    // is owed (nothing tells it from a late one): with key reports off's
    // lost, key reports on's acknowledgement, alike, is taken as that one
    // and key reports on is written once more.
    for (const auto &[step, sent] : {std::pair{1, 32}, {5, 31}, {30, 31}}) {
        SCOPED_TRACE(step);
        keyboard->clearRecorded();
        keyboard->injectReplyFault(step, EmulatedDevice::ReplyFault::Drop);
        const auto got = write(image);
        ASSERT_TRUE(got && *got);
        EXPECT_EQ(keyboard->configBlock().left(1500), image);
        EXPECT_EQ(packets().size(), sent);
        expectReportsBackOn();
    }
}

TEST_F(TrevelTransferTest, AReadFailsAfterTheFifthResend)
{
    keyboard->setConfigBlock(pattern(1500));
    keyboard->ignoreCommand(0x02);
    std::optional<Read> got;
    int calls = 0;
    config->readConfig([&](const Read &r) {
        got = r;
        ++calls;
    });
    scheduler.advance(5999);
    EXPECT_FALSE(got.has_value());
    const auto reads = headersOf(0x02);
    ASSERT_EQ(reads.size(), 6);
    for (const PavlinHeader &h : reads)
        EXPECT_EQ(h.offset, 0u);
    settle();
    ASSERT_TRUE(got && !*got);
    EXPECT_EQ(got->error().code, -3);
    EXPECT_EQ(got->error().detail, KeyboardConfigLink::noAnswerText());
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(headersOf(0x02).size(), 6);
}

TEST_F(TrevelTransferTest, ALateDuplicateAfterAResendIsNotTakenForTheNextChunk)
{
    const QByteArray image = pattern(1500);
    // Every answer takes 0.3 s; the first chunk's takes 1.5 s more, so it
    // is resent at 1.3 s. The keyboard's answers arrive in order: both
    // answers to the first chunk at 2.1 s. The second is owed to the resend
    // and must not be taken for the second chunk's, which comes at 2.4 s.
    keyboard->setLatency(300);
    keyboard->injectReplyFault(2, EmulatedDevice::ReplyFault::Late, 1500);
    std::optional<Write> got;
    config->writeConfig(image, [&](const Write &r) { got = r; });
    scheduler.advance(2150);
    auto offsets = [this] {
        QList<quint32> out;
        for (const PavlinHeader &h : headersOf(0x01))
            out.append(h.offset);
        return out;
    };
    EXPECT_EQ(offsets(), (QList<quint32>{0, 0, 54}));
    scheduler.advance(300);
    EXPECT_EQ(offsets(), (QList<quint32>{0, 0, 54, 108}));
    settle();
    ASSERT_TRUE(got && *got);
    EXPECT_EQ(keyboard->configBlock().left(1500), image);
    const QList<quint32> all = offsets();
    // 28 chunks and the one resend, in order.
    ASSERT_EQ(all.size(), 29);
    for (int i = 2; i < all.size(); ++i)
        EXPECT_EQ(all[i], quint32(54 * (i - 1)));
    expectReportsBackOn();
}

} // namespace

namespace {

// A data write answered once per sending: its first sending's answer comes
// late, after the packet was written again and that answered. The answer
// still owed comes once the write has ended and the next write (its own
// transaction, its first answer lost) is out: it is dropped as owed, so the
// next write is written again and ends on its own answer.
TEST_F(TrevelTransferTest, AnAnswerOwedAfterItsWriteEndedIsNotTakenByTheNextWrite)
{
    keyboard->setLatency(300);
    keyboard->injectReplyFault(1, EmulatedDevice::ReplyFault::Late, 1500);
    SNorrowKBDataManager *kb = data->keyboard();
    const QByteArray packet = sNorrowPacket(0x01, 0, QByteArray(4, '\x11'), 0);
    std::optional<bool> first;
    std::optional<bool> second;
    kb->request(SNorrowKBDataManager::Reply::WriteData, packet, [&](const SNorrowKBDataManager::Result &r) {
        first = r.has_value();
        keyboard->injectReplyFault(1, EmulatedDevice::ReplyFault::Drop);
        kb->request(SNorrowKBDataManager::Reply::WriteData, packet,
                    [&](const SNorrowKBDataManager::Result &again) { second = again.has_value(); });
    });
    settle();
    ASSERT_TRUE(first && *first);
    ASSERT_TRUE(second && *second);
    // Each write and its one resend.
    EXPECT_EQ(headersOf(0x01).size(), 4);
}

// Key reports off's answer lost in a write: the write ends after its
// resend, and the next write's acknowledgement taken as the one owed costs
// that write one resend. The writes after it cost none: an answer taken as
// owed while a request waited is not owed again once it is resent.
TEST_F(TrevelTransferTest, ALostAnswerCostsTheWritesAfterItOneResend)
{
    const QByteArray image = pattern(1500);
    keyboard->injectReplyFault(1, EmulatedDevice::ReplyFault::Drop);
    for (const auto &[write, sent] : {std::pair{1, 32}, {2, 30}, {3, 30}}) {
        SCOPED_TRACE(write);
        keyboard->clearRecorded();
        const auto got = this->write(image);
        ASSERT_TRUE(got && *got);
        EXPECT_EQ(packets().size(), sent);
        expectReportsBackOn();
    }
}

} // namespace
