/*
 * Checks the kit's buttons from the outside: synthetic mouse, hover and key events go in, and
 * click counts, colours, images and geometry are read back. One parameterised test holds the
 * button classes it lists to the same click contract, which is one click per press, a closed gate
 * blocks it, and nothing reaches the parent. The remaining tests cover what differs between
 * classes, above all which background colour survives hovering, disabling and selecting. Some
 * setters take effect later, so those tests run the event loop or force a paint before they look.
 */
#include "kit/ColorUtils.h"
#include "kit/KImageButtons.h"
#include "kit/KSelectButtons.h"
#include "kit/KTextButtons.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QTest>
#include <functional>
#include <memory>

namespace {

// Counts presses that reach it, to prove a button does not pass them on.
class Host : public QWidget
{
public:
    int presses = 0;

protected:
    // Qt offers a mouse press that a child ignores to its parent, so a button that let the event
    // through would raise this count.
    void mousePressEvent(QMouseEvent *) override { ++presses; }
};

// Delivers the event directly, so hover code runs without a real pointer. No leave follows by
// itself: the button stays hovered until leave() is called.
void enter(QWidget *w)
{
    QEnterEvent e(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(w, &e);
}

void leave(QWidget *w)
{
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(w, &e);
}

// One row of the click test. The factory takes the parent, because the test needs the button to
// sit inside its own Host.
struct ButtonCase {
    const char *name;
    std::function<BaseButton *(QWidget *)> make;
    // Closes the button's click gate; null when the button has none.
    std::function<void(BaseButton *)> closeGate;
};

class ButtonClicks : public ::testing::TestWithParam<ButtonCase> {};

// The click belongs to the press, not the release. The running total shows it: 1 after a plain
// click, 2 after a press released elsewhere, 4 after a double click.
TEST_P(ButtonClicks, OneClickPerPressAndGateHolds)
{
    const ButtonCase &c = GetParam();
    Host host;
    host.resize(300, 200);
    BaseButton *b = c.make(&host);
    // In this 120 by 40 button the point (60, 20) is the centre, while (500, 500), used for the
    // release below, lies outside both the button and the host.
    b->setGeometry(10, 10, 120, 40);
    host.show();
    int clicks = 0;
    b->clickHandle = [&] { ++clicks; };

    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(60, 20));
    EXPECT_EQ(clicks, 1) << c.name;
    // Pressed inside, released outside: the press already counted.
    QTest::mousePress(b, Qt::LeftButton, {}, QPoint(60, 20));
    QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(500, 500));
    EXPECT_EQ(clicks, 2) << c.name;
    // A double click arrives as press, release, double-click, release.
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(60, 20));
    // Built by hand to send just the double-click event itself. By default QWidget treats that
    // event as another press, which accounts for the fourth click.
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(60, 20), b->mapToGlobal(QPointF(60, 20)),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(b, &dbl);
    QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(60, 20));
    EXPECT_EQ(clicks, 4) << c.name << ": a double click is two presses";
    EXPECT_EQ(host.presses, 0) << c.name << ": presses are not passed on";

    // A row with nullptr makes an empty function, which tests false and skips this block. With the
    // gate closed the count stays at 4, and the press is still swallowed rather than passed to the
    // host.
    if (c.closeGate) {
        c.closeGate(b);
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(60, 20));
        EXPECT_EQ(clicks, 4) << c.name << ": gate closed";
        EXPECT_EQ(host.presses, 0) << c.name;
    }
    // Without a handler a press does nothing and still stops there.
    b->clickHandle = nullptr;
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(60, 20));
    EXPECT_EQ(host.presses, 0) << c.name;
}

// Gives a factory for button class B, which must derive from BaseButton and take a parent widget
// in its constructor. The parent owns the new button.
template<class B>
std::function<BaseButton *(QWidget *)> make()
{
    return [](QWidget *p) { return new B(p); };
}

// Each row runs as a test of its own, named by the lambda at the end. GoogleTest needs these names
// to be unique and made of letters, digits and underscores, which a new row has to respect. A
// class whose clicks can be blocked belongs here with a closeGate, or the blocking goes untested.
INSTANTIATE_TEST_SUITE_P(
    Kit, ButtonClicks,
    ::testing::Values(
        ButtonCase{"BaseButton", make<BaseButton>(), nullptr},
        ButtonCase{"KKCustomButton", make<KKCustomButton>(),
                   [](BaseButton *b) { static_cast<KKCustomButton *>(b)->setIsEnabled(false); }},
        ButtonCase{"KButton", make<KButton>(), nullptr},
        ButtonCase{"KTitleButton", make<KTitleButton>(),
                   [](BaseButton *b) { static_cast<KTitleButton *>(b)->setIsEnabled(false); }},
        ButtonCase{"KTitleBackGroundButton", make<KTitleBackGroundButton>(), nullptr},
        ButtonCase{"KMappingButton", make<KMappingButton>(), nullptr},
        ButtonCase{"KSettingTitleButton", make<KSettingTitleButton>(), nullptr},
        ButtonCase{"KBackTextImgButton", make<KBackTextImgButton>(), nullptr},
        ButtonCase{"KTextImgButton", make<KTextImgButton>(), nullptr},
        ButtonCase{"KWendleTextImgButton", make<KWendleTextImgButton>(), nullptr},
        ButtonCase{"KTextLineButton", make<KTextLineButton>(), nullptr},
        ButtonCase{"KSelectButton", make<KSelectButton>(),
                   [](BaseButton *b) { static_cast<KSelectButton *>(b)->isCanClick = false; }},
        ButtonCase{"KSelectNoImgButton", make<KSelectNoImgButton>(),
                   [](BaseButton *b) { static_cast<KSelectNoImgButton *>(b)->isCanClick = false; }},
        ButtonCase{"KSettingButton", make<KSettingButton>(), nullptr},
        ButtonCase{"KEnableButton", make<KEnableButton>(),
                   [](BaseButton *b) {
                       auto *e = static_cast<KEnableButton *>(b);
                       // This row sets two states to close the gate, selected and then not
                       // enabled; the other gated rows set one.
                       e->setIsSelect(true);
                       e->isEnable = false;
                   }},
        ButtonCase{"KTimeButton", make<KTimeButton>(), nullptr},
        ButtonCase{"KImgButton", make<KImgButton>(), nullptr},
        ButtonCase{"KRecordImgButton", make<KRecordImgButton>(), nullptr},
        ButtonCase{"KColorButton", make<KColorButton>(), nullptr}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(TitleButtons, ClickOnTheTitleReachesTheButton)
{
    KTitleButton b;
    b.resize(140, 40);
    b.show();
    b.setTitle(QStringLiteral("Confirm"), 16, 4);
    // setTitle works with a delay, so without this the label would still be empty when its centre
    // is taken below.
    QApplication::processEvents();
    int clicks = 0;
    b.clickHandle = [&] { ++clicks; };
    // The centre is in the label's own coordinates and has to be mapped to the button's, since the
    // click is sent to the button.
    const QPoint onTitle = b.textField->mapTo(&b, b.textField->rect().center());
    QTest::mouseClick(&b, Qt::LeftButton, {}, onTitle);
    EXPECT_EQ(clicks, 1);
}

// Code that reads the label right after setTitle still sees the old text; the change arrives with
// the next turn of the event loop. The last argument ends up as the corner radius of the
// background, here 20.
TEST(TitleButtons, SetTitleTakesEffectAfterTheCallerReturns)
{
    KTitleButton b;
    b.setTitle(QStringLiteral("First"), 16, 20);
    EXPECT_EQ(b.textField->text(), QString());
    QApplication::processEvents();
    EXPECT_EQ(b.textField->text(), QStringLiteral("First"));
    EXPECT_DOUBLE_EQ(b.deleteButton->cornerRadius(), 20);
}

TEST(TitleButtons, DisabledTitleButtonIgnoresHoverAndEnablingShowsHoverGrey)
{
    KTitleButton b;
    b.setIsEnabled(false);
    // Taken from the button instead of written as a fixed colour, so the check is that hovering
    // changes nothing, whatever the disabled look is.
    const auto disabledLook = b.deleteButton->backgroundColor();
    enter(&b);
    EXPECT_EQ(b.deleteButton->backgroundColor(), disabledLook);
    // The hover grey 150 appears on enabling alone, with no second enter event. The resting grey
    // 200 returns once the pointer leaves.
    b.setIsEnabled(true);
    EXPECT_EQ(b.deleteButton->backgroundColor(), greyLevel(150));
    leave(&b);
    EXPECT_EQ(b.deleteButton->backgroundColor(), greyLevel(200));
}

// Leaving restores the class's own resting colour, not the one that was there before. A colour put
// directly on deleteButton is therefore lost after the first hover.
TEST(TitleButtons, HoverReplacesAPageColour)
{
    KTitleButton b;
    b.deleteButton->setBackgroundColor(QColor(Qt::red));
    enter(&b);
    leave(&b);
    EXPECT_EQ(b.deleteButton->backgroundColor(), greyLevel(200));

    // The same rule with other colours: this class hovers in blue and rests at grey 160 instead of
    // 200.
    KSettingTitleButton s;
    s.deleteButton->setBackgroundColor(QColor(Qt::red));
    enter(&s);
    EXPECT_EQ(s.deleteButton->backgroundColor(), colorFromHexString(QStringLiteral("#296785")));
    leave(&s);
    EXPECT_EQ(s.deleteButton->backgroundColor(), greyLevel(160));
}

TEST(TitleButtons, SelectedMappingButtonKeepsItsColourUnderThePointer)
{
    KMappingButton b;
    b.resize(100, 40);
    // isSelec is a plain field, so assigning it changes nothing on screen until the next paint.
    b.isSelec = true;
    b.grab(); // a paint applies the selection
    const QColor selected = colorFromHexString(QStringLiteral("#296785"));
    EXPECT_EQ(b.deleteButton->backgroundColor(), selected);
    enter(&b);
    EXPECT_EQ(b.deleteButton->backgroundColor(), selected);
    // Clearing the selection needs a paint as well. The button then goes to the resting grey 200,
    // although no leave event was sent after the enter above.
    b.isSelec = false;
    b.grab();
    EXPECT_EQ(b.deleteButton->backgroundColor(), greyLevel(200));
}

TEST(TitleButtons, CustomButtonStoresColoursWithoutPaintingWhileDisabled)
{
    KKCustomButton b;
    b.setIsEnabled(false);
    // The first colour is for rest and the second for hover. While the button is disabled they are
    // only stored, and the background keeps its grey 200.
    b.setColors(QColor(Qt::red), QColor(Qt::blue));
    EXPECT_EQ(b.btn->backgroundColor(), greyLevel(200));
    EXPECT_EQ(b.normalColor, QColor(Qt::red));
    b.setIsEnabled(true);
    enter(&b);
    EXPECT_EQ(b.btn->backgroundColor(), QColor(Qt::blue));
}

// Disabling means something else here than for KTitleButton, where it blocks clicks: this class
// drops the hover effect and fades the text, but clickHandle still runs.
TEST(TitleButtons, DisabledBackTextImgButtonStillClicksButShowsNoHover)
{
    KBackTextImgButton b;
    b.setIsEnabled(false);
    b.applyEnabled();
    int clicks = 0;
    b.clickHandle = [&] { ++clicks; };
    QTest::mouseClick(&b, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    const auto look = b.deleteButton->backgroundColor();
    enter(&b);
    EXPECT_EQ(b.deleteButton->backgroundColor(), look);
    // The tolerance allows for rounding of the stored alpha: 127 of 255, for example, is 0.498.
    EXPECT_NEAR(b.textField->palette().color(QPalette::WindowText).alphaF(), 0.5, 0.01);
}

TEST(BaseButtons, PlainBaseButtonWithoutLayerShowsNoHover)
{
    BaseButton b;
    enter(&b);
    // No value means that no background was ever set, which is not the same as a transparent one.
    EXPECT_FALSE(b.button->backgroundColor().has_value());
}

TEST(ChoiceButtons, SelectorStartsWithPromptAndArrow)
{
    KSelectButton b;
    b.resize(200, 36);
    b.show();
    EXPECT_EQ(b.textField->text(), QStringLiteral("Please select"));
    EXPECT_EQ(b.imageView->imageName(), QStringLiteral("PullDown"));
    EXPECT_TRUE(b.imageView->hasImage());
    // QRect::right() is x + width - 1, hence the + 1 for the true edge: 190 in a button 200 wide,
    // a margin of 10.
    EXPECT_EQ(b.imageView->geometry().right() + 1, 200 - 10);
}

TEST(ChoiceButtons, HidingTheLeftImageMovesTheTextForGood)
{
    KSelectButton b;
    b.resize(200, 36);
    b.show();
    // The last argument says whether the left image shows. Passing false hides it and moves the
    // text to x = 10.
    b.setTitleAndImage(QStringLiteral("PullDown"), QStringLiteral("A"), false);
    EXPECT_TRUE(b.leftImgView->isHidden());
    EXPECT_EQ(b.textField->x(), 10);
    b.setTitleAndImage(QStringLiteral("PullDown"), QStringLiteral("B"), true);
    EXPECT_FALSE(b.leftImgView->isHidden());
    // Showing the image again does not move the text back, so a button that has once hidden its
    // image keeps the text at 10.
    EXPECT_EQ(b.textField->x(), 10);
    EXPECT_EQ(b.textField->palette().color(QPalette::Window), colorFromHexString(QStringLiteral("#171717")));
}

TEST(ChoiceButtons, OptionIndicatorFollowsSelection)
{
    KSettingButton b;
    EXPECT_EQ(b.leftImgView->imageName(), QStringLiteral("Hint_Normal"));
    EXPECT_FALSE(b.textField->autoFillBackground()) << "the text sits on the page's own background";
    b.setIsSelect(true);
    EXPECT_EQ(b.leftImgView->imageName(), QStringLiteral("Hint_Click"));
    // Setting the same state twice must not flip the indicator back.
    b.setIsSelect(true);
    EXPECT_EQ(b.leftImgView->imageName(), QStringLiteral("Hint_Click"));
    // The page has to call setIsSelect itself, for example from clickHandle, if a click is meant
    // to select.
    QTest::mouseClick(&b, Qt::LeftButton);
    EXPECT_TRUE(b.isSelect()) << "a click never changes the selection";
}

TEST(ImageButtons, HighlightVariantSwapsImageAndKeepsBackgroundClear)
{
    KImgButton b;
    std::vector<bool> reports;
    b.mousePositionHandle = [&](bool in) { reports.push_back(in); };
    // With true, hovering swaps the image for the one named with the suffix _Enter and leaves the
    // background transparent. With false, as for the second button below, the image stays out of
    // it and the background turns grey.
    b.setImage(QStringLiteral("PullDown"), true);
    enter(&b);
    EXPECT_EQ(b.imageView->imageName(), QStringLiteral("PullDown_Enter"));
    leave(&b);
    EXPECT_EQ(b.imageView->imageName(), QStringLiteral("PullDown"));
    EXPECT_EQ(b.btn->backgroundColor(), QColor(Qt::transparent));
    EXPECT_EQ(reports, (std::vector<bool>{true, false}));

    KImgButton g;
    g.setImage(QStringLiteral("PullDown"), false);
    enter(&g);
    EXPECT_EQ(g.btn->backgroundColor(), greyLevel(150));
    leave(&g);
    EXPECT_EQ(g.btn->backgroundColor(), greyLevel(200));
}

TEST(ImageButtons, RecordButtonBeforeImagesShowsPlaceholderThenNothing)
{
    KRecordImgButton b;
    EXPECT_TRUE(b.imageView->hasImage());
    // No images have been given yet, so hovering replaces the placeholder with nothing and the
    // view ends up empty.
    enter(&b);
    EXPECT_FALSE(b.imageView->hasImage());
}

TEST(ImageButtons, ColourSwatchBorderFollowsSelection)
{
    KColorButton b;
    b.setIsSelect(true);
    EXPECT_DOUBLE_EQ(b.btn->borderWidth(), 1);
    b.setIsSelect(false);
    EXPECT_DOUBLE_EQ(b.btn->borderWidth(), 0);
}

} // namespace

// Titles of the kit's text buttons read on their backgrounds, at rest and
// under the pointer (contrast at least 4.5:1 over the black pages).
TEST(TitleButtons, TitlesReadOnTheirBackgrounds)
{
    // The classes keep their background layer under different member names, so each row brings a
    // function that fetches it.
    struct Case {
        const char *name;
        std::function<BaseButton *()> make;
        std::function<KLayerView *(BaseButton *)> background;
    };
    const auto bg = [](auto member) {
        return [member](BaseButton *b) { return member(b); };
    };
    const Case cases[] = {
        {"KTitleButton", [] { return new KTitleButton; },
         bg([](BaseButton *b) { return static_cast<KTitleButton *>(b)->deleteButton; })},
        {"KButton", [] { return new KButton; }, bg([](BaseButton *b) { return static_cast<KButton *>(b)->deleteButton; })},
        {"KKCustomButton", [] { return new KKCustomButton; },
         bg([](BaseButton *b) { return static_cast<KKCustomButton *>(b)->btn; })},
        {"KTextImgButton", [] { return new KTextImgButton; },
         bg([](BaseButton *b) { return static_cast<KTextImgButton *>(b)->deleteButton; })},
        {"KTitleBackGroundButton", [] { return new KTitleBackGroundButton; },
         bg([](BaseButton *b) { return static_cast<KTitleBackGroundButton *>(b)->deleteButton; })},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<BaseButton> b(c.make());
        b->resize(120, 40);
        b->show();
        // Both rounds use the same button and the enter event is never undone, so the resting
        // state must come first.
        for (bool hovered : {false, true}) {
            SCOPED_TRACE(hovered ? "hovered" : "at rest");
            if (hovered) {
                QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
                QApplication::sendEvent(b.get(), &enter);
            }
            // A button without a background colour counts as transparent, so its title is measured
            // against the black page.
            const QColor back = c.background(b.get())->backgroundColor().value_or(QColor(Qt::transparent));
            const double a = back.alphaF();
            // Blends the background over black: the page adds nothing, so each channel is just
            // multiplied by the alpha. White at alpha 0.5 becomes a mid grey of 0.5.
            const QColor shown = QColor::fromRgbF(float(back.redF() * a), float(back.greenF() * a), float(back.blueF() * a));
            const QColor title = b->textField->palette().color(QPalette::WindowText);
            EXPECT_GE(contrastRatio(title, shown), 4.5) << title.name().toStdString() << " on " << shown.name().toStdString();
        }
    }
}

// Space and Enter press a focused kit button; other keys go on to the page.
TEST(TitleButtons, KeyboardPressesTheFocusedButton)
{
    QWidget page;
    auto *b = new KTitleButton(&page);
    b->resize(120, 40);
    page.show();
    int clicks = 0;
    b->clickHandle = [&clicks] { ++clicks; };
    EXPECT_EQ(b->focusPolicy(), Qt::StrongFocus);
    // keyClick sends a press and a release, so three keys giving three clicks also shows that the
    // release does not count a second time.
    for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter})
        QTest::keyClick(b, key);
    EXPECT_EQ(clicks, 3);
    // A key event starts out accepted and a plain QWidget ignores it. It ends unaccepted only if
    // the button let it go on to the page, which is how arrow keys stay usable there.
    QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    QApplication::sendEvent(b, &left);
    EXPECT_FALSE(left.isAccepted());
    EXPECT_EQ(clicks, 3);
}
