#pragma once

// The QuessaMouse radio group: titled rows laid out in a grid of columns
// (10 apart, rows 40 high every 50), each a dot and a label. The
// performance page builds its polling-rate, scroll and lift-off choices
// from it: configure(options, columns, selected), then selectionChanged
// hears every click on a row (the chosen row again included). Space or
// Enter on a focused row chooses it too.

#include <QList>
#include <QWidget>
#include <functional>

class QGridLayout;
class QLabel;

// The round mark of a row: a ring, filled when selected. It never takes a
// click, so a click on it reaches its row.
class QuessaMouseRadioDot : public QWidget
{
    Q_OBJECT
public:
    explicit QuessaMouseRadioDot(QWidget *parent = nullptr);
    bool selected = false;

protected:
    void paintEvent(QPaintEvent *event) override;
};

class QuessaMouseRadioRowView : public QWidget
{
    Q_OBJECT
public:
    explicit QuessaMouseRadioRowView(const QString &title, QWidget *parent = nullptr);

    QuessaMouseRadioDot *dot;
    QLabel *label;
    std::function<void()> onClick;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};

class QuessaMouseRadioGroup : public QWidget
{
    Q_OBJECT
public:
    explicit QuessaMouseRadioGroup(QWidget *parent = nullptr);

    // Replaces every row; `selected` is kept even when no row has it (then
    // no row shows as chosen). Reports nothing.
    void configure(const QStringList &options, int columns, int selected);
    // What a click on row `index` does: chooses it and reports (ignored
    // outside the rows).
    void selectRow(int index);
    // Marks row `index` (none for one outside the rows) as the owner's
    // value, keeping the rows (a row's own click may be running) and
    // reporting nothing.
    void showSelected(int index);

    std::function<void(int)> selectionChanged;
    QList<QuessaMouseRadioRowView *> rows;
    int selectedIndex = 0;

    static constexpr int rowHeight = 40;
    static constexpr int rowPitch = 50;
    static constexpr int columnGap = 10;

private:
    void applySelectionLook();
    QGridLayout *m_grid;
};
