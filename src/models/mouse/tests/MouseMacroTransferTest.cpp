// Mouse macros written and read back through the real hub and the emulated
// mouse, wired and behind the receiver, and the macro packet vectors.

#include "MouseHub.h"

#include "models/mouse/MouseMacroTransfer.h"

#include <QJsonObject>

namespace {

QByteArray xhex(const char *text) { return hexBytes(text); }

namespace M = MacroConfigurationManager;

// A macro of `n` units: presses and releases of A-Z with delays between.
MacroDataModel macroOfUnits(int n, const QString &name = QStringLiteral("宏一"))
{
    MacroDataModel m;
    m.name = name;
    m.countForloop = QStringLiteral("3");
    m.timeGap = QStringLiteral("300");
    for (int i = 0; i < n; ++i) {
        const quint8 key = quint8(0x04 + (i / 2) % 26);
        m.pavlinDatas.append({i % 2 ? PavlinKeyStatusEnum::KeyUp : PavlinKeyStatusEnum::KeyDown, key, 0, {}});
        m.pavlinDatas.append(PavlinMacroKeyModel::delay(QString::number(10 + i)));
    }
    return m;
}

class MouseMacroTransferTest : public MouseHubTest
{
protected:
    void SetUp() override
    {
        MouseHubTest::SetUp();
        writer = std::make_unique<MouseMacroWriter>(manager.get());
        reader = std::make_unique<MouseMacroReadManager>(manager.get());
    }
    void TearDown() override
    {
        reader.reset();
        writer.reset();
        MouseHubTest::TearDown();
    }
    std::unique_ptr<MouseMacroWriter> writer;
    std::unique_ptr<MouseMacroReadManager> reader;
};

TEST_F(MouseMacroTransferTest, WrittenAndReadBackEqual)
{
    for (bool receiver : {false, true}) {
        plug(receiver);
        for (int units : {0, 1, 25, 255}) {
            SCOPED_TRACE(QStringLiteral("%1 units, %2").arg(units).arg(receiver ? "receiver" : "wired").toStdString());
            const MacroDataModel macro = macroOfUnits(units);
            const int index = units % 7;
            int writes = 0;
            writer->writeMacro(macro, index, [&writes](const auto &r) { writes += r ? 1 : 100; });
            scheduler.runUntilIdle();
            EXPECT_EQ(writes, 1);
            EXPECT_TRUE(device->refusals().isEmpty()) << device->refusals().join(", ").toStdString();

            std::optional<MouseMacroReadManager::Result> read;
            reader->readMacro(quint8(index), [&read](const auto &r) { read = r; });
            scheduler.runUntilIdle();
            ASSERT_TRUE(read && read->has_value()) << (read ? read->error().description.toStdString() : "no end");
            const MacroData &d = **read;
            EXPECT_EQ(d.name, macro.name);
            EXPECT_EQ(d.header.maxUnits, units);
            EXPECT_EQ(d.header.index, index);
            // The repeat count and the gap come back as they were written.
            EXPECT_EQ(d.header.repeatCount, 3);
            EXPECT_EQ(d.header.period, 300);
            EXPECT_EQ(device->macros[std::size_t(index)].period, 300);
            EXPECT_EQ(d.header.handle, quint32(index + 1));
            EXPECT_EQ(d.units, PavlinMacroKeyModel::keyUnits(macro.pavlinDatas));
            // Every units request asks for a whole group, the last one too;
            // a macro without units takes one.
            const int per = receiver ? 2 : 10;
            const int writePackets = int(M::macroPackets(macro, index, !receiver)->size());
            QList<int> asked;
            for (const QByteArray &r : device->outputReports().mid(writePackets))
                if (quint8(r[3]) == 0x01 && quint8(r[4]) == 0x02)
                    asked << quint8(r[8]);
            EXPECT_EQ(asked, QList<int>(std::max(1, (units + per - 1) / per), per));
            EXPECT_EQ(device->outputReports().size(), writePackets + 1 + 3 + asked.size());
            device->clearRecorded();
        }
        backend->unplug(device.get());
        scheduler.runUntilIdle();
    }
}

// With a mouse that answers after a millisecond, as the benchmark's does.
TEST_F(MouseMacroTransferTest, ReadBackFromALateMouse)
{
    plug(false);
    device->setLatency(1);
    const MacroDataModel macro = macroOfUnits(255);
    writer->writeMacro(macro, 0);
    scheduler.runUntilIdle();
    std::optional<MouseMacroReadManager::Result> read;
    reader->readMacro(0, [&read](const auto &r) { read = r; });
    scheduler.runUntilIdle();
    ASSERT_TRUE(read && read->has_value()) << (read ? read->error().description.toStdString() : "no end");
    EXPECT_EQ((*read)->units.size(), 255);
}

// A head read names the button's macro and its length in four requests
// (the header, three name chunks), without its units.
TEST_F(MouseMacroTransferTest, AHeadReadTakesTheHeaderAndTheNameOnly)
{
    plug(true);
    const MacroDataModel macro = macroOfUnits(255, QStringLiteral("Burst"));
    writer->writeMacro(macro, 4);
    scheduler.runUntilIdle();
    device->clearRecorded();
    std::optional<MouseMacroReadManager::Result> read;
    reader->readMacroHead(4, [&read](const auto &r) { read = r; });
    scheduler.runUntilIdle();
    ASSERT_TRUE(read && read->has_value()) << (read ? read->error().description.toStdString() : "no end");
    EXPECT_EQ((*read)->name, QStringLiteral("Burst"));
    EXPECT_EQ((*read)->header.maxUnits, 255);
    EXPECT_TRUE((*read)->units.isEmpty());
    EXPECT_EQ(device->outputReports().size(), 1 + 3);
    // The whole read after it takes the units again.
    read.reset();
    reader->readMacro(4, [&read](const auto &r) { read = r; });
    scheduler.runUntilIdle();
    ASSERT_TRUE(read && read->has_value());
    EXPECT_EQ((*read)->units.size(), 255);
}

// The mouse answers a whole group from what its flash holds: units past
// the macro's count (left from a longer macro) are dropped, not a failure.
TEST_F(MouseMacroTransferTest, UnitsPastTheCountAreDropped)
{
    plug(false);
    writer->writeMacro(macroOfUnits(12), 0);
    scheduler.runUntilIdle();
    device->macros[0].units += QByteArray(8 * 5, char(0x0A));
    std::optional<MouseMacroReadManager::Result> read;
    reader->readMacro(0, [&read](const auto &r) { read = r; });
    scheduler.runUntilIdle();
    ASSERT_TRUE(read && read->has_value()) << (read ? read->error().description.toStdString() : "no end");
    EXPECT_EQ((*read)->units, PavlinMacroKeyModel::keyUnits(macroOfUnits(12).pavlinDatas));
}

// A read asked for while a long macro goes out through the receiver waits
// for its last packet: the mouse's one queue carries both.
TEST_F(MouseMacroTransferTest, AReadWaitsForTheWriteGoingOut)
{
    plug(true);
    const MacroDataModel macro = macroOfUnits(255);
    const int packets = int(M::macroPackets(macro, 2, false)->size());
    writer->writeMacro(macro, 2);
    std::optional<MouseMacroReadManager::Result> read;
    reader->readMacro(2, [&read](const auto &r) { read = r; });
    scheduler.runUntilIdle();
    ASSERT_TRUE(read && read->has_value()) << (read ? read->error().description.toStdString() : "no end");
    EXPECT_EQ((*read)->units.size(), 255);
    const auto reports = device->outputReports();
    for (int i = 0; i < reports.size(); ++i)
        EXPECT_EQ(quint8(reports[i][3]), i < packets ? 0x04 : 0x01) << "report " << i;
}

TEST_F(MouseMacroTransferTest, PacketVectors)
{
    // Index 3: its header's handle bytes are 04 00 00, then 0x20.
    const auto packets = M::macroPackets(macroOfUnits(0, QString()), 3, true);
    ASSERT_TRUE(packets.has_value());
    ASSERT_EQ(packets->size(), 5);
    EXPECT_EQ(packets->at(0), xhex("01 06 0F 04 01 00 03 03 00 04 00 00 20 01 2C"));
    EXPECT_EQ(packets->at(1), xhex("01 06 0F 04 04 03 00") + QByteArray(10, '\0'));
    EXPECT_EQ(packets->at(3).mid(4, 3), xhex("04 03 10"));
    EXPECT_EQ(packets->at(4), xhex("01 06 0F 04 03 00 00 00 00"));

    // The header as the mouse answers it: repeat count low byte first,
    // period high byte first.
    MacroHeader h{0, 2, 1, 3, 0x0102};
    EXPECT_EQ(M::headerPacket(h).mid(7, 2) + M::headerPacket(h).mid(13, 2), xhex("01 00 01 02"));
    EXPECT_EQ(MouseMacroReadManager::decodeHeader(M::headerPacket(h).mid(4)), h);

    const auto units = PavlinMacroKeyModel::keyUnits(macroOfUnits(25).pavlinDatas);
    QList<int> wired, wireless;
    for (const QByteArray &p : M::unitPackets(units, true))
        wired << quint8(p[8]);
    for (const QByteArray &p : M::unitPackets(units, false))
        wireless << quint8(p[8]);
    EXPECT_EQ(wired, (QList<int>{10, 10, 5}));
    EXPECT_EQ(wireless.size(), 13);
    EXPECT_EQ(quint8(M::unitPackets(units, true)[2][7]), 20);

    // A 16-character name keeps 15 characters.
    const auto names = M::namePackets(QString(16, QChar('a')), 0);
    EXPECT_EQ(names[2].mid(7, 10), QByteArray("\0a\0a\0a\0a\0a", 10));

    EXPECT_EQ(M::parseUInt16(QString()), 0);
    EXPECT_EQ(M::parseUInt16("300"), 300);
    EXPECT_EQ(M::parseUInt16("0x1F"), 31);
    EXPECT_EQ(M::parseUInt16("70000"), 0);
    EXPECT_EQ(M::parseUInt16("12ms"), 0);
    EXPECT_EQ(M::parseUInt16("-0"), 0);
}

TEST_F(MouseMacroTransferTest, UnitsDecodeAndBecomeSteps)
{
    const MacroKeyUnit consumer = M::decodeUnit(xhex("04 00 E9 0A 00"));
    EXPECT_EQ(consumer.keyUsagePage, KeyAttributeType::hidConsumer);
    EXPECT_EQ(consumer.keyHidValue, 0xE9);
    EXPECT_EQ(consumer.keyTime, 10);
    EXPECT_FALSE(consumer.keyStatus);
    const MacroKeyUnit a = M::decodeUnit(xhex("0A 04 00 32 00"));
    EXPECT_TRUE(a.keyStatus);
    EXPECT_EQ(a.keyHidValue, 0x04);
    EXPECT_EQ(a.keyTime, 50);

    const auto one = M::keyUnits({a});
    ASSERT_EQ(one.size(), 1);
    EXPECT_EQ(one[0].keyState, PavlinKeyStatusEnum::KeyDown);
    EXPECT_EQ(one[0].keyCode, 4);
    const auto two = M::keyUnits({a, a});
    ASSERT_EQ(two.size(), 3);
    EXPECT_EQ(two[1].name, QStringLiteral("50"));

    const MacroHeader h = MouseMacroReadManager::decodeHeader(xhex("01 05 02 01 00 04 00 00 20 00 32 00 00 00"));
    EXPECT_EQ(h.handle, 4u);
    EXPECT_EQ(h.repeatCount, 1);
    EXPECT_EQ(h.period, 50);
    EXPECT_EQ(MouseMacroReadManager::decodeHeader(xhex("01 05 02 00 01 04 00 00 20 00 32 00 00 00")).repeatCount, 256);
}

// A macro read from the mouse, opened as editor steps, stored and read
// back, and written again: every unit goes back as it came, consumer keys
// and kinds the editor has no key for included; none turns into another
// key. A consumer key's value travels high byte first both ways.
TEST_F(MouseMacroTransferTest, UnitsGoBackAsTheyCame)
{
    const struct {
        const char *what;
        const char *unit;
        KeyAttributeType kind;
        quint16 value;
        const char *label; // empty: a keyboard key's own label
    } cases[] = {
        {"Mute pressed", "0C 00 E2 0A 00", KeyAttributeType::hidConsumer, 0x00E2, "静音"},
        {"Volume up released", "04 00 E9 0A 00", KeyAttributeType::hidConsumer, 0x00E9, "音量增加"},
        {"AC Home pressed", "0C 02 23 05 00", KeyAttributeType::hidConsumer, 0x0223, "0x0223"},
        {"keyboard A pressed", "0A 04 00 32 00", KeyAttributeType::hidKeyboard, 0x04, ""},
        {"keyboard left Alt released", "02 E2 00 01 01", KeyAttributeType::hidKeyboard, 0xE2, ""},
        {"keyboard value no key has", "0A 90 00 10 00", KeyAttributeType::hidKeyboard, 0x90, "0x90"},
        {"mouse event", "0F 01 00 14 00", KeyAttributeType::mouseEvent, 0x01, "0x01"},
        {"special event", "08 05 00 00 00", KeyAttributeType::specEvent, 0x05, "0x05"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray bytes = xhex(c.unit);
        const MacroKeyUnit unit = M::decodeUnit(bytes);
        EXPECT_EQ(unit.keyUsagePage, c.kind);
        EXPECT_EQ(unit.keyHidValue, c.value);
        const QList<PavlinMacroKeyModel> steps = M::keyUnits({unit});
        ASSERT_EQ(steps.size(), 1);
        if (*c.label)
            EXPECT_EQ(steps[0].name, QString::fromUtf8(c.label));
        else
            EXPECT_FALSE(steps[0].name.startsWith(QStringLiteral("0x")));
        // Stored and read back as the macro store does.
        const auto stored = PavlinMacroKeyModel::fromJson(steps[0].toJson());
        ASSERT_TRUE(stored.has_value());
        EXPECT_EQ(*stored, steps[0]);
        // Written again: the same five bytes (the step's time is the unit's
        // own, carried by the delay step a longer macro has).
        const QList<MacroKeyUnit> again = PavlinMacroKeyModel::keyUnits({*stored});
        ASSERT_EQ(again.size(), 1);
        MacroKeyUnit timed = again[0];
        timed.keyTime = unit.keyTime;
        EXPECT_EQ(M::encodeUnit(timed).toHex(' ').toUpper(), bytes.toHex(' ').toUpper());
    }
    // A keyboard step stored before keeps its form: no new fields.
    const PavlinMacroKeyModel a{PavlinKeyStatusEnum::KeyDown, 0x04, 0, QStringLiteral("A")};
    EXPECT_FALSE(a.toJson().contains(QStringLiteral("keyAttribute")));
    const auto old = PavlinMacroKeyModel::fromJson(
        QJsonObject{{"keyState", 1}, {"keyCode", 4}, {"timer", 0}, {"name", "A"}});
    ASSERT_TRUE(old.has_value());
    EXPECT_TRUE(old->isKeyboardKey());
    EXPECT_FALSE(PavlinMacroKeyModel::fromJson(
                     QJsonObject{{"keyState", 1}, {"keyCode", 0}, {"timer", 0}, {"name", "x"}, {"keyAttribute", 9},
                                 {"keyUsage", 1}})
                     .has_value());
}

TEST_F(MouseMacroTransferTest, WritesAreRefusedBeforeSendingAndNeverInterleave)
{
    plug(false);
    QStringList errors;
    writer->writeMacro(macroOfUnits(256), 0, [&errors](const auto &r) { errors << (r ? "" : r.error()); });
    writer->writeMacro(macroOfUnits(1), 7, [&errors](const auto &r) { errors << (r ? "" : r.error()); });
    writer->writeMacro(macroOfUnits(1), -1, [&errors](const auto &r) { errors << (r ? "" : r.error()); });
    EXPECT_EQ(errors, (QStringList{M::tooManyUnitsText(), M::badIndexText(), M::badIndexText()}));
    EXPECT_TRUE(device->outputReports().isEmpty());

    // Two macros started together go out one after the other, 5 ms apart.
    int ended = 0;
    writer->writeMacro(macroOfUnits(12, "A"), 1, [&ended](const auto &r) { ended += r ? 1 : 100; });
    writer->writeMacro(macroOfUnits(12, "B"), 2, [&ended](const auto &r) { ended += r ? 1 : 100; });
    scheduler.runDue();
    EXPECT_EQ(device->outputReports().size(), 1);
    scheduler.advance(M::packetGapMs);
    EXPECT_EQ(device->outputReports().size(), 2);
    scheduler.runUntilIdle();
    EXPECT_EQ(ended, 2);
    QList<int> indexes;
    for (const QByteArray &r : device->outputReports())
        if (quint8(r[4]) == 1)
            indexes << quint8(r[6]);
    EXPECT_EQ(indexes, (QList<int>{1, 2}));
    EXPECT_EQ(device->outputReports().size(), 2 * (1 + 3 + 2 + 1));
    EXPECT_EQ(device->macros[2].units.size(), 12 * 5);
    for (const QByteArray &r : device->outputReports())
        EXPECT_EQ(r.size(), 64);

    // The mouse leaves half way: the write ends with an error.
    QString lost;
    writer->writeMacro(macroOfUnits(40), 0, [&lost](const auto &r) { lost = r ? "ok" : r.error(); });
    scheduler.advance(2 * M::packetGapMs);
    backend->unplug(device.get());
    scheduler.runUntilIdle();
    EXPECT_EQ(lost, MouseManager::noMouseText());
}

// Every read ends once with its error: silence, a zero-unit answer while
// more are due, a short header, a replaced read, no mouse.
TEST_F(MouseMacroTransferTest, ReadFailures)
{
    plug(false);
    writer->writeMacro(macroOfUnits(20), 0);
    scheduler.runUntilIdle();

    auto readOnce = [this](auto prepare) {
        std::optional<MouseMacroReadManager::Result> result;
        int calls = 0;
        prepare();
        reader->readMacro(0, [&](const auto &r) {
            result = r;
            ++calls;
        });
        scheduler.runUntilIdle();
        device->clearFaults();
        EXPECT_EQ(calls, 1);
        return result && !result->has_value() ? result->error() : MouseMacroReadManager::Error{"", 0, "succeeded"};
    };

    auto silent = readOnce([this] { device->injectOutputFault(5, EmulatedDevice::OutputFault::Silent); });
    EXPECT_EQ(silent.domain, QStringLiteral("MacroRead"));
    EXPECT_EQ(silent.code, -1);
    EXPECT_EQ(silent.description, MouseManager::noAnswerText());

    // The units answer announces no units while 20 are due.
    auto zero = readOnce([this] {
        device->injectReplyFault(5, EmulatedDevice::ReplyFault::Mutate, 0, [](const QByteArray &r) {
            QByteArray out = r;
            out[8] = 0;
            return out;
        });
    });
    EXPECT_EQ(zero.description, MouseMacroLink::badUnitsText());

    auto shortHeader = readOnce([this] { device->injectReplyFault(1, EmulatedDevice::ReplyFault::Short, 10); });
    EXPECT_EQ(shortHeader.description, MouseMacroReadManager::badHeaderText());

    // A second read replaces the first, which ends in an error.
    std::optional<MouseMacroReadManager::Result> first, second;
    reader->readMacro(0, [&first](const auto &r) { first = r; });
    reader->readMacro(0, [&second](const auto &r) { second = r; });
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->error().description, MouseMacroReadManager::replacedText());
    scheduler.runUntilIdle();
    ASSERT_TRUE(second && second->has_value());
    EXPECT_EQ((*second)->units.size(), 20);

    backend->unplug(device.get());
    scheduler.runUntilIdle();
    auto none = readOnce([] {});
    EXPECT_EQ(none.description, MouseManager::noMouseText());
}

} // namespace
