/*
 * Keeps a set of step tiles in a wrapped flow layout and turns mouse events into selection and
 * drag signals. The tiles and the content widget send their events through eventFilter(): a left
 * press selects, a further move starts a drag, and a drop on the content ends in dropRequested()
 * with the index from dropIndexAt(). The step list is not changed here; the owner does that and
 * calls reload(), which clears the selection first. m_selected ties the steps together, since a
 * tile must be selected both to start a drag and to have one accepted.
 */
#include "macro/MacroStepCollectionView.h"

#include "macro/CustomCollectionViewLayout.h"
#include "macro/MacroCollectionCell.h"
#include "kit/KScrollBars.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>

MacroStepCollectionView::MacroStepCollectionView(QWidget *parent) : QScrollArea(parent)
{
    KScrollBars::style(this);
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setViewportMargins(20, 0, 20, 0);
    m_content = new QWidget;
    for (QWidget *w : {static_cast<QWidget *>(this), viewport(), m_content}) {
        QPalette p = w->palette();
        p.setColor(QPalette::Window, QColor(0x17, 0x17, 0x17));
        w->setPalette(p);
        w->setAutoFillBackground(true);
    }
    // The content takes the drops, not the tiles, so drop positions arrive in the coordinates that
    // the tiles' geometry() uses, whatever the scroll position.
    m_content->setAcceptDrops(true);
    m_content->installEventFilter(this);
    m_layout = new CustomCollectionViewLayout(m_content);
    setWidget(m_content);
}

void MacroStepCollectionView::reload(int count, const Configure &configure, const SizeFor &size)
{
    // Listeners hear of the deselection while the old tiles are still there, with selectedIndex()
    // already -1.
    if (m_selected >= 0) {
        const int was = m_selected;
        m_selected = -1;
        emit itemDeselected(was);
    }
    // Tiles are kept and refilled; only the surplus goes.
    while (m_cells.size() > count) {
        MacroCollectionCell *cell = m_cells.takeLast();
        m_layout->removeWidget(cell);
        // Deletion is deferred because a reload can come from a slot while an event of this very
        // tile is still being handled.
        cell->deleteLater();
    }
    while (m_cells.size() < count) {
        auto *cell = new MacroCollectionCell(m_content);
        cell->installEventFilter(this);
        m_layout->addWidget(cell);
        m_cells.append(cell);
    }
    for (int i = 0; i < count; ++i) {
        m_cells[i]->setFixedSize(size(i));
        configure(m_cells[i], i);
    }
    m_layout->invalidate();
    m_content->updateGeometry();
}

void MacroStepCollectionView::selectItem(int index)
{
    // A second click on the selected tile emits nothing. An index outside the tiles, such as -1,
    // only deselects.
    if (index == m_selected)
        return;
    if (m_selected >= 0) {
        const int was = m_selected;
        m_selected = -1;
        emit itemDeselected(was);
    }
    if (index >= 0 && index < m_cells.size()) {
        m_selected = index;
        emit itemSelected(index);
    }
}

void MacroStepCollectionView::scrollToLastItem()
{
    // Sizes the content now, as the scroll maximum could otherwise still belong to the tiles
    // before a reload().
    m_content->adjustSize();
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

int MacroStepCollectionView::dropIndexAt(const QPoint &pos) const
{
    for (int i = 0; i < m_cells.size(); ++i) {
        const QRect g = m_cells.at(i)->geometry();
        // Before the tile when the point is in its row and left of its
        // middle, or in a row above it.
        const bool sameRow = pos.y() < g.bottom() + CustomCollectionViewLayout::kSpacing;
        // A tile spanning x 0 to 99 has its middle at 49: a point in its row at x 30 gives its
        // index, one at x 70 goes on to the next tile.
        if (sameRow && (pos.y() < g.top() - CustomCollectionViewLayout::kSpacing || pos.x() < g.center().x()))
            return i;
    }
    return int(m_cells.size());
}

bool MacroStepCollectionView::eventFilter(QObject *watched, QEvent *event)
{
    auto *cell = qobject_cast<MacroCollectionCell *>(watched);
    const int index = cell ? int(m_cells.indexOf(cell)) : -1;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *me = static_cast<QMouseEvent *>(event);
        if (me->button() != Qt::LeftButton)
            break;
        // For a press on the content's background the index is -1, which clears the selection.
        selectItem(index);
        m_pressed = index >= 0;
        m_pressPos = me->globalPosition().toPoint();
        return index >= 0;
    }
    case QEvent::MouseMove: {
        auto *me = static_cast<QMouseEvent *>(event);
        // The distance is the sum of both axes: from (100, 100) to (104, 103) it is 7, too short
        // for a start distance of 10.
        if (!m_pressed || index < 0 || index != m_selected
            || (me->globalPosition().toPoint() - m_pressPos).manhattanLength() < QApplication::startDragDistance())
            break;
        // Cleared before exec(), which runs its own event loop and returns only when the drag is
        // over.
        m_pressed = false;
        auto *drag = new QDrag(cell);
        auto *mime = new QMimeData;
        mime->setText(QString());
        drag->setMimeData(mime);
        drag->setPixmap(cell->grab());
        drag->exec(Qt::MoveAction);
        return true;
    }
    case QEvent::MouseButtonRelease:
        m_pressed = false;
        break;
    case QEvent::DragEnter:
    case QEvent::DragMove:
        if (watched == m_content) {
            // Drag enter and move events both derive from QDropEvent, so one cast serves them.
            auto *de = static_cast<QDropEvent *>(event);
            if (de->mimeData()->hasText() && m_selected >= 0) {
                de->setDropAction(Qt::MoveAction);
                de->accept();
            } else {
                de->ignore();
            }
            return true;
        }
        break;
    case QEvent::Drop:
        if (watched == m_content) {
            auto *de = static_cast<QDropEvent *>(event);
            de->setDropAction(Qt::MoveAction);
            de->accept();
            // Emitted while the exec() of a drag begun here is still running. The index counts the
            // tiles as they stand before the move.
            emit dropRequested(dropIndexAt(de->position().toPoint()));
            return true;
        }
        break;
    default:
        break;
    }
    return QScrollArea::eventFilter(watched, event);
}
