/*
 * Picks a background and title colour from the pressed state and paints both itself. Presses,
 * releases and setHighlighted() all end in updateColors(), which stores the pair that paintEvent()
 * later draws.
 */
#include "kit/KCustomButton.h"

#include "kit/KLayerView.h"

#include <QPainter>

KCustomButton::KCustomButton(QWidget *parent) : KCustomButton(QString(), parent) {}

KCustomButton::KCustomButton(const QString &title, QWidget *parent) : QPushButton(title, parent)
{
    setFlat(true);
    // The platform moves the pressed state during mouse tracking.
    connect(this, &QAbstractButton::pressed, this, &KCustomButton::updateColors);
    connect(this, &QAbstractButton::released, this, &KCustomButton::updateColors);
    // During construction this runs the version here, even when a subclass overrides
    // updateColors().
    updateColors();
}

void KCustomButton::setHighlighted(bool on)
{
    setDown(on);
    // setDown() does not emit pressed() or released(), so the refresh must be made here.
    updateColors();
}

void KCustomButton::updateColors()
{
    const bool highlighted = isHighlighted();
    if (m_wantsLayer)
        m_background = highlighted ? highlightedBackgroundColor : normalBackgroundColor;
    m_text = highlighted ? highlightedTextColor : normalTextColor;
    update();
}

void KCustomButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_wantsLayer)
        p.fillRect(rect(), m_background);
    QFont f = font();
    if (f.pixelSize() <= 0 && f.pointSizeF() <= 0)
        f = Kit::systemFont(16);
    p.setFont(f);
    p.setPen(m_text);
    p.drawText(rect(), Qt::AlignCenter, text());
}
