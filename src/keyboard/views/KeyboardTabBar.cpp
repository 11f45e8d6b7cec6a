/*
 * Builds the keyboard pages' tab bars from fixed lists of page kinds, and draws the text tab used
 * in the lighting panels. The tab's look follows from two flags, chosen and hovered, which
 * underlineColor() and titleColor() turn into colours. The title is a label coloured through its
 * style sheet, while the underline is painted by hand. A change of choice therefore goes through
 * applyLook(), which refreshes both, and a hover change needs only a repaint.
 */
#include "keyboard/views/KeyboardTabBar.h"

#include "kit/ColorUtils.h"
#include "kit/KLayerView.h"

#include <QPainter>

namespace KeyboardTabBar {

QList<FunctionType> pavlinTabs()
{
    return {FunctionType::key, FunctionType::macro, FunctionType::volume, FunctionType::light};
}

QList<FunctionType> snorrowTabs() { return {FunctionType::key, FunctionType::macro, FunctionType::light}; }

QList<FunctionType> wendleTabs() { return {FunctionType::FileManager}; }

FunctionTopView *makePavlinTabBar(QWidget *parent) { return new FunctionTopView(pavlinTabs(), parent); }

FunctionTopView *makeSNorrowTabBar(QWidget *parent) { return new FunctionTopView(snorrowTabs(), parent); }

FunctionTopView *makeWendleTabBar(QWidget *parent) { return new FunctionTopView(wendleTabs(), parent); }

} // namespace KeyboardTabBar

// --- LightBtnView -------------------------------------------------------------

namespace {
constexpr int kLightTitleHeight = 25;
constexpr int kLightUnderlineGap = 10;
QColor chosenColour() { return colorFromHexString(QStringLiteral("#80D5FF")); }
} // namespace

LightBtnView::LightBtnView(QWidget *parent) : BaseButton(parent)
{
    textField->setAlignment(Qt::AlignCenter);
    textField->setFont(Kit::systemFont(16));
    // Mouse events pass through the label, so a press on the title text counts as a press on the
    // tab.
    textField->setAttribute(Qt::WA_TransparentForMouseEvents);
    textField->show();
    // The old state is not compared, so a click on a tab that is already chosen still calls the
    // handler.
    connect(this, &BaseButton::clicked, this, [this] {
        setSelec(true);
        if (clickHandle)
            clickHandle();
    });
    applyLook();
}

void LightBtnView::setSelec(bool selected)
{
    m_selected = selected;
    applyLook();
}

QString LightBtnView::name() const { return textField->text(); }

void LightBtnView::setName(const QString &name)
{
    textField->setText(name);
    setAccessibleName(name);
}

// Being chosen outranks hovering: a chosen tab keeps its colour whether or not the pointer is over
// it.
QColor LightBtnView::underlineColor() const
{
    if (m_selected)
        return chosenColour();
    return m_hovered ? QColor(Qt::white) : QColor(Qt::transparent);
}

QColor LightBtnView::titleColor() const { return m_selected ? chosenColour() : QColor(Qt::white); }

void LightBtnView::applyLook()
{
    // QColor::name() yields "#rrggbb" without alpha, so a translucent title colour would come out
    // opaque here.
    textField->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(titleColor().name()));
    update();
}

void LightBtnView::hoverEnter()
{
    m_hovered = true;
    update();
}

void LightBtnView::hoverLeave()
{
    m_hovered = false;
    update();
}

void LightBtnView::resizeEvent(QResizeEvent *event)
{
    BaseButton::resizeEvent(event);
    textField->setGeometry(0, 0, width(), kLightTitleHeight);
}

void LightBtnView::paintEvent(QPaintEvent *)
{
    const QColor line = underlineColor();
    if (line.alpha() == 0)
        return;
    QPainter p(this);
    const qreal w = width() * 0.8;
    // The line takes 80% of the width, centred. At the hinted 100 x 40 size it starts at x 10, is
    // 80 wide and covers y 35 to 37.
    p.fillRect(QRectF((width() - w) / 2.0, kLightTitleHeight + kLightUnderlineGap, w, 2), line);
}
