#include "models/snorrow/tests/SNorrowKBDataManagerFixture.h"

#include "models/snorrow/SNorrowKBConfigTransfer.h"
#include "models/snorrow/SNorrowKBLightData.h"
#include "models/snorrow/SNorrowQuorlKeyDataManager.h"

#include <QRandomGenerator>

namespace {

QByteArray randomBlock(qsizetype n)
{
    QByteArray b(n, '\0');
    for (char &c : b)
        c = char(QRandomGenerator::global()->bounded(256));
    return b;
}

class SNorrowKBBlocksTest : public SNorrowHubTest
{
protected:
    void SetUp() override
    {
        SNorrowHubTest::SetUp();
        config = SPavlinConfigManager::of(data);
        quorl = SNorrowQuorlKeyDataManager::of(data);
    }

    std::optional<SPavlinConfigManager::WriteResult> writeConfig(const QByteArray &block)
    {
        std::optional<SPavlinConfigManager::WriteResult> got;
        int calls = 0;
        config->writeConfig(block, [&](const auto &r) {
            ++calls;
            got = r;
        });
        settle();
        EXPECT_LE(calls, 1);
        return got;
    }
    std::optional<SPavlinConfigManager::ReadResult> readConfig()
    {
        std::optional<SPavlinConfigManager::ReadResult> got;
        int calls = 0;
        config->readConfig([&](const auto &r) {
            ++calls;
            got = r;
        });
        settle();
        EXPECT_LE(calls, 1);
        return got;
    }
    std::optional<SNorrowQuorlKeyDataManager::Result> readQuorl()
    {
        std::optional<SNorrowQuorlKeyDataManager::Result> got;
        quorl->readAll([&](const auto &r) { got = r; });
        settle();
        return got;
    }
    QList<PavlinHeader> headersOf(quint8 cmd) const
    {
        QList<PavlinHeader> out;
        for (const PavlinHeader &h : headers())
            if (h.cmd == cmd)
                out.append(h);
        return out;
    }
    static LEDCustomTheme theme(int colourBytes)
    {
        LEDCustomTheme t;
        t.brightness = 3;
        t.colorFlag = 1;
        t.type = 2;
        t.color = randomBlock(colourBytes);
        t.isDone = 1;
        return t;
    }

    SPavlinConfigManager *config = nullptr;
    SNorrowQuorlKeyDataManager *quorl = nullptr;
};

// --- Configuration block ------------------------------------------------------------------

TEST_F(SNorrowKBBlocksTest, ConfigurationWrittenReadsBackIdentical)
{
    const QByteArray block = randomBlock(1532);
    const auto written = writeConfig(block);
    ASSERT_TRUE(written && written->has_value());
    EXPECT_EQ(keyboard->configBlock(), block);
    EXPECT_EQ(keyboard->badSums(), 0);
    EXPECT_EQ(packets(8).first(), hexBytes("0800000000000000"));
    const auto chunks = headersOf(0x01);
    ASSERT_EQ(chunks.size(), 29);
    EXPECT_EQ(chunks.last().offset, 1512u);
    EXPECT_EQ(chunks.last().len, 20);
    EXPECT_EQ(chunks.at(1).sum, keyboardChunkSum(QByteArrayView(block).sliced(54, 54)));
    EXPECT_FALSE(keyboard->keyReportsOn()); // left off for the caller

    keyboard->clearRecorded();
    const auto read = readConfig();
    ASSERT_TRUE(read && read->has_value());
    EXPECT_EQ(**read, block);
    const auto requests = headersOf(0x02);
    ASSERT_EQ(requests.size(), 29);
    EXPECT_EQ(requests.last().len, 20);
    EXPECT_EQ(requests.last().offset, 1512u);

    // A keyboard answering in short pieces is asked for the rest.
    keyboard->setShortReads(30);
    const auto again = readConfig();
    ASSERT_TRUE(again && again->has_value());
    EXPECT_EQ(**again, block);
}

TEST_F(SNorrowKBBlocksTest, ConfigurationTransfersRefusedOrFailedEndWithTheirError)
{
    EXPECT_TRUE(keyboard->outputReports().isEmpty());
    // Too large: nothing sent.
    auto tooLarge = writeConfig(QByteArray(1533, 'x'));
    ASSERT_TRUE(tooLarge);
    EXPECT_TRUE(tooLarge->error().is(SNorrowKBError::configDataTooLarge()));
    EXPECT_TRUE(keyboard->outputReports().isEmpty());

    // Empty data: reports off, success, no chunk.
    auto empty = writeConfig({});
    ASSERT_TRUE(empty && empty->has_value());
    EXPECT_EQ(packets(8), (QList<QByteArray>{hexBytes("0800000000000000")}));

    // A second read while one runs is refused and leaves the first alone.
    std::optional<SPavlinConfigManager::ReadResult> first, second;
    config->readConfig([&](const auto &r) { first = r; });
    config->readConfig([&](const auto &r) { second = r; });
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->error().is(SNorrowKBError::operationInProgress()));
    settle();
    ASSERT_TRUE(first && first->has_value());

    struct Case {
        const char *name;
        quint8 cmd;
        bool silent;
        SNorrowKBError read, write;
    };
    const QList<Case> cases = {
        {"reports off refused", 0x08, false, SNorrowKBError::reportControl(), SNorrowKBError::reportControl()},
        {"reports off unanswered", 0x08, true, SNorrowKBError::reportControl(), SNorrowKBError::reportControl()},
        {"error reply", 0x02, false, SNorrowKBError::readFailed(), SNorrowKBError::writeFailed()},
        {"silence", 0x02, true, SNorrowKBError::readFailed(), SNorrowKBError::writeFailed()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const quint8 writeCmd = c.cmd == 0x02 ? 0x01 : c.cmd;
        fault(c.cmd, c.silent);
        auto r = readConfig();
        ASSERT_TRUE(r && !r->has_value());
        EXPECT_TRUE(r->error().is(c.read)) << qPrintable(r->error().domain);
        clearFault(c.cmd);
        fault(writeCmd, c.silent);
        auto w = writeConfig(QByteArray(100, 'y'));
        ASSERT_TRUE(w && !w->has_value());
        EXPECT_TRUE(w->error().is(c.write)) << qPrintable(w->error().domain);
        clearFault(writeCmd);
        // A fresh transfer succeeds.
        auto ok = readConfig();
        ASSERT_TRUE(ok && ok->has_value());
    }

    unplug(keyboard);
    auto gone = readConfig();
    ASSERT_TRUE(gone);
    EXPECT_TRUE(gone->error().is(SNorrowKBError::deviceNotConnected()));
}

// --- Quorl key block ----------------------------------------------------------------------

TEST_F(SNorrowKBBlocksTest, QuorlBlockReadsEightRecords)
{
    QByteArray block = randomBlock(512);
    // Record 2: identifier 0x01020304, kind 5, two keys; its second binding
    // has the mapping type 9, read as 0.
    const QByteArray record = hexBytes("02092020 04030201 0000 0000 05 02 01 02") + hexBytes("01000000 00040000 04000000")
                              + hexBytes("02000000 07000000 09000000");
    block.replace(128, record.size(), record);
    keyboard->setQuorlBlock(block);
    const auto got = readQuorl();
    ASSERT_TRUE(got && got->has_value());
    ASSERT_EQ((*got)->size(), 8);
    const QUORL_KEYBOARD_MAPPING_INFO &r = (*got)->at(2);
    EXPECT_EQ(r.uuid, 0x01020304u);
    EXPECT_EQ(r.DeviceType, 5);
    EXPECT_EQ(r.KeyCount, 2);
    EXPECT_EQ(r.DevIndex, 2);
    EXPECT_EQ(r.keyboard_mappings[0].mapping, 1024u);
    EXPECT_EQ(r.keyboard_mappings[0].mappingType, 4u);
    EXPECT_EQ(r.keyboard_mappings[1].mapping, 7u);
    EXPECT_EQ(r.keyboard_mappings[1].mappingType, 0u);

    const auto all = packets(8);
    ASSERT_EQ(all.size(), 12);
    EXPECT_EQ(all.first(), hexBytes("0800000000000000"));
    EXPECT_EQ(all.last(), hexBytes("0801000000000000"));
    const auto reads = headersOf(0x11);
    ASSERT_EQ(reads.size(), 10);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(reads.at(i).offset, quint32(54 * i));
        EXPECT_EQ(reads.at(i).len, 54);
    }
    EXPECT_EQ(reads.last().offset, 486u);
    EXPECT_EQ(reads.last().len, 26);

    // A reply of 30 bytes moves the offset by 30.
    keyboard->clearRecorded();
    keyboard->setShortReads(30);
    const auto shortGot = readQuorl();
    ASSERT_TRUE(shortGot && shortGot->has_value());
    EXPECT_EQ((*shortGot)->at(2), r);
    EXPECT_EQ(headersOf(0x11).at(1).offset, 30u);
}

TEST_F(SNorrowKBBlocksTest, SecondQuorlReadJoinsTheRunningOne)
{
    QList<int> order;
    QList<SNorrowQuorlKeyDataManager::Result> results;
    quorl->readAll([&](const auto &r) {
        order.append(1);
        results.append(r);
    });
    EXPECT_TRUE(quorl->isReading());
    quorl->readAll([&](const auto &r) {
        order.append(2);
        results.append(r);
    });
    settle();
    EXPECT_EQ(order, (QList<int>{1, 2}));
    ASSERT_EQ(results.size(), 2);
    ASSERT_TRUE(results.at(0).has_value());
    EXPECT_EQ(*results.at(0), *results.at(1));
    EXPECT_EQ(headersOf(0x11).size(), 10);

    unplug(keyboard);
    bool heard = false;
    quorl->readAll([&](const auto &r) {
        heard = true;
        EXPECT_TRUE(r.error().is(SNorrowKBError::deviceNotConnected()));
    });
    EXPECT_TRUE(heard);
}

// --- Light block --------------------------------------------------------------------------

TEST_F(SNorrowKBBlocksTest, LightBlockWrittenReadsBack)
{
    const LEDCustomTheme t = theme(216);
    SNorrowKBLightDataUpdater updater(data, t);
    ASSERT_EQ(updater.themeData.size(), 226);
    std::optional<bool> wrote;
    updater.writeNextChunk([&](bool ok) { wrote = ok; });
    settle();
    EXPECT_EQ(wrote, true);
    const auto chunks = headersOf(0x0E);
    ASSERT_EQ(chunks.size(), 5);
    EXPECT_EQ(packets(8).last(), hexBytes("0E000A00D8000000"));
    EXPECT_EQ(keyboard->colourBlock().left(226), updater.themeData);
    EXPECT_EQ(keyboard->colourErases(), 0);

    keyboard->clearRecorded();
    SNorrowKBLightDataReadManager reader(data);
    std::optional<std::pair<bool, QByteArray>> read;
    reader.readNextChunk([&](bool ok, const QByteArray &bytes) { read = {ok, bytes}; });
    settle();
    ASSERT_TRUE(read && read->first);
    EXPECT_EQ(read->second, updater.themeData);
    EXPECT_EQ(packets(8).size(), 5);
    EXPECT_EQ(packets(8).last(), hexBytes("0F000A00D8000000"));
    EXPECT_EQ(LEDCustomTheme::fromBytes(read->second, PavlinType::K_NorrowKB).value(), t);

    // Answers of 50 bytes: the reader asks for the rest and gets it all.
    keyboard->setShortReads(50);
    read.reset();
    SNorrowKBLightDataReadManager(data).readNextChunk([&](bool ok, const QByteArray &b) { read = {ok, b}; });
    settle();
    ASSERT_TRUE(read && read->first);
    EXPECT_EQ(read->second, updater.themeData);

    // A 54-byte theme goes in one chunk.
    keyboard->clearRecorded();
    wrote.reset();
    SNorrowKBLightDataUpdater small(data, theme(44));
    small.writeNextChunk([&](bool ok) { wrote = ok; });
    settle();
    EXPECT_EQ(wrote, true);
    EXPECT_EQ(headersOf(0x0E).size(), 1);
}

// The keyboard's error reply and silence end each block transfer once, with
// failure; a fresh transfer then succeeds.
TEST_F(SNorrowKBBlocksTest, EachBlockEndsOnceOnErrorReplyOrSilence)
{
    struct Block {
        const char *name;
        quint8 cmd;
    };
    const QList<Block> blocks = {
        {"configuration read", 0x02}, {"Quorl block", 0x11}, {"light write", 0x0E}, {"light read", 0x0F}};
    auto start = [&](quint8 cmd, std::function<void(bool)> done) {
        switch (cmd) {
        case 0x02:
            return config->readConfig([done](const auto &r) { done(r.has_value()); });
        case 0x11:
            return quorl->readAll([done](const auto &r) { done(r.has_value()); });
        case 0x0E:
            return SNorrowKBLightDataUpdater(data, theme(216)).writeNextChunk(done);
        default:
            return SNorrowKBLightDataReadManager(data).readNextChunk([done](bool ok, const QByteArray &) { done(ok); });
        }
    };
    for (const Block &b : blocks) {
        for (bool silent : {false, true}) {
            SCOPED_TRACE(std::string(b.name) + (silent ? " silent" : " error"));
            fault(b.cmd, silent);
            QList<bool> ends;
            start(b.cmd, [&](bool ok) { ends.append(ok); });
            settle();
            EXPECT_EQ(ends, (QList<bool>{false}));
            clearFault(b.cmd);
            ends.clear();
            start(b.cmd, [&](bool ok) { ends.append(ok); });
            settle();
            EXPECT_EQ(ends, (QList<bool>{true}));
        }
    }
}

} // namespace
