/*
 * Paints a view's fill and border from stored values, and supplies the font, label and layout
 * helpers other kit widgets build on. The setters store a value and schedule a repaint; the pixels
 * are produced later, when paintEvent reads the stored values. The layer flag gates both ends:
 * setters refuse while it is off, and painting is skipped.
 */
#include "kit/KLayerView.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

KLayerView::KLayerView(QWidget *parent, bool wantsLayer)
    : QWidget(parent)
    , m_wantsLayer(wantsLayer)
{
}

void KLayerView::setWantsLayer(bool on)
{
    // Colour, radius and border stored earlier are kept while the layer is off, and show again
    // when it is turned back on.
    m_wantsLayer = on;
    update();
}

bool KLayerView::setBackgroundColor(const std::optional<QColor> &color)
{
    if (!m_wantsLayer)
        return false;
    m_background = color;
    update();
    return true;
}

bool KLayerView::setCornerRadius(double radius)
{
    if (!m_wantsLayer)
        return false;
    m_radius = qMax(0.0, radius);
    update();
    return true;
}

bool KLayerView::setBorder(double width, const QColor &color)
{
    if (!m_wantsLayer)
        return false;
    m_borderWidth = qMax(0.0, width);
    m_borderColor = color;
    update();
    return true;
}

void KLayerView::paintEvent(QPaintEvent *)
{
    if (!m_wantsLayer)
        return;
    const bool fill = m_background && m_background->alpha() > 0;
    const bool stroke = m_borderWidth > 0 && m_borderColor.alpha() > 0;
    if (!fill && !stroke)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A pen is centred on its path, so the path moves in by half the border width: a border of 4
    // on a view 100 wide runs from 2 to 98, and the stroke then ends at 0 and 100.
    const QRectF r = QRectF(rect()).adjusted(m_borderWidth / 2, m_borderWidth / 2,
                                             -m_borderWidth / 2, -m_borderWidth / 2);
    // The cap applies to the drawing, not to the stored radius: 30 on a 100 by 40 view draws as
    // 20.
    const double radius = qMin(m_radius, qMin(width(), height()) / 2.0);
    QPainterPath path;
    path.addRoundedRect(stroke ? r : QRectF(rect()), radius, radius);
    if (fill)
        p.fillPath(path, *m_background);
    if (stroke)
        p.strokePath(path, QPen(m_borderColor, m_borderWidth));
}

namespace Kit {

QFont systemFont(int pixelSize, int weight)
{
    QFont f;
    f.setPixelSize(qMax(1, pixelSize));
    // A negative weight leaves the font's default weight in place.
    if (weight >= 0)
        f.setWeight(QFont::Weight(weight));
    return f;
}

QLabel *makeTitleLabel(QWidget *parent, int pixelSize)
{
    auto *label = new QLabel(parent);
    label->setFont(systemFont(pixelSize));
    label->setAlignment(Qt::AlignCenter);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    setTextColor(label, Qt::white);
    return label;
}

void setTextColor(QLabel *label, const QColor &color)
{
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    pal.setColor(QPalette::Text, color);
    label->setPalette(pal);
}

void pinToEdges(QWidget *child, QWidget *parent)
{
    auto *grid = qobject_cast<QGridLayout *>(parent->layout());
    if (!grid) {
        grid = new QGridLayout(parent);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setSpacing(0);
    }
    // The cell is the same for each call, so several children pinned to one parent overlap.
    grid->addWidget(child, 0, 0);
    child->show();
}

void centreIn(QWidget *content, QWidget *parent)
{
    auto *grid = qobject_cast<QGridLayout *>(parent->layout());
    if (!grid) {
        grid = new QGridLayout(parent);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setSpacing(0);
    }
    grid->addWidget(content, 0, 0, Qt::AlignCenter);
    content->show();
}

} // namespace Kit
