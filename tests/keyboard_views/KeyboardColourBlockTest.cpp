#include "KeyboardLightFixture.h"

#include "keyboard/KeyboardRecords.h"
#include "keyboard/views/KeyboardColourBlock.h"

namespace {

class KeyboardColourBlockTest : public KeyboardLightTest
{
protected:
    static QByteArray pattern(qsizetype n)
    {
        QByteArray b(n, '\0');
        for (qsizetype i = 0; i < n; ++i)
            b[i] = char((i * 7 + 3) & 0xFF);
        return b;
    }
};

// The block of the standard edition (283 bytes) or another (286) is read in
// requests of at most 54 bytes, each at the count read before.
TEST_F(KeyboardColourBlockTest, ReadsTheEditionsBlockInChunks)
{
    for (PavlinType edition : {PavlinType::K_Xbox, PavlinType::K_UK}) {
        const qsizetype size = LEDCustomTheme::blockSize(edition);
        keyboard->setColourBlock(pattern(286));
        keyboard->clearRecorded();
        KeyboardColourBlock block(&hub);
        std::optional<QByteArray> got;
        ASSERT_TRUE(block.readBlock(edition, [&](const std::optional<QByteArray> &b, const QString &) { got = b; }));
        advance(1000);
        ASSERT_TRUE(got);
        EXPECT_EQ(*got, pattern(286).left(size));
        quint32 offset = 0;
        for (const QByteArray &p : packets()) {
            const auto h = PavlinHeader::fromBytes(p);
            EXPECT_EQ(h->cmd, 0x0F);
            EXPECT_EQ(h->offset, offset);
            EXPECT_LE(h->len, 54);
            offset += h->len;
        }
        EXPECT_EQ(offset, quint32(size));
    }
}

// A write erases first, then sends the block in chunks the keyboard keeps.
TEST_F(KeyboardColourBlockTest, WriteErasesThenSendsTheBlock)
{
    KeyboardColourBlock block(&hub);
    std::optional<QString> outcome;
    ASSERT_TRUE(block.writeBlock(pattern(283), [&](const QString &e) { outcome = e; }));
    advance(1000);
    EXPECT_EQ(outcome, QString());
    EXPECT_EQ(keyboard->colourErases(), 1);
    EXPECT_EQ(keyboard->colourBlock().left(283), pattern(283));
    ASSERT_FALSE(packets().isEmpty());
    EXPECT_EQ(packets().first(), hexBytes("0D 00 01 00 00 00 00 00"));
}

// Every request ends once: on an error reply, a silent keyboard (time-out)
// or the keyboard's removal; without a keyboard nothing is sent at all.
TEST_F(KeyboardColourBlockTest, EveryRequestEndsOnceWithItsReason)
{
    struct Case {
        const char *name;
        std::function<void(EmulatedKeyboard *)> fault;
        bool unplug;
        QString error;
    };
    const QList<Case> cases = {
        {"error reply", [](EmulatedKeyboard *k) { k->failCommand(0x0E); }, false, QStringLiteral("键盘返回错误")},
        {"silent", [](EmulatedKeyboard *k) { k->ignoreCommand(0x0E); }, false, QStringLiteral("设备无响应")},
        {"removed", [](EmulatedKeyboard *k) { k->ignoreCommand(0x0E); }, true, QStringLiteral("设备已断开")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EmulatedKeyboard *k = plug(std::make_unique<EmulatedKeyboard>(record(0x2028)));
        // Its card shown: it is the keyboard the requests below go to (the
        // fixture's keyboard, plugged first, stays the hub's until then).
        for (const AllDeviceModel &e : KDeviceManager::shared().devices)
            if (DeviceHub::entryDeviceId(e) == k->info().id)
                hub.connectedPavlinKBDevice = hub.entryObjectAs<PavlinKBDevice>(e.connectedPavlinDevice.data());
        ASSERT_TRUE(hub.connectedPavlinKBDevice);
        ASSERT_EQ(hub.connectedPavlinKBDevice->deviceId(), k->info().id);
        c.fault(k);
        KeyboardColourBlock block(&hub);
        int calls = 0;
        QString error;
        ASSERT_TRUE(block.writeBlock(pattern(283), [&](const QString &e) {
            ++calls;
            error = e;
        }));
        advance(50);
        if (c.unplug)
            unplug(k);
        advance(10000);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(error, c.error);
        EXPECT_FALSE(block.isBusy());
        if (!c.unplug)
            unplug(k);
    }
    KeyboardColourBlock block(&hub);
    hub.connectedPavlinKBDevice.reset();
    EXPECT_FALSE(block.writeBlock(pattern(283), [](const QString &) { ADD_FAILURE(); }));
    EXPECT_FALSE(block.readEnableByte([](std::optional<quint8>, const QString &) { ADD_FAILURE(); }));
}

// The setting write and the enable-byte read carry the profile offsets.
TEST_F(KeyboardColourBlockTest, SettingWriteAndEnableRead)
{
    QByteArray config(1532, '\0');
    config[36] = 1;
    keyboard->setConfigBlock(config);
    KeyboardColourBlock block(&hub);
    std::optional<QString> written;
    ASSERT_TRUE(block.writeSetting(PavlinCmd::KEYBOARD_WRITE_RESERVE2_DATA_CMD, 1529, QByteArray(1, '\1'),
                                   [&](const QString &e) { written = e; }));
    advance(100);
    EXPECT_EQ(written, QString());
    std::optional<quint8> enable;
    ASSERT_TRUE(block.readEnableByte([&](std::optional<quint8> v, const QString &) { enable = v; }));
    advance(100);
    EXPECT_EQ(enable, quint8(1));
    EXPECT_EQ(packets(), (QList<QByteArray>{hexBytes("A8 00 01 00 F9 05 00 00 01"), hexBytes("02 00 01 00 24 00 00 00")}));
}

// Only what answers the pending request ends it: an error reply or an
// acknowledgement naming another command is passed over.
TEST_F(KeyboardColourBlockTest, RepliesToOtherCommandsAreIgnored)
{
    QByteArray config(1532, '\0');
    config[36] = 1;
    keyboard->setConfigBlock(config);
    keyboard->ignoreCommand(0x02);
    KeyboardColourBlock block(&hub);
    int calls = 0;
    std::optional<quint8> enable;
    ASSERT_TRUE(block.readEnableByte([&](std::optional<quint8> v, const QString &) {
        ++calls;
        enable = v;
    }));
    advance(50);
    keyboard->reply(EmulatedKeyboard::makeReply(0x04, 0x0E, {}));
    keyboard->reply(EmulatedKeyboard::makeReply(0x03, 0x0F, QByteArray(1, '\0')));
    advance(50);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(block.isBusy());
    keyboard->reply(EmulatedKeyboard::makeReply(0x03, 0x02, QByteArray(1, '\1'), 36));
    advance(50);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(enable, quint8(1));
}

} // namespace
