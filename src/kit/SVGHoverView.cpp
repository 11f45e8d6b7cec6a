/*
 * Shows an SVG drawing whose nodes are recoloured by state, and, in a second widget, cycles
 * through pictures on a timer. The source drawing stays untouched: applyStyle() records a node's
 * state, then rebuild() writes a restyled copy and loads it. The mouse drives the states: hovering
 * sets 1, pressing 2, a completed tap 3, and moving off 0. Painting and hit testing share the
 * mapping in targetRect(), so they agree at every widget size.
 */
#include "kit/SVGHoverView.h"

#include "kit/Hud.h"
#include "kit/KImageView.h"
#include "kit/KeyPictureButtons.h"
#include "kit/OverlayHost.h"
#include "platform/Logging.h"
#include "platform/Scheduler.h"

#include <QFile>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QSet>
#include <QSvgRenderer>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

// State 0 and every number not listed fall to the default colours.
KeyStatusColor KeyStatusColor::forState(int state)
{
    switch (state) {
    case 1: return {QStringLiteral("#808080"), QStringLiteral("#363636"), QStringLiteral("#474747")};
    case 2: return {QStringLiteral("#006699"), QStringLiteral("#80D5FF"), QStringLiteral("#50B5E7")};
    case 3: return {QStringLiteral("#80D5FF"), QStringLiteral("#006699"), QStringLiteral("#80D5FF")};
    default: return {QStringLiteral("#808080"), QStringLiteral("#292929"), QStringLiteral("#333333")};
    }
}

namespace {

bool isShape(QStringView name)
{
    static const QSet<QString> shapes{QStringLiteral("path"), QStringLiteral("rect"), QStringLiteral("circle"),
                                      QStringLiteral("ellipse"), QStringLiteral("line"),
                                      QStringLiteral("polyline"), QStringLiteral("polygon")};
    return shapes.contains(name.toString());
}

// Elements that hand a style down to their children. Others, such as clipPath or defs, stop it.
bool isGroup(QStringView name)
{
    return name == u"g" || name == u"a" || name == u"svg";
}

} // namespace

SVGHoverView::SVGHoverView(const QByteArray &svg, const QStringList &hover, const QStringList &hidden,
                           QWidget *parent)
    : QSvgWidget(parent), hoverNodes(hover), hiddenNodes(hidden), ss(new KShowView), m_source(svg)
{
    ss->resize(152, 46);
    // Without tracking, move events come only while a button is held, and hovering would not work.
    setMouseTracking(true);

    // Every node's tags, read once.
    QXmlStreamReader reader(m_source);
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement) {
            const auto attrs = reader.attributes();
            const QString id = attrs.value(QStringLiteral("id")).toString();
            // The class attribute gives the tags: "a b" becomes two. When an id occurs twice, the
            // later element's tags replace the earlier ones.
            if (!id.isEmpty())
                m_tags.insert(id, attrs.value(QStringLiteral("class")).toString().split(QLatin1Char(' '),
                                                                                     Qt::SkipEmptyParts));
        }
    }
    // Recorded directly rather than through applyStyle(), so that one rebuild() serves all hidden
    // nodes.
    for (const QString &id : hiddenNodes)
        m_styles[id].hidden = true;
    rebuild();
}

SVGHoverView *SVGHoverView::fromFile(const QString &path, const QStringList &hover, const QStringList &hidden,
                                     QWidget *parent)
{
    QFile file(path);
    QByteArray data;
    if (file.open(QIODevice::ReadOnly))
        data = file.readAll();
    else
        debugLog() << "SVG drawing not found:" << path;
    // A file that cannot be opened still gives a view, over empty data, so the result is never
    // null.
    return new SVGHoverView(data, hover, hidden, parent);
}

QStringList SVGHoverView::nodeTags(const QString &id) const
{
    return m_tags.value(id);
}

// Empty for a node that is hidden or was never styled; a node that was hovered and left again
// gives 0.
std::optional<int> SVGHoverView::nodeState(const QString &id) const
{
    const auto it = m_styles.constFind(id);
    if (it == m_styles.constEnd() || it->hidden)
        return std::nullopt;
    return it->state;
}

// Also brings a hidden node back into view. Each call rewrites and reloads the whole drawing, so
// callers avoid repeating it for an unchanged node.
void SVGHoverView::applyStyle(const QString &id, int state)
{
    Style &s = m_styles[id];
    s.hidden = false;
    s.state = state;
    rebuild();
}

void SVGHoverView::rebuild()
{
    // Copy the drawing, restyling the shapes under every styled node.
    QXmlStreamReader reader(m_source);
    QByteArray out;
    QXmlStreamWriter writer(&out);
    // The style that reaches the current element's shapes (null: none).
    QList<const Style *> inherited{nullptr};
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            const QStringView name = reader.name();
            const auto attrs = reader.attributes();
            const Style *style = inherited.last();
            const auto own = m_styles.constFind(attrs.value(QStringLiteral("id")).toString());
            // A node's own style replaces the one from above: a styled node inside a hidden group
            // is drawn. The pointers into m_styles stay valid because nothing is inserted during
            // this loop.
            if (own != m_styles.constEnd())
                style = &own.value();
            if (style && isShape(name)) {
                QString css;
                if (style->hidden) {
                    css = QStringLiteral("fill:none;stroke:none;stroke-width:0");
                } else {
                    const KeyStatusColor colors = KeyStatusColor::forState(style->state);
                    // A shape with a class gets the background fill and border; one without is
                    // painted in the font colour, with no outline.
                    const bool tagged = !attrs.value(QStringLiteral("class")).trimmed().isEmpty();
                    css = tagged ? QStringLiteral("fill:%1;stroke:%2;stroke-width:1;stroke-miterlimit:10;"
                                                  "stroke-dasharray:none")
                                       .arg(colors.bgColor, colors.bgBorderColor)
                                 : QStringLiteral("fill:%1;stroke:none;stroke-width:0").arg(colors.fontColor);
                }
                // The element again, its inline style extended (inline
                // style outranks attributes and style sheets).
                writer.writeStartElement(reader.namespaceUri().toString(), name.toString());
                for (const QXmlStreamNamespaceDeclaration &ns : reader.namespaceDeclarations())
                    writer.writeNamespace(ns.namespaceUri().toString(), ns.prefix().toString());
                // An element may carry only one style attribute, so the old one is held back and
                // merged. The new rules go last because later declarations win: "fill:red" on a
                // hidden shape becomes "fill:red;fill:none;stroke:none;stroke-width:0".
                QString existing;
                for (const QXmlStreamAttribute &a : attrs) {
                    if (a.qualifiedName() == u"style")
                        existing = a.value().toString();
                    else
                        writer.writeAttribute(a);
                }
                writer.writeAttribute(QStringLiteral("style"),
                                      existing.isEmpty() ? css : existing + QLatin1Char(';') + css);
            } else {
                writer.writeCurrentToken(reader);
            }
            // One entry is pushed for each start element and popped at its end. Pushing null under
            // other elements keeps, say, a rect within a clipPath of a styled group as it was.
            inherited.append(style && (isGroup(name) || isShape(name)) ? style : nullptr);
        } else if (reader.isEndElement()) {
            writer.writeCurrentToken(reader);
            // The bottom null entry must stay, since last() needs a non-empty list.
            if (inherited.size() > 1)
                inherited.removeLast();
        } else if (!reader.isStartDocument() && !reader.isEndDocument() && !reader.isDTD()) {
            writer.writeCurrentToken(reader);
        }
    }
    if (reader.hasError()) {
        debugLog() << "SVG drawing could not be read:" << reader.errorString();
        // A copy cut short by the error is dropped and the source is loaded as it came, without
        // styles.
        m_styled = m_source;
    } else {
        m_styled = out;
    }
    load(m_styled);
    update();
}

QRectF SVGHoverView::targetRect() const
{
    const QRectF vb = renderer()->viewBoxF();
    if (vb.isEmpty() || width() <= 0 || height() <= 0)
        return {};
    // The smaller ratio keeps the proportions and the rest becomes equal margins. A 200 x 100 view
    // box in a 300 x 300 widget scales by 1.5 to 300 x 150, placed at y = 75.
    const double scale = std::min(width() / vb.width(), height() / vb.height());
    const QSizeF size(vb.width() * scale, vb.height() * scale);
    return {(width() - size.width()) / 2.0, (height() - size.height()) / 2.0, size.width(), size.height()};
}

QPointF SVGHoverView::toView(QPointF doc) const
{
    const QRectF vb = renderer()->viewBoxF();
    const QRectF t = targetRect();
    if (vb.isEmpty())
        return {};
    // Subtracting the view box origin allows for drawings that do not start at 0,0. In the example
    // of targetRect(), with origin 0,0, document point (100, 50) lands at (150, 150), the widget's
    // centre.
    return {t.x() + (doc.x() - vb.x()) * t.width() / vb.width(), t.y() + (doc.y() - vb.y()) * t.height() / vb.height()};
}

QRectF SVGHoverView::nodeRect(const QString &id) const
{
    if (!renderer()->elementExists(id))
        return {};
    const QRectF bounds = renderer()->boundsOnElement(id);
    if (bounds.isEmpty())
        return {};
    // The bounds leave out the transforms of the element and its parents, so these are applied
    // before mapping to the widget. The result is a bounding rectangle: a rotated node also
    // answers at its corners.
    const QRectF placed = renderer()->transformForElement(id).mapRect(bounds);
    return QRectF(toView(placed.topLeft()), toView(placed.bottomRight())).normalized();
}

void SVGHoverView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    renderer()->render(&p, targetRect());
}

void SVGHoverView::hoverAt(QPointF p)
{
    // Where rectangles overlap, the node listed first in hoverNodes wins.
    for (const QString &id : hoverNodes) {
        const QRectF r = nodeRect(id);
        if (r.isEmpty() || !r.contains(p))
            continue;
        // Saves a rebuild on every mouse move, and keeps the pressed colours while the pointer
        // moves within the node.
        if (activeNode == id)
            return;
        if (activeNode)
            applyStyle(*activeNode, 0);
        activeNode = id;
        applyStyle(id, 1);
        ss->setDownString(QLatin1Char('[') + nodeTags(id).join(QStringLiteral(", ")) + QLatin1Char(']'));
        // Centred over the node, 76 being half the width, with a gap of 54 - 46 = 8 above it. A
        // node with centre x 100 and top 80 puts the caption at (24, 26), ending at y = 72.
        ss->setGeometry(int(r.center().x() - 76), int(r.top() - 54), 152, 46);
        // The caption has a parent only while shown. setParent() hides a widget, so show() must
        // follow it.
        if (ss->parentWidget() != this) {
            ss->setParent(this);
            ss->show();
        }
        ss->raise();
        return;
    }
    clearHover();
}

SVGHoverView::~SVGHoverView()
{
    // The caption is ours while it is not shown over the drawing.
    if (ss && !ss->parentWidget())
        delete ss;
}

void SVGHoverView::clearHover()
{
    if (activeNode)
        applyStyle(*activeNode, 0);
    if (ss->parentWidget()) {
        ss->hide();
        // Without a parent the caption belongs to this view again, and the destructor deletes it.
        ss->setParent(nullptr);
    }
    activeNode.reset();
}

void SVGHoverView::handleTap(const QString &id)
{
    const QStringList tags = nodeTags(id);
    debugLog() << "SVG node tapped:" << id << tags;
    // A short message: a persistent overlay here would cover the page with
    // nothing to take it away.
    Hud::shared()->showToast(tags.join(QStringLiteral(", ")), topContentView(), Hud::kToastSeconds);
    // Only the active node is set back to 0 when the pointer moves on, so a node no longer active
    // must not be given the tapped colours.
    if (activeNode == id)
        applyStyle(id, 3);
    emit nodeTapped(id, tags);
}

void SVGHoverView::mouseMoveEvent(QMouseEvent *event)
{
    hoverAt(event->position());
}

void SVGHoverView::leaveEvent(QEvent *)
{
    clearHover();
}

void SVGHoverView::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    m_pressedNode = activeNode;
    if (activeNode)
        applyStyle(*activeNode, 2);
}

void SVGHoverView::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    // Cleared before the tap is handled, so one press gives at most one tap. The release must fall
    // within the pressed node's rectangle; elsewhere it does nothing.
    const std::optional<QString> pressed = std::exchange(m_pressedNode, std::nullopt);
    if (!pressed)
        return;
    const QRectF r = nodeRect(*pressed);
    if (!r.isEmpty() && r.contains(event->position()))
        handleTap(*pressed);
}

// --- KAnimalView ----------------------------------------------------------------

struct KAnimalView::TimerHolder
{
    SchedulerTimer timer;
};

KAnimalView::KAnimalView(const QStringList &names, QWidget *parent)
    : QWidget(parent), imageView(new KImageView(this)), m_timer(new TimerHolder)
{
    // imageNames stays empty here, which makes startAnimation() and showNextImage() return at
    // once.
    if (names.size() < 2) {
        qWarning("KAnimalView requires at least two image names.");
        imageView->hide();
        return;
    }
    imageNames = names;
    m_timer->timer.setSingleShot(false);
    QPointer<KAnimalView> self(this);
    m_timer->timer.setCallback([self] {
        if (!self)
            return;
        self->showNextImage();
        // Checked after the picture has advanced, so the animation ends on the first tick at or
        // past its duration, not exactly at it.
        if (self->startTime && Scheduler::instance()->now() - *self->startTime >= self->animationDuration)
            self->stopAnimation();
    });
    showNextImage();
}

KAnimalView::~KAnimalView()
{
    stopAnimation();
    delete m_timer;
}

bool KAnimalView::isRunning() const
{
    return m_timer->timer.isActive();
}

void KAnimalView::resizeEvent(QResizeEvent *)
{
    imageView->setGeometry(rect());
}

void KAnimalView::startAnimation()
{
    if (imageNames.size() < 2)
        return;
    // Restarts the full duration if already running. It also hides the picture, so show() has to
    // come after it.
    stopAnimation();
    imageView->show();
    startTime = Scheduler::instance()->now();
    animationDuration = kDurationMs;
    m_timer->timer.start(kFrameMs);
}

void KAnimalView::stopAnimation()
{
    m_timer->timer.stop();
    startTime.reset();
    imageView->hide();
}

void KAnimalView::showNextImage()
{
    if (imageNames.isEmpty())
        return;
    // Wraps around: with three names, index 2 is followed by 0. The index moves on even if the
    // picture is not found, so the old picture stays for that tick and the next one tries the
    // following name.
    currentIndex = (currentIndex + 1) % int(imageNames.size());
    const QString name = imageNames.at(currentIndex);
    if (kitImagePath(name).isEmpty()) {
        qWarning().noquote() << "Warning: Image named '" + name + "' not found.";
        return;
    }
    imageView->setImageName(name);
    m_shown = name;
}
