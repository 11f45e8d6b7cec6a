#pragma once

#include "platform/Logging.h"

#include <QLabel>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QTableWidget>
#include <QWidget>
#include <functional>

class KImageView;

namespace KitLists {
// The single-column table both lists are built on: no headers, no grid,
// no selection, rows of `rowHeight`; vertical scrolling only when asked.
QTableWidget *makeListTable(QWidget *parent, int rowHeight, bool scrolls, const QString &styleSheet);
// A white, left-aligned cell label of `pixelSize` that lets presses through.
QLabel *makeCellLabel(QWidget *parent, int pixelSize);
// A row's click: logs "Left" and the row, then tells the list's
// `clickHandle`; does nothing once the list is gone.
template<class List> std::function<void()> rowReporter(List *list, int row)
{
    QPointer<List> self(list);
    return [self, row] {
        if (!self)
            return;
        debugLog() << "Left" << row;
        if (self->clickHandle)
            self->clickHandle(row);
    };
}
} // namespace KitLists

// The label cell of a pop-up row.
class PCellView : public QWidget
{
    Q_OBJECT
public:
    explicit PCellView(QWidget *parent = nullptr);
    QLabel *textField;

protected:
    void resizeEvent(QResizeEvent *event) override;
};

// One row of the pop-up list: title and an icon at the right. Reached with
// Tab (with a focus mark); Space or Enter presses it. Named after its title.
class PopTableViewCell : public QWidget
{
    Q_OBJECT
public:
    explicit PopTableViewCell(QWidget *parent = nullptr);
    KImageView *picImageView;
    PCellView *configBtn;
    std::function<void()> clickHandle;
    QColor backgroundNow() const { return m_background; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QColor m_background;
};

// The pop-up action list: rows of a title and an icon, a click reports the
// row index. It does not scroll; the owner sizes it to its rows. The table
// exists from the first show; `datas` shows after reloadData(). Shown by a
// control pressed from the keyboard, it gives its first row the focus.
class PopTableView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kRowHeight = 30;

    explicit PopTableView(QWidget *parent = nullptr);

    QTableWidget *tableView = nullptr;
    std::function<void(int)> clickHandle;
    // (title, image name) per row.
    QList<QPair<QString, QString>> datas;

    // Rebuilds the rows from `datas` (nothing before the first show).
    void reloadData();
    PopTableViewCell *cellAt(int row) const;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void setupUI();
};

// What an application-wide event filter does with `event` while the pop-up
// `menu` is open: a press or a wheel turn outside the menu closes it (the
// event goes on), Esc closes it and is used up.
enum class PopMenuEvent { keep, close, closeAndConsume };
PopMenuEvent popMenuEventOutcome(const QWidget *menu, const QEvent *event);
