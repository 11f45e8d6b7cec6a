/*
 * Two kinds of clickable key are built here, each a fill with a title on top. Pointer and keyboard
 * input for MouseBtnView passes through isKeyPress() into handleClick(), while KMouseBtnView gets
 * its clicks from an inner push button. The public flags hold the state and the fill is painted
 * separately, so code that writes a flag directly must then call a method that repaints.
 * m_inertShown keeps selection and hover from painting over the grey look.
 */
#include "models/mouse/MouseKeyViews.h"

#include "kit/ColorUtils.h"
#include "kit/KCustomButton.h"
#include "kit/KLayerView.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>

namespace {

QColor selectionBlue() { return colorFromHexString(QStringLiteral("#296785")); }
QColor inertGrey() { return greyLevel(128, 0.3); }

} // namespace

// --- MouseBtnView -----------------------------------------------------------

MouseBtnView::MouseBtnView(QWidget *parent) : BaseButton(parent)
{
    setObjectName(QStringLiteral("MouseBtnView"));
    button->setWantsLayer(true);
    button->setCornerRadius(4);
    button->setBackgroundColor(std::nullopt);
    Kit::pinToEdges(button, this);
    button->show();
    textField->setAlignment(Qt::AlignCenter);
    textField->setFont(Kit::systemFont(titleFontSize));
    textField->setStyleSheet(QStringLiteral("background: transparent;"));
    setTitleColor(Qt::white);
    Kit::pinToEdges(textField, this);
    textField->show();
    setCursor(Qt::PointingHandCursor);
    // The key has no width until updateWidth() is called.
    resize(0, keyHeight);
}

void MouseBtnView::setTitleColor(const QColor &c) { Kit::setTextColor(textField, c); }

QString MouseBtnView::title() const { return textField->text(); }

QColor MouseBtnView::background() const { return button->backgroundColor().value_or(QColor(Qt::transparent)); }

double MouseBtnView::borderWidth() const { return button->borderWidth(); }

QColor MouseBtnView::titleColor() const { return textField->palette().color(QPalette::WindowText); }

void MouseBtnView::setSelected(bool on)
{
    // The flag is stored even on an inert key, whose grey fill stays as it is.
    isSelec = on;
    if (isInteractionEnabled && !m_inertShown)
        button->setBackgroundColor(on ? std::optional<QColor>(selectionBlue()) : std::nullopt);
    update();
}

void MouseBtnView::updateTitle(const QString &title)
{
    // The queued call may run after the key is gone, hence the guarded pointer. Queued titles are
    // applied in the order they were posted, so the last one stays.
    QPointer<MouseBtnView> self(this);
    QMetaObject::invokeMethod(
        this, [self, title] {
            if (self)
                self->applyTitle(title);
        },
        Qt::QueuedConnection);
}

void MouseBtnView::fitTitle()
{
    // A label wider than the widest key is drawn smaller, never cut.
    const QString text = textField->text();
    // The search restarts from the full size each time, so a title grows back when the key widens.
    // With width 100 the room is 92: a text 110 wide at 16 steps down until it measures 92 or
    // less, or reaches 10. With no room at all the size stays 16.
    int size = titleFontSize;
    const int room = width() - 8;
    while (size > minTitleFontSize && room > 0
           && QFontMetrics(Kit::systemFont(size)).horizontalAdvance(text) > room)
        --size;
    if (textField->font().pixelSize() != size)
        textField->setFont(Kit::systemFont(size));
}

void MouseBtnView::applyTitle(const QString &title)
{
    // The text must be in place before fitTitle(), which measures what the label holds.
    textField->setText(title);
    fitTitle();
    setAccessibleName(title);
    setTitleColor(isInteractionEnabled ? QColor(Qt::white) : QColor(255, 255, 255, 133));
}

void MouseBtnView::refreshAppearance()
{
    // An inert key keeps its grey fill, whatever its selection flags say.
    if (!isInteractionEnabled)
        return;
    button->setBackgroundColor(isSelec ? std::optional<QColor>(selectionBlue()) : std::nullopt);
    button->setBorder(isCurrentSelec ? 1 : 0, isCurrentSelec ? QColor(Qt::white) : QColor(Qt::transparent));
    update();
}

void MouseBtnView::applyInteractionState()
{
    setFocusPolicy(isInteractionEnabled ? Qt::StrongFocus : Qt::NoFocus);
    setCursor(isInteractionEnabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (!isInteractionEnabled) {
        QPointer<MouseBtnView> self(this);
        QMetaObject::invokeMethod(
            this, [self] {
                if (self)
                    self->applyDisabledStyle();
            },
            Qt::QueuedConnection);
        return;
    }
    // Cleared so that hover and setSelected() may paint the fill again.
    m_inertShown = false;
    if (!isSelec)
        button->setBackgroundColor(std::nullopt);
}

void MouseBtnView::applyDisabledStyle()
{
    m_inertShown = true;
    button->setBackgroundColor(inertGrey());
    setTitleColor(QColor(255, 255, 255, 133));
    updateGeometry();
}

void MouseBtnView::updateWidth(int width)
{
    // The width asked for is kept unclipped, so refit() can widen the key again once its container
    // grows.
    m_wantedWidth = std::max(0, width);
    refit();
}

void MouseBtnView::refit()
{
    // The key keeps within its container: on a narrow page a long label
    // takes the room there is (and a smaller size), never past the edge.
    int width = m_wantedWidth;
    if (QWidget *container = parentWidget(); container && container->width() > 0) {
        // With the right edge at 200, a wanted width of 120 puts the key at x 80, and a wanted 260
        // is cut to 200 at x 0. Anchored left at x 250 in a container 300 wide, a wanted 80
        // becomes 50.
        const int room = m_rightEdge >= 0 ? m_rightEdge : container->width() - x();
        if (room > 0)
            width = std::min(width, room);
    }
    if (m_rightEdge >= 0)
        move(m_rightEdge - width, y());
    resize(width, keyHeight);
    // Runs after the resize because it reads the new width().
    fitTitle();
}

void MouseBtnView::handleClick()
{
    if (!isInteractionEnabled)
        return;
    isSelec = !isSelec;
    button->setBackgroundColor(isSelec ? std::optional<QColor>(selectionBlue()) : std::nullopt);
    update();
    // Called last, so the handler finds isSelec already inverted and nothing here touches the key
    // afterwards.
    click();
}

bool isKeyPress(QMouseEvent *event)
{
    // Presses of the other buttons are accepted too, so they don't travel on to the parent widget.
    event->accept();
    return event->button() == Qt::LeftButton;
}

bool isKeyPress(QKeyEvent *event)
{
    const int k = event->key();
    if (k != Qt::Key_Space && k != Qt::Key_Return && k != Qt::Key_Enter) {
        event->ignore();
        return false;
    }
    event->accept();
    // A repeat is consumed but doesn't count, so holding Space toggles the key once.
    return !event->isAutoRepeat();
}

void MouseBtnView::mousePressEvent(QMouseEvent *event)
{
    if (isKeyPress(event))
        handleClick();
}

void MouseBtnView::keyPressEvent(QKeyEvent *event)
{
    if (isKeyPress(event))
        handleClick();
}

void MouseBtnView::hoverEnter()
{
    if (isInteractionEnabled && !isSelec && !m_inertShown)
        button->setBackgroundColor(greyLevel(150));
}

void MouseBtnView::hoverLeave()
{
    // A key selected while hovered keeps its blue fill when the pointer leaves.
    if (isInteractionEnabled && !isSelec && !m_inertShown)
        button->setBackgroundColor(std::nullopt);
}

// --- KMouseBtnView ----------------------------------------------------------

KMouseBtnView::KMouseBtnView(QWidget *parent) : BaseButton(parent), btn(new KCustomButton(this))
{
    btn->setWantsLayer(true);
    btn->normalBackgroundColor = Qt::transparent;
    btn->highlightedBackgroundColor = selectionBlue();
    btn->normalTextColor = QColor(0x7F, 0x7F, 0x7F);
    btn->highlightedTextColor = Qt::white;
    // The inner button stays out of the focus chain.
    btn->setFocusPolicy(Qt::NoFocus);
    btn->setFont(Kit::systemFont(14));
    // The colour fields are plain members; each change to them here is followed by updateColors().
    btn->updateColors();
    Kit::pinToEdges(btn, this);
    connect(btn, &QPushButton::clicked, this, [this] { handleClick(); });
    clickHandle = nullptr;
}

void KMouseBtnView::setTitle(const QString &title)
{
    btn->setText(title);
    setAccessibleName(title);
}

void KMouseBtnView::handleClick()
{
    isSelec = !isSelec;
    btn->setHighlighted(isSelec);
    update();
    click();
}

// The title reads dark on the light hover fill and mid-grey on the black
// page, 4.5:1 or better either way.
void KMouseBtnView::hoverEnter()
{
    // Hover borrows the normal colours rather than having a pair of its own, so hoverLeave() has
    // to put the resting ones back.
    if (!isSelec) {
        btn->normalBackgroundColor = greyLevel(150);
        btn->normalTextColor = Qt::black;
        btn->updateColors();
    }
}

void KMouseBtnView::hoverLeave()
{
    if (!isSelec) {
        btn->normalBackgroundColor = Qt::transparent;
        btn->normalTextColor = QColor(0x7F, 0x7F, 0x7F);
        btn->updateColors();
    }
}
