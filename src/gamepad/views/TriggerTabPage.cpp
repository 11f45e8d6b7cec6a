/*
 * Edits the active range of both triggers and the trigger swap, and draws live travel on two
 * gauges. A slider change runs through rangeChanged(), which updates its gauge and starts
 * m_debouncer; once that settles, writeTriggerRanges() sends both ranges. The switch skips the
 * debouncer and writes its feature bit directly. Input arrives on two paths, analog travel in
 * triggersMoved() and digital presses in handleButtonEvent(). They meet in m_leftLocked and
 * m_rightLocked: a press locks its trigger, so that analog reports do not pull the dot off full
 * travel.
 */
#include "gamepad/views/TriggerTabPage.h"

#include "gamepad/views/TabScroll.h"

#include "device/GamepadManager.h"
#include "gamepad/KSaveGamepadData.h"
#include "gamepad/views/CurvesView.h"
#include "kit/Hud.h"
#include "kit/KImageView.h"
#include "kit/RangeSlider.h"
#include "kit/SliderRows.h"
#include "kit/SwitchRows.h"
#include "platform/Localizer.h"

#include <QPointer>

#include <memory>

namespace {

namespace B = SpecialFeatureBits;

constexpr int kTriggerPictureW = 568;
constexpr int kTriggerPictureH = 238;
// A trigger's travel (0-255) from which a Switch controller's digital
// press no longer holds the gauge.
constexpr int kUnlockTravel = 21;

} // namespace

TriggerTabPage::TriggerTabPage(const ControllerTabProfile &profile, QWidget *parent)
    : ControllerTabPage(profile, parent), leftSliderView(new CustomSliderAndTextView(this)),
      rightSliderView(new CustomSliderAndTextView(this)),
      changeTriggerView(new CustomLundenSwitchView(L(profile.triggerSwapTitle), this)),
      controllerImg(new KImageView(this)), leftCurvesView(new CurvesView(this)),
      rightCurvesView(new CurvesView(this)), m_debouncer(1000, 1000)
{
    setObjectName(QStringLiteral("TriggerTabPage"));
    controllerImg->setImageName(profile.picture(profile.triggerPicture));
    rightCurvesView->isLeft = false;

    QPointer<TriggerTabPage> self(this);
    leftSliderView->kSlider->onControlChanged = [self](RangeSlider *s) {
        if (self)
            self->rangeChanged(s, self->leftCurvesView);
    };
    rightSliderView->kSlider->onControlChanged = [self](RangeSlider *s) {
        if (self)
            self->rangeChanged(s, self->rightCurvesView);
    };
    m_debouncer.onSettled = [self] {
        if (self)
            self->writeTriggerRanges();
    };
    changeTriggerView->btnHandler = [self](bool on) {
        if (!self)
            return;
        // The result callback holds a share of the loading scope, so the scope lasts until the
        // writer lets go of that callback, whether the write succeeded or not.
        auto loading = std::make_shared<Hud::LoadingScope>(self.data());
        auto failure = self->reportFailure(ControllerField::specialFeatures);
        self->writer().writeFeatureBits(B::triggerPage, on ? B::swapTriggers : 0,
                                        [loading, failure](const SlotFieldWriter::Result &r) { failure(r); });
    };

    reachable(leftSliderView->kSlider, {});
    reachable(rightSliderView->kSlider, {});
    reachable(changeTriggerView->rightSwitch, {});
    relabel();
    setTabOrder(leftSliderView->kSlider, rightSliderView->kSlider);
    setTabOrder(rightSliderView->kSlider, changeTriggerView->rightSwitch);

    refreshFromModel();
}

void TriggerTabPage::relabel()
{
    leftSliderView->titleLb->setText(L(QStringLiteral("左扳机")));
    rightSliderView->titleLb->setText(L(QStringLiteral("右扳机")));
    changeTriggerView->lb->setText(L(profile().triggerSwapTitle));
    leftSliderView->kSlider->setAccessibleName(L(QStringLiteral("左扳机")));
    rightSliderView->kSlider->setAccessibleName(L(QStringLiteral("右扳机")));
    changeTriggerView->rightSwitch->setAccessibleName(L(profile().triggerSwapTitle));
}

// Both must hold: the profile has the one-knob mode, and the manager's current platform is Switch.
// The platform can change while the page exists, so it is asked each time and not stored.
bool TriggerTabPage::isSwitchPlatform() const
{
    return profile().switchTriggerKnob && GamepadManager::shared().currentPlatform == GamepadMode::switchMode;
}

void TriggerTabPage::applyPlatform()
{
    const bool oneKnob = isSwitchPlatform();
    for (RangeSlider *s : {leftSliderView->kSlider, rightSliderView->kSlider}) {
        s->needRight = !oneKnob;
        s->needScroll = oneKnob;
        // One knob may go all the way to the fixed end; two keep their gap.
        if (oneKnob)
            s->knobGap = 0.0;
        else
            s->knobGap.reset();
        s->layoutValueLabels();
        s->update();
    }
}

// The flush has to happen in this body: the base destructors have not run yet, so the QPointer in
// onSettled still points here and the sliders that writeTriggerRanges() reads still exist.
TriggerTabPage::~TriggerTabPage()
{
    // A range still waiting goes out now; the write outlives the tab.
    m_debouncer.flush();
}

void TriggerTabPage::refreshFromModel()
{
    // A range still waiting goes out before the sliders show the profile
    // again (a language switch, the profile shown anew): it is the user's,
    // and the profile still holds the ranges it was made on.
    m_debouncer.flush();
    m_debouncer.cancel();
    showRanges();
    changeTriggerView->rightSwitch->setOn(currentFeatures() & B::swapTriggers);
}

// Puts back only the setting that was refused: a refused switch leaves the sliders and a waiting
// range alone, and a refused range leaves the switch alone.
void TriggerTabPage::showHeld(ControllerField field)
{
    if (field == ControllerField::specialFeatures) {
        changeTriggerView->rightSwitch->setOn(currentFeatures() & B::swapTriggers);
        return;
    }
    // A range moved again since the refused one goes out as it is.
    if (field != ControllerField::triggerRanges || m_debouncer.isPending())
        return;
    m_debouncer.cancel(); // nothing waits: the next change writes whatever it repeats
    showRanges();
}

void TriggerTabPage::showRanges()
{
    // While this is set, rangeChanged() updates the gauges but does not start the debouncer;
    // otherwise showing the profile would write its own ranges back to the controller.
    m_loading = true;
    applyPlatform();
    const TriggerParamsRecord &ranges = profile().fields.record().trigger;
    RangeSlider *sliders[2] = {leftSliderView->kSlider, rightSliderView->kSlider};
    CurvesView *curves[2] = {leftCurvesView, rightCurvesView};
    for (int i = 0; i < 2; ++i) {
        // A slot without trigger ranges shows the full travel.
        SelectionRange shown;
        // The record holds bytes, the slider fractions: a start of 51 and an end of 255 show as
        // 0.2 and 1.0.
        if (ranges.flag != 0)
            shown = {ranges.range[i].startValue / 255.0, ranges.range[i].endValue / 255.0};
        sliders[i]->setSelection(shown);
        // Called directly as well, so that the gauge matches the slider even if setting the
        // selection reports no change.
        rangeChanged(sliders[i], curves[i]);
    }
    m_loading = false;
}

void TriggerTabPage::tabShown()
{
    m_debouncer.cancel();
    ControllerTabPage::tabShown();
}

void TriggerTabPage::tabHidden()
{
    m_debouncer.flush();
    ControllerTabPage::tabHidden();
}

void TriggerTabPage::rangeChanged(RangeSlider *slider, CurvesView *curve)
{
    SelectionRange r = slider->selection();
    if (isSwitchPlatform()) {
        // The comparison is exact, so switchTriggerRange() must return a range it has already
        // corrected unchanged; otherwise the slider and this method would keep calling each other.
        // Only the corrected range reaches the gauge and the debouncer.
        const auto [s, e] = ControllerFieldValues::switchTriggerRange(r.start, r.end);
        if (s != r.start || e != r.end) {
            // The slider reports the corrected range again.
            slider->setSelection({s, e});
            return;
        }
    }
    curve->startValue = r.start;
    curve->endValue = r.end;
    curve->update();
    curve->refreshCurve();
    if (!m_loading)
        m_debouncer.changed(r.start, r.end);
}

void TriggerTabPage::writeTriggerRanges()
{
    // The values given to the debouncer only time the write. Both sliders are read afresh here, so
    // one write carries both triggers even if just one was moved.
    const SelectionRange l = leftSliderView->kSlider->selection();
    const SelectionRange r = rightSliderView->kSlider->selection();
    writer().writeTriggerRanges(l.start, l.end, r.start, r.end, reportFailure(ControllerField::triggerRanges));
}

void TriggerTabPage::installInputHandlers()
{
    QPointer<TriggerTabPage> self(this);
    // The manager is shared and has one trigger handler, so this assignment replaces whichever was
    // set before. The handler can outlive the page, hence the QPointer.
    GamepadManager::shared().handlerTrigger = [self](int l2, int r2) {
        if (self)
            self->triggersMoved(l2, r2);
    };
}

void TriggerTabPage::triggersMoved(int l2, int r2)
{
    if (profile().rawPreviews) {
        // The swap shows only over USB; no locks, no start threshold.
        const bool swapped = (currentFeatures() & B::swapTriggers)
            && KSaveGamepadData::shared().connectType == ConnectionType::usb;
        leftCurvesView->currentValue = (swapped ? r2 : l2) / 255.0;
        rightCurvesView->currentValue = (swapped ? l2 : r2) / 255.0;
        leftCurvesView->refreshCurve();
        rightCurvesView->refreshCurve();
        return;
    }
    const bool swapped = currentFeatures() & B::swapTriggers;
    // From here on left and right mean the gauges, not the buttons: with the swap on, l2 = 255 and
    // r2 = 0 give leftRaw 0 and rightRaw 255.
    const int leftRaw = swapped ? r2 : l2;
    const int rightRaw = swapped ? l2 : r2;
    // A lock belongs to the button, and with the swap on L2 drives the right gauge, so the locks
    // do not match the gauges used below. Either lock therefore holds both gauges until the
    // button's release event.
    if (swapped && (m_leftLocked || m_rightLocked))
        return;
    if (GamepadManager::shared().lundenRealPlatform == GamepadMode::switchMode) {
        // A travel of 20 keeps the lock and 21 ends it, after which the dot follows the analog
        // value again. On other platforms the lock lasts until the release.
        if (leftRaw >= kUnlockTravel)
            m_leftLocked = false;
        if (rightRaw >= kUnlockTravel)
            m_rightLocked = false;
    }
    if (!m_leftLocked)
        showDot(leftCurvesView, leftRaw / 255.0);
    if (!m_rightLocked)
        showDot(rightCurvesView, rightRaw / 255.0);
}

void TriggerTabPage::showDot(CurvesView *curve, double value)
{
    // With a start of 0.2, a travel of 0.5 shows as 0.5 and one of 0.1 as 0. In the one-knob mode
    // reaching the start counts as a full press, so 0.5 shows as 1.0, while 0.1 shows as it is.
    const bool reached = value >= curve->startValue;
    if (isSwitchPlatform())
        curve->currentValue = reached ? 1.0 : value;
    else
        curve->currentValue = reached ? value : 0.0;
    curve->refreshCurve();
}

void TriggerTabPage::handleButtonEvent(const ButtonEvent &event)
{
    // Raw previews draw analog travel alone, so the locks stay clear for such a profile.
    if (profile().rawPreviews)
        return;
    const bool l2 = event.button == QLatin1String("L2");
    if (!l2 && event.button != QLatin1String("R2"))
        return;
    // Any state other than pressed unlocks the trigger and puts its dot back to 0.
    const bool pressed = event.state == ButtonState::pressed;
    (l2 ? m_leftLocked : m_rightLocked) = pressed;
    const bool swapped = currentFeatures() & B::swapTriggers;
    // L2 lights the left gauge and R2 the right; with the swap on the comparison turns round, so
    // L2 gives right and R2 left.
    CurvesView *curve = (l2 != swapped) ? leftCurvesView : rightCurvesView;
    curve->currentValue = pressed ? 1.0 : 0.0;
    curve->refreshCurve();
}

void TriggerTabPage::resizeEvent(QResizeEvent *event)
{
    ControllerTabPage::resizeEvent(event);
    const int sliderLeft = layoutPictureAndSliders(controllerImg, {kTriggerPictureW, kTriggerPictureH}, 100, leftSliderView, rightSliderView);
    const int pictureLeft = controllerImg->x();
    changeTriggerView->setGeometry(sliderLeft, rightSliderView->geometry().bottom() + 1 + 50, 280, 20);
    // The gauges' design squares: 50 below the picture's top, 62 in from
    // either side; a gauge's arc band lies above its square.
    const int side = int(CurvesView::side);
    const int top = controllerImg->y() + 50 - side;
    leftCurvesView->setGeometry(pictureLeft + 62, top, side, 2 * side);
    // Mirrors the left gauge: with the picture at x = 20 its right edge lies at 20 + 568 - 62 =
    // 526.
    rightCurvesView->setGeometry(pictureLeft + kTriggerPictureW - 62 - side, top, side, 2 * side);
    leftCurvesView->raise();
    rightCurvesView->raise();
    // Comes last, because laidOut() takes the children's present places as unscrolled and measures
    // the content from them.
    scroll()->laidOut();
}


