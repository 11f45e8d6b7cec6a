/*
 * Draws the controller picture with a light ring over each stick and turns drags over it into
 * lists of selected lights. The constructor fits the picture into its fixed frame once and places
 * both rings through onPicture, so that picture and rings share one scale. A drag builds a
 * rectangle, which updateSelection hands to the rings in their own coordinates. The rings answer
 * through callbacks that keep one list per side, and notifySelection reports the two as one sorted
 * list. An owner may put its own callbacks on the rings; the two lists here then stay as they
 * were.
 */
#include "models/corvat/CorvatLightDownView.h"

#include "models/corvat/CorvatProfile.h"

#include "gamepad/KSaveGamepadData.h"
#include "kit/CircleRingView.h"
#include "kit/KImageView.h"
#include "kit/KOpenConfigView.h"
#include "platform/Localizer.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace {

// The Corvat's rings are drawn with radii 37 and 50 around the centres of
// their 90 x 90 places on the picture's sticks. A ring's widget is a little
// larger than its place so that nothing of the outer radius is cut off.
constexpr int kRingPlace = 90;
// The hint below the picture: its height and its usual distance.
constexpr int kCorvatLightHintHeight = 20;
constexpr int kCorvatLightHintGap = 40;

QRect ringWidgetRect(const QRect &place, int outerRadius)
{
    // The outer radius plus 2 must fit into half the widget: 50 + 2 - 45 = 7, so a 90 wide place
    // grows by 7 on each side to 104. A ring that already fits keeps its place unchanged.
    const int grow = std::max(0, outerRadius + 2 - place.width() / 2);
    return place.adjusted(-grow, -grow, grow, grow);
}

void setUpRing(CircleRingView *ring, bool stroke, const LightRingLayout &layout, double scale)
{
    ring->setSelectedColor(Qt::white);
    ring->setRadii(layout.innerRadius * scale, layout.outerRadius * scale);
    ring->setUseStroke(stroke, 1);
    ring->setSegmentSpacing(5);
    ring->setSegmented(false);
    ring->isSelected = false;
}

} // namespace

LightRingLayout LightRingLayout::corvat(int variant)
{
    LightRingLayout l;
    l.picture = CorvatFunctionLightDownView::pictureName(variant);
    // The sticks of every Corvat picture: the left ring's square 57 from
    // the picture's left edge and 67 from its top, the right one's 128 from
    // its right edge and 136 from its bottom.
    l.leftStick = QPointF(57 + kRingPlace / 2.0, 67 + kRingPlace / 2.0);
    // Counted from the far edges of a 479 x 370 picture, this gives (306, 189); the left centre is
    // (102, 112).
    l.rightStick = QPointF(479 - 128 - kRingPlace / 2.0, 370 - 136 - kRingPlace / 2.0);
    l.place = kRingPlace;
    return l;
}

CorvatFunctionLightDownView::CorvatFunctionLightDownView(QWidget *parent)
    : CorvatFunctionLightDownView(
          LightRingLayout::corvat(CorvatProfile::variant()),
          parent)
{
}

CorvatFunctionLightDownView::CorvatFunctionLightDownView(const LightRingLayout &layout, QWidget *parent)
    : QWidget(parent), leftRingView(new CircleRingView(this)), rightRingView(new CircleRingView(this)),
      showTiplb(new QLabel(this))
{
    const QRect pic = pictureRect();
    m_pictureName = layout.picture;
    m_picture = functionImagePath(layout.picture);
    if (!m_picture.isEmpty())
        m_pictureSize = QPixmap(m_picture).size();
    // Without the artwork the frame stands for the picture.
    m_drawn = m_pictureSize.isEmpty() ? QRectF(pic) : kitFittedRect(m_pictureSize, QRectF(pic));
    // The layout's lengths are in the picture's own pixels and shrink with it: a 958 x 740 picture
    // drawn 479 wide gives 0.5, and the outer radius 50 becomes 25.
    const double scale = m_pictureSize.isEmpty() ? 1.0 : m_drawn.width() / m_pictureSize.width();
    setUpRing(leftRingView, true, layout, scale);
    setUpRing(rightRingView, false, layout, scale);
    relabel();
    const auto place = [&](const QPointF &stick) {
        const int side = int(std::lround(layout.place * scale));
        const QPoint centre = onPicture(stick).toPoint();
        // At scale 1, with the picture at the frame's corner, the left centre (102, 112) lies at
        // (202, 112) in the view; its place starts at (157, 67) and the grown widget at (150, 60).
        return ringWidgetRect(QRect(centre.x() - side / 2, centre.y() - side / 2, side, side),
                              int(std::ceil(layout.outerRadius * scale)));
    };
    leftRingView->setGeometry(place(layout.leftStick));
    rightRingView->setGeometry(place(layout.rightStick));

    showTiplb->setAlignment(Qt::AlignCenter);
    showTiplb->setStyleSheet(QStringLiteral("color: #FFFFFF; font-size: 14px; background: transparent;"));
    showTiplb->setGeometry(pic.center().x() - 200, pic.bottom() + 1 + kCorvatLightHintGap, 400, kCorvatLightHintHeight);

    installRingCallbacks();
    // 580 x 390: at this height the hint touches the picture, without the usual gap.
    setMinimumSize(pic.right() + 1, pic.bottom() + 1 + kCorvatLightHintHeight);
}

QPointF CorvatFunctionLightDownView::onPicture(const QPointF &point) const
{
    if (m_pictureSize.isEmpty())
        return m_drawn.topLeft() + point;
    const double scale = m_drawn.width() / m_pictureSize.width();
    return m_drawn.topLeft() + point * scale;
}

int CorvatFunctionLightDownView::tallestHeight() const { return pictureRect().bottom() + 1 + kCorvatLightHintGap + kCorvatLightHintHeight; }

void CorvatFunctionLightDownView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The hint stays at the bottom of the view, as far below the picture as
    // the view leaves room for.
    const QRect pic = pictureRect();
    // A view 390 high has the hint at 370, right under the picture; from 430 on it stays at 410.
    // The frame is fixed, so a resize moves neither picture nor rings.
    const int top = std::clamp(height() - kCorvatLightHintHeight, pic.bottom() + 1, pic.bottom() + 1 + kCorvatLightHintGap);
    showTiplb->setGeometry(pic.center().x() - 200, top, 400, kCorvatLightHintHeight);
}

QString CorvatFunctionLightDownView::pictureName(int variant)
{
    switch (variant) {
    case 3:
        return QStringLiteral("Cobbet-Map-x");
    case 2:
        return QStringLiteral("Cobbet-Map-m");
    default:
        return QStringLiteral("Cobbet-map-正面");
    }
}

void CorvatFunctionLightDownView::installRingCallbacks()
{
    // The callbacks are kept by the rings, so they reach the view through a QPointer, which turns
    // null once the view is destroyed.
    QPointer self(this);
    leftRingView->onSegmentSelected = [self](const QList<int> &s) {
        if (!self)
            return;
        self->m_left = s;
        self->notifySelection();
    };
    rightRingView->onSegmentSelected = [self](const QList<int> &s) {
        if (!self)
            return;
        // Rebuilt on each report, so that lights no longer selected drop out. Segments 0 and 11
        // become 12 and 23.
        self->m_right.clear();
        for (int n : s)
            self->m_right << n + 12;
        self->notifySelection();
    };
}

void CorvatFunctionLightDownView::notifySelection()
{
    if (!onSegmentSelected)
        return;
    QList<int> all = m_left + m_right;
    // Left [3, 1] and right [14] are reported as [1, 3, 14], whichever ring spoke last.
    std::ranges::sort(all);
    onSegmentSelected(all);
}

void CorvatFunctionLightDownView::updateSelection(bool additive)
{
    const auto hand = [&](CircleRingView *ring) {
        if (!m_selectionRect.intersects(QRectF(ring->geometry())))
            return;
        // The drag is in this view's coordinates, the ring expects its own: for a ring at (150,
        // 60), a rectangle starting at (170, 80) starts at (20, 20). A ring the rectangle misses
        // is not called and keeps its selection.
        ring->selectSegments(m_selectionRect.translated(-QPointF(ring->pos())), additive);
        ring->isSelected = true;
    };
    hand(leftRingView);
    if (!isNeedSync)
        hand(rightRingView);
}

void CorvatFunctionLightDownView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_dragStart = event->position();
    // An empty rectangle: a press alone reaches no ring, the first move does.
    m_selectionRect = QRectF(m_dragStart, QSizeF(0, 0));
    m_selecting = true;
    update();
}

void CorvatFunctionLightDownView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_selecting)
        return QWidget::mouseMoveEvent(event);
    const QPointF p = event->position();
    // The corners are put in order so that a drag up or to the left works too: from (300, 200) to
    // (250, 260) gives origin (250, 200) and size 50 x 60.
    m_selectionRect = QRectF(QPointF(std::min(p.x(), m_dragStart.x()), std::min(p.y(), m_dragStart.y())),
                             QSizeF(std::abs(p.x() - m_dragStart.x()), std::abs(p.y() - m_dragStart.y())));
    // The modifier is read anew on each move. On macOS Qt reports the Command key as
    // ControlModifier, which is the key the hint names.
    updateSelection(event->modifiers().testFlag(Qt::ControlModifier));
    update();
}

void CorvatFunctionLightDownView::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_selecting)
        return QWidget::mouseReleaseEvent(event);
    // The rings already have the last move's rectangle, so nothing more is handed over. The
    // rectangle keeps its value but is no longer painted.
    m_selecting = false;
    update();
}

void CorvatFunctionLightDownView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect pic = pictureRect();
    if (!m_picture.isEmpty()) {
        QPixmap pix(m_picture);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // Drawn into the same rectangle that onPicture maps through; another target here would
        // shift the sticks away from their rings.
        p.drawPixmap(m_drawn, pix, QRectF(pix.rect()));
    } else {
        // Without the artwork: the controller's outline, so that the rings
        // still sit over something recognisable.
        QPainterPath body;
        body.addRoundedRect(QRectF(pic).adjusted(20, 50, -20, -90), 90, 90);
        p.fillPath(body, QColor(0x3A, 0x3A, 0x3A));
        p.strokePath(body, QPen(QColor(0x7D, 0x7D, 0x7D), 2));
        for (const CircleRingView *ring : {leftRingView, rightRingView}) {
            const QPointF c = QRectF(ring->geometry()).center();
            p.setBrush(QColor(0x1A, 0x1A, 0x1A));
            p.setPen(Qt::NoPen);
            p.drawEllipse(c, 30, 30);
        }
    }
    // A rectangle without width or height is empty and not drawn. The rings are child widgets, so
    // they paint over it.
    if (m_selecting && !m_selectionRect.isEmpty()) {
        const QColor sel = palette().color(QPalette::Highlight);
        QColor fill = sel;
        fill.setAlphaF(0.2);
        QColor line = sel;
        line.setAlphaF(0.8);
        p.fillRect(m_selectionRect, fill);
        p.setPen(QPen(line, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(m_selectionRect);
    }
}

void CorvatFunctionLightDownView::relabel()
{
    leftRingView->setAccessibleName(L(QStringLiteral("左摇杆灯圈")));
    rightRingView->setAccessibleName(L(QStringLiteral("右摇杆灯圈")));
    showTiplb->setText(L(QStringLiteral("按住 Command 键可多选")));
}
