/*
 * Replaces the two tool bar extension icons with chevrons painted in code and passes other
 * standard icons to the base style. install() puts the style in place; standardIcon() then returns
 * a QIcon holding an ExtensionIconEngine, which draws nothing until the icon is painted or a
 * pixmap is asked for.
 */
#include "app/ShellStyle.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>

namespace {

// Two chevrons pointing along the bar ("more items"), drawn at the size
// and scale asked for.
class ExtensionIconEngine : public QIconEngine
{
public:
    explicit ExtensionIconEngine(Qt::Orientation orientation) : m_orientation(orientation) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        // The palette is read at each paint, so the icon follows a later change of colours.
        const QPalette palette = QApplication::palette();
        const QColor colour = palette.color(mode == QIcon::Disabled ? QPalette::Disabled : QPalette::Active,
                                            QPalette::ButtonText);
        const qreal side = qMin(rect.width(), rect.height());
        const QRectF box(rect.center().x() - side / 2.0 + 0.5, rect.center().y() - side / 2.0 + 0.5, side, side);
        QPainterPath path;
        for (int i = 0; i < 2; ++i) {
            // With a side of 20 the chevrons start 4.4 and 10.4 from the left edge of the box, and
            // their tips lie 5 further right.
            const qreal x = box.left() + side * (0.22 + 0.3 * i);
            path.moveTo(x, box.top() + side * 0.25);
            path.lineTo(x + side * 0.25, box.center().y());
            path.lineTo(x, box.bottom() - side * 0.25);
        }
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // The path points right; a quarter turn about the centre of the box makes it point down.
        if (m_orientation == Qt::Vertical) {
            painter->translate(box.center());
            painter->rotate(90);
            painter->translate(-box.center());
        }
        painter->setPen(QPen(colour, qMax<qreal>(1.0, side / 10.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(path);
        painter->restore();
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pm(size);
        // A new pixmap has undefined contents, so it must be cleared before the strokes are drawn.
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        paint(&p, QRect(QPoint(0, 0), size), mode, state);
        return pm;
    }

    QIconEngine *clone() const override { return new ExtensionIconEngine(m_orientation); }

private:
    Qt::Orientation m_orientation;
};

} // namespace

ShellStyle::ShellStyle(const QString &baseStyle) : QProxyStyle(baseStyle) {}

QIcon ShellStyle::standardIcon(StandardPixmap icon, const QStyleOption *option, const QWidget *widget) const
{
    switch (icon) {
    case SP_ToolBarHorizontalExtensionButton:
        // The QIcon takes ownership of the engine.
        return QIcon(new ExtensionIconEngine(Qt::Horizontal));
    case SP_ToolBarVerticalExtensionButton:
        return QIcon(new ExtensionIconEngine(Qt::Vertical));
    default:
        return QProxyStyle::standardIcon(icon, option, widget);
    }
}

void ShellStyle::install()
{
    if (qobject_cast<ShellStyle *>(QApplication::style()))
        return;
    // The current style is passed by name because setStyle() may delete the old style object; the
    // proxy creates a base of its own from the name.
    QApplication::setStyle(new ShellStyle(QApplication::style()->name()));
}
