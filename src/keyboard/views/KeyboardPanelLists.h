#pragma once

#include "macro/MacroDataModel.h"

#include <QList>
#include <QRect>
#include <QString>

#include <functional>
#include <optional>

class KSelectButton;
class KTitleButton;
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

// A selector's text, with the pull-down arrow while it can be clicked.
void setSelectorText(KSelectButton *selector, const QString &text, bool clickable);
// The key face's first look: "请选择" on both selectors, "保存" and "取消"
// (16 pt titles, corner radius 12, 15 pt labels).
void styleKeyFace(KSelectButton *first, KSelectButton *second, KTitleButton *sure, KTitleButton *cancel);

// Stores `copy` under its name followed by the localised "副本" in the
// store of `kind`; nothing is stored and the message key is returned when
// that name has 16 or more characters ("文件名过长") or is taken
// ("已经存在").
std::optional<QString> storeCopy(MacroDataModel copy, MacroDeviceType kind);

} // namespace KeyboardPanelLists
