// The Pavlin firmware writer against the emulated keyboard (and the
// keyboard behind its receiver) through the real hub: packet fields, both
// passes, rewrites, refusals, silence and removal; its turns with the
// keyboard's other talk.

#include "PavlinKeyboardFixture.h"

#include "models/pavlin_keyboard/PavlinKBFirmwareFraming.h"
#include "models/pavlin_keyboard/PavlinKBFirmwareUpdate.h"
#include "models/pavlin_keyboard/PavlinProfileWrites.h"
#include "models/pavlin_keyboard/PavlinVersionRead.h"
#include "keyboard/views/KeyColourWrite.h"
#include "keyboard/views/KeyboardMacroRun.h"

#include "device/GamepadHeader.h"
#include "device/GlobalTool.h"
#include "update/BlockFirmwareEngine.h"

namespace {

constexpr quint32 kVersion = 0x10064;

QByteArray fileOf(const QByteArray &data, quint32 desLen, quint32 version = kVersion)
{
    FIRMWARE_HEADER_T h;
    h.version = version;
    h.desLen = desLen;
    return h.toBytes() + data;
}

struct Sent {
    quint8 kind = 0;
    GamepadHeader header;
    QByteArray payload;
};

class PavlinFirmwareWriterTest : public PavlinKeyboardTest
{
protected:
    void SetUp() override
    {
        PavlinKeyboardTest::SetUp();
        makeWriter();
    }
    void makeWriter()
    {
        writer = std::make_unique<PavlinKBFirmwareUpdate>(&hub);
        ends.clear();
        QObject::connect(writer.get(), &PavlinKBFirmwareUpdate::finished,
                         [this](bool ok, const QString &m) { ends.append({ok, m}); });
    }
    void TearDown() override
    {
        writer.reset();
        PavlinKeyboardTest::TearDown();
    }
    EmulatedPavlinBootFlash &flash() { return keyboard->firmware(); }
    void runToEnd()
    {
        for (int s = 0; s < 600 && ends.isEmpty(); ++s)
            scheduler.advance(1000);
        scheduler.advance(5000);
    }
    // The boot packets the keyboard received.
    QList<Sent> sent() const
    {
        QList<Sent> out;
        for (const QByteArray &r : keyboard->outputReports()) {
            if (!EmulatedPavlinBootFlash::isBootPacket(r))
                continue;
            const auto h = GamepadHeader::fromBytes(r.mid(2, GamepadHeader::size));
            out.append({quint8(r.at(1)), *h, r.mid(18, 46)});
        }
        return out;
    }
    QList<Sent> sentOf(quint16 cmd) const
    {
        QList<Sent> out;
        for (const Sent &s : sent())
            if (s.header.cmd == cmd)
                out.append(s);
        return out;
    }
    QList<quint32> erasedAt() const
    {
        QList<quint32> out;
        for (const Sent &s : sentOf(4))
            out.append(s.header.offset);
        return out;
    }

    std::unique_ptr<PavlinKBFirmwareUpdate> writer;
    QList<std::pair<bool, QString>> ends;
};

} // namespace

// The header save of an 8192-byte image of version 0x10064, byte for byte,
// and the whole exchange when the flash holds the image already: only CRC
// queries, in both passes, then the save and the finish.
TEST_F(PavlinFirmwareWriterTest, AnIdenticalFlashIsOnlyQueriedThenTheHeaderIsSaved)
{
    const QByteArray data = pattern(8192, 11);
    flash().setFlash(0, data);
    ASSERT_TRUE(writer->startFile(fileOf(data, 8192), false, hub.connectedPavlinKBDevice));
    runToEnd();
    ASSERT_EQ(ends, (QList<std::pair<bool, QString>>{{true, BlockFirmwareEngine::successText()}}));
    EXPECT_EQ(flash().commands(), (QList<quint16>{0xC1, 0xC3, 0xC3, 0xC3, 0xC3, 0xC4, 7}));
    QByteArray save;
    for (const QByteArray &r : keyboard->outputReports())
        if (EmulatedPavlinBootFlash::isBootPacket(r) && quint8(r.at(2)) == 0xC4)
            save = r;
    const QByteArray expected = hexBytes("81 05 C4 00 00 00 1C 00 7F 69 1C 00 00 00 00 00 00 00 00 20 00 00 64 00 01 00");
    ASSERT_EQ(save.size(), 64);
    EXPECT_EQ(save.left(expected.size()), expected);
    EXPECT_EQ(save.mid(expected.size()), QByteArray(64 - expected.size(), '\0'));
    EXPECT_EQ(flash().savedHeader().value_or(std::pair<quint32, quint32>{}), std::make_pair(quint32(8192), kVersion));
    // The queries: offset 0 in the header, the block in the payload.
    const QList<Sent> queries = sentOf(0xC3);
    for (int i = 0; i < queries.size(); ++i) {
        const Sent &q = queries[i];
        EXPECT_EQ(q.header.offset, 0u);
        EXPECT_EQ(q.header.len, 12);
        EXPECT_EQ(q.header.totalLen, 0u);
        EXPECT_EQ(q.header.crc16, GlobalTool::crc16Modbus(q.payload.left(12)));
        EXPECT_EQ(readUInt32LE(q.payload, 0).value_or(1), quint32((i % 2) * 4096));
        EXPECT_EQ(readUInt32LE(q.payload, 4).value_or(0), 4096u);
        EXPECT_EQ(readUInt32LE(q.payload, 8).value_or(1), 0u);
    }
}

// What is written for an image against a given flash: which blocks are
// erased, how many packets go out, how the run ends.
TEST_F(PavlinFirmwareWriterTest, BlocksThatDifferAreRewrittenAndVerified)
{
    const QByteArray data = pattern(2 * 4096 + 100, 5);
    struct Case {
        const char *name;
        std::function<void(EmulatedPavlinBootFlash &)> prepare;
        QList<quint32> erased;
        bool success;
        QString message;
    };
    const Case cases[] = {
        {"erased flash: every block once", [](EmulatedPavlinBootFlash &) {}, {0, 4096, 8192}, true,
         BlockFirmwareEngine::successText()},
        {"one bad block", [&](EmulatedPavlinBootFlash &f) {
             f.setFlash(0, data);
             f.setFlash(5000, QByteArray(1, char(data[5000] ^ 0x40)));
         },
         {4096}, true, BlockFirmwareEngine::successText()},
        // A write the flash acknowledged but did not keep: the verify pass
        // finds the block and rewrites it.
        {"a lost write", [](EmulatedPavlinBootFlash &f) { f.loseWriteAt(5000); }, {0, 4096, 8192, 4096}, true,
         BlockFirmwareEngine::successText()},
        // A cell that never takes a write: still wrong after the rewrite.
        {"a block still bad", [](EmulatedPavlinBootFlash &f) { f.stickCellAt(8200); }, {0, 4096, 8192, 8192}, false,
         BlockFirmwareEngine::verifyFailedText()},
        {"a refused erase", [](EmulatedPavlinBootFlash &f) { f.refuseCommand(4); }, {0}, false,
         PavlinKBFirmwareFraming::eraseFailedText()},
        {"a refused write", [](EmulatedPavlinBootFlash &f) { f.refuseCommand(3); }, {0}, false,
         PavlinKBFirmwareFraming::writeFailedText()},
        {"started with the product id", [](EmulatedPavlinBootFlash &f) { f.answerStartWithProductId(0x2028); },
         {0, 4096, 8192}, true, BlockFirmwareEngine::successText()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        keyboard->firmware() = EmulatedPavlinBootFlash();
        c.prepare(flash());
        keyboard->clearRecorded();
        makeWriter();
        writer->startFile(fileOf(data, quint32(data.size())), false, hub.connectedPavlinKBDevice);
        runToEnd();
        ASSERT_EQ(ends.size(), 1);
        EXPECT_EQ(ends[0], std::make_pair(c.success, c.message));
        EXPECT_EQ(erasedAt(), c.erased);
        if (c.success) {
            EXPECT_EQ(flash().flash().left(data.size()), data);
            EXPECT_EQ(flash().savedHeader().value_or(std::pair<quint32, quint32>{}), std::make_pair(quint32(data.size()), kVersion));
            EXPECT_TRUE(flash().finished());
            EXPECT_EQ(flash().badPackets(), 0);
        } else {
            // A failure ends before the header save.
            EXPECT_EQ(flash().count(0xC4), 0);
            EXPECT_EQ(flash().count(7), 0);
        }
    }
}

// The write packets of one block: 46 bytes each from the block's start
// (the short block's last one carries the rest), total length = the data's
// length; only the first desLen bytes are written.
TEST_F(PavlinFirmwareWriterTest, WritePacketsCoverOnlyTheHeadersLength)
{
    struct Case {
        const char *name;
        qsizetype dataBytes;
        quint32 desLen;
        int packets;
        int lastLength;
    };
    const Case cases[] = {
        {"desLen below the data", 10000, 8192, 2 * 90, 2},
        {"short last block", 4096 + 100, 4096 + 100, 90 + 3, 8},
        {"last block of whole packets", 4096 + 92, 4096 + 92, 90 + 2, 46},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        keyboard->firmware() = EmulatedPavlinBootFlash();
        keyboard->clearRecorded();
        makeWriter();
        const QByteArray data = pattern(c.dataBytes, 9);
        writer->startFile(fileOf(data, c.desLen), false, hub.connectedPavlinKBDevice);
        runToEnd();
        ASSERT_EQ(ends.size(), 1);
        ASSERT_TRUE(ends[0].first) << ends[0].second.toStdString();
        const QList<Sent> writes = sentOf(3);
        ASSERT_EQ(writes.size(), c.packets);
        quint32 next = 0;
        for (const Sent &w : writes) {
            EXPECT_EQ(w.header.offset, next);
            EXPECT_EQ(w.header.totalLen, quint32(c.dataBytes));
            EXPECT_EQ(w.header.crc16, GlobalTool::crc16Modbus(w.payload.left(w.header.len)));
            EXPECT_EQ(w.payload.left(w.header.len), data.mid(next, w.header.len));
            next += w.header.len;
        }
        EXPECT_EQ(writes.last().header.len, c.lastLength);
        EXPECT_EQ(next, c.desLen);
        EXPECT_EQ(flash().flash().left(c.desLen), data.left(c.desLen));
        EXPECT_EQ(flash().flash().mid(c.desLen, 16), QByteArray(16, char(0xFF)));
        // The last block's query carries its own length.
        EXPECT_EQ(readUInt32LE(sentOf(0xC3).last().payload, 4).value_or(0), c.desLen - (c.desLen - 1) / 4096 * 4096);
    }
}

// Files that cannot be written are refused before anything is sent.
TEST_F(PavlinFirmwareWriterTest, BadFilesAreRefusedBeforeSending)
{
    const QByteArray data = pattern(5000, 2);
    struct Case {
        const char *name;
        QByteArray file;
    };
    const Case cases[] = {
        {"empty", {}},
        {"under the header", fileOf(data, 5000).left(27)},
        {"desLen beyond the data", fileOf(data, 5001)},
        {"no data", fileOf({}, 0)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        keyboard->clearRecorded();
        makeWriter();
        EXPECT_FALSE(writer->startFile(c.file, false, hub.connectedPavlinKBDevice));
        runToEnd();
        EXPECT_EQ(ends, (QList<std::pair<bool, QString>>{{false, BlockFirmwareEngine::invalidFileText()}}));
        EXPECT_TRUE(sent().isEmpty());
    }
    EXPECT_FALSE(PavlinKBFirmwareUpdate::readFile(fileOf(data, 5001)).has_value());
    const auto image = PavlinKBFirmwareUpdate::readFile(fileOf(data, 4000));
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->bytes, data);
    EXPECT_EQ(image->header->desLen, 4000u);
}

// A keyboard that stops answering is asked three more times, 1 s apart;
// one that is unplugged ends the run at once. Each ends once, and a fresh
// run on the same writer succeeds.
TEST_F(PavlinFirmwareWriterTest, SilenceAndRemovalEndTheRunOnce)
{
    const QByteArray data = pattern(4096 + 500, 4);
    keyboard->setSilent(true);
    writer->startFile(fileOf(data, quint32(data.size())), false, hub.connectedPavlinKBDevice);
    scheduler.advance(3999);
    EXPECT_TRUE(ends.isEmpty());
    EXPECT_EQ(sent().size(), 4);
    scheduler.advance(2);
    EXPECT_EQ(ends, (QList<std::pair<bool, QString>>{{false, BlockFirmwareEngine::noAnswerText()}}));

    keyboard->setSilent(false);
    ends.clear();
    writer->startFile(fileOf(data, quint32(data.size())), false, hub.connectedPavlinKBDevice);
    runToEnd();
    ASSERT_EQ(ends.size(), 1);
    EXPECT_TRUE(ends[0].first);
    EXPECT_EQ(flash().flash().left(data.size()), data);

    ends.clear();
    keyboard->firmware() = EmulatedPavlinBootFlash();
    keyboard->unplugAfterWrites(20);
    writer->startFile(fileOf(data, quint32(data.size())), false, hub.connectedPavlinKBDevice);
    runToEnd();
    ASSERT_EQ(ends.size(), 1);
    EXPECT_FALSE(ends[0].first);
    EXPECT_TRUE(ends[0].second == BlockFirmwareEngine::deviceLostText()
                || ends[0].second == BlockFirmwareEngine::sendFailedText())
        << ends[0].second.toStdString();
    EXPECT_FALSE(keyboard->isPlugged());
}

// Through the receiver every packet has kind 6; the keyboard on its cable
// and the receiver itself take kind 5.
TEST_F(PavlinFirmwareWriterTest, TheKeyboardBehindItsReceiverTakesKindSix)
{
    const QByteArray data = pattern(4096, 6);
    struct Case {
        const char *name;
        bool throughReceiver;
        quint8 kind;
    };
    const Case cases[] = {{"on its cable", false, 5}, {"through the receiver", true, 6}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        keyboard->firmware() = EmulatedPavlinBootFlash();
        keyboard->clearRecorded();
        makeWriter();
        writer->startFile(fileOf(data, 4096), c.throughReceiver, hub.connectedPavlinKBDevice);
        runToEnd();
        ASSERT_EQ(ends.size(), 1);
        EXPECT_TRUE(ends[0].first);
        EXPECT_EQ(flash().kinds(), QSet<quint8>{c.kind});
        EXPECT_EQ(flash().flash().left(4096), data);
    }
}

// The update, the version reads, the profile writes and the macro
// operations take turns on the keyboard's answers, the keyboard answering
// late: what is asked while another is out goes out once that one ended,
// and each ends, told once. An operation that ends at once gives its turn
// back too.
TEST_F(PavlinFirmwareWriterTest, TakesTurnsWithTheKeyboardsOtherTalk)
{
    enum class Talk { Profile, Version, Update, MacroAtOnce, ColourAtOnce };
    const struct {
        const char *name;
        Talk first, second;
    } rows[] = {
        {"profile write out, then a version read", Talk::Profile, Talk::Version},
        {"version read out, then a profile write", Talk::Version, Talk::Profile},
        {"version read out, then the update", Talk::Version, Talk::Update},
        {"profile write out, then the update", Talk::Profile, Talk::Update},
        {"the update out, then a profile write", Talk::Update, Talk::Profile},
        {"the update out, then a version read", Talk::Update, Talk::Version},
        {"a macro operation ending at once, then a profile write", Talk::MacroAtOnce, Talk::Profile},
        {"a colour write ending at once, then a profile write", Talk::ColourAtOnce, Talk::Profile},
    };
    const QByteArray data = pattern(8192, 11);
    keyboard->setVersionRecords(hexBytes("64 2C 01 00 00 50"), hexBytes("64 2D 01 00 00 51"));
    keyboard->setLatency(300);
    // Which of the talks a report to the keyboard belongs to.
    const auto talkOf = [](const QByteArray &r) -> std::optional<Talk> {
        if (EmulatedPavlinBootFlash::isBootPacket(r))
            return Talk::Update;
        if (r.size() < 3)
            return std::nullopt;
        if (quint8(r.at(2)) == 0x01)
            return Talk::Profile;
        if (quint8(r.at(2)) == 0x0A)
            return Talk::Version;
        return std::nullopt;
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        makeWriter();
        flash().setFlash(0, data);
        keyboard->clearRecorded();
        QObject caller;
        QHash<Talk, QList<bool>> ended;
        // How many reports the keyboard had been sent when each ended.
        QHash<Talk, qsizetype> sentAtEnd;
        const auto end = [&](Talk t, bool ok) {
            ended[t].append(ok);
            sentAtEnd.insert(t, keyboard->outputReports().size());
        };
        QObject::connect(writer.get(), &PavlinKBFirmwareUpdate::finished, &caller,
                         [&] { sentAtEnd.insert(Talk::Update, keyboard->outputReports().size()); });
        const auto ask = [&](Talk t) {
            switch (t) {
            case Talk::Profile:
                ASSERT_TRUE(PavlinProfileWrites::of(&hub)->writeBlock(
                    pattern(1532, 5), 0, &caller, [end, t](bool ok, const QString &) { end(t, ok); }));
                break;
            case Talk::Version:
                readPavlinVersion(&hub, KeyboardTarget::connectedOn(&hub), PavlinCmd::KEYBOARD_RF_READ_KB_CONFIG_CMD,
                                  &caller, [end, t](PavlinVersionEnd e, const QByteArray &) {
                                      end(t, e == PavlinVersionEnd::Answered);
                                  });
                break;
            case Talk::Update:
                ASSERT_TRUE(writer->startFile(fileOf(data, 8192), false, hub.connectedPavlinKBDevice));
                break;
            case Talk::MacroAtOnce:
                ASSERT_TRUE(KeyboardMacroRun::of(&hub)->run(
                    KeyboardTarget::connectedOn(&hub), [](const KeyboardMacroRun::Completion &done) { done(false, QStringLiteral("refused")); }, false, 0,
                    15000, &caller, [end, t](bool ok, const QString &) { end(t, ok); }));
                break;
            case Talk::ColourAtOnce:
                QObject::connect(KeyColourWrite::of(&hub), &KeyColourWrite::ended, &caller,
                                 [end, t](const KeyColourWrite::Outcome &o) { end(t, o.error.isEmpty()); });
                KeyColourWrite::of(&hub)->write({}, [](const LEDCustomTheme &, const KeyColourWrite::Run &run) {
                    run.done(QStringLiteral("refused"), std::nullopt);
                });
                break;
            }
        };
        ask(row.first);
        ask(row.second);
        const auto over = [&](Talk t) { return t == Talk::Update ? !ends.isEmpty() : !ended.value(t).isEmpty(); };
        for (int i = 0; i < 240 && !(over(row.first) && over(row.second)); ++i)
            advance(500);
        advance(5000);

        for (const Talk t : {row.first, row.second}) {
            const QList<bool> ok = t == Talk::Update ? QList<bool>{!ends.isEmpty() && ends.first().first} : ended.value(t);
            EXPECT_EQ(ok, QList<bool>{t != Talk::MacroAtOnce && t != Talk::ColourAtOnce}) << "talk " << int(t);
        }
        if (row.second == Talk::Update || row.first == Talk::Update)
            EXPECT_EQ(ends.size(), 1);
        // The second went out only once the first ended.
        qsizetype lastFirst = -1, firstSecond = -1;
        const QList<QByteArray> reports = keyboard->outputReports();
        for (qsizetype i = 0; i < reports.size(); ++i) {
            const std::optional<Talk> t = talkOf(reports[i]);
            if (t == row.first)
                lastFirst = i;
            if (t == row.second && firstSecond < 0)
                firstSecond = i;
        }
        ASSERT_GE(firstSecond, 0);
        if (row.first != Talk::MacroAtOnce && row.first != Talk::ColourAtOnce) {
            ASSERT_GE(lastFirst, 0);
            EXPECT_LT(lastFirst, firstSecond);
            EXPECT_GE(firstSecond, sentAtEnd.value(row.first, reports.size()));
        }
    }
}
