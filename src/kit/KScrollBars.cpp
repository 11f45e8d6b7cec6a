/*
 * Gives scroll bars one shared look through a style sheet; the area overload and makeArea() both
 * end in the single-bar overload, which ignores a null bar.
 */
#include "kit/KScrollBars.h"

#include <QAbstractScrollArea>
#include <QScrollArea>
#include <QScrollBar>
#include <QString>

QString KScrollBars::styleSheet()
{
    // The 2px margin leaves 8 of the 12px for the handle, so a radius of 4 rounds its ends fully.
    // The minimum length keeps the handle from shrinking further on very long pages.
    return QStringLiteral(
        "QScrollBar:vertical { background: #1C1D21; width: 12px; margin: 0; }"
        "QScrollBar::handle:vertical { background: #5A5A5A; border-radius: 4px; min-height: 32px; margin: 2px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }"
        "QScrollBar:horizontal { background: #1C1D21; height: 12px; margin: 0; }"
        "QScrollBar::handle:horizontal { background: #5A5A5A; border-radius: 4px; min-width: 32px; margin: 2px; }"
        "QScrollBar::add-line:horizontal, QScrollBar::sub-line:horizontal { width: 0; }"
        "QScrollBar::add-page:horizontal, QScrollBar::sub-page:horizontal { background: none; }");
}

void KScrollBars::style(QScrollBar *bar)
{
    if (bar)
        bar->setStyleSheet(styleSheet());
}

void KScrollBars::style(QAbstractScrollArea *area)
{
    if (!area)
        return;
    // Set on the bars and not on the area, so the area's contents do not inherit the sheet.
    style(area->verticalScrollBar());
    style(area->horizontalScrollBar());
}

QScrollArea *KScrollBars::makeArea(QWidget *parent)
{
    auto *area = new QScrollArea(parent);
    style(area);
    return area;
}
