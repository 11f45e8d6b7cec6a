#pragma once

#include "gamepad/RangeDebouncer.h"
#include "gamepad/views/ControllerTabPage.h"

class CurvesView;
class CustomLundenSwitchView;
class CustomSliderAndTextView;
class KImageView;
class RangeSlider;

// The triggers tab: per trigger a range slider for its active travel, a
// switch that swaps L2 and R2, and a gauge per trigger on the controller
// picture that shows the range and, live, the trigger's travel (a digital
// press holds the dot at full travel). On the Switch platform a trigger
// has one knob: the start (at least 0.01), the end always full travel.
//
// A range goes to the controller once the sliders have rested for 1.0 s,
// never within the tab's first second, and at once when the tab leaves
// the screen or goes; the switch goes at once and changes only the swap
// bit of the slot's feature word. A refused range puts back the sliders
// (unless the user has moved them since), a refused switch the switch.
class TriggerTabPage : public ControllerTabPage
{
    Q_OBJECT
public:
    explicit TriggerTabPage(const ControllerTabProfile &profile, QWidget *parent = nullptr);

    void refreshFromModel() override;
    ~TriggerTabPage() override;
    void relabel() override;
    void tabShown() override;
    void tabHidden() override;
    void flushPending() override { m_debouncer.flush(); }

    CustomSliderAndTextView *leftSliderView;
    CustomSliderAndTextView *rightSliderView;
    CustomLundenSwitchView *changeTriggerView;
    KImageView *controllerImg;
    CurvesView *leftCurvesView;
    CurvesView *rightCurvesView;

    // The controller's analog trigger values (0-255).
    void triggersMoved(int l2, int r2);

    // A range change waits for its write.
    bool isRangePending() const { return m_debouncer.isPending(); }

protected:
    void handleButtonEvent(const ButtonEvent &event) override;
    void installInputHandlers() override;
    void resizeEvent(QResizeEvent *event) override;
    QList<ControllerField> shownFields() const override { return {ControllerField::triggerRanges, ControllerField::specialFeatures}; }
    void showHeld(ControllerField field) override;

private:
    void showRanges();
    bool isSwitchPlatform() const;
    void applyPlatform();
    void rangeChanged(RangeSlider *slider, CurvesView *curve);
    void writeTriggerRanges();
    void showDot(CurvesView *curve, double value);

    RangeDebouncer m_debouncer;
    bool m_leftLocked = false;
    bool m_rightLocked = false;
    bool m_loading = false;
};
