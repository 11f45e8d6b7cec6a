/*
 * Checks that the kit's controls can be reached and worked from the keyboard and have names for
 * assistive technology. habitCases supplies a table whose entries make a control, name a key and
 * tell whether the key worked, and one test puts every entry through the same steps. Other tables
 * hold the colour wheel's expected hue and saturation after each key, and the expected name of
 * controls alone or in rows. The naming tests go through the Localizer singleton, whose language
 * is shared by the whole process, so they set it before they read a name.
 */
#include "kit/CircleRingView.h"
#include "kit/ColorPicker.h"
#include "kit/KCustomColorPickerView.h"
#include "kit/KImageButtons.h"
#include "kit/KImgAndTitleButton.h"
#include "kit/KSelectButtons.h"
#include "kit/KSliders.h"
#include "kit/LightRows.h"
#include "kit/RangeSlider.h"
#include "kit/SliderRows.h"
#include "kit/SwitchRows.h"
#include "kit/SwitchView.h"
#include "platform/Localizer.h"

#include <gtest/gtest.h>
#include <QAccessible>
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <functional>

namespace {

// A kit control in a small window behind a plain button: Tab from the button
// reaches it, it looks different while it has the keyboard focus, and its
// key acts.
struct HabitCase {
    const char *what;
    // Given to the control after make has run, and also used to size the window, which leaves room
    // above for the plain button.
    QSize size;
    // Makes the control as a child of the given window, which deletes it when the window goes at
    // the end of the round.
    std::function<QWidget *(QWidget *)> make;
    Qt::Key key;
    // True once the key has acted on the control.
    std::function<bool(QWidget *)> acted;
};

// Sliders start in the middle of 0-100; the key moves them off it.
template <typename Slider>
HabitCase sliderCase(const char *what, QSize size)
{
    // make and acted are written for the same Slider type, which is what makes the static_cast
    // valid. The check asks only for a value above 50, so a change of the step size does not break
    // it.
    return {what, size,
            [](QWidget *parent) {
                auto *s = new Slider(parent);
                s->setRange(0, 100);
                s->setDoubleValue(50);
                return s;
            },
            Qt::Key_Right,
            [](QWidget *w) { return static_cast<Slider *>(w)->doubleValue() > 50; }};
}

// Buttons count their presses in a property.
template <typename Button>
HabitCase buttonCase(const char *what, QSize size, std::function<void(Button *)> setUp = {})
{
    // setUp is captured by value because make runs long after buttonCase has returned, when a
    // reference to the parameter would dangle.
    return {what, size,
            [setUp](QWidget *parent) {
                auto *b = new Button(parent);
                // Without a setUp the std::function is empty, and calling it would throw
                // std::bad_function_call.
                if (setUp)
                    setUp(b);
                // A property never set reads as 0, so the first press stores 1. The check wants
                // exactly 1, so a key that pressed twice would fail as well as one that did
                // nothing.
                b->clickHandle = [b] { b->setProperty("presses", b->property("presses").toInt() + 1); };
                return b;
            },
            Qt::Key_Space,
            [](QWidget *w) { return w->property("presses").toInt() == 1; }};
}

QList<HabitCase> habitCases()
{
    return {
        sliderCase<KSlider>("slider", {260, 40}),
        sliderCase<KColorSlider>("colour slider", {200, 20}),
        sliderCase<KVerticalSlider>("vertical slider", {30, 200}),
        sliderCase<KBrightnessSlider>("brightness slider", {252, 8}),
        {"switch", {40, 20}, [](QWidget *parent) { return new SwitchView(parent); }, Qt::Key_Space,
         [](QWidget *w) { return static_cast<SwitchView *>(w)->isOn(); }},
        buttonCase<KSelectButton>("select button", {160, 36}),
        buttonCase<KColorButton>("colour swatch", {30, 30}),
        buttonCase<KImgAndTitleButton>("tile", {120, 80}, [](KImgAndTitleButton *b) {
            b->configure(QStringLiteral("PullDown"), QStringLiteral("Tile"), true);
        }),
        {"light ring", {200, 200},
         [](QWidget *parent) {
             auto *r = new CircleRingView(parent);
             // The check looks at selectedSegments, so the ring is made segmented before it is
             // returned.
             r->setSegmented(true);
             return r;
         },
         Qt::Key_Space, [](QWidget *w) { return !static_cast<CircleRingView *>(w)->selectedSegments().isEmpty(); }},
        {"colour wheel", {160, 160},
         [](QWidget *parent) {
             auto *picker = new ColorPicker(parent);
             // Red has hue 0, so a turn to the right shows as a hue above 0.01; one step of the
             // right arrow is 1/72, about 0.014.
             picker->set(Qt::red, HRColorSpace::sRGB);
             return picker;
         },
         Qt::Key_Right,
         [](QWidget *w) { return static_cast<ColorPicker *>(w)->hsvColor().hue > 0.01; }},
        {"colour row", {200, 40}, [](QWidget *parent) { return new LightTextAndColorView(parent); }, Qt::Key_Return,
         [](QWidget *w) { return static_cast<LightTextAndColorView *>(w)->isSelected(); }},
    };
}

TEST(KitKeyboard, TabReachesEachControlWhichShowsAFocusMarkAndActsOnItsKey)
{
    for (const HabitCase &c : habitCases()) {
        SCOPED_TRACE(c.what);
        QWidget window;
        window.setStyleSheet(QStringLiteral("background: #202020"));
        // Made before the control because Qt's default tab order follows the order of creation, so
        // one Tab from here leads to the control.
        auto *before = new QPushButton(QStringLiteral("before"), &window);
        before->setGeometry(0, 0, 80, 24);
        QWidget *control = c.make(&window);
        control->setGeometry(QRect(QPoint(10, 40), c.size));
        window.resize(c.size + QSize(20, 60));
        window.show();
        // Keyboard focus belongs to the active window, so the window is activated and its events
        // are run before focusWidget is relied on.
        window.activateWindow();
        QApplication::processEvents();
        // Puts the focus on the button first, so that the picture taken next shows the control
        // without its mark.
        before->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
        const QImage unfocused = control->grab().toImage();

        QTest::keyClick(before, Qt::Key_Tab);
        // An ASSERT, since the picture and the key press below prove nothing about a control that
        // does not have the focus.
        ASSERT_EQ(QApplication::focusWidget(), control);
        const QImage focused = control->grab().toImage();
        // Any differing pixel counts, so each control is free to draw its mark in its own way.
        EXPECT_TRUE(focused != unfocused) << "no focus mark";

        QTest::keyClick(control, c.key);
        EXPECT_TRUE(c.acted(control));
    }
}

// The colour wheel from the keyboard, from a half-saturated red: each key's
// hue and saturation after it, and whether the page heard of the change.
TEST(KitKeyboard, ColourWheelKeysTurnTheHueAndMoveTheSaturation)
{
    struct Case {
        const char *what;
        Qt::Key key;
        // Both run from 0 to 1; hue is a fraction of the full circle, with red at 0.
        double hue, saturation;
        bool reported;
    };
    // Left and right turn the hue by 1/72, which is 5 degrees, and the page keys by 1/12, which is
    // 30. The hue wraps, so one step left of 0 is 71/72 and one page down is 11/12. Up and down
    // move the saturation by 0.05 from 0.5, and Home and End take it to 0 and 1.
    const QList<Case> cases{
        {"right", Qt::Key_Right, 1.0 / 72, 0.5, true},
        {"left wraps below red", Qt::Key_Left, 71.0 / 72, 0.5, true},
        {"page up", Qt::Key_PageUp, 1.0 / 12, 0.5, true},
        {"page down", Qt::Key_PageDown, 11.0 / 12, 0.5, true},
        {"up", Qt::Key_Up, 0, 0.55, true},
        {"down", Qt::Key_Down, 0, 0.45, true},
        {"home", Qt::Key_Home, 0, 0, true},
        {"end", Qt::Key_End, 0, 1, true},
        {"a key that moves nothing", Qt::Key_A, 0, 0.5, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QWidget window;
        auto *picker = new ColorPicker(&window);
        picker->setGeometry(0, 0, 160, 160);
        picker->setHsvColor(HSVColor(HRColorSpace::sRGB, 0, 0.5, 0.8));
        picker->updateCursors(true);
        int reports = 0;
        picker->handlerColorComplete = [&](const HSVColor &) { ++reports; };
        QTest::keyClick(picker, c.key);
        EXPECT_NEAR(picker->hsvColor().hue, c.hue, 1e-9);
        EXPECT_NEAR(picker->hsvColor().saturation, c.saturation, 1e-9);
        // No key in the table may touch the brightness, which stays at the 0.8 set above.
        EXPECT_NEAR(picker->hsvColor().brightness, 0.8, 1e-9);
        // One key press gives one report, and a key the wheel has no use for gives none, so a page
        // is not told of a change that did not happen.
        EXPECT_EQ(reports, c.reported ? 1 : 0);
    }
}

// What assistive technology calls each kit control: the title of the row it
// sits in, or a name of its own, in the language shown.
TEST(KitKeyboard, EachControlIsNamedAfterItsRowOrWhatItIs)
{
    // The language outlives a test, so it is set here and not taken from whatever ran before.
    Localizer::instance()->setLanguage(QStringLiteral("en"));
    struct Case {
        const char *what;
        // Builds the control (in a row where it has one) under the window
        // and returns the control.
        std::function<QWidget *(QWidget *)> make;
        QString name;
    };
    // Where a row has two switches its title would not tell them apart, so the left one is called
    // L and not Swap.
    const QList<Case> cases{
        {"switch in a row",
         [](QWidget *w) { return (new CustomSwitchView(QStringLiteral("Vibration"), w))->rightSwitch; },
         QStringLiteral("Vibration")},
        {"left of two switches",
         [](QWidget *w) { return (new CustomSelectView(QStringLiteral("Swap"), w))->leftSwitch; },
         QStringLiteral("L")},
        {"light slider row",
         [](QWidget *w) {
             auto *row = new LightTextAndSliderView(w);
             // The title is set after the row has built its slider, so a name copied from the
             // label during construction would be out of date.
             row->leftLb->setText(QStringLiteral("Speed"));
             return row->kSlider;
         },
         QStringLiteral("Speed")},
        {"level slider row",
         [](QWidget *w) {
             auto *row = new CustomLevelSliderAndTextView(w);
             row->titleLb->setText(QStringLiteral("Level"));
             return row->slider;
         },
         QStringLiteral("Level")},
        {"range slider row",
         [](QWidget *w) {
             auto *row = new CustomSliderAndTextView(w);
             row->titleLb->setText(QStringLiteral("Dead zone"));
             return row->kSlider;
         },
         QStringLiteral("Dead zone")},
        {"selector in a row, named after the row, not its choice",
         [](QWidget *w) {
             auto *row = new LightTextAndSelectView(w);
             row->leftLb->setText(QStringLiteral("Effect"));
             // Both the row's title and a choice are set, so the case shows which one wins; the
             // selector without a row falls back to its choice.
             row->selectBtn->setTitleAndImage(QStringLiteral("PullDown"), QStringLiteral("Breathing"), false);
             return row->selectBtn;
         },
         QStringLiteral("Effect")},
        {"selector alone, named after its choice",
         [](QWidget *w) {
             auto *b = new KSelectButton(w);
             b->setTitleAndImage(QStringLiteral("PullDown"), QStringLiteral("Breathing"), false);
             return b;
         },
         QStringLiteral("Breathing")},
        {"colour swatch",
         [](QWidget *w) {
             auto *b = new KColorButton(w);
             // The name spells out the three channels in hex: 0xFF, 0x80 and 0x00 become #FF8000.
             b->btn->setBackgroundColor(QColor(0xFF, 0x80, 0x00));
             return b;
         },
         QStringLiteral("Colour #FF8000")},
        {"colour row",
         [](QWidget *w) {
             auto *row = new LightTextAndColorView(w);
             row->leftLb->setText(QStringLiteral("Colour 2"));
             return row;
         },
         QStringLiteral("Colour 2")},
        {"colour wheel", [](QWidget *w) { return new ColorPicker(w); }, QStringLiteral("Colour wheel")},
        {"colour picker's brightness",
         [](QWidget *w) { return (new KCustomColorPickerView(w))->brightSlider; }, QStringLiteral("Brightness")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QWidget window;
        QWidget *control = c.make(&window);
        window.show();
        QApplication::processEvents();
        // Asks Qt's accessibility layer, as a screen reader would, instead of reading
        // accessibleName. Qt owns the interface, so it is not deleted here.
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(control);
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->text(QAccessible::Name), c.name);
    }
}

// Names of the kit's own follow the language.
TEST(KitKeyboard, OwnNamesFollowTheLanguage)
{
    Localizer::instance()->setLanguage(QStringLiteral("en"));
    // Built in English and then kept through two changes of language, so the names have to be
    // renewed on living widgets. No events are run in between, so that must happen within
    // setLanguage itself.
    KCustomColorPickerView view;
    Localizer::instance()->setLanguage(QStringLiteral("zh-Hans"));
    EXPECT_EQ(view.colorPicker->accessibleName(), QStringLiteral("色盘"));
    EXPECT_EQ(view.brightSlider->accessibleName(), QStringLiteral("亮度"));
    // Checks the way back, and also leaves the shared language in English for the tests that
    // follow.
    Localizer::instance()->setLanguage(QStringLiteral("en"));
    EXPECT_EQ(view.colorPicker->accessibleName(), QStringLiteral("Colour wheel"));
}

} // namespace
