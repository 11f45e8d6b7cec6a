#pragma once

#include <QLayout>
#include <QList>

// The step collection's flow layout: items left to right in rows that wrap
// at the right edge, 20 between items and rows, 10 inside every edge. The
// layout is worked out again whenever the area's size changes.
class CustomCollectionViewLayout : public QLayout
{
    Q_OBJECT
public:
    explicit CustomCollectionViewLayout(QWidget *parent = nullptr);
    ~CustomCollectionViewLayout() override;

    static constexpr int kSpacing = 20;
    static constexpr int kInset = 10;

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return doLayout(QRect(0, 0, width, 0), true); }
    void setGeometry(const QRect &rect) override;
    QSize sizeHint() const override { return minimumSize(); }
    QSize minimumSize() const override;

private:
    int doLayout(const QRect &rect, bool testOnly) const;
    QList<QLayoutItem *> m_items;
};
