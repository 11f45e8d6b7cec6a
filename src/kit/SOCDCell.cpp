/*
 * Draws a list row as a rounded panel with a title and four pictures, and emits clicked on a left
 * press, Space, Return or Enter. Only configure() changes the selected flag; a click does not.
 * Hover, focus and configure() all end in applyLook(), which rebuilds the panel's style sheet from
 * the current state.
 */
#include "kit/SOCDCell.h"

#include "kit/KImageView.h"
#include "platform/Localizer.h"

#include <QKeyEvent>
#include <QLabel>

namespace {

// Left edges and sizes inside the panel: title, then the four pictures.
constexpr int kTitleLeft = 65;
constexpr QSize kTitleSize{200, 25};
constexpr int kImageLeft[4] = {286, 414, 558, 686};
constexpr QSize kImageSize[4] = {{104, 24}, {36, 36}, {104, 24}, {36, 36}};

} // namespace

// titleLb is declared before bgView and so is created first, without a parent; the body moves it
// into the panel.
SOCDCell::SOCDCell(QWidget *parent)
    : QWidget(parent), titleLb(new QLabel(L(QStringLiteral("默认")))), bgView(new QWidget(this))
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    bgView->setObjectName(QStringLiteral("socdPanel"));
    bgView->setAttribute(Qt::WA_StyledBackground);
    // Covers the panel's children as well, so a press on the title or a picture reaches the cell's
    // own mousePressEvent().
    bgView->setAttribute(Qt::WA_TransparentForMouseEvents);
    titleLb->setParent(bgView);
    titleLb->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont font = titleLb->font();
    font.setPixelSize(18);
    titleLb->setFont(font);
    titleLb->setStyleSheet(QStringLiteral("color: #FFFFFF; background: transparent;"));
    for (auto &image : images)
        image = new KImageView(bgView);
    setAccessibleName(titleLb->text());
    applyLook();
}

void SOCDCell::configure(const QString &title, const std::array<ImagePair, 4> &pairs, bool selected)
{
    titleLb->setText(title);
    setAccessibleName(title);
    for (std::size_t i = 0; i < images.size(); ++i)
        images[i]->setImageName(selected ? pairs[i].second : pairs[i].first);
    m_selected = selected;
    applyLook();
}

QString SOCDCell::title() const { return titleLb->text(); }

std::array<QString, 4> SOCDCell::shownImages() const
{
    std::array<QString, 4> out;
    for (std::size_t i = 0; i < images.size(); ++i)
        out[i] = images[i]->imageName();
    return out;
}

QColor SOCDCell::panelColor() const { return QColor(m_selected ? 0x296785 : 0x232323); }

void SOCDCell::applyLook()
{
    // The border is 1px wide even when transparent, so ringing the row changes only a colour and
    // shifts nothing.
    const bool ringed = m_hovered || hasFocus();
    bgView->setStyleSheet(QStringLiteral("#socdPanel { background: %1; border-radius: 12px; border: 1px solid %2; }")
                              .arg(panelColor().name(),
                                   ringed ? QStringLiteral("#FFFFFF") : QStringLiteral("transparent")));
}

void SOCDCell::resizeEvent(QResizeEvent *)
{
    // Children are centred vertically but keep fixed left edges. In a row 70 high the panel is 58,
    // so the 36-high pictures start at 11 and the 24-high ones at 17. The last picture ends at 686
    // + 36 = 722, so a row narrower than 722 + 2 * 106 = 934 cuts it off.
    bgView->setGeometry(rect().adjusted(sideInset, verticalInset, -sideInset, -verticalInset));
    const int h = bgView->height();
    titleLb->setGeometry(kTitleLeft, (h - kTitleSize.height()) / 2, kTitleSize.width(), kTitleSize.height());
    for (int i = 0; i < 4; ++i)
        images[std::size_t(i)]->setGeometry(kImageLeft[i], (h - kImageSize[i].height()) / 2, kImageSize[i].width(),
                                            kImageSize[i].height());
}

void SOCDCell::enterEvent(QEnterEvent *)
{
    m_hovered = true;
    applyLook();
}

void SOCDCell::leaveEvent(QEvent *)
{
    m_hovered = false;
    applyLook();
}

void SOCDCell::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit clicked(this);
}

void SOCDCell::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit clicked(this);
        return;
    }
    QWidget::keyPressEvent(event);
}

void SOCDCell::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    applyLook();
}

void SOCDCell::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    applyLook();
}
