#include "update/views/UpdateActionButton.h"

#include "kit/KLayerView.h"

UpdateActionButton::UpdateActionButton(QWidget *parent) : KTitleButton(parent)
{
    paintFill(fill());
}

void UpdateActionButton::setWorking(bool on)
{
    setIsEnabled(on);
    if (on)
        paintFill(underMouse() ? hoverFill() : fill());
}

void UpdateActionButton::hoverEnter()
{
    if (enabledFlag())
        paintFill(hoverFill());
}

void UpdateActionButton::hoverLeave()
{
    if (enabledFlag())
        paintFill(fill());
}

void UpdateActionButton::paintFill(const QColor &colour)
{
    deleteButton->setBackgroundColor(colour);
    Kit::setTextColor(textField, titleColour());
}
