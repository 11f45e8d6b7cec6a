/*
 * Checks how recorded macro items become timed steps and turn back into items, and how macros are
 * stored in a list for each mode. The conversion takes its input as arguments, so those tests need
 * no setup. The storage tests work on one shared cache whose lists are kept in Settings, which is
 * emptied before each of them.
 */
#include "models/gassin/SGassinMacroCache.h"
#include "models/gassin/SGassinMacroRecordView.h"

#include "platform/Settings.h"

#include <gtest/gtest.h>

namespace {

using R = SGassinMacroRecordView;
using S = PavlinKeyStatusEnum;

PavlinMacroKeyModel down(const char *n) { return {S::KeyDown, 0, 0, n}; }
PavlinMacroKeyModel up(const char *n) { return {S::KeyUp, 0, 0, n}; }
PavlinMacroKeyModel wait(const char *n) { return PavlinMacroKeyModel::delay(n); }
// One stretch of time with the keys and stick positions held during it; 0x7F7F is a stick at its
// centre.
RecordContent step(quint16 ms, quint16 keys, quint16 l = 0x7F7F, quint16 r = 0x7F7F) { return {ms, keys, 0, l, r}; }
// Ends each list of steps, even the one made from no items: no time, no keys, both sticks centred.
const RecordContent kClosing{0, 0, 0, 0x7F7F, 0x7F7F};

// Items of one kind in a row come in no fixed order.
QList<std::pair<int, QString>> sortedRuns(const QList<PavlinMacroKeyModel> &items)
{
    // Only state and name are kept for comparing; a delay's timer is not, so it has to be checked
    // separately.
    QList<std::pair<int, QString>> out;
    for (const auto &i : items)
        out.append({int(i.keyState), i.name});
    for (qsizetype a = 0; a < out.size();) {
        qsizetype b = a + 1;
        // A delay stays a run of its own, since its place between presses and releases matters;
        // only neighbouring presses or neighbouring releases are sorted.
        while (b < out.size() && out[b].first == out[a].first && out[a].first != int(S::KeyTime))
            ++b;
        std::sort(out.begin() + a, out.begin() + b);
        a = b;
    }
    return out;
}

} // namespace

// The recorder's step conversion both ways, as the SGassin pages name it.
TEST(SGassinMacroSteps, ItemsToStepsAndBack)
{
    // A delay closes a step with whatever is held by then: A down, 100, A up, 50 gives 100 ms with
    // 0x2000 and 50 ms with nothing. A release has no step of its own; it shows as the bit missing
    // from the next one.
    struct Case {
        const char *what;
        QList<PavlinMacroKeyModel> items;
        QList<RecordContent> steps;
    };
    const Case cases[] = {
        {"press, hold, release, rest", {down("A"), wait("100"), up("A"), wait("50")},
         {step(100, 0x2000), step(50, 0), kClosing}},
        {"stick corner then centre", {down("JoyLLeft"), down("JoyLUp"), wait("20"), up("JoyLLeft"), up("JoyLUp"), wait("30")},
         {step(20, 0, 0x0000), step(30, 0), kClosing}},
        {"diagonal as one key", {down("LeftUp"), wait("5"), up("LeftUp"), wait("6")}, {step(5, 0x0280), step(6, 0), kClosing}},
        {"nothing", {}, {kClosing}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(R::macroRecords(c.items), c.steps);
        // Back to the same items (the closing step adds none).
        EXPECT_EQ(sortedRuns(R::macroItems(c.steps)), sortedRuns(c.items));
    }
    // The round trip above does not compare timers, so the two delays are checked here.
    const auto back = R::macroItems({step(100, 0x2000), step(50, 0), kClosing});
    ASSERT_EQ(back.size(), 4);
    EXPECT_EQ(back[1].timer, 100);
    EXPECT_EQ(back[3].timer, 50);
}

TEST(SGassinMacroSteps, DelayTextsKeyBitsAndStickNames)
{
    // 70000 is cut to 65535, the greatest 16-bit value, but a number too long to be read at all
    // makes no step, just like "abc".
    struct Delay {
        const char *text;
        QList<RecordContent> steps;
    };
    // Delays that are not a positive whole number make no step; a negative
    // one is skipped like any other text that is no delay.
    const Delay delays[] = {{"70000", {step(65535, 0), kClosing}}, {"+20", {step(20, 0), kClosing}},
                            {"abc", {kClosing}}, {"", {kClosing}}, {"0", {kClosing}}, {"-5", {kClosing}},
                            {"99999999999999999999", {kClosing}}};
    for (const Delay &d : delays)
        EXPECT_EQ(R::macroRecords({wait(d.text)}), d.steps) << d.text;
    // Keys a step cannot carry hold nothing.
    EXPECT_EQ(R::macroRecords({down("Home"), wait("20")}), QList<RecordContent>({step(20, 0), kClosing}));

    EXPECT_EQ(R::keyBits("A"), 0x2000);
    // A diagonal is one name with two bits, 0x0200 and 0x0080.
    EXPECT_EQ(R::keyBits("LeftUp"), 0x0280);
    EXPECT_EQ(R::keyBits("Star"), 0);
    // Names are matched with their case.
    EXPECT_EQ(R::keyBits("a"), 0);

    // The high byte is up and down, the low byte left and right, with 00 for up or left, FF for
    // down or right and 7F for the centre. So 0xFF7F is down alone, and 0x40 in the low byte is no
    // direction.
    EXPECT_EQ(R::stickDirections(0x0000, true), (QSet<QString>{"JoyLLeft", "JoyLUp"}));
    EXPECT_EQ(R::stickDirections(0xFF7F, false), (QSet<QString>{"JoyRDown"}));
    EXPECT_TRUE(R::stickDirections(0x7F40, true).isEmpty());
    EXPECT_TRUE(R::stickDirections(0x7F7F, true).isEmpty());

    QList<PavlinMacroKeyModel> items;
    R::appendStickTransitions(0x7F40, 0x7F7F, true, items); // between positions: no direction
    EXPECT_TRUE(items.isEmpty());
    // Only the difference becomes items: up is held before and after, so just the press to the
    // right is added.
    R::appendStickTransitions(0x00FF, 0x007F, false, items); // up -> up and right
    EXPECT_EQ(sortedRuns(items), sortedRuns({down("JoyRRight")}));
    items.clear();
    // The two bits of the diagonal come back as the single LeftUp, not as two separate keys.
    R::appendKeyItems(0x2280, true, items);
    EXPECT_EQ(sortedRuns(items), sortedRuns({down("LeftUp"), down("A")}));
}

namespace {

// The time tells apart macros of the same name.
ControllerMacroDataModel named(const char *name, quint16 ms)
{
    ControllerMacroDataModel m;
    m.model.setNameText(QString::fromLatin1(name));
    m.lundenDatas = {step(ms, 0x2000), kClosing};
    return m;
}

class SGassinMacroCacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The cache object outlives each test, so what an earlier one stored has to be cleared
        // here.
        auto s = Settings::open();
        s->clear();
        s->sync();
    }
    ControllerMacroCacheManager &cache = SGassinMacroCacheManager::shared();
};

} // namespace

TEST_F(SGassinMacroCacheTest, OneListPerModeUnderItsOwnPrefixWithoutDeduplication)
{
    using M = GamepadMode;
    cache.addMacro(named("Dash", 1), M::xinputMode);
    cache.addMacro(named("Dash", 2), M::xinputMode);
    // X-input's list is stored under number 3, behind this cache's own prefix.
    EXPECT_TRUE(Settings::open()->contains("SGassinMacro_3"));
    EXPECT_FALSE(Settings::open()->contains("LundenMacro_3"));
    EXPECT_TRUE(cache.macros(M::switchMode).isEmpty());
    EXPECT_EQ(cache.macros(M::xinputMode).size(), 2);
    // The time 0 matches neither entry, so the name decides, and one call removes just one of the
    // two.
    EXPECT_TRUE(cache.removeMacro(named("Dash", 0), M::xinputMode));
    const auto left = cache.macros(M::xinputMode);
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left[0].lundenDatas[0].msTimes, 2); // the first one went
}

TEST_F(SGassinMacroCacheTest, AnEntryThatDoesNotDecodeIsSetAside)
{
    // This is well-formed JSON; it is the entry in it that fails to decode.
    const QByteArray corrupt(R"([{"model":{"name":"x"},"isActive":"yes"}])");
    {
        // Written out and closed before the cache opens the settings itself.
        auto s = Settings::open();
        s->setValue("SGassinMacro_0", corrupt);
        s->sync();
    }
    EXPECT_TRUE(cache.macros(GamepadMode::switchMode).isEmpty());
    cache.addMacro(named("New", 5), GamepadMode::switchMode);
    EXPECT_EQ(cache.macros(GamepadMode::switchMode).size(), 1);
    // The unreadable bytes are kept under a second key, so adding a macro to the list does not
    // destroy them.
    EXPECT_EQ(Settings::open()->value("SGassinMacro_0.unreadable").toByteArray(), corrupt);
}
