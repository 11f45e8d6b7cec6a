#pragma once

#include "kit/KLayerView.h"

#include <QList>
#include <QStringList>

#include <functional>

class BaseButton;
class KImageView;
class QLabel;

// A control of n equal segments on a dark rounded bar, with a lighter
// highlight under the chosen one (x = width / n × index + 2, y = 2, width /
// n − 4 wide, height − 4 high). A click on another segment chooses it and
// reports it; a click on the chosen one does nothing.
class STrevelSegmentedControl : public KLayerView
{
    Q_OBJECT
public:
    // `titles` are string-table keys, localised once here.
    explicit STrevelSegmentedControl(const QStringList &titles, QWidget *parent = nullptr);

    std::function<void(int index)> onSelected;

    int selectedIndex() const { return m_selected; }
    // A segment click: chooses `index` and reports it (not when chosen
    // already).
    void select(int index);
    // Shows `index` as chosen without reporting it (the owner showing the
    // panel it switched to itself).
    void showSelected(int index);
    const QList<BaseButton *> &segmentButtons() const { return m_buttons; }
    const QList<QLabel *> &segmentLabels() const { return m_labels; }
    QWidget *highlight() const { return m_highlight; }
    QRect highlightFrame() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void restyle();
    void updateHighlight();

    QStringList m_titles;
    QList<BaseButton *> m_buttons;
    QList<QLabel *> m_labels;
    KLayerView *m_highlight = nullptr;
    int m_selected = 0;
};

// A numbered instruction: the step ("步骤一"), a line of description under
// it and a symbol on the right, on a rounded card. A click anywhere on it
// reports through onClick.
class STrevelStepRow : public KLayerView
{
    Q_OBJECT
public:
    STrevelStepRow(const QString &index, const QString &desc, const QString &iconName, QWidget *parent = nullptr);

    std::function<void()> onClick;

    QLabel *indexLabel() const { return m_index; }
    QLabel *descLabel() const { return m_desc; }
    KImageView *iconView() const { return m_icon; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QLabel *m_index;
    QLabel *m_desc;
    KImageView *m_icon;
};
