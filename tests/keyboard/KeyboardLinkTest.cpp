#include "support/HubTest.h"

#include "emulator/EmulatedKeyboard.h"
#include "device/ChunkedTransfer.h"
#include "keyboard/KeyboardConfigLink.h"
#include "keyboard/KeyboardPacket.h"

#include <QRandomGenerator>

namespace {

// The 68-key keyboard on the real hub: its replies reach the link through
// the family's reply routing (the hub's data-manager slot).
class KeyboardLinkTest : public HubTest
{
protected:
    void SetUp() override
    {
        HubTest::SetUp();
        keyboard = plug(std::make_unique<EmulatedKeyboard>(record(0x203A)));
        ASSERT_EQ(kind(), DeviceType::S_NorrowKeyBoard);
        ASSERT_EQ(KDeviceManager::shared().devices.size(), 1);
        auto *device = qobject_cast<PavlinKBDevice *>(KDeviceManager::shared().devices.first().connectedPavlinDevice);
        ASSERT_TRUE(device);
        link = std::make_unique<KeyboardConfigLink>(device, &backend);
        hub.registerDataManager(DataManagerFamily::SNorrowKB,
                                [this](const QByteArray &r) { link->handleReport(r); });
        transfer.setLink(link.get());
        transfer.setFraming(KeyboardBlockFraming::configBlock().engineFraming());
        keyboard->clearRecorded();
    }
    void TearDown() override
    {
        hub.unregisterDataManager(DataManagerFamily::SNorrowKB);
        HubTest::TearDown();
    }

    static QByteArray randomBlock(qsizetype n)
    {
        QByteArray b(n, '\0');
        for (char &c : b)
            c = char(QRandomGenerator::global()->bounded(256));
        return b;
    }

    // Runs a write to its end; the error text, empty on success.
    std::optional<QString> write(const QByteArray &block)
    {
        std::optional<QString> outcome;
        transfer.write(block, false, [&](const ChunkedTransfer::WriteResult &r) {
            outcome = r ? QString() : r.error();
        });
        scheduler.runUntilIdle(60000);
        return outcome;
    }
    std::optional<ChunkedTransfer::ReadResult> read(quint32 total)
    {
        std::optional<ChunkedTransfer::ReadResult> outcome;
        transfer.read(total, [&](const ChunkedTransfer::ReadResult &r) { outcome = r; });
        scheduler.runUntilIdle(60000);
        return outcome;
    }
    // The header of every packet the keyboard received (after 81 04).
    QList<PavlinHeader> headers() const
    {
        QList<PavlinHeader> out;
        for (const QByteArray &r : keyboard->outputReports())
            out.append(*PavlinHeader::fromBytes(QByteArrayView(r).sliced(2, 8)));
        return out;
    }

    EmulatedKeyboard *keyboard = nullptr;
    std::unique_ptr<KeyboardConfigLink> link;
    ChunkedTransfer transfer;
};

TEST_F(KeyboardLinkTest, ProfileBlockWriteAndReadAreByteIdentical)
{
    const QByteArray block = randomBlock(1532);
    ASSERT_EQ(write(block), QString());
    EXPECT_EQ(keyboard->configBlock(), block);
    EXPECT_EQ(keyboard->badSums(), 0);
    const auto writes = headers();
    ASSERT_EQ(writes.size(), 29);
    EXPECT_EQ(writes.last().offset, 1512u);
    EXPECT_EQ(writes.last().len, 20);
    for (const PavlinHeader &h : writes) {
        EXPECT_EQ(h.cmd, 0x01);
        EXPECT_EQ(h.sum, keyboardChunkSum(QByteArrayView(block).sliced(h.offset, h.len)));
    }

    keyboard->clearRecorded();
    const auto got = read(1532);
    ASSERT_TRUE(got && got->has_value());
    EXPECT_EQ(**got, block);
    EXPECT_EQ(headers().size(), 29);
}

TEST_F(KeyboardLinkTest, AnswersOtherThanTheAcknowledgementOfThePendingCommandAreNotTaken)
{
    // A live key report and an acknowledgement of another command arrive
    // while a read waits: neither is its answer.
    keyboard->ignoreCommand(0x02);
    std::optional<ChunkedTransfer::ReadResult> outcome;
    transfer.read(10, [&](const ChunkedTransfer::ReadResult &r) { outcome = r; });
    scheduler.runDue();
    keyboard->reply(EmulatedKeyboard::makeReply(3, 0x09, QByteArray(10, '\x11')));
    keyboard->reply(EmulatedKeyboard::makeReply(3, 0x01, QByteArray(10, '\x22')));
    scheduler.advance(2900);
    EXPECT_FALSE(outcome.has_value());
    scheduler.advance(200);
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(outcome->error(), ChunkedTransfer::noAnswerText());
}

TEST_F(KeyboardLinkTest, FailuresEndTheTransferOnce)
{
    struct Case {
        const char *name;
        std::function<void(EmulatedKeyboard *)> fault;
        QString error;
    } cases[] = {
        {"error reply", [](EmulatedKeyboard *k) { k->failCommand(0x01); }, KeyboardConfigLink::errorReplyText()},
        {"silence", [](EmulatedKeyboard *k) { k->ignoreCommand(0x01); }, ChunkedTransfer::noAnswerText()},
        {"removal mid-transfer", [](EmulatedKeyboard *k) { k->unplugAfterWrites(5); },
         KeyboardConfigLink::deviceLostText()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        c.fault(keyboard);
        int ends = 0;
        std::optional<QString> error;
        transfer.write(randomBlock(1532), false, [&](const ChunkedTransfer::WriteResult &r) {
            ++ends;
            error = r ? QString() : r.error();
        });
        scheduler.runUntilIdle(60000);
        EXPECT_EQ(ends, 1);
        EXPECT_EQ(error, c.error);
        EXPECT_FALSE(link->isWaiting());
    }
}

TEST_F(KeyboardLinkTest, ShortAnswersContinueFromTheBytesReceivedAndLongOnesAreCut)
{
    const QByteArray block = randomBlock(300);
    keyboard->setConfigBlock(block);
    keyboard->setShortReads(20);
    auto got = read(300);
    ASSERT_TRUE(got && got->has_value());
    EXPECT_EQ(**got, block);
    EXPECT_EQ(headers().size(), 15); // 20 bytes an answer
    EXPECT_EQ(headers().at(1).offset, 20u);

    keyboard->setShortReads(0);
    keyboard->setLongReads(3);
    keyboard->clearRecorded();
    got = read(300);
    ASSERT_TRUE(got && got->has_value());
    EXPECT_EQ(**got, block);
    EXPECT_EQ(headers().size(), 6);
}

TEST_F(KeyboardLinkTest, CustomColourBlockIsErasedThenWrittenAndReadBack)
{
    transfer.setFraming(KeyboardBlockFraming::customColourBlock().engineFraming());
    const QByteArray block = randomBlock(286);
    ASSERT_EQ(write(block), QString());
    EXPECT_EQ(keyboard->colourErases(), 1);
    const auto sent = headers();
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_EQ(sent.first().cmd, 0x0D);
    EXPECT_EQ(sent.first().len, 1);
    EXPECT_EQ(sent.at(1).cmd, 0x0E);
    EXPECT_EQ(sent.at(1).sum, 0);
    EXPECT_EQ(keyboard->colourBlock(), block);
    const auto got = read(286);
    ASSERT_TRUE(got && got->has_value());
    EXPECT_EQ(**got, block);
}

} // namespace
