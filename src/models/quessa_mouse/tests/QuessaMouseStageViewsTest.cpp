// The QuessaMouse sensitivity and performance widgets: the radio group's
// grid and reports, the diagrams' geometry, the knob slider, and the DPI
// stage card's value rules, steppers, activation and hint (on virtual
// time).

#include "models/quessa_mouse/QuessaMouseRecords.h"
#include "models/quessa_mouse/views/QuessaMouseDPIStageCardView.h"
#include "models/quessa_mouse/views/QuessaMouseDiagrams.h"
#include "models/quessa_mouse/views/QuessaMouseDropdownButton.h"
#include "models/quessa_mouse/views/QuessaMouseKit.h"
#include "models/quessa_mouse/views/QuessaMouseRadioGroup.h"

#include "kit/KImageView.h"
#include "kit/SwitchView.h"
#include "platform/Localizer.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSvgRenderer>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Checks the sensitivity and performance widgets by showing them, sending them mouse and key
// events, and comparing exact geometry, colours and reported values. The plain widgets are built
// inside their tests; the stage card has a fixture that owns the page around it and records its
// value, toggle and activation callbacks. The helper here runs the event loop twice, so that
// events posted while the first pass is handled are delivered too; it is called after a show or a
// new set of rows, before geometry is read. The card's hint timeout is reached by advancing the
// fixture's scheduler, not by waiting.
void settleStageViews()
{
    QApplication::processEvents();
    QApplication::processEvents();
}

TEST(QuessaRadioGroup, GridSelectionAndReports)
{
    QuessaMouseRadioGroup group;
    group.resize(410, 200);
    group.show();
    QList<int> reported;
    group.selectionChanged = [&](int i) { reported.append(i); };
    group.configure({QStringLiteral("125"), QStringLiteral("250"), QStringLiteral("500"), QStringLiteral("1000"),
                     QStringLiteral("2000")},
                    2, 1);
    settleStageViews();
    ASSERT_EQ(group.rows.size(), 5);
    // Two columns share 410 pixels with a gap of 10: (410 - 10) / 2 = 200 each, so the second
    // starts at 210. Rows are 40 high and also 10 apart, so they start every 50, and the fifth
    // option stands alone in the third row.
    const QPoint tops[] = {{0, 0}, {210, 0}, {0, 50}, {210, 50}, {0, 100}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(group.rows[i]->geometry().topLeft(), tops[i]) << i;
        EXPECT_EQ(group.rows[i]->size(), QSize(200, 40)) << i;
        EXPECT_EQ(group.rows[i]->dot->selected, i == 1) << i;
        EXPECT_EQ(quessaMouseLabelColor(group.rows[i]->label), i == 1 ? QStringLiteral("#e0e0e0") : QStringLiteral("#9c9c9c"));
    }
    // Choosing a row through configure is silent; reports come from the user's clicks and keys
    // below.
    EXPECT_TRUE(reported.isEmpty());
    // A click on the chosen row reports again; one on the dot reaches its row.
    QTest::mouseClick(group.rows[1], Qt::LeftButton);
    // Sent to the native window and not to a widget, so that Qt itself picks what lies under the
    // point. The dot lets mouse events through, so the press lands on row 4; a click sent straight
    // to the row would prove nothing about the dot.
    QTest::mouseClick(group.window()->windowHandle(), Qt::LeftButton, {},
                      group.rows[4]->mapTo(&group, group.rows[4]->dot->geometry().center()));
    QTest::keyClick(group.rows[2], Qt::Key_Space);
    EXPECT_EQ(reported, (QList<int>{1, 4, 2}));
    EXPECT_EQ(group.selectedIndex, 2);
    EXPECT_TRUE(group.rows[4]->dot->testAttribute(Qt::WA_TransparentForMouseEvents));
    // There are five rows, so 7 names none: the call is dropped and the count of reports stays at
    // three.
    group.selectRow(7);
    EXPECT_EQ(reported.size(), 3);

    // Out of range: kept, no row chosen; empty: no rows.
    group.configure({QStringLiteral("a"), QStringLiteral("b")}, 3, 9);
    EXPECT_EQ(group.selectedIndex, 9);
    for (auto *row : group.rows)
        EXPECT_FALSE(row->dot->selected);
    // With no options the grid is cleared, yet the index is kept as given, as it was for 9 above.
    group.configure({}, 0, 3);
    EXPECT_TRUE(group.rows.isEmpty());
    EXPECT_EQ(group.selectedIndex, 3);
    EXPECT_EQ(reported.size(), 3);
}

TEST(QuessaDiagrams, GeometryAndClicksThrough)
{
    QuessaMouseRadarView radar;
    radar.resize(400, 400);
    radar.show();
    settleStageViews();
    // The 134 by 240 picture is centred in the view: (400 - 134) / 2 = 133 and (400 - 240) / 2 =
    // 80.
    EXPECT_EQ(radar.mouseImageView->geometry(), QRect(133, 80, 134, 240));
    EXPECT_TRUE(radar.mouseImageView->hasImage());
    // Shorter than the picture (a short window): shown whole, smaller.
    radar.resize(360, 180);
    // The height is the limit here: 134 * 180 / 240 = 100.5, shown as 101, and (360 - 101) / 2 =
    // 129.5, shown as 129. Resizing a shown widget delivers its resize event at once, so no settle
    // is needed before reading this.
    EXPECT_EQ(radar.mouseImageView->geometry(), QRect(129, 0, 101, 180));
    radar.resize(400, 400);
    EXPECT_EQ(QuessaMouseRadarView::ringRadii(), (QList<int>{70, 90, 110, 130, 150, 170}));

    QuessaMouseLEDView led;
    led.resize(30, 20);
    // The 11 by 5.5 body is centred on (15, 10): 15 - 5.5 = 9.5 and 10 - 2.75 = 7.25.
    EXPECT_EQ(led.bodyRect(), QRectF(9.5, 7.25, 11, 5.5));
    EXPECT_EQ(led.color.name(), QStringLiteral("#e4c52e"));

    QuessaMouseTickLineView tick;
    tick.resize(9, 40);
    EXPECT_EQ(tick.lineX(), 5.5);

    QuessaMouseAxisDiagramView axis;
    axis.resize(220, 180);
    axis.show();
    settleStageViews();
    // Centred across, (220 - 56) / 2 = 82, but 7 lower than the middle, which would be (180 - 100)
    // / 2 = 40.
    EXPECT_EQ(axis.mouseImage->geometry(), QRect(82, 47, 56, 100));
    EXPECT_EQ(axis.xLabel->pos(), QPoint(185, 85));
    EXPECT_EQ(axis.yLabel->y(), 15);
    EXPECT_EQ(axis.verticalAxis(), QLineF(110.5, 34, 110.5, 153));
    EXPECT_EQ(axis.horizontalAxis(), QLineF(50, 93.5, 181, 93.5));
    // The views are decoration, so clicks have to pass to what lies under them. The casts give the
    // braced list one element type, as the views are of different classes.
    for (QWidget *w : {static_cast<QWidget *>(&led), static_cast<QWidget *>(&tick), static_cast<QWidget *>(&axis)})
        EXPECT_TRUE(w->testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST(QuessaKnobSlider, KnobCentreFollowsTheFraction)
{
    QuessaMouseDPIKnobSlider slider;
    slider.resize(220, 30);
    slider.setRange(100, 12000);
    // Half a knob, 10, stays free at each end, so that the 20 wide knob can stand over either end
    // of the bar without being cut off: 220 - 20 = 200.
    EXPECT_EQ(slider.barRect(), QRectF(10, 13, 200, 4));
    struct Case {
        int value;
        qreal centreX;
    } cases[] = {{100, 10}, {12000, 210}, {6050, 110}};
    // 6050 is halfway from 100 to 12000: 5950 / 11900 = 0.5, which puts the centre at 10 + 0.5 *
    // 200 = 110.
    for (const Case &c : cases) {
        slider.setValue(c.value);
        EXPECT_DOUBLE_EQ(slider.knobRect().center().x(), c.centreX) << c.value;
        EXPECT_DOUBLE_EQ(slider.knobRect().center().y(), 15);
        EXPECT_EQ(slider.knobRect().size(), QSizeF(20, 20));
    }
    // A press on the bar moves the knob there and reports.
    slider.show();
    QList<int> moved;
    QObject::connect(&slider, &QSlider::valueChanged, [&](int v) { moved.append(v); });
    QTest::mouseClick(&slider, Qt::LeftButton, {}, QPoint(60, 15));
    // The press at x 60 is 50 into the 200 wide bar, a quarter of the way, and 11900 / 4 = 2975 is
    // added to the minimum.
    EXPECT_EQ(slider.value(), 100 + 2975);
    EXPECT_FALSE(moved.isEmpty());
    // A range of one value has no width to divide by; the knob then rests at the left end.
    slider.setRange(5, 5);
    EXPECT_DOUBLE_EQ(slider.knobRect().center().x(), 10);
}

TEST(QuessaDPIValues, CommitAndStepperRules)
{
    using namespace QuessaMouseDPIValues;
    // The first number is for the edited field: cut down to a multiple of 50 and held to
    // 100..12000, so 1234 gives 1200. The second is for the axis beside it, held to the range but
    // not cut, so 1234 stays 1234. A text that is no whole number, or one too large to read, falls
    // back to 100 and 1600; "-75" is a number and is raised to 100 in both.
    struct Case {
        const char *text;
        int committed, other;
    } cases[] = {{"1234", 1200, 1234}, {"-75", 100, 100},    {"20000", 12000, 12000}, {"", 100, 1600},
                 {"99", 100, 100},     {"12049", 12000, 12000}, {"+850", 850, 850},   {"abc", 100, 1600},
                 {"12.5", 100, 1600},  {"99999999999999999999", 100, 1600}};
    for (const Case &c : cases) {
        EXPECT_EQ(committed(QString::fromLatin1(c.text)), c.committed) << c.text;
        EXPECT_EQ(otherAxis(QString::fromLatin1(c.text)), c.other) << c.text;
    }
    // Snapping cuts down and does not round: 149 gives 100 although 150 is nearer. 20 would be cut
    // to 0 and is raised to the minimum.
    EXPECT_EQ(snapped(12040), 12000);
    EXPECT_EQ(snapped(149), 100);
    EXPECT_EQ(snapped(20), 100);
}

// One card for stage index 2 on a shown page, with its callbacks collected in the order they come.
// Tests clear the list of values between steps, so each comparison covers one step alone.
class QuessaDPICardTest : public VirtualTimeTest
{
public:
    void SetUp() override
    {
        // The base comes first, so that the card is built with virtual time already in place.
        VirtualTimeTest::SetUp();
        card = new QuessaMouseDPIStageCardView(2, &page);
        card->setGeometry(10, 10, 200, 130);
        card->onValueChanged = [this](quint16 x, quint16 y) { values.append({x, y}); };
        card->onToggle = [this](bool on) { toggles.append(on); };
        card->onActivate = [this] { ++activations; };
        page.resize(400, 300);
        page.show();
        settleStageViews();
    }
    void TearDown() override
    {
        // The card goes while virtual time still stands, as its hint may have a timeout pending
        // there. Deleting a child also takes it off its parent, so the page does not delete it a
        // second time.
        delete card;
        VirtualTimeTest::TearDown();
    }
    // Puts texts in both fields and commits them as a finished edit does. In single mode the Y
    // text is set too but has no effect, as X decides both axes.
    void commit(const QString &x, const QString &y)
    {
        card->xField->setText(x);
        card->yField->setText(y);
        card->commitFieldValues();
    }
    QWidget page;
    QuessaMouseDPIStageCardView *card;
    QList<QPair<int, int>> values;
    QList<bool> toggles;
    int activations = 0;
};

TEST_F(QuessaDPICardTest, CommitsAndStepsWithinTheRange)
{
    EXPECT_EQ(QuessaMouseDPIStageCardView::badgeColor(2), QStringLiteral("#C85A28"));
    // Stages are counted from 0 in code and from 1 on the card.
    EXPECT_EQ(card->stageLabel->text(), QStringLiteral("3"));
    // The last argument is the mode: true keeps X and Y apart, false lets Y follow X. The same two
    // texts therefore report {100, 12000} first and {100, 100} after the switch.
    card->configure({1600, 800, true}, true);
    commit(QStringLiteral("99"), QStringLiteral("12049"));
    card->configure({1600, 800, true}, false);
    commit(QStringLiteral("99"), QStringLiteral("12049"));
    EXPECT_EQ(values, (QList<QPair<int, int>>{{100, 12000}, {100, 100}}));
    EXPECT_EQ(card->xField->text(), QStringLiteral("100"));
    EXPECT_EQ(card->xStepper->value, 100);

    // Steppers: 11990 up gives 12000; 100 down stays 100 and still reports;
    // an empty other field reads as 1600.
    values.clear();
    card->configure({11990, 500, true}, true);
    card->yField->clear();
    card->xStepper->stepUp();
    card->xStepper->value = 100;
    card->xStepper->stepDown();
    card->yStepper->value = 440;
    // A step adds 50 and then cuts to a multiple of 50: 440 gives 490, then 450. In the same way
    // 11990 above gives 12040, then 12000.
    card->yStepper->stepUp();
    EXPECT_EQ(values, (QList<QPair<int, int>>{{12000, 1600}, {100, 1600}, {100, 450}}));
    EXPECT_EQ(card->yField->text(), QStringLiteral("450"));

    // Off: steppers change nothing, fields take no input, card dimmed.
    values.clear();
    card->configure({800, 800, false}, true);
    EXPECT_EQ(card->opacity(), 0.5);
    card->xStepper->stepUp();
    // The card's own handler is called as well, past whatever the stepper does when its stage is
    // off, since the card has to refuse by itself.
    card->stepperChanged(card->xStepper);
    EXPECT_TRUE(values.isEmpty());
    EXPECT_TRUE(card->xField->isReadOnly());
    EXPECT_EQ(card->xStepper->arrowTint(), QStringLiteral("#555555"));
    EXPECT_EQ(card->xField->textColor(), QStringLiteral("#939393"));
    // The switch turns it on and reports.
    card->enabledSwitch->toggleSwitch();
    settleStageViews();
    EXPECT_EQ(toggles, QList<bool>{true});
    EXPECT_EQ(card->opacity(), 1.0);
    EXPECT_FALSE(card->xField->isReadOnly());
    EXPECT_EQ(card->xStepper->arrowTint(), QStringLiteral("#bdbdbd"));
}

TEST_F(QuessaDPICardTest, LayoutIsRebuiltOnlyWhenTheModeChanges)
{
    const int built = card->layoutBuilds;
    // A new card is in single mode already, so this builds nothing; counts are taken against the
    // number found at the start.
    card->configure({800, 800, true}, false);
    EXPECT_EQ(card->layoutBuilds, built);
    card->configure({800, 800, true}, true);
    EXPECT_EQ(card->layoutBuilds, built + 1);
    EXPECT_TRUE(card->yRow->isVisibleTo(card));
    EXPECT_TRUE(card->xLabel->isVisibleTo(card));
    // A changed value with the same mode goes into the rows that exist.
    card->configure({800, 900, true}, true);
    EXPECT_EQ(card->layoutBuilds, built + 1);
    card->configure({800, 900, true}, false);
    EXPECT_EQ(card->layoutBuilds, built + 2);
    EXPECT_FALSE(card->yRow->isVisibleTo(card));
    EXPECT_FALSE(card->yStepper->isVisibleTo(card));
    // Single mode: the X row's centre 15 below the card's.
    EXPECT_EQ(card->xRow->geometry(), QRect(10, 65, 180, 30));
    // The box stands 4 inside the 180 by 30 row on each side, which leaves 172 by 22.
    EXPECT_EQ(card->xFieldBox->geometry(), QRect(4, 4, 172, 22));
    // The stepper is 14 wide and ends 3 before the box's right edge, hence 17; its 18 in a height
    // of 22 leaves 2 above and below.
    EXPECT_EQ(card->xStepper->geometry(), QRect(172 - 17, 2, 14, 18));
}

TEST_F(QuessaDPICardTest, FirstClickActivatesAndTheHintStays)
{
    card->configure({1600, 1600, true}, false);
    // Inactive: a press into the field activates without editing.
    QTest::mouseClick(card->xField, Qt::LeftButton);
    EXPECT_EQ(activations, 1);
    EXPECT_FALSE(card->xField->hasFocus());
    QTest::mouseClick(card->xStepper->upButton, Qt::LeftButton);
    EXPECT_EQ(activations, 2);
    EXPECT_TRUE(values.isEmpty());
    // Active: the press edits the field, the stepper steps.
    card->isActive = true;
    // The card reports a wish to be activated but does not activate itself, as the two inactive
    // clicks above show. Whoever sets the flag has to call this for the border to follow.
    card->updateBorder();
    EXPECT_EQ(card->border().name(), QStringLiteral("#e4c52e"));
    QTest::mouseClick(card->xStepper->upButton, Qt::LeftButton);
    // 1600 + 50, reported for both axes because the card is in single mode.
    EXPECT_EQ(values, (QList<QPair<int, int>>{{1650, 1650}}));

    // Off card: each press shows the hint, gone 1.5 s after the last press.
    card->isActive = false;
    card->configure({1600, 1600, false}, false);
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(100, 20));
    EXPECT_TRUE(card->disabledHintBox->isVisibleTo(card));
    // The first press alone would end the hint at 1500 ms. The second, at 1000, starts the wait
    // again, so the hint is still there at 2400 and gone at 2500.
    scheduler.advance(1000);
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(100, 20));
    scheduler.advance(1400);
    EXPECT_TRUE(card->disabledHintBox->isVisibleTo(card));
    scheduler.advance(100);
    EXPECT_FALSE(card->disabledHintBox->isVisibleTo(card));
    // Turning the stage on hides a shown hint at once.
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(100, 20));
    card->configure({1600, 1600, true}, false);
    EXPECT_FALSE(card->disabledHintBox->isVisibleTo(card));
}

TEST(QuessaKitShared, ImagesTabLookAndClickablePictures)
{
    // Every picture the kit names is drawn, as a valid drawing.
    for (const char *name : {"quessaMouse_Home", "MouseButtonID_middle", "lock.fill", "chevron.up", "chevron.down",
                             "keyboard"}) {
        const QString path = kitImagePath(QString::fromLatin1(name));
        ASSERT_FALSE(path.isEmpty()) << name;
        EXPECT_TRUE(QSvgRenderer(path).isValid()) << name;
    }
    // An unknown name gives a null pixmap, which draws nothing, instead of a failure.
    EXPECT_TRUE(quessaMouseImage(QStringLiteral("no-such-picture"), QSize(16, 16)).isNull());
    // The same picture in two sizes: the second request must not get back what was drawn for the
    // first, so the size counts as well as the name.
    const QPixmap a = quessaMouseImage(QStringLiteral("quessaMouse_Home"), QSize(16, 16));
    const QPixmap b = quessaMouseImage(QStringLiteral("quessaMouse_Home"), QSize(40, 70));
    EXPECT_EQ(a.deviceIndependentSize(), QSizeF(16, 16));
    EXPECT_EQ(b.deviceIndependentSize(), QSizeF(40, 70));

    QPushButton tab;
    styleQuessaMouseTabButton(&tab, QStringLiteral("主页"), true);
    EXPECT_EQ(tab.text(), QStringLiteral("主页"));
    EXPECT_TRUE(tab.styleSheet().contains(QStringLiteral("#262626")));
    EXPECT_TRUE(tab.styleSheet().contains(QStringLiteral("#CCCCCC")));
    // Styled again on the same button, as happens when another tab is chosen: the new colours have
    // to replace the old ones.
    styleQuessaMouseTabButton(&tab, QStringLiteral("主页"), false);
    EXPECT_TRUE(tab.styleSheet().contains(QStringLiteral("#111111")));
    EXPECT_TRUE(tab.styleSheet().contains(QStringLiteral("#999999")));

    QuessaMouseClickableImageView image;
    image.resize(40, 40);
    image.setImageName(QStringLiteral("quessaMouse_Home"));
    int clicks = 0;
    // With no handler set, a click has no effect and the cursor stays an arrow; the hand appears
    // along with the handler.
    QTest::mouseClick(&image, Qt::LeftButton);
    EXPECT_EQ(image.cursor().shape(), Qt::ArrowCursor);
    image.setClickHandler([&] { ++clicks; });
    EXPECT_EQ(image.cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(&image, Qt::LeftButton, {}, QPoint(1, 1));
    QTest::keyClick(&image, Qt::Key_Return);
    EXPECT_EQ(clicks, 2);

    // A tinted picture (an icon) is drawn in its tint alone.
    image.setImageName(QStringLiteral("quessa_macro_pencil"));
    image.setTint(QColor(QStringLiteral("#3799B1")));
    // The click above may have left the focus on the picture, and a focus mark would bring in
    // pixels of another colour.
    image.clearFocus();
    QImage drawn(image.size(), QImage::Format_ARGB32);
    drawn.fill(Qt::transparent);
    // Drawn without the window background, so that the pixels the picture leaves alone stay
    // transparent.
    image.render(&drawn, {}, {}, QWidget::DrawChildren);
    // Only fully opaque pixels are counted, because the smoothed edges are partly transparent and
    // their colour may be off by rounding. The count of tinted pixels guards against an empty
    // drawing, in which no foreign pixel would be found either.
    int opaque = 0, foreign = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            if (qAlpha(drawn.pixel(x, y)) == 255)
                ++(QColor(drawn.pixel(x, y)) == QColor(QStringLiteral("#3799B1")) ? opaque : foreign);
    EXPECT_GT(opaque, 0);
    EXPECT_EQ(foreign, 0);
}

// The kit's own texts follow the language without their owner.
TEST(QuessaKitShared, StepperArrowsFollowTheLanguage)
{
    // Both are built once and get no call from the test between the languages, so new names can
    // reach them only through the Localizer.
    QuessaMouseMiniStepper stepper;
    QuessaMouseDropdownButton dropdown(QuessaMouseDropdownButton::Style::withStepper);
    Localizer::instance()->setLanguage(QStringLiteral("zh-Hans"));
    EXPECT_EQ(stepper.upButton->accessibleName(), QStringLiteral("增加"));
    EXPECT_EQ(dropdown.downButton->accessibleName(), QStringLiteral("减少"));
    Localizer::instance()->setLanguage(QStringLiteral("en"));
    EXPECT_EQ(stepper.upButton->accessibleName(), QStringLiteral("Increase"));
    EXPECT_EQ(dropdown.downButton->accessibleName(), QStringLiteral("Decrease"));
}

} // namespace
