/*
 * Drives the accessory card and the accessory tile through configure, then reads their child
 * widgets, opacity and selection state back. The cards take hand-built mapping records, and clicks
 * reach them as real mouse events. The tiles take plain numbers and are mostly clicked by calling
 * their children's handlers directly. Several tests configure one widget repeatedly, so the order
 * of the steps matters: a later check can depend on what an earlier call left behind. The dashed
 * border test also swaps the global scheduler for a virtual one and has to put it back.
 */
#include "keyboard/views/AccessoryTile.h"
#include "keyboard/views/SuperKeyEditor.h"
#include "kit/AnimatedImageView.h"
#include "kit/KImageView.h"
#include "kit/KImgAndTitleButton.h"
#include "platform/Localizer.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace {

// Builds the record a card is configured with. Entry i of the list becomes the assignment of
// button i + 1, so {mappingNone, mappingKeyCode} leaves button 1 free and assigns button 2.
QUORL_KEYBOARD_MAPPING_INFO record(quint8 connectStatus, QList<KeyboardMappingType> types)
{
    QUORL_KEYBOARD_MAPPING_INFO r;
    r.connectStatus = connectStatus;
    // At most four types are copied, whatever the list's length. Slots beyond a shorter list stay
    // as default construction left them, which is what the calls with {} rely on.
    for (int i = 0; i < types.size() && i < 4; ++i)
        r.keyboard_mappings[i].mappingType = quint32(types[i]);
    return r;
}

// Sends a press and a release straight to the widget, with no hit testing, so the widget need not
// be shown and a child lying over the point (2, 2) does not take the event first. Both are
// delivered before the function returns, so callers can check the result at once.
void press(QWidget *w)
{
    QMouseEvent down(QEvent::MouseButtonPress, QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &down);
    // On a release the held-buttons argument is NoButton, because the left button is already up by
    // then.
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                   Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &up);
}

// Assigned buttons are filled; a card whose accessory is not connected
// still fills a pressed button but reports nothing.
TEST(SuperKeyCard, AssignmentsAndConnection)
{
    using T = KeyboardMappingType;
    CustomSuperKeyView card;
    card.resize(180, 180);
    int clicks = 0;
    int clickedIndex = 0;
    // Keeps the number of reports and the last button number. The number counts from 1, as in the
    // member names: btn3 reports 3.
    card.clickHandle = [&](KeyConfig, CustomQuorl *, const QUORL_KEYBOARD_MAPPING_INFO &, int n) {
        ++clicks;
        clickedIndex = n;
    };
    // Status 0 means not connected: the card is drawn at half opacity, yet the assignments still
    // show, so btn2 has its status set.
    card.configure(SuperKeyType::joystick, record(0, {T::mappingNone, T::mappingKeyCode}), QStringLiteral("2"));
    EXPECT_FALSE(card.btn1->status());
    EXPECT_TRUE(card.btn2->status());
    EXPECT_FALSE(card.btn3->status());
    EXPECT_DOUBLE_EQ(card.cardOpacity(), 0.5);
    press(card.btn1);
    EXPECT_EQ(clicks, 0);

    // The same assignments with status 1, so that the connection alone explains the full opacity
    // and the report that follows.
    card.configure(SuperKeyType::joystick, record(1, {T::mappingNone, T::mappingKeyCode}), QStringLiteral("2"));
    EXPECT_DOUBLE_EQ(card.cardOpacity(), 1.0);
    press(card.btn3);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(clickedIndex, 3);
    // The release keeps the fill of an assigned button only.
    EXPECT_FALSE(card.btn3->isFilled());
    // btn2 holds a key code and stays filled after the release, unlike the unassigned btn3 above.
    press(card.btn2);
    EXPECT_TRUE(card.btn2->isFilled());
}

// What each kind shows: buttons, picture and the place text.
TEST(SuperKeyCard, LayoutPerKind)
{
    struct Case {
        SuperKeyType type;
        int buttons;
        QString picture; // empty: hidden
        bool placeText;
    };
    // hasBond is the odd row: it has a picture but no buttons, and it borrows the single key's
    // picture. The kind none is the one that shows the place text instead of a picture.
    const QList<Case> cases = {
        {SuperKeyType::singleKey, 1, QStringLiteral("singleKey"), false},
        {SuperKeyType::doubleKey, 2, QStringLiteral("doubleKey"), false},
        {SuperKeyType::steeringWheel, 3, QStringLiteral("steeringWheel"), false},
        {SuperKeyType::pedal, 2, QStringLiteral("pedal"), false},
        {SuperKeyType::knob, 3, QStringLiteral("knob"), false},
        {SuperKeyType::joystick, 4, QStringLiteral("joystick"), false},
        {SuperKeyType::none, 0, QString(), true},
        {SuperKeyType::hasBond, 0, QStringLiteral("singleKey"), false},
    };
    for (const Case &c : cases) {
        // A new card for each row, so that nothing made visible for one kind can be counted for
        // the next.
        CustomSuperKeyView card;
        card.resize(180, 180);
        card.configure(c.type, record(1, {}), QStringLiteral("3"));
        int shown = 0;
        // isVisibleTo asks whether the child would be visible if the card were, so the card itself
        // is never shown. For the knob, three of the four buttons answer true and the sum is 3.
        for (int n = 1; n <= 4; ++n)
            shown += card.button(n)->isVisibleTo(&card) ? 1 : 0;
        EXPECT_EQ(shown, c.buttons) << int(c.type);
        EXPECT_EQ(card.typeImgView->isVisibleTo(&card), !c.picture.isEmpty()) << int(c.type);
        if (!c.picture.isEmpty())
            EXPECT_EQ(card.typeImgView->imageName(), c.picture);
        EXPECT_EQ(card.noInfo->isVisibleTo(&card), c.placeText) << int(c.type);
        if (c.type == SuperKeyType::doubleKey)
            EXPECT_EQ(card.btn2->size(), card.btn1->size());
    }
    CustomSuperKeyView card;
    card.configure(SuperKeyType::none, record(1, {}), QStringLiteral("4"));
    EXPECT_EQ(card.noInfo->text(), QStringLiteral("4"));
    EXPECT_DOUBLE_EQ(card.cardOpacity(), 1.0);
    // Read before the two calls below, so it holds the picture that configure chose for a button
    // without an assignment.
    const QString before = card.btn1->picImageView->imageName();
    // There are buttons 1 to 4, so 5 names none of them; the call has to return without harm. The
    // next call uses a valid number and does change the picture.
    card.setButtonImage(5, 1);
    card.setButtonImage(1, 1);
    EXPECT_EQ(before, QStringLiteral("btn_status1"));
    EXPECT_EQ(card.btn1->picImageView->imageName(), QStringLiteral("btn_status_set2"));
}

// The tile's battery line: the picture by level, 101 leaves it as it was.
TEST(AccessoryTile, BatteryLine)
{
    struct Case {
        int level;
        QString image;
        QString title;
    };
    // The picture does not always carry the number of the level: 90 shows bettery80 while the
    // title still says 90%.
    const QList<Case> cases = {
        {10, QStringLiteral("bettery10"), QStringLiteral("10%")},
        {30, QStringLiteral("bettery30"), QStringLiteral("30%")},
        {50, QStringLiteral("bettery50"), QStringLiteral("50%")},
        {90, QStringLiteral("bettery80"), QStringLiteral("90%")},
        {100, QStringLiteral("bettery100"), QStringLiteral("100%")},
        {101, QStringLiteral("bettery100"), QStringLiteral("100%")}, // unchanged from the row before
    };
    // One tile serves all rows, in order. The last row needs the picture and title left by the row
    // for 100, so it must stay directly behind it.
    KCustomSuperKeyTypeView tile;
    tile.resize(240, 240);
    for (const Case &c : cases) {
        tile.configure(SuperKeyType::knob, 1, c.level, 1, 7);
        EXPECT_EQ(tile.btn2->leftImgView->imageName(), c.image) << c.level;
        EXPECT_EQ(tile.btn2->textField->text(), c.title) << c.level;
    }
}

// Every picture a tile asks for is among the program's images: each
// accessory kind, connected or not, each battery level, the selection
// marks and the frames of the key-press blink.
TEST(AccessoryTile, EveryPictureItShowsExists)
{
    // kitImagePath gives an empty path for a name it cannot find, so a misspelt picture name fails
    // here instead of showing up as a blank spot.
    const auto exists = [](const QString &name) { return !kitImagePath(name).isEmpty(); };
    KCustomSuperKeyTypeView tile;
    tile.resize(240, 240);
    for (SuperKeyType kind : {SuperKeyType::singleKey, SuperKeyType::doubleKey, SuperKeyType::steeringWheel,
                              SuperKeyType::pedal, SuperKeyType::knob, SuperKeyType::joystick}) {
        for (int status : {1, 0}) {
            SCOPED_TRACE(testing::Message() << "kind " << int(kind) << ", status " << status);
            tile.configure(kind, status, 50, 1, 7);
            EXPECT_TRUE(tile.btn1->isVisibleTo(&tile));
            EXPECT_TRUE(exists(tile.btn1->leftImgView->imageName())) << tile.btn1->leftImgView->imageName().toStdString();
        }
    }
    // The levels come in neighbouring pairs, such as 10 and 11 or 50 and 51, so that a change of
    // picture between two of them is covered from both sides.
    for (int level : {0, 10, 11, 30, 31, 50, 51, 90, 91, 100}) {
        const auto image = KCustomSuperKeyTypeView::batteryImage(level);
        // Has to be an ASSERT, since the next line dereferences the optional.
        ASSERT_TRUE(image.has_value()) << level;
        EXPECT_TRUE(exists(*image)) << level;
    }
    tile.configure(SuperKeyType::knob, 1, 50, 1, 7);
    tile.setEditMode(true);
    EXPECT_TRUE(exists(tile.btn3->leftImgView->imageName()));
    // Edit mode is on, so this click selects the tile and the second selection mark can be checked
    // as well.
    tile.btn3->clickHandle();
    ASSERT_TRUE(tile.isSelect);
    EXPECT_TRUE(exists(tile.btn3->leftImgView->imageName()));
    // With an empty frame list the loop below would pass without checking anything.
    ASSERT_FALSE(tile.animationView->images().isEmpty());
    for (const QString &frame : tile.animationView->images())
        EXPECT_TRUE(exists(frame)) << frame.toStdString();
}

// Only status 1 is connected; a tile not connected has one dashed border
// however often it is configured, drawn once it has a size.
TEST(AccessoryTile, NotConnectedTileHasOneDashedBorder)
{
    VirtualScheduler scheduler;
    // Installed before the tile exists, so that delayed work waits for advance() instead of real
    // time.
    Scheduler::setInstance(&scheduler);
    {
        // The inner scope destroys the tile while the virtual scheduler is still installed.
        KCustomSuperKeyTypeView tile;
        // Status 2 is not zero and still counts as not connected.
        tile.configure(SuperKeyType::pedal, 2, 50, 3, 9);
        EXPECT_EQ(tile.dashedBorderCount(), 0); // no size yet
        tile.resize(240, 240);
        tile.show();
        scheduler.advance(100);
        EXPECT_EQ(tile.dashedBorderCount(), 1);
        // Configuring again while not connected must not stack a second border on the first.
        tile.configure(SuperKeyType::pedal, 0, 50, 3, 9);
        EXPECT_EQ(tile.dashedBorderCount(), 1);
        EXPECT_DOUBLE_EQ(tile.tileOpacity(), 0.8);
        EXPECT_EQ(tile.btn2->textField->text(), L(QStringLiteral("未连接")));
        tile.configure(SuperKeyType::pedal, 1, 50, 3, 9);
        EXPECT_EQ(tile.dashedBorderCount(), 0);
        EXPECT_DOUBLE_EQ(tile.tileOpacity(), 1.0);

        // A tile without an accessory shows its place number, the fourth argument, and has the
        // dashed border too. The tile already has a size, so the border is there without advancing
        // the clock.
        tile.configure(SuperKeyType::none, 0, 0, 4, 0);
        EXPECT_FALSE(tile.btn1->isVisibleTo(&tile));
        EXPECT_TRUE(tile.placesholdInfo->isVisibleTo(&tile));
        EXPECT_EQ(tile.placesholdInfo->text(), QStringLiteral("4"));
        EXPECT_EQ(tile.dashedBorderCount(), 1);
    }
    // The scheduler is a local object, so the global pointer to it must be cleared before the test
    // returns.
    Scheduler::setInstance(nullptr);
}

// The picture reports the accessory; the selection toggles only in edit
// mode, from the battery line, the box or the tile.
TEST(AccessoryTile, ClicksAndSelection)
{
    KCustomSuperKeyTypeView tile;
    tile.resize(240, 240);
    // The last argument is the accessory's id, the value that a click on the picture hands to
    // clickHandle.
    tile.configure(SuperKeyType::singleKey, 1, 80, 1, 0xABCD);
    quint32 clicked = 0;
    tile.clickHandle = [&](quint32 id) { clicked = id; };
    tile.btn1->clickHandle();
    EXPECT_EQ(clicked, 0xABCDu);
    // Outside edit mode the battery line does not select.
    tile.btn2->clickHandle();
    EXPECT_FALSE(tile.isSelect);
    tile.setEditMode(true);
    tile.btn2->clickHandle();
    EXPECT_TRUE(tile.isSelect);
    EXPECT_EQ(tile.btn3->leftImgView->imageName(), QStringLiteral("Quorl_select"));
    // The press lands on the tile itself and undoes the selection made through the battery line.
    press(&tile);
    EXPECT_FALSE(tile.isSelect);
    EXPECT_EQ(tile.btn3->leftImgView->imageName(), QStringLiteral("Quorl_normal"));
}

} // namespace
