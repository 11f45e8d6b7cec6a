#pragma once

#include "platform/Logging.h"

#include <QLabel>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QTableWidget>
#include <QWidget>
#include <functional>
#include <optional>

class KImageView;
class QKeyEvent;

namespace KitLists {
// The single-column table both lists are built on: no headers, no grid,
// no selection, rows of `rowHeight`; vertical scrolling only when asked.
QTableWidget *makeListTable(QWidget *parent, int rowHeight, bool scrolls, const QString &styleSheet);
// A white, left-aligned cell label of `pixelSize` that lets presses through.
QLabel *makeCellLabel(QWidget *parent, int pixelSize);
// The row a list's ring goes to on `key` (Up, Down, PageUp, PageDown, Home,
// End; Left and Right keep it, so they never reach the page behind), from
// `marked` among `rows`, `page` rows a page; nothing for any other key.
std::optional<int> walkedRow(int key, int marked, int rows, int page);
// Tab or Shift+Tab sent on from `opener` once a list closed; false when
// the opener no longer has the focus.
bool tabOnFrom(QWidget *opener, bool next);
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

// One row of the pop-up list: title and an icon at the right. Focused, it
// shows the focus mark; Space or Enter presses it, the other keys go to
// `keyHandle` (the menu's walk). Named after its title.
class PopTableViewCell : public QWidget
{
    Q_OBJECT
public:
    explicit PopTableViewCell(QWidget *parent = nullptr);
    KImageView *picImageView;
    PCellView *configBtn;
    std::function<void()> clickHandle;
    // Whether the menu used the key.
    std::function<bool(QKeyEvent *)> keyHandle;
    QColor backgroundNow() const { return m_background; }

protected:
    bool event(QEvent *event) override;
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
// control pressed from the keyboard, it gives its first row the focus;
// opened with the mouse, it takes the focus itself with no row marked, so
// that the keys reach it at once: Down (Home, PageDown, Tab) marks the first
// row, Up (End, PageUp, Shift+Tab) the last, Return, Enter or Space choose
// nothing until a row is marked.
//
// Keyboard: the focused row is the marked one. Up and Down (PageUp,
// PageDown, Home, End) move the focus among the rows, Return, Enter or
// Space choose the focused row as a click does, Escape closes the menu.
// Tab and Shift+Tab walk the rows; past the last (or first) row the menu
// closes and the focus goes on from the control that opened it. Once
// hidden the menu hands the focus back to that control. Arrow keys never
// reach the page behind.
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
    // The row whose cell has the focus (-1 when none has).
    int markedRow() const;

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // A key while the menu itself has the focus (no row marked yet).
    bool unmarkedKey(QKeyEvent *event);
    void setupUI();
    bool rowKey(int row, QKeyEvent *event);
    void markRow(int row);

    QPointer<QWidget> m_opener;
};

// What an application-wide event filter does with `event` while the pop-up
// `menu` is open: a press or a wheel turn outside the menu closes it (the
// event goes on), Esc closes it and is used up.
enum class PopMenuEvent { keep, close, closeAndConsume };
PopMenuEvent popMenuEventOutcome(const QWidget *menu, const QEvent *event);
