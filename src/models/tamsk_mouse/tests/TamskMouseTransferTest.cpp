/*
 * Runs configuration reads and writes against an emulated mouse and checks the packets it
 * received, its configuration block and the one result given to each callback. The transfer tests
 * share a fixture that plugs the mouse in and takes the transfer manager from the hub; a test
 * starts a transfer, lets settle() run it, then looks at the recorded headers by command. The
 * cache tests need no device: they work on the shared profile cache and its settings key, so each
 * first puts the stored list into a known state.
 */
#include "models/tamsk/tests/TamskHubFixture.h"

#include "device/GlobalTool.h"
#include "kit/StoreNotice.h"
#include "models/tamsk_mouse/TamskMouseData.h"
#include "platform/Settings.h"

namespace {

class TamskMouseTransfer : public TamskHubTest
{
protected:
    void SetUp() override
    {
        TamskHubTest::SetUp();
        mouse = plugTamsk(EmulatedTamsk::mouse(), DeviceType::S_TamskMouse);
        io = STamskMouseInOutManager::of(&hub);
        ASSERT_TRUE(io);
    }
    static QByteArray pattern(int n, int seed = 3)
    {
        // Byte i is (5 * i + seed) mod 256, so the default seed gives 3, 8, 13 and byte 54 is 273
        // - 256 = 17. As 5 is odd, no value repeats within 256 bytes, and a chunk stored at the
        // wrong offset shows in a comparison.
        QByteArray b(n, '\0');
        for (int i = 0; i < n; ++i)
            b[i] = char((i * 5 + seed) & 0xFF);
        return b;
    }
    QList<PavlinHeader> sentWith(quint8 cmd) const
    {
        // The order of headersOf() is kept, so index 0 is the first packet with this command.
        QList<PavlinHeader> out;
        for (const PavlinHeader &h : headersOf(mouse))
            if (h.cmd == cmd)
                out.append(h);
        return out;
    }
    EmulatedSNorrowKeyboard *mouse = nullptr;
    STamskMouseInOutManager *io = nullptr;
};

TEST_F(TamskMouseTransfer, ReadIsThreeRequestsAfterTheSwitch)
{
    mouse->setConfigBlock(pattern(140));
    std::optional<STamskMouseInOutManager::ReadResult> got;
    io->readConfig([&](const STamskMouseInOutManager::ReadResult &r) { got = r; });
    settle();
    ASSERT_TRUE(got && got->has_value());
    EXPECT_EQ(**got, pattern(140));
    // The opening packet is the switch: the mouse's 81 44 in front, then 08 00. Only the first ten
    // bytes are compared.
    EXPECT_EQ(mouse->outputReports().first().left(10), hex("81440800000000000000"));
    const auto reads = sentWith(0x02);
    // A packet carries at most 54 bytes, so 140 split into 54 + 54 + 32, at offsets 0, 54 and 108.
    ASSERT_EQ(reads.size(), 3);
    EXPECT_EQ(reads.at(0).len, 54);
    EXPECT_EQ(reads.at(1).offset, 54u);
    EXPECT_EQ(reads.at(2).offset, 108u);
    EXPECT_EQ(reads.at(2).len, 32);
    EXPECT_EQ(sentWith(0x08).size(), 1); // a mouse transfer opens with 08 00 only
}

// The mouse's packets are framed as the mouse's (81 44) while another
// device's card shows: a write that outlived its page goes on while the
// user has turned to the keyboard's card, another family's, or that of a
// second mouse in its boot loader.
TEST_F(TamskMouseTransfer, FramedAsTheMouseWhileAnotherCardShows)
{
    // The shown type is kept in a shared manager that outlives this test, so it is noted here and
    // put back at the end.
    const DeviceType before = KDeviceManager::shared().connectedDevice;
    const auto prefix = STamskMouseDataManager::family().prefix;
    ASSERT_TRUE(prefix);
    for (DeviceType shown : {DeviceType::S_TamskMouse, DeviceType::S_TamskKB, DeviceType::S_NorrowKeyBoard,
                             DeviceType::PavlinKeyBoard, DeviceType::S_TamskMouseBoot}) {
        SCOPED_TRACE(deviceTypeName(shown).toStdString());
        KDeviceManager::shared().setConnectedDevice(shown);
        // The device argument stays the same in each round and only the shown type changes, so a
        // different prefix could come only from the card.
        EXPECT_EQ(prefix(hex("0800"), *hub.connectedPavlinKBDevice), hex("8144"));
    }
    KDeviceManager::shared().setConnectedDevice(before);
}

TEST_F(TamskMouseTransfer, ShortAnswerMovesOnByWhatCame)
{
    mouse->setConfigBlock(pattern(140));
    // Each read answer is cut to 10 bytes although more was asked for. The next request must start
    // at 10, not at 54, or bytes 10 to 53 would be missing from the result.
    mouse->setShortReads(10);
    std::optional<STamskMouseInOutManager::ReadResult> got;
    io->readConfig([&](const STamskMouseInOutManager::ReadResult &r) { got = r; });
    settle();
    ASSERT_TRUE(got && got->has_value());
    EXPECT_EQ(**got, pattern(140));
    const auto reads = sentWith(0x02);
    ASSERT_GE(reads.size(), 2);
    EXPECT_EQ(reads.at(1).offset, 10u);
}

TEST_F(TamskMouseTransfer, FieldWriteGoesOutInItsOwnChunks)
{
    const QByteArray keys = pattern(60, 9);
    std::optional<STamskMouseInOutManager::WriteResult> got;
    // 60 bytes from offset 80 end exactly at 140, the end of the block. Chunks are counted from
    // the field's own start: 54 bytes at 80, then 6 at 134.
    io->writeConfig(keys, 80, [&](const STamskMouseInOutManager::WriteResult &r) { got = r; });
    settle();
    ASSERT_TRUE(got && got->has_value());
    const auto writes = sentWith(0x01);
    ASSERT_EQ(writes.size(), 2);
    EXPECT_EQ(writes.at(0).offset, 80u);
    EXPECT_EQ(writes.at(0).len, 54);
    // The header's sum is the low byte of the CRC-16/Modbus over this chunk's payload alone, not
    // over the whole field.
    EXPECT_EQ(writes.at(0).sum, quint8(GlobalTool::crc16Modbus(keys.left(54)) & 0xFF));
    EXPECT_EQ(writes.at(1).offset, 134u);
    EXPECT_EQ(writes.at(1).len, 6);
    EXPECT_EQ(writes.at(1).sum, quint8(GlobalTool::crc16Modbus(keys.mid(54)) & 0xFF));
    EXPECT_EQ(mouse->configBlock().mid(80), keys);
}

TEST_F(TamskMouseTransfer, RangesPastTheBlockAreRefusedUnsent)
{
    std::optional<STamskMouseInOutManager::WriteResult> got;
    // Two bytes at 139 would end at 141, one past the 140-byte block. There is no settle() before
    // the check, so the refusal has to reach the callback within the call.
    io->writeConfig(hex("0102"), 139, [&](const STamskMouseInOutManager::WriteResult &r) { got = r; });
    ASSERT_TRUE(got && !got->has_value());
    EXPECT_TRUE(mouse->outputReports().isEmpty());
    // Emptied so that the earlier refusal cannot stand in for the next result. One byte at 139
    // ends at 140 and is the last write that fits.
    got.reset();
    io->writeConfig(hex("01"), 139, [&](const STamskMouseInOutManager::WriteResult &r) { got = r; });
    settle();
    ASSERT_TRUE(got && got->has_value());
    EXPECT_EQ(mouse->configBlock().at(139), char(1));
}

TEST_F(TamskMouseTransfer, FailuresEndOnce)
{
    struct Case {
        const char *name;
        std::function<void()> fault;
        std::function<void()> clear;
    };
    // One fault stops the transfer at its opening switch, the other at the first read. Each is
    // undone by its own clear step, so the second case does not inherit the first.
    const Case cases[] = {
        {"silent switch", [&] { mouse->ignoreCommand(0x08); }, [&] { mouse->ignoreCommand(0x08, false); }},
        {"refused read", [&] { mouse->failCommand(0x02); }, [&] { mouse->failCommand(0x02, false); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.fault();
        int calls = 0;
        // Starts as true, so only a callback that reports a failure can turn it false.
        bool ok = true;
        io->readConfig([&](const STamskMouseInOutManager::ReadResult &r) {
            ++calls;
            ok = r.has_value();
        });
        settle();
        EXPECT_EQ(calls, 1);
        EXPECT_FALSE(ok);
        c.clear();
    }
}

TEST_F(TamskMouseTransfer, EmptyReadAnswerFailsTheRead)
{
    // With the emulator's own answer held back, the read is still waiting when the test sends a
    // reply by hand.
    mouse->ignoreCommand(0x02);
    int calls = 0;
    bool ok = true;
    io->readConfig([&](const STamskMouseInOutManager::ReadResult &r) {
        ++calls;
        ok = r.has_value();
    });
    settle(100);
    // The reply has no payload. A read that moves on by what came would stay at the same offset
    // for ever, so an empty answer has to end it as a failure.
    mouse->reply(EmulatedKeyboard::makeReply(0x03, 0x02, {}, 0));
    settle();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(ok);
}

TEST_F(TamskMouseTransfer, RemovalEndsTheWrite)
{
    mouse->ignoreCommand(0x01);
    int calls = 0;
    bool ok = true;
    io->writeConfig(pattern(140), 0, [&](const STamskMouseInOutManager::WriteResult &r) {
        ++calls;
        ok = r.has_value();
    });
    // Lets the write get under way and wait for an acknowledgement that does not come, so that the
    // removal hits a running transfer.
    settle(200);
    unplug(mouse);
    settle();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(ok);
}

// The mouse ends a configuration write with its acknowledgement of 0x12.
TEST_F(TamskMouseTransfer, QuorlAcknowledgementEndsADataWrite)
{
    auto *data = STamskMouseDataManager::of(&hub);
    bool ended = false;
    data->expect(SNorrowKBDataManager::Reply::WriteData, [&](const SNorrowKBDataManager::Result &r) { ended = r.has_value(); });
    // The reply is dispatched directly, with no write sent before it. The flag is read straight
    // afterwards, so the handler has to run inside dispatchReply().
    data->dispatchReply(PavlinHeader{0x03, 0x12, 0, 0, 0}, {});
    EXPECT_TRUE(ended);
}

class TamskMouseCache : public ::testing::Test
{
protected:
    static STamskMouseStruct named(const char *name, quint8 wheel = 0)
    {
        STamskMouseStruct r;
        r.profileName = QByteArray(name);
        r.wheelSpeed = wheel;
        return r;
    }
};

TEST_F(TamskMouseCache, SameNameIsReplacedInPlace)
{
    auto &cache = STamskMouseCacheManager::shared();
    // The cache is shared between tests, so whatever an earlier one left is emptied first.
    cache.save({});
    cache.addOrUpdate(named("a"));
    cache.addOrUpdate(named("b"));
    // The third record has the name of the first: it takes over index 0 with wheel speed 7, "b"
    // stays at index 1 and the size stays 2.
    cache.addOrUpdate(named("a", 7));
    const auto list = cache.loadConfigs();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list.at(0).wheelSpeed, 7);
    EXPECT_EQ(list.at(1).profileName, QByteArray("b"));
    STamskMouseStruct trailing = named("b");
    // Names are compared byte for byte: "b" with a zero after it is another name.
    trailing.profileName.append('\0');
    EXPECT_FALSE(cache.contains(trailing));
    // The record passed in has wheel speed 0 while the stored one has 7; the name alone decides
    // what is removed.
    cache.remove(named("a"));
    EXPECT_EQ(cache.loadConfigs().size(), 1);
}

TEST_F(TamskMouseCache, UndecodableListIsSetAsideNotOverwritten)
{
    auto &cache = STamskMouseCacheManager::shared();
    // Well-formed JSON, but its one entry does not decode as a profile.
    const QByteArray broken = R"([{"flag": 1}])";
    {
        auto s = Settings::open();
        s->setValue(STamskMouseCacheManager::key(), broken);
        s->sync();
    }
    EXPECT_TRUE(cache.loadConfigs().isEmpty());
    EXPECT_FALSE(cache.contains(named("a")));
    EXPECT_EQ(Settings::open()->value(STamskMouseCacheManager::key() + QStringLiteral(".unreadable")).toByteArray(),
              broken);
    // Adding starts a new list of one record, and the copy set aside must survive that save.
    cache.addOrUpdate(named("a"));
    EXPECT_EQ(Settings::open()->value(STamskMouseCacheManager::key() + QStringLiteral(".unreadable")).toByteArray(),
              broken);
    EXPECT_EQ(cache.loadConfigs().size(), 1);
}

} // namespace
