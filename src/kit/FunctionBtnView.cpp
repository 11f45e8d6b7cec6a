/*
 * Paints one tab (icon and underline) by hand and leaves the title to a child label. The selected
 * and hovered flags decide the look: changing the selection goes through applyLook(), which
 * restyles the title and repaints, while hovering only repaints, since the title colour does not
 * depend on it.
 */
#include "kit/FunctionBtnView.h"

#include "kit/ColorUtils.h"
#include "kit/KImageView.h"

#include <QPainter>
#include <QSvgRenderer>

namespace {
const char *const kSelected = "#80D5FF";
constexpr int kTitleHeight = 25;
constexpr int kTitleGap = 5;     // below the icon
constexpr int kUnderlineGap = 10; // below the title
} // namespace

FunctionBtnView::FunctionBtnView(QWidget *parent) : BaseButton(parent)
{
    setFixedSize(tabWidth, tabHeight);
    textField->setAlignment(Qt::AlignCenter);
    QFont f = textField->font();
    f.setPixelSize(16);
    textField->setFont(f);
    // Lets the pointer through the title, so a click on the text reaches the button.
    textField->setAttribute(Qt::WA_TransparentForMouseEvents);
    textField->show();
    connect(this, &BaseButton::clicked, this, [this] {
        // Selected before the signal, so receivers already see isSelec() as true. setSelec() emits
        // nothing, so a receiver can clear other tabs without setting off more signals.
        setSelec(true);
        emit pressed(this, 0);
    });
    applyLook();
}

void FunctionBtnView::setSelec(bool selected)
{
    m_selected = selected;
    applyLook();
}

QString FunctionBtnView::name() const { return textField->text(); }

void FunctionBtnView::setName(const QString &name)
{
    textField->setText(name);
    setAccessibleName(name);
}

QColor FunctionBtnView::underlineColor() const
{
    // Selection wins over hovering.
    if (m_selected)
        return colorFromHexString(QLatin1String(kSelected));
    return m_hovered ? QColor(Qt::white) : QColor(Qt::transparent);
}

QColor FunctionBtnView::titleColor() const
{
    return m_selected ? colorFromHexString(QLatin1String(kSelected)) : QColor(Qt::white);
}

void FunctionBtnView::applyLook()
{
    textField->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(titleColor().name()));
    update();
}

void FunctionBtnView::hoverEnter()
{
    m_hovered = true;
    update();
}

void FunctionBtnView::hoverLeave()
{
    m_hovered = false;
    update();
}

void FunctionBtnView::resizeEvent(QResizeEvent *event)
{
    BaseButton::resizeEvent(event);
    textField->setGeometry(0, iconSize + kTitleGap, width(), kTitleHeight);
}

void FunctionBtnView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The icon fills its square whatever the picture's proportions.
    const QRectF icon((width() - iconSize) / 2.0, 0, iconSize, iconSize);
    const QString path = kitShownImagePath(shownImage());
    if (path.endsWith(QLatin1String(".svg"))) {
        QSvgRenderer svg(path);
        svg.setAspectRatioMode(Qt::IgnoreAspectRatio);
        svg.render(&p, icon);
    } else if (!path.isEmpty()) {
        p.drawPixmap(icon.toRect(), QPixmap(path));
    }
    const QColor line = underlineColor();
    if (line.alpha() > 0) {
        const qreal w = width() * 0.8;
        // Vertically the icon takes 0 to 36, the title 41 to 66 and the underline 76 to 78, within
        // the tab's height of 86. At width 88 the line is 70.4 long and starts at 8.8.
        const qreal y = iconSize + kTitleGap + kTitleHeight + kUnderlineGap;
        p.fillRect(QRectF((width() - w) / 2.0, y, w, 2), line);
    }
}
