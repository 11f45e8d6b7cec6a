#include "TextFit.h"

#include <QLabel>
#include <QTextDocument>
#include <QWidget>

#include <cmath>

QStringList overflowingLabels(QWidget *root)
{
    QStringList out;
    const QList<QLabel *> labels = root->findChildren<QLabel *>();
    for (QLabel *label : labels) {
        if (!label->isVisibleTo(root) || label->wordWrap() || label->text().isEmpty())
            continue;
        if (label->textFormat() == Qt::RichText
            || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text())))
            continue;
        // Only what shows inside the root counts (a label scrolled or
        // placed outside is not cut by its own box).
        const QRect onRoot(label->mapTo(root, QPoint(0, 0)), label->size());
        if (!root->rect().intersects(onRoot))
            continue;
        const QFontMetricsF fm(label->font());
        const int margins = 2 * label->margin() + std::max(0, label->indent());
        const qreal box = label->contentsRect().width() - margins;
        for (const QString &line : label->text().split(QLatin1Char('\n'))) {
            if (line.endsWith(QChar(0x2026)))
                continue;
            const qreal need = fm.horizontalAdvance(line);
            if (need > box + 1.0) {
                QString name = label->objectName();
                for (QWidget *w = label->parentWidget(); name.isEmpty() && w && w != root; w = w->parentWidget())
                    name = w->objectName().isEmpty() ? QString() : w->objectName() + QStringLiteral("/label");
                if (name.isEmpty())
                    name = QString::fromLatin1(label->parentWidget() ? label->parentWidget()->metaObject()->className()
                                                                     : "QLabel");
                out << QStringLiteral("%1 \"%2\" needs %3 px, has %4").arg(name, line).arg(std::ceil(need)).arg(box);
                break;
            }
        }
    }
    return out;
}
