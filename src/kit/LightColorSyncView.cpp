/*
 * Keeps two selection flags and two pointer flags, turns them into one picture state per side and
 * swaps the pictures with a timed fade. Pointer and press events update the flags and then call
 * refreshImages, which gets both states from stateOf and hands them to setImage; code that writes
 * the public flags directly must call it too. Each side has its own scheduler task, so a new
 * request replaces only the one pending on that side. The keyboard mark is separate from the
 * selection: arrow keys move it alone, while choosing a side takes it along.
 */
#include "kit/LightColorSyncView.h"

#include "kit/KImageView.h"
#include "platform/Localizer.h"
#include "platform/Scheduler.h"

#include <QEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

LightColorSyncView::LightColorSyncView(QWidget *parent)
    : QWidget(parent), leftImgView(new KImageView(this)), rightImgView(new KImageView(this)),
      leftLb(new QLabel(this)), m_leftFade(new QGraphicsOpacityEffect(this)),
      m_rightFade(new QGraphicsOpacityEffect(this))
{
    leftLb->setText(L(QStringLiteral("灯光颜色同步")));
    leftLb->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    leftLb->setStyleSheet(QStringLiteral("color: #FFFFFF; font-size: 16px; background: transparent;"));
    m_leftFade->setOpacity(1);
    m_rightFade->setOpacity(1);
    leftImgView->setGraphicsEffect(m_leftFade);
    rightImgView->setGraphicsEffect(m_rightFade);
    // The children would otherwise take the mouse events, and this view works out the side from
    // its own coordinates.
    for (KImageView *v : {leftImgView, rightImgView})
        v->setAttribute(Qt::WA_TransparentForMouseEvents);
    leftLb->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Needed to follow the pointer from one half to the other with no button held.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(leftLb->text());
    setImage(true, 0, false);
    setImage(false, 0, false);
}

// The left picture is the left-to-right one: (true, 1) gives "LtoR_Selection". A state outside 0
// to 2 is clamped, which keeps the array index in bounds.
QString LightColorSyncView::imageName(bool isLeft, int state)
{
    static const char *const names[2][3] = {{"RtoL_Normal", "RtoL_Selection", "RtoL_Enter"},
                                            {"LtoR_Normal", "LtoR_Selection", "LtoR_Enter"}};
    return QString::fromLatin1(names[isLeft ? 1 : 0][std::clamp(state, 0, 2)]);
}

int LightColorSyncView::stateOf(bool isLeft) const
{
    if (isLeft ? isLeftSelected : isRightSelected)
        return 1;
    return (isLeft ? isMouseInLeft : isMouseInRight) ? 2 : 0;
}

void LightColorSyncView::resizeEvent(QResizeEvent *)
{
    leftLb->setGeometry(0, 0, width(), 20);
    leftImgView->setGeometry(0, 30, 80, 30);
    rightImgView->setGeometry(width() - 80, 30, 80, 30);
}

void LightColorSyncView::refreshImages()
{
    setImage(true, stateOf(true), true);
    setImage(false, stateOf(false), true);
}

// `task` refers to the side's member, so the new id is kept for the next call to cancel. The image
// name is fixed at the request, not when the fade ends.
void LightColorSyncView::setImage(bool isLeft, int state, bool animated)
{
    KImageView *view = isLeft ? leftImgView : rightImgView;
    QGraphicsOpacityEffect *fade = isLeft ? m_leftFade : m_rightFade;
    quint64 &task = isLeft ? m_leftTask : m_rightTask;
    const QString name = imageName(isLeft, state);
    Scheduler *s = Scheduler::instance();
    // Needed without animation as well: a swap still pending would later put the older image back.
    s->cancel(task);
    if (!animated) {
        view->setImageName(name);
        fade->setOpacity(1);
        return;
    }
    // Half opacity holds until the task swaps the image and restores full opacity in one step.
    fade->setOpacity(0.5);
    task = s->schedule(fadeMs, [view = QPointer(view), fade = QPointer(fade), name] {
        if (view)
            view->setImageName(name);
        if (fade)
            fade->setOpacity(1);
    }, this);
}

// The split goes by x alone, title row included: at width 200, 99 is left and 100 is right.
void LightColorSyncView::updateHover(double x)
{
    const bool left = x < width() / 2.0;
    // Must be read before the flags are overwritten. It is true while the pointer stays in one
    // half; skipping the refresh then keeps a stream of move events from restarting the fade.
    const bool already = left ? (isMouseInLeft && !isMouseInRight) : (isMouseInRight && !isMouseInLeft);
    isMouseInLeft = left;
    isMouseInRight = !left;
    if (!already)
        refreshImages();
}

void LightColorSyncView::enterEvent(QEnterEvent *event) { updateHover(event->position().x()); }
void LightColorSyncView::mouseMoveEvent(QMouseEvent *event) { updateHover(event->position().x()); }

void LightColorSyncView::leaveEvent(QEvent *)
{
    isMouseInLeft = false;
    isMouseInRight = false;
    refreshImages();
}

// Leaves the redraw to the callers, which run refreshImages after the callback has returned, so
// flags changed in the callback are the ones drawn.
void LightColorSyncView::choose(bool left)
{
    isLeftSelected = left;
    isRightSelected = !left;
    m_focusSide = left ? 0 : 1;
    if (selectionChangedCallback)
        selectionChangedCallback(left ? 0 : 1);
}

void LightColorSyncView::mousePressEvent(QMouseEvent *event)
{
    const QPointF p = event->position();
    // The pictures lie in the lower half; the title row chooses nothing.
    if (p.y() >= height() / 2.0)
        choose(p.x() < width() / 2.0);
    refreshImages();
}

void LightColorSyncView::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
        m_focusSide = event->key() == Qt::Key_Left ? 0 : 1;
        // The mark is painted by this widget itself, so a repaint is enough and no picture fades.
        update();
        return;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        choose(m_focusSide == 0);
        refreshImages();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void LightColorSyncView::paintEvent(QPaintEvent *)
{
    // QWidget repaints itself when focus comes or goes, which shows or removes the mark.
    if (!hasFocus())
        return;
    QPainter p(this);
    p.setPen(QPen(QColor(0x80, 0xD5, 0xFF), 1, Qt::DashLine));
    const QRect r = (m_focusSide == 0 ? leftImgView : rightImgView)->geometry().adjusted(-2, -2, 1, 1);
    p.drawRect(r);
}
