/*
 * Drives the Tamsk keyboard's data manager against an emulated keyboard and checks the exact
 * packets sent, what the keyboard then holds and how often a callback runs. Requests go out
 * through the manager, and settle() runs the clock through answers, resends and timeouts before
 * the results are read. Faults set on the emulator refuse or ignore one command, and they stay set
 * until cleared. Incoming reports are tested the other way round, by handing a packet to the
 * manager or letting the keyboard send one.
 */
#include "models/tamsk/tests/TamskHubFixture.h"

#include "device/GlobalTool.h"

namespace {

class TamskKeyboardChannel : public TamskHubTest
{
protected:
    void SetUp() override
    {
        TamskHubTest::SetUp();
        keyboard = plugTamsk(EmulatedTamsk::keyboard(), DeviceType::S_TamskKB);
        data = STamskDataManager::of(&hub);
        // A fatal failure in SetUp keeps the test body from running, so the tests use data without
        // checking it.
        ASSERT_TRUE(data);
    }
    // Not owned: plugTamsk() hands the device itself over. A test that unplugs it and goes on must
    // stop using this pointer.
    EmulatedSNorrowKeyboard *keyboard = nullptr;
    SNorrowKBDataManager *data = nullptr;
};

// Each one-byte setting goes out behind 81 84 and ends once: acknowledged,
// refused, or unanswered (five resends a second apart, then the wait ends).
TEST_F(TamskKeyboardChannel, OneByteSettingsEndOnceInEveryCase)
{
    enum class Fault { none, error, silent };
    struct Case {
        const char *name;
        quint8 cmd;
        Fault fault;
        bool expected;
        int writes;
    };
    const Case cases[] = {
        {"sleep", 0x20, Fault::none, true, 1},     {"lamp", 0x21, Fault::none, true, 1},
        {"volume", 0x22, Fault::none, true, 1},    {"refused", 0x20, Fault::error, false, 1},
        {"silent", 0x21, Fault::silent, false, 6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        keyboard->clearRecorded();
        // Both faults are set in each case, true or false, so one case never inherits the other's
        // fault.
        keyboard->failCommand(c.cmd, c.fault == Fault::error);
        keyboard->ignoreCommand(c.cmd, c.fault == Fault::silent);
        int calls = 0;
        // Starts as the opposite of the expected result, so a callback that never runs cannot
        // pass.
        bool result = !c.expected;
        auto done = [&](bool ok) {
            ++calls;
            result = ok;
        };
        if (c.cmd == 0x20)
            data->setSleepTime(5, done);
        else if (c.cmd == 0x21)
            data->setLedSleepTime(5, done);
        else
            data->setVolumeStep(5, done);
        settle();
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(result, c.expected);
        // An ignored command counts six: the first sending and five resends. A refusal counts one,
        // since an answer of either sort ends the resending.
        ASSERT_EQ(keyboard->outputReports().size(), c.writes);
        // Two prefix bytes, then the eight-byte header: the command, the value 5 in the byte after
        // it, and six zeros.
        EXPECT_EQ(keyboard->outputReports().first().left(10),
                  hex("8184") + QByteArray(1, char(c.cmd)) + hex("05000000000000"));
        keyboard->failCommand(c.cmd, false);
        keyboard->ignoreCommand(c.cmd, false);
    }
}

TEST_F(TamskKeyboardChannel, RemovalEndsAWaitingSetting)
{
    // Without an answer the setting is still waiting when the keyboard is unplugged.
    keyboard->ignoreCommand(0x20);
    int calls = 0;
    bool result = true;
    data->setSleepTime(5, [&](bool ok) {
        ++calls;
        result = ok;
    });
    unplug(keyboard);
    settle();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(result);
}

TEST_F(TamskKeyboardChannel, VolumeAcknowledgementReachesTheKeyboard)
{
    bool ok = false;
    data->setVolumeStep(3, [&](bool r) { ok = r; });
    settle();
    EXPECT_TRUE(ok);
    EXPECT_EQ(keyboard->volumeStep(), 3);
    EXPECT_EQ(keyboard->configBlock().at(1481), char(3));
}

// A key's write is one transaction: 08 00, the packet, 08 01.
TEST_F(TamskKeyboardChannel, KeyWriteIsOneBracketedTransaction)
{
    KeyboardMapping m{0x04, 0, 1};
    // Key entries start at 40 and take 12 bytes, so entry 3 lies at 40 + 36 = 76, where the block
    // is read back below.
    const QByteArray packet = sNorrowPacket(0x01, 0, m.toBytes(), 40 + 12 * 3);
    bool ok = false;
    int calls = 0;
    data->writeKeyData(packet, [&](bool r) {
        ok = r;
        ++calls;
    });
    settle();
    EXPECT_TRUE(ok);
    EXPECT_EQ(calls, 1);
    const auto sent = packetsOf(keyboard);
    ASSERT_EQ(sent.size(), 3);
    EXPECT_EQ(sent.at(0), hex("0800000000000000"));
    EXPECT_EQ(sent.at(1), packet);
    EXPECT_EQ(sent.at(2), hex("0801000000000000"));
    EXPECT_EQ(keyboard->configBlock().mid(76, 12), m.toBytes());
}

// Whatever becomes of the packet -- refused, unanswered (five resends), or
// 08 00 itself unanswered -- its 08 00 is closed by 08 01 and the write
// ends once, failed; only a keyboard that has gone gets nothing more.
TEST_F(TamskKeyboardChannel, KeyReportsComeBackOnAfterAFailedWrite)
{
    enum class Fault { refused, silent, removed };
    struct Case {
        const char *name;
        quint8 cmd;
        Fault fault;
        QList<QByteArray> sent;
    };
    // The two halves of the bracket, which differ only in the second byte: 0 turns key reports
    // off, 1 turns them on.
    const QByteArray off = hex("0800000000000000"), on = hex("0801000000000000");
    const QByteArray packet = sNorrowPacket(0x01, 0, KeyboardMapping{0x04, 0, 1}.toBytes(), 40 + 12 * 3);
    const QList<QByteArray> resent(6, packet);
    // In the third row the ignored 0x08 covers both halves, so each goes out six times and the key
    // packet never does.
    const Case cases[] = {
        {"refused", 0x01, Fault::refused, {off, packet, on}},
        {"unanswered", 0x01, Fault::silent, QList<QByteArray>{off} + resent + QList<QByteArray>{on}},
        {"reports off unanswered", 0x08, Fault::silent, {off, off, off, off, off, off, on, on, on, on, on, on}},
        {"keyboard removed", 0x01, Fault::removed, {off, packet}},
    };
    // The removal comes last: nothing is plugged after it.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        keyboard->clearRecorded();
        const QByteArray before = keyboard->configBlock();
        keyboard->failCommand(c.cmd, c.fault == Fault::refused);
        // Ignored for the removal too, so the keyboard leaves while the packet still waits for its
        // answer.
        keyboard->ignoreCommand(c.cmd, c.fault != Fault::refused);
        int calls = 0;
        bool ok = true;
        data->writeKeyData(packet, [&](bool r) {
            ++calls;
            ok = r;
        });
        // Keeps the pointer for reading the record after the member is cleared.
        EmulatedSNorrowKeyboard *seen = keyboard;
        if (c.fault == Fault::removed) {
            // Long enough for 08 00 to be answered and the packet sent, but well short of the
            // first resend after a second.
            settle(100);
            unplug(keyboard);
            keyboard = nullptr;
        }
        settle();
        EXPECT_EQ(calls, 1);
        EXPECT_FALSE(ok);
        EXPECT_EQ(packetsOf(seen), c.sent);
        if (keyboard) {
            // A failed write must leave the block as it was.
            EXPECT_EQ(keyboard->configBlock(), before);
            keyboard->failCommand(c.cmd, false);
            keyboard->ignoreCommand(c.cmd, false);
        }
    }
}

// The Quorl delete ends at its acknowledgement (reports stay off); the
// index query ends after 08 01 with the keyboard's answer.
TEST_F(TamskKeyboardChannel, QuorlDeleteAndIndexQuery)
{
    bool deleted = false;
    data->deleteQuorlKeys(false, {0x11223344}, [&](bool r) { deleted = r; });
    settle();
    EXPECT_TRUE(deleted);
    auto sent = packetsOf(keyboard);
    ASSERT_EQ(sent.size(), 2);
    // The length byte 04 covers one key id, sent low byte first: 0x11223344 becomes 44 33 22 11.
    EXPECT_EQ(sent.at(1), hex("1582040000000000") + hex("44332211"));

    keyboard->clearRecorded();
    keyboard->setPayload(0x19, hex("010203"));
    std::optional<QByteArray> index;
    data->requestQuorlConfigIndex({7}, [&](std::optional<QByteArray> r) { index = r; });
    settle();
    ASSERT_TRUE(index);
    // Only the first three bytes are compared, so the answer may be longer than the payload set.
    EXPECT_EQ(index->left(3), hex("010203"));
    sent = packetsOf(keyboard);
    ASSERT_EQ(sent.size(), 3);
    // Read from the raw report: the header's length byte is 0, so packetsOf() would cut off the
    // four bytes that carry index 7.
    EXPECT_EQ(keyboard->outputReports().at(1).mid(2, 12), hex("1900000000000000") + hex("07000000"));
    EXPECT_EQ(sent.at(2), hex("0801000000000000"));
}

// Live key reports: the super-key mask in the keyboard's bit order.
TEST_F(TamskKeyboardChannel, SuperKeyMaskFollowsTheBitOrder)
{
    QList<std::pair<SuperFunctionKey, bool>> heard;
    KeyManager::shared().handlerSuperKey = [&](SuperFunctionKey k, bool down) { heard.append({k, down}); };
    QByteArray payload(18, '\0');
    // Byte 16 holds the mask; 0x10 sets bit 4 alone, so exactly one key must be heard.
    payload[16] = char(0x10);
    data->dispatchReply(PavlinHeader{0x03, 0x09, 18, 0, 0}, payload);
    settle(1000);
    ASSERT_EQ(heard.size(), 1);
    EXPECT_EQ(heard.first().first, SuperFunctionKey::bSlot2);
    EXPECT_TRUE(heard.first().second);
}

// The accessory notice (0x13 with parameter 0) is reported; with another
// parameter it is not.
TEST_F(TamskKeyboardChannel, AccessoryNoticeOnlyWithParameterZero)
{
    QList<QByteArray> notices;
    QObject::connect(data, &SNorrowKBDataManager::quorlInfoReported, [&](const QByteArray &p) { notices.append(p); });
    // The notice with parameter 1 goes first; if it were reported, the count and the first entry
    // below would both be wrong.
    data->dispatchReply(PavlinHeader{0x13, 1, 2, 0, 0}, hex("0102"));
    data->dispatchReply(PavlinHeader{0x13, 0, 2, 0, 0}, hex("0304"));
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices.first(), hex("0304"));
}

} // namespace

namespace {

// A version report (byte 1 = 5, byte 4 = 0x21, at least 61 bytes) gives its
// bytes from 18; a shorter one is an ordinary reply.
TEST_F(TamskKeyboardChannel, VersionReportGivesBytesFromEighteen)
{
    QByteArray report(64, '\0');
    report[0] = char(0x81);
    report[1] = 0x05;
    report[4] = 0x21;
    // Each byte holds its own index, so a result cut at the wrong place would not start with 18.
    for (int i = 18; i < 64; ++i)
        report[i] = char(i);
    std::optional<QByteArray> version;
    data->expect(SNorrowKBDataManager::Reply::Version, [&](const SNorrowKBDataManager::Result &r) {
        if (r)
            version = *r;
    });
    // Carries the right marks but has only 40 bytes. It must neither complete the expectation nor
    // use it up, because the full report after it has to be delivered.
    keyboard->reply(report.left(40));
    settle(100);
    EXPECT_FALSE(version);
    keyboard->reply(report);
    settle(100);
    ASSERT_TRUE(version);
    // 64 - 18 = 46 bytes, up to the end of the report.
    EXPECT_EQ(*version, report.mid(18));
}

} // namespace
