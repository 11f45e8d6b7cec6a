/*
 * Loads a named picture as either an SVG renderer or a pixmap and paints its outline in one
 * colour. Setting a name drops the old picture first, so at most one of the two pointers is set,
 * and painting and the image test go by those pointers alone. A new tint needs no reload, as the
 * colour is applied at each paint.
 */
#include "kit/KSymbolView.h"

#include "kit/KImageView.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

KSymbolView::KSymbolView(const QString &name, const QColor &tint, QWidget *parent)
    : QWidget(parent)
    , m_tint(tint)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSymbolName(name);
}

KSymbolView::~KSymbolView()
{
    // The pixmap is no QObject and has to be freed here; the renderer is a child of the view and
    // goes with it.
    delete m_pixmap;
}

void KSymbolView::setSymbolName(const QString &name)
{
    m_name = name;
    delete m_svg;
    m_svg = nullptr;
    delete m_pixmap;
    m_pixmap = nullptr;
    const QString path = kitShownImagePath(name);
    if (path.endsWith(QLatin1String(".svg"))) {
        m_svg = new QSvgRenderer(path, this);
        if (!m_svg->isValid()) {
            delete m_svg;
            m_svg = nullptr;
        }
    } else if (!path.isEmpty()) {
        m_pixmap = new QPixmap(path);
        if (m_pixmap->isNull()) {
            delete m_pixmap;
            m_pixmap = nullptr;
        }
    }
    update();
}

void KSymbolView::setTintColor(const QColor &color)
{
    m_tint = color;
    update();
}

bool KSymbolView::hasImage() const
{
    return m_svg != nullptr || m_pixmap != nullptr;
}

void KSymbolView::paintEvent(QPaintEvent *)
{
    if (!hasImage() || width() <= 0 || height() <= 0)
        return;
    const QSizeF natural = m_svg ? QSizeF(m_svg->defaultSize()) : m_pixmap->deviceIndependentSize();
    if (natural.isEmpty())
        return;
    // A 24 x 12 picture in a 100 x 100 view becomes 100 x 50, drawn from y = 25.
    const QSizeF target = natural.scaled(QSizeF(size()), Qt::KeepAspectRatio);
    const QRectF r((width() - target.width()) / 2.0, (height() - target.height()) / 2.0, target.width(),
                   target.height());
    // Draw the shape into a transparent buffer, then keep its coverage and
    // replace the colour by the tint.
    const qreal dpr = devicePixelRatioF();
    // The buffer is sized in device pixels: a 20 x 20 view at ratio 2 gets 40 x 40, while painting
    // keeps the view's coordinates.
    QImage shape(size() * dpr, QImage::Format_ARGB32_Premultiplied);
    shape.setDevicePixelRatio(dpr);
    shape.fill(Qt::transparent);
    {
        QPainter sp(&shape);
        sp.setRenderHint(QPainter::SmoothPixmapTransform);
        if (m_svg)
            m_svg->render(&sp, r);
        else
            sp.drawPixmap(r, *m_pixmap, QRectF(m_pixmap->rect()));
        sp.setCompositionMode(QPainter::CompositionMode_SourceIn);
        sp.fillRect(QRectF(QPointF(0, 0), QSizeF(size())), m_tint);
    }
    QPainter p(this);
    p.drawImage(QPointF(0, 0), shape);
}
