#pragma once

#include <QAbstractScrollArea>
#include <QLabel>
#include <QPointer>
#include <QStringList>
#include <QTableWidget>
#include <QWidget>
#include <functional>

// The label cell of a selection row; a press anywhere on it (its text
// included) reports once.
class KKCellView : public QWidget
{
    Q_OBJECT
public:
    explicit KKCellView(QWidget *parent = nullptr);
    std::function<void()> clickHandle;
    QLabel *textField;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
};

// One row of the selection list; the row of the current value is grey with
// "#80D5FF" text.
class SelectTableViewCell : public QWidget
{
    Q_OBJECT
public:
    explicit SelectTableViewCell(QWidget *parent = nullptr);
    KKCellView *configBtn;
    std::function<void()> clickHandle;
    bool isSelect = false;
    // The row the keyboard stands on: ringed in the kit's focus blue.
    bool isMarked = false;

    // Applies the current/other look (also at every paint).
    void applyLook();
    QColor backgroundNow() const { return m_background; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QColor m_background = Qt::transparent;
    bool m_hoverOverride = false;
};

// The value chooser: rows of text, the row equal to `currentValue` marked;
// it scrolls vertically (with the kit's scroll bar); a click reports the
// row index. The table exists from the first show; `datas` shows after
// reloadData().
//
// Keyboard: shown, the list takes the focus from the control that opened
// it, and one row (the current value's, else the first) is ringed. Up and
// Down (PageUp, PageDown, Home, End) move the ring and scroll it into
// view, Return, Enter or Space choose the ringed row as a click does,
// Escape closes the list, and Tab closes it and goes on from the opener.
// Once hidden the list hands the focus back to the opener. Arrow keys
// never reach the page behind.
class SelectTableView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kRowHeight = 42;

    explicit SelectTableView(QWidget *parent = nullptr);

    // The table scrolls itself, so the scroll view is the table.
    QAbstractScrollArea *scrollView = nullptr;
    QTableWidget *tableView = nullptr;
    std::function<void(int)> clickHandle;
    QString currentValue;
    QStringList datas;

    void reloadData();
    SelectTableViewCell *cellAt(int row) const;

    // The ringed row (-1 when the list is empty).
    int markedRow() const { return m_marked; }
    void setMarkedRow(int row);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void setupUI();
    void closeList();

    int m_marked = -1;
    QPointer<QWidget> m_opener;
};
