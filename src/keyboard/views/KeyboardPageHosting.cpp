#include "keyboard/views/KeyboardPageHosting.h"

#include "gamepad/views/ProfilePageHelpers.h"
#include "kit/ColorUtils.h"
#include "kit/KLayerView.h"
#include "platform/Localizer.h"

#include <QLabel>

namespace KeyboardPageHosting {

void takeOff(QWidget *page, QWidget *view)
{
    if (view->parent() != page)
        return;
    view->hide();
    view->setParent(nullptr);
}

void fitOnPage(QWidget *page, std::initializer_list<QWidget *> views)
{
    for (QWidget *view : views)
        if (view && view->parent() == page)
            view->setGeometry(page->rect());
}

void setContentHidden(QWidget *page, bool hidden, QWidget *tabs, QWidget *back)
{
    ProfilePage::setSubviewsHidden(page, hidden);
    tabs->show();
    back->show();
}

QLabel *makeTitleLabel(const QString &key, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    label->setStyleSheet(QStringLiteral("background: transparent;"));
    QFont f = label->font();
    f.setPixelSize(18);
    label->setFont(f);
    Kit::setTextColor(label, colorFromHexString(QStringLiteral("#FFFFFF")));
    label->setText(key.isEmpty() ? QString() : L(key));
    return label;
}

} // namespace KeyboardPageHosting
