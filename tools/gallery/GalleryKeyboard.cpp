// Gallery section of the keyboard pages' controls: the three tab bars, the
// segmented sliders and the Pavlin left panel in its three modes.
#include "Gallery.h"

#include "keyboard/views/KeyboardLeftPanel.h"
#include "keyboard/views/KeyboardTabBar.h"
#include "keyboard/views/SegmentedSlider.h"

#include <QCoreApplication>
#include <QEnterEvent>

namespace {

SegmentedSlider *slider(SegmentedSliderCell cell, int max, int value)
{
    auto *s = new SegmentedSlider(cell);
    // Steps count from 1, not 0, so a ten-step slider at 1 stands at its lowest step and at 10 on
    // its highest.
    s->setRange(1, max);
    s->setIntegerValue(value);
    return s;
}

QWidget *lightTabs()
{
    auto *row = new QWidget;
    const QStringList names = {QStringLiteral("Per key"), QStringLiteral("Effects"), QStringLiteral("Hovered")};
    for (int i = 0; i < names.size(); ++i) {
        auto *tab = new LightBtnView(row);
        tab->setName(names[i]);
        tab->setSelec(i == 0);
        // The row has no layout, so the tabs stay where they are put: 100 apart and 90 wide, the
        // last one ending at 290 inside the 300 wide cell.
        tab->setGeometry(i * 100, 0, 90, 40);
        if (i == 2) {
            // No pointer is needed for the hovered look: sendEvent delivers at once, so the event
            // may live on the stack.
            QEnterEvent e(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
            QCoreApplication::sendEvent(tab, &e);
        }
    }
    return row;
}

KeyboardLeftPanel *leftPanel(FunctionType type)
{
    auto *panel = new KeyboardLeftPanel(nullptr);
    panel->functionType = type;
    // functionType is a bare field, so the panel is told to reload after it changes; the key is
    // assigned only after that, and only in key mode.
    panel->reloadForFunctionType();
    if (type == FunctionType::key)
        panel->showKeyAssignment(KeyConfig::k_A);
    return panel;
}

// Only the registration happens at program start. The lambda runs when the section is built, by
// which time the QApplication that widgets require must exist.
GallerySection keyboard(QStringLiteral("Keyboard: tab bars, sliders and left panel"), [] {
    auto *page = new GalleryPage(3);
    page->add(QStringLiteral("Pavlin tab bar"), KeyboardTabBar::makePavlinTabBar(), QSize(400, 86));
    page->add(QStringLiteral("SNorrow tab bar"), KeyboardTabBar::makeSNorrowTabBar(), QSize(296, 86));
    page->add(QStringLiteral("Wendle tab bar"), KeyboardTabBar::makeWendleTabBar(), QSize(88, 86));
    page->add(QStringLiteral("Light text tabs (chosen, plain, hovered)"), lightTabs(), QSize(300, 40));
    page->add(QStringLiteral("Five-step slider at 3"), slider(SegmentedSliderCell::fiveStep(), 5, 3), QSize(260, 45));
    page->add(QStringLiteral("Ten-step slider at 10"), slider(SegmentedSliderCell::tenStep(), 10, 10), QSize(260, 45));
    page->add(QStringLiteral("Ten-step slider at 1"), slider(SegmentedSliderCell::tenStep(), 10, 1), QSize(260, 45));
    page->add(QStringLiteral("Left panel: key A"), leftPanel(FunctionType::key), QSize(260, 220));
    page->add(QStringLiteral("Left panel: macros"), leftPanel(FunctionType::macro), QSize(260, 440));
    page->add(QStringLiteral("Left panel: volume"), leftPanel(FunctionType::volume), QSize(260, 120));
    return page;
});

} // namespace
