/*
 * Builds labelled setting rows: small factories give labels, colour dots and sliders a common
 * look, and each row widget places its children by hand in resizeEvent. LightTextAndColorView acts
 * as one button, where mouse and keyboard both end in press, which selects the row and then calls
 * the handler. The selector and slider rows only arrange their controls and react to none of their
 * changes here. LightTextView cleans each user edit according to its type before passing the text
 * on.
 */
#include "kit/LightRows.h"

#include "kit/ColorUtils.h"
#include "kit/KSelectButtons.h"
#include "kit/KSliders.h"
#include "kit/FocusRing.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <limits>

namespace LightRows {

// Adds vertical centring to the given horizontal alignment and turns text interaction off, so the
// text can't be selected with the mouse.
static QLabel *makeLabel(QWidget *parent, int pixelSize, Qt::Alignment alignment, const QColor &color)
{
    auto *label = new QLabel(parent);
    label->setFont(Kit::systemFont(pixelSize));
    label->setAlignment(alignment | Qt::AlignVCenter);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    label->setStyleSheet(QStringLiteral("background: transparent;"));
    Kit::setTextColor(label, color);
    return label;
}

QLabel *makeLeftRowLabel(QWidget *parent) { return makeLabel(parent, 14, Qt::AlignLeft, Qt::white); }
QLabel *makeRightRowLabel(QWidget *parent) { return makeLabel(parent, 14, Qt::AlignRight, Qt::white); }
QLabel *makeTitleLabel(QWidget *parent) { return makeLabel(parent, 16, Qt::AlignLeft, Qt::white); }

// Radius 12 makes a circle at the 24 x 24 size LightTextAndColorView gives the dot; another size
// needs another radius.
KLayerView *makeColorDot(QWidget *parent)
{
    auto *dot = new KLayerView(parent, true);
    dot->setBackgroundColor(QColor(Qt::gray));
    dot->setCornerRadius(12);
    return dot;
}

KColorSlider *makeRowSlider(QWidget *parent)
{
    auto *slider = new KColorSlider(parent);
    slider->barGradient = KGradient::single(colorFromHexString(QStringLiteral("#7D7D7D")));
    slider->knobColor = Qt::white;
    slider->activeBarColor = colorFromHexString(QStringLiteral("#80D5FF"));
    slider->inactiveBarColor = colorFromHexString(QStringLiteral("#296785"));
    return slider;
}

} // namespace LightRows

// --- LightTextAndColorView ---------------------------------------------------

LightTextAndColorView::LightTextAndColorView(QWidget *parent)
    : KLayerView(parent, true), leftLb(LightRows::makeLeftRowLabel(this)), dotColorView(LightRows::makeColorDot(this))
{
    // The label and the dot let the mouse through, so a press on either one reaches the row.
    leftLb->setAttribute(Qt::WA_TransparentForMouseEvents);
    dotColorView->setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::StrongFocus);
    Kit::addFocusRing(this, 8);
}

// The rounded corners come with the first selection and stay after deselecting; width 0 alone
// removes the outline, and the border colour is kept.
void LightTextAndColorView::setSelected(bool selected)
{
    if (selected) {
        setCornerRadius(8);
        setBorder(1, Qt::white);
    } else {
        setBorder(0, borderColor());
    }
}

void LightTextAndColorView::mouseEntered() { setBackgroundColor(withAlpha(Qt::lightGray, 0.3)); }
// Goes back to transparent, not to an earlier colour, so a background set from outside does not
// outlast a hover.
void LightTextAndColorView::mouseExited() { setBackgroundColor(QColor(Qt::transparent)); }

// The row is selected before the handler runs, so the handler can still undo that with
// setSelected(false). Other rows are not touched here.
void LightTextAndColorView::press()
{
    setSelected(true);
    if (clickHandle)
        clickHandle();
}

void LightTextAndColorView::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    press();
}

void LightTextAndColorView::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Accepted for repeats too, so holding the key down neither presses again nor passes the
        // event to the parent.
        event->accept();
        if (!event->isAutoRepeat())
            press();
        return;
    default:
        KLayerView::keyPressEvent(event);
    }
}

bool LightTextAndColorView::event(QEvent *event)
{
    // Named after its title for assistive technology (refreshed as the title
    // changes with the language).
    if (event->type() == QEvent::Show || event->type() == QEvent::FocusIn)
        setAccessibleName(leftLb->text());
    return KLayerView::event(event);
}

// At 300 x 44 the title takes x 10 to 250 and the dot sits at x 266, y 10, leaving 10 at the right
// edge. Below a width of 60 the title's width stops at 0 instead of turning negative.
void LightTextAndColorView::resizeEvent(QResizeEvent *)
{
    const int cy = height() / 2;
    leftLb->setGeometry(10, 0, std::max(0, width() - 50 - 10), height());
    dotColorView->setGeometry(width() - 10 - 24, cy - 12, 24, 24);
}

// --- LightTextAndSelectView ---------------------------------------------------

LightTextAndSelectView::LightTextAndSelectView(QWidget *parent)
    : QWidget(parent), leftLb(LightRows::makeTitleLabel(this)), selectBtn(new KSelectButton(this))
{
    // The selector is named after the row's title rather than its choice.
    leftLb->setBuddy(selectBtn);
}

// Title 20, gap 12 and selector 36 add up to a row height of 68.
void LightTextAndSelectView::resizeEvent(QResizeEvent *)
{
    leftLb->setGeometry(0, 0, width(), 20);
    selectBtn->setGeometry(0, 20 + 12, width(), 36);
}

// --- LightTextAndSliderView ---------------------------------------------------

LightTextAndSliderView::LightTextAndSliderView(QWidget *parent)
    : QWidget(parent),
      kSlider(LightRows::makeRowSlider(this)),
      leftLb(LightRows::makeTitleLabel(this)),
      rightLb(LightRows::makeRightRowLabel(this))
{
    // The buddy link lets assistive technology name the slider by the row's title.
    leftLb->setBuddy(kSlider);
}

// The value's width is measured at each resize and is at least 40. At width 300 with a hint of 30,
// the value starts at 260 and the title gets 300 - 40 - 4 = 256.
void LightTextAndSliderView::resizeEvent(QResizeEvent *)
{
    // The title takes the row up to the value at its right.
    const int rightWidth = std::max(40, rightLb->sizeHint().width());
    leftLb->setGeometry(0, 0, std::max(200, width() - rightWidth - 4), 20);
    rightLb->setGeometry(width() - rightWidth, 0, rightWidth, 20);
    kSlider->setGeometry(0, 20 + 4, width(), 26);
}

// --- SpeedAndSliderView -------------------------------------------------------

SpeedAndSliderView::SpeedAndSliderView(QWidget *parent)
    : QWidget(parent), slider(new QSlider(Qt::Horizontal, this)), leftLb(LightRows::makeTitleLabel(this))
{
    leftLb->setBuddy(slider);
    // Whole steps from 1 to 10: arrow and page keys both move by one, and each value has its tick.
    slider->setRange(1, 10);
    slider->setTickPosition(QSlider::TicksBelow);
    slider->setTickInterval(1);
    slider->setSingleStep(1);
    slider->setPageStep(1);
}

void SpeedAndSliderView::resizeEvent(QResizeEvent *)
{
    leftLb->setGeometry(0, 0, 200, 20);
    slider->setGeometry(0, 20, width(), 25);
}

// --- LightTextView ------------------------------------------------------------

LightTextView::LightTextView(QWidget *parent)
    : QWidget(parent), leftLb(new QLabel(this)), rightLb(new QLineEdit(this)), line(new KLayerView(this, true))
{
    leftLb->setFont(Kit::systemFont(16));
    leftLb->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    leftLb->setStyleSheet(QStringLiteral("background: transparent;"));
    Kit::setTextColor(leftLb, withAlpha(Qt::white, 0.6));

    rightLb->setFont(Kit::systemFont(15));
    rightLb->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    rightLb->setFrame(false);
    rightLb->setStyleSheet(QStringLiteral("background: transparent; border: none; color: #FFFFFF;"));
    rightLb->setAttribute(Qt::WA_MacShowFocusRect, false);
    // textEdited fires for user edits but not for setText. The write-back in filterInput therefore
    // does not call it again, and text set by code is neither cleaned nor reported.
    connect(rightLb, &QLineEdit::textEdited, this, &LightTextView::filterInput);

    line->setBackgroundColor(QColor(Qt::white));
    line->setAttribute(Qt::WA_TransparentForMouseEvents);
}

// The layout code ignores its event argument, so a null one can be passed to apply the new field
// width at once. Text already in the field is not cleaned for the new type until the next edit.
void LightTextView::setType(LightViewType type)
{
    m_type = type;
    resizeEvent(nullptr);
}

// Laid out from the right edge inwards; the label and the line read the field's geometry, so the
// field must be placed first. At width 120 an RGB field starts at 120 - 16 - 30 = 74 and the label
// at 74 - 1 - 14 = 59.
void LightTextView::resizeEvent(QResizeEvent *)
{
    const int fieldWidth = m_type == LightViewType::RGB ? 30 : 60;
    rightLb->setGeometry(width() - 16 - fieldWidth, 0, fieldWidth, height());
    leftLb->setGeometry(rightLb->x() - 1 - 14, 0, 14, height());
    // QRect::bottom() is the last row inside the field (y + height - 1), so the one-pixel line
    // stays within the view.
    line->setGeometry(rightLb->x(), rightLb->geometry().bottom(), fieldWidth, 1);
}

// Examples: "12a" gives "12", "007" gives "7", "300" gives "255" and an empty text gives "0".
QString LightTextView::cleanRgb(const QString &text)
{
    // The integer reading of a text: leading blanks, an optional sign, then
    // digits up to the first other character; no digits read as 0.
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    qint64 n = 0;
    // Limiting n after each digit keeps long input from overflowing: it is at most 2147483647
    // before the next multiplication by ten, which fits in 64 bits. Comparing with '0' to '9' also
    // ends the number at digits of other scripts, which the subtraction could not convert.
    for (; i < text.size() && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9'); ++i)
        n = std::min<qint64>(n * 10 + (text.at(i).unicode() - '0'), std::numeric_limits<int>::max());
    if (negative)
        n = -n;
    return QString::number(std::min<qint64>(n, 255));
}

// Returns at most six hexadecimal digits, with their case kept and no padding: "80D5FF12" gives
// "80D5FF", "12G4" gives "124", and a text without such digits gives an empty string.
QString LightTextView::cleanHex(const QString &text)
{
    QString t = text;
    if (t.size() >= 7)
        t = t.left(6);
    static const QString hexChars = QStringLiteral("0123456789ABCDEFabcdef");
    bool allHex = true;
    for (QChar c : t)
        allHex = allHex && hexChars.contains(c);
    if (!allHex) {
        QString kept;
        for (QChar c : t)
            if (hexChars.contains(c))
                kept += c;
        t = kept.size() >= 7 ? kept.left(6) : kept;
    }
    return t;
}

// The handler hears of each user edit, including unfinished ones: in hex mode it can get fewer
// than six digits or none, while an emptied RGB field turns into "0" at once.
void LightTextView::filterInput()
{
    const QString cleaned = m_type == LightViewType::RGB ? cleanRgb(rightLb->text()) : cleanHex(rightLb->text());
    // setText moves the cursor to the end and clears the undo history, so writing back unchanged
    // text would disturb typing in the middle.
    if (cleaned != rightLb->text())
        rightLb->setText(cleaned);
    if (changeHandler)
        changeHandler(cleaned);
}
