#pragma once

#include <QList>
#include <QPoint>
#include <QScrollArea>

#include <functional>

class CustomCollectionViewLayout;
class MacroCollectionCell;

// The step area of the macro editors: the step tiles in a wrapped, vertically
// scrolling flow. One tile can be selected by a click; a selected tile can
// be dragged before another tile (or after the last one). The owner keeps
// the step list and refills the tiles with reload() when it changes.
class MacroStepCollectionView : public QScrollArea
{
    Q_OBJECT
public:
    explicit MacroStepCollectionView(QWidget *parent = nullptr);

    using Configure = std::function<void(MacroCollectionCell *cell, int index)>;
    using SizeFor = std::function<QSize(int index)>;

    // Shows `count` tiles, filled and sized by the owner's functions. The
    // selection is cleared.
    void reload(int count, const Configure &configure, const SizeFor &size);
    const QList<MacroCollectionCell *> &cells() const { return m_cells; }
    int selectedIndex() const { return m_selected; }
    // Selects (or, with -1, deselects) a tile as a click would.
    void selectItem(int index);
    // Shows the last tile at the bottom of the area.
    void scrollToLastItem();

    // The drop index for a point in the content: the index of the tile
    // under or after which the point lies, or the tile count at the end.
    int dropIndexAt(const QPoint &contentPos) const;

signals:
    void itemSelected(int index);
    void itemDeselected(int index);
    // A dragged tile was dropped before the tile at `dropIndex`.
    void dropRequested(int dropIndex);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_content;
    CustomCollectionViewLayout *m_layout;
    QList<MacroCollectionCell *> m_cells;
    int m_selected = -1;
    QPoint m_pressPos;
    bool m_pressed = false;
};
