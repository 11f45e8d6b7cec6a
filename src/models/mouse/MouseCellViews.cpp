/*
 * Turns presses, keys and typing on the mouse pages' pills, number fields and level cards into
 * calls of closures the owner sets; no setting is written to a mouse here. Typing passes from the
 * line edit through KInputButton, which corrects it before telling its owner. A card gathers its
 * on/off box, switch, fields and own clicks into one closure, clickView. Selection and hover live
 * in plain members, so a change of isSelec or isSelect shows once applyStyle() or
 * applySelectionColor() has run.
 */
#include "models/mouse/MouseCellViews.h"

#include "models/mouse/MouseKeyViews.h"
#include "models/mouse/MousePageRules.h"

#include "kit/ColorUtils.h"
#include "kit/KLayerView.h"
#include "kit/KSelectButtons.h"
#include "kit/SwitchRows.h"
#include "platform/Localizer.h"
#include "platform/Logging.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

namespace {

QColor numCellSelected() { return colorFromHexString(QStringLiteral("#296785")); }
QColor numCellNormal() { return colorFromHexString(QStringLiteral("#444444")); }
// The number field's panel, dark enough for its white digits to read.
constexpr int kFieldGrey = 58;
// The lighter grey while the pointer is over the field; hoverLeave returns the panel to
// kFieldGrey.
constexpr int kFieldHoverGrey = 80;

} // namespace

// --- MouseNumView ------------------------------------------------------------

MouseNumView::MouseNumView(QWidget *parent)
    : BaseButton(parent), clickHandler(clickHandle), btn(button), tf(textField)
{
    // The pill and its text are the base button's own widgets under other names, and clickHandler
    // is a reference to the base's clickHandle, so assigning either name sets the same closure.
    setObjectName(QStringLiteral("MouseNumView"));
    btn->setWantsLayer(true);
    btn->setCornerRadius(pillRadius);
    Kit::pinToEdges(btn, this);
    btn->show();
    tf->setAlignment(Qt::AlignCenter);
    tf->setFont(Kit::systemFont(textSize));
    tf->setStyleSheet(QStringLiteral("background: transparent;"));
    Kit::setTextColor(tf, Qt::white);
    Kit::pinToEdges(tf, this);
    tf->show();
    setCursor(Qt::PointingHandCursor);
    // Gives the pill its first colour: isSelec starts false, so a new cell is grey.
    applyStyle();
}

void MouseNumView::applyStyle()
{
    btn->setBackgroundColor(isSelec ? numCellSelected() : numCellNormal());
    update();
}

void MouseNumView::setText(const QString &text)
{
    tf->setText(text);
    setAccessibleName(text);
}

QString MouseNumView::text() const { return tf->text(); }

// A layer without a background colour counts as transparent.
QColor MouseNumView::pillColor() const { return btn->backgroundColor().value_or(QColor(Qt::transparent)); }

double MouseNumView::frameWidth() const { return btn->borderWidth(); }

// Pointer and keyboard presses both end here. The state flips before click(), so the closure sees
// the new value. Pressing a cell that is already selected makes isSelec false and the pill grey,
// so a row that keeps one cell chosen must call setSelected(true) on it again.
void MouseNumView::handleClick()
{
    isSelec = !isSelec;
    applyStyle();
    click();
}

void MouseNumView::mousePressEvent(QMouseEvent *event)
{
    if (isKeyPress(event))
        handleClick();
}

void MouseNumView::keyPressEvent(QKeyEvent *event)
{
    if (isKeyPress(event))
        handleClick();
}

// Hover changes the border alone; the background goes on showing the selection.
void MouseNumView::hoverEnter() { btn->setBorder(1, Qt::white); }

void MouseNumView::hoverLeave() { btn->setBorder(0, Qt::transparent); }

// --- TriangleView ------------------------------------------------------------

TriangleView::TriangleView(QWidget *parent) : QWidget(parent)
{
    // The marker lets the pointer through, so a click on it lands on the card beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// The rectangle is converted to QRectF because its right and bottom edges are the true ones: a 12
// by 10 view gives (0,0), (12,0) and (6,10), where an integer QRect would end at 11 and 9.
QPolygonF TriangleView::corners() const
{
    const QRectF r(rect());
    return QPolygonF({r.topLeft(), r.topRight(), QPointF(r.center().x(), r.bottom())});
}

void TriangleView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // No outline, so the fill alone gives the shape. The colour is read at each paint; setting the
    // member does not itself ask for a repaint.
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPolygon(corners());
}

// --- KInputButton ------------------------------------------------------------

CustomTextField::CustomTextField(QWidget *parent) : QLineEdit(parent)
{
    // The style sheet replaces the native frame with a 1 px border in both states, transparent at
    // rest, so the digits do not shift when focus colours it.
    setFrame(false);
    setAlignment(Qt::AlignCenter);
    setFont(Kit::systemFont(14));
    // The insertion point takes the text's colour: white.
    setStyleSheet(QStringLiteral("QLineEdit { color: white; background: transparent; border: 1px solid transparent;"
                                 " border-radius: 4px; }"
                                 "QLineEdit:focus { border: 1px solid #80D5FF; }"));
}

// The field is built as a child of the panel, so deleteButton must stay declared before
// inputField: members are initialised in the order of their declaration.
KInputButton::KInputButton(QWidget *parent)
    : BaseButton(parent), deleteButton(new KLayerView(this)), inputField(new CustomTextField(deleteButton))
{
    setObjectName(QStringLiteral("KInputButton"));
    deleteButton->setCornerRadius(4);
    deleteButton->setBackgroundColor(greyLevel(kFieldGrey));
    Kit::pinToEdges(deleteButton, this);
    Kit::pinToEdges(inputField, deleteButton);
    // Tab and a press reach the field itself.
    setFocusProxy(inputField);
    setCursor(Qt::IBeamCursor);
    // QLineEdit sends textEdited for the user's typing but not for setText(), so values set by the
    // owner, and the correction made in the slot, do not come back here.
    connect(inputField, &QLineEdit::textEdited, this, &KInputButton::textEdited);
    connect(inputField, &QLineEdit::returnPressed, this, [this] {
        debugLog() << "回车键被按下";
        if (clickEnterKey)
            clickEnterKey(true);
    });
}

void KInputButton::setFieldName(const QString &name)
{
    setAccessibleName(name);
    inputField->setAccessibleName(name);
}

QColor KInputButton::panelColor() const
{
    return deleteButton->backgroundColor().value_or(QColor(Qt::transparent));
}

void KInputButton::textEdited(const QString &text)
{
    const QString shown = MousePageRules::typedNumber(text);
    // The text is replaced when the rule changed it, because setText() moves the insertion point
    // to the end; an edit in the middle of a valid number keeps its place.
    if (shown != text)
        inputField->setText(shown);
    // Called after the correction, so an owner reading text() gets the corrected number.
    if (handlerInputComplete)
        handlerInputComplete();
}

void KInputButton::mousePressEvent(QMouseEvent *event)
{
    // Accepted, so the press does not travel on to the card behind the button.
    event->accept();
    inputField->setFocus(Qt::MouseFocusReason);
}

void KInputButton::hoverEnter() { deleteButton->setBackgroundColor(greyLevel(kFieldHoverGrey)); }

void KInputButton::hoverLeave() { deleteButton->setBackgroundColor(greyLevel(kFieldGrey)); }

// --- KMouseLevelView ---------------------------------------------------------

KMouseLevelView::KMouseLevelView(QWidget *parent, bool withXYSwitch)
    : QWidget(parent),
      hasXYSwitch(withXYSwitch),
      triangle(new TriangleView(this)),
      bgView(new QWidget(this)),
      titleLb(new QLabel(bgView)),
      xlb(new QLabel(bgView)),
      ylb(new QLabel(bgView)),
      xBtn(new KInputButton(bgView)),
      yBtn(new KInputButton(bgView)),
      xyBtn(new KInputButton(bgView)),
      enableBtn(new KEnableButton(bgView)),
      useXYView(new XYSwitchView(L(QStringLiteral("X-Y")), bgView))
{
    // applySelectionColor() finds the box by this name; change both together, or the box loses its
    // colour and border.
    bgView->setObjectName(QStringLiteral("levelBox"));
    bgView->setAttribute(Qt::WA_StyledBackground, true);
    titleLb->setAlignment(Qt::AlignCenter);
    titleLb->setFont(Kit::systemFont(16));
    Kit::setTextColor(titleLb, Qt::white);
    // The title and the captions let the pointer through, so a click on them counts as a click on
    // the box.
    titleLb->setAttribute(Qt::WA_TransparentForMouseEvents);
    for (QLabel *axis : {xlb, ylb}) {
        axis->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        axis->setFont(Kit::systemFont(14));
        Kit::setTextColor(axis, Qt::white);
        axis->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    xlb->setText(L(QStringLiteral("X")));
    ylb->setText(L(QStringLiteral("Y")));
    // A minimum size would win over setGeometry(); cleared, it lets resizeEvent() press the row
    // down to 18 px.
    useXYView->setMinimumSize(0, 0);
    // The switch row is shorter than the row's own: its title stands at the top.
    useXYView->lb->setAlignment(Qt::AlignRight | Qt::AlignTop);
    // Off, the track stands out from the dark box.
    useXYView->rightSwitch->setOffTintColor(colorFromHexString(QStringLiteral("#5A5A5A")));
    // Until the owner shows separate values, the combined field stands alone.
    for (QWidget *w : std::initializer_list<QWidget *>{xlb, ylb, xBtn, yBtn})
        w->hide();
    useXYView->setVisible(hasXYSwitch);
    // The closures hold a guarded pointer and do nothing once the card is gone.
    QPointer<KMouseLevelView> self(this);
    xyBtn->clickEnterKey = [self](bool) {
        if (self && self->clickEnterKey)
            self->clickEnterKey();
    };
    enableBtn->clickHandle = [self] {
        if (self)
            self->enableToggled();
    };
    // The switch hands over its new state directly; the on/off state is read from its box.
    useXYView->btnHandler = [self](bool separate) {
        if (self && self->clickView)
            self->clickView(self->enableBtn->isSelect(), separate, false);
    };
    // Tab reaches the card itself too: Space or Enter picks its level.
    setFocusPolicy(Qt::TabFocus);
    // The filter sits on the inner line edits, since they are what receives a press on the digits.
    for (KInputButton *field : {xBtn, yBtn, xyBtn})
        field->inputField->installEventFilter(this);
    applySelectionColor();
}

bool KMouseLevelView::eventFilter(QObject *watched, QEvent *event)
{
    // A filter runs before the field handles the press, so the level is reported first. On a card
    // already selected nothing is reported, and clicking about in the text stays quiet.
    if (event->type() == QEvent::MouseButtonPress && !isSelect
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        auto *field = qobject_cast<QLineEdit *>(watched);
        if (field && field->isEnabled())
            report(true);
    }
    return QWidget::eventFilter(watched, event);
}

QColor KMouseLevelView::levelColor(int index)
{
    static const QColor colors[] = {QColor(255, 255, 0), QColor(0, 255, 0),   QColor(255, 165, 0),
                                    QColor(255, 0, 158), QColor(0, 127, 255), QColor(139, 0, 255)};
    // Index 5 gives the last colour; 6 or -1 gives an invalid QColor, which the caller has to test
    // for.
    return index >= 0 && index < 6 ? colors[index] : QColor();
}

void KMouseLevelView::applySelectionColor()
{
    // Focus wins over hover: a card with both gets the 2 px light frame. The #levelBox selector
    // keeps the rule off the fields inside the box. hasFocus() means the card itself, not one of
    // its fields.
    bgView->setStyleSheet(QStringLiteral("#levelBox { background: %1; border-radius: 8px; border: %2; }")
                              .arg(isSelect ? QStringLiteral("#296785") : QStringLiteral("#2B2B2B"),
                                   hasFocus()  ? QStringLiteral("2px solid #80D5FF")
                                   : m_hovered ? QStringLiteral("1px solid white")
                                               : QStringLiteral("none")));
}

void KMouseLevelView::enableToggled()
{
    // The box is flipped and redrawn before the report, so clickView receives the new state. This
    // path does not look at the card's isEnable, unlike report().
    enableBtn->setIsSelect(!enableBtn->isSelect());
    enableBtn->applySelection();
    if (clickView)
        clickView(enableBtn->isSelect(), separateShown(), false);
}

// hasXYSwitch is tested first, so a card without the switch answers false whatever the hidden row
// holds.
bool KMouseLevelView::separateShown() const { return hasXYSwitch && useXYView->rightSwitch->isOn(); }

void KMouseLevelView::report(bool select)
{
    if (isEnable && clickView)
        clickView(enableBtn->isSelect(), separateShown(), select);
}

void KMouseLevelView::mouseReleaseEvent(QMouseEvent *event)
{
    // The plain box does not handle the release, so it passes up to the card and is reported here.
    QWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        report(true);
}

void KMouseLevelView::keyPressEvent(QKeyEvent *event)
{
    if (isKeyPress(event))
        report(true);
}

void KMouseLevelView::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    applySelectionColor();
}

void KMouseLevelView::focusOutEvent(QFocusEvent *event)
{
    // Moving into one of the card's fields also takes focus from the card, so its light frame goes
    // and the field shows its own.
    QWidget::focusOutEvent(event);
    applySelectionColor();
}

void KMouseLevelView::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    // Qt sends the card no leave event when the pointer moves onto a child, so the frame holds
    // over the fields too.
    m_hovered = true;
    applySelectionColor();
}

void KMouseLevelView::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    m_hovered = false;
    applySelectionColor();
}

void KMouseLevelView::resizeEvent(QResizeEvent *)
{
    // The marker is centred in the top 10 px; the box starts at 16, leaving a gap of 6. A card 120
    // wide puts the marker at x = 54.
    triangle->setGeometry((width() - 12) / 2, 0, 12, 10);
    bgView->setGeometry(0, 16, width(), std::max(0, height() - 16));
    enableBtn->setGeometry(6, 6, 24, 24);
    titleLb->setGeometry(0, 12, bgView->width(), 16);
    // Children of the box are placed in its coordinates, so the box must have its new geometry
    // first. With a card of 120 by 200 the box is 184 high: the combined field is 66 wide at y =
    // 95 and the switch row starts at y = 152.
    const int w = bgView->width(), h = bgView->height();
    xyBtn->setGeometry(27, h - 65 - 24, std::max(0, w - 54), 24);
    // The separate fields under the title, their captions to their left.
    const int fieldTop = 12 + 16 + 18;
    // fieldTop is 46, so X spans 46 to 70 and Y 82 to 106. The width stops at zero on a card
    // narrower than the margins.
    xBtn->setGeometry(36, fieldTop, std::max(0, w - 36 - 19), 24);
    yBtn->setGeometry(36, fieldTop + 24 + 12, std::max(0, w - 36 - 19), 24);
    xlb->setGeometry(10, xBtn->y(), 26, 24);
    ylb->setGeometry(10, yBtn->y(), 26, 24);
    useXYView->setGeometry(0, h - 14 - 18, w, 18);
}
