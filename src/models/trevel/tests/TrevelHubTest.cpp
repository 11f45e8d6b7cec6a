/*
 * Checks which callback ends when a report comes back from the emulated keyboard, and in what form
 * requests leave for it. A test registers waiters through sendPacket() or the shared SNorrow data
 * layer, pushes in a handmade report with deliver(), and reads the captured results straight
 * after. holdAnswers() has to come before the requests wherever the keyboard's own answer could
 * end a waiter first. Time-outs and key throttling are stepped through the fixture's scheduler.
 */
#include "TrevelHubFixture.h"

#include "device/ByteWriter.h"

namespace {

using Result = KeyBoardTrevelDataManager::Result;

// A 16-byte-header reply: 81 05, cmd, cmd_params, len, crc, total_len,
// offset, then the payload, padded to 64 bytes.
QByteArray longReply(quint16 cmd, quint16 cmdParams, quint32 offset, const QByteArray &payload)
{
    ByteWriter w;
    w.u8(0x81);
    w.u8(0x05);
    w.u16(cmd);
    w.u16(cmdParams);
    w.u16(quint16(payload.size()));
    // crc and total_len stay zero; the routing under test does not need them. Two prefix bytes and
    // the 16-byte header put the payload at byte 18, where the mid(18) checks start.
    w.u16(0);
    w.u32(0);
    w.u32(offset);
    return (w.result() + payload).leftJustified(64, '\0');
}

// A request of 16 bytes or more: cmd (u16) at 0, offset (u32) at 12.
QByteArray longRequest(quint16 cmd, quint32 offset)
{
    ByteWriter w;
    w.u16(cmd);
    w.u16(0);
    w.u16(0);
    w.u16(0);
    w.u32(0);
    // Four u16 fields and one u32 make 12 bytes, so offset lands at 12 and the request is exactly
    // 16 bytes long.
    w.u32(offset);
    return w.result();
}

class TrevelHubRoutingTest : public TrevelHubTest
{
protected:
    // The test's report reaches the hub even while the keyboard's own
    // answers are held back (see holdAnswers()).
    void deliver(const QByteArray &report)
    {
        keyboard->setSilent(false);
        keyboard->reply(report);
        // Goes back to the test's own choice, not simply to true: without holdAnswers() the
        // keyboard keeps answering. Done before runDue(), so whatever the due work sends meets
        // that state again.
        keyboard->setSilent(m_holding);
        scheduler.runDue();
    }
    // The keyboard answers some requests itself (the information block of
    // 05 C0); from here on only delivered reports answer.
    void holdAnswers()
    {
        m_holding = true;
        keyboard->setSilent(true);
    }

private:
    bool m_holding = false;
};

// Which waiter a 16-byte-header answer reaches.
TEST_F(TrevelHubRoutingTest, LongAnswersReachTheWaiterOfTheirToken)
{
    struct Case {
        const char *what;
        QList<QByteArray> waiters; // packets, in order
        QByteArray answer;
        int reached; // index of the waiter answered; -1 none
    };
    const QByteArray unnamed = hex("05C0");
    // A reply names its request's command in cmd_params. The rows walk the order of choice: exact
    // command and offset, then the sole waiter of that command, then the unnamed one. With waiters
    // at 0x1000 and 0x2000, an answer for 0x3000 is ambiguous and goes to the unnamed waiter
    // (index 2), or to nobody.
    const Case cases[] = {
        {"exact token", {longRequest(0x0C, 0x1000), longRequest(0x0C, 0x2000)}, longReply(0, 0x0C, 0x2000, "x"), 1},
        {"the one waiter of that command, other offset", {longRequest(0x0C, 0x1000)},
         longReply(0, 0x0C, 0x3000, "x"), 0},
        {"two of that command, other offset: the unnamed one", {longRequest(0x0C, 0x1000), longRequest(0x0C, 0x2000),
                                                                unnamed},
         longReply(0, 0x0C, 0x3000, "x"), 2},
        {"two of that command, other offset, no unnamed: none", {longRequest(0x0C, 0x1000), longRequest(0x0C, 0x2000)},
         longReply(0, 0x0C, 0x3000, "x"), -1},
        {"one-byte request waits under (byte, 0)", {QByteArray(1, '\x21'), unnamed}, longReply(0, 0x21, 0, "v").left(40),
         0},
        {"unnamed", {unnamed}, longReply(0, 0xC0, 0, "info"), 0},
        {"an 8-byte reply is no long answer", {unnamed}, EmulatedKeyboard::makeReply(3, 0x20, {}), -1},
    };
    holdAnswers();
    for (const Case &c : cases) {
        // The callbacks write into got by reference, so the settle() further down has to end the
        // leftover waiters before this row's got goes away.
        QList<std::optional<Result>> got(c.waiters.size());
        for (int i = 0; i < c.waiters.size(); ++i)
            data->sendPacket(c.waiters[i], false, [&got, i](const Result &r) { got[i] = r; });
        deliver(c.answer);
        for (int i = 0; i < c.waiters.size(); ++i) {
            if (i == c.reached) {
                ASSERT_TRUE(got[i]) << c.what;
                ASSERT_TRUE(*got[i]) << c.what;
                // The value is everything from byte 18 on, padding included and not cut to len:
                // payload "x" yields 46 bytes, the reply shortened to 40 yields 22.
                EXPECT_EQ(got[i]->value(), c.answer.mid(18)) << c.what;
            } else {
                EXPECT_FALSE(got[i]) << c.what << " waiter " << i;
            }
        }
        // The rest end by time-out, once.
        settle();
        for (int i = 0; i < c.waiters.size(); ++i)
            if (i != c.reached) {
                ASSERT_TRUE(got[i]) << c.what;
                EXPECT_EQ(got[i]->error(), KeyBoardTrevelDataManager::noAnswerText()) << c.what;
            }
        // A waiter left over here could catch the next row's answer.
        EXPECT_FALSE(data->hasWaiters());
    }
}

TEST_F(TrevelHubRoutingTest, PacketsGoOutBehindTheTrevelPrefix)
{
    data->sendPacket(hex("05C0"), false, [](const Result &) {});
    data->sendPacket(QByteArray(1, '\x21'), true, [](const Result &) {});
    const auto out = keyboard->outputReports();
    ASSERT_EQ(out.size(), 2);
    // The packet's own 05 C0 follows 81 directly and the 00 is padding; with the flag true, 81 04
    // goes in front of the 21.
    EXPECT_TRUE(out[0].startsWith(hex("8105C000")));
    EXPECT_TRUE(out[1].startsWith(hex("810421")));
    EXPECT_EQ(out[0].size(), 64);
}

TEST_F(TrevelHubRoutingTest, WaitersEndOnRemovalOrWhenNothingCanBeSent)
{
    std::optional<Result> got;
    data->sendPacket(hex("05C0"), false, [&](const Result &r) { got = r; });
    unplug(keyboard);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->error(), KeyBoardTrevelDataManager::deviceLostText());
    got.reset();
    data->sendPacket(hex("05C0"), false, [&](const Result &r) { got = r; });
    // No settle() here: with no device the callback has already run when sendPacket() returns, so
    // a caller must be ready for it inside the call.
    ASSERT_TRUE(got);
    EXPECT_EQ(got->error(), KeyBoardTrevelDataManager::noDeviceText());
}

TEST_F(TrevelHubRoutingTest, TheVersionReplyGoesToTheVersionWaiterAheadOfOthers)
{
    holdAnswers();
    std::optional<SNorrowKBDataManager::Result> version;
    data->keyboard()->expect(SNorrowKBDataManager::Reply::Version,
                             [&](const SNorrowKBDataManager::Result &r) { version = r; });
    std::optional<Result> other;
    data->sendPacket(hex("05C0"), false, [&](const Result &r) { other = r; });
    // 18 + 46 bytes fill the report exactly, and the pattern does not repeat within 46 bytes, so a
    // value taken one byte off would not match.
    QByteArray reply = longReply(0, 0x21, 0, pattern(46));
    deliver(reply);
    ASSERT_TRUE(version && *version);
    EXPECT_EQ(version->value(), reply.mid(18, 46));
    EXPECT_FALSE(other);
}

TEST_F(TrevelHubRoutingTest, UpdateRepliesGoToTheEngineOnlyWhileUpdating)
{
    QList<std::pair<GamepadHeader, QByteArray>> seen;
    data->onUpdateResponse = [&](const GamepadHeader &h, const QByteArray &p) { seen.append({h, p}); };
    const QByteArray reply = longReply(0, 0xC3, 0x8000, hex("0102"));
    deliver(reply);
    EXPECT_TRUE(seen.isEmpty());
    data->isUpdating = true;
    deliver(reply);
    deliver(reply.left(18)); // too short for an update reply
    data->isUpdating = false;
    // One of three deliveries counts: the first came before isUpdating was set, the last ended at
    // byte 18 with no payload.
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0].first.cmdParams, 0xC3);
    EXPECT_EQ(seen[0].first.offset, 0x8000u);
    // Unlike a sendPacket() result, this payload is cut to len, here 2 bytes, without the padding.
    EXPECT_EQ(seen[0].second, hex("0102"));
}

// The SNorrow data-layer requests of the shared pages reach a Trevel
// keyboard behind its prefix, and its acknowledgements or error replies
// end the waiter of their command.
TEST_F(TrevelHubRoutingTest, SharedKeyboardRequestsUseTheTrevelPrefix)
{
    SNorrowKBDataManager *shared = data->keyboard();
    struct Case {
        const char *what;
        std::function<void(SNorrowKBDataManager::Done)> run;
        quint8 cmd;
    };
    const Case cases[] = {
        {"sleep time", [&](auto done) { shared->setSleepTime(5, done); }, 0x20},
        {"key data", [&](auto done) { shared->writeKeyData(sNorrowPacket(0x01, 0, pattern(12), 40), done); }, 0x01},
        {"macro flag", [&](auto done) { shared->writeMacroFlag(true, 64, done); }, 0x12},
    };
    for (const Case &c : cases) {
        for (bool refused : {false, true}) {
            keyboard->clearRecorded();
            keyboard->failCommand(c.cmd, refused);
            std::optional<bool> got;
            // Counted because a second done call with the same value would not show in got.
            int calls = 0;
            c.run([&](bool ok) {
                got = ok;
                ++calls;
            });
            settle();
            ASSERT_TRUE(got) << c.what;
            EXPECT_EQ(*got, !refused) << c.what;
            EXPECT_EQ(calls, 1) << c.what;
            for (const QByteArray &r : keyboard->outputReports())
                EXPECT_TRUE(r.startsWith(hex("8104"))) << c.what;
            bool sent = false;
            for (const PavlinHeader &h : headers())
                sent = sent || h.cmd == c.cmd;
            EXPECT_TRUE(sent) << c.what;
        }
        // The refusing run comes last and leaves the fault set on the emulator, where it could hit
        // a later case.
        keyboard->failCommand(c.cmd, false);
    }
}

TEST_F(TrevelHubRoutingTest, KeyReportsAreThrottledAndRepeatsDropped)
{
    KSaveKeyData::shared().isStopDealKey = false;
    QList<std::pair<int, bool>> keys;
    QList<std::pair<SuperFunctionKey, bool>> superKeys;
    KeyManager::shared().handlerKey = [&](int key, int, bool pressed) {
        if (key == 0)
            keys.append({key, pressed});
    };
    KeyManager::shared().handlerSuperKey = [&](SuperFunctionKey k, bool pressed) { superKeys.append({k, pressed}); };
    auto report = [&](const QByteArray &payload) {
        deliver(EmulatedKeyboard::makeReply(3, 0x09, payload).left(10 + payload.size()));
    };
    QByteArray pressed(18, '\0');
    pressed[0] = 0x01;
    pressed[16] = 0x01; // superA
    QByteArray released(18, '\0');
    // Bit 0 of byte 0 is key 0. Bytes 16 and 17 form the super key mask, low byte first, so 0x40
    // in byte 17 reads as 0x4000.
    released[17] = 0x40; // Fn (0x4000)

    report(pressed);
    EXPECT_EQ(keys, (QList<std::pair<int, bool>>{{0, true}}));
    scheduler.advance(100);
    report(released); // inside every guard: dropped
    EXPECT_EQ(keys.size(), 1);
    scheduler.advance(900);
    // This also shows that the release dropped at 100 ms was not remembered: compared with that
    // one, the press would count as a change and be passed on.
    report(pressed); // a second later, equal to the last one passed on: dropped
    EXPECT_EQ(keys.size(), 1);
    scheduler.advance(1000);
    report(released);
    EXPECT_EQ(keys, (QList<std::pair<int, bool>>{{0, true}, {0, false}}));
    // Mask 0x0001 -> 0x4000: superA released first, then Fn pressed.
    EXPECT_EQ(superKeys, (QList<std::pair<SuperFunctionKey, bool>>{{SuperFunctionKey::superA, true},
                                                                   {SuperFunctionKey::superA, false},
                                                                   {SuperFunctionKey::Fn, true}}));
}

} // namespace
