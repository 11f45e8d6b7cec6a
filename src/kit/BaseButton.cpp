#include "kit/BaseButton.h"

#include "kit/ColorUtils.h"
#include "kit/FocusRing.h"

#include <QKeyEvent>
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
    // Reached with Tab and Shift+Tab; Space and Enter press it.
    setFocusPolicy(Qt::StrongFocus);
    Kit::addFocusRing(this);
}

void BaseButton::click()
{
    if (!clickGate())
        return;
    QPointer<BaseButton> self(this);
    if (clickHandle)
        clickHandle();
    if (self)
        emit clicked();
}

void BaseButton::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (event->isAutoRepeat()) {
            event->accept();
            return;
        }
        event->accept();
        {
            Kit::KeyboardPress fromKeys;
            click();
        }
        return;
    default:
        // Arrows and Esc go on to the page.
        event->ignore();
        return;
    }
}

QString BaseButton::autoAccessibleName() const
{
    return textField->text();
}

bool BaseButton::event(QEvent *event)
{
    // Named for assistive technology after the label that stands for it, or
    // its title, unless named otherwise; refreshed as those texts change.
    if ((event->type() == QEvent::Show || event->type() == QEvent::FocusIn)
        && (accessibleName().isEmpty() || accessibleName() == m_autoName)) {
        QString name;
        if (QWidget *row = parentWidget()) {
            for (QLabel *label : row->findChildren<QLabel *>(Qt::FindDirectChildrenOnly))
                if (label->buddy() == this && !label->text().isEmpty())
                    name = label->text();
        }
        if (name.isEmpty())
            name = autoAccessibleName();
        if (!name.isEmpty()) {
            m_autoName = name;
            setAccessibleName(m_autoName);
        }
    }
    return QWidget::event(event);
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
    click();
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
