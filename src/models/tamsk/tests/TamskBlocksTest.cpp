/*
 * Checks how the 1532-byte configuration block and the 512-byte quorl block travel between the
 * hub's managers and an emulated Tamsk keyboard. A test fills or faults the emulated keyboard,
 * starts a read or write on a manager, lets time pass with settle(), then compares the callback's
 * result and the packets the keyboard recorded. Reads ask for at most 54 bytes at a time, so
 * offsets and lengths are asserted beside the content. Later tests answer requests by hand or
 * start several operations at once, to pin down chunk order, joined reads and queueing.
 */
#include "models/tamsk/tests/TamskHubFixture.h"

#include "device/GlobalTool.h"

#include <algorithm>

namespace {

class TamskBlocks : public TamskHubTest
{
protected:
    void SetUp() override
    {
        TamskHubTest::SetUp();
        // Plugged before the managers are looked up through the hub; a null manager fails the
        // assertion below, and gtest then skips the test body.
        keyboard = plugTamsk(EmulatedTamsk::keyboard(), DeviceType::S_TamskKB);
        config = STamskDataConfigManager::of(&hub);
        quorl = STamskKBQuorlKeyDDataManager::of(&hub);
        ASSERT_TRUE(config && quorl);
    }
    // Byte i is (7i + 3) mod 256: 3, 10, 17, and 255 at 36, then 6. Neighbouring 54-byte chunks
    // start 122 apart, and no two of the 29 chunks of a 1532-byte block are alike, so a swapped or
    // repeated chunk changes the result.
    static QByteArray pattern(int n)
    {
        QByteArray b(n, '\0');
        for (int i = 0; i < n; ++i)
            b[i] = char((i * 7 + 3) & 0xFF);
        return b;
    }
    // The read requests sent, as (offset, len).
    QList<std::pair<quint32, int>> requests(quint8 cmd) const
    {
        // Kept in sending order and with repeats, which the tests below count.
        QList<std::pair<quint32, int>> out;
        for (const PavlinHeader &h : headersOf(keyboard))
            if (h.cmd == cmd)
                out.append({h.offset, h.len});
        return out;
    }
    EmulatedSNorrowKeyboard *keyboard = nullptr;
    SPavlinConfigManager *config = nullptr;
    SNorrowQuorlKeyDataManager *quorl = nullptr;
};

TEST_F(TamskBlocks, FullReadIsTwentyNineRequestsInsideTheBracket)
{
    keyboard->setConfigBlock(pattern(1532));
    // Two layers: an empty optional means the callback has not run, an empty result inside it
    // means the read failed. Hence the double dereference for the bytes.
    std::optional<SPavlinConfigManager::ReadResult> got;
    config->readConfig([&](const SPavlinConfigManager::ReadResult &r) { got = r; });
    settle();
    ASSERT_TRUE(got && got->has_value());
    EXPECT_EQ(**got, pattern(1532));
    const auto reads = requests(0x02);
    // 28 chunks of 54 bytes cover 1512 bytes; the 29th takes the remaining 20.
    ASSERT_EQ(reads.size(), 29);
    for (int i = 0; i < 28; ++i)
        EXPECT_EQ(reads.at(i), std::make_pair(quint32(54 * i), 54));
    EXPECT_EQ(reads.last(), std::make_pair(quint32(1512), 20));
    const auto sent = packetsOf(keyboard);
    // The bracket: 08 00 goes out before the first chunk request and 08 01 after the last one.
    EXPECT_EQ(sent.first(), hex("0800000000000000"));
    EXPECT_EQ(sent.last(), hex("0801000000000000"));
    EXPECT_FALSE(keyboard->keyReportsOn() == false && sent.last() != hex("0801000000000000"));
}

TEST_F(TamskBlocks, OneByteAtThirtySixIsOneRequest)
{
    QByteArray block(1532, '\0');
    block[36] = 1;
    keyboard->setConfigBlock(block);
    std::optional<SPavlinConfigManager::ReadResult> got;
    config->readConfig(36, 1, [&](const SPavlinConfigManager::ReadResult &r) { got = r; });
    settle();
    ASSERT_TRUE(got && got->has_value());
    EXPECT_EQ(**got, hex("01"));
    const auto sent = packetsOf(keyboard);
    // The bracket surrounds even a one-byte read: 08 00, the request, 08 01.
    ASSERT_EQ(sent.size(), 3);
    // Length 01 stands in the third byte and the offset from the fifth, low byte first: 0x24 is
    // 36.
    EXPECT_EQ(sent.at(1).left(8), hex("0200010024000000"));
}

TEST_F(TamskBlocks, BadRangesAreRefusedUnsent)
{
    struct Case {
        int offset, length;
        const char *domain;
        int code;
    };
    // 1533 is one byte more than the block. 1500 + 40 = 1540 also passes its end, but there the
    // length alone would fit, so the offset is blamed.
    const Case cases[] = {{0, 0, "InvalidLength", -1}, {0, 1533, "InvalidLength", -1},
                          {1500, 40, "InvalidOffset", -2}, {-1, 1, "InvalidOffset", -2}};
    for (const Case &c : cases) {
        std::optional<SPavlinConfigManager::ReadResult> got;
        config->readConfig(c.offset, c.length, [&](const SPavlinConfigManager::ReadResult &r) { got = r; });
        // No settle() before this: a refused range has to reach the callback before readConfig
        // returns.
        ASSERT_TRUE(got && !got->has_value());
        EXPECT_EQ(got->error().domain, QLatin1String(c.domain));
        EXPECT_EQ(got->error().code, c.code);
    }
    // Not even the opening 08 00 may have been sent.
    EXPECT_TRUE(keyboard->outputReports().isEmpty());
}

TEST_F(TamskBlocks, WriteSendsChecksummedChunks)
{
    const QByteArray block = pattern(1532);
    std::optional<SPavlinConfigManager::WriteResult> got;
    config->writeConfig(block, [&](const SPavlinConfigManager::WriteResult &r) { got = r; });
    settle();
    ASSERT_TRUE(got && got->has_value());
    EXPECT_EQ(keyboard->configBlock(), block);
    QList<PavlinHeader> writes;
    for (const PavlinHeader &h : headersOf(keyboard))
        if (h.cmd == 0x01)
            writes.append(h);
    ASSERT_EQ(writes.size(), 29);
    EXPECT_EQ(writes.last().offset, 1512u);
    EXPECT_EQ(writes.last().len, 20);
    // The checksum is the low byte of the CRC over this chunk's own 20 bytes, not over the whole
    // block.
    EXPECT_EQ(writes.last().sum, quint8(GlobalTool::crc16Modbus(block.mid(1512)) & 0xFF));
    EXPECT_EQ(packetsOf(keyboard).last(), hex("0801000000000000"));
}

TEST_F(TamskBlocks, ReadFailuresEndOnce)
{
    struct Case {
        const char *name;
        std::function<void(EmulatedSNorrowKeyboard *)> fault;
        const char *domain;
    };
    const Case cases[] = {
        {"refused", [](EmulatedSNorrowKeyboard *k) { k->failCommand(0x02); }, "ReadFailed"},
        {"silent", [](EmulatedSNorrowKeyboard *k) { k->ignoreCommand(0x02); }, "ReadFailed"},
        {"switch refused", [](EmulatedSNorrowKeyboard *k) { k->faultCommandWith(0x08, 0, false); }, "ReportControl"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.fault(keyboard);
        // Counted because `got` alone would hide a second callback, which would just overwrite the
        // first result.
        int calls = 0;
        std::optional<SPavlinConfigManager::ReadResult> got;
        config->readConfig([&](const SPavlinConfigManager::ReadResult &r) {
            got = r;
            ++calls;
        });
        settle();
        EXPECT_EQ(calls, 1);
        ASSERT_TRUE(got && !got->has_value());
        EXPECT_EQ(got->error().domain, QLatin1String(c.domain));
        // All three faults are lifted whichever was set, since the next case uses the same
        // keyboard.
        keyboard->failCommand(0x02, false);
        keyboard->ignoreCommand(0x02, false);
        keyboard->faultCommandWith(0x08, 0, false, false);
    }
}

TEST_F(TamskBlocks, QuorlReadIsTenRequests)
{
    keyboard->setQuorlBlock(pattern(512));
    std::optional<SNorrowQuorlKeyDataManager::Result> got;
    quorl->readAll([&](const SNorrowQuorlKeyDataManager::Result &r) { got = r; });
    settle();
    ASSERT_TRUE(got && got->has_value());
    // 512 bytes make eight records of 64.
    EXPECT_EQ((*got)->size(), 8);
    const auto reads = requests(0x11);
    // Nine chunks of 54 bytes reach 486; the tenth takes the last 26.
    ASSERT_EQ(reads.size(), 10);
    EXPECT_EQ(reads.at(8), std::make_pair(quint32(432), 54));
    EXPECT_EQ(reads.last(), std::make_pair(quint32(486), 26));
}

// A Tamsk on its cable and one behind its adapter, the accessory keys of
// each read (the first asked while its card shows, then the second's):
// each read goes to its own keyboard, in its own framing, and ends with
// that keyboard's records; the first's silence fails the first alone.
TEST_F(TamskBlocks, EachKeyboardsAccessoryKeysAreReadFromIt)
{
    struct Case {
        const char *what;
        bool firstSilent;
    };
    const Case cases[] = {{"both answered", false}, {"the first silent", true}};
    const std::shared_ptr<PavlinKBDevice> first = hub.connectedPavlinKBDevice;
    // Reversed so that the two keyboards hold different bytes (the first is 252 here, 3 in the
    // other) and a mixed-up read cannot pass.
    QByteArray besideBlock = pattern(512);
    std::reverse(besideBlock.begin(), besideBlock.end());
    auto *beside = plug(EmulatedTamsk::adapter());
    beside->setQuorlBlock(besideBlock);
    keyboard->setQuorlBlock(pattern(512));
    // The keyboards' cards shown (not the mouse's behind the adapter).
    KDeviceManager::shared().setConnectedDevice(DeviceType::S_TamskKB);
    // The second keyboard's object is found by elimination: the hub entry whose device id is not
    // the first's.
    std::shared_ptr<PavlinKBDevice> second;
    for (const AllDeviceModel &e : KDeviceManager::shared().devices)
        if (DeviceHub::entryDeviceId(e) != first->deviceId())
            second = hub.entryObjectAs<PavlinKBDevice>(e.connectedPavlinDevice.data());
    ASSERT_TRUE(second);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        keyboard->ignoreCommand(0x11, c.firstSilent);
        // Drops the previous case's packets, so the framing checks below see this case's alone.
        keyboard->clearRecorded();
        beside->clearRecorded();
        std::optional<SNorrowQuorlKeyDataManager::Result> firstGot, besideGot;
        // The manager is looked up again after the connected keyboard is switched. Nothing settles
        // between the two calls, so the second read is asked for while the first is still open.
        hub.connectedPavlinKBDevice = first;
        STamskKBQuorlKeyDDataManager::of(&hub)->readAll(
            [&](const SNorrowQuorlKeyDataManager::Result &r) { firstGot = r; });
        hub.connectedPavlinKBDevice = second;
        STamskKBQuorlKeyDDataManager::of(&hub)->readAll(
            [&](const SNorrowQuorlKeyDataManager::Result &r) { besideGot = r; });
        settle();
        ASSERT_TRUE(firstGot && besideGot);
        EXPECT_EQ(firstGot->has_value(), !c.firstSilent);
        if (*firstGot)
            EXPECT_EQ(**firstGot, SNorrowQuorlKeyDataManager::parseQuorlBlock(pattern(512)));
        ASSERT_TRUE(besideGot->has_value());
        EXPECT_EQ(**besideGot, SNorrowQuorlKeyDataManager::parseQuorlBlock(besideBlock));
        ASSERT_FALSE(beside->outputReports().isEmpty());
        // The first two bytes tell the framings apart: 81 04 behind the adapter, 81 84 on the
        // cable.
        for (const QByteArray &r : beside->outputReports())
            EXPECT_EQ(r.left(2), hex("8104"));
        for (const QByteArray &r : keyboard->outputReports())
            EXPECT_EQ(r.left(2), hex("8184"));
    }
    keyboard->ignoreCommand(0x11, false);
    hub.connectedPavlinKBDevice = first;
}

// A chunk that comes ahead of the one asked for is kept (once) and the due
// one asked again; the kept chunk answers its own request, so the next
// request goes further. A repeated older chunk is dropped.
TEST_F(TamskBlocks, EarlyAndDuplicatedQuorlChunks)
{
    const QByteArray block = pattern(512);
    keyboard->setQuorlBlock(block);
    keyboard->ignoreCommand(0x11); // answered below, request by request
    std::optional<SNorrowQuorlKeyDataManager::Result> got;
    quorl->readAll([&](const SNorrowQuorlKeyDataManager::Result &r) { got = r; });
    qsizetype answered = 0;
    bool early = false;
    // The round limit ends the loop if the read never calls back; the assertion after it then
    // fails.
    for (int round = 0; round < 100 && !got; ++round) {
        settle(20);
        const auto reads = requests(0x11);
        // `answered` lives across rounds, so a request is answered once, including the repeated
        // ones for 54.
        while (answered < reads.size()) {
            const auto [offset, length] = reads.at(answered++);
            if (offset == 54 && !early) {
                // While 54 is due: the chunk at 108 twice, and the one at 0 again.
                early = true;
                keyboard->reply(EmulatedKeyboard::makeReply(0x03, 0x11, block.mid(108, 54), 108));
                keyboard->reply(EmulatedKeyboard::makeReply(0x03, 0x11, block.mid(108, 54), 108));
                keyboard->reply(EmulatedKeyboard::makeReply(0x03, 0x11, block.mid(0, 54), 0));
            }
            keyboard->reply(EmulatedKeyboard::makeReply(0x03, 0x11, block.mid(offset, length), offset));
        }
    }
    ASSERT_TRUE(got && got->has_value());
    EXPECT_EQ(SNorrowQuorlKeyDataManager::parseQuorlBlock(block), **got);
    QList<quint32> offsets;
    for (const auto &r : requests(0x11))
        offsets.append(r.first);
    // 54 asked again for each early chunk; 108 came from the kept chunk.
    EXPECT_FALSE(offsets.contains(108u));
    // The offsets run 0, 54, 54, 54, 162: once 54 arrives, the kept chunk fills 108 and the read
    // moves on. Not being found gives -1, which the next check catches too.
    const qsizetype at162 = offsets.indexOf(162u);
    ASSERT_GT(at162, 0);
    EXPECT_EQ(offsets.at(at162 - 1), 54u);
    EXPECT_EQ(offsets.count(54u), 3);
}

TEST_F(TamskBlocks, TooManyEarlyChunksFailTheRead)
{
    keyboard->setQuorlBlock(pattern(512));
    keyboard->ignoreCommand(0x11);
    std::optional<SNorrowQuorlKeyDataManager::Result> got;
    int calls = 0;
    quorl->readAll([&](const SNorrowQuorlKeyDataManager::Result &r) {
        got = r;
        ++calls;
    });
    // Lets the read send its request for offset 0 before the chunks arrive.
    settle(100);
    // Offsets 54 to 324, six chunks all ahead of the one due at 0, which is never answered.
    for (int i = 0; i < 6; ++i)
        keyboard->reply(EmulatedKeyboard::makeReply(0x03, 0x11, QByteArray(54, '\x01'), quint32(54 * (i + 1))));
    settle();
    EXPECT_EQ(calls, 1);
    ASSERT_TRUE(got && !got->has_value());
    EXPECT_EQ(got->error().domain, QStringLiteral("ReadFailed"));
    EXPECT_EQ(got->error().code, -3);
}

TEST_F(TamskBlocks, SecondQuorlReadJoinsTheRunningOne)
{
    keyboard->setQuorlBlock(pattern(512));
    int calls = 0;
    // Only successes are counted, so 2 means that both callers got the records.
    quorl->readAll([&](const SNorrowQuorlKeyDataManager::Result &r) { calls += r.has_value(); });
    quorl->readAll([&](const SNorrowQuorlKeyDataManager::Result &r) { calls += r.has_value(); });
    settle();
    EXPECT_EQ(calls, 2);
    // Ten requests serve both callers; two separate reads would have made twenty.
    EXPECT_EQ(requests(0x11).size(), 10);
}

} // namespace

namespace {

// Operations on one keyboard run one after the other as whole
// transactions: a setting and an assignment write asked for during a block
// read go out after the read's 08 01, each in call order, and each ends
// once.
TEST_F(TamskBlocks, OperationsQueueAsWholeTransactions)
{
    keyboard->setConfigBlock(pattern(1532));
    QStringList order;
    // The three operations are asked for back to back, before any time passes, so the later two
    // find the read unfinished.
    config->readConfig([&](const SPavlinConfigManager::ReadResult &r) { order << (r ? "read" : "read failed"); });
    STamskDataManager::of(&hub)->setSleepTime(9, [&](bool ok) { order << (ok ? "sleep" : "sleep failed"); });
    // Byte 144: sixteen bytes into the third 64-byte record.
    quorl->writeKeyMappings({KeyboardMapping{0, 1024, 4}}, 16 + 64 * 2,
                            [&](bool ok) { order << (ok ? "keys" : "keys failed"); });
    settle();
    EXPECT_EQ(order, (QStringList{"read", "sleep", "keys"}));
    const auto sent = packetsOf(keyboard);
    const qsizetype sleepAt = sent.indexOf(hex("2009000000000000"));
    ASSERT_GT(sleepAt, 0);
    // The setting goes between two brackets: the read's 08 01 stands just before it and the
    // assignment write's 08 00 just after.
    EXPECT_EQ(sent.at(sleepAt - 1), hex("0801000000000000"));
    EXPECT_EQ(sent.at(sleepAt + 1), hex("0800000000000000"));
    // Length 0x30 is 48, the 12-byte mapping and 36 zeros; offset 0x90 is 144, the one passed
    // above.
    EXPECT_EQ(sent.at(sleepAt + 2),
              hex("1200300090000000") + KeyboardMapping({0, 1024, 4}).toBytes() + QByteArray(36, '\0'));
    EXPECT_EQ(keyboard->quorlBlock().mid(16 + 128, 12), KeyboardMapping({0, 1024, 4}).toBytes());
    EXPECT_EQ(keyboard->sleepTime(), 9);
}

} // namespace
