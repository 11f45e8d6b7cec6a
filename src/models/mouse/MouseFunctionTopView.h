#pragma once

// The picture tabs across the top of a mouse's function page: one
// FunctionBtnView per tab, 98 x 86, 16 apart from the left, the first one
// selected. A click selects the clicked tab, clears the others and reports
// its FunctionType through `selecHandle` (also when it was selected
// already); the bar never reports on its own.
//
// A mouse declares its tabs: the Pavlin Mirel's are mouseFunctionTabs()
// (mapping, sensitivity, performance, macros); a mouse without the macro
// tab passes the first three:
//
//     auto *bar = new MouseFunctionTopView(mouseFunctionTabs().mid(0, 3), page);
//
// Titles and pictures come from functionDisplayInfo(); refreshUI()
// relabels the tabs in the current language.

#include "gamepad/KSaveGamepadData.h"

#include <QList>
#include <QWidget>

#include <functional>

class FunctionBtnView;

QList<FunctionType> mouseFunctionTabs();

class MouseFunctionTopView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int tabWidth = 98;
    static constexpr int tabHeight = 86;
    static constexpr int tabSpacing = 16;

    explicit MouseFunctionTopView(const QList<FunctionType> &tabs = mouseFunctionTabs(), QWidget *parent = nullptr);

    QList<FunctionBtnView *> btnArr;
    std::function<void(FunctionType)> selecHandle;

    // A tab's click: selects it and reports it.
    void selectTab(FunctionBtnView *tab);
    // Shows `type` selected without reporting it.
    void showSelected(FunctionType type);
    FunctionType selectedType() const;
    void refreshUI();

    QSize sizeHint() const override;
};
