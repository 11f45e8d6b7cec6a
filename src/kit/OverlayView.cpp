#include "kit/OverlayView.h"

#include <QChildEvent>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>

void ParentRectFollower::pin(QWidget *child, QWidget *parent)
{
    if (parent && child->parentWidget() != parent)
        child->setParent(parent);
    if (!child->parentWidget())
        return;
    if (!child->findChild<ParentRectFollower *>(QString(), Qt::FindDirectChildrenOnly))
        new ParentRectFollower(child);
    child->setGeometry(child->parentWidget()->rect());
    child->raise();
}

ParentRectFollower::ParentRectFollower(QWidget *child) : QObject(child), m_child(child)
{
    child->parentWidget()->installEventFilter(this);
}

bool ParentRectFollower::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_child->parentWidget() && event->type() == QEvent::Resize)
        m_child->setGeometry(m_child->parentWidget()->rect());
    return QObject::eventFilter(watched, event);
}

namespace {
constexpr char kCover[] = "coversWhatLiesBelow";
} // namespace

OverlayView::OverlayView(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_NoMousePropagation);
    markAsCover(this);
}

void OverlayView::markAsCover(QWidget *w)
{
    w->setProperty(kCover, true);
}

bool OverlayView::covers(const QWidget *w)
{
    const QWidget *below = w;
    for (const QWidget *p = w ? w->parentWidget() : nullptr; p && !below->isWindow();
         below = p, p = p->parentWidget()) {
        const QObjectList &siblings = p->children();
        // Children are stacked in their order: those after `below` lie
        // above it.
        for (qsizetype i = siblings.indexOf(const_cast<QWidget *>(below)) + 1; i > 0 && i < siblings.size(); ++i) {
            const auto *s = qobject_cast<const QWidget *>(siblings.at(i));
            if (s && !s->isWindow() && s->isVisibleTo(p) && s->property(kCover).toBool()
                && s->geometry().intersects(below->geometry()))
                return true;
        }
    }
    return false;
}

void OverlayView::paintEvent(QPaintEvent *event)
{
    if (!backgroundColor)
        return;
    QPainter p(this);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.fillRect(event->rect(), *backgroundColor);
}

void OverlayView::mousePressEvent(QMouseEvent *event) { event->accept(); }
void OverlayView::mouseReleaseEvent(QMouseEvent *event) { event->accept(); }
void OverlayView::mouseMoveEvent(QMouseEvent *event) { event->accept(); }
void OverlayView::mouseDoubleClickEvent(QMouseEvent *event) { event->accept(); }
void OverlayView::wheelEvent(QWheelEvent *event) { event->accept(); }

LightCoverView::LightCoverView(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_NoMousePropagation);
}

void LightCoverView::childEvent(QChildEvent *event)
{
    QWidget::childEvent(event);
    // Subviews never take the pointer themselves; the cover decides.
    if (event->added() && event->child()->isWidgetType())
        static_cast<QWidget *>(event->child())->setAttribute(Qt::WA_TransparentForMouseEvents);
}

bool LightCoverView::forwardBehind(QMouseEvent *event)
{
    QWidget *parent = parentWidget();
    if (!parent)
        return false;
    const QPoint inParent = mapToParent(event->position()).toPoint();
    // Siblings below the cover, topmost first.
    const QObjectList &siblings = parent->children();
    const int self = int(siblings.indexOf(this));
    for (int i = self - 1; i >= 0; --i) {
        auto *w = qobject_cast<QWidget *>(siblings.at(i));
        if (!w || !w->isVisible() || w->testAttribute(Qt::WA_TransparentForMouseEvents) ||
            !w->geometry().contains(inParent))
            continue;
        QWidget *target = w->childAt(w->mapFromParent(inParent));
        if (!target)
            target = w;
        const QPointF local = target->mapFrom(parent, QPointF(inParent));
        QMouseEvent copy(event->type(), local, event->globalPosition(), event->button(), event->buttons(),
                         event->modifiers());
        QCoreApplication::sendEvent(target, &copy);
        return true;
    }
    return false;
}

bool LightCoverView::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QPoint p = mouse->position().toPoint();
        bool onSubview = false;
        for (QObject *o : children()) {
            auto *w = qobject_cast<QWidget *>(o);
            if (w && w->isVisible() && w->geometry().contains(p)) {
                onSubview = true;
                break;
            }
        }
        if (onSubview)
            forwardBehind(mouse);
        event->accept(); // the cover's own area reaches nothing
        return true;
    }
    default:
        return QWidget::event(event);
    }
}
