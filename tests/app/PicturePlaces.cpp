/*
 * Finds things that do not lie on the picture they belong to, and reports each as a line of text;
 * an empty list means nothing was found. Hover areas are judged by geometry alone, mouse lines by
 * geometry and by the colours in a grab of the window. Lines and mice are separate widgets, so
 * both are turned into window coordinates before they are compared. PictureParts works on the SVG
 * drawing instead: it renders it with and without one element to learn which pixels that element
 * changes.
 */
#include "PicturePlaces.h"

#include "kit/KImageView.h"
#include "kit/LineViews.h"

#include "gamepad/KSaveGamepadData.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace pictureplaces {

// QRectF(10, 20, 30, 40) becomes "10,20 30x40".
std::string describe(const QRectF &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

// Falls back from accessible name to object name to class name, so a report always has something
// to call the widget.
QString nameOf(const QWidget *w)
{
    if (!w->accessibleName().isEmpty())
        return w->accessibleName();
    if (!w->objectName().isEmpty())
        return w->objectName();
    return QString::fromLatin1(w->metaObject()->className());
}

// Sum of the three channel differences, from 0 to 765, with alpha left out: (10, 20, 30) against
// (40, 20, 10) gives 30 + 0 + 20 = 50.
int distance(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// Where `w`'s rectangle `r` lies on its window.
QRectF onWindow(const QWidget *w, const QRectF &r) { return r.translated(QPointF(w->mapTo(w->window(), QPoint(0, 0)))); }

// isVisibleTo only says whether the widget would show if root did, so root's own visibility is
// asked as well.
bool shownIn(const QWidget *w, const QWidget *root) { return w->isVisibleTo(root) && root->isVisible(); }

} // namespace pictureplaces

QImage grabAt(QWidget *window, double scale)
{
    if (scale == 1.0)
        return window->grab().toImage();
    QImage image(window->size() * scale, QImage::Format_ARGB32_Premultiplied);
    // With the ratio set, render still works in window points while filling the larger image: a
    // 400x300 window at 1.5 fills 600x450 pixels. Without it the window would cover only the top
    // left part.
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    window->render(&image);
    return image;
}

QStringList hoverAreasOffTheirPictures(QWidget *root)
{
    QStringList out;
    for (KImageView *picture : root->findChildren<KImageView *>()) {
        if (!pictureplaces::shownIn(picture, root) || !picture->hasImage())
            continue;
        // A child's geometry and the drawn rectangle are both in the picture's coordinates, so
        // they compare directly. One point of slack is added on each side: a picture drawn at 0,0
        // 100x50 accepts areas up to x 101. The report prints the widened rectangle.
        const QRectF drawn = picture->drawnRect().adjusted(-1, -1, 1, 1);
        for (QWidget *area : picture->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            // (A text over a picture is the text checks' business.)
            if (area->isHidden() || area->size().isEmpty() || area->inherits("QLabel"))
                continue;
            if (!drawn.contains(QRectF(area->geometry())))
                out << QStringLiteral("%1 at %2 off %3 drawn at %4")
                           .arg(pictureplaces::nameOf(area), QString::fromStdString(pictureplaces::describe(area->geometry())), picture->imageName(),
                                QString::fromStdString(pictureplaces::describe(drawn)));
        }
    }
    return out;
}

QStringList mouseLinesOffTheirPicture(QWidget *root, double scale)
{
    const QList<KMouseLineView *> lines = root->findChildren<KMouseLineView *>();
    // Painting the window is skipped when no line is shown; none_of is also true for an empty
    // list.
    if (std::none_of(lines.begin(), lines.end(), [root](KMouseLineView *l) { return pictureplaces::shownIn(l, root); }))
        return {};
    return mouseLinesOffTheirPicture(root, grabAt(root->window(), scale));
}

QStringList mouseLinesOffTheirPicture(QWidget *root, const QImage &grab)
{
    QStringList out;
    for (KMouseLineView *line : root->findChildren<KMouseLineView *>()) {
        if (!pictureplaces::shownIn(line, root))
            continue;
        const QList<QPointF> dots = line->dotCentres();
        // The mouse: the largest picture beside the line.
        KImageView *mouse = nullptr;
        for (KImageView *v : line->parentWidget()->findChildren<KImageView *>(Qt::FindDirectChildrenOnly))
            if (pictureplaces::shownIn(v, root) && v->hasImage()
                && (!mouse || v->width() * v->height() > mouse->width() * mouse->height()))
                mouse = v;
        // A line with fewer than two dots, or with no shown picture beside it, is passed over
        // without a report.
        if (dots.size() < 2 || !mouse)
            continue;
        // The dot farther from the key's end lies on the mouse; a side
        // button's dot sits just beside the picture, level with its button
        // (7 points out from the picture's edge, as the mice's callout table
        // places it), so a dot within 8 of the picture counts as on it.
        const QRectF drawn = pictureplaces::onWindow(mouse, mouse->drawnRect()).adjusted(-8, 0, 8, 0);
        // An empty rectangle carries the single point through onWindow. The slack is sideways
        // only: a mouse drawn from x 100 to 300 accepts a dot from 92 to 308, but its height must
        // be within the picture.
        const QPointF inner = pictureplaces::onWindow(line, QRectF(dots.last(), QSizeF())).topLeft();
        if (!drawn.contains(inner))
            out << QStringLiteral("the line from %1,%2 ends at %3,%4, off the mouse drawn at %5")
                       .arg(dots.first().x())
                       .arg(dots.first().y())
                       .arg(inner.x())
                       .arg(inner.y())
                       .arg(QString::fromStdString(pictureplaces::describe(drawn)));
        for (const QPointF &dot : dots) {
            const QPointF at = pictureplaces::onWindow(line, QRectF(dot, QSizeF())).topLeft();
            // Dots are in window points and the grab in pixels: at a ratio of 2, the point 10,20
            // is pixel 20,40. A dot outside the grab has no pixel to read and is skipped.
            const QPoint px = (at * grab.devicePixelRatio()).toPoint();
            if (!grab.rect().contains(px))
                continue;
            // The limit leaves room for blended edges: 30 off in each channel makes 90 and still
            // passes.
            if (pictureplaces::distance(grab.pixelColor(px), line->lineColor()) > 90)
                out << QStringLiteral("the dot at %1,%2 is drawn %3, not in the line's %4")
                           .arg(at.x())
                           .arg(at.y())
                           .arg(grab.pixelColor(px).name(), line->lineColor().name());
        }
    }
    return out;
}

PictureParts::PictureParts(const QString &imageName)
{
    // If the file cannot be opened the drawing stays empty and has() answers false for every part,
    // so ask has() before using the other methods.
    QFile file(functionImagePath(imageName));
    if (file.open(QIODevice::ReadOnly))
        m_drawing = file.readAll();
    m_size = QSvgRenderer(m_drawing).defaultSize();
}

bool PictureParts::has(const QString &part) const { return !m_drawing.isEmpty() && QSvgRenderer(m_drawing).elementExists(part); }

QPointF PictureParts::centre(const QString &part) const { return QSvgRenderer(m_drawing).boundsOnElement(part).center(); }

// Returns the pixels a part changes, as a white on transparent mask. It is worked out on the first
// request and kept in m_parts; the reference points to that stored mask.
const QImage &PictureParts::alone(const QString &part) const
{
    auto it = m_parts.find(part);
    if (it != m_parts.end())
        return *it;
    const auto render = [this](const QByteArray &drawing) {
        QImage image(m_size.toSize(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter p(&image);
        QSvgRenderer(drawing).render(&p);
        return image;
    };
    const QImage whole = render(m_drawing);
    QString without = QString::fromUtf8(m_drawing);
    // Only a self-closing tag with exactly this id is cut out. A group with a closing tag does not
    // match, so both renderings are equal and the mask is empty. The id goes into the pattern
    // unescaped.
    without.remove(QRegularExpression(QStringLiteral("<[a-z]+ [^>]*id=\"%1\"[^>]*/>").arg(part)));
    const QImage rest = render(without.toUtf8());
    QImage mask(whole.size(), QImage::Format_ARGB32);
    mask.fill(Qt::transparent);
    // Row by row: a call per pixel would be most of this test's time.
    for (int y = 0; y < whole.height(); ++y) {
        const auto *a = reinterpret_cast<const QRgb *>(whole.constScanLine(y));
        const auto *b = reinterpret_cast<const QRgb *>(rest.constScanLine(y));
        auto *out = reinterpret_cast<QRgb *>(mask.scanLine(y));
        // A pixel counts only if removing the part changes it, so whatever is fully covered by
        // other shapes is not in the mask.
        for (int x = 0; x < whole.width(); ++x)
            if (a[x] != b[x])
                out[x] = qRgba(255, 255, 255, 255);
    }
    return *m_parts.insert(part, mask);
}

// Searches a disc around the point, rounded to a pixel of the mask. A reach of 1.5 scans offsets
// from -2 to 2: (1,1) counts, as 2 is within 2.25, and (2,0) does not, as 4 is over it. A reach of
// 0 tests one pixel.
bool PictureParts::drawnNear(const QString &part, QPointF point, double reach) const
{
    const QImage &mask = alone(part);
    const int r = int(std::ceil(reach));
    for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx) {
            const QPoint p = point.toPoint() + QPoint(dx, dy);
            if (dx * dx + dy * dy <= reach * reach && mask.rect().contains(p) && qAlpha(mask.pixel(p)) > 0)
                return true;
        }
    return false;
}
