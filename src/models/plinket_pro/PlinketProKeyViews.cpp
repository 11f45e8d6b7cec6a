/*
 * Draws the two interactive forms of a controller key: a marker laid over the controller picture
 * and a tile with a mapping picture or a text title. In both, pointer events recompute the look
 * from public flags (isChangeKey for the marker, isHighlighted and isForbid for the tile) and a
 * child KImageView shows the picture whose name is built from a base name plus a state suffix.
 * Changing a flag alone redraws nothing: the owner follows it with setStatus or updateImage.
 * Clicks and marker hovers go out through optional callbacks.
 */
#include "models/plinket_pro/PlinketProKeyViews.h"

#include "kit/KImageView.h"
#include "platform/Localizer.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

// --- Button view --------------------------------------------------------------------------

PlinketProButtonView::PlinketProButtonView(const QString &imageName, PlinketProKeyType type, QWidget *parent)
    : QWidget(parent), m_type(type), m_normal(imageName), m_selected(imageName + QStringLiteral("_Select")),
      m_highlight(imageName + QStringLiteral("_Select_High")), m_image(new KImageView(this))
{
    // Applies the initial Normal status at the end, so a new marker starts with its picture
    // hidden.
    setAttribute(Qt::WA_Hover);
    setAccessibleName(PlinketProKeys::layoutInfo(type).title);
    updateImage();
}

void PlinketProButtonView::setStatus(Status status)
{
    m_status = status;
    updateImage();
}

QString PlinketProButtonView::shownImage() const
{
    // The image view keeps its last picture name while hidden, so the status decides whether that
    // name counts.
    return m_status == Status::Normal ? QString() : m_image->imageName();
}

void PlinketProButtonView::updateImage()
{
    // A picture counts as present when kitImagePath finds a path for its name. Sets that lack the
    // "_Select_High" picture fall back to "_Select", and then to the plain one.
    const auto exists = [](const QString &name) { return !kitImagePath(name).isEmpty(); };
    switch (m_status) {
    case Status::Normal:
        m_image->hide();
        return;
    case Status::Enter:
        m_image->setImageName(m_normal);
        break;
    case Status::Select:
        m_image->setImageName(exists(m_selected) ? m_selected : m_normal);
        break;
    case Status::SelectHigh:
        m_image->setImageName(exists(m_highlight) ? m_highlight : exists(m_selected) ? m_selected : m_normal);
        break;
    }
    m_image->show();
}

void PlinketProButtonView::enterEvent(QEnterEvent *)
{
    // Enter and leave derive the status afresh from isChangeKey, so a status set from outside
    // lasts only until the pointer next crosses the marker.
    setStatus(isChangeKey ? Status::SelectHigh : Status::Enter);
    if (showHandle)
        showHandle(m_type, true);
}

void PlinketProButtonView::leaveEvent(QEvent *)
{
    setStatus(isChangeKey ? Status::Select : Status::Normal);
    if (showHandle)
        showHandle(m_type, false);
}

void PlinketProButtonView::mousePressEvent(QMouseEvent *)
{
    if (clickHandle)
        clickHandle(m_type);
}

void PlinketProButtonView::resizeEvent(QResizeEvent *)
{
    m_image->setGeometry(rect());
}

// --- Key tile -----------------------------------------------------------------------------------

PlinketProCustomImageView::PlinketProCustomImageView(PlinketProKeyType keyType, bool showsFunctionTitle,
                                                     QWidget *parent)
    : QWidget(parent), m_keyType(keyType), m_image(new KImageView(this)), m_label(new QLabel(this))
{
    setAttribute(Qt::WA_Hover);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setStyleSheet(QStringLiteral("color: #FFFFFF; font-size: 14px;"));
    m_label->hide();
    // Title and picture are read for the platform current at construction and are not read again
    // later.
    const auto info = PlinketProKeys::layoutInfo(keyType);
    setAccessibleName(info.title);
    // Both sides of the comparison have passed through L, so the match works in any language. On
    // X-input the screenshot key's title is "N", which is not in this list, so it becomes a
    // picture tile even when function titles are asked for.
    const QStringList functionTitles{L(QStringLiteral("截图")), L(QStringLiteral("连发")), L(QStringLiteral("自动连发")),
                                     L(QStringLiteral("按键交换"))};
    if (showsFunctionTitle && functionTitles.contains(info.title)) {
        m_label->setText(info.title);
        m_label->show();
        return;
    }
    // Leaves the stem the state suffixes are added to: "mapping_A_Normal" becomes "mapping_A_",
    // and hovering shows "mapping_A_Enter". Title tiles return before this and keep an empty stem.
    baseImageName = QString(info.imageName).remove(QStringLiteral("Normal"));
    updateImage();
}

bool PlinketProCustomImageView::showsTitle() const
{
    // isHidden() tells whether the label itself was hidden; isVisible() would also be false while
    // the tile's window is not yet shown, and the constructor and updateImage would take the wrong
    // branch.
    return !m_label->isHidden();
}

QString PlinketProCustomImageView::shownImage() const
{
    return m_image->imageName();
}

void PlinketProCustomImageView::updateImage()
{
    if (showsTitle()) {
        update(); // its chosen look is painted
        return;
    }
    switch (currentState) {
    case Hover: m_image->setImageName(baseImageName + QStringLiteral("Enter")); break;
    case Selected: m_image->setImageName(baseImageName + QStringLiteral("Selection")); break;
    case Macro: m_image->setImageName(baseMacroImageName); break;
    default: m_image->setImageName(baseImageName + QStringLiteral("Normal")); break;
    }
}

void PlinketProCustomImageView::enterEvent(QEnterEvent *)
{
    if (isForbid)
        return;
    m_bordered = true;
    // Macro survives hovering, and only the border shows the pointer. Every other state is
    // recomputed from isHighlighted, so a Selected set without that flag is lost here.
    if (currentState != Macro)
        currentState = isHighlighted ? Selected : Hover;
    updateImage();
    update();
}

void PlinketProCustomImageView::leaveEvent(QEvent *)
{
    // isForbid is not asked here, so a tile forbidden while under the pointer still loses its
    // border.
    m_bordered = false;
    if (currentState != Macro)
        currentState = isHighlighted ? Selected : Normal;
    updateImage();
    update();
}

void PlinketProCustomImageView::mousePressEvent(QMouseEvent *)
{
    if (clickHandle)
        clickHandle(m_keyType);
}

void PlinketProCustomImageView::resizeEvent(QResizeEvent *)
{
    m_image->setGeometry(rect());
    // The title box is 140 wide whatever the tile's width: for a tile of 60 it starts at -40,
    // which keeps the text centred and lets the tile clip the rest.
    m_label->setGeometry((width() - 140) / 2, 0, 140, height());
}

void PlinketProCustomImageView::paintEvent(QPaintEvent *)
{
    // A tile that shows its title has no pictures for its states: chosen,
    // it is a filled box under its (white) title.
    if (showsTitle() && (isHighlighted || currentState == Selected)) {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0x80, 0xD5, 0xFF), 1));
        p.setBrush(QColor(0x1F, 0x56, 0x73));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        return;
    }
    // Reached by picture tiles and by title tiles that are not chosen; a chosen title tile has
    // returned above and gets no white border.
    if (!m_bordered)
        return;
    QPainter p(this);
    p.setPen(QPen(Qt::white, 1));
    // The half-pixel inset puts the 1-pixel line on whole pixels inside the widget, where its
    // right and bottom edges are not cut off.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
}
