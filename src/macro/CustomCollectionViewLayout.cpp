#include "macro/CustomCollectionViewLayout.h"

#include <QWidget>

CustomCollectionViewLayout::CustomCollectionViewLayout(QWidget *parent) : QLayout(parent)
{
    setContentsMargins(kInset, kInset, kInset, kInset);
}

CustomCollectionViewLayout::~CustomCollectionViewLayout()
{
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void CustomCollectionViewLayout::addItem(QLayoutItem *item) { m_items.append(item); }

QLayoutItem *CustomCollectionViewLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    return m_items.takeAt(index);
}

void CustomCollectionViewLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    doLayout(rect, false);
}

QSize CustomCollectionViewLayout::minimumSize() const
{
    QSize size;
    for (const QLayoutItem *item : m_items)
        size = size.expandedTo(item->minimumSize());
    return size + QSize(2 * kInset, 2 * kInset);
}

int CustomCollectionViewLayout::doLayout(const QRect &rect, bool testOnly) const
{
    const QRect area = rect.adjusted(kInset, kInset, -kInset, -kInset);
    int x = area.x();
    int y = area.y();
    int lineHeight = 0;
    for (QLayoutItem *item : m_items) {
        const QSize s = item->sizeHint();
        if (x > area.x() && x + s.width() > area.right() + 1) {
            x = area.x();
            y += lineHeight + kSpacing;
            lineHeight = 0;
        }
        if (!testOnly)
            item->setGeometry(QRect(QPoint(x, y), s));
        x += s.width() + kSpacing;
        lineHeight = std::max(lineHeight, s.height());
    }
    return y + lineHeight - rect.y() + kInset;
}
