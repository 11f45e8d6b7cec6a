#include "gamepad/views/ControllerTabPage.h"

#include "device/GamepadManager.h"
#include "device/SDeviceType.h"
#include "device/ChunkedTransfer.h"
#include "gamepad/GamepadKeyReporting.h"
#include "gamepad/KSaveGamepadData.h"
#include "gamepad/views/BaseKeyView.h"
#include "gamepad/views/TabScroll.h"
#include "gamepad/views/UnknownValueNote.h"
#include "kit/Hud.h"
#include "kit/RangeSlider.h"
#include "kit/SliderRows.h"
#include "kit/SwitchView.h"
#include "platform/Localizer.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QPainter>

#include <algorithm>

namespace {

// Marks the controls reachable() made, apart from the rows that hold them.
const char *const kReachable = "reachableControl";

// The frame drawn around the control that has the keyboard focus.
class FocusFrame : public QWidget
{
public:
    explicit FocusFrame(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("focusMark"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        hide();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0x40, 0xA0, 0xFF), 2));
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
    }
};

} // namespace

QString ControllerTabProfile::editionPicture(const QString &name)
{
    return SDeviceType::shared().currentNumber == 1 ? name + QStringLiteral("_tr") : name;
}

ControllerTabPage::ControllerTabPage(const ControllerTabProfile &profile, QWidget *parent)
    : FunctionTabPage(parent), m_profile(profile), m_focusFrame(new FocusFrame(this)),
      m_scroll(new TabScroll(this))
{
    m_unknownNote = UnknownValueNote::ofWriter([this]() -> SlotFieldWriter & { return writer(); },
                                               [this] { return shownFields(); }, [this] { refreshFromModel(); },
                                               this);
    // The frame follows its control, also while the tab scrolls.
    m_focusFrame->setProperty(TabScroll::followsAnotherWidget(), true);
    connect(Localizer::instance(), &Localizer::languageChanged, this, [this] { relabel(); });
    connect(m_scroll->bar(), &QScrollBar::valueChanged, this, [this] {
        if (m_focusFrame->isVisible() && focusWidget())
            placeFocusFrame(focusWidget());
    });
    keyJoyManager.onButtonEvent = [this](const ButtonEvent &e) { handleButtonEvent(e); };
}

ControllerTabPage::~ControllerTabPage()
{
    stopLive();
}

quint32 ControllerTabPage::currentFeatures() const
{
    return m_profile.fields.record().specialFeature.feature;
}

QList<ControllerField> ControllerTabPage::shownFields() const
{
    return {ControllerField::rumble, ControllerField::stickRanges, ControllerField::triggerRanges,
            ControllerField::specialFeatures};
}

void ControllerTabPage::refreshUnknown() { m_unknownNote->refresh(); }

void ControllerTabPage::resizeEvent(QResizeEvent *event)
{
    FunctionTabPage::resizeEvent(event);
    m_unknownNote->refresh();
}

void ControllerTabPage::tabShown()
{
    startLive();
    refreshUnknown();
}

void ControllerTabPage::tabHidden() { stopLive(); }

void ControllerTabPage::showEvent(QShowEvent *event)
{
    FunctionTabPage::showEvent(event);
    startLive();
    refreshUnknown();
}

void ControllerTabPage::hideEvent(QHideEvent *event)
{
    FunctionTabPage::hideEvent(event);
    stopLive();
}

void ControllerTabPage::startLive()
{
    if (m_live)
        return;
    m_live = true;
    keyJoyManager.resetPressTimes();
    BaseKeyView::installReceivers(BaseKeyView::receiversFor(this, &keyJoyManager));
    installInputHandlers();
    liveInputChanged(true);
    const QString &source = m_profile.fields.keyReportingSource;
    if (!source.isEmpty() && !writer().isBusy())
        GamepadKeyReporting::setKeyReportingState(true, source);
}

void ControllerTabPage::stopLive()
{
    if (!m_live)
        return;
    m_live = false;
    liveInputChanged(false);
    const QString &source = m_profile.fields.keyReportingSource;
    if (!source.isEmpty()) {
        writer().leaveReportingOff();
        GamepadKeyReporting::setKeyReportingState(false, source + QStringLiteral("页面离开"));
    }
}

SlotFieldWriter::Done ControllerTabPage::reportFailure(ControllerField field)
{
    QPointer<ControllerTabPage> self(this);
    return [self, field](const SlotFieldWriter::Result &r) {
        if (!self)
            return;
        // The writer has put the record back to what the controller holds
        // (or, when it could not read it, to what it last held: the note
        // says so).
        if (!r)
            self->showHeld(field);
        self->refreshUnknown();
    };
}

void ControllerTabPage::reachable(QWidget *control, const QString &name)
{
    control->setFocusPolicy(Qt::StrongFocus);
    control->setAccessibleName(name);
    control->setProperty(kReachable, true);
    control->installEventFilter(this);
    // The rows the control lies in move it when the tab lays them out: the
    // focus frame follows them too.
    for (QWidget *row = control->parentWidget(); row && row != this; row = row->parentWidget())
        row->installEventFilter(this);
}

int ControllerTabPage::layoutPictureAndSliders(QWidget *picture, QSize size, int top, QWidget *first,
                                               QWidget *second, int rowHeight)
{
    const int pictureLeft = width() / 2 + 164 - size.width() / 2;
    picture->setGeometry(pictureLeft, top, size.width(), size.height());
    const int left = std::max(20, pictureLeft - m_profile.sliderGap - 280);
    first->setGeometry(left, 20, 280, rowHeight);
    second->setGeometry(left, 20 + rowHeight + 38, 280, rowHeight);
    return left;
}

void ControllerTabPage::placeFocusFrame(QWidget *control)
{
    const QRect r(control->mapTo(this, QPoint(0, 0)), control->size());
    m_focusFrame->setGeometry(r.adjusted(-4, -4, 4, 4));
    m_focusFrame->raise();
    m_focusFrame->show();
}

bool ControllerTabPage::eventFilter(QObject *watched, QEvent *event)
{
    auto *control = qobject_cast<QWidget *>(watched);
    if (control && !control->property(kReachable).toBool()) {
        // A row holding a reachable control moved or changed its size.
        if (event->type() == QEvent::Move || event->type() == QEvent::Resize) {
            QWidget *focused = focusWidget();
            if (focused && focused->hasFocus() && m_focusFrame->isVisible() && control->isAncestorOf(focused))
                placeFocusFrame(focused);
        }
        return FunctionTabPage::eventFilter(watched, event);
    }
    if (control) {
        switch (event->type()) {
        case QEvent::FocusIn:
            m_scroll->ensureVisible(control);
            placeFocusFrame(control);
            break;
        case QEvent::FocusOut:
            m_focusFrame->hide();
            break;
        case QEvent::Move:
        case QEvent::Resize:
            if (control->hasFocus())
                placeFocusFrame(control);
            break;
        case QEvent::KeyPress:
            if (handleKey(control, static_cast<QKeyEvent *>(event)))
                return true;
            break;
        default:
            break;
        }
    }
    return FunctionTabPage::eventFilter(watched, event);
}

bool ControllerTabPage::handleKey(QWidget *control, QKeyEvent *event)
{
    const int key = event->key();
    if (auto *sw = qobject_cast<SwitchView *>(control)) {
        if (key != Qt::Key_Space && key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        sw->toggleSwitch();
        return true;
    }
    int step = 0;
    if (key == Qt::Key_Left || key == Qt::Key_Down)
        step = -1;
    else if (key == Qt::Key_Right || key == Qt::Key_Up)
        step = 1;
    if (step == 0)
        return false;
    if (auto *slider = qobject_cast<RangeSlider *>(control)) {
        if (!slider->enabled)
            return true;
        SelectionRange range = slider->selection();
        // The arrows move the ringed knob; Shift rings the end knob first.
        if (event->modifiers() & Qt::ShiftModifier)
            slider->setFocusKnob(DraggedSlider::end);
        const bool endKnob = slider->needRight && slider->focusKnob() == DraggedSlider::end;
        const double delta = step * keyboardStep;
        if (endKnob)
            range.end = std::clamp(range.end + delta, range.start + slider->gap(), 1.0);
        else
            range.start = std::clamp(range.start + delta, 0.0, std::max(0.0, range.end - slider->gap()));
        slider->setSelection(range);
        slider->layoutValueLabels();
        return true;
    }
    if (auto *slider = qobject_cast<KLevelSlider *>(control)) {
        auto *row = qobject_cast<CustomLevelSliderAndTextView *>(slider->parentWidget());
        if (!row)
            return false;
        const int level = std::clamp(row->sliderValue + step, 0, 5);
        if (level != row->sliderValue) {
            row->sliderValue = level;
            row->refreshSlider();
            if (row->handlerSliderValue)
                row->handlerSliderValue(level);
        }
        return true;
    }
    return false;
}
