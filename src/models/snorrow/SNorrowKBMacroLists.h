#pragma once

#include "macro/CountTableView.h"
#include "macro/MacroTableView.h"

// The macro list of the SNorrow keyboard's left panel (also the Trevel
// keyboard's): the keyboard's macros (macro store kind SNorrowPavlinKb),
// those the selected key runs first and highlighted, every other in store
// order. Clicks reach clickHandle; the owner runs the macro operations and
// reloads the list.
class SNorrowKbMacroTableView : public MacroTableView
{
    Q_OBJECT
public:
    explicit SNorrowKbMacroTableView(QWidget *parent = nullptr);

    // Whether the selected key (an accessory key when quorlKeyInfo says so,
    // else the keyboard key of KData's realKeyCode) runs the macro: it must
    // be on the keyboard, and the key's binding must be a macro binding to
    // its slot.
    static bool isBoundToSelectedKey(const MacroDataModel &macro);
    // The stored keyboard macros (of `kind`) in the list's order: those the
    // selected key runs first, every other in store order.
    static QList<MacroDataModel> sortedMacros();
    static QList<MacroDataModel> sortedMacros(MacroDeviceType kind);

    // Loads the macros of `deviceType`, shows them and lets the key picture
    // redraw its assignments.
    void reloadMacros(MacroDeviceType deviceType = MacroDeviceType::SNorrowPavlinKb);
};

// The drop-down choice list of the SNorrow macro editor (execution mode,
// repeat mode): one 40-point row per text of `datas`, on "#333333"; the
// clicked row reaches clickHandle.
class SNorrowCustomMacroTableView : public CountTableView
{
    Q_OBJECT
public:
    using CountTableView::CountTableView;
};
