#pragma once

#include "kit/KLayerView.h"

#include <QList>
#include <QStringList>

#include <functional>

class BaseButton;
class KSymbolView;
class QLabel;
class STrevelColorPickerSliders;
class STrevelColorSwatchRow;
class STrevelDirectionButtons;
class STrevelEffectButtonGrid;
class STrevelKeyboardKey;
class STrevelSliderWithNumber;
class STrevelToggleSwitch;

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
    KSymbolView *iconView() const { return m_icon; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QLabel *m_index;
    QLabel *m_desc;
    KSymbolView *m_icon;
};

// The picture of the keyboard's 68 lit keys (STrevelLightKeys), one key cap
// each at top 12 + 31 × row, 36 × units + 3 × (units − 1) wide, 28 high,
// left 16 + 39 × the units of the keys before it in its row: caps lie side
// by side, 3 apart, none over another (the widest rows take 16 units, 637
// of the picture's 660). A click toggles that cap's own highlight and
// reports the key's index.
class STrevelKeyboardLayout : public KLayerView
{
    Q_OBJECT
public:
    explicit STrevelKeyboardLayout(QWidget *parent = nullptr);

    std::function<void(int index)> onKeyClicked;

    const QList<STrevelKeyboardKey *> &keys() const { return m_keys; }
    // Where key `index` is drawn.
    static QRectF keyFrame(int index);
    void handleKeyClick(STrevelKeyboardKey *key);

private:
    void buildKeys();

    QList<STrevelKeyboardKey *> m_keys;
};

// The basic mode: the colour swatches above the effect grid.
class STrevelBasicModePanel : public QWidget
{
    Q_OBJECT
public:
    explicit STrevelBasicModePanel(QWidget *parent = nullptr);

    STrevelColorSwatchRow *colorSwatchRow() const { return m_swatches; }
    STrevelEffectButtonGrid *effectGrid() const { return m_grid; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    STrevelColorSwatchRow *m_swatches;
    STrevelEffectButtonGrid *m_grid;
};

// The custom mode: two steps (choose keys, choose the colour), the hint
// about where the colour goes, a preview square and the hue and
// saturation sliders.
class STrevelCustomModePanel : public QWidget
{
    Q_OBJECT
public:
    explicit STrevelCustomModePanel(QWidget *parent = nullptr);

    // The first step was clicked (index 0).
    std::function<void(int index)> onKeySelected;

    STrevelColorPickerSliders *colorPicker() const { return m_picker; }
    STrevelStepRow *step1() const { return m_step1; }
    STrevelStepRow *step2() const { return m_step2; }
    KLayerView *colorPreview() const { return m_preview; }
    void setPreviewColour(const QColor &colour);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    STrevelColorPickerSliders *m_picker;
    STrevelStepRow *m_step1;
    STrevelStepRow *m_step2;
    QLabel *m_hint;
    QLabel *m_sub;
    KLayerView *m_preview;
};

// A caption and a switch that changes only its own look (upper and lower
// light rows, not yet connected to the keyboard).
class STrevelPlaceholderToggleRow : public QWidget
{
    Q_OBJECT
public:
    explicit STrevelPlaceholderToggleRow(const QString &title, QWidget *parent = nullptr);

    QLabel *titleLabel() const { return m_title; }
    STrevelToggleSwitch *toggle() const { return m_toggle; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QLabel *m_title;
    STrevelToggleSwitch *m_toggle;
};

// The right-hand card: brightness and speed, the two light rows and the
// direction of moving effects.
class STrevelLightRightPanel : public KLayerView
{
    Q_OBJECT
public:
    explicit STrevelLightRightPanel(QWidget *parent = nullptr);

    STrevelSliderWithNumber *brightnessSlider() const { return m_brightness; }
    STrevelSliderWithNumber *speedSlider() const { return m_speed; }
    STrevelDirectionButtons *directionButtons() const { return m_direction; }
    STrevelPlaceholderToggleRow *upperLightRow() const { return m_upper; }
    STrevelPlaceholderToggleRow *lowerLightRow() const { return m_lower; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    STrevelSliderWithNumber *m_brightness;
    STrevelSliderWithNumber *m_speed;
    STrevelPlaceholderToggleRow *m_upper;
    STrevelPlaceholderToggleRow *m_lower;
    QLabel *m_directionLabel;
    STrevelDirectionButtons *m_direction;
};
