/*
 * Lets the user set the strength of two rumble motors and try them out with live gamepad input.
 * Slider changes go straight to the writer, while trigger and button input passes to the tester,
 * which reads the slider levels back through a callback, asks the page to send a test and reports
 * which motors to show as running. Callbacks that can outlast the page hold it through a QPointer
 * and do nothing once it is gone.
 */
#include "gamepad/views/VibrationTabPage.h"

#include "gamepad/views/TabScroll.h"

#include "platform/Scheduler.h"

#include "device/GamepadManager.h"
#include "gamepad/KSaveGamepadData.h"
#include "kit/AnimatedImageView.h"
#include "kit/KImageView.h"
#include "kit/SliderRows.h"
#include "platform/Localizer.h"

#include <QLabel>
#include <QPointer>

namespace {

constexpr int kPictureW = 569;
constexpr int kPictureH = 372;
constexpr int kHighlight = 150;
// A level row with its numbers under the bar.
constexpr int kLevelRowHeight = 70;

QStringList highlightFrames()
{
    QStringList names;
    for (int i = 0; i <= 5; ++i)
        names.append(QStringLiteral("Vibration_Highlight_%1").arg(i));
    return AnimatedImageView::existingImages(names);
}

} // namespace

VibrationTabPage::VibrationTabPage(const ControllerTabProfile &profile, QWidget *parent)
    : ControllerTabPage(profile, parent), leftSliderView(new CustomLevelSliderAndTextView(this)),
      rightSliderView(new CustomLevelSliderAndTextView(this)), controllerImg(new KImageView(this)),
      titleLb(makeTitleLabel(this)), leftHighlight(new AnimatedImageView(this)),
      rightHighlight(new AnimatedImageView(this)),
      m_tester([this](int left, int right) { playTest(left, right); })
{
    setObjectName(QStringLiteral("VibrationTabPage"));
    titleLb->setWordWrap(true);
    controllerImg->setImageName(profile.picture(profile.vibrationPicture));
    const QStringList frames = highlightFrames();
    // Both highlights share one frame list and start out stopped, until showMotors runs them.
    for (AnimatedImageView *h : {leftHighlight, rightHighlight}) {
        h->setImages(frames);
        h->stopAnimating();
    }

    m_tester.intervalMs = profile.vibrationTestIntervalMs;
    m_tester.analogLock = profile.vibrationAnalogLock;
    QPointer<VibrationTabPage> self(this);
    // The new value is ignored because a write carries both motors' levels, so writeLevels reads
    // both sliders itself.
    const auto levelChanged = [self](int) {
        if (self)
            self->writeLevels();
    };
    leftSliderView->handlerSliderValue = levelChanged;
    rightSliderView->handlerSliderValue = levelChanged;
    // The tester fetches the levels when it needs them instead of keeping a copy, so a slider
    // moved between two tests counts in the second.
    m_tester.levels = [self]() -> std::pair<int, int> {
        if (!self)
            return {0, 0};
        return {self->leftSliderView->sliderValue, self->rightSliderView->sliderValue};
    };
    m_tester.onMotors = [self](bool left, bool right) {
        if (self)
            self->showMotors(left, right);
    };

    reachable(leftSliderView->slider, {});
    reachable(rightSliderView->slider, {});
    setTabOrder(leftSliderView->slider, rightSliderView->slider);

    // Virtual calls made in the base constructor do not reach this class's overrides, so the first
    // labelling and the first read of the model happen here, after the views exist.
    relabel();
    refreshFromModel();
}

void VibrationTabPage::relabel()
{
    leftSliderView->titleLb->setText(L(QStringLiteral("左马达")));
    rightSliderView->titleLb->setText(L(QStringLiteral("右马达")));
    titleLb->setText(L(profile().vibrationHint));
    // The slider gets the motor's name as well as the visible label, so that a screen reader can
    // tell the two apart.
    leftSliderView->slider->setAccessibleName(L(QStringLiteral("左马达")));
    rightSliderView->slider->setAccessibleName(L(QStringLiteral("右马达")));
}

void VibrationTabPage::refreshFromModel()
{
    const RumbleParamsRecord &rumble = profile().fields.record().rumble;
    // The left level comes from the first element of zoomOut and the right from the last, so the
    // record must not be empty. Both values are set before either slider is redrawn.
    leftSliderView->sliderValue = ControllerFieldValues::rumbleLevel(rumble.zoomOut.front());
    rightSliderView->sliderValue = ControllerFieldValues::rumbleLevel(rumble.zoomOut.back());
    leftSliderView->refreshSlider();
    rightSliderView->refreshSlider();
}

void VibrationTabPage::playTest(int left, int right)
{
    const int delay = profile().vibrationTestDelayMs;
    if (delay <= 0) {
        writer().sendRumbleTest(left, right);
        return;
    }
    // The levels are captured now, so a delayed test plays what was asked for at the call even if
    // the sliders move meanwhile.
    QPointer<VibrationTabPage> self(this);
    Scheduler::instance()->schedule(delay, [self, left, right] {
        if (self)
            self->writer().sendRumbleTest(left, right);
    }, this);
}

void VibrationTabPage::writeLevels()
{
    writer().writeRumbleLevels(leftSliderView->sliderValue, rightSliderView->sliderValue,
                               reportFailure(ControllerField::rumble));
}

void VibrationTabPage::installInputHandlers()
{
    QPointer<VibrationTabPage> self(this);
    // The manager is shared and has one trigger handler, so this assignment replaces whichever was
    // installed before.
    GamepadManager::shared().handlerTrigger = [self](int l2, int r2) {
        if (self)
            self->m_tester.triggersMoved(l2, r2);
    };
}

void VibrationTabPage::handleButtonEvent(const ButtonEvent &event)
{
    m_tester.buttonChanged(event.button, event.state == ButtonState::pressed);
}

void VibrationTabPage::liveInputChanged(bool live)
{
    m_tester.observing = live;
    // Clears the highlights directly instead of waiting for the tester to report the motors
    // stopped.
    if (!live)
        showMotors(false, false);
}

void VibrationTabPage::showMotors(bool left, bool right)
{
    // A highlight that is already running is left alone, since repeated reports for a held trigger
    // would otherwise keep restarting it.
    const auto run = [](AnimatedImageView *h, bool on) {
        if (!on)
            h->stopAnimating();
        else if (!h->isAnimating())
            h->startAnimating(frameIntervalMs);
    };
    run(leftHighlight, left);
    run(rightHighlight, right);
}

void VibrationTabPage::resizeEvent(QResizeEvent *event)
{
    ControllerTabPage::resizeEvent(event);
    // The picture and sliders must be placed first, because the hint and the highlights take their
    // positions from them.
    const int sliderLeft = layoutPictureAndSliders(controllerImg, {kPictureW, kPictureH}, 20, leftSliderView, rightSliderView,
                                                   kLevelRowHeight);
    const int pictureLeft = controllerImg->x();
    titleLb->setGeometry(sliderLeft, rightSliderView->geometry().bottom() + 1 + 50, 280, 50);
    // The highlights: 20 outside the picture's sides, 30 below its bottom.
    const int bottom = controllerImg->geometry().bottom() + 1 + 30;
    // QRect's bottom() is the last row inside, hence the + 1 above. With the picture at x 40, y
    // 100, bottom is 100 + 372 + 30 = 502, both highlights start at y 352, the left one at x 20
    // and the right one at 40 + 569 + 20 - 150 = 479.
    leftHighlight->setGeometry(pictureLeft - 20, bottom - kHighlight, kHighlight, kHighlight);
    rightHighlight->setGeometry(pictureLeft + kPictureW + 20 - kHighlight, bottom - kHighlight, kHighlight,
                                kHighlight);
    // The highlights overlap the picture, so they are lifted above it.
    leftHighlight->raise();
    rightHighlight->raise();
    scroll()->laidOut();
}
