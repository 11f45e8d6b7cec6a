/*
 * Implements the switch, the key cap and the up/down arrows of the lighting page. Each keeps its
 * state in a field and has a method that turns that state into colours and positions of its child
 * views, so code that sets a field directly must call that method afterwards. User input ends in a
 * callback to the owner, while showing a state from outside does not. The switch and the cap share
 * the helpers that decide what counts as a click or a key press.
 */
#include "models/trevel/STrevelLightControls.h"

#include "kit/ColorUtils.h"
#include "kit/KSymbolView.h"
#include "keyboard/views/KeyboardLightViewParts.h"
#include "platform/Localizer.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace {

QColor trevelHex(const char *text)
{
    return colorFromHexString(QString::fromLatin1(text));
}

// Auto-repeat is left out so that holding Space down acts once instead of flipping the switch over
// and over. Return and Enter are separate Qt keys, the latter on the keypad.
bool isPressKey(const QKeyEvent *event)
{
    return !event->isAutoRepeat()
           && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter);
}

// A click recognised on release: a left press, then its release inside the
// view. notePress() gives the pressed flag; clickCompletes() ends it.
bool notePress(QMouseEvent *event)
{
    // Accepting keeps the press from going on to the parent widget. A press of another button
    // returns false and so cancels a left click already begun.
    event->accept();
    return event->button() == Qt::LeftButton;
}

bool clickCompletes(bool &pressed, QMouseEvent *event, const QWidget *view)
{
    event->accept();
    // Worked out before the flag is cleared. The position is in the view's own coordinates: on a
    // 44 by 24 switch, a release at (50, 12) is outside and gives no click.
    const bool click =
        pressed && event->button() == Qt::LeftButton && view->rect().contains(event->position().toPoint());
    // Cleared by any release, even outside the view or of another button, so a stale press cannot
    // complete a later click.
    pressed = false;
    return click;
}

// The keyboard focus mark of the lighting controls.
const char *const kFocusColor = "#80D5FF";

} // namespace

// --- Toggle switch --------------------------------------------------------

STrevelToggleSwitch::STrevelToggleSwitch(QWidget *parent)
    : QWidget(parent)
    , trackView(new KLayerView(this))
    , knobView(new KLayerView(this))
{
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(L(QStringLiteral("开关")));
    // The track and knob cover the switch; letting the mouse through them leaves press and release
    // to the switch's own handlers.
    trackView->setAttribute(Qt::WA_TransparentForMouseEvents);
    knobView->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Half the height in both cases: 12 rounds the ends of the 24 high track, 10 makes the 20 wide
    // knob a circle.
    trackView->setCornerRadius(12);
    knobView->setCornerRadius(10);
    knobView->setBackgroundColor(QColor(Qt::white));
    resize(44, 24);
    updateAppearance();
}

void STrevelToggleSwitch::updateAppearance()
{
    trackView->setBackgroundColor(trevelHex(isOn ? "#80D5FF" : "#4A4A4A"));
    placeKnob();
}

void STrevelToggleSwitch::placeKnob()
{
    const int knob = 20;
    // Keeps 2 points from either end: at a width of 44 the knob sits at 22 when on and at 2 when
    // off.
    const int x = isOn ? width() - 2 - knob : 2;
    knobView->setGeometry(x, (height() - knob) / 2, knob, knob);
}

// The user's path, by mouse or keyboard. State and look change before didToggle runs, so the
// owner's handler sees the switch already in its new position and may set it again.
void STrevelToggleSwitch::toggle()
{
    isOn = !isOn;
    updateAppearance();
    if (didToggle)
        didToggle(isOn);
}

void STrevelToggleSwitch::mousePressEvent(QMouseEvent *event)
{
    m_pressed = notePress(event);
}

void STrevelToggleSwitch::mouseReleaseEvent(QMouseEvent *event)
{
    if (clickCompletes(m_pressed, event, this))
        toggle();
}

void STrevelToggleSwitch::keyPressEvent(QKeyEvent *event)
{
    if (isPressKey(event)) {
        event->accept();
        toggle();
        return;
    }
    // Other keys, and repeats of the press keys, go to the base class so that they can still reach
    // the parent widget.
    QWidget::keyPressEvent(event);
}

void STrevelToggleSwitch::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The track fills the switch, 24 points high, centred.
    trackView->setGeometry(0, (height() - 24) / 2, width(), 24);
    // The knob's place depends on the width when on and on the height always, so it is redone with
    // each resize.
    placeKnob();
}

void STrevelToggleSwitch::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // The track of a switch that is on has this same colour, so the lighter shade is what lets the
    // focus border stand out.
    trackView->setBorder(2, trevelHex(kFocusColor).lighter(130));
}

void STrevelToggleSwitch::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    trackView->setBorder(0, Qt::transparent);
}

// --- Key cap --------------------------------------------------------------

STrevelKeyboardKey::STrevelKeyboardKey(QWidget *parent)
    : KLayerView(parent)
    , label(Kit::makeTitleLabel(this, 11))
    , iconView(new KSymbolView(QStringLiteral("moon.fill"), Qt::white, this))
{
    setFocusPolicy(Qt::StrongFocus);
    setCornerRadius(4);
    iconView->hide();
    updateAppearance();
}

// Turned off wins over selected: a cap with both flags shows the moon on the dark fill and no
// title. Both branches set the label's and the icon's visibility, so a cap can go from any state
// to any other.
void STrevelKeyboardKey::updateAppearance()
{
    if (isTurnedOff) {
        setBackgroundColor(trevelHex("#1A1A1A"));
        setBorder(1, trevelHex("#333333"));
        label->hide();
        iconView->show();
    } else {
        const QColor fill = trevelHex(isSelected ? "#00BCD4" : "#2B2B2B");
        setBackgroundColor(fill);
        setBorder(1, trevelHex(isSelected ? "#00BCD4" : "#555555"));
        // White on the selection colour reads too faintly; the selected cap
        // takes the dark title.
        Kit::setTextColor(label, isSelected ? readableTitleOn(fill) : QColor(Qt::white));
        label->show();
        iconView->hide();
    }
    // The accessible name is taken from the title here, so a title set later reaches it on the
    // next call. An empty title leaves the name as it was.
    if (!label->text().isEmpty())
        setAccessibleName(label->text());
}

// Reports the click without touching isSelected; the owner decides what it means, sets the flags
// and calls updateAppearance().
void STrevelKeyboardKey::keyTapped()
{
    if (onClick)
        onClick();
}

void STrevelKeyboardKey::paintEvent(QPaintEvent *event)
{
    KLayerView::paintEvent(event);
    if (!hasFocus())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(trevelHex(kFocusColor), 2));
    // The 2 wide pen is centred on its path, so moving the path in by 1 keeps the whole ring
    // inside the cap.
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
}

void STrevelKeyboardKey::mousePressEvent(QMouseEvent *event)
{
    m_pressed = notePress(event);
}

void STrevelKeyboardKey::mouseReleaseEvent(QMouseEvent *event)
{
    if (clickCompletes(m_pressed, event, this))
        keyTapped();
}

void STrevelKeyboardKey::keyPressEvent(QKeyEvent *event)
{
    if (isPressKey(event)) {
        event->accept();
        keyTapped();
        return;
    }
    KLayerView::keyPressEvent(event);
}

void STrevelKeyboardKey::resizeEvent(QResizeEvent *event)
{
    KLayerView::resizeEvent(event);
    label->setGeometry(rect());
    iconView->setGeometry((width() - 16) / 2, (height() - 16) / 2, 16, 16);
}

void STrevelKeyboardKey::focusInEvent(QFocusEvent *event)
{
    KLayerView::focusInEvent(event);
    // The focus ring is drawn in paintEvent() and not as a layer border, which already shows the
    // cap's state, so a focus change needs a repaint.
    update();
}

void STrevelKeyboardKey::focusOutEvent(QFocusEvent *event)
{
    KLayerView::focusOutEvent(event);
    update();
}

// --- Direction buttons ----------------------------------------------------

DirectionButton::DirectionButton(const QString &symbolName, bool isSelected, QWidget *parent)
    : BaseButton(parent)
    , iconView(new KSymbolView(symbolName, Qt::white, this))
{
    button->setWantsLayer(true);
    button->setCornerRadius(6);
    button->show();
    // The button fills the whole control, so it goes to the bottom of the stack to leave the arrow
    // icon visible.
    button->lower();
    setSelected(isSelected);
}

// Changes the look only and calls nothing, so the owner can use it to show a state.
void DirectionButton::setSelected(bool selected)
{
    isSelectedState = selected;
    button->setBackgroundColor(trevelHex(selected ? "#3A3A3A" : "#2B2B2B"));
    iconView->setTintColor(selected ? QColor(Qt::white) : trevelHex("#888888"));
}

void DirectionButton::resizeEvent(QResizeEvent *event)
{
    BaseButton::resizeEvent(event);
    button->setGeometry(rect());
    iconView->setGeometry((width() - 20) / 2, (height() - 20) / 2, 20, 20);
}

STrevelDirectionButtons::STrevelDirectionButtons(QWidget *parent)
    : QWidget(parent)
    , upBtn(new DirectionButton(QStringLiteral("arrow.up"), true, this))
    , downBtn(new DirectionButton(QStringLiteral("arrow.down"), false, this))
{
    KeyboardLightParts::keepRelabelled(this, [this] {
        upBtn->setAccessibleName(L(QStringLiteral("向上")));
        downBtn->setAccessibleName(L(QStringLiteral("向下")));
    });
    upBtn->clickHandle = [this] { choose(true); };
    downBtn->clickHandle = [this] { choose(false); };
}

// Always sets both arrows, so exactly one is lit. It does not call onDirectionChanged, which lets
// the page show a record's direction without reporting it as a user's choice.
void STrevelDirectionButtons::showDirection(bool up)
{
    isUpSelected = up;
    upBtn->setSelected(up);
    downBtn->setSelected(!up);
}

// Clicking the arrow already lit does nothing. With up lit, a click on down lights down and then
// reports false, once.
void STrevelDirectionButtons::choose(bool up)
{
    if (isUpSelected == up)
        return;
    showDirection(up);
    if (onDirectionChanged)
        onDirectionChanged(up);
}

void STrevelDirectionButtons::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    upBtn->setGeometry(0, (height() - 32) / 2, 40, 32);
    // QRect::right() is the last column inside the rectangle, 39 for a width of 40, so the 1 gets
    // past it and the 6 is the gap: the down arrow starts at 46.
    downBtn->setGeometry(upBtn->geometry().right() + 1 + 6, (height() - 32) / 2, 40, 32);
}
