/*
 * Checks the conversion between a macro's editable items and the records of a controller, and the
 * settings cache that holds such macros. Items are presses, releases and delays; a record holds a
 * duration together with everything held down during it. Going one way, changes are collected
 * until a delay turns them into a record, and going back, the differences between neighbouring
 * records become presses and releases again. The cache tests work on a shared manager over cleared
 * settings, one list for each gamepad mode.
 */
#include "macro/ControllerMacroSteps.h"
#include "macro/ControllerMacroCacheManager.h"
#include "platform/Settings.h"

#include <gtest/gtest.h>
#include <QJsonDocument>

using namespace ControllerMacroSteps;

namespace {

PavlinMacroKeyModel controllerMacroDown(const char *n) { return {PavlinKeyStatusEnum::KeyDown, 0, 0, n}; }
PavlinMacroKeyModel controllerMacroUp(const char *n) { return {PavlinKeyStatusEnum::KeyUp, 0, 0, n}; }
PavlinMacroKeyModel wait(const char *n) { return PavlinMacroKeyModel::delay(n); }
// Fills in both the number and its text, as the items made from records have them. The expected
// lists use it because items are compared with all their fields.
PavlinMacroKeyModel waited(quint16 ms) { return {PavlinKeyStatusEnum::KeyTime, 0, ms, QString::number(ms)}; }
// The third field, set to 0 here, is the trigger value, which the conversion to items ignores.
RecordContent step(quint16 ms, quint16 keys, quint16 l = kNeutralStick, quint16 r = kNeutralStick) { return {ms, keys, 0, l, r}; }
// Ends the result of every conversion to records, even for an empty macro. With no time and
// nothing held, it releases whatever the last real step still held.
const RecordContent kClosing{0, 0, 0, kNeutralStick, kNeutralStick};

// Items of one step and one direction come in no fixed order: compare
// item lists with each run of presses or releases sorted.
QList<PavlinMacroKeyModel> normalised(QList<PavlinMacroKeyModel> items)
{
    auto key = [](const PavlinMacroKeyModel &m) { return std::make_pair(int(m.keyState), m.name); };
    for (qsizetype i = 0; i < items.size();) {
        qsizetype j = i;
        // A run takes in neighbouring items of the same state and stops at once on a delay.
        // Presses are thus never sorted across a delay or in among releases: down JoyLUp, down
        // JoyLLeft, delay 50 becomes down JoyLLeft, down JoyLUp, delay 50.
        while (j < items.size() && items[j].keyState == items[i].keyState && !items[i].isDelay())
            ++j;
        // A delay gives an empty run; stepping over it keeps the outer loop moving.
        if (j == i)
            ++j;
        std::sort(items.begin() + i, items.begin() + j, [&](auto &a, auto &b) { return key(a) < key(b); });
        i = j;
    }
    return items;
}

ControllerMacroDataModel macroNamed(const QByteArray &name, quint16 ms = 10)
{
    ControllerMacroDataModel m;
    m.model.name = name;
    // One step with A held and the closing record. The duration lets a test tell apart macros that
    // share a name.
    m.lundenDatas = {step(ms, 0x2000), kClosing};
    return m;
}

} // namespace

TEST(ControllerMacroSteps, ItemsToRecords)
{
    struct Case { const char *what; QList<PavlinMacroKeyModel> items; QList<RecordContent> records; };
    // Each valid delay writes one record with what is held at that moment. For the right stick,
    // down and right give 0xFFFF; releasing down puts the high byte back to its middle, 0x7F, and
    // leaves 0x7FFF, which is right alone. Two delays in a row stay two records. A delay that is
    // not a positive whole number writes none, and a change after the last delay is lost because
    // no record follows it.
    const Case cases[] = {
        {"press, wait, release", {controllerMacroDown("A"), wait("120"), controllerMacroUp("A")}, {step(120, 0x2000), kClosing}},
        {"stick corner", {controllerMacroDown("JoyLUp"), controllerMacroDown("JoyLLeft"), wait("50")}, {step(50, 0, 0x0000), kClosing}},
        {"right stick down right", {controllerMacroDown("JoyRDown"), controllerMacroDown("JoyRRight"), wait("5"), controllerMacroUp("JoyRDown"), wait("6")},
         {step(5, 0, kNeutralStick, 0xFFFF), step(6, 0, kNeutralStick, 0x7FFF), kClosing}},
        {"empty", {}, {kClosing}},
        {"bad delays add nothing", {controllerMacroDown("A"), wait("0"), wait("abc"), wait("-5"), wait(""), wait("1.5")}, {kClosing}},
        {"long delay capped", {wait("70000")}, {step(65535, 0), kClosing}},
        {"plus sign", {wait("+20")}, {step(20, 0), kClosing}},
        {"two delays in a row", {controllerMacroDown("X"), wait("10"), wait("20")}, {step(10, 0x10), step(20, 0x10), kClosing}},
        {"press after the last delay dropped", {wait("10"), controllerMacroDown("B")}, {step(10, 0), kClosing}},
        {"names without bits", {controllerMacroDown("Turbo"), controllerMacroDown("Home"), controllerMacroDown("P1"), controllerMacroDown("Screenshot"), wait("9")}, {step(9, 0), kClosing}},
        {"diagonal", {controllerMacroDown("LeftUp"), wait("7"), controllerMacroUp("Left"), wait("8")}, {step(7, 0x0280), step(8, 0x0200), kClosing}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(macroRecords(c.items), c.records) << c.what;
}

TEST(ControllerMacroSteps, RecordsToItems)
{
    struct Case { const char *what; QList<RecordContent> records; QList<PavlinMacroKeyModel> items; };
    // A record first gives the changes against the one before it, then its delay; the closing
    // record has no time and so adds releases but no delay. The stick value 0x4080 has neither
    // axis at an end, so it has no name and just the delay remains.
    const Case cases[] = {
        {"press, wait, release", {step(120, 0x2000), kClosing}, {controllerMacroDown("A"), waited(120), controllerMacroUp("A")}},
        {"stick corner", {step(50, 0, 0x0000), kClosing},
         {controllerMacroDown("JoyLLeft"), controllerMacroDown("JoyLUp"), waited(50), controllerMacroUp("JoyLLeft"), controllerMacroUp("JoyLUp")}},
        {"up and left together are one diagonal", {step(5, 0x0280), kClosing}, {controllerMacroDown("LeftUp"), waited(5), controllerMacroUp("LeftUp")}},
        {"up alone", {step(5, 0x0200), kClosing}, {controllerMacroDown("Up"), waited(5), controllerMacroUp("Up")}},
        {"empty", {}, {}},
        {"unnamed stick position gives nothing", {step(5, 0, 0x4080), kClosing}, {waited(5)}},
        {"trigger value ignored", {RecordContent{5, 0, 0x55, kNeutralStick, kNeutralStick}}, {waited(5)}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(normalised(macroItems(c.records)), normalised(c.items)) << c.what;
}

TEST(ControllerMacroSteps, RoundTripAndMasks)
{
    // The records are A with R2 for 30 ms, R2 with the right stick up for 40, nothing for 1, then
    // the closing one. Between the first two delays the release of A must come before the press of
    // JoyRUp, since sorting does not move items across a change of state.
    const QList<PavlinMacroKeyModel> items = {controllerMacroDown("A"), controllerMacroDown("R2"), waited(30), controllerMacroUp("A"), controllerMacroDown("JoyRUp"), waited(40), controllerMacroUp("R2"), controllerMacroUp("JoyRUp"), waited(1)};
    EXPECT_EQ(normalised(macroItems(macroRecords(items))), normalised(items));
    EXPECT_EQ(controllerKeyMask("RightDown"), 0x0140);
    EXPECT_EQ(controllerKeyMask("Star"), 0);
    EXPECT_EQ(controllerKeyMask("Nope"), 0);
    // The high byte is the vertical axis and the low byte the horizontal one: 0x00 at the top and
    // 0xFF at the right. Both bytes at 0x7F are the middle and give no name.
    EXPECT_EQ(controllerStickDirectionNames(0x00FF), (QSet<QString>{"Right", "Up"}));
    EXPECT_TRUE(controllerStickDirectionNames(0x7F7F).isEmpty());
}

TEST(ControllerMacroSteps, MaskNamesDiagonalsFirstInAFixedOrder)
{
    struct Case {
        quint16 mask;
        QStringList names;
    };
    // A name uses up its bits. For 0x0380, up, down and left, LeftUp takes 0x0280 and leaves
    // 0x0100, so the rest is Down and not DownLeft. In 0xFFFF two diagonals cover four bits and
    // twelve buttons the other twelve.
    const Case cases[] = {
        {0x0280, {"LeftUp"}},
        {0x0180, {"DownLeft"}},
        {0x0240, {"UpRight"}},
        {0x0140, {"RightDown"}},
        // All four directions: two diagonals that share no bit.
        {0x03C0, {"LeftUp", "RightDown"}},
        {0x2001, {"A", "Start"}},
        {0x2280, {"LeftUp", "A"}},
        {0x0380, {"LeftUp", "Down"}},
        {0xFFFF, {"LeftUp", "RightDown", "A", "B", "X", "Y", "L1", "R1", "L2", "R2", "Select", "Start", "L3", "R3"}},
        {0x0000, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(controllerMacroKeyNames(c.mask), c.names) << std::hex << c.mask;

    // Buttons without bits are never named; every named bit is its KeyMap's.
    for (const KeyBits &k : controllerMacroKeyBits)
        if (k.bits != 0)
            EXPECT_EQ(controllerMacroKeyNames(k.bits), QStringList{QLatin1String(k.name)});
    EXPECT_EQ(controllerKeyMask("Up") | controllerKeyMask("Left"), controllerKeyMask("LeftUp"));
}

class ControllerCacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The manager is shared by all tests in the process, so lists stored by an earlier test
        // have to go before the next one reads them.
        auto s = Settings::open();
        s->clear();
        s->sync();
    }
    ControllerMacroCacheManager &cache = ControllerMacroCacheManager::shared();
};

TEST_F(ControllerCacheTest, JsonRoundTrip)
{
    // The length 4 is given because the name starts with a zero byte, at which a plain C string
    // would end. The zeros inside and the padding to 32 bytes must survive the trip through JSON
    // text.
    ControllerMacroDataModel m = macroNamed(QByteArray("\0A\0B", 4).leftJustified(32, '\0'));
    m.isActive = true;
    // The largest 32-bit count must come back unchanged and not as a negative or rounded number.
    m.model.cyclesNum = 0xFFFFFFFF;
    m.model.intervalMs = 30;
    auto back = ControllerMacroDataModel::fromJson(QJsonDocument::fromJson(QJsonDocument(m.toJson()).toJson()).object());
    ASSERT_TRUE(back.has_value()) << back.error().toStdString();
    EXPECT_EQ(*back, m);
    QJsonObject missing = m.toJson();
    // A missing field makes the whole macro unreadable; no default takes its place.
    missing.remove("isActive");
    EXPECT_FALSE(ControllerMacroDataModel::fromJson(missing).has_value());
    EXPECT_EQ(ControllerMacroDataModel().model.name, QByteArray(32, '\0'));
}

TEST_F(ControllerCacheTest, ModesAreIndependentAndKeyedByCode)
{
    cache.addMacro(macroNamed("x"), GamepadMode::xinputMode);
    cache.addMacro(macroNamed("n"), GamepadMode::none);
    // The stored key ends in the numeric code of the mode, 3 and 100 here, so changing those enum
    // values would orphan stored lists.
    EXPECT_TRUE(Settings::open()->contains("LundenMacro_3"));
    EXPECT_TRUE(Settings::open()->contains("LundenMacro_100"));
    EXPECT_TRUE(cache.macros(GamepadMode::switchMode).isEmpty());
    EXPECT_EQ(cache.macros(GamepadMode::none).size(), 1);
    EXPECT_EQ(ControllerMacroCacheManager::plinket().key(GamepadMode::dinputMode), "PlinketMacro_1");
}

TEST_F(ControllerCacheTest, MatchingIsByExactNameBytes)
{
    const QByteArray n32 = QByteArray("\0A", 2).leftJustified(32, '\0');
    // The same name with one zero byte less. It looks equal as text, but the lengths differ, so it
    // must match nothing.
    const QByteArray n31 = n32.left(31);
    cache.addMacro(macroNamed(n32, 1), GamepadMode::switchMode);
    cache.addMacro(macroNamed(n32, 2), GamepadMode::switchMode);
    EXPECT_FALSE(cache.containsMacro(macroNamed(n31), GamepadMode::switchMode));
    EXPECT_FALSE(cache.removeMacro(macroNamed(n31), GamepadMode::switchMode));
    EXPECT_TRUE(cache.updateMacro(macroNamed(n32, 7), GamepadMode::switchMode));
    EXPECT_TRUE(cache.removeMacro(macroNamed(n32), GamepadMode::switchMode));
    const auto left = cache.macros(GamepadMode::switchMode);
    ASSERT_EQ(left.size(), 1);
    // Both entries have the same name. The update turns 1 into 7 in the first one and the removal
    // takes that same entry, which leaves the second with 2. Had either call picked the other
    // entry, or the update both, a 7 would be left.
    EXPECT_EQ(left.first().lundenDatas.first().msTimes, 2);
}

TEST_F(ControllerCacheTest, UnreadableCacheIsKeptAside)
{
    {
        auto s = Settings::open();
        // Valid JSON, but the model object lacks its fields, so the list cannot be read as macros.
        s->setValue("LundenMacro_0", QByteArray(R"([{"model":{},"isActive":false,"lundenDatas":[]}])"));
        s->sync();
    }
    EXPECT_TRUE(cache.macros(GamepadMode::switchMode).isEmpty());
    cache.addMacro(macroNamed("a"), GamepadMode::switchMode);
    EXPECT_EQ(cache.macros(GamepadMode::switchMode).size(), 1);
    // The old bytes are found under a second key, so the list started by addMacro does not destroy
    // them.
    EXPECT_TRUE(Settings::open()->value("LundenMacro_0.unreadable").toByteArray().contains("lundenDatas"));
}
