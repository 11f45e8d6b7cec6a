/*
 * Builds one button for each entry of m_tabs, in the same order, so an index into one list fits
 * the other. A press arrives at tabPressed(), which moves the mark and then reports the type,
 * while select() only moves the mark. The selection is stored in the buttons themselves, and
 * selected() reads it back from them.
 */
#include "gamepad/views/FunctionTopView.h"

#include "kit/FunctionBtnView.h"

#include <QResizeEvent>

#include <algorithm>

FunctionTopView::FunctionTopView(const QList<FunctionType> &tabs, QWidget *parent) : QWidget(parent), m_tabs(tabs)
{
    setObjectName(QStringLiteral("functionTopView"));
    for (int i = 0; i < m_tabs.size(); ++i) {
        auto *b = new FunctionBtnView(this);
        b->type = int(m_tabs[i]);
        b->setObjectName(QStringLiteral("functionTab_%1").arg(int(m_tabs[i])));
        const FunctionDisplayInfo info = functionDisplayInfo(m_tabs[i]);
        b->setName(info.title);
        b->normalImg = info.normalImage;
        b->selecImg = info.selectedImage;
        b->setSelec(i == 0);
        connect(b, &FunctionBtnView::pressed, this, [this](FunctionBtnView *pressed, int) { tabPressed(pressed); });
        btnArr.append(b);
    }
    layoutButtons();
}

void FunctionTopView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutButtons();
}

void FunctionTopView::layoutButtons()
{
    const int n = int(btnArr.size());
    // n > 1 also keeps the divisor n - 1 below from being zero. A bar that has no width yet gets
    // the normal positions.
    const bool closeGaps = n > 1 && width() > 0 && width() < contentWidth();
    for (int i = 0; i < n; ++i) {
        // Multiplying before dividing puts the last button exactly at width() - tabWidth. Five
        // tabs 88 wide and 16 apart take 504; in a bar 440 wide they go to 0, 88, 176, 264 and
        // 352, the last one ending at 440. In a bar narrower than one tab, max() puts them all at
        // 0.
        const QPoint at = closeGaps ? QPoint(i * std::max(0, width() - FunctionBtnView::tabWidth) / (n - 1), 0)
                                    : FunctionBtnView::positionOf(i);
        btnArr[i]->setGeometry(QRect(at, QSize(FunctionBtnView::tabWidth, FunctionBtnView::tabHeight)));
    }
}

QList<FunctionType> FunctionTopView::gamepadTabs(GamepadMode platform)
{
    using F = FunctionType;
    QList<F> tabs{F::lundenMapping, F::lundenMacro, F::lundenJoy, F::lundenTrigger};
    if (platform != GamepadMode::dinputMode)
        tabs.append(F::lundenVibration);
    return tabs;
}

int FunctionTopView::contentWidth() const
{
    if (m_tabs.isEmpty())
        return 0;
    return FunctionBtnView::positionOf(int(m_tabs.size()) - 1).x() + FunctionBtnView::tabWidth;
}

FunctionBtnView *FunctionTopView::button(FunctionType type) const
{
    const qsizetype i = m_tabs.indexOf(type);
    return i < 0 ? nullptr : btnArr.at(i);
}

void FunctionTopView::select(FunctionType type)
{
    // A type the bar does not have clears every mark, and selected() then falls back to the first
    // tab.
    for (FunctionBtnView *b : btnArr)
        b->setSelec(b->type == int(type));
}

FunctionType FunctionTopView::selected() const
{
    for (FunctionBtnView *b : btnArr)
        if (b->isSelec())
            return FunctionType(b->type);
    return m_tabs.isEmpty() ? FunctionType::key : m_tabs.first();
}

void FunctionTopView::retranslate()
{
    for (FunctionBtnView *b : btnArr)
        b->setName(functionDisplayInfo(FunctionType(b->type)).title);
}

void FunctionTopView::tabPressed(FunctionBtnView *pressed)
{
    // The marks change before the report, so selecHandle already finds the new tab in selected().
    for (FunctionBtnView *b : btnArr)
        b->setSelec(false);
    pressed->setSelec(true);
    if (selecHandle)
        selecHandle(FunctionType(pressed->type));
}
