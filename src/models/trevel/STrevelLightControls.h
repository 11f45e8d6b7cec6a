#pragma once

#include "kit/BaseButton.h"
#include "kit/KLayerView.h"

#include <QString>
#include <QWidget>
#include <functional>

class KSymbolView;
class QLabel;

// The toggle, the key cap and the direction pair of the Trevel lighting
// editor. They hold no device state and report through their callbacks;
// GUI thread only.

// An on/off switch: a rounded track (#80D5FF on, #4A4A4A off) with a white
// knob 2 points from the right (on) or left (off) edge. A click (completed
// on release) or Space/Enter inverts it and reports the new state; the
// owner sets `isOn` and calls updateAppearance(), which reports nothing.
class STrevelToggleSwitch : public QWidget
{
    Q_OBJECT
public:
    explicit STrevelToggleSwitch(QWidget *parent = nullptr);

    bool isOn = false;
    std::function<void(bool)> didToggle;
    KLayerView *trackView;
    KLayerView *knobView;

    void updateAppearance();
    // The user's toggle: invert, show, report.
    void toggle();

    QSize sizeHint() const override { return {44, 24}; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void placeKnob();
    bool m_pressed = false;
};

// One key cap of the lighting keyboard picture. The owner sets the label's
// text, `isSelected` and `isTurnedOff`, then calls updateAppearance():
// turned off (#1A1A1A, moon icon, no label) wins over selected (#00BCD4),
// which wins over normal (#2B2B2B). A click (completed on release) or
// Space/Enter calls `onClick`; the cap never changes its own state.
class STrevelKeyboardKey : public KLayerView
{
    Q_OBJECT
public:
    explicit STrevelKeyboardKey(QWidget *parent = nullptr);

    QString keyLabel;
    bool isSelected = false;
    bool isTurnedOff = false;
    std::function<void()> onClick;
    QLabel *label;
    KSymbolView *iconView;

    void updateAppearance();
    void keyTapped();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    bool m_pressed = false;
};

// One arrow of the direction pair: selected #3A3A3A with a white arrow,
// normal #2B2B2B with a #888888 arrow; no hover feedback.
class DirectionButton : public BaseButton
{
    Q_OBJECT
public:
    DirectionButton(const QString &symbolName, bool isSelected, QWidget *parent = nullptr);

    KSymbolView *iconView;
    bool isSelectedState = false;
    void setSelected(bool selected);

protected:
    void hoverEnter() override {}
    void hoverLeave() override {}
    void resizeEvent(QResizeEvent *event) override;
};

// The up and down arrows choosing a moving effect's direction; up starts
// selected. A click on the other arrow swaps the looks and reports
// (true = up); a click on the chosen one does nothing. The owner shows the
// direction the keyboard holds with showDirection(), which reports nothing.
class STrevelDirectionButtons : public QWidget
{
    Q_OBJECT
public:
    explicit STrevelDirectionButtons(QWidget *parent = nullptr);

    std::function<void(bool)> onDirectionChanged;
    DirectionButton *upBtn;
    DirectionButton *downBtn;
    bool isUpSelected = true;

    void showDirection(bool up);

    QSize sizeHint() const override { return {88, 32}; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void choose(bool up);
};
