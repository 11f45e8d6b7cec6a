#include "keyboard/views/KeyboardTabBar.h"

namespace KeyboardTabBar {

QList<FunctionType> pavlinTabs()
{
    return {FunctionType::key, FunctionType::macro, FunctionType::volume, FunctionType::light};
}

QList<FunctionType> snorrowTabs() { return {FunctionType::key, FunctionType::macro, FunctionType::light}; }

QList<FunctionType> wendleTabs() { return {FunctionType::FileManager}; }

FunctionTopView *makePavlinTabBar(QWidget *parent) { return new FunctionTopView(pavlinTabs(), parent); }

FunctionTopView *makeSNorrowTabBar(QWidget *parent) { return new FunctionTopView(snorrowTabs(), parent); }

FunctionTopView *makeWendleTabBar(QWidget *parent) { return new FunctionTopView(wendleTabs(), parent); }

} // namespace KeyboardTabBar
