#pragma once

#include <QLabel>
#include <QList>
#include <QStringList>
#include <QWidget>
#include <functional>

class QVBoxLayout;

// A plain view with one label that reports clicks on the label.
class SettingCellView : public QWidget
{
    Q_OBJECT
public:
    explicit SettingCellView(QWidget *parent = nullptr);
    std::function<void()> clickHandle;
    QLabel *textField;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// One row of the tab list: a SettingCellView filling it; hover greys the
// row; a press anywhere in it reports a click.
class SettingTableViewCell : public QWidget
{
    Q_OBJECT
public:
    explicit SettingTableViewCell(QWidget *parent = nullptr);
    SettingCellView *configBtn;
    std::function<void()> clickHandle;

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
};

// The vertical list of tabs on the left of the settings page: one 42-point
// row per entry of `datas`, the row at `selectNum` coloured as selected.
// A click sets `selectNum` and reports the row; the owner reloads.
class SettingTableView : public QWidget
{
    Q_OBJECT
public:
    explicit SettingTableView(QWidget *parent = nullptr);

    std::function<void(int)> clickHandle;
    int selectNum = 0;
    QStringList datas;

    // Rebuilds the rows from `datas` and `selectNum`.
    void reloadData();
    QList<SettingTableViewCell *> cells() const { return m_cells; }

private:
    QVBoxLayout *m_layout;
    QList<SettingTableViewCell *> m_cells;
};
