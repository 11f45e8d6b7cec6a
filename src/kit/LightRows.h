#pragma once

#include "kit/KLayerView.h"

#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QWidget>
#include <functional>

class KColorSlider;
class KSelectButton;

// Small rows that pair a title with one control, used by the lighting,
// gyroscope and settings pages and by the colour picker panel. The rows
// only show and report; the page sets texts and colours.

namespace LightRows {
// Left- / right-aligned 14 pt white label.
QLabel *makeLeftRowLabel(QWidget *parent);
QLabel *makeRightRowLabel(QWidget *parent);
// A round grey dot (corner radius 12: a circle at 24 × 24); owners paint it
// with setBackgroundColor.
KLayerView *makeColorDot(QWidget *parent);
// A colour slider: bar "#7D7D7D", white knob, active "#80D5FF", inactive
// "#296785".
KColorSlider *makeRowSlider(QWidget *parent);
// The title of the setting rows: left-aligned, 16 pt, white.
QLabel *makeTitleLabel(QWidget *parent);
} // namespace LightRows

// A title and a round colour dot; a press (or Space/Enter while it has the
// keyboard focus, which it marks) selects the row (white border) and
// reports. The owner clears the selection. It is named after its title.
class LightTextAndColorView : public KLayerView
{
    Q_OBJECT
public:
    explicit LightTextAndColorView(QWidget *parent = nullptr);

    std::function<void()> clickHandle;
    QLabel *leftLb;
    KLayerView *dotColorView;

    void setSelected(bool selected);
    bool isSelected() const { return borderWidth() > 0; }
    // Hover looks, for owners that deliver pointer tracking to the row.
    void mouseEntered();
    void mouseExited();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    void press();
};

// A title above a drop-down selector button.
class LightTextAndSelectView : public QWidget
{
    Q_OBJECT
public:
    explicit LightTextAndSelectView(QWidget *parent = nullptr);
    QLabel *leftLb;
    KSelectButton *selectBtn;

protected:
    void resizeEvent(QResizeEvent *event) override;
};

// A title, a value label and a colour slider below them.
class LightTextAndSliderView : public QWidget
{
    Q_OBJECT
public:
    explicit LightTextAndSliderView(QWidget *parent = nullptr);
    KColorSlider *kSlider;
    QLabel *leftLb;
    QLabel *rightLb;

protected:
    void resizeEvent(QResizeEvent *event) override;
};

// A title above a 1…10 slider that stops on its ten tick marks.
class SpeedAndSliderView : public QWidget
{
    Q_OBJECT
public:
    explicit SpeedAndSliderView(QWidget *parent = nullptr);
    QSlider *slider;
    QLabel *leftLb;

protected:
    void resizeEvent(QResizeEvent *event) override;
};

enum class LightViewType { RGB, HEX };

// A short label and an editable, underlined field for one decimal colour
// component (RGB) or six hexadecimal digits (HEX). Typed and pasted text is
// cleaned and then reported through `changeHandler`; text set by code is
// not reported.
class LightTextView : public QWidget
{
    Q_OBJECT
public:
    explicit LightTextView(QWidget *parent = nullptr);

    QLabel *leftLb;
    QLineEdit *rightLb;
    KLayerView *line;
    std::function<void(const QString &)> changeHandler;

    LightViewType type() const { return m_type; }
    void setType(LightViewType type);

    // The cleaning of a typed text, as the field applies it.
    static QString cleanRgb(const QString &text);
    static QString cleanHex(const QString &text);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void filterInput();
    LightViewType m_type = LightViewType::RGB;
};
