#pragma once

#include "gamepad/views/FunctionTopView.h"

// The tab bars of the keyboard function pages, made of the shared tab bar
// (88 x 86 tabs, 16 apart, the first selected, a click on any tab -- also
// the selected one -- reported through selecHandle).
namespace KeyboardTabBar {

// Pavlin keyboard pages: key mapping, macros, volume keys, lighting.
QList<FunctionType> pavlinTabs();
// SNorrow, Trevel and Tamsk keyboard pages: key mapping, macros, lighting.
QList<FunctionType> snorrowTabs();
// Wendle adapter's save-file page: one tab.
QList<FunctionType> wendleTabs();

FunctionTopView *makePavlinTabBar(QWidget *parent = nullptr);
FunctionTopView *makeSNorrowTabBar(QWidget *parent = nullptr);
FunctionTopView *makeWendleTabBar(QWidget *parent = nullptr);

} // namespace KeyboardTabBar
