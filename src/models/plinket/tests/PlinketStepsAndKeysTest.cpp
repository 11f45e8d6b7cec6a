/*
 * Checks the two conversions between a macro's item list and its timed step records, then the
 * table that gives each key its title, image and key bits per platform. macroRecords() turns
 * presses, releases and waits into steps, and macroItems() rebuilds items by comparing
 * neighbouring steps. Expected values are written out in full, so the cases double as a
 * description of the step format.
 */
#include "models/plinket/PlinketXboxKeyType.h"

#include "models/plinket/PlinketMacroSteps.h"

#include <gtest/gtest.h>

namespace {

using PlinketMacroSteps::macroItems;
using PlinketMacroSteps::macroRecords;
using S = PavlinKeyStatusEnum;

PavlinMacroKeyModel down(const char *n) { return {S::KeyDown, 0, 0, n}; }
PavlinMacroKeyModel up(const char *n) { return {S::KeyUp, 0, 0, n}; }
// A wait as it is typed: the time is only in the text, and the number beside it stays 0.
PavlinMacroKeyModel wait(const char *t) { return {S::KeyTime, 0, 0, t}; }
// A wait as macroItems() returns it, with the milliseconds both as a number and as text.
PavlinMacroKeyModel waited(quint16 ms) { return {S::KeyTime, 0, ms, QString::number(ms)}; }
// Sticks default to 0x7F7F, the centre, so a case names them only when they matter.
RecordContent step(quint16 ms, quint16 keys, quint16 left = 0x7F7F, quint16 right = 0x7F7F)
{
    return {ms, keys, 0, left, right};
}
// No keys, centred sticks and no time. macroRecords() ends every list with it, even an empty one,
// so no key stays held after the macro.
const RecordContent kRelease = step(0, 0);

TEST(PlinketMacroSteps, ItemsBecomeStepsAndBack)
{
    const auto sw = GamepadMode::switchMode;
    struct Case {
        const char *what;
        QList<PavlinMacroKeyModel> items;
        // The platform changes the key bits: A gives 0x2000 on Switch but 0x1000 in X-input mode.
        GamepadMode platform;
        QList<RecordContent> steps;
        bool roundTrips; // the steps read back to the same items
    };
    // Only a wait produces a step, holding whatever is pressed at that moment; presses and
    // releases just change that state. So down A, wait 100, up A gives one step of 100 ms with
    // 0x2000, then the release. Waits that cannot be read count as 0, and 70000 is cut to 65535 to
    // fit 16 bits. In the stick case the left stick returns to 0x7F7F for the second step, while
    // the right one, not released, keeps 0xFFFF.
    const Case cases[] = {
        {"A held 100 ms", {down("A"), wait("100"), up("A")}, sw, {step(100, 0x2000), kRelease}, false},
        {"nothing", {}, sw, {kRelease}, true},
        {"a wait of 0 ms is a step too", {down("B"), wait("0"), up("B")}, sw, {step(0, 0x1000), kRelease}, false},
        {"unreadable and empty waits are 0 ms", {wait("abc"), wait("")}, sw, {step(0, 0), step(0, 0), kRelease}, false},
        {"waits above 65535 ms are 65535", {wait("70000")}, sw, {step(65535, 0), kRelease}, false},
        {"A/B and X/Y exchange off Switch", {down("A"), down("X"), wait("5")}, GamepadMode::xinputMode,
         {step(5, 0x1000 | 0x20), kRelease}, false},
        {"keys without bits set none", {down("Home"), down("Turbo"), down("P1"), down("Star"), wait("5")}, sw,
         {step(5, 0), kRelease}, false},
        {"a diagonal", {down("LeftUp"), wait("20")}, sw, {step(20, 0x0280), kRelease}, false},
        {"stick positions", {down("JoyLUp"), down("JoyRRightDown"), wait("30"), up("JoyLUp"), wait("40")}, sw,
         {step(30, 0, 0x007F, 0xFFFF), step(40, 0, 0x7F7F, 0xFFFF), kRelease}, false},
        {"an unknown stick word centres", {down("JoyLSideways"), wait("10")}, sw, {step(10, 0), kRelease}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(macroRecords(c.items, c.platform), c.steps);
    }
    // Reading back: [Down "A", "100", Up "A"].
    EXPECT_EQ(macroItems({step(100, 0x2000), kRelease}),
              (QList<PavlinMacroKeyModel>{down("A"), waited(100), up("A")}));
}

// macroItems() takes no platform, so the exchange of A and B is not undone: 0x1000 reads back as B
// even if it was saved from an A in X-input mode.
TEST(PlinketMacroSteps, StepsBecomeItems)
{
    struct Case {
        const char *what;
        QList<RecordContent> steps;
        QList<PavlinMacroKeyModel> items;
    };
    // Each step is compared with the one before it, the first with an idle state. In the last case
    // the second step swaps Start for L3, centres the left stick and moves the right one, giving
    // down L3, up Start, up JoyLLeftUp, down JoyRDownLeft, then the 7 ms wait. A step of 0 ms adds
    // no wait item, and keys still held in the last step get no release.
    const Case cases[] = {
        {"no steps", {}, {}},
        {"an idle first step gives nothing", {step(0, 0)}, {}},
        {"0x0280 is LeftUp both ways", {step(10, 0x0280), step(0, 0)},
         {down("LeftUp"), waited(10), up("LeftUp")}},
        {"0x1000 always reads B", {step(5, 0x1000)}, {down("B"), waited(5)}},
        {"a partial stick has no name", {step(5, 0, 0x7F80), step(5, 0)}, {waited(5), waited(5)}},
        {"stick moving from Up to Right", {step(5, 0, 0x007F), step(5, 0, 0x7FFF)},
         {down("JoyLUp"), waited(5), up("JoyLUp"), down("JoyLRight"), waited(5)}},
        {"presses, releases, left, right, wait", {step(5, 0x0001, 0x0000), step(7, 0x0002, 0x7F7F, 0xFF00)},
         {down("Start"), down("JoyLLeftUp"), waited(5), down("L3"), up("Start"), up("JoyLLeftUp"),
          down("JoyRDownLeft"), waited(7)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(macroItems(c.steps), c.items);
    }
}

TEST(PlinketMacroSteps, NamedStickPositions)
{
    // The high byte is up and down, the low byte left and right: 0x00 is up or left, 0xFF down or
    // right, 0x7F the middle. UpRight is therefore 0x00FF.
    const std::pair<const char *, quint16> positions[] = {
        {"Up", 0x007F}, {"UpRight", 0x00FF}, {"Right", 0x7FFF}, {"RightDown", 0xFFFF},
        {"Down", 0xFF7F}, {"DownLeft", 0xFF00}, {"Left", 0x7F00}, {"LeftUp", 0x0000},
    };
    for (const auto &[direction, value] : positions) {
        SCOPED_TRACE(direction);
        // Names are parsed for the right stick and built for the left, which shows that both use
        // the same values.
        EXPECT_EQ(PlinketMacroSteps::stickValue(QStringLiteral("JoyR") + direction), value);
        EXPECT_EQ(PlinketMacroSteps::stickDirectionName(value, true), QStringLiteral("JoyL") + direction);
    }
    // The centre has no direction name, and a word without a stick prefix falls back to the
    // centre.
    EXPECT_FALSE(PlinketMacroSteps::stickDirectionName(0x7F7F, true));
    EXPECT_EQ(PlinketMacroSteps::stickValue("Up"), 0x7F7F);
}

TEST(PlinketXboxKeys, TableRowsPerPlatform)
{
    using K = PlinketXboxKeyType;
    using PlinketXboxKeys::layoutInfo;
    const auto x = GamepadMode::xinputMode;
    const auto s = GamepadMode::switchMode;
    const auto d = GamepadMode::dinputMode;
    struct Case {
        K key;
        GamepadMode platform;
        const char *title;
        const char *image;
        KeyMap keyMap;
    };
    // A key keeps its key bits on every platform while its label changes: Key_A is titled B in
    // X-input mode but still maps to K_A. Keys without bits of their own carry K_N, and Key_Star
    // has an empty title and image as well.
    const Case cases[] = {
        {K::Key_A, d, "A", "mapping_A_Normal", KeyMap::K_A},
        {K::Key_A, x, "B", "mapping_B_Normal", KeyMap::K_A},
        {K::Key_Y, x, "X", "mapping_X_Normal", KeyMap::K_Y},
        {K::Key_L2, d, "L2", "mapping_L2_Normal", KeyMap::K_L2},
        {K::Key_L2, s, "ZL", "mapping_ZL_Normal", KeyMap::K_L2},
        {K::Key_R2, s, "ZR", "mapping_ZR_Normal", KeyMap::K_R2},
        {K::Key_L, x, "L", "mapping_L_Normal", KeyMap::K_L1},
        {K::Key_Reduce, x, "SELECT", "mapping_View_Normal", KeyMap::K_Select},
        {K::Key_R4, s, "P4", "mapping_Null_Normal", KeyMap::K_P4},
        {K::Key_Joy_R_Left, d, "RS Left", "mapping_R_Left_Normal", KeyMap::K_N},
        {K::Key_Star, d, "", "", KeyMap::K_N},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.key));
        const auto info = layoutInfo(c.key, c.platform);
        EXPECT_EQ(info.title, c.title);
        EXPECT_EQ(info.imageName, c.image);
        EXPECT_EQ(info.keyMap, c.keyMap);
    }
    EXPECT_EQ(PlinketXboxKeys::allCases().size(), 32);
    EXPECT_EQ(layoutInfo(K::Key_R4, d).markerFrame, QRectF(116, 73, 22, 17));
    EXPECT_TRUE(layoutInfo(K::Key_Home, d).markerImage.isEmpty());

    for (GamepadMode p : {s, d, x}) {
        EXPECT_EQ(PlinketXboxKeys::fromKeyMap(KeyMap::K_A, p), K::Key_A);
        // Several keys carry K_N, such as Key_Star and Key_Joy_R_Left, yet the reverse lookup must
        // settle on Key_N.
        EXPECT_EQ(PlinketXboxKeys::fromKeyMap(KeyMap::K_N, p), K::Key_N);
        // These bits belong to no key in the table, and the lookup returns nothing rather than
        // Key_N.
        for (KeyMap none : {KeyMap::K_Star, KeyMap::K_Turbo, KeyMap::K_ScreenShot})
            EXPECT_FALSE(PlinketXboxKeys::fromKeyMap(none, p));
    }
}

} // namespace
