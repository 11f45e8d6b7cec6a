/*
 * Shows one DPI stage as a card and reports the user's edits of it. configure() fills the card
 * from a stage; stepper clicks and typed values are rounded by the functions at the top and leave
 * through onValueChanged as an X and Y pair. While xyEnabled is off, the Y row is hidden and the X
 * value is sent for both axes. An off stage is dimmed and its fields are locked. A press on an
 * inactive or off card is taken by the card itself, which asks to become active through onActivate
 * instead of doing so on its own.
 */
#include "models/quessa_mouse/views/QuessaMouseDPIStageCardView.h"

#include "models/quessa_mouse/QuessaMouseRecords.h"
#include "models/quessa_mouse/views/QuessaMouseKit.h"

#include "kit/ColorUtils.h"
#include "kit/KSymbolView.h"
#include "kit/SwitchView.h"
#include "platform/Localizer.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace QuessaMouseDPIValues {

namespace {
// Accepts a whole decimal number and nothing around it. toLongLong() skips blanks at the ends, so
// the comparison with the trimmed text is what rejects " 800". Empty text, letters and values too
// large for the type fail through ok.
std::optional<long long> decimalInteger(const QString &text)
{
    bool ok = false;
    const long long v = text.toLongLong(&ok, 10);
    if (!ok || text.trimmed() != text)
        return std::nullopt;
    return v;
}
} // namespace

// The value for a text the user has finished typing: rounded down to a multiple of step, then
// clamped. Unreadable text gives the minimum. The sums stay in long long until after the clamp, so
// a huge number ends at the maximum instead of wrapping in the cast to int.
int committed(const QString &text)
{
    const std::optional<long long> v = decimalInteger(text);
    if (!v)
        return minimum;
    return int(std::clamp<long long>(*v / step * step, minimum, maximum));
}

// Reads the axis that is not being stepped. It is clamped but not rounded, so stepping X does not
// alter a Y that lies between two steps. An unreadable text gives 1600, the number the fields
// start with.
int otherAxis(const QString &text)
{
    const std::optional<long long> v = decimalInteger(text);
    if (!v)
        return 1600;
    return int(std::clamp<long long>(*v, minimum, maximum));
}

// The stepper's counterpart of committed(). NaN and infinity are caught first because they cannot
// be cast to int, and the clamp is done in double so that the cast is in range.
int snapped(double value)
{
    if (!std::isfinite(value))
        return minimum;
    const double s = std::trunc(value / step) * step;
    return int(std::clamp(s, double(minimum), double(maximum)));
}

} // namespace QuessaMouseDPIValues

QuessaMouseRowBackground::QuessaMouseRowBackground(QWidget *parent)
    : QuessaMousePanelView(QStringLiteral("#292929"), {}, 14, parent)
{
}

QuessaMouseFieldBox::QuessaMouseFieldBox(QWidget *parent)
    : QuessaMousePanelView(QStringLiteral("#111111"), QStringLiteral("#333333"), 10, parent)
{
}

// Starts with a transparent background, so the box behind it shows through until setBoxLook()
// gives the field a box of its own.
QuessaMouseField::QuessaMouseField(QWidget *parent) : QLineEdit(parent)
{
    setFrame(false);
    setTextMargins(leftInset, 0, rightInset, 0);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont f = font();
    f.setPixelSize(12);
    f.setStyleHint(QFont::Monospace);
    setFont(f);
    setTextColor(QStringLiteral("#D1D1D1"));
}

// name() writes the colour as #rrggbb, a form the style sheet understands; any alpha is dropped.
void QuessaMouseField::setTextColor(const QString &color)
{
    m_textColor = colorFromHexString(color).name();
    applyLook();
}

void QuessaMouseField::setBoxLook(const QString &fill, const QString &border, int radius)
{
    m_boxFill = colorFromHexString(fill).name();
    m_boxBorder = colorFromHexString(border).name();
    m_boxRadius = radius;
    applyLook();
}

// Writes the whole style sheet anew, since setting one replaces the last: text colour and box look
// must both be in it. An empty m_boxFill means that no box look has been set.
void QuessaMouseField::applyLook()
{
    if (m_boxFill.isEmpty()) {
        setStyleSheet(QStringLiteral("QLineEdit{background:transparent;border:none;color:%1;}").arg(m_textColor));
        return;
    }
    setStyleSheet(QStringLiteral("QLineEdit{background:%1;border:1px solid %2;border-radius:%3px;color:%4;}")
                      .arg(m_boxFill, m_boxBorder, QString::number(m_boxRadius), m_textColor));
}

QuessaMouseMiniStepper::QuessaMouseMiniStepper(QWidget *parent) : QWidget(parent)
{
    auto *panel = new QuessaMousePanelView(QStringLiteral("#282828"), QStringLiteral("#262626"), 6, this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(panel);
    auto *stack = new QVBoxLayout(panel);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    upButton = makeQuessaMouseSymbolButton(QStringLiteral("chevron.up"), QStringLiteral("#BDBDBD"), 7, panel);
    downButton = makeQuessaMouseSymbolButton(QStringLiteral("chevron.down"), QStringLiteral("#BDBDBD"), 7, panel);
    // Both buttons may grow and get the same stretch below, so they split the stepper's height
    // evenly.
    upButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    downButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_upSymbol = quessaMouseButtonSymbol(upButton);
    m_downSymbol = quessaMouseButtonSymbol(downButton);
    const auto name = [this] {
        upButton->setAccessibleName(L(QStringLiteral("增加")));
        downButton->setAccessibleName(L(QStringLiteral("减少")));
    };
    // Run once now and again on a language change, so the names are set in one place.
    name();
    connect(Localizer::instance(), &Localizer::languageChanged, this, name);
    stack->addWidget(upButton, 1);
    stack->addWidget(downButton, 1);
    connect(upButton, &QPushButton::clicked, this, [this] { stepUp(); });
    connect(downButton, &QPushButton::clicked, this, [this] { stepDown(); });
    setArrowTint(QStringLiteral("#BDBDBD"));
}

// Stops at maxValue but still calls onChange there. The value is not rounded here: the card does
// that in stepperChanged() and writes the result back.
void QuessaMouseMiniStepper::stepUp()
{
    if (!isEnabledControl)
        return;
    value = std::min(value + increment, maxValue);
    if (onChange)
        onChange();
}

void QuessaMouseMiniStepper::stepDown()
{
    if (!isEnabledControl)
        return;
    value = std::max(value - increment, minValue);
    if (onChange)
        onChange();
}

// Being disabled does not change the arrows by itself; the owner sets the tint along with
// isEnabledControl.
void QuessaMouseMiniStepper::setArrowTint(const QString &color)
{
    m_tint = colorFromHexString(color).name();
    m_upSymbol->setTintColor(colorFromHexString(color));
    m_downSymbol->setTintColor(colorFromHexString(color));
}

// Indexes outside 0 to 5 take the nearest end, so 9 gets the last colour instead of reading past
// the table.
QString QuessaMouseDPIStageCardView::badgeColor(int index)
{
    static const char *const colours[] = {"#E4C52E", "#159447", "#C85A28", "#D4357D", "#217EC0", "#C62FC6"};
    return QString::fromLatin1(colours[std::clamp(index, 0, 5)]);
}

// The index counts from 0 and is clamped to the six stages; the badge and the accessible names
// show it from 1. The children are placed by placeLayout(), not by a Qt layout.
QuessaMouseDPIStageCardView::QuessaMouseDPIStageCardView(int stageIndex, QWidget *parent)
    : QuessaMousePanelView(QStringLiteral("#1F1F1F"), QStringLiteral("#1F1F1F"), 12, parent),
      index(std::clamp(stageIndex, 0, 5))
{
    setAccessibleName(QStringLiteral("DPI %1").arg(index + 1));
    stageLabel = new QLabel(QString::number(index + 1), this);
    stageLabel->setAlignment(Qt::AlignCenter);
    stageLabel->setGeometry(10, 10, 18, 18);
    stageLabel->setStyleSheet(QStringLiteral("QLabel{background:%1;color:#000000;border-radius:5px;font-size:11px;font-weight:bold;}")
                                  .arg(badgeColor(index)));
    // A press on the number falls through to the card and activates it like a press beside it.
    stageLabel->setAttribute(Qt::WA_TransparentForMouseEvents);

    enabledSwitch = new SwitchView(this);
    enabledSwitch->resize(28, 16);
    enabledSwitch->setAccessibleName(QStringLiteral("DPI %1").arg(index + 1));
    connect(enabledSwitch, &SwitchView::actionTriggered, this, [this] { toggleChanged(); });

    xLabel = makeQuessaMouseLabel(QStringLiteral("X"), 11, QStringLiteral("#888888"), QFont::Normal, this);
    yLabel = makeQuessaMouseLabel(QStringLiteral("Y"), 11, QStringLiteral("#888888"), QFont::Normal, this);
    xRow = new QuessaMouseRowBackground(this);
    yRow = new QuessaMouseRowBackground(this);
    xFieldBox = new QuessaMouseFieldBox(xRow);
    yFieldBox = new QuessaMouseFieldBox(yRow);
    xField = new QuessaMouseField(xFieldBox);
    yField = new QuessaMouseField(yFieldBox);
    xField->setText(QStringLiteral("1600"));
    yField->setText(QStringLiteral("1600"));
    xField->setAccessibleName(QStringLiteral("DPI %1 X").arg(index + 1));
    yField->setAccessibleName(QStringLiteral("DPI %1 Y").arg(index + 1));
    xStepper = new QuessaMouseMiniStepper(xFieldBox);
    yStepper = new QuessaMouseMiniStepper(yFieldBox);
    // onChange is a plain function, not a connection that Qt drops with the card, so it checks
    // that the card still exists.
    QPointer<QuessaMouseDPIStageCardView> self(this);
    xStepper->onChange = [self] {
        if (self)
            self->stepperChanged(self->xStepper);
    };
    yStepper->onChange = [self] {
        if (self)
            self->stepperChanged(self->yStepper);
    };
    for (QuessaMouseField *f : {xField, yField}) {
        // Committed on Return, or when editing of a changed text ends.
        connect(f, &QLineEdit::returnPressed, this, [this] { commitFieldValues(); });
        // Leaving a field that was merely visited reports nothing. Both flags are checked because
        // a commit takes in both fields.
        connect(f, &QLineEdit::editingFinished, this, [this] {
            if (xField->isModified() || yField->isModified())
                commitFieldValues();
        });
        f->installEventFilter(this);
    }
    // Presses land on the buttons inside a stepper, not on the stepper, so the filter goes on all
    // of its descendants. This has to come after the steppers were built.
    for (QuessaMouseMiniStepper *s : {xStepper, yStepper}) {
        s->installEventFilter(this);
        for (QWidget *w : s->findChildren<QWidget *>())
            w->installEventFilter(this);
    }

    disabledHintBox = new QuessaMousePanelView(QStringLiteral("#414141"), {}, 8, this);
    disabledHint = makeQuessaMouseLabel(L(QStringLiteral("请启用开关后进行配置")), 14, QStringLiteral("#999999"),
                                        QFont::Normal, disabledHintBox);
    disabledHint->setAlignment(Qt::AlignCenter);
    disabledHintBox->hide();
    connect(Localizer::instance(), &Localizer::languageChanged, this,
            [this] { disabledHint->setText(L(QStringLiteral("请启用开关后进行配置"))); });

    // An off card is drawn at half opacity.
    m_dim = new QGraphicsOpacityEffect(this);
    m_dim->setOpacity(0.5);
    // The effect stays installed for good; applyEnabledState() switches it on and off.
    m_dim->setEnabled(false);
    setGraphicsEffect(m_dim);
    m_hintTimer.setSingleShot(true);
    m_hintTimer.setCallback([this] { disabledHintBox->hide(); });

    yStepper->hide();
    xLabel->hide();
    yLabel->hide();
    enabledSwitch->setOn(isEnabledStage);
    applyLayout();
    updateBorder();
}

// Shows or hides the Y parts for the current mode and remembers that mode, so configure() can skip
// this when nothing changed.
void QuessaMouseDPIStageCardView::applyLayout()
{
    isLaidOutForXY = xyEnabled;
    ++layoutBuilds;
    xLabel->setVisible(xyEnabled);
    yLabel->setVisible(xyEnabled);
    yRow->setVisible(xyEnabled);
    yStepper->setVisible(xyEnabled);
    placeLayout();
}

// Places everything from the card's current size, so it runs on a change of mode as well as on a
// resize. The std::max calls keep widths from going negative while the card is still narrow.
void QuessaMouseDPIStageCardView::placeLayout()
{
    const int w = width(), h = height();
    // Centres the switch on the badge, whose middle is at 10 + 9 = 19: a switch 16 high starts at
    // 11.
    enabledSwitch->move(w - 8 - enabledSwitch->width(), 10 + 9 - enabledSwitch->height() / 2);
    if (xyEnabled) {
        const int labelW = 10;
        const int rowLeft = 10 + labelW + 6;
        // The X row covers 40 to 67. bottom() is the last pixel inside, hence the + 1 before the
        // gap of 8, and the Y row starts at 76.
        xRow->setGeometry(rowLeft, 10 + 18 + 12, std::max(0, w - 10 - rowLeft), 28);
        yRow->setGeometry(rowLeft, xRow->geometry().bottom() + 1 + 8, std::max(0, w - 10 - rowLeft), 28);
        xLabel->setGeometry(10, xRow->y(), labelW, 28);
        yLabel->setGeometry(10, yRow->y(), labelW, 28);
        xLabel->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
        yLabel->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    } else {
        // A lone X row starts at half the card's height.
        xRow->setGeometry(10, h / 2 + 15 - 15, std::max(0, w - 20), 30);
    }
    for (auto [row, box, field, stepper] :
         {std::tuple{xRow, xFieldBox, xField, xStepper}, std::tuple{yRow, yFieldBox, yField, yStepper}}) {
        // In a row 28 high the box is 20 high and the stepper 16. The stepper begins 17 from the
        // box's right edge, and the field ends 2 before it, so text does not run under the arrows.
        box->setGeometry(row->rect().adjusted(4, 4, -4, -4));
        stepper->setGeometry(box->width() - 3 - 14, 2, 14, std::max(0, box->height() - 4));
        field->setGeometry(0, 0, std::max(0, stepper->x() - 2), box->height());
    }
    const QRect lastBox = xyEnabled ? yRow->geometry() : xRow->geometry();
    // The text's width plus 8 on both sides, but at least 8 narrower than the card. The hint is
    // centred over the lowest visible row.
    const int hintW = std::min(w - 8, disabledHint->sizeHint().width() + 16);
    disabledHintBox->setGeometry((w - hintW) / 2, lastBox.center().y() - 14, std::max(0, hintW), 28);
    disabledHint->setGeometry(disabledHintBox->rect().adjusted(8, 0, -8, 0));
}

void QuessaMouseDPIStageCardView::resizeEvent(QResizeEvent *event)
{
    QuessaMousePanelView::resizeEvent(event);
    placeLayout();
}

// Fills the card without calling onValueChanged, so showing a stage is not taken for an edit.
// isEnabledStage has to be set before the two calls at the end, which read it.
void QuessaMouseDPIStageCardView::configure(const QuessaMouseDPIStage &stage, bool xy)
{
    xyEnabled = xy;
    isEnabledStage = stage.enabled;
    enabledSwitch->setOn(stage.enabled);
    xField->setText(QString::number(stage.x));
    yField->setText(QString::number(stage.y));
    // The steppers keep their own number, which must match the text or the next click would start
    // from an old value.
    xStepper->value = stage.x;
    yStepper->value = stage.y;
    if (!isLaidOutForXY || *isLaidOutForXY != xyEnabled)
        applyLayout();
    applyFieldColors();
    applyEnabledState(isEnabledStage);
}

// The fields have to be empty for the placeholder to show. Call it after configure(), which writes
// numbers into both fields and resets the X placeholder.
void QuessaMouseDPIStageCardView::showValuesUnknown()
{
    for (QuessaMouseField *field : {xField, yField}) {
        field->clear();
        field->setPlaceholderText(L(QStringLiteral("未知")));
    }
}

// Goes by isEnabledStage, so set that first. Turning a stage on also removes the hint that asks
// for it.
void QuessaMouseDPIStageCardView::applyFieldColors()
{
    if (isEnabledStage) {
        xField->setPlaceholderText(QStringLiteral(" "));
        xField->setTextColor(QStringLiteral("#D1D1D1"));
        yField->setTextColor(QStringLiteral("#D1D1D1"));
        hideDisabledHint();
    } else {
        xField->setPlaceholderText(QString());
        // Dimmer than a stage in use, yet still readable on the card.
        xField->setTextColor(QStringLiteral("#939393"));
        yField->setTextColor(QStringLiteral("#939393"));
    }
}

// Y takes input when the stage is on and the axes are separate: with the stage on and xyEnabled
// off, X can be edited while Y stays locked.
void QuessaMouseDPIStageCardView::applyEnabledState(bool on)
{
    m_dim->setEnabled(!on);
    // The number of a stage that is off is dimmed with the card.
    stageLabel->setEnabled(on);
    xField->setReadOnly(!on);
    // Without a focus policy, Tab passes over a locked field.
    xField->setFocusPolicy(on ? Qt::StrongFocus : Qt::NoFocus);
    const bool yOn = on && xyEnabled;
    yField->setReadOnly(!yOn);
    yField->setFocusPolicy(yOn ? Qt::StrongFocus : Qt::NoFocus);
    xStepper->isEnabledControl = on;
    yStepper->isEnabledControl = yOn;
    xStepper->setArrowTint(on ? QStringLiteral("#BDBDBD") : QStringLiteral("#555555"));
    yStepper->setArrowTint(yOn ? QStringLiteral("#BDBDBD") : QStringLiteral("#555555"));
    update();
}

// The switch has already changed, so its state is the one to follow. The card is brought up to
// date before the owner hears of it.
void QuessaMouseDPIStageCardView::toggleChanged()
{
    isEnabledStage = enabledSwitch->isOn();
    applyFieldColors();
    applyEnabledState(isEnabledStage);
    if (onToggle)
        onToggle(isEnabledStage);
}

// Rounds the stepper's value, shows it in the field and reports both axes. With X stepped to 800
// and Y reading 1600, separate axes report 800 and 1600, joined ones 800 and 800.
void QuessaMouseDPIStageCardView::stepperChanged(QuessaMouseMiniStepper *stepper)
{
    if (!enabledSwitch->isOn())
        return;
    const int v = QuessaMouseDPIValues::snapped(stepper->value);
    // Written back so that the next click counts from the rounded number shown in the field.
    stepper->value = v;
    if (stepper == xStepper) {
        xField->setText(QString::number(v));
        const int y = QuessaMouseDPIValues::otherAxis(yField->text());
        if (onValueChanged)
            onValueChanged(quint16(v), quint16(xyEnabled ? y : v));
    } else {
        yField->setText(QString::number(v));
        const int x = QuessaMouseDPIValues::otherAxis(xField->text());
        if (onValueChanged)
            onValueChanged(quint16(x), quint16(xyEnabled ? v : x));
    }
}

// Commits both fields, whichever was edited: the other is rounded too, and an empty one becomes
// the minimum.
void QuessaMouseDPIStageCardView::commitFieldValues()
{
    const int x = QuessaMouseDPIValues::committed(xField->text());
    const int y = QuessaMouseDPIValues::committed(yField->text());
    xField->setText(QString::number(x));
    yField->setText(QString::number(y));
    // Return fires returnPressed and then editingFinished. With the flags cleared the second finds
    // nothing modified, so one Return reports once.
    xField->setModified(false);
    yField->setModified(false);
    xStepper->value = x;
    yStepper->value = y;
    if (onValueChanged)
        onValueChanged(quint16(x), quint16(xyEnabled ? y : x));
}

// Reads isActive and isHovering, so call it after either changes. Active wins over hovering, and
// an idle card gets a border of width 0.
void QuessaMouseDPIStageCardView::updateBorder()
{
    if (isActive)
        setBorder(colorFromHexString(activeBorderColor), 1);
    else if (isHovering)
        setBorder(colorFromHexString(QStringLiteral("#3A3A3A")), 1);
    else
        setBorder(colorFromHexString(QStringLiteral("#1F1F1F")), 0);
    setFill(colorFromHexString(QStringLiteral("#1F1F1F")));
}

// The effect keeps its 0.5 while switched off, so that value counts only when the effect is
// enabled.
qreal QuessaMouseDPIStageCardView::opacity() const { return m_dim->isEnabled() ? m_dim->opacity() : 1.0; }

void QuessaMouseDPIStageCardView::showDisabledHint()
{
    if (isEnabledStage)
        return;
    disabledHintBox->show();
    // Lifts the hint above the rows it overlaps.
    disabledHintBox->raise();
    m_hintTimer.start(hintMs);
}

void QuessaMouseDPIStageCardView::hideDisabledHint()
{
    // Stopped as well as hidden, so the old timeout cannot cut short a hint shown soon afterwards.
    m_hintTimer.stop();
    disabledHintBox->hide();
}

// Shared by presses on the card itself and those the event filter takes from its fields. Dropping
// the focus first ends any editing, so a changed text is committed before onActivate is called. An
// off card shows its hint and still asks to be activated.
void QuessaMouseDPIStageCardView::cardPressed()
{
    QWidget *focus = QApplication::focusWidget();
    if (focus == xField || focus == yField)
        focus->clearFocus();
    if (!isEnabledStage)
        showDisabledHint();
    if (onActivate)
        onActivate();
}

void QuessaMouseDPIStageCardView::mousePressEvent(QMouseEvent *event)
{
    cardPressed();
    QuessaMousePanelView::mousePressEvent(event);
    // Accepted after the base class has run, so the press does not go on to the parent whatever
    // that class decided.
    event->accept();
}

// Climbs from the object towards the card, so an arrow button is recognised through the stepper
// above it. The search stops at the card.
bool QuessaMouseDPIStageCardView::isFieldPart(QObject *o) const
{
    for (QObject *p = o; p; p = p->parent()) {
        if (p == xField || p == yField || p == xStepper || p == yStepper)
            return true;
        if (p == this)
            break;
    }
    return false;
}

// Sees events of the fields and steppers before they do. On a card that is on but inactive, the
// first press activates it and is swallowed; once the owner has made it active, the next one
// reaches the field or arrow.
bool QuessaMouseDPIStageCardView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress && isFieldPart(watched)) {
        // An inactive card takes the first click itself; so does an off
        // card, whose fields take no input.
        if (!isActive || !isEnabledStage) {
            cardPressed();
            return true;
        }
    }
    if (event->type() == QEvent::FocusIn && (watched == xField || watched == yField)) {
        // Editing starts by the user's hand, not when a window shows.
        const Qt::FocusReason why = static_cast<QFocusEvent *>(event)->reason();
        // A press on an inactive or off card gives the field focus before
        // the press reaches this filter, which then activates the card
        // itself: that press is not a second activation.
        const bool pressTakenByCard = why == Qt::MouseFocusReason && (!isActive || !isEnabledStage);
        // Tabbing into a field of an inactive card activates it, while focus given because the
        // window became active does not.
        const bool byUser = !pressTakenByCard
                            && (why == Qt::MouseFocusReason || why == Qt::TabFocusReason || why == Qt::BacktabFocusReason
                                || why == Qt::ShortcutFocusReason);
        if (byUser && onActivate)
            onActivate();
    }
    // A press on an active card that is on passes through here to the field or stepper it was
    // meant for.
    return QuessaMousePanelView::eventFilter(watched, event);
}

// Hovering changes the border alone, and updateBorder() lets an active card keep its own.
void QuessaMouseDPIStageCardView::enterEvent(QEnterEvent *event)
{
    isHovering = true;
    updateBorder();
    QuessaMousePanelView::enterEvent(event);
}

void QuessaMouseDPIStageCardView::leaveEvent(QEvent *event)
{
    isHovering = false;
    updateBorder();
    QuessaMousePanelView::leaveEvent(event);
}
