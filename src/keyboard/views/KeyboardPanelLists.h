#pragma once

#include <QList>
#include <QRect>

#include <functional>

class PopTableView;
class QEvent;
class QObject;
class QWidget;

// The pop-up lists of the keyboard left panels and the controls around
// them, shared by the Pavlin and Trevel panels.
namespace KeyboardPanelLists {

// Places `sure` and `cancel` 25 high, 20 under `under` (the value
// selector, or the category selector while the value one is hidden): save
// ends 10 left of its centre, cancel starts 10 right of it.
void placeConfirmButtons(QWidget *sure, QWidget *cancel, const QRect &under);

// The closing rule of the open lists (`lists`, null entries skipped): Esc
// while one is shown hides them all and is taken (true); a press or a wheel
// turn outside every shown list hides them all and goes on (false).
bool closeListsOn(QObject *watched, QEvent *event, const QList<QWidget *> &lists);

// The row menu of a macro list: "移除" (bound) or "启用", "重命名", "复制",
// "删除", 120 x 120 in `list`'s window, 5 right of the list, level with row
// `row` (rows `rowPitch` apart, the list scrolled by `scrollOffset`). A
// chosen entry reaches `chosen` (0 to 3), then the menu hides.
void showMacroMenu(PopTableView *menu, QWidget *list, int row, double scrollOffset, int rowPitch, bool bound,
                   std::function<void(int)> chosen);

} // namespace KeyboardPanelLists
