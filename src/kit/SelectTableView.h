#pragma once

#include <QAbstractScrollArea>
#include <QLabel>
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
// it scrolls vertically; a click reports the row index. The table exists
// from the first show; `datas` shows after reloadData().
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

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void setupUI();
};
