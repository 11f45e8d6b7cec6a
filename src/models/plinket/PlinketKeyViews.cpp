/*
 * Draws the overlay pictures of two clickable key widgets, one for a button on the controller
 * picture and one for a key in a chooser. Each keeps a small display state that the hover methods
 * change and updateImage() turns into a picture name for a child image view. The button view
 * applies its state later through the event loop, while the chooser view applies it at once and
 * also paints a border. Pointer events reach the hover methods and the click handler on the widget
 * itself, since the child image lets the mouse through.
 */
#include "models/plinket/PlinketKeyViews.h"

#include "kit/KImageView.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>

namespace {

// Gives the first name that has a picture, or the last name when none has one, so callers list the
// plainest name last. The list must not be empty, because the last element is read without a
// check.
QString firstExisting(std::initializer_list<QString> names)
{
    for (const QString &n : names)
        if (!kitImagePath(n).isEmpty())
            return n;
    return *(names.end() - 1);
}

} // namespace

// --- PlinketButtonView ---------------------------------------------------------

PlinketButtonView::PlinketButtonView(const QString &imageName, PlinketXboxKeyType type, QWidget *parent)
    : QWidget(parent)
    , normalImageName(imageName)
    , selectedImageName(imageName + QStringLiteral("_Select"))
    , highlightImageName(imageName + QStringLiteral("_Select_High"))
    , m_type(type)
    , m_image(new KImageView(this))
{
    setAccessibleName(PlinketXboxKeys::layoutInfo(type).title);
    setAttribute(Qt::WA_Hover);
    m_image->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Deferred, so whoever creates the view can still set its public fields before the first
    // picture is chosen.
    scheduleImageUpdate();
}

// The status is read when the timer fires, not here, so several changes in one turn of the event
// loop all end up showing the last one.
void PlinketButtonView::scheduleImageUpdate()
{
    QPointer<PlinketButtonView> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->updateImage();
    });
}

// isVisible() also depends on the parents, so the name is empty too while the page around the view
// is hidden.
QString PlinketButtonView::shownImageName() const { return m_image->isVisible() ? m_image->imageName() : QString(); }

void PlinketButtonView::updateImage()
{
    m_image->setGeometry(rect());
    switch (status) {
    case PlinketXboxKeyStatus::Normal:
        m_image->hide();
        return;
    case PlinketXboxKeyStatus::Enter:
        m_image->setImageName(normalImageName);
        break;
    case PlinketXboxKeyStatus::Select:
        m_image->setImageName(firstExisting({selectedImageName, normalImageName}));
        break;
    case PlinketXboxKeyStatus::SelectHigh:
        m_image->setImageName(firstExisting({highlightImageName, selectedImageName, normalImageName}));
        break;
    }
    m_image->show();
}

void PlinketButtonView::hoverEnter()
{
    // Only the status is derived from isChangeKey, and only on hovering; code that changes
    // isChangeKey has to set the status and schedule an update itself.
    status = isChangeKey ? PlinketXboxKeyStatus::SelectHigh : PlinketXboxKeyStatus::Enter;
    scheduleImageUpdate();
    if (showHandle)
        showHandle(m_type, true);
}

void PlinketButtonView::hoverLeave()
{
    status = isChangeKey ? PlinketXboxKeyStatus::Select : PlinketXboxKeyStatus::Normal;
    scheduleImageUpdate();
    if (showHandle)
        showHandle(m_type, false);
}

void PlinketButtonView::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    hoverEnter();
}

void PlinketButtonView::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    hoverLeave();
}

void PlinketButtonView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && clickHandle)
        clickHandle(m_type);
}

void PlinketButtonView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_image->setGeometry(rect());
}

// --- PlinketCustomImageView -------------------------------------------------------

PlinketCustomImageView::PlinketCustomImageView(PlinketXboxKeyType keyType, QWidget *parent)
    : QWidget(parent), showLb(new QLabel(this)), m_keyType(keyType), m_image(new KImageView(this))
{
    setAccessibleName(PlinketXboxKeys::layoutInfo(keyType).title);
    setAttribute(Qt::WA_Hover);
    m_image->setAttribute(Qt::WA_TransparentForMouseEvents);
    showLb->setAlignment(Qt::AlignCenter);
    showLb->setStyleSheet(QStringLiteral("color: white; font-size: 14px; background: transparent;"));
    showLb->setTextFormat(Qt::PlainText);
    showLb->hide();
    // The image is created after the label and would be stacked above it; lowering it keeps the
    // text on top.
    m_image->lower();
}

QString PlinketCustomImageView::shownImageName() const { return m_image->imageName(); }

void PlinketCustomImageView::updateImage()
{
    static const char *const suffix[] = {"Normal", "Enter", "Selection"};
    // State 3 takes the macro picture name as it is. The others append a suffix, so state 1 with
    // base "K" gives "KEnter"; the cap at 2 keeps the index inside the table.
    m_image->setImageName(currentState == 3 ? baseMacroImageName
                                            : baseImageName + QLatin1String(suffix[qMin<int>(currentState, 2)]));
    update();
}

void PlinketCustomImageView::hoverEnter()
{
    m_border = true;
    // A macro picture stays through hovering, which then changes only the border. A highlighted
    // key stays at 2 on entering and leaving; another goes from 0 to 1 and back.
    if (currentState != 3)
        currentState = isHighlighted ? 2 : 1;
    updateImage();
}

void PlinketCustomImageView::hoverLeave()
{
    m_border = false;
    if (currentState != 3)
        currentState = isHighlighted ? 2 : 0;
    updateImage();
}

void PlinketCustomImageView::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    hoverEnter();
}

void PlinketCustomImageView::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    hoverLeave();
}

void PlinketCustomImageView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && clickHandle)
        clickHandle(m_keyType);
}

void PlinketCustomImageView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A point left free all round for the hover border.
    m_image->setGeometry(rect().adjusted(1, 1, -1, -1));
    // Centred at a fixed size: in a view 100 wide the label starts at -20 and is clipped equally
    // on both sides.
    showLb->setGeometry((width() - 140) / 2, (height() - 20) / 2, 140, 20);
}

void PlinketCustomImageView::paintEvent(QPaintEvent *)
{
    if (!m_border)
        return;
    QPainter p(this);
    p.setPen(QPen(Qt::white, 1));
    // The pen is centred on its path, so the half-point inset keeps the whole stroke inside the
    // widget: at a width of 50 the path runs from 0.5 to 49.5.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
}
