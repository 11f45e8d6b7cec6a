/*
 * Paints rounded, bordered buttons that show a picture, a title or both in a centred stack, and
 * switches their colours with hover, press and state. setContent() only fills the views and sets
 * showImage and showText; arrangeStackViews() turns those flags into order, visibility and picture
 * size, and placeStack() positions the result, again on every resize. So content must be set
 * before the views are arranged. The two subclasses choose colours in their event handlers and
 * report a click through clickHandle first and the clicked() signal second.
 */
#include "kit/KImgAndTitleButton.h"

#include "kit/ColorUtils.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace {
QColor textColour(const char *text) { return colorFromHexString(QString::fromLatin1(text)); }
} // namespace

// --- shared -------------------------------------------------------------------

KImageTitleButtonBase::KImageTitleButtonBase(QWidget *parent, double radius, double borderWidth, int spacing,
                                             int fontSize, QMargins insets)
    : BaseButton(parent), m_radius(radius), m_borderWidth(borderWidth), m_insets(insets)
{
    stackView = new QWidget(this);
    // Also covers the picture and title once they are moved into the stack, so mouse events reach
    // the button itself.
    stackView->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_layout = new QHBoxLayout(stackView);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(spacing);
    m_layout->setAlignment(Qt::AlignCenter);
    textField->setText(QString());
    textField->setFont(Kit::systemFont(fontSize));
    textField->setAlignment(Qt::AlignCenter);
    textField->setStyleSheet(QStringLiteral("background: transparent;"));
    leftImgView->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void KImageTitleButtonBase::arrangeStackViews(bool imageFirst, QSize imageOnly, QSize withText)
{
    // A box layout keeps the order of insertion, so both are taken out and added again in the
    // wanted order.
    m_layout->removeWidget(leftImgView);
    m_layout->removeWidget(textField);
    leftImgView->setParent(stackView);
    textField->setParent(stackView);
    if (imageFirst) {
        m_layout->addWidget(leftImgView, 0, Qt::AlignVCenter);
        m_layout->addWidget(textField, 0, Qt::AlignVCenter);
    } else {
        m_layout->addWidget(textField, 0, Qt::AlignVCenter);
        m_layout->addWidget(leftImgView, 0, Qt::AlignVCenter);
    }
    // A picture alone with an empty imageOnly fills the stack, as KImgAndTitleButton asks for with
    // QSize(). KRecordButton gives 20 by 20 alone and 18 by 18 beside a title.
    m_imageFillsStack = showImage && !showText && imageOnly.isEmpty();
    m_imageSize = (showImage && !showText) ? imageOnly : withText;
    // setParent() hides a widget that gets a new parent; visibility is therefore set after it.
    leftImgView->setVisible(showImage);
    textField->setVisible(showText);
    placeStack();
}

void KImageTitleButtonBase::setContent(const std::optional<QString> &image, const std::optional<QString> &title)
{
    // Missing and empty both hide the part; its view keeps the old picture or text, and the change
    // shows after arrangeStackViews().
    if (!image || image->isEmpty()) {
        showImage = false;
    } else {
        leftImgView->setImageName(*image);
        showImage = true;
    }
    if (!title || title->isEmpty()) {
        showText = false;
    } else {
        textField->setText(*title);
        showText = true;
    }
}

void KImageTitleButtonBase::placeStack()
{
    const QRect inner = rect().marginsRemoved(m_insets);
    if (m_imageFillsStack) {
        // The image alone fills the stack, which fills the button.
        leftImgView->setFixedSize(inner.size().expandedTo(QSize(0, 0)));
        stackView->setGeometry(inner);
        return;
    }
    if (m_imageSize.isValid())
        leftImgView->setFixedSize(m_imageSize);
    stackView->adjustSize();
    // The stack keeps its preferred size unless the inner area is smaller: a hint of 60 by 30 in
    // 100 by 24 becomes 60 by 24, centred.
    QSize s = stackView->sizeHint().boundedTo(inner.size());
    QRect placed(QPoint(0, 0), s);
    placed.moveCenter(inner.center());
    stackView->setGeometry(placed);
}

void KImageTitleButtonBase::setLook(const QColor &background, const QColor &text, const QColor &border)
{
    m_background = background;
    m_borderColor = border;
    setTextColorNow(text);
    update();
}

void KImageTitleButtonBase::setBackgroundNow(const QColor &background)
{
    m_background = background;
    update();
}

void KImageTitleButtonBase::setTextColorNow(const QColor &text)
{
    m_textColor = text;
    Kit::setTextColor(textField, text);
}

bool KImageTitleButtonBase::releaseInside(QMouseEvent *event) const
{
    // The button that took the press also gets the release when the pointer has moved off, so the
    // position decides whether it was a click.
    return rect().contains(event->position().toPoint());
}

void KImageTitleButtonBase::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A pen draws half its width on each side of the path. Moving the path in by half keeps the
    // border inside the widget: a width of 2 insets by 1.
    const double half = m_borderWidth / 2.0;
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), m_radius, m_radius);
    p.fillPath(path, m_background);
    if (m_borderWidth > 0)
        p.strokePath(path, QPen(m_borderColor, m_borderWidth));
}

void KImageTitleButtonBase::resizeEvent(QResizeEvent *)
{
    placeStack();
}

void KImageTitleButtonBase::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Qt sends the second press of a fast pair as a double click; handled as a press, it shows the
    // pressed background too.
    mousePressEvent(event);
}

// --- KImgAndTitleButton -------------------------------------------------------

KImgAndTitleButton::KImgAndTitleButton(QWidget *parent)
    : KImageTitleButtonBase(parent, 3.0, 0.5, 5, 15, {}),
      normalTextColor(textColour("#9C9C9C")),
      highlightTextColor(textColour("#FFFFFF")),
      disabledTextColor(textColour("#666666")),
      normalBackgroundColor(Qt::transparent),
      highlightBackgroundColor(textColour("#4C4C4C")),
      disabledBackgroundColor(textColour("#222222")),
      normalBorderColor(textColour("#4A4A4A")),
      highlightBorderColor(textColour("#FFFFFF")),
      disabledBorderColor(textColour("#333333"))
{
    updateAppearance();
}

void KImgAndTitleButton::configure(const QString &imageName, const QString &title, bool imageOnLeft)
{
    setContent(imageName, title);
    arrangeStackViews(imageOnLeft, QSize(), QSize(16, 16));
    updateAppearance();
}

void KImgAndTitleButton::updateAppearance()
{
    // The border follows the state as the background does; the title is
    // disabled with the button.
    textField->setEnabled(enabled);
    if (enabled)
        setLook(normalBackgroundColor, normalTextColor, normalBorderColor);
    else
        setLook(disabledBackgroundColor, disabledTextColor, disabledBorderColor);
}

void KImgAndTitleButton::enterEvent(QEnterEvent *)
{
    if (enabled && canChangeBg)
        setLook(highlightBackgroundColor, highlightTextColor, highlightBorderColor);
}

void KImgAndTitleButton::leaveEvent(QEvent *)
{
    if (enabled && canChangeBg)
        setLook(normalBackgroundColor, normalTextColor, normalBorderColor);
}

void KImgAndTitleButton::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    if (enabled && canChangeBg)
        setBackgroundNow(highlightBackgroundColor);
}

void KImgAndTitleButton::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (!enabled)
        return;
    // The handler or a slot may delete the button, so this pointer is tested after each of them
    // before a member is used.
    QPointer<KImgAndTitleButton> self(this);
    if (releaseInside(event)) {
        if (clickHandle)
            clickHandle();
        if (!self)
            return;
        emit clicked();
    }
    if (self && canChangeBg)
        setBackgroundNow(normalBackgroundColor);
}

// --- KRecordButton -------------------------------------------------------------

KRecordButton::KRecordButton(QWidget *parent)
    : KImageTitleButtonBase(parent, 4.0, 2.0, 8, 18, QMargins(8, 4, 8, 4)),
      normalTextColor(textColour("#989898")),
      normalBackgroundColor(Qt::transparent),
      normalBorderColor(textColour("#4A4A4A")),
      highlightTextColor(textColour("#FFFFFF")),
      highlightBackgroundColor(textColour("#333333")),
      highlightBorderColor(textColour("#FFFFFF")),
      selectedTextColor(textColour("#989898")),
      selectedBackgroundColor(Qt::transparent),
      selectedBorderColor(textColour("#4A4A4A"))
{
    // Sets the background whatever canChangeBg says, which updateColors() would not do.
    setLook(normalBackgroundColor, normalTextColor, normalBorderColor);
    applyConfig();
}

void KRecordButton::applyConfig()
{
    const std::optional<Content> &content = isSelected ? selectedConfig : normalConfig;
    // There is no fallback: a selected button without selectedConfig shows neither picture nor
    // title, even with normalConfig set.
    if (!content) {
        showImage = false;
        showText = false;
    } else {
        setContent(content->imageName, content->title);
    }
    arrangeStackViews(imageOnLeft, QSize(20, 20), QSize(18, 18));
}

void KRecordButton::updateColors()
{
    if (isSelected) {
        setBorderColorNow(selectedBorderColor);
        if (canChangeBg)
            setBackgroundNow(selectedBackgroundColor);
        setTextColorNow(selectedTextColor);
    } else {
        setBorderColorNow(normalBorderColor);
        if (canChangeBg)
            setBackgroundNow(normalBackgroundColor);
        setTextColorNow(normalTextColor);
    }
}

void KRecordButton::enterEvent(QEnterEvent *)
{
    // The border lights up regardless of canChangeBg; background and title follow only with it.
    // leaveEvent() undoes this through updateColors().
    setBorderColorNow(highlightBorderColor);
    if (canChangeBg) {
        setBackgroundNow(highlightBackgroundColor);
        setTextColorNow(highlightTextColor);
    }
}

void KRecordButton::leaveEvent(QEvent *)
{
    updateColors();
}

void KRecordButton::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    if (canChangeBg)
        setBackgroundNow(highlightBackgroundColor);
}

void KRecordButton::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    QPointer<KRecordButton> self(this);
    if (releaseInside(event)) {
        // The selection flips and is applied before the callbacks run, so they see the new
        // isSelected, and none of this work is left over if they delete the button.
        isSelected = !isSelected;
        applyConfig();
        updateColors();
        if (clickHandle)
            clickHandle();
        if (!self)
            return;
        emit clicked();
    }
    // Runs again because a callback may have changed the state, and after a release outside to
    // clear the pressed background.
    if (self)
        updateColors();
}
