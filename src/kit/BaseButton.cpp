#include "kit/BaseButton.h"

#include "kit/ColorUtils.h"

#include <QMouseEvent>
#include <QPointer>

BaseButton::BaseButton(QWidget *parent)
    : QWidget(parent)
    , button(new KLayerView(this, /*wantsLayer=*/false))
    , imageView(new KImageView(this))
    , textField(new QLabel(this))
    , leftImgView(new KImageView(this))
{
    button->hide();
    imageView->hide();
    textField->hide();
    textField->setAttribute(Qt::WA_TransparentForMouseEvents);
    leftImgView->hide();
}

void BaseButton::hoverEnter()
{
    button->setBackgroundColor(greyLevel(150));
}

void BaseButton::hoverLeave()
{
    button->setBackgroundColor(greyLevel(200));
}

void BaseButton::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    if (!clickGate())
        return;
    QPointer<BaseButton> self(this);
    if (clickHandle)
        clickHandle();
    if (self)
        emit clicked();
}

void BaseButton::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
}

void BaseButton::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second press of a double click is a press like any other.
    mousePressEvent(event);
}

void BaseButton::enterEvent(QEnterEvent *)
{
    hoverEnter();
}

void BaseButton::leaveEvent(QEvent *)
{
    hoverLeave();
}
