// Gallery sections of the stick light widgets: the ring view in its modes
// and the light colour sync choice.
#include "Gallery.h"

#include "kit/CircleRingView.h"
#include "kit/LightColorSyncView.h"

#include <QHBoxLayout>
#include <QPalette>

namespace {

QWidget *darkRow()
{
    auto *row = new QWidget;
    // A child widget does not fill its own background unless this is on; without it the dark
    // Window colour would not show.
    row->setAutoFillBackground(true);
    QPalette pal = row->palette();
    pal.setColor(QPalette::Window, QColor(0x1A, 0x1A, 0x1A));
    row->setPalette(pal);
    // The layout installs itself in the row and belongs to it. ring() and the sync section reach
    // it through row->layout().
    new QHBoxLayout(row);
    return row;
}

CircleRingView *ring(QWidget *row, bool segmented)
{
    auto *r = new CircleRingView(row);
    r->setFixedSize(110, 110);
    r->setRadii(37, 50);
    r->setSegmented(segmented);
    row->layout()->addWidget(r);
    return r;
}

GallerySection rings(QStringLiteral("Light rings"), [] {
    QWidget *row = darkRow();
    ring(row, false);
    ring(row, false)->setUseStroke(true, 2);
    CircleRingView *colours = ring(row, true);
    // Hues step by 30: segment 0 gets 0, segment 1 gets 30. fromHsv() takes hues below 360, which
    // is enough for twelve segments.
    for (int i = 0; i < CircleRingView::segmentCount; ++i)
        colours->setSegmentColor(QColor::fromHsv(i * 30, 255, 255), i);
    CircleRingView *chosen = ring(row, true);
    // One segment alone and two neighbours, so a single and a joined choice are both on view.
    chosen->toggleSegment(0);
    chosen->toggleSegment(3);
    chosen->toggleSegment(4);
    return row;
});

GallerySection sync(QStringLiteral("Light colour sync"), [] {
    QWidget *row = darkRow();
    auto *none = new LightColorSyncView(row);
    auto *left = new LightColorSyncView(row);
    left->isLeftSelected = true;
    left->setImage(true, 1, false);
    auto *hover = new LightColorSyncView(row);
    hover->isRightSelected = true;
    hover->setImage(false, 1, false);
    // The right side is chosen while the mouse is on the left, so both sides are out of their
    // resting state at once.
    hover->isMouseInLeft = true;
    hover->setImage(true, 2, false);
    // The casts give the braced list a single element type, which the loop needs.
    for (QWidget *w : {static_cast<QWidget *>(none), static_cast<QWidget *>(left), static_cast<QWidget *>(hover)}) {
        w->setFixedSize(200, 60);
        row->layout()->addWidget(w);
    }
    return row;
});

} // namespace
