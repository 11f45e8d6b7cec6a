#include "kit/CircleRingView.h"
#include "kit/KImageButtons.h"
#include "kit/KImgAndTitleButton.h"
#include "kit/KSelectButtons.h"
#include "kit/KSliders.h"
#include "kit/SwitchView.h"

#include <gtest/gtest.h>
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
    QSize size;
    std::function<QWidget *(QWidget *)> make;
    Qt::Key key;
    // True once the key has acted on the control.
    std::function<bool(QWidget *)> acted;
};

// Sliders start in the middle of 0-100; the key moves them off it.
template <typename Slider>
HabitCase sliderCase(const char *what, QSize size)
{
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
    return {what, size,
            [setUp](QWidget *parent) {
                auto *b = new Button(parent);
                if (setUp)
                    setUp(b);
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
             r->setSegmented(true);
             return r;
         },
         Qt::Key_Space, [](QWidget *w) { return !static_cast<CircleRingView *>(w)->selectedSegments().isEmpty(); }},
    };
}

TEST(KitKeyboard, TabReachesEachControlWhichShowsAFocusMarkAndActsOnItsKey)
{
    for (const HabitCase &c : habitCases()) {
        SCOPED_TRACE(c.what);
        QWidget window;
        window.setStyleSheet(QStringLiteral("background: #202020"));
        auto *before = new QPushButton(QStringLiteral("before"), &window);
        before->setGeometry(0, 0, 80, 24);
        QWidget *control = c.make(&window);
        control->setGeometry(QRect(QPoint(10, 40), c.size));
        window.resize(c.size + QSize(20, 60));
        window.show();
        window.activateWindow();
        QApplication::processEvents();
        before->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
        const QImage unfocused = control->grab().toImage();

        QTest::keyClick(before, Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), control);
        const QImage focused = control->grab().toImage();
        EXPECT_TRUE(focused != unfocused) << "no focus mark";

        QTest::keyClick(control, c.key);
        EXPECT_TRUE(c.acted(control));
    }
}

} // namespace
