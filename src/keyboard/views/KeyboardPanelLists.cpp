#include "keyboard/views/KeyboardPanelLists.h"

#include "kit/PopTableView.h"
#include "platform/Localizer.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>

namespace KeyboardPanelLists {

void placeConfirmButtons(QWidget *sure, QWidget *cancel, const QRect &under)
{
    const int centre = under.center().x();
    const int top = under.bottom() + 1 + 20;
    sure->setGeometry(under.left(), top, qMax(0, centre - 10 - under.left()), 25);
    cancel->setGeometry(centre + 10, top, qMax(0, under.right() + 1 - centre - 10), 25);
}

bool closeListsOn(QObject *watched, QEvent *event, const QList<QWidget *> &lists)
{
    const auto shown = [](QWidget *w) { return w && w->isVisible(); };
    if (std::ranges::none_of(lists, shown))
        return false;
    const auto hideAll = [&] {
        for (QWidget *w : lists)
            if (w)
                w->hide();
    };
    const QEvent::Type t = event->type();
    if (t == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        hideAll();
        return true;
    }
    if ((t == QEvent::MouseButtonPress || t == QEvent::Wheel) && watched->isWidgetType()) {
        const QPointF global = t == QEvent::Wheel ? static_cast<QWheelEvent *>(event)->globalPosition()
                                                  : static_cast<QMouseEvent *>(event)->globalPosition();
        const auto inside = [&](QWidget *list) {
            return shown(list) && list->rect().contains(list->mapFromGlobal(global).toPoint());
        };
        if (std::ranges::none_of(lists, inside))
            hideAll();
    }
    return false;
}

void showMacroMenu(PopTableView *menu, QWidget *list, int row, double scrollOffset, int rowPitch, bool bound,
                   std::function<void(int)> chosen)
{
    QWidget *host = list->window();
    if (menu->parentWidget() != host)
        menu->setParent(host);
    menu->datas = {{L(bound ? QStringLiteral("移除") : QStringLiteral("启用")), QStringLiteral("JPPlat_Enter")},
                   {L(QStringLiteral("重命名")), QStringLiteral("Rename_Enter")},
                   {L(QStringLiteral("复制")), QStringLiteral("Copy_Enter")},
                   {L(QStringLiteral("删除")), QStringLiteral("DeleteConfig_Enter")}};
    const QPoint listTopRight = list->mapTo(host, QPoint(list->width(), 0));
    menu->setGeometry(listTopRight.x() + 5, listTopRight.y() + int(row * rowPitch - scrollOffset), 120, 120);
    QPointer<PopTableView> self(menu);
    menu->clickHandle = [self, chosen = std::move(chosen)](int action) {
        if (chosen)
            chosen(action);
        if (self)
            self->hide();
    };
    menu->show();
    menu->raise();
    menu->reloadData();
}

} // namespace KeyboardPanelLists
