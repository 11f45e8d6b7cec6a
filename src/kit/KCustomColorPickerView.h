#pragma once

#include "kit/ColorModel.h"

#include <QColor>
#include <QLabel>
#include <QWidget>
#include <functional>

class ColorPicker;
class KBrightnessSlider;
class KLayerView;
class LightTextView;

// The colour panel of the lighting pages: the colour wheel, a preview dot,
// R, G and B rows, a hexadecimal row and a brightness slider. Every change
// made through any part — and every colour an owner shows — ends in one
// call of `handlerColorComplete` with the colour and the panel's brightness.
//
// The rows and the wheel stay in step: an edit of R, G or B moves the wheel
// and rewrites the hexadecimal row (the typed row stays as typed for 0.5 s);
// an edit of the hexadecimal row moves the wheel and rewrites R, G and B.
class KCustomColorPickerView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kEditEchoMs = 500;

    explicit KCustomColorPickerView(QWidget *parent = nullptr);

    QWidget *centerView;
    ColorPicker *colorPicker;
    std::function<void(const QColor &color, float brightness)> handlerColorComplete;
    QLabel *centerTitleLb;
    LightTextView *Rlb;
    LightTextView *Glb;
    LightTextView *Blb;
    LightTextView *hexView;
    QLabel *deepTitleLb;
    QLabel *LightTitleLb;
    KBrightnessSlider *brightSlider;
    bool isEdittingRGB = false;
    bool isEdittingHEX = false;
    KLayerView *centerDotView;
    // The current colour; invalid until the first report.
    QColor color;
    double brightNess = 1.0;

    // Shows a colour chosen elsewhere: the wheel, dot and rows follow, and
    // the owner hears it through handlerColorComplete.
    void showColor(const QColor &c);

    void wheelColorChanged(const HSVColor &h);
    void updateColorFields(const QColor &c);
    void redChanged(const QString &text);
    void greenChanged(const QString &text);
    void blueChanged(const QString &text);
    void hexChanged(const QString &text);
    void brightnessChanged(double value);

    QSize sizeHint() const override { return {300, 300}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void installHandlers();
    void buildLayout();
    void rowChanged(int component, const QString &text);
    // Puts the wheel into sRGB with `c` and lets it report.
    void moveWheelTo(const QColor &c);
    void endEditSoon(bool *flag);
};
