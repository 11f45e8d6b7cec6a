/*
 * Checks the key catalogue, which gives each physical key a picture, function, title and callout
 * line for a platform, and the default tables that list the functions of a new profile. The
 * lookups are checked both ways: from key to function, and from function back to a key or to a
 * table position. Switch and XInput have entries of their own and the remaining platforms share
 * one set. The language and the current platform are process-wide, so the tests that change them
 * put them back.
 */
#include "support/TestSupport.h"

#include "models/lunden/LundenKeyCatalogue.h"

#include "device/GamepadManager.h"
#include "gamepad/views/CustomImageView.h"
#include "platform/Localizer.h"

namespace {

using LK = LundenKeyType;
using K = KeyMap;
using M = GamepadMode;
namespace C = LundenKeyCatalogue;

// The platforms expected to share one set of entries. One that gets pictures or default keys of
// its own has to leave this list.
const std::array<M, 6> kOtherPlatforms{M::dinputMode, M::macMode, M::xMode_s, M::xMode_w, M::unKnown, M::none};

// A key on a platform with its expected entry. The title belongs to the physical key and the
// function to what it produces, so the two can differ.
struct Cell {
    const char *what;
    LK key;
    M platform;
    const char *image;
    K keyMap;
    const char *title;
    KeyPlacement placement;
};

TEST(LundenKeyCatalogue, KeysShowTheirPlatformsPictureFunctionAndTitle)
{
    // Titles are translated, so the English ones in the table need the language set first.
    Localizer::instance()->setLanguage(QStringLiteral("en"));
    // The face keys cross over under XInput: Key_A produces K_B and shows the B picture, yet its
    // title stays "A". The star key changes its title and picture with the platform but produces
    // K_Turbo on both.
    const Cell cells[] = {
        {"A on the Switch", LK::Key_A, M::switchMode, "mapping_A_Normal", K::K_A, "A", KeyPlacement::frontRight},
        {"A under XInput is B", LK::Key_A, M::xinputMode, "mapping_B_Normal", K::K_B, "A", KeyPlacement::frontRight},
        {"B under XInput is A", LK::Key_B, M::xinputMode, "mapping_A_Normal", K::K_A, "B", KeyPlacement::frontRight},
        {"X under XInput is Y", LK::Key_X, M::xinputMode, "mapping_Y_Normal", K::K_Y, "X", KeyPlacement::frontRight},
        {"Y under XInput is X", LK::Key_Y, M::xinputMode, "mapping_X_Normal", K::K_X, "Y", KeyPlacement::frontRight},
        {"A on DirectInput", LK::Key_A, M::dinputMode, "mapping_A_Normal", K::K_A, "A", KeyPlacement::frontRight},
        {"L1 on the Switch", LK::Key_L, M::switchMode, "mapping_L_Normal", K::K_L1, "L1", KeyPlacement::backRight},
        {"L2 on the Switch is ZL", LK::Key_L2, M::switchMode, "mapping_ZL_Normal", K::K_L2, "L2", KeyPlacement::backRight},
        {"R2 under XInput", LK::Key_R2, M::xinputMode, "mapping_R2_Normal", K::K_R2, "R2", KeyPlacement::backLeft},
        {"Select under XInput is View", LK::Key_Reduce, M::xinputMode, "mapping_View_Normal", K::K_Select, "Select",
         KeyPlacement::frontLeft},
        {"Start under XInput is Menu", LK::Key_Add, M::xinputMode, "mapping_Menu_Normal", K::K_Start, "Start",
         KeyPlacement::frontRight},
        {"Home is titled N", LK::Key_Home, M::switchMode, "mapping_Home_Normal", K::K_Home, "N", KeyPlacement::hidden},
        {"R4 is P4", LK::Key_R4, M::dinputMode, "mapping_Null_Normal", K::K_P4, "P4", KeyPlacement::backLeft},
        {"L4 is P3", LK::Key_L4, M::dinputMode, "mapping_Null_Normal", K::K_P3, "P3", KeyPlacement::backRight},
        {"PR is P1", LK::Key_PR, M::switchMode, "mapping_Null_Normal", K::K_P1, "P1", KeyPlacement::backLeft},
        {"PL is P2", LK::Key_PL, M::switchMode, "mapping_Null_Normal", K::K_P2, "P2", KeyPlacement::backRight},
        {"star on the Switch", LK::Key_Star, M::switchMode, "mapping_Screenshot_Normal", K::K_Turbo, "Star",
         KeyPlacement::frontLeft},
        {"star elsewhere is turbo", LK::Key_Star, M::xinputMode, "mapping_Share_Normal", K::K_Turbo, "Turbo",
         KeyPlacement::frontLeft},
        {"turbo", LK::Key_Turbo, M::switchMode, "mapping_Share_Normal", K::K_Turbo, "Turbo", KeyPlacement::hidden},
        {"N", LK::Key_N, M::none, "mapping_Null_Normal", K::K_N, "N", KeyPlacement::hidden},
    };
    for (const Cell &c : cells) {
        SCOPED_TRACE(c.what);
        const KeyConfigInfo info = C::keyConfig(c.key, c.platform);
        EXPECT_EQ(info.imageName, QString::fromUtf8(c.image));
        EXPECT_EQ(info.keyMap, c.keyMap);
        EXPECT_EQ(info.title, QString::fromUtf8(c.title));
        EXPECT_EQ(info.placement, c.placement);
    }
    // The turbo title follows the language.
    Localizer::instance()->setLanguage(QStringLiteral("zh-Hans"));
    EXPECT_EQ(C::keyConfig(LK::Key_Turbo, M::switchMode).title, QStringLiteral("连发"));
    // Restored because the localizer is shared with the tests that run later in this process.
    Localizer::instance()->setLanguage(QStringLiteral("en"));
}

TEST(LundenKeyCatalogue, EveryPlatformButSwitchAndXInputIsTheSame)
{
    for (int k = 0; k < C::keyCount; ++k) {
        // DirectInput serves as the reference. Casting the loop index to a key relies on the key
        // values running from 0 to keyCount - 1 without gaps.
        const KeyConfigInfo reference = C::keyConfig(LK(k), M::dinputMode);
        for (M platform : kOtherPlatforms) {
            SCOPED_TRACE(C::keyName(LK(k)).toStdString() + " on " + std::to_string(rawValue(platform)));
            const KeyConfigInfo info = C::keyConfig(LK(k), platform);
            EXPECT_EQ(info.imageName, reference.imageName);
            EXPECT_EQ(info.keyMap, reference.keyMap);
            EXPECT_EQ(info.title, reference.title);
            EXPECT_EQ(info.linePoints(), reference.linePoints());
        }
    }
}

TEST(LundenKeyCatalogue, HiddenKeysHaveNoLineAndPlacedKeysStartAtALabelColumn)
{
    for (int k = 0; k < C::keyCount; ++k) {
        const KeyConfigInfo info = C::keyConfig(LK(k), M::switchMode);
        SCOPED_TRACE(C::keyName(LK(k)).toStdString());
        // A hidden key has no label on the page, so a line for it would lead nowhere.
        if (info.placement == KeyPlacement::hidden) {
            EXPECT_TRUE(info.linePoints().isEmpty());
            continue;
        }
        ASSERT_GE(info.linePoints().size(), 2);
        const bool leftColumn = info.placement == KeyPlacement::frontLeft || info.placement == KeyPlacement::backLeft;
        // Left placements start at x = 0 and right ones at x = 836, for the front and the back
        // alike.
        EXPECT_EQ(info.k1.x(), leftColumn ? 0 : 836);
    }
    // One full line as a sample: from the right column at y = 439 it runs level, slants up to y =
    // 383 and ends level at the key.
    EXPECT_EQ(C::keyConfig(LK::Key_Y, M::none).linePoints(),
              (QList<QPointF>{{836, 439}, {727, 439}, {676, 383}, {657, 383}}));
    for (LK hidden : {LK::Key_Home, LK::Key_N, LK::Key_Turbo})
        EXPECT_EQ(C::keyConfig(hidden, M::none).placement, KeyPlacement::hidden);
    EXPECT_EQ(C::keyName(LK::Key_RightJoy), QStringLiteral("Key_RightJoy"));
    EXPECT_EQ(C::catalogue().keyNamed(QStringLiteral("Key_Star")), int(LK::Key_Star));
}

TEST(LundenKeyCatalogue, SearchByFunctionTakesTheFirstKey)
{
    struct Search {
        K function;
        M platform;
        std::optional<LK> key;
    };
    // Key_Star and Key_Turbo both produce K_Turbo, and the search settles on Key_Star. Under
    // XInput K_A is found on Key_B because of the crossed face keys. A function that no key
    // produces gives nullopt and not some default key; K_ScreenShot is one, although the Switch's
    // default table contains it.
    const Search searches[] = {
        {K::K_Turbo, M::switchMode, LK::Key_Star},
        {K::K_Turbo, M::dinputMode, LK::Key_Star},
        {K::K_A, M::xinputMode, LK::Key_B},
        {K::K_B, M::xinputMode, LK::Key_A},
        {K::K_A, M::dinputMode, LK::Key_A},
        {K::K_Y, M::xinputMode, LK::Key_X},
        {K::K_P3, M::switchMode, LK::Key_L4},
        {K::K_N, M::switchMode, LK::Key_N},
        {K::K_ScreenShot, M::switchMode, std::nullopt},
        {K::K_BT_CON, M::switchMode, std::nullopt},
        {K::K_P5, M::dinputMode, std::nullopt},
        {K::K_Turbo_3, M::switchMode, std::nullopt},
        {K::K_Turbo_Auto, M::switchMode, std::nullopt},
        {K::K_Swap, M::xinputMode, std::nullopt},
        {K::K_Star, M::switchMode, std::nullopt},
        {K::K_Share, M::switchMode, std::nullopt},
        {K::K_Joy_Down_y, M::switchMode, std::nullopt},
    };
    for (const Search &s : searches) {
        SCOPED_TRACE(std::to_string(rawValue(s.function)) + " on " + std::to_string(rawValue(s.platform)));
        EXPECT_EQ(C::keyProducing(s.function, s.platform), s.key);
    }
}

TEST(LundenKeyCatalogue, DefaultTablesPlaceEachFunction)
{
    auto table = [](std::initializer_list<K> keys) {
        // Value-initialised, so entries past the end of the list stay 0. The list must not be
        // longer than the array, as the loop does not check.
        ControllerKeyCatalogue::DefaultKeys out{};
        std::size_t i = 0;
        for (K k : keys)
            out[i++] = quint32(rawValue(k));
        return out;
    };
    const auto standard = table({K::K_A, K::K_B, K::K_X, K::K_Y, K::K_L1, K::K_R1, K::K_L2, K::K_R2, K::K_L3,
                                 K::K_R3, K::K_Select, K::K_Start, K::K_Turbo, K::K_Home, K::K_Up, K::K_Down,
                                 K::K_Left, K::K_Right, K::K_P1, K::K_P2, K::K_P3, K::K_P4});
    // Positions 0 to 3 hold A, B, X and Y, so the two swaps turn them into B, A, Y and X; the rest
    // stays as it is.
    auto swapped = standard;
    std::swap(swapped[0], swapped[1]);
    std::swap(swapped[2], swapped[3]);
    auto switchTable = standard;
    // Position 12 is the turbo key's place, which on the Switch holds the screenshot function.
    switchTable[12] = quint32(rawValue(K::K_ScreenShot));

    // The Lunden's own tables: the Switch's, and one for every other
    // platform with the face keys swapped (the generic slot swaps them
    // under XInput alone).
    EXPECT_EQ(C::defaultKeys(M::switchMode), switchTable);
    EXPECT_EQ(C::defaultKeys(M::xinputMode), swapped);
    for (M platform : kOtherPlatforms)
        EXPECT_EQ(C::defaultKeys(platform), swapped) << rawValue(platform);
    // A new profile maps by them; the other controllers keep the generic
    // table.
    EXPECT_EQ(C::defaultSlot(M::dinputMode).mapKey.key, swapped);
    EXPECT_EQ(C::defaultSlot(M::switchMode).mapKey.key, switchTable);
    EXPECT_EQ(GamepadSlotConfig::defaultKeyMap(M::dinputMode), standard);

    // Where a clicked key's function sits in its platform's table.
    const auto &cat = C::catalogue();
    // The position depends on the platform's own table: K_A is at 1 where the face keys are
    // swapped. K_Turbo is at 12 on macMode but absent on the Switch, where K_ScreenShot has that
    // place.
    EXPECT_EQ(cat.mapKeyIndex(K::K_B, M::xinputMode), 0);
    EXPECT_EQ(cat.mapKeyIndex(K::K_A, M::xinputMode), 1);
    EXPECT_EQ(cat.mapKeyIndex(K::K_A, M::dinputMode), 1);
    EXPECT_EQ(cat.mapKeyIndex(K::K_ScreenShot, M::switchMode), 12);
    EXPECT_EQ(cat.mapKeyIndex(K::K_Turbo, M::switchMode), std::nullopt);
    EXPECT_EQ(cat.mapKeyIndex(K::K_Turbo, M::macMode), 12);
    EXPECT_EQ(cat.mapKeyIndex(K::K_P5, M::macMode), std::nullopt);
}

TEST(LundenKeyCatalogue, KeyPicturesReadTheTableOnTheCurrentPlatform)
{
    // The table is a function held by the view class, and it must already be registered or the
    // calls below would have nothing to call.
    ASSERT_TRUE(CustomImageView::keyTable());
    auto &gm = GamepadManager::shared();
    const GamepadMode before = gm.currentPlatform;
    gm.currentPlatform = M::xinputMode;
    KeyDisplayRecord a = CustomImageView::keyTable()(quint8(LK::Key_A));
    EXPECT_EQ(a.imageName, QStringLiteral("mapping_B_Normal"));
    EXPECT_EQ(a.title, QStringLiteral("A"));
    // The platform is read at each call, so the same function gives another picture for Key_A
    // without being registered again.
    gm.currentPlatform = M::switchMode;
    a = CustomImageView::keyTable()(quint8(LK::Key_A));
    EXPECT_EQ(a.imageName, QStringLiteral("mapping_A_Normal"));
    EXPECT_EQ(CustomImageView::keyTable()(quint8(LK::Key_Star)).imageName, QStringLiteral("mapping_Screenshot_Normal"));
    // A number without a picture gives an empty image name and does not fail.
    EXPECT_TRUE(CustomImageView::keyTable()(24).imageName.isEmpty());
    // The manager is a singleton, so a platform left behind would change what later tests see.
    gm.currentPlatform = before;
}

} // namespace
