#pragma once

#include "gamepad/RangeDebouncer.h"
#include "gamepad/StickPreview.h"
#include "gamepad/views/ControllerTabPage.h"

#include <QSet>

class CircleView;
class CustomLundenSwitchView;
class CustomSelectView;
class CustomSliderAndTextView;
class KImageView;
class RangeSlider;

// The sticks tab: per stick a range slider for the dead zone and the end
// of the travel, switches that invert either stick's axes, swap the sticks
// and swap the direction pad with the left stick, and a ring per stick on
// the controller picture that shows the range and, live, the stick after
// those settings (the direction pad moves the left stick's dot; with the
// direction-pad swap the left stick lights arrows on the picture's pad).
//
// A range goes to the controller once the sliders have rested for 1.0 s,
// never within the tab's first second, and at once when the tab leaves
// the screen or goes; a switch goes at once and changes only the tab's own
// bits of the slot's feature word. A refused range puts back the sliders
// (unless the user has moved them since), a refused switch the switches:
// neither touches the other.
class StickTabPage : public ControllerTabPage
{
    Q_OBJECT
public:
    explicit StickTabPage(const ControllerTabProfile &profile, QWidget *parent = nullptr);

    void refreshFromModel() override;
    ~StickTabPage() override;
    void relabel() override;
    void tabShown() override;
    void tabHidden() override;
    void flushPending() override { m_debouncer.flush(); }

    CustomSliderAndTextView *leftSliderView;
    CustomSliderAndTextView *rightSliderView;
    KImageView *controllerImg;
    CustomSelectView *changeYView;
    CustomSelectView *changeXView;
    CustomLundenSwitchView *changeLeftRightJoyView;
    CustomLundenSwitchView *changeDirectionLeftJoyView;
    CircleView *leftCircleView;
    CircleView *rightCircleView;
    // The direction-pad arrows (up, left, down, right) lit by the left
    // stick while it stands in for the direction pad.
    KImageView *directionHighlights[4];

    // Live input (also what the key reports end in).
    void leftStickMoved(int x, int y);
    void rightStickMoved(int x, int y);

    // Slider values (0...1) of a stick's range.
    static std::pair<double, double> sliderValues(const RangeSlider *slider);

    // A range change waits for its write.
    bool isRangePending() const { return m_debouncer.isPending(); }

protected:
    void handleButtonEvent(const ButtonEvent &event) override;
    void installInputHandlers() override;
    void resizeEvent(QResizeEvent *event) override;
    QList<ControllerField> shownFields() const override { return {ControllerField::stickRanges, ControllerField::specialFeatures}; }
    void showHeld(ControllerField field) override;

private:
    void showRanges();
    void rangeChanged(RangeSlider *slider, CircleView *ring);
    void writeStickRanges();
    void switchChanged(quint32 bit, bool on);
    void showFeatures(quint32 word);
    void showDot(StickPreview::Source source, int x, int y);
    // The feature bits the preview of `source` follows.
    quint32 previewFeatures(StickPreview::Source source) const;
    void showArrows(int x, int y);

    RangeDebouncer m_debouncer;
    QSet<QString> m_pressedButtons;
    bool m_loading = false;
};
