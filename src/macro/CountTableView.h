#pragma once

#include "kit/KLayerView.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

#include <functional>

class KImageView;
class QLabel;
class QVBoxLayout;

// The text area of a repeat-count row.
class CountCellView : public QWidget
{
    Q_OBJECT
public:
    explicit CountCellView(QWidget *parent = nullptr);
    std::function<void()> clickHandle;
    QLabel *textField;

protected:
    void mousePressEvent(QMouseEvent *event) override;
};

// One row: a 15 x 15 picture 10 from the left and the row's text; lit
// while the pointer is over it.
class CountTableViewCell : public KLayerView
{
    Q_OBJECT
public:
    explicit CountTableViewCell(QWidget *parent = nullptr);
    KImageView *picImageView;
    CountCellView *configBtn;
    std::function<void()> clickHandle;

    static QColor normalColor();
    static QColor hoverColor();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
};

// The drop-down list in which a macro editor's user picks how the macro
// runs: one 40-high row per entry of `datas` (title, image name).
class CountTableView : public KLayerView
{
    Q_OBJECT
public:
    explicit CountTableView(QWidget *parent = nullptr);

    QList<QPair<QString, QString>> datas;
    std::function<void(int)> clickHandle;

    // The three rows every macro editor shows: once, repeat, several times.
    static QList<QPair<QString, QString>> loopModeRows();

    // Builds the rows again from `datas`.
    void reloadData();
    QList<CountTableViewCell *> rows() const { return m_rows; }

    static constexpr int kRowHeight = 40;

signals:
    void rowClicked(int row);

private:
    QVBoxLayout *m_layout;
    QList<CountTableViewCell *> m_rows;
};
