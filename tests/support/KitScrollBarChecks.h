#pragma once

// Whether the scroll bars a page shows are the kit's (KScrollBars): the
// kit's sheet on the bar or on a widget around it, and, for a bar on
// screen, its dark track in a grab of it.

#include "kit/KScrollBars.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QImage>
#include <QScrollBar>
#include <QString>
#include <QStringList>
#include <QWidget>

// Where a widget lies in the tree ("QScrollArea#name < Page"), for the
// failure lines.
inline QString kitBarPlace(const QWidget *w)
{
    QStringList parts;
    for (const QWidget *p = w; p && parts.size() < 6; p = p->parentWidget()) {
        QString part = QString::fromLatin1(p->metaObject()->className());
        if (!p->objectName().isEmpty())
            part += u'#' + p->objectName();
        parts << part;
    }
    return parts.join(QStringLiteral(" < "));
}

// The scroll bars under `root` (a bar its area never shows aside) that are
// not the kit's, one line each.
inline QStringList barsNotTheKits(const QWidget *root)
{
    QStringList out;
    const QString kit = KScrollBars::styleSheet();
    for (QScrollBar *bar : root->findChildren<QScrollBar *>()) {
        const QWidget *container = bar->parentWidget();
        if (const auto *area = qobject_cast<const QAbstractScrollArea *>(container ? container->parentWidget() : nullptr)) {
            const Qt::ScrollBarPolicy policy = bar == area->verticalScrollBar() ? area->verticalScrollBarPolicy()
                                              : bar == area->horizontalScrollBar() ? area->horizontalScrollBarPolicy()
                                                                                    : Qt::ScrollBarAsNeeded;
            if (policy == Qt::ScrollBarAlwaysOff)
                continue;
        }
        bool sheet = false;
        for (const QWidget *w = bar; w && !sheet; w = w->parentWidget())
            sheet = w->styleSheet().contains(kit);
        if (!sheet) {
            out << kitBarPlace(bar) + QStringLiteral(": not the kit's bar");
            continue;
        }
        if (!bar->isVisible() || bar->width() <= 0 || bar->height() <= 0)
            continue;
        // Drawn: the kit's track covers at least the margins beside and
        // around the handle.
        const QImage shot = bar->grab().toImage();
        const QRgb track = QColor(0x1C, 0x1D, 0x21).rgb();
        qsizetype tracked = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                tracked += (shot.pixel(x, y) | 0xFF000000) == track;
        if (tracked * 4 < qsizetype(shot.width()) * shot.height())
            out << kitBarPlace(bar) + QStringLiteral(": drawn without the kit's dark track");
    }
    return out;
}
