#include "TextFit.h"

#include "platform/Localizer.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QLabel>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextDocument>
#include <QWidget>

#include <cmath>

namespace {

// The label's name, or the nearest named parent's, or its parent's class.
QString labelName(const QLabel *label, const QWidget *root)
{
    QString name = label->objectName();
    for (QWidget *w = label->parentWidget(); name.isEmpty() && w && w != root; w = w->parentWidget())
        name = w->objectName().isEmpty() ? QString() : w->objectName() + QStringLiteral("/label");
    if (name.isEmpty())
        name = QString::fromLatin1(label->parentWidget() ? label->parentWidget()->metaObject()->className() : "QLabel");
    return name;
}

} // namespace

QStringList overflowingLabels(QWidget *root)
{
    QStringList out;
    const QList<QLabel *> labels = root->findChildren<QLabel *>();
    for (QLabel *label : labels) {
        if (!label->isVisibleTo(root) || label->text().isEmpty())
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
        // A label that wraps breaks its lines between words (Chinese text
        // between any two characters): each word must fit.
        const QStringList lines = label->wordWrap()
                                      ? label->text().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)
                                      : label->text().split(QLatin1Char('\n'));
        for (const QString &line : lines) {
            if (line.endsWith(QChar(0x2026)) || (label->wordWrap() && Localizer::hasHanText(line)))
                continue;
            const qreal need = fm.horizontalAdvance(line);
            if (need > box + 1.0) {
                out << QStringLiteral("%1 \"%2\" needs %3 px, has %4").arg(labelName(label, root), line).arg(std::ceil(need)).arg(box);
                break;
            }
        }
    }
    return out;
}

namespace {

// The room `page` shows, in its own coordinates: its rectangle, reaching as
// far up and down as its tab scroll bar moves its content.
QRect scrolledRoom(QWidget *page)
{
    QRect box = page->rect();
    if (auto *bar = page->findChild<QScrollBar *>(QStringLiteral("tabScroll"), Qt::FindDirectChildrenOnly);
        bar && bar->isVisible()) {
        box.setTop(box.top() - bar->value());
        box.setBottom(box.bottom() + bar->maximum() - bar->value());
    }
    return box;
}

bool scrollsItsContent(QWidget *page)
{
    auto *bar = page->findChild<QScrollBar *>(QStringLiteral("tabScroll"), Qt::FindDirectChildrenOnly);
    return bar && bar->isVisible();
}

} // namespace

QStringList cutOffWidgets(QWidget *root)
{
    QStringList out;
    for (QWidget *w : root->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(root) || w->isWindow() || w->width() <= 0 || w->height() <= 0)
            continue;
        // Measured against the nearest page that scrolls it (or the root).
        QWidget *room = root;
        bool scrolled = false;
        for (QWidget *p = w->parentWidget(); p && p != root; p = p->parentWidget()) {
            if (qobject_cast<QAbstractScrollArea *>(p))
                scrolled = true;
            else if (room == root && scrollsItsContent(p))
                room = p;
        }
        if (scrolled)
            continue;
        const QRect box = scrolledRoom(room);
        const QRect r(w->mapTo(room, QPoint(0, 0)), w->size());
        if (!box.contains(r))
            out << QStringLiteral("%1 (%2) at %3,%4 %5x%6 outside %7x%8 of %9")
                       .arg(w->objectName(), QString::fromLatin1(w->metaObject()->className()))
                       .arg(r.x())
                       .arg(r.y())
                       .arg(r.width())
                       .arg(r.height())
                       .arg(box.width())
                       .arg(box.height())
                       .arg(room->objectName().isEmpty() ? QString::fromLatin1(room->metaObject()->className())
                                                         : room->objectName());
    }
    return out;
}

bool fitsIn(const QWidget *w, const QSize &room)
{
    const QSize least = w->minimumSize().expandedTo(w->minimumSizeHint());
    return least.width() <= room.width() && least.height() <= room.height();
}

QStringList chineseTexts(QWidget *root)
{
    QStringList out;
    auto note = [&](QWidget *w, const QString &text) {
        if (!w->isVisibleTo(root) || !Localizer::hasHanText(text))
            return;
        const QRect onRoot(w->mapTo(root, QPoint(0, 0)), w->size());
        if (!root->rect().intersects(onRoot))
            return;
        out << QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(w->metaObject()->className()), text);
    };
    for (QLabel *label : root->findChildren<QLabel *>())
        note(label, label->text());
    for (QAbstractButton *button : root->findChildren<QAbstractButton *>())
        note(button, button->text());
    return out;
}

QString offCentreContent(QWidget *page, QWidget *area, double slack)
{
    const QRect room = area->rect();
    QRect content;
    const QList<QWidget *> widgets = page->findChildren<QWidget *>();
    for (QWidget *w : widgets) {
        if (!w->isVisibleTo(page) || w->objectName() == QLatin1String("versionLabel"))
            continue;
        bool skip = false;
        for (QWidget *p = w; p && p != page; p = p->parentWidget())
            if (QByteArray(p->metaObject()->className()).contains("Back") || !p->isVisibleTo(page))
                skip = true;
        if (skip)
            continue;
        // What shows something: a leaf, or a label, button or field.
        const bool leaf = w->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).isEmpty();
        const bool shows = qobject_cast<QLabel *>(w) || qobject_cast<QAbstractButton *>(w) || leaf;
        if (!shows)
            continue;
        if (auto *label = qobject_cast<QLabel *>(w); label && label->text().isEmpty() && label->pixmap().isNull())
            continue;
        const QRect box = QRect(w->mapTo(area, QPoint(0, 0)), w->size()).intersected(room);
        if (box.isEmpty() || box.width() >= room.width() * 0.95)
            continue;
        content = content.united(box);
    }
    if (content.isEmpty())
        return {};
    const int left = content.left() - room.left();
    const int right = room.right() - content.right();
    if (std::abs(left - right) <= room.width() * slack)
        return {};
    return QStringLiteral("left margin %1, right margin %2, content %3,%4 %5x%6 in %7x%8")
        .arg(left)
        .arg(right)
        .arg(content.x())
        .arg(content.y())
        .arg(content.width())
        .arg(content.height())
        .arg(room.width())
        .arg(room.height());
}
