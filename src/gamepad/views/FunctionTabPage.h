#pragma once

#include "gamepad/KSaveGamepadData.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>
#include <functional>

// One tab page of a controller's function page (mapping, sticks, triggers,
// vibration, macros, ...). The function page creates its tab pages once,
// keeps them for its own life and only swaps which one is shown; a tab
// page reads and writes the controller itself, from the profile being
// edited (KSaveGamepadData's current configuration, and KSaveKeyData's
// isNeedSync for whether changes reach the controller's slot).
class FunctionTabPage : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;

    // The page has put this tab on screen / taken it off.
    virtual void tabShown() {}
    virtual void tabHidden() {}
    // Shows the current profile again (after it changed under the tab).
    virtual void refreshFromModel() {}
    // The page is left: a change the tab still holds back (a range waiting
    // for the sliders to rest) goes out now.
    virtual void flushPending() {}
    // Whether the function page keeps polling the controller's live input
    // while this tab is shown.
    virtual bool wantsInputPoll() const { return true; }
};

// The tab pages the families offer, by family name (e.g. "lunden") and tab
// type. A family registers each of its tab pages from its own folder; a
// function page asks for the tab pages of its family and shows a plain
// stand-in for a tab nobody registered.
namespace FunctionTabPages {

using Factory = std::function<FunctionTabPage *(QWidget *parent)>;

// Registers (or replaces) the factory of `family`'s tab `type`; returns
// true so that it can initialise a static flag.
bool registerTab(const QString &family, FunctionType type, Factory factory);
// A new tab page, or null when the family has none of that type.
FunctionTabPage *make(const QString &family, FunctionType type, QWidget *parent);
bool has(const QString &family, FunctionType type);
// Every registered (family, tab), sorted by family then tab.
QList<QPair<QString, FunctionType>> registered();
// A plain page with the tab's title, for a tab nobody registered
// ("standInTab_<type>").
FunctionTabPage *standIn(FunctionType type, QWidget *parent);
// The family's tab page of `type`, or a stand-in; either way a hidden
// child of `parent`.
FunctionTabPage *makeOrStandIn(const QString &family, FunctionType type, QWidget *parent);
// `page` (a stand-in when null) made a hidden child of `parent`.
FunctionTabPage *adopt(FunctionTabPage *page, FunctionType type, QWidget *parent);

} // namespace FunctionTabPages
