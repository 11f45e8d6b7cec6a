/*
 * Lays out and paints selector boxes and option buttons from the image and text parts they get
 * from the base button. Selectors place their parts in layoutParts(), which runs on each resize
 * and whenever a change moves the text. Option buttons keep a selected flag and translate it into
 * an indicator picture; their subclasses differ mainly in where they place it.
 */
#include "kit/KSelectButtons.h"

#include "kit/ColorUtils.h"
#include "platform/Localizer.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// The background goes into the palette's Window role, which a label paints only with auto-fill on;
// a fully transparent colour therefore switches the fill off.
void styleTextField(QLabel *field, const QColor &background)
{
    Kit::setTextColor(field, Qt::white);
    field->setFont(Kit::systemFont(14));
    field->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    field->setTextInteractionFlags(Qt::NoTextInteraction);
    QPalette pal = field->palette();
    pal.setColor(QPalette::Window, background);
    field->setPalette(pal);
    field->setAutoFillBackground(background.alpha() > 0);
    field->show();
}

// A label's height for one line, kept inside the button's height.
QRect vCentred(int x, int right, int buttonHeight, const QLabel *label)
{
    // With a button 36 high and a hint of 17, the label starts at y 9. If the right limit lies
    // left of x, the width becomes 0 instead of negative.
    const int h = qMin(buttonHeight, label->sizeHint().height());
    return QRect(x, (buttonHeight - h) / 2, qMax(0, right - x), h);
}

} // namespace

// --- selector buttons -----------------------------------------------------

KSelectButton::KSelectButton(QWidget *parent)
    : BaseButton(parent)
{
    leftImgView->setImageName(QStringLiteral("PullDown"));
    imageView->setImageName(QStringLiteral("PullDown"));
    textField->setText(L(QStringLiteral("请选择")));
    styleTextField(textField, Qt::transparent);
    imageView->show();
    leftImgView->show();
    // During this constructor hasLeftImage() resolves to this class's version and returns true,
    // even when a KSelectNoImgButton is being built.
    layoutParts();
}

void KSelectButton::setTitleWithImages(const QString &leftImageName, const QString &title,
                                       const QString &rightImageName)
{
    textField->setText(title);
    imageView->setImageName(rightImageName);
    leftImgView->setImageName(leftImageName);
}

void KSelectButton::setTitleAndImage(const QString &imageName, const QString &title, bool showLeftImage)
{
    textField->setText(title);
    imageView->setImageName(imageName);
    leftImgView->setVisible(showLeftImage && hasLeftImage());
    if (showLeftImage) {
        QPalette pal = textField->palette();
        pal.setColor(QPalette::Window, colorFromHexString(QStringLiteral("#171717")));
        textField->setPalette(pal);
        textField->setAutoFillBackground(true);
    } else {
        // No code here sets this back, so a later call with the left image shown still keeps the
        // text at the left edge.
        m_textAtLeftEdge = true;
    }
    layoutParts();
}

void KSelectButton::layoutParts()
{
    const int w = width(), h = height();
    if (hasLeftImage())
        leftImgView->setGeometry(10, 0, 20, h);
    // In a button 200 wide the text runs from 40, or from 10 without the left image, to 170, where
    // the arrow's 20 wide box begins.
    const int textLeft = (hasLeftImage() && !m_textAtLeftEdge) ? 10 + 20 + 10 : 10;
    textField->setGeometry(vCentred(textLeft, w - 30, h, textField));
    imageView->setGeometry(w - 10 - 20, 0, 20, h);
}

void KSelectButton::resizeEvent(QResizeEvent *)
{
    layoutParts();
}

void KSelectButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // Moved in by half a pixel so that the 1 wide pen stays inside the widget instead of being cut
    // at its edge.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    p.strokePath(path, QPen(Qt::white, 1));
}

KSelectNoImgButton::KSelectNoImgButton(QWidget *parent)
    : KSelectButton(parent)
{
    // The base constructor has already shown the left image and left room for it; now that the
    // override is in effect, hiding it and laying out again moves the text to 10.
    leftImgView->hide();
    layoutParts();
}

// --- option buttons -------------------------------------------------------

KOptionButtonBase::KOptionButtonBase(QWidget *parent)
    : BaseButton(parent)
{
    leftImgView->setImageName(QStringLiteral("Hint_Normal"));
    leftImgView->show();
}

void KOptionButtonBase::setIsSelect(bool on)
{
    // There is no check for an unchanged value, so setting the same state again also restores the
    // indicator picture.
    m_select = on;
    applySelection();
}

void KOptionButtonBase::applySelection()
{
    leftImgView->setImageName(m_select ? QStringLiteral("Hint_Click") : QStringLiteral("Hint_Normal"));
}

KSettingButton::KSettingButton(QWidget *parent)
    : KOptionButtonBase(parent)
{
    // The text sits on whatever the page behind it shows; a filled label
    // would draw a bar across a page that is not black.
    styleTextField(textField, Qt::transparent);
}

void KSettingButton::resizeEvent(QResizeEvent *)
{
    leftImgView->setGeometry(0, 0, 20, height());
    // The text starts 5 after the indicator and ends 30 before the right edge; a button narrower
    // than 55 leaves it no width.
    textField->setGeometry(vCentred(20 + 5, width() - 30, height(), textField));
}

KEnableButton::KEnableButton(QWidget *parent)
    : KOptionButtonBase(parent)
{
}

void KEnableButton::resizeEvent(QResizeEvent *)
{
    leftImgView->setGeometry(rect());
}

KTimeButton::KTimeButton(QWidget *parent)
    : KOptionButtonBase(parent)
{
}

void KTimeButton::resizeEvent(QResizeEvent *)
{
    leftImgView->setGeometry(0, 0, 20, height());
}
