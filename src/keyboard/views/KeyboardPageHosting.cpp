#include "keyboard/views/KeyboardPageHosting.h"

#include "gamepad/views/ProfilePageHelpers.h"

#include <QWidget>

namespace KeyboardPageHosting {

void takeOff(QWidget *page, QWidget *view)
{
    if (view->parent() != page)
        return;
    view->hide();
    view->setParent(nullptr);
}

void setContentHidden(QWidget *page, bool hidden, QWidget *tabs, QWidget *back)
{
    ProfilePage::setSubviewsHidden(page, hidden);
    tabs->show();
    back->show();
}

} // namespace KeyboardPageHosting
