#include "keyboard/views/SegmentedSlider.h"

#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

QList<int> litSegments(const SegmentedSliderCell &cell, const QRectF &r, double f)
{
    QList<int> lit;
    const auto segs = cell.segments(r, f);
    for (int i = 0; i < segs.size(); ++i)
        if (segs[i].lit)
            lit.append(i);
    return lit;
}

} // namespace

// Which segments light up for a value between minimum and maximum.
TEST(SegmentedSliderCell, LitSegmentsByValue)
{
    struct Case {
        const char *name;
        SegmentedSliderCell cell;
        double value, min, max;
        QList<int> lit;
    };
    const QList<Case> cases = {
        {"five-step at its minimum", SegmentedSliderCell::fiveStep(), 1, 1, 5, {}},
        {"five-step at 3", SegmentedSliderCell::fiveStep(), 3, 1, 5, {0, 1}},
        {"five-step at its maximum", SegmentedSliderCell::fiveStep(), 5, 1, 5, {0, 1, 2, 3}},
        {"ten-step at its minimum", SegmentedSliderCell::tenStep(), 1, 1, 10, {}},
        {"ten-step at 2", SegmentedSliderCell::tenStep(), 2, 1, 10, {0}},
        {"ten-step at its maximum", SegmentedSliderCell::tenStep(), 10, 1, 10, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
    };
    const QRectF r(10, 20, 200, 4);
    for (const Case &c : cases)
        EXPECT_EQ(litSegments(c.cell, r, (c.value - c.min) / (c.max - c.min)), c.lit) << c.name;
}

// Segment geometry: the five-step segments are a quarter less two points
// wide, at that pitch, so the last dot stands 8 points short of the right
// edge; the ten-step segments span the bar, the tenth has no width.
TEST(SegmentedSliderCell, SegmentGeometry)
{
    const QRectF r(10, 20, 200, 4);
    const auto five = SegmentedSliderCell::fiveStep().segments(r, 0);
    ASSERT_EQ(five.size(), 5);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(five[i].rect, QRectF(10 + 48.0 * i, 20, 48, 4)) << i;
    EXPECT_EQ(five[4].rect, QRectF(202, 20, 0, 4));
    EXPECT_EQ(five[4].dot, QRectF(202, 20, 5, 5));
    EXPECT_EQ(five[4].numberAt, QPointF(202, 34));

    const QRectF wide(0, 0, 90, 6);
    const auto ten = SegmentedSliderCell::tenStep().segments(wide, 1);
    ASSERT_EQ(ten.size(), 10);
    EXPECT_EQ(ten[8].rect, QRectF(80, 0, 10, 6));
    EXPECT_EQ(ten[8].rect.right(), wide.right());
    EXPECT_EQ(ten[9].rect.width(), 0);
    EXPECT_EQ(ten[9].dot, QRectF(90, 2, 5, 5));
}

// Drawing: without a painter nothing happens; with one the lit segments
// carry the active colour and the unlit ones light grey.
TEST(SegmentedSliderCell, DrawsLitAndUnlitSegments)
{
    const SegmentedSliderCell cell = SegmentedSliderCell::fiveStep();
    cell.drawBar(nullptr, QRectF(0, 0, 100, 4), 0.5);
    QPainter inactive;
    cell.drawBar(&inactive, QRectF(0, 0, 100, 4), 0.5);

    QImage img(220, 60, QImage::Format_ARGB32);
    img.fill(Qt::black);
    {
        QPainter p(&img);
        cell.drawBar(&p, QRectF(10, 10, 200, 6), 0.5);
    }
    EXPECT_EQ(img.pixelColor(30, 11), QColor(0x80, 0xD5, 0xFF));
    EXPECT_EQ(img.pixelColor(80, 11), QColor(0x80, 0xD5, 0xFF));
    EXPECT_EQ(img.pixelColor(130, 11), QColor(Qt::lightGray));
}

// The arrow keys move the slider one position and report it; at the end of
// the range nothing is reported.
TEST(SegmentedSlider, ArrowKeysStepAndReport)
{
    SegmentedSlider slider(SegmentedSliderCell::fiveStep());
    slider.setRange(1, 5);
    slider.setIntegerValue(4);
    QList<double> reported;
    slider.onValueChanged = [&](double v) { reported.append(v); };
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QCoreApplication::sendEvent(&slider, &right);
    QCoreApplication::sendEvent(&slider, &right);
    QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    QCoreApplication::sendEvent(&slider, &left);
    EXPECT_EQ(reported, (QList<double>{5, 4}));
}
