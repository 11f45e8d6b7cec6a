/*
 * Builds a number box with two steppers and keeps its text, limits and button states in step. The
 * line edit's text is the value itself; no separate number is stored. Typing and stepping both
 * read it back through integerValue(), bring it into [minValue, maxValue], write a changed number
 * to the field, call changeHandler and refresh the steppers last. setupUI() creates the children
 * once, and resizeEvent() places them from widthSet, bgwidth and the view's size.
 */
#include "kit/CustomInputTFView.h"

#include "kit/ColorUtils.h"
#include "platform/Scheduler.h"

#include <QPointer>
#include <algorithm>
#include <limits>

// updateStepperButtons() compares the whole text with this, so the field must hold both code
// units, U+267E and the variation selector U+FE0F, to count as "no limit".
const QString CustomInputTFView::infinityText = QStringLiteral("\u267E\uFE0F");

CustomInputTFView::CustomInputTFView(QWidget *parent)
    : QWidget(parent)
{
    setupUI();
    updateStepperButtons();
}

CustomInputTFView::CustomInputTFView(bool widthSet, int minValue, int maxValue, int bgwidth, QWidget *parent)
    : QWidget(parent)
    , widthSet(widthSet)
    , bgwidth(bgwidth)
    , minValue(minValue)
    , maxValue(maxValue)
{
    setupUI();
    // The view may be destroyed within the 100 ms, so the callback holds a guarded pointer and
    // does nothing once that is null. The refresh reads the text and limits as they stand then,
    // including any set after construction.
    QPointer<CustomInputTFView> self(this);
    Scheduler::instance()->schedule(100, [self] {
        if (self)
            self->updateStepperButtons();
    }, this);
}

int CustomInputTFView::integerValueOf(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    // Digits are gathered in 64 bits and capped at 2147483648, one above the largest int, so a
    // long run of them cannot overflow. The extra one serves the negative side: "-2147483648" is
    // reached exactly, while the same digits without a sign are clamped to 2147483647.
    qint64 v = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        v = v * 10 + (text[i].unicode() - u'0');
        if (v > qint64(std::numeric_limits<int>::max()) + 1)
            v = qint64(std::numeric_limits<int>::max()) + 1; // saturate
    }
    if (negative)
        v = -v;
    const qint64 lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    return int(std::clamp(v, lo, hi));
}

void CustomInputTFView::setupUI()
{
    const QFont font16 = Kit::systemFont(16);
    auto styleCaption = [&](QLabel *l) {
        l->setFont(font16);
        Kit::setTextColor(l, Qt::white);
        l->setTextInteractionFlags(Qt::NoTextInteraction);
    };
    leadingLabel = new QLabel(this);
    styleCaption(leadingLabel);
    trailingLabel = new QLabel(QStringLiteral("ms"), this);
    styleCaption(trailingLabel);

    backContainerView = new KLayerView(this);
    backContainerView->setCornerRadius(4);
    backContainerView->setBorder(1, Qt::white);

    textField = new QLineEdit(QStringLiteral("30"), backContainerView);
    textField->setFont(font16);
    textField->setFrame(false);
    textField->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    textField->setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette pal = textField->palette();
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::Text, Qt::white);
    textField->setPalette(pal);
    // textEdited fires for the user's edits but not for setText(), so the corrections written by
    // controlTextDidChange() do not call it again.
    connect(textField, &QLineEdit::textEdited, this, [this] { controlTextDidChange(); });

    buttonContainer = new QWidget(backContainerView);
    auto makeStepper = [&](const QString &title) {
        auto *b = new QPushButton(title, buttonContainer);
        b->setFont(Kit::systemFont(12, QFont::Medium));
        b->setFlat(true);
        // Clicking a stepper leaves the keyboard focus where it was.
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRepeat(true); // held down, the action repeats
        return b;
    };
    upButton = makeStepper(QStringLiteral("▲"));
    downButton = makeStepper(QStringLiteral("▼"));
    connect(upButton, &QPushButton::clicked, this, [this] { incrementValue(); });
    connect(downButton, &QPushButton::clicked, this, [this] { decrementValue(); });
}

// widthSet, bgwidth and the caption's size hint are read only here, so changing them later has no
// effect on the layout until the next resize.
void CustomInputTFView::resizeEvent(QResizeEvent *)
{
    const int h = height();
    const int boxH = 36;
    const int boxY = (h - boxH) / 2;
    int x = 0;
    if (widthSet) {
        const int w = qMax(100, leadingLabel->sizeHint().width());
        leadingLabel->setGeometry(10, 0, w, h);
        leadingLabel->show();
        x = 10 + w + 10;
    } else {
        leadingLabel->setGeometry(0, 0, 0, h);
        leadingLabel->hide();
    }
    backContainerView->setGeometry(x, boxY, bgwidth, boxH);
    // The right end of the box is kept for the steppers: with bgwidth 100 the number runs from 10
    // to 75 and the steppers from 75 to 95. At 35 or less the number gets zero width instead of a
    // negative one.
    const int numberRight = qMax(10, bgwidth - 25);
    textField->setGeometry(10, 0, numberRight - 10, boxH);
    buttonContainer->setGeometry(numberRight, 0, 20, boxH);
    upButton->setGeometry(0, 2, 20, boxH / 2);
    downButton->setGeometry(0, boxH - 2 - boxH / 2, 20, boxH / 2);
    const int tx = x + bgwidth + 8;
    trailingLabel->setGeometry(tx, 0, qMax(0, width() - 10 - tx), h);
}

void CustomInputTFView::tint(QPushButton *b, const QColor &c)
{
    QPalette pal = b->palette();
    pal.setColor(QPalette::ButtonText, c);
    pal.setColor(QPalette::Disabled, QPalette::ButtonText, c);
    b->setPalette(pal);
}

void CustomInputTFView::updateStepperButtons()
{
    // Tested before the number is read, because this text has no digits and would count as 0.
    if (textField->text() == infinityText) {
        upButton->setEnabled(false);
        downButton->setEnabled(false);
        tint(upButton, systemGrey());
        tint(downButton, systemGrey());
        return;
    }
    const int v = integerValue();
    const bool down = minValue < v, up = v < maxValue;
    downButton->setEnabled(down);
    upButton->setEnabled(up);
    tint(downButton, down ? QColor(Qt::white) : systemGrey());
    tint(upButton, up ? QColor(Qt::white) : systemGrey());
}

void CustomInputTFView::incrementValue()
{
    // The sum is made in 64 bits so that the largest int plus one does not overflow before the
    // clamp. A text beyond the range comes back in one step: 150 with a maximum of 99 becomes 99.
    const qint64 v = qint64(integerValue()) + 1;
    setValue(int(qMax<qint64>(qMin<qint64>(v, maxValue), minValue)));
}

void CustomInputTFView::decrementValue()
{
    const qint64 v = qint64(integerValue()) - 1;
    setValue(int(qMax<qint64>(qMin<qint64>(v, maxValue), minValue)));
}

void CustomInputTFView::setValue(int v)
{
    const QString text = QString::number(v);
    textField->setText(text);
    if (changeHandler)
        changeHandler(text);
    // Refreshed after the handler, so the steppers match any text the handler itself put in the
    // field.
    updateStepperButtons();
}

void CustomInputTFView::controlTextDidChange()
{
    // An emptied field reads as 0. With minValue 0 it stays empty and "0" is reported; with
    // minValue 5 it is replaced by "5".
    int v = integerValue();
    if (v > maxValue) {
        textField->setText(QString::number(maxValue));
        v = maxValue;
    } else if (v < minValue) {
        textField->setText(QString::number(minValue));
        v = minValue;
    }
    if (changeHandler)
        changeHandler(QString::number(v));
    updateStepperButtons();
}

// QWidget::setEnabled is not virtual, so this runs only when called through this type. It acts on
// the children and leaves the view's own enabled flag alone.
void CustomInputTFView::setEnabled(bool enabled)
{
    const QColor c = enabled ? QColor(Qt::white) : systemGrey();
    Kit::setTextColor(leadingLabel, c);
    Kit::setTextColor(trailingLabel, c);
    QPalette pal = textField->palette();
    pal.setColor(QPalette::Text, c);
    pal.setColor(QPalette::Disabled, QPalette::Text, c);
    textField->setPalette(pal);
    backContainerView->setBorder(1, c);
    textField->setEnabled(enabled);
    upButton->setEnabled(enabled);
    downButton->setEnabled(enabled);
}
