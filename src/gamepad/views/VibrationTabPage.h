#pragma once

#include "gamepad/VibrationTester.h"
#include "gamepad/views/ControllerTabPage.h"

class AnimatedImageView;
class CustomLevelSliderAndTextView;
class KImageView;
class QLabel;

// The vibration tab: a six-level slider per rumble motor, each change
// written to the slot at once. While the tab is shown, holding L2 or R2
// plays the matching motor at its level and animates a highlight beside
// that side of the controller picture; letting go stops both with one zero
// test.
class VibrationTabPage : public ControllerTabPage
{
    Q_OBJECT
public:
    static constexpr int frameIntervalMs = 300;

    explicit VibrationTabPage(const ControllerTabProfile &profile, QWidget *parent = nullptr);

    void refreshFromModel() override;

    CustomLevelSliderAndTextView *leftSliderView;
    CustomLevelSliderAndTextView *rightSliderView;
    KImageView *controllerImg;
    QLabel *titleLb;
    // The highlights beside the picture's lower left (left motor) and
    // lower right (right motor).
    AnimatedImageView *leftHighlight;
    AnimatedImageView *rightHighlight;

    VibrationTester &tester() { return m_tester; }

protected:
    void relabel() override;
    void handleButtonEvent(const ButtonEvent &event) override;
    void installInputHandlers() override;
    void liveInputChanged(bool live) override;
    void resizeEvent(QResizeEvent *event) override;
    QList<ControllerField> shownFields() const override { return {ControllerField::rumble}; }

private:
    void writeLevels();
    // Plays a test, after the profile's delay.
    void playTest(int left, int right);
    void showMotors(bool left, bool right);

    VibrationTester m_tester;
};
