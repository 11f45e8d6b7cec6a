/*
 * Implements a painted on/off switch whose clicks, keys and assignments from code all pass through
 * setOn and applyState. toggleSwitch marks the change as the user's and calls setOn; applyState
 * then moves the knob, queues actionTriggered if the mark is set, and clears the mark.
 * updateAppearance chooses between sliding and jumping, and keeps the knob's left edge in m_knobX,
 * which painting uses while the animation runs.
 */
#include "kit/SwitchView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVariantAnimation>

SwitchView::SwitchView(QWidget *parent) : QWidget(parent), m_animation(new QVariantAnimation(this))
{
    resize(14, 7);
    // Reached with Tab; Space and Enter flip it, as a click does.
    setFocusPolicy(Qt::StrongFocus);
    m_animation->setDuration(kAnimationMs);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_knobX = v.toDouble();
        update();
    });
    updateAppearance(false);
    m_isInitializing = false;
}

void SwitchView::setOn(bool on)
{
    // Set before applyState, since the knob's target is worked out from it.
    m_isOn = on;
    applyState();
}

void SwitchView::applyState()
{
    updateAppearance(true);
    if (!m_isInitializing && m_isUserInitiated) {
        // Queued so that handlers run outside the mouse or key event that caused the change; by
        // then the switch may be gone, hence the weak pointer.
        QPointer<SwitchView> self(this);
        QMetaObject::invokeMethod(
            this,
            [self] {
                if (self)
                    emit self->actionTriggered(self);
            },
            Qt::QueuedConnection);
    }
    // Cleared whether or not a report went out, so one mark covers one assignment.
    m_isUserInitiated = false;
}

void SwitchView::toggleSwitch()
{
    // Guards user toggles only: setOn still changes a disabled switch.
    if (!isEnabled())
        return;
    m_isUserInitiated = true;
    setOn(!m_isOn);
}

void SwitchView::setOnTintColor(const QColor &c) { m_onTint = c; update(); }
void SwitchView::setOffTintColor(const QColor &c) { m_offTint = c; update(); }
void SwitchView::setKnobColor(const QColor &c) { m_knobColor = c; update(); }

QRectF SwitchView::knobTargetRect() const
{
    const double h = height();
    // For a 45 by 20 switch the knob rests at x = 25 when on and at 0 when off.
    return {m_isOn ? width() - h : 0.0, 0.0, h, h};
}

QRectF SwitchView::knobRect() const
{
    // Between animations the knob rests where the state puts it.
    if (m_animation->state() != QAbstractAnimation::Running)
        return knobTargetRect();
    const double h = height();
    return {m_knobX, 0.0, h, h};
}

void SwitchView::updateAppearance(bool animated)
{
    const double target = knobTargetRect().x();
    // Stopping leaves m_knobX where the slide had got to, so a flip in mid-slide turns back from
    // there without a jump. A hidden switch goes straight to its target.
    m_animation->stop();
    if (animated && isVisible() && m_knobX != target) {
        m_animation->setStartValue(m_knobX);
        m_animation->setEndValue(target);
        m_animation->start();
    } else {
        m_knobX = target;
    }
    update();
}

void SwitchView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The target depends on the size, so a running slide is dropped and the knob put in place at
    // once.
    updateAppearance(false);
}

void SwitchView::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void SwitchView::mouseReleaseEvent(QMouseEvent *event)
{
    // Both press and release must be of the left button, and the release inside the switch, so
    // dragging off cancels the click.
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    if (click)
        toggleSwitch();
}

void SwitchView::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Holding the key down flips once; the repeats are still accepted so that they do not
        // reach the parent.
        if (!event->isAutoRepeat())
            toggleSwitch();
        event->accept();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void SwitchView::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    update();
}

void SwitchView::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    update();
}

void SwitchView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track = rect();
    const double radius = track.height() / 2.0;
    QColor trackCol = trackColor();
    if (!isEnabled())
        trackCol.setAlphaF(trackCol.alphaF() * 0.5f);
    p.setPen(Qt::NoPen);
    p.setBrush(trackCol);
    p.drawRoundedRect(track, radius, radius);
    // The inset of 1 leaves a rim of track around the knob.
    const QRectF knob = knobRect().adjusted(1, 1, -1, -1);
    p.setBrush(m_knobColor);
    p.drawEllipse(knob);
    // The keyboard focus mark, the same blue as the buttons'.
    if (hasFocus()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(0x40, 0xA0, 0xFF), 1.5));
        // Inset by half the pen width, so the whole stroke stays inside the widget.
        p.drawRoundedRect(track.adjusted(0.75, 0.75, -0.75, -0.75), radius, radius);
    }
}
