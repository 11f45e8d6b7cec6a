#pragma once

#include "keyboard/views/KeyPanelRules.h"
#include "kit/KSelectButtons.h"
#include "kit/KTextButtons.h"
#include "kit/PopTableView.h"
#include "kit/SelectTableView.h"
#include "macro/MacroTableView.h"

#include <QPointer>

// How a keyboard left panel's controls are wired, for the panels that keep
// them in the members titleLb, createBtn, firstBtn, secondBtn, sureBtn,
// cancleBtn, selectTb and popTb.
namespace KeyPanelRules {

// Sets up the controls (setUpControls) and hides the two pop-up lists; the
// selectors open the category and entry lists, Save and Cancel call
// saveKeyAssignment and cancelKeyAssignment, a row picked from the list
// goes to `pick` and a click on a row of `macroList` to `macroClick`
// (name area, row, the list's scroll offset). The closures hold the panel
// weakly.
template <typename Panel>
void wireControls(Panel *panel, MacroTableView *macroList, void (Panel::*openCategories)(),
                  void (Panel::*openEntries)(), void (Panel::*pick)(int),
                  void (Panel::*macroClick)(bool, int, double))
{
    setUpControls(panel->firstBtn, panel->secondBtn, panel->sureBtn, panel->cancleBtn, panel->createBtn);
    panel->selectTb->hide();
    panel->popTb->hide();
    QObject::connect(panel->firstBtn, &BaseButton::clicked, panel, openCategories);
    QObject::connect(panel->secondBtn, &BaseButton::clicked, panel, openEntries);
    QObject::connect(panel->sureBtn, &BaseButton::clicked, panel, &Panel::saveKeyAssignment);
    QObject::connect(panel->cancleBtn, &BaseButton::clicked, panel, &Panel::cancelKeyAssignment);
    QPointer<Panel> self(panel);
    panel->selectTb->clickHandle = [self, pick](int row) {
        if (self)
            (self.data()->*pick)(row);
    };
    macroList->clickHandle = [self, macroClick](bool nameArea, int row, QPointF, float offset) {
        if (self)
            (self.data()->*macroClick)(nameArea, row, offset);
    };
}

} // namespace KeyPanelRules
