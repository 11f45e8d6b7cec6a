/*
 * Checks the key table's lookups and the hover pictures of the button and tile views. layoutInfo()
 * turns a key type into its code and picture name, and fromKeyMap() goes the other way; both
 * depend on the current platform, which PlatformGuard sets for a scope. The view tests send enter
 * and leave events straight to the widgets and read back the picture or status.
 */
#include "models/plinket_pro/PlinketProKeyType.h"
#include "models/plinket_pro/PlinketProKeyViews.h"

#include "device/GamepadManager.h"

#include <QCoreApplication>
#include <QEnterEvent>

#include <gtest/gtest.h>

namespace {

using PK = PlinketProKeyType;
using K = KeyMap;

// Sets the platform for one scope. The destructor goes back to none, not to the previous value, so
// an inner guard would also end the effect of an outer one.
struct PlatformGuard {
    explicit PlatformGuard(GamepadMode m) { GamepadManager::shared().currentPlatform = m; }
    ~PlatformGuard() { GamepadManager::shared().currentPlatform = GamepadMode::none; }
};

// Delivers the event directly, so neither a shown window nor the real cursor is needed. Entering
// takes a QEnterEvent with positions, leaving a plain QEvent.
void hover(QWidget *w, bool in)
{
    if (in) {
        QEnterEvent e(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QCoreApplication::sendEvent(w, &e);
    } else {
        QEvent e(QEvent::Leave);
        QCoreApplication::sendEvent(w, &e);
    }
}

} // namespace

// Switch exchanges the face keys, so Key_A carries K_B there and K_A on XInput. The code and the
// picture can vary separately: Key_ScreenShot has a code on DInput but none on XInput, with the
// same picture name on both.
TEST(PlinketProKeyType, RowsFollowThePlatform)
{
    const struct {
        GamepadMode platform;
        PK key;
        K code;
        const char *image;
    } cases[] = {
        {GamepadMode::switchMode, PK::Key_A, K::K_B, "mapping_B_Normal"},
        {GamepadMode::xinputMode, PK::Key_A, K::K_A, "mapping_A_Normal"},
        {GamepadMode::xinputMode, PK::Key_ScreenShot, K::K_N, "mapping_Null_Normal"},
        {GamepadMode::dinputMode, PK::Key_ScreenShot, K::K_ScreenShot, "mapping_Null_Normal"},
        {GamepadMode::switchMode, PK::Key_Select, K::K_Select, "mapping_Select_Normal"},
        {GamepadMode::xinputMode, PK::Key_Select, K::K_Select, "mapping_View_Normal"},
    };
    for (const auto &c : cases) {
        PlatformGuard guard(c.platform);
        const auto info = PlinketProKeys::layoutInfo(c.key);
        EXPECT_EQ(info.keyMap, c.code) << int(c.key);
        EXPECT_EQ(info.imageName, QString::fromLatin1(c.image)) << int(c.key);
    }
    EXPECT_EQ(PlinketProKeys::allCases().size(), 34);
    // 99 is no key type, and such a number gets the row of Key_Star.
    EXPECT_EQ(PlinketProKeys::layoutInfo(99).imageName, PlinketProKeys::layoutInfo(PK::Key_Star).imageName);
}

TEST(PlinketProKeyType, LookupsByCodeAndStickValue)
{
    {
        PlatformGuard guard(GamepadMode::switchMode);
        EXPECT_EQ(PlinketProKeys::fromKeyMap(K::K_A), PK::Key_B);
        EXPECT_EQ(PlinketProKeys::fromKeyMap(K::K_ScreenShot), PK::Key_ScreenShot);
        // K_N stands for no key and finds none, although a row may carry it as its code.
        EXPECT_EQ(PlinketProKeys::fromKeyMap(K::K_N), std::nullopt);
    }
    {
        PlatformGuard guard(GamepadMode::xinputMode);
        EXPECT_EQ(PlinketProKeys::fromKeyMap(K::K_A), PK::Key_A);
        EXPECT_EQ(PlinketProKeys::fromKeyMap(K::K_ScreenShot), std::nullopt);
    }
    EXPECT_EQ(PlinketProKeys::fromStickValue(0x100000), PK::Key_Joy_L_Up);
    EXPECT_EQ(PlinketProKeys::fromStickValue(0x10000000), PK::Key_Joy_L_Right);
    EXPECT_EQ(PlinketProKeys::fromStickValue(0x8000008), PK::Key_Joy_R_Right);
    // One digit away from the value for Key_Joy_R_Right, and no direction is returned.
    EXPECT_EQ(PlinketProKeys::fromStickValue(0x8000010), std::nullopt);
    // 34 types less the two excluded leave 32.
    EXPECT_EQ(PlinketProKeys::casesExcluding({PK::Key_A, PK::Key_Joy_R_Right}).size(), 32);
}

TEST(PlinketProKeyViews, ButtonShowsItsMarkerOnlyWhenHoveredOrChanged)
{
    PlinketProButtonView plain(QStringLiteral("Plinket_circle"), PK::Key_A);
    QList<bool> shown;
    plain.showHandle = [&](PK, bool in) { shown << in; };
    // An untouched, unchanged button draws no picture at all.
    EXPECT_TRUE(plain.shownImage().isEmpty());
    hover(&plain, true);
    EXPECT_EQ(plain.status(), PlinketProButtonView::Status::Enter);
    hover(&plain, false);
    EXPECT_EQ(plain.status(), PlinketProButtonView::Status::Normal);
    EXPECT_EQ(shown, (QList<bool>{true, false}));

    // A changed key without a selected picture shows its normal one.
    PlinketProButtonView changed(QStringLiteral("Plinket_circle"), PK::Key_B);
    // With this flag set, leaving ends in Select rather than Normal, so the marker stays once the
    // pointer has gone.
    changed.isChangeKey = true;
    hover(&changed, true);
    hover(&changed, false);
    EXPECT_EQ(changed.status(), PlinketProButtonView::Status::Select);
    EXPECT_FALSE(changed.shownImage().isEmpty());
}

TEST(PlinketProKeyViews, TileKeepsItsMacroPictureThroughHover)
{
    PlatformGuard guard(GamepadMode::xinputMode);
    PlinketProCustomImageView tile(PK::Key_A, false);
    EXPECT_EQ(tile.baseImageName, QStringLiteral("mapping_A_"));
    hover(&tile, true);
    // The shown name is baseImageName plus a suffix for the hover state.
    EXPECT_EQ(tile.shownImage(), QStringLiteral("mapping_A_Enter"));
    hover(&tile, false);
    EXPECT_EQ(tile.shownImage(), QStringLiteral("mapping_A_Normal"));
    tile.baseMacroImageName = QStringLiteral("mapping_Macro");
    tile.currentState = PlinketProCustomImageView::Macro;
    // Applies the fields set just above. In the Macro state the name is used whole, without a
    // suffix, and entering does not replace it.
    tile.updateImage();
    hover(&tile, true);
    EXPECT_EQ(tile.shownImage(), QStringLiteral("mapping_Macro"));

    PlinketProCustomImageView turbo(PK::Key_Turbo, true);
    EXPECT_TRUE(turbo.showsTitle());
}
