/*
 * Draws one mouse button as a key, with its mapped value in a box beside it, and the dashed lines
 * of the mapping view. The box and the two arrows are siblings of the key, since a child would be
 * clipped to the key's own area. Qt therefore does not move, show, hide or delete them along with
 * the key, and this code does so by hand. updateMappedDisplay() takes in a new value and sets the
 * box width; placeOutside() then does the placing and is run again on move, resize, show and
 * change of parent.
 */
#include "models/quessa_mouse/views/QuessaMouseMappingKeyView.h"

#include "models/quessa_mouse/views/QuessaMouseKit.h"
#include "models/quessa_mouse/views/QuessaMousePanelView.h"

#include "kit/ColorUtils.h"
#include "kit/KImageView.h"
#include "kit/KSymbolView.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {

QColor mappingHex(const char *text) { return colorFromHexString(QString::fromLatin1(text)); }

} // namespace

QuessaMouseMappingKeyView::QuessaMouseMappingKeyView(MouseButtonID id, const QString &iconName, bool isLocked,
                                                     bool onLeft, QWidget *parent)
    : QWidget(parent), buttonID(id), isLockedButton(isLocked), mappedOnLeft(onLeft)
{
    m_background = mappingHex("#292929");
    m_border = mappingHex("#333333");
    setFocusPolicy(isLocked ? Qt::NoFocus : Qt::StrongFocus);
    setCursor(isLocked ? Qt::ArrowCursor : Qt::PointingHandCursor);
    if (isLocked) {
        auto *dim = new QGraphicsOpacityEffect(this);
        dim->setOpacity(0.45);
        setGraphicsEffect(dim);
    }
    iconView = new KImageView(iconName, this);
    iconView->setFixedSize(28, 28);
    iconView->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (isLocked) {
        lockBadge = new KSymbolView(QStringLiteral("lock.fill"), mappingHex("#8A8A8A"), this);
        lockBadge->setGeometry(5, 5, 9, 11);
    }

    // Beside the key, outside it: siblings placed by placeOutside().
    valueBox = new QuessaMousePanelView(QStringLiteral("#2A2A2A"), {}, 8, parent);
    valueBox->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Hidden explicitly, because a child that was never hidden would appear as soon as its parent
    // is shown, even with no value mapped.
    valueBox->hide();
    mappedLabel = makeQuessaMouseLabel(QString(), 12, QStringLiteral("#E0E0E0"), QFont::Medium, valueBox);
    mappedLabel->setAlignment(Qt::AlignCenter);
    mappedLabel->hide();
    iconInValue = new KImageView(valueBox);
    iconInValue->setFixedSize(24, 24);
    iconInValue->setAttribute(Qt::WA_TransparentForMouseEvents);
    iconInValue->hide();
    leftArrow = makeQuessaMouseLabel(QStringLiteral("\u2039"), 14, QStringLiteral("#2FA8C8"), QFont::Normal, parent);
    rightArrow = makeQuessaMouseLabel(QStringLiteral("\u203A"), 14, QStringLiteral("#2FA8C8"), QFont::Normal, parent);
    leftArrow->hide();
    rightArrow->hide();
    if (isLocked) {
        // The whole key is dimmed, its value box included.
        for (QWidget *w : {static_cast<QWidget *>(valueBox), static_cast<QWidget *>(leftArrow),
                           static_cast<QWidget *>(rightArrow)}) {
            // An effect belongs to one widget, and the key's own effect does not reach its
            // siblings, so each of them needs its own.
            auto *effect = new QGraphicsOpacityEffect(w);
            effect->setOpacity(0.45);
            w->setGraphicsEffect(effect);
        }
    }
}

// Left to Qt, the siblings would live as long as the parent and stay on it after the key is gone.
// The value label and icon are children of valueBox and go with it.
QuessaMouseMappingKeyView::~QuessaMouseMappingKeyView()
{
    // The siblings go with the key.
    delete valueBox;
    delete leftArrow;
    delete rightArrow;
}

void QuessaMouseMappingKeyView::applyStateStyle()
{
    // Selection wins over modification: a key that is both gets the 2 point border.
    if (isSelected) {
        m_background = mappingHex("#0E2A33");
        m_border = mappingHex("#2FA8C8");
        m_borderWidth = 2;
    } else if (isModified) {
        m_background = mappingHex("#16262B");
        m_border = mappingHex("#2FA8C8");
        m_borderWidth = 1;
    } else {
        m_background = mappingHex("#2A2A2A");
        m_border = mappingHex("#333333");
        m_borderWidth = 1;
    }
    update();
}

// An icon takes precedence over text. The properties must be set before this call, and
// placeOutside() must stay last, as it uses the width worked out here.
void QuessaMouseMappingKeyView::updateMappedDisplay()
{
    applyStateStyle();
    const bool value = hasValue();
    const bool icon = !mappedIcon.isNull();
    iconInValue->setPixmap(mappedIcon);
    iconInValue->setVisible(icon);
    mappedLabel->setText(mappedValue);
    mappedLabel->setVisible(!icon && !mappedValue.isEmpty());
    if (value) {
        // Text gets 8 points of room on either side but the box is never narrower than with an
        // icon: a text 40.3 wide gives 41 + 16 = 57, one 12 wide gives 28 and so 31.
        m_mappedWidth = icon ? 31
                             : std::max(int(std::ceil(QFontMetricsF(mappedLabel->font()).horizontalAdvance(mappedValue))) + 16,
                                        31);
    }
    setAccessibleDescription(value ? (icon ? displayName : mappedValue) : QString());
    placeOutside();
}

void QuessaMouseMappingKeyView::placeOutside()
{
    QLabel *arrow = mappedOnLeft ? leftArrow : rightArrow;
    QLabel *other = mappedOnLeft ? rightArrow : leftArrow;
    // Only one side is used at a time; hiding the other arrow here clears it after mappedOnLeft
    // has changed.
    other->hide();
    QWidget *host = parentWidget();
    if (!host)
        return;
    // The positions below are in the coordinates of the key's parent, so the siblings must share
    // it. setParent() hides a widget, which the visibility calls at the end make good.
    for (QWidget *w : {static_cast<QWidget *>(valueBox), static_cast<QWidget *>(leftArrow), static_cast<QWidget *>(rightArrow)})
        if (w->parentWidget() != host)
            w->setParent(host);
    const QRect key = geometry();
    const int top = key.y() + (key.height() - boxHeight) / 2;
    // QRect::right() is the last column inside the key, hence the + 1: a key at 100 that is 60
    // wide ends at 159, and the gap counts from 160.
    const int x = mappedOnLeft ? key.left() - boxGap - m_mappedWidth : key.right() + 1 + boxGap;
    valueBox->setGeometry(x, top, m_mappedWidth, boxHeight);
    mappedLabel->setGeometry(valueBox->rect());
    iconInValue->move((m_mappedWidth - 24) / 2, (boxHeight - 24) / 2);
    arrow->adjustSize();
    const int ax = mappedOnLeft ? key.left() - arrowGap - arrow->width() : key.right() + 1 + arrowGap;
    arrow->move(ax, key.y() + (key.height() - arrow->height()) / 2);
    // isVisible() is false while the key or a parent is hidden, so the box is not shown without
    // its key; showEvent() comes back here later.
    const bool shown = hasValue() && isVisible();
    valueBox->setVisible(shown);
    arrow->setVisible(shown);
    if (shown) {
        // Siblings stack in order, so views added to the parent later would otherwise cover the
        // box and the arrow.
        valueBox->raise();
        arrow->raise();
    }
}

void QuessaMouseMappingKeyView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The outline is centred on the rectangle's edge; an inset of half its width keeps it from
    // being cut off at the widget's border.
    const qreal in = m_borderWidth / 2;
    p.setPen(QPen(m_border, m_borderWidth));
    p.setBrush(m_background);
    p.drawRoundedRect(QRectF(rect()).adjusted(in, in, -in, -in), 8, 8);
    if (hasFocus()) {
        p.setPen(QPen(mappingHex("#FFFFFF"), 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        // Drawn further in than the border, so that focus can be told apart from the selected
        // look.
        p.drawRoundedRect(QRectF(rect()).adjusted(3.5, 3.5, -3.5, -3.5), 6, 6);
    }
}

void QuessaMouseMappingKeyView::resizeEvent(QResizeEvent *event)
{
    iconView->move((width() - 28) / 2, (height() - 28) / 2);
    placeOutside();
    QWidget::resizeEvent(event);
}

void QuessaMouseMappingKeyView::moveEvent(QMoveEvent *event)
{
    placeOutside();
    QWidget::moveEvent(event);
}

void QuessaMouseMappingKeyView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    placeOutside();
}

void QuessaMouseMappingKeyView::hideEvent(QHideEvent *event)
{
    // Hiding the key alone would leave its siblings on the parent.
    valueBox->hide();
    leftArrow->hide();
    rightArrow->hide();
    QWidget::hideEvent(event);
}

bool QuessaMouseMappingKeyView::event(QEvent *event)
{
    // The siblings have to follow the key to its new parent.
    if (event->type() == QEvent::ParentChange)
        placeOutside();
    return QWidget::event(event);
}

void QuessaMouseMappingKeyView::mousePressEvent(QMouseEvent *event)
{
    // Accepted for a locked key too, so the press ends here and does not reach the parent.
    event->accept();
    if (isLockedButton)
        return;
    if (clickHandler)
        clickHandler();
}

void QuessaMouseMappingKeyView::keyPressEvent(QKeyEvent *event)
{
    const int k = event->key();
    if (!isLockedButton && (k == Qt::Key_Space || k == Qt::Key_Return || k == Qt::Key_Enter)) {
        if (clickHandler)
            clickHandler();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Locked keys report hover as well; only clicks and keys are held back for them.
void QuessaMouseMappingKeyView::notifyHover(bool inside)
{
    if (onHoverChanged)
        onHoverChanged(inside);
}

void QuessaMouseMappingKeyView::enterEvent(QEnterEvent *event)
{
    notifyHover(true);
    QWidget::enterEvent(event);
}

void QuessaMouseMappingKeyView::leaveEvent(QEvent *event)
{
    notifyHover(false);
    QWidget::leaveEvent(event);
}

QuessaMouseLineView::QuessaMouseLineView(QWidget *parent) : QWidget(parent)
{
    // The line's widget may lie over other views, which must still get their clicks.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// An end point with x of 0 or less counts as not set. With kend (80, 60) the line has three
// points; with (0, 0) it stops at kcenter.
QList<QPointF> QuessaMouseLineView::pathPoints() const
{
    if (kend.x() > 0)
        return {kstart, kcenter, kend};
    return {kstart, kcenter};
}

// Must use the same test as pathPoints(), so that the second dot sits on the last point of the
// line.
QList<QPointF> QuessaMouseLineView::dotCentres() const { return {kstart, kend.x() > 0 ? kend : kcenter}; }

QColor QuessaMouseLineView::lineColor() const
{
    return colorFromHexString(isHighlighted ? QStringLiteral("#0A9BC1") : QStringLiteral("#4A4A4A"));
}

void QuessaMouseLineView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor c = lineColor();
    QPen pen(c, 1);
    // Dash lengths are in units of the pen width, here 1, so 3 points drawn and 3 left out.
    pen.setDashPattern({3, 3});
    pen.setDashOffset(0);
    p.setPen(pen);
    const QList<QPointF> pts = pathPoints();
    QPainterPath path(pts.first());
    for (qsizetype i = 1; i < pts.size(); ++i)
        path.lineTo(pts[i]);
    p.drawPath(path);
    // Without this the dots would get the dashed pen as an outline.
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    for (const QPointF &d : dotCentres())
        p.drawEllipse(d, 2.5, 2.5);
}
