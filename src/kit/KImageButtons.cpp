/*
 * Builds buttons made of a picture over a coloured layer, and a plain colour swatch, and changes
 * the look of the picture buttons as the pointer enters and leaves. The constructors lay the parts
 * out once with a placeholder picture; after that hoverEnter() and hoverLeave() swap the picture
 * name or the layer's colour. KImgButton takes its colours from two virtual methods, which
 * KCustomImgButton overrides, while the swatch changes only its border with its selected state.
 */
#include "kit/KImageButtons.h"

#include "kit/ColorUtils.h"
#include "platform/Localizer.h"

#include <QBoxLayout>

namespace {

const QString kPlaceholderImage = QStringLiteral("蒙版组 -2");

KLayerView *makeIconBackground(BaseButton *owner, KImageView *image,
                               const std::optional<QColor> &color, double radius)
{
    auto *bg = new KLayerView(owner);
    bg->setBackgroundColor(color);
    bg->setCornerRadius(radius);
    Kit::pinToEdges(bg, owner);
    image->setImageName(kPlaceholderImage);
    Kit::centreIn(image, bg);
    return bg;
}

void styleUnplacedLabel(QLabel *label, const QColor &color)
{
    label->setFont(Kit::systemFont(16));
    label->setAlignment(Qt::AlignCenter);
    Kit::setTextColor(label, color);
}

} // namespace

// --- KImgButton -----------------------------------------------------------

KImgButton::KImgButton(QWidget *parent)
    : KImgButton(greyLevel(200), 10, parent)
{
}

KImgButton::KImgButton(const std::optional<QColor> &background, double radius, QWidget *parent)
    : BaseButton(parent)
{
    btn = makeIconBackground(this, imageView, background, radius);
    styleUnplacedLabel(textField, Qt::white);
}

QColor KImgButton::normalBackground() const
{
    // Must match the colour the public constructor passes, otherwise the first hoverLeave() would
    // change the resting background.
    return greyLevel(200);
}

QColor KImgButton::hoverBackground() const
{
    return greyLevel(150);
}

void KImgButton::setImage(const QString &imageName, bool hasHighlightImage)
{
    needHighlightImg = hasHighlightImage;
    // Clearing the layer once is enough, since hoverEnter() and hoverLeave() leave its colour
    // alone while needHighlightImg is true.
    if (hasHighlightImage)
        btn->setBackgroundColor(QColor(Qt::transparent));
    imgName = imageName;
    imageView->setImageName(imageName);
    updateGeometry();
}

void KImgButton::hoverEnter()
{
    if (needHighlightImg)
        imageView->setImageName(imgName + QStringLiteral("_Enter"));
    else
        btn->setBackgroundColor(hoverBackground());
    if (mousePositionHandle)
        mousePositionHandle(true);
}

void KImgButton::hoverLeave()
{
    if (needHighlightImg)
        imageView->setImageName(imgName);
    else
        btn->setBackgroundColor(normalBackground());
    if (mousePositionHandle)
        mousePositionHandle(false);
}

// --- KCustomImgButton -----------------------------------------------------

KCustomImgButton::KCustomImgButton(const QColor &normalBackgroundColor,
                                   const QColor &hoverBackgroundColor, const QColor &textColor,
                                   QWidget *parent)
    : KImgButton(normalBackgroundColor, 0, parent)
    , normalBackgroundColor(normalBackgroundColor)
    , hoverBackgroundColor(hoverBackgroundColor)
    , textColor(textColor)
{
    // The base constructor has already styled this label in white, so the given colour must be
    // applied after it. The background goes in as an argument, since a virtual call in the base
    // constructor would not reach this class's override.
    styleUnplacedLabel(this->textField, textColor);
}

// --- KNewVersionImgButton -------------------------------------------------

KNewVersionImgButton::KNewVersionImgButton(QWidget *parent)
    : KImgButton(std::nullopt, 10, parent)
{
}

void KNewVersionImgButton::hoverEnter()
{
    // The base version is not called, so neither picture nor background changes.
    if (mousePositionHandle)
        mousePositionHandle(true);
}

void KNewVersionImgButton::hoverLeave()
{
    if (mousePositionHandle)
        mousePositionHandle(false);
}

// --- KRecordImgButton -----------------------------------------------------

KRecordImgButton::KRecordImgButton(QWidget *parent)
    : BaseButton(parent)
{
    deleteButton = makeIconBackground(this, imageView, std::nullopt, 10);
    styleUnplacedLabel(textField, Qt::white);
}

void KRecordImgButton::setImages(const QString &selectedImageName, const QString &normalImageName)
{
    imgSelect = selectedImageName;
    imgNormal = normalImageName;
    imageView->setImageName(imgNormal);
    updateGeometry();
}

void KRecordImgButton::hoverEnter()
{
    imageView->setImageName(imgSelect);
}

void KRecordImgButton::hoverLeave()
{
    imageView->setImageName(imgNormal);
}

// --- KColorButton ---------------------------------------------------------

KColorButton::KColorButton(QWidget *parent)
    : BaseButton(parent)
{
    btn = new KLayerView(this);
    btn->setCornerRadius(12);
    Kit::pinToEdges(btn, this);
}

QString KColorButton::autoAccessibleName() const
{
    // Reads the colour from the layer, so the name follows what the page painted there.
    // QColor(255, 128, 0) appears as "#FF8000"; alpha is left out, and a swatch without a colour
    // gets an empty name.
    const std::optional<QColor> c = btn->backgroundColor();
    if (!c)
        return {};
    return L(QStringLiteral("颜色 %1")).arg(c->name(QColor::HexRgb).toUpper());
}

void KColorButton::setIsSelect(bool on)
{
    m_select = on;
    applySelection();
}

void KColorButton::applySelection()
{
    // Depends only on m_select, so it can be repeated to restore the border without changing the
    // selection.
    if (m_select)
        btn->setBorder(1, Qt::white);
    else
        btn->setBorder(0, Qt::transparent);
}
