/*
 * Lays out a fixed row of picture buttons and keeps the selection in the buttons themselves, with
 * no separate index beside them. A click runs selectTab(), which ends in selecHandle;
 * showSelected() sets the same marks without the callback, so an owner can call it from its own
 * handler without a loop. Each button carries its FunctionType as an int, cast back where it is
 * read.
 */
#include "models/mouse/MouseFunctionTopView.h"

#include "kit/FunctionBtnView.h"

#include <QFontMetrics>
#include <QLabel>

QList<FunctionType> mouseFunctionTabs()
{
    return {FunctionType::mouseKey, FunctionType::mouseInsensitive, FunctionType::mouseProperty,
            FunctionType::mouseMacro};
}

MouseFunctionTopView::MouseFunctionTopView(const QList<FunctionType> &tabs, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("MouseFunctionTopView"));
    for (FunctionType t : tabs) {
        auto *tab = new FunctionBtnView(this);
        tab->type = int(t);
        const FunctionDisplayInfo info = functionDisplayInfo(t);
        tab->normalImg = info.normalImage;
        tab->selecImg = info.selectedImage;
        tab->setSelec(t == FunctionType::mouseKey);
        tab->setFixedSize(tabWidth, tabHeight);
        // This tab is not in btnArr yet, so the size is its index: the third one lands at 2 * (98
        // + 16) = 228.
        tab->move(int(btnArr.size()) * (tabWidth + tabSpacing), 0);
        connect(tab, &FunctionBtnView::pressed, this, [this](FunctionBtnView *b, int) { selectTab(b); });
        if (!btnArr.isEmpty())
            setTabOrder(btnArr.last(), tab);
        btnArr << tab;
    }
    refreshUI();
    resize(sizeHint());
}

QSize MouseFunctionTopView::sizeHint() const
{
    const int n = int(btnArr.size());
    return {n > 0 ? n * tabWidth + (n - 1) * tabSpacing : 0, tabHeight};
}

void MouseFunctionTopView::refreshUI()
{
    for (FunctionBtnView *tab : btnArr) {
        tab->setName(functionDisplayInfo(FunctionType(tab->type)).title);
        tab->setAccessibleName(tab->name());
        // A title wider than the tab takes a smaller font.
        QFont f = tab->textField->font();
        // Starting at 16 again lets a title grow back when a language change shortens it; 10 is
        // the floor even if the text still passes 94 pixels.
        f.setPixelSize(16);
        while (f.pixelSize() > 10 && QFontMetrics(f).horizontalAdvance(tab->name()) > tabWidth - 4)
            f.setPixelSize(f.pixelSize() - 1);
        tab->textField->setFont(f);
    }
}

void MouseFunctionTopView::selectTab(FunctionBtnView *tab)
{
    if (!btnArr.contains(tab))
        return;
    for (FunctionBtnView *b : btnArr)
        b->setSelec(false);
    tab->setSelec(true);
    if (selecHandle)
        selecHandle(FunctionType(tab->type));
}

void MouseFunctionTopView::showSelected(FunctionType type)
{
    for (FunctionBtnView *b : btnArr)
        b->setSelec(b->type == int(type));
}

FunctionType MouseFunctionTopView::selectedType() const
{
    for (FunctionBtnView *b : btnArr)
        if (b->isSelec())
            return FunctionType(b->type);
    // Reached when no tab is marked, for example after showSelected() with a type the bar lacks.
    return FunctionType::mouseKey;
}
