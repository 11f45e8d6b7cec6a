/*
 * Edits the stick ranges and the swap and inversion switches of a profile, and previews live input
 * on a controller picture. A slider move passes through rangeChanged(), which redraws the ring at
 * once and hands the values to the debouncer; when that settles, writeStickRanges() sends both
 * sticks. Switches write at once through switchChanged(). In the other direction
 * refreshFromModel() and showHeld() put the profile's values back on the controls, with m_loading
 * keeping this from counting as a change. Stick reports and button events end in showDot() or
 * showArrows(), depending on the feature word, preview flags and connection.
 */
#include "gamepad/views/StickTabPage.h"

#include "gamepad/views/TabScroll.h"

#include "gamepad/KSaveGamepadData.h"
#include "gamepad/views/CircleView.h"
#include "device/GamepadManager.h"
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

constexpr int kRing = 144;

// Up, left, down, right: showArrows() and the layout's arrow rectangles use the same indexes, so
// the order must change in all of them together.
const char *const kArrowImages[4] = {"mapping_UP_focus", "mapping_LEFT_focus", "mapping_DOWN_focus",
                                     "mapping_RIGHT_focus"};

bool overUsb() { return KSaveGamepadData::shared().connectType == ConnectionType::usb; }

} // namespace

StickTabPage::StickTabPage(const ControllerTabProfile &profile, QWidget *parent)
    : ControllerTabPage(profile, parent), leftSliderView(new CustomSliderAndTextView(this)),
      rightSliderView(new CustomSliderAndTextView(this)), controllerImg(new KImageView(this)),
      changeYView(new CustomSelectView(L(QStringLiteral("反转 Y 轴")), this)),
      changeXView(new CustomSelectView(L(QStringLiteral("反转 X 轴")), this)),
      changeLeftRightJoyView(new CustomLundenSwitchView(L(QStringLiteral("交换左摇杆与右摇杆")), this)),
      changeDirectionLeftJoyView(new CustomLundenSwitchView(L(QStringLiteral("交换方向键与左摇杆")), this)),
      leftCircleView(new CircleView(controllerImg)), rightCircleView(new CircleView(controllerImg)),
      m_debouncer(1000, 1000)
{
    setObjectName(QStringLiteral("StickTabPage"));
    controllerImg->setImageName(profile.picture(profile.stickPicture));
    // The rings and arrows are children of the picture, so their geometry is in its coordinates.
    for (CircleView *ring : {leftCircleView, rightCircleView}) {
        ring->innerRadius = 0;
        ring->outerRadius = StickPreview::ringRadius;
        ring->fillColor = QColor(0xBB, 0xBB, 0xBB, int(0.6 * 255));
    }
    for (int i = 0; i < 4; ++i) {
        directionHighlights[i] = new KImageView(QString::fromLatin1(kArrowImages[i]), controllerImg);
        directionHighlights[i]->hide();
    }

    // The handlers hold a guarded pointer, so a late call finds it null and does nothing. It is
    // still set while the destructor's body runs, which lets the final flush reach
    // writeStickRanges().
    QPointer<StickTabPage> self(this);
    leftSliderView->kSlider->needScroll = false;
    rightSliderView->kSlider->needScroll = false;
    leftSliderView->kSlider->onControlChanged = [self](RangeSlider *s) {
        if (self)
            self->rangeChanged(s, self->leftCircleView);
    };
    rightSliderView->kSlider->onControlChanged = [self](RangeSlider *s) {
        if (self)
            self->rangeChanged(s, self->rightCircleView);
    };
    m_debouncer.onSettled = [self] {
        if (self)
            self->writeStickRanges();
    };
    changeXView->btnHandler = [self](bool isLeft, bool leftOn, bool rightOn) {
        if (self)
            self->switchChanged(isLeft ? B::invertLeftX : B::invertRightX, isLeft ? leftOn : rightOn);
    };
    changeYView->btnHandler = [self](bool isLeft, bool leftOn, bool rightOn) {
        if (self)
            self->switchChanged(isLeft ? B::invertLeftY : B::invertRightY, isLeft ? leftOn : rightOn);
    };
    changeLeftRightJoyView->btnHandler = [self](bool on) {
        if (self)
            self->switchChanged(B::swapSticks, on);
    };
    changeDirectionLeftJoyView->btnHandler = [self](bool on) {
        if (self)
            self->switchChanged(B::swapDpadAndLeftStick, on);
    };

    for (QWidget *control : std::initializer_list<QWidget *>{
             leftSliderView->kSlider, rightSliderView->kSlider, changeYView->leftSwitch, changeYView->rightSwitch,
             changeXView->leftSwitch, changeXView->rightSwitch, changeLeftRightJoyView->rightSwitch,
             changeDirectionLeftJoyView->rightSwitch})
        reachable(control, {});
    relabel();
    // Each call's second widget is the next call's first. A control added in the middle needs both
    // neighbouring links changed, or the chain skips it.
    setTabOrder(leftSliderView->kSlider, rightSliderView->kSlider);
    setTabOrder(rightSliderView->kSlider, changeYView->leftSwitch);
    setTabOrder(changeYView->leftSwitch, changeYView->rightSwitch);
    setTabOrder(changeYView->rightSwitch, changeXView->leftSwitch);
    setTabOrder(changeXView->leftSwitch, changeXView->rightSwitch);
    setTabOrder(changeXView->rightSwitch, changeLeftRightJoyView->rightSwitch);
    setTabOrder(changeLeftRightJoyView->rightSwitch, changeDirectionLeftJoyView->rightSwitch);

    refreshFromModel();
}

// The L and R suffixes tell the two switches of a row apart for assistive tools, as both carry the
// same title.
void StickTabPage::relabel()
{
    leftSliderView->titleLb->setText(L(QStringLiteral("左摇杆")));
    rightSliderView->titleLb->setText(L(QStringLiteral("右摇杆")));
    changeYView->titleLb->setText(L(QStringLiteral("反转 Y 轴")));
    changeXView->titleLb->setText(L(QStringLiteral("反转 X 轴")));
    changeLeftRightJoyView->lb->setText(L(QStringLiteral("交换左摇杆与右摇杆")));
    changeDirectionLeftJoyView->lb->setText(L(QStringLiteral("交换方向键与左摇杆")));
    leftSliderView->kSlider->setAccessibleName(L(QStringLiteral("左摇杆")));
    rightSliderView->kSlider->setAccessibleName(L(QStringLiteral("右摇杆")));
    changeYView->leftSwitch->setAccessibleName(L(QStringLiteral("反转 Y 轴")) + QStringLiteral(" L"));
    changeYView->rightSwitch->setAccessibleName(L(QStringLiteral("反转 Y 轴")) + QStringLiteral(" R"));
    changeXView->leftSwitch->setAccessibleName(L(QStringLiteral("反转 X 轴")) + QStringLiteral(" L"));
    changeXView->rightSwitch->setAccessibleName(L(QStringLiteral("反转 X 轴")) + QStringLiteral(" R"));
    changeLeftRightJoyView->rightSwitch->setAccessibleName(L(QStringLiteral("交换左摇杆与右摇杆")));
    changeDirectionLeftJoyView->rightSwitch->setAccessibleName(L(QStringLiteral("交换方向键与左摇杆")));
}

StickTabPage::~StickTabPage()
{
    // A range still waiting goes out now; the write outlives the tab.
    m_debouncer.flush();
}

void StickTabPage::refreshFromModel()
{
    // A range still waiting goes out before the sliders show the profile
    // again (a language switch, the profile shown anew): it is the user's,
    // and the profile still holds the ranges it was made on.
    m_debouncer.flush();
    m_debouncer.cancel();
    showRanges();
    showFeatures(currentFeatures());
}

// Switches return to the profile's word at once; ranges only when no newer move waits, since
// showRanges() would overwrite the sliders that writeStickRanges() reads.
void StickTabPage::showHeld(ControllerField field)
{
    if (field == ControllerField::specialFeatures) {
        showFeatures(currentFeatures());
        return;
    }
    // A range moved again since the refused one goes out as it is.
    if (field != ControllerField::stickRanges || m_debouncer.isPending())
        return;
    m_debouncer.cancel(); // nothing waits: the next change writes whatever it repeats
    showRanges();
}

void StickTabPage::showRanges()
{
    const JoyParamsRecord &ranges = profile().fields.record().joystick;
    // Keeps rangeChanged() from passing these values to the debouncer, which would write the
    // profile's own ranges back to it.
    m_loading = true;
    RangeSlider *sliders[2] = {leftSliderView->kSlider, rightSliderView->kSlider};
    CircleView *rings[2] = {leftCircleView, rightCircleView};
    for (int i = 0; i < 2; ++i) {
        RangeSlider *s = sliders[i];
        // A slot without stick ranges shows the full travel.
        SelectionRange shown;
        if (ranges.flag != 0) {
            const double span = s->maxValue - s->minValue;
            // Stored bytes count in 128ths of full travel: on a slider from 0 to 1, byte 32 gives
            // 0.25 and 128 gives 1.0. Larger bytes are clamped to the end, and an empty slider
            // span gives 0 instead of dividing by zero.
            const auto knob = [&](quint8 b) { return span != 0 ? (b / 128.0 - s->minValue) / span : 0.0; };
            shown = {std::clamp(knob(ranges.range[i].startValue), 0.0, 1.0),
                     std::clamp(knob(ranges.range[i].endValue), 0.0, 1.0)};
        }
        s->setSelection(shown);
        rangeChanged(s, rings[i]);
    }
    m_loading = false;
}

void StickTabPage::tabShown()
{
    m_debouncer.cancel();
    ControllerTabPage::tabShown();
}

void StickTabPage::tabHidden()
{
    m_debouncer.flush();
    ControllerTabPage::tabHidden();
}

std::pair<double, double> StickTabPage::sliderValues(const RangeSlider *slider)
{
    const SelectionRange r = slider->selection();
    const double span = slider->maxValue - slider->minValue;
    return {slider->minValue + r.start * span, slider->minValue + r.end * span};
}

void StickTabPage::rangeChanged(RangeSlider *slider, CircleView *ring)
{
    const auto [s, e] = sliderValues(slider);
    ring->innerRadius = s * StickPreview::ringRadius;
    ring->outerRadius = e * StickPreview::ringRadius;
    ring->update();
    if (!m_loading)
        m_debouncer.changed(s, e);
}

// Reads both sliders afresh, not the pair given to the debouncer, which belongs to one stick.
// Moves of both sticks within one wait therefore go out complete.
void StickTabPage::writeStickRanges()
{
    const auto [ls, le] = sliderValues(leftSliderView->kSlider);
    const auto [rs, re] = sliderValues(rightSliderView->kSlider);
    writer().writeStickRanges(ls, le, rs, re, reportFailure(ControllerField::stickRanges));
}

void StickTabPage::switchChanged(quint32 bit, bool on)
{
    const quint32 word = B::withStickSwitch(currentFeatures(), bit, on);
    // Shows the new word before the write is answered; after a refusal showHeld() puts the
    // profile's word back.
    showFeatures(word);
    // The callback captures the scope, so loading lasts until the writer lets the callback go, not
    // just to the end of this method.
    auto loading = std::make_shared<Hud::LoadingScope>(this);
    auto failure = reportFailure(ControllerField::specialFeatures);
    writer().writeFeatureBits(B::stickPage, word & B::stickPage,
                              [loading, failure](const SlotFieldWriter::Result &r) { failure(r); });
}

void StickTabPage::showFeatures(quint32 word)
{
    const auto set = [](SwitchView *sw, bool on) {
        if (sw->isOn() != on)
            sw->setOn(on);
    };
    set(changeXView->leftSwitch, word & B::invertLeftX);
    set(changeXView->rightSwitch, word & B::invertRightX);
    set(changeYView->leftSwitch, word & B::invertLeftY);
    set(changeYView->rightSwitch, word & B::invertRightY);
    set(changeLeftRightJoyView->rightSwitch, word & B::swapSticks);
    set(changeDirectionLeftJoyView->rightSwitch, word & B::swapDpadAndLeftStick);
}

void StickTabPage::installInputHandlers()
{
    // The manager is shared and not owned by the tab, hence the guarded pointers. Buttons do not
    // come this way but through handleButtonEvent().
    QPointer<StickTabPage> self(this);
    GamepadManager &gm = GamepadManager::shared();
    gm.handlerLeftJoy = [self](int x, int y) {
        if (self)
            self->leftStickMoved(x, y);
    };
    gm.handlerRightJoy = [self](int x, int y) {
        if (self)
            self->rightStickMoved(x, y);
    };
}

void StickTabPage::leftStickMoved(int x, int y)
{
    // Every report carries the left stick as well as the direction pad:
    // while the pad is held, a resting stick leaves the picture to the pad.
    if (!m_pressedButtons.isEmpty() && StickPreview::arrows(x, y) == StickPreview::Arrows{})
        return;
    // With rawPreviews the swapped stick lights the arrows only over USB. Off USB it moves a dot
    // here, and handleButtonEvent() lights the arrows for the pad.
    const bool dpadSwapShown = profile().rawPreviews ? overUsb() : true;
    if ((currentFeatures() & B::swapDpadAndLeftStick) && dpadSwapShown) {
        showArrows(x, y);
        return;
    }
    showDot(StickPreview::Source::leftStick, x, y);
}

void StickTabPage::rightStickMoved(int x, int y) { showDot(StickPreview::Source::rightStick, x, y); }

void StickTabPage::handleButtonEvent(const ButtonEvent &event)
{
    if (!StickPreview::isDirectionPadButton(event.button))
        return;
    if (event.state == ButtonState::pressed)
        m_pressedButtons.insert(event.button);
    else
        m_pressedButtons.remove(event.button);
    // Worked out from all buttons still held, not from this event alone: letting go of left while
    // up is down leaves the position of up.
    const auto [x, y] = StickPreview::directionPadPosition(m_pressedButtons);
    if ((profile().rawPreviews || profile().directionPadArrowsOffUsb)
        && (currentFeatures() & B::swapDpadAndLeftStick) && !overUsb()) {
        // Off USB the controller reports the pad as the left stick.
        showArrows(x, y);
        return;
    }
    showDot(StickPreview::Source::directionPad, x, y);
}

void StickTabPage::showDot(StickPreview::Source source, int x, int y)
{
    const StickPreview::Dot dot = StickPreview::dot(source, x, y, previewFeatures(source));
    CircleView *ring = dot.onRightRing ? rightCircleView : leftCircleView;
    ring->betweet = dot.distance;
    ring->update();
    const double cx = ring->width() / 2.0;
    const double cy = ring->height() / 2.0;
    // Offsets count from the ring's middle: on a 144 wide ring an offset of (10, -5) draws at (82,
    // 67).
    ring->updateDisplay(cx, cy, cx + dot.px, cy + dot.py);
}

// Which bits the dot calculation may use. Without rawPreviews it gets the whole word. With it, at
// most swapSticks is passed: for the pad on any connection, for a stick over USB.
quint32 StickTabPage::previewFeatures(StickPreview::Source source) const
{
    const quint32 word = currentFeatures();
    if (!profile().rawPreviews)
        return word;
    // No inversions; the stick swap moves the sticks' dots only over USB.
    const bool swap = (word & B::swapSticks) && (source == StickPreview::Source::directionPad || overUsb());
    return swap ? B::swapSticks : 0;
}

void StickTabPage::showArrows(int x, int y)
{
    const StickPreview::Arrows a = StickPreview::arrows(x, y);
    const bool lit[4] = {a.up, a.left, a.down, a.right};
    // All four are set on each call, so an arrow no longer held goes out. A centred position
    // clears them all.
    for (int i = 0; i < 4; ++i)
        directionHighlights[i]->setVisible(lit[i]);
}

void StickTabPage::resizeEvent(QResizeEvent *event)
{
    ControllerTabPage::resizeEvent(event);
    const StickPictureLayout &picture = profile().stickLayout;
    const int sliderLeft = layoutPictureAndSliders(controllerImg, picture.frame, 20, leftSliderView, rightSliderView);
    // bottom() is top + height - 1, hence the + 1. With the right slider at y 200 and 40 high, the
    // rows start at 300, 393, 486 and 536.
    const int yY = rightSliderView->geometry().bottom() + 1 + 60;
    changeYView->setGeometry(sliderLeft, yY, 280, 68);
    changeXView->setGeometry(sliderLeft, yY + 68 + 25, 280, 68);
    changeLeftRightJoyView->setGeometry(sliderLeft, changeXView->geometry().bottom() + 1 + 25, 280, 20);
    changeDirectionLeftJoyView->setGeometry(sliderLeft, changeLeftRightJoyView->geometry().bottom() + 1 + 30, 280, 20);
    // The rings on the sticks and the arrows on the pad, as the picture is
    // drawn (without its drawing, its frame stands for it).
    const QRectF drawn = controllerImg->hasImage() ? controllerImg->drawnRect() : QRectF(QPointF(), QSizeF(picture.frame));
    const QSize natural = controllerImg->hasImage() ? controllerImg->imageSize() : picture.frame;
    // Layout points are in the picture's natural pixels. A 400 wide picture drawn 200 wide has
    // scale 0.5, so a stick at (100, 80) lies (50, 40) from the drawn corner. Arrows shrink with
    // the picture, while the rings keep their 144 side, as their radii do not scale either.
    const double scale = natural.width() > 0 ? drawn.width() / natural.width() : 1.0;
    const auto onPicture = [&](const QPointF &p) { return drawn.topLeft() + p * scale; };
    const auto ringAt = [&](const QPointF &stick) {
        return QRectF(onPicture(stick) - QPointF(kRing / 2.0, kRing / 2.0), QSizeF(kRing, kRing)).toRect();
    };
    leftCircleView->setGeometry(ringAt(picture.leftStick));
    rightCircleView->setGeometry(ringAt(picture.rightStick));
    for (int i = 0; i < 4; ++i) {
        const QRectF a = picture.arrows[size_t(i)];
        directionHighlights[i]->setGeometry(QRectF(onPicture(a.topLeft()), a.size() * scale).toRect());
    }
    scroll()->laidOut();
}


