#include "kit/KImageView.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

QString kitImagePath(const QString &name)
{
    if (name.isEmpty())
        return {};
    for (const char *ext : {".svg", ".png"}) {
        const QString path = QStringLiteral(":/images/") + name + QLatin1String(ext);
        if (QFile::exists(path))
            return path;
    }
    return {};
}

KImageView::KImageView(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

KImageView::KImageView(const QString &imageName, QWidget *parent)
    : KImageView(parent)
{
    setImageName(imageName);
}

KImageView::~KImageView() = default;

void KImageView::setImageName(const QString &name)
{
    m_name = name;
    delete m_svg;
    m_svg = nullptr;
    m_pixmap = QPixmap();
    const QString path = kitImagePath(name);
    if (path.endsWith(QLatin1String(".svg"))) {
        m_svg = new QSvgRenderer(path, this);
        if (!m_svg->isValid()) {
            delete m_svg;
            m_svg = nullptr;
        }
    } else if (!path.isEmpty()) {
        m_pixmap.load(path);
    }
    updateGeometry();
    update();
}

void KImageView::setPixmap(const QPixmap &pixmap)
{
    m_name.clear();
    delete m_svg;
    m_svg = nullptr;
    m_pixmap = pixmap;
    updateGeometry();
    update();
}

bool KImageView::hasImage() const
{
    return m_svg != nullptr || !m_pixmap.isNull();
}

QSize KImageView::imageSize() const
{
    if (m_svg)
        return m_svg->defaultSize();
    if (!m_pixmap.isNull())
        return m_pixmap.deviceIndependentSize().toSize();
    return {};
}

QSize KImageView::sizeHint() const
{
    const QSize s = imageSize();
    return s.isEmpty() ? QSize(0, 0) : s;
}

void KImageView::paintEvent(QPaintEvent *)
{
    const QSize natural = imageSize();
    if (natural.isEmpty())
        return;
    QSizeF target = natural;
    if (target.width() > width() || target.height() > height())
        target = QSizeF(natural).scaled(QSizeF(size()), Qt::KeepAspectRatio);
    const QRectF r((width() - target.width()) / 2.0, (height() - target.height()) / 2.0,
                   target.width(), target.height());
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_svg)
        m_svg->render(&p, r);
    else
        p.drawPixmap(r, m_pixmap, QRectF(m_pixmap.rect()));
}
