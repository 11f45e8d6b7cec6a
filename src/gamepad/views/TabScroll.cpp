/*
 * Scrolls a page by moving its child widgets in step with a vertical scroll bar. The page places
 * its children unscrolled and calls laidOut(), which measures them and sets the bar's range. After
 * that a wheel turn or a focus change only sets the bar's value, and valueChanged leads to
 * scrollTo(), which does the moving. m_offset records how far the children are shifted now, so
 * each move is a difference.
 */
#include "gamepad/views/TabScroll.h"

#include "kit/KScrollBars.h"

#include <QApplication>
#include <QEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>

namespace {

constexpr int kScrollBarWidth = 12;

} // namespace

TabScroll::TabScroll(QWidget *page) : QObject(page), m_page(page), m_bar(new QScrollBar(Qt::Vertical, page))
{
    m_bar->setObjectName(QStringLiteral("tabScroll"));
    // The bar is itself a child of the page: without this mark it would be measured as content and
    // scrolled away.
    m_bar->setProperty(followsAnotherWidget(), true);
    KScrollBars::style(m_bar);
    m_bar->setRange(0, 0);
    m_bar->setSingleStep(20);
    m_bar->hide();
    connect(m_bar, &QScrollBar::valueChanged, this, [this](int v) { scrollTo(v); });
    page->installEventFilter(this);
    // A control that takes the keyboard focus (Tab) comes into view.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (now && m_page->isAncestorOf(now))
            ensureVisible(now);
    });
}

const char *TabScroll::followsAnotherWidget() { return "followsAnotherWidget"; }

void TabScroll::laidOut()
{
    // Everything the page laid out stands unscrolled now.
    m_offset = 0;
    int bottom = 0;
    for (QObject *o : m_page->children()) {
        auto *w = qobject_cast<QWidget *>(o);
        if (!w || w->isWindow() || w->isHidden() || w->property(followsAnotherWidget()).toBool())
            continue;
        bottom = std::max(bottom, w->geometry().bottom() + 1);
    }
    m_contentHeight = bottom + m_contentMargin;
    const int range = std::max(0, m_contentHeight - m_page->height());
    m_bar->setGeometry(m_page->width() - kScrollBarWidth, 0, kScrollBarWidth, m_page->height());
    m_bar->setPageStep(std::max(1, m_page->height()));
    // setRange() may clamp the value and emit valueChanged; with signals blocked the children move
    // just once, in the scrollTo() below.
    const QSignalBlocker quiet(m_bar);
    m_bar->setRange(0, range);
    m_bar->setVisible(range > 0);
    m_bar->raise();
    scrollTo(m_bar->value());
}

void TabScroll::ensureVisible(QWidget *w)
{
    if (!m_bar->isVisible() || !w || !m_page->isAncestorOf(w))
        return;
    const QRect r(w->mapTo(m_page, QPoint(0, 0)), w->size());
    // With the bar at 100, a top of -30 and a margin of 8 the value becomes 62, which leaves the
    // margin free above the widget.
    if (r.top() < 0)
        m_bar->setValue(m_bar->value() + r.top() - m_contentMargin);
    else if (r.bottom() >= m_page->height())
        m_bar->setValue(m_bar->value() + r.bottom() + 1 - m_page->height() + m_contentMargin);
}

void TabScroll::scrollTo(int value)
{
    const int v = std::clamp(value, 0, m_bar->maximum());
    if (v == m_offset)
        return;
    shiftChildren(m_offset - v);
    m_offset = v;
}

void TabScroll::shiftChildren(int dy)
{
    for (QObject *o : m_page->children()) {
        auto *w = qobject_cast<QWidget *>(o);
        // Hidden children move too, though laidOut() does not measure them, so one shown later
        // stands in line with the rest.
        if (!w || w->isWindow() || w->property(followsAnotherWidget()).toBool())
            continue;
        w->move(w->x(), w->y() + dy);
    }
}

bool TabScroll::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_page && event->type() == QEvent::Wheel && m_bar->isVisible()) {
        // A wheel notch is 120, so one notch moves the bar by 3 * 20 = 60.
        const int steps = static_cast<QWheelEvent *>(event)->angleDelta().y() / 120;
        m_bar->setValue(m_bar->value() - steps * 3 * m_bar->singleStep());
        return true;
    }
    return QObject::eventFilter(watched, event);
}
