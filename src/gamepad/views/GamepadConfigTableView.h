#pragma once

#include "device/GamepadSlotConfig.h"

#include <QList>
#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <functional>

class LeftTableViewCell;
class QScrollArea;
class QVBoxLayout;
class RightTableViewCell;

// The two-column profile list of the controller configuration pages: per
// slot record a wide name cell and a narrow "more" cell. One list shows the
// profiles in the controller (isCurrent), another the stored ones. Clicks
// on rows that are not empty reach `clickHandle` as (kind, row, point,
// offset): kind 1 for the name, with point (0, 0) and offset 0; kind 0 for
// "more", with the point of the last left press in the parent's
// coordinates and the list's vertical scroll offset. Rows are never
// selected. The list is built when it is first shown; pages then set
// `datas` and `isCurrent` and call reloadDataOnMain().
class GamepadConfigTableView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int rowHeight = 52;
    static constexpr int moreColumnWidth = 52;
    static constexpr int columnSpacing = 10;

    explicit GamepadConfigTableView(QWidget *parent = nullptr);

    std::function<void(int kind, int row, QPointF point, float offset)> clickHandle;
    bool isCurrent = true;
    QList<GamepadSlotConfig> datas;
    QPointF copyPoint;
    double offsetY = 0;

    // Rebuilds the rows after the current event (nothing before the list is
    // built: the first show builds it from the then current datas).
    void reloadDataOnMain();

    bool isBuilt() const { return m_scroll != nullptr; }
    int numberOfRows() const { return int(datas.size()); }
    int rowCount() const { return int(m_cells.size()); }
    LeftTableViewCell *nameCell(int row) const;
    RightTableViewCell *moreCell(int row) const;
    QScrollArea *scrollView() const { return m_scroll; }
    // Width of the name column for the list's current width.
    int nameColumnWidth() const { return qMax(0, width() - moreColumnWidth - columnSpacing); }

    // The profile name of a row as text, and the text its name cell shows.
    QString rowName(int row) const;
    QString rowText(int row) const;

    QSize sizeHint() const override { return {400, 260}; }

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setupUI();
    void reload();
    void nameCellClicked(int row);
    void moreCellClicked(int row);
    bool isEmptyName(int row) const;

    QScrollArea *m_scroll = nullptr;
    QWidget *m_table = nullptr;
    QVBoxLayout *m_rows = nullptr;
    QList<QPair<LeftTableViewCell *, RightTableViewCell *>> m_cells;
};
