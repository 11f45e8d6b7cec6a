/*
 * Checks the key catalogue and the key picker built on it. The first tests call the static
 * catalogue functions and compare group, bit index, title, picture and leader line with fixed
 * expectations, for a platform that is either passed in or read from the shared GamepadManager.
 * The later ones open a real picker on a plain page widget, drive it with mouse and key events,
 * and collect the reported choices in a list. Because the manager outlives each test, the platform
 * has to be set before a view is built and put back afterwards.
 */
#include "support/TestSupport.h"

#include "models/corvat/CorvatChooseKeyView.h"
#include "models/corvat/CorvatKeyCatalogue.h"

#include "gamepad/views/CustomImageView.h"
#include "kit/KTextButtons.h"

#include "device/GamepadManager.h"
#include "platform/Localizer.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QPointer>
#include <QTest>

namespace {

using CK = CorvatKeyType;

class CorvatKeysTest : public ::testing::Test
{
protected:
    // The manager is a process-wide singleton, so a platform left set here would leak into
    // whichever test runs next.
    void TearDown() override { GamepadManager::shared().currentPlatform = GamepadMode::none; }
};

// Every key on the platforms that name keys differently: group, bit index,
// title and picture.
TEST_F(CorvatKeysTest, EachKeyHasItsGroupIndexTitleAndPicture)
{
    // A null title stands for the localized turbo text and a null image for an empty picture name.
    // That differs from the "" titles of Key_Star, which must come back as empty text.
    struct Row {
        CK key;
        quint8 group, index;
        const char *switchTitle, *xinputTitle, *otherTitle;
        const char *switchImage, *xinputImage, *otherImage;
    };
    const QString turbo = L(QStringLiteral("连发"));
    // Rows must stay in the order of allKeys(), because the loop compares the two lists position
    // by position.
    const QList<Row> rows{
        {CK::Key_A, 1, 14, "A", "A", "A", "A", "A", "A"},
        {CK::Key_B, 1, 13, "B", "B", "B", "B", "B", "B"},
        {CK::Key_X, 1, 5, "X", "X", "X", "X", "X", "X"},
        {CK::Key_Y, 1, 6, "Y", "Y", "Y", "Y", "Y", "Y"},
        {CK::Key_L, 3, 11, "L1", "L1", "L1", "L", "L1", "L1"},
        {CK::Key_L2, 3, 15, "L2", "L2", "L2", "ZL", "L2", "L2"},
        {CK::Key_LeftJoy, 0, 2, "L3", "L3", "L3", "L3", "L3", "L3"},
        {CK::Key_R, 2, 12, "R", "R1", "R1", "R", "R1", "R1"},
        {CK::Key_R2, 2, 16, "R", "R2", "R2", "ZR", "R2", "R2"},
        {CK::Key_RightJoy, 1, 3, "R3", "R3", "R3", "R3", "R3", "R3"},
        {CK::Key_Reduce, 0, 4, "Select", "Select", "Select", "Select", "View", "Select"},
        {CK::Key_Add, 1, 1, "Start", "Start", "Start", "Start", "Menu", "Start"},
        {CK::Key_Home, 4, 18, "N", "N", "N", "Home", "Home", "Home"},
        {CK::Key_Up, 0, 10, "Up", "Up", "Up", "Up", "Up", "Up"},
        {CK::Key_Down, 0, 9, "Down", "Down", "Down", "Down", "Down", "Down"},
        {CK::Key_Left, 0, 8, "Left", "Left", "Left", "Left", "Left", "Left"},
        {CK::Key_Right, 0, 7, "Right", "Right", "Right", "Right", "Right", "Right"},
        {CK::Key_R4, 2, 28, "P4", "P4", "P4", "Null", "Null", "Null"},
        {CK::Key_L4, 3, 27, "P3", "P3", "P3", "Null", "Null", "Null"},
        {CK::Key_PR, 2, 24, "PR", "P1", "P1", "Null", "Null", "Null"},
        {CK::Key_PL, 3, 25, "P2", "P2", "P2", "Null", "Null", "Null"},
        {CK::Key_N, 4, 0, "N", "N", "N", "Null", "Null", "Null"},
        {CK::Key_Star, 0, 0, "", "", "", nullptr, nullptr, nullptr},
        {CK::Key_Turbo, 4, 17, nullptr, nullptr, nullptr, "Share", "Share", "Share"},
    };
    // Stops the test here on a mismatch, since the loop below uses the row number to index
    // allKeys().
    ASSERT_EQ(rows.size(), CorvatKeys::keyCount);
    // "ZL" becomes "mapping_ZL_Normal"; nullptr becomes an empty string.
    auto image = [](const char *stem) {
        return stem ? QStringLiteral("mapping_%1_Normal").arg(QLatin1String(stem)) : QString();
    };
    for (int i = 0; i < rows.size(); ++i) {
        const Row &r = rows[i];
        SCOPED_TRACE(CorvatKeys::caseName(r.key).toStdString());
        EXPECT_EQ(CorvatKeys::allKeys()[i], r.key);
        struct Platform {
            GamepadMode mode;
            const char *title;
            const char *image;
        };
        // The dinput, mac and none modes share the "other" columns, so 24 rows give 120
        // combinations.
        for (const Platform p : {Platform{GamepadMode::switchMode, r.switchTitle, r.switchImage},
                                 Platform{GamepadMode::xinputMode, r.xinputTitle, r.xinputImage},
                                 Platform{GamepadMode::dinputMode, r.otherTitle, r.otherImage},
                                 Platform{GamepadMode::macMode, r.otherTitle, r.otherImage},
                                 Platform{GamepadMode::none, r.otherTitle, r.otherImage}}) {
            SCOPED_TRACE(int(p.mode));
            const CorvatKeyDisplay d = CorvatKeys::keyConfig(r.key, p.mode);
            EXPECT_EQ(d.group, r.group);
            EXPECT_EQ(d.index, r.index);
            EXPECT_EQ(d.title, p.title ? QString::fromUtf8(p.title) : turbo);
            EXPECT_EQ(d.imageName, image(p.image));
        }
    }
}

TEST_F(CorvatKeysTest, LeaderLinesStartLevelAndGroupFourHasNone)
{
    for (CK key : CorvatKeys::allKeys()) {
        SCOPED_TRACE(CorvatKeys::caseName(key).toStdString());
        const CorvatKeyDisplay d = CorvatKeys::keyConfig(key, GamepadMode::switchMode);
        const int n = d.linePointCount();
        // Key_Star belongs to group 0, so the group test alone would not exempt it.
        if (d.group == 4 || key == CK::Key_Star) {
            EXPECT_EQ(n, 0);
            continue;
        }
        // A line needs at least two points before its first segment can be checked as horizontal.
        ASSERT_GE(n, 2);
        EXPECT_EQ(d.points[0].y(), d.points[1].y());
        // Slots past the point count must remain at (0, 0). Key_B, with 3 points, must therefore
        // leave points[3] at the default.
        for (int i = n; i < 4; ++i)
            EXPECT_EQ(d.points[i], QPointF());
    }
    const CorvatKeyDisplay a = CorvatKeys::keyConfig(CK::Key_A, GamepadMode::switchMode);
    EXPECT_EQ(a.points[0], QPointF(838, 493));
    EXPECT_EQ(a.points[3], QPointF(684, 411));
    EXPECT_EQ(CorvatKeys::keyConfig(CK::Key_B, GamepadMode::switchMode).linePointCount(), 3);
}

// Without a platform argument, keyConfig has to read the manager on every call. Only the
// assignment happens between the calls, so a cached result would still give ZL for L2 in xinput
// mode.
TEST_F(CorvatKeysTest, TheDisplayFollowsThePlatformAtEachCall)
{
    GamepadManager::shared().currentPlatform = GamepadMode::switchMode;
    EXPECT_EQ(CorvatKeys::keyConfig(CK::Key_L2).imageName, QStringLiteral("mapping_ZL_Normal"));
    GamepadManager::shared().currentPlatform = GamepadMode::xinputMode;
    EXPECT_EQ(CorvatKeys::keyConfig(CK::Key_L2).imageName, QStringLiteral("mapping_L2_Normal"));
    EXPECT_EQ(CorvatKeys::keyConfig(CK::Key_Reduce).imageName, QStringLiteral("mapping_View_Normal"));
}

// The lookup is not a plain inverse of the table: 17 and 29 both give Key_Turbo, and 0 gives Key_N
// although Key_Star is also listed with index 0. Gaps such as 21 to 23, and values past the end up
// to the quint8 maximum of 255, give no key.
TEST_F(CorvatKeysTest, KeysAreFoundByTheirBitIndex)
{
    struct Case {
        int index;
        std::optional<CK> key;
    };
    for (const Case c : {Case{14, CK::Key_A}, Case{13, CK::Key_B}, Case{1, CK::Key_Add}, Case{18, CK::Key_Home},
                         Case{28, CK::Key_R4}, Case{0, CK::Key_N}, Case{17, CK::Key_Turbo}, Case{29, CK::Key_Turbo},
                         Case{21, std::nullopt}, Case{22, std::nullopt}, Case{23, std::nullopt},
                         Case{30, std::nullopt}, Case{255, std::nullopt}}) {
        EXPECT_EQ(CorvatKeys::keyIndexLookup(quint8(c.index)), c.key) << c.index;
    }
}

// The Corvat key pictures draw from the catalogue.
TEST_F(CorvatKeysTest, TheKeyPicturesUseTheCatalogue)
{
    GamepadManager::shared().currentPlatform = GamepadMode::switchMode;
    CorvatCustomImageView l2(quint8(CK::Key_L2), false);
    EXPECT_EQ(l2.currentImageName(), QStringLiteral("mapping_ZL_Normal"));
    CorvatCustomImageView turbo(quint8(CK::Key_Turbo), true);
    EXPECT_TRUE(turbo.showsTitle());
    EXPECT_EQ(turbo.titleText(), L(QStringLiteral("连发")));
    // A raw value of 99 must not fail; the view falls back to the bare name "Normal", without the
    // "mapping_" prefix.
    CorvatCustomImageView outside(99, false);
    EXPECT_EQ(outside.currentImageName(), QStringLiteral("Normal"));
}

// --- The key picker -------------------------------------------------------

class CorvatChooseKeyViewTest : public CorvatKeysTest
{
protected:
    void SetUp() override
    {
        // The tile positions expected below are worked out from this 800 by 600 size.
        page = std::make_unique<QWidget>();
        page->resize(800, 600);
    }
    // Deleting the page also deletes any picker still open on it, while the fixture its
    // clickHandle points to is still alive. The base version has to be called by hand, as this
    // override replaces it.
    void TearDown() override
    {
        page.reset();
        CorvatKeysTest::TearDown();
    }

    // Sets the platform before building the picker, so the offered keys and pictures match it. The
    // page owns the result, and a picker that closes deletes itself, so tests that close one hold
    // it in a QPointer.
    CorvatChooseKeyView *open(CK key, bool needNullKey, GamepadMode platform)
    {
        GamepadManager::shared().currentPlatform = platform;
        auto *v = new CorvatChooseKeyView(key, needNullKey, page.get());
        v->clickHandle = [this](CK chosen) { picked.append(chosen); };
        return v;
    }

    std::unique_ptr<QWidget> page;
    QList<CK> picked;
};

TEST_F(CorvatChooseKeyViewTest, OffersEighteenKeysInRowsOfSixWithTheDotOnTheEditedKey)
{
    CorvatChooseKeyView *v = open(CK::Key_A, true, GamepadMode::switchMode);
    EXPECT_EQ(v->geometry(), page->rect());
    const QList<CK> expected{CK::Key_A,       CK::Key_B,      CK::Key_X,      CK::Key_Y,    CK::Key_L,    CK::Key_L2,
                            CK::Key_LeftJoy, CK::Key_R,      CK::Key_R2,     CK::Key_RightJoy, CK::Key_Reduce, CK::Key_Add,
                            CK::Key_Home,    CK::Key_Up,     CK::Key_Down,   CK::Key_Left, CK::Key_Right, CK::Key_N};
    EXPECT_EQ(v->items, expected);
    const auto tiles = v->tiles();
    ASSERT_EQ(tiles.size(), 18);
    // (800 - 400) / 2 = 200 across, (600 - 190) / 2 - 30 = 175 down.
    EXPECT_EQ(tiles[0]->geometry(), QRect(200, 175, 50, 50));
    // Tiles are 50 wide with gaps of 20, so column 5 starts at 200 + 5 * 70 = 550. Rows step by 70
    // too: 175, 245, 315.
    EXPECT_EQ(tiles[5]->geometry(), QRect(550, 175, 50, 50));
    EXPECT_EQ(tiles[6]->geometry(), QRect(200, 245, 50, 50));
    EXPECT_EQ(tiles[17]->geometry(), QRect(550, 315, 50, 50));
    ASSERT_TRUE(v->dotView);
    EXPECT_EQ(v->dotView->parentWidget(), v->tileFor(CK::Key_A));
    EXPECT_EQ(v->backBtn->textField->text(), L(QStringLiteral("返回")));

    // The grid stays centred when the page changes size.
    page->show();
    // Qt holds back the resize event of a hidden widget until it is shown, so the page is shown
    // first. The new origin is (1000 - 400) / 2 = 300 across and (800 - 190) / 2 - 30 = 275 down.
    page->resize(1000, 800);
    EXPECT_EQ(v->tiles()[0]->geometry(), QRect(300, 275, 50, 50));
}

TEST_F(CorvatChooseKeyViewTest, WithoutTheEmptyKeySeventeen)
{
    CorvatChooseKeyView *v = open(CK::Key_B, false, GamepadMode::switchMode);
    EXPECT_EQ(v->tiles().size(), 17);
    EXPECT_FALSE(v->items.contains(CK::Key_N));
    EXPECT_EQ(v->dotView->parentWidget(), v->tileFor(CK::Key_B));
}

// The extra row appears only when Key_Star is the key being edited, and Key_Turbo joins it in
// switch mode but not in xinput mode. That makes 20 and 19 tiles.
TEST_F(CorvatChooseKeyViewTest, TheStarKeyAddsAFourthRowOfWideTiles)
{
    struct Case {
        GamepadMode platform;
        QList<CK> added;
    };
    for (const Case &c : {Case{GamepadMode::switchMode, {CK::Key_Star, CK::Key_Turbo}},
                          Case{GamepadMode::xinputMode, {CK::Key_Star}}}) {
        SCOPED_TRACE(int(c.platform));
        CorvatChooseKeyView *v = open(CK::Key_Star, true, c.platform);
        const auto tiles = v->tiles();
        ASSERT_EQ(tiles.size(), 18 + c.added.size());
        EXPECT_EQ(v->items.mid(18), c.added);
        EXPECT_EQ(tiles[17]->geometry(), QRect(550, 315, 50, 50));
        // The fourth row starts at 175 + 3 * 70 = 385. Wide tiles are 80 across with the same gap
        // of 20, so the second starts at 200 + 80 + 20 = 300.
        EXPECT_EQ(tiles[18]->geometry(), QRect(200, 385, 80, 50));
        if (c.added.size() > 1) {
            EXPECT_EQ(tiles[19]->geometry(), QRect(300, 385, 80, 50));
        }
        EXPECT_EQ(v->dotView->parentWidget(), v->tileFor(CK::Key_Star));
        page->show();
        // The platform number in the file name keeps the two rounds from overwriting each other's
        // picture.
        v->grab().save(QDir(testOutputDir()).filePath(QStringLiteral("corvat-choose-key-%1.png").arg(int(c.platform))));
        // The turbo key shows its name; the others their pictures.
        if (auto *turbo = v->tileFor(CK::Key_Turbo)) {
            EXPECT_TRUE(turbo->showsTitle());
        }
        EXPECT_FALSE(v->tileFor(CK::Key_A)->showsTitle());
        // Removes this picker before the next round opens another on the same page.
        delete v;
    }
    // Any other key gets no wide row.
    EXPECT_EQ(CorvatChooseKeyView::offeredKeys(CK::Key_A, true, GamepadMode::switchMode).size(), 18);
    // With the wide flag off, index 18 keeps the same origin and only the width drops back to 50.
    EXPECT_EQ(CorvatChooseKeyView::tileRect(18, QSize(800, 600), false), QRect(200, 385, 50, 50));
}

TEST_F(CorvatChooseKeyViewTest, AClickedTileReportsItsKeyAndClosesThePicker)
{
    QPointer<CorvatChooseKeyView> v = open(CK::Key_A, true, GamepadMode::switchMode);
    int dismissed = 0;
    QObject::connect(v, &CorvatChooseKeyView::dismissed, [&dismissed] { ++dismissed; });
    page->show();
    // The click is delivered synchronously, so the choice and the signal can be checked on the
    // next lines.
    QTest::mouseClick(v->tileFor(CK::Key_Home), Qt::LeftButton);
    EXPECT_EQ(picked, QList<CK>{CK::Key_Home});
    EXPECT_EQ(dismissed, 1);
    // The picker goes away through a deferred delete, which normally waits for the event loop.
    // Delivering those events by hand lets the QPointer turn null here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(v.isNull());
}

TEST_F(CorvatChooseKeyViewTest, BackAndEscapeCloseWithoutAChoice)
{
    page->show();
    QPointer<CorvatChooseKeyView> v = open(CK::Key_A, true, GamepadMode::switchMode);
    // A child created after its parent became visible stays hidden until it is shown itself.
    v->show();
    v->backBtn->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(v.isNull());

    v = open(CK::Key_A, true, GamepadMode::switchMode);
    v->show();
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Sent straight to the picker, so the result does not depend on which window has the focus.
    QApplication::sendEvent(v, &esc);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(v.isNull());
    EXPECT_TRUE(picked.isEmpty());
}

TEST_F(CorvatChooseKeyViewTest, TilesArePickedFromTheKeyboard)
{
    page->show();
    // Opened on Key_Up so that the Key_Down reported later cannot be mistaken for the edited key.
    CorvatChooseKeyView *v = open(CK::Key_Up, true, GamepadMode::switchMode);
    v->show();
    CorvatCustomImageView *tile = v->tileFor(CK::Key_Down);
    EXPECT_EQ(tile->focusPolicy(), Qt::StrongFocus);
    EXPECT_EQ(tile->accessibleName(), QStringLiteral("Down"));
    // Keys are named by the key their picture shows.
    EXPECT_EQ(v->tileFor(CK::Key_R2)->accessibleName(), QStringLiteral("ZR"));
    // Key_R and Key_R2 both have the title "R" in switch mode, so names taken from titles would
    // not tell them apart.
    EXPECT_EQ(v->tileFor(CK::Key_R)->accessibleName(), QStringLiteral("R"));
    // The picture of Key_N is "Null", yet its accessible name is "N", the same as its title.
    EXPECT_EQ(v->tileFor(CK::Key_N)->accessibleName(), QStringLiteral("N"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(tile, &enter);
    EXPECT_EQ(picked, QList<CK>{CK::Key_Down});
}

// The picker takes every click: nothing reaches the page below.
TEST_F(CorvatChooseKeyViewTest, ClicksBesideTheTilesStayInThePicker)
{
    int pageClicks = 0;
    // Counts presses that arrive at the page itself, including those a child ignores, as Qt passes
    // them on to the parent. Returning false leaves the event to run its normal course.
    struct Counter : QObject {
        int *count;
        explicit Counter(int *c) : count(c) {}
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::MouseButtonPress)
                ++*count;
            return false;
        }
    } counter(&pageClicks);
    page->installEventFilter(&counter);
    page->show();
    CorvatChooseKeyView *v = open(CK::Key_A, true, GamepadMode::switchMode);
    v->show();
    // The tiles cover x from 200 to 600 and y from 175 to 365, so (10, 590) lies well outside
    // them.
    QTest::mouseClick(v, Qt::LeftButton, {}, QPoint(10, 590));
    EXPECT_EQ(pageClicks, 0);
    EXPECT_TRUE(picked.isEmpty());
    // A click beside the tiles must not dismiss the picker either.
    EXPECT_TRUE(v->isVisible());
}

} // namespace
