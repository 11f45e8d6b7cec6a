/*
 * Creates one key and one connecting line per mouse button and places them in two columns beside
 * the mouse picture. A declaration supplies the button count, the spot of each position and
 * optional hooks; the constructor fills in the defaults. layoutKeys() replaces all keys and lines,
 * remembers container, picture and hand, and ends in place(), which can then be repeated alone for
 * a new frame. Keys and lines share one index, the button position.
 */
#include "models/mouse/MouseKeyLayout.h"

#include "models/mouse/MouseKeyViews.h"
#include "models/mouse/MousePageRules.h"

#include "kit/KLayerView.h"
#include "kit/LineViews.h"

#include <QFontMetricsF>
#include <QWidget>

#include <algorithm>
#include <cmath>

// The left button (position 0) does not take clicks in either mode; in macro mode the right and
// middle buttons are excluded too, leaving the side buttons.
bool mouseKeyTakesClicks(int position, bool macroMode) { return macroMode ? position >= 3 : position != 0; }

MouseKeyLayoutDeclaration mouseKeyLayout()
{
    MouseKeyLayoutDeclaration d;
    d.buttonCount = int(mouseAllKeyTypes().size());
    d.spot = [](HandMode hand, int position) {
        // The position is used as an index unchecked, so it must stay below buttonCount.
        const MouseKeyCallout c = mouseKeyCallout(hand, mouseAllKeyTypes()[std::size_t(position)]);
        return MouseKeySpot{int(c.labelPoint.y()), c.lineEnd, c.bendPoint, c.onRightSide, c.key};
    };
    return d;
}

int mouseKeyTitleWidth(const QString &label)
{
    // The drawn text takes its advance, which may pass its ink's width.
    const QFontMetricsF fm(Kit::systemFont(MouseBtnView::titleFontSize));
    return int(std::ceil(std::max(fm.boundingRect(label).width(), fm.horizontalAdvance(label))));
}

int mouseKeyWidthFor(const QString &label)
{
    return label.isEmpty() ? 0 : MousePageRules::labelWidth(mouseKeyTitleWidth(label));
}

MouseKeyLayoutManager::MouseKeyLayoutManager(MouseKeyLayoutDeclaration declaration) : m_decl(std::move(declaration))
{
    // Calling an empty std::function throws, so both are filled once here and later used without a
    // test. A declaration with more than seven buttons must bring its own spot, as the default
    // knows only positions 0 to 6.
    if (!m_decl.spot)
        m_decl.spot = mouseKeyLayout().spot;
    if (!m_decl.interactive)
        m_decl.interactive = mouseKeyTakesClicks;
}

void MouseKeyLayoutManager::layoutKeys(QWidget *container, const QRectF &frame, QWidget *picture, HandMode hand,
                                       const QStringList &labels, bool macroMode, const KeyHook &hook)
{
    if (!container)
        return;
    // Whatever keys and lines the container holds go, ours or not.
    const QObjectList children = container->children();
    // The loop runs over a copy because each delete removes the child from the container's own
    // list. Old keys are gone at once, so pointers to them may not be kept across a rebuild.
    for (QObject *child : children) {
        if (qobject_cast<MouseBtnView *>(child) || qobject_cast<KMouseBtnView *>(child)
            || qobject_cast<KMouseLineView *>(child))
            delete child;
    }
    mouseKeyViews.clear();
    mouseLineViews.clear();
    m_container = container;
    m_picture = picture;
    m_hand = hand;
    for (int p = 0; p < m_decl.buttonCount; ++p) {
        const MouseKeySpot spot = m_decl.spot(hand, p);
        MouseBtnView *key = m_decl.makeKey ? m_decl.makeKey(container) : new MouseBtnView(container);
        mouseKeyViews << key;
        // A label list shorter than the button count gives empty labels, and such keys get width
        // 0.
        const QString label = labels.value(p);
        key->updateWidth(mouseKeyWidthFor(label));
        if (!label.isEmpty())
            key->updateTitle(label);
        key->type = spot.type;
        key->position = p;
        auto *line = new KMouseLineView(container);
        if (!m_decl.framedLines)
            line->setGeometry(QRect());
        mouseLineViews << line;
        key->isInteractionEnabled = m_decl.interactive(p, macroMode);
        key->applyInteractionState();
        line->show();
        key->show();
        key->raise();
        // The hook sees a configured key, but its final position is only set by place() after the
        // loop.
        if (hook)
            hook(key, line);
    }
    place(frame);
}

void MouseKeyLayoutManager::place(const QRectF &frame)
{
    if (!m_container)
        return;
    const double c = frame.x() + frame.width() * 0.5;
    // Without a picture, an empty rectangle at the centre keeps the column arithmetic working.
    const QRect pic = m_picture ? m_picture->geometry() : QRect(int(c), 0, 0, 0);
    for (int p = 0; p < mouseKeyViews.size(); ++p) {
        const MouseKeySpot spot = m_decl.spot(m_hand, p);
        MouseBtnView *key = mouseKeyViews[p];
        const int top = spot.labelRow + topOffset;
        const int w = key->width();
        const double s = c + (spot.rightColumn ? rightLineStart : leftLineStart);
        // A column keeps clear of its line's outer dot, also beside a
        // picture narrower than the one the gap is measured for.
        const int left = std::max(pic.x() + pic.width() + columnGap, int(std::ceil(s)) + dotClearance);
        const int right = std::min(pic.x() - columnGap, int(std::floor(s)) - dotClearance);
        key->move(spot.rightColumn ? left : right - w, top);
        key->anchorRightEdge(spot.rightColumn ? -1 : right);
        key->refit();
        // Lines run inwards from both columns: with lineEnd.x() of 148, a left start at 300 gives
        // 448 and a right start at 700 gives 552.
        const double m = spot.rightColumn ? s - spot.lineEnd.x() : s + spot.lineEnd.x();
        double e = spot.rightColumn ? m - spot.bendPoint.x() : m + spot.bendPoint.x();
        // No bend is given, as for every key from mouseKeyCallout(): the end point then takes x 0
        // and, below, the container's height as y.
        if (spot.bendPoint.x() == 0)
            e = 0;
        // The points in the line's own (top-down) coordinates: the start at
        // the key's vertical middle.
        KMouseLineView *line = mouseLineViews.value(p);
        if (!line)
            continue;
        line->kstart = QPointF(s, spot.labelRow + lineDrop);
        line->kcenter = QPointF(m, spot.lineEnd.y() + lineDrop);
        line->kend = QPointF(e, spot.bendPoint.y() != 0 ? spot.bendPoint.y() + lineDrop : m_container->height());
        // Covering the whole container makes the line's own coordinates equal to the container's,
        // which the three points are given in.
        if (m_decl.framedLines)
            line->setGeometry(QRect(QPoint(0, 0), m_container->size()));
        line->update();
    }
}
