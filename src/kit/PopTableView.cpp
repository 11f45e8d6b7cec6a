/*
 * Builds a pop-up menu in which the marked row is simply the row widget that holds the keyboard
 * focus, so no separate index has to be kept in step. The owner fills `datas`; the first show
 * creates the table and its rows, and later changes need reloadData(). Rows report presses through
 * `clickHandle` and pass their keys to rowKey(), while unmarkedKey() serves the time when the menu
 * itself has the focus. The control focused before the show is remembered and gets the focus back
 * on hiding. The KitLists functions hold the table setup and the row arithmetic.
 */
#include "kit/KScrollBars.h"
#include "kit/PopTableView.h"

#include "kit/ColorUtils.h"
#include "kit/FocusRing.h"
#include "kit/KImageView.h"
#include "kit/KLayerView.h"
#include "platform/Logging.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QPainter>
#include <QPainterPath>

namespace KitLists {

QTableWidget *makeListTable(QWidget *parent, int rowHeight, bool scrolls, const QString &styleSheet)
{
    auto *table = new QTableWidget(parent);
    table->setGeometry(parent->rect());
    table->setColumnCount(1);
    table->horizontalHeader()->hide();
    table->verticalHeader()->hide();
    // The only column is also the last section, so it fills the table's width even though the
    // header is hidden.
    table->horizontalHeader()->setStretchLastSection(true);
    table->verticalHeader()->setDefaultSectionSize(rowHeight);
    table->setShowGrid(false);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    // The table itself must stay out of the focus: the keys belong to the row cells or to the list
    // around it.
    table->setFocusPolicy(Qt::NoFocus);
    table->setFrameShape(QFrame::NoFrame);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    table->setStyleSheet(styleSheet);
    KScrollBars::style(table);
    // Needed when the table is made from the parent's showEvent(): a child added to a widget that
    // is already visible stays hidden until it is shown itself.
    table->show();
    return table;
}

QLabel *makeCellLabel(QWidget *parent, int pixelSize)
{
    auto *label = new QLabel(parent);
    label->setFont(Kit::systemFont(pixelSize));
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    label->setStyleSheet(QStringLiteral("background: transparent;"));
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    Kit::setTextColor(label, Qt::white);
    return label;
}

// Clamps at both ends and never wraps: with 5 rows, row 3 marked and a page of 5, PageDown gives
// min(4, 8) = 4. With no rows the result is no real row (End gives -1, Home 0), so it must not be
// used as an index unchecked.
std::optional<int> walkedRow(int key, int marked, int rows, int page)
{
    switch (key) {
    case Qt::Key_Up: return std::max(0, marked - 1);
    case Qt::Key_Down: return std::min(rows - 1, marked + 1);
    case Qt::Key_PageUp: return std::max(0, marked - page);
    case Qt::Key_PageDown: return std::min(rows - 1, marked + page);
    case Qt::Key_Home: return 0;
    case Qt::Key_End: return rows - 1;
    case Qt::Key_Left:
    case Qt::Key_Right: return marked;
    default: return std::nullopt;
    }
}

bool tabOnFrom(QWidget *opener, bool next)
{
    // hide() returns the focus before this is called, so a missing focus here means that there was
    // nothing to hand back, and Tab must not be sent.
    if (!opener || !opener->hasFocus())
        return false;
    // Shift+Tab is normally delivered by Qt as Backtab with Shift held, so the made-up event has
    // the same form. sendEvent() finishes before it returns, which lets the event live on the
    // stack.
    QKeyEvent tab(QEvent::KeyPress, next ? Qt::Key_Tab : Qt::Key_Backtab, next ? Qt::NoModifier : Qt::ShiftModifier);
    QCoreApplication::sendEvent(opener, &tab);
    return true;
}

} // namespace KitLists

PCellView::PCellView(QWidget *parent) : QWidget(parent), textField(KitLists::makeCellLabel(this, 12))
{
    // Presses fall through to the row cell underneath, which is the widget that handles the click.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void PCellView::resizeEvent(QResizeEvent *)
{
    textField->setGeometry(rect());
}

PopTableViewCell::PopTableViewCell(QWidget *parent)
    : QWidget(parent), picImageView(new KImageView(QStringLiteral("蒙版组 -2"), this)),
      configBtn(new PCellView(this)), m_background(colorFromHexString(QStringLiteral("#333333")))
{
    picImageView->setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::StrongFocus);
    Kit::addFocusRing(this, 4);
}

// Tab has to be caught here, because QWidget::event() turns it into a focus change before
// keyPressEvent() would see it. With Ctrl or Alt held, or when `keyHandle` declines, the base
// class keeps its usual handling.
bool PopTableViewCell::event(QEvent *event)
{
    // Tab is the menu's before it is the window's.
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
            && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && keyHandle && keyHandle(key)) {
            key->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void PopTableViewCell::keyPressEvent(QKeyEvent *event)
{
    const int k = event->key();
    if (k != Qt::Key_Space && k != Qt::Key_Return && k != Qt::Key_Enter) {
        if (keyHandle && keyHandle(event))
            event->accept();
        else
            QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    Kit::KeyboardPress fromKeys;
    // A held key is used up but chooses only once: the repeats are accepted above and stop here.
    if (!event->isAutoRepeat() && clickHandle)
        clickHandle();
}

void PopTableViewCell::resizeEvent(QResizeEvent *)
{
    configBtn->setGeometry(rect());
    // A 15 by 15 icon, 10 in from the right edge and centred vertically: in a cell 200 wide and 30
    // high it lies at x 175, y 7.
    picImageView->setGeometry(width() - 10 - 15, (height() - 15) / 2, 15, 15);
}

void PopTableViewCell::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(rect(), 4, 4);
    p.fillPath(path, m_background);
}

void PopTableViewCell::enterEvent(QEnterEvent *)
{
    m_background = withAlpha(Qt::lightGray, 0.3);
    update();
}

void PopTableViewCell::leaveEvent(QEvent *)
{
    m_background = colorFromHexString(QStringLiteral("#333333"));
    update();
}

// Chooses on the press, not the release, and with any mouse button. Accepting the event keeps it
// from travelling up to the menu and the page behind.
void PopTableViewCell::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    if (clickHandle)
        clickHandle();
}

PopTableView::PopTableView(QWidget *parent) : QWidget(parent)
{
    // Opened with the mouse the menu holds the focus itself; it is never
    // reached by Tab from the page.
    setFocusPolicy(Qt::ClickFocus);
}

bool PopTableView::event(QEvent *event)
{
    // Tab is the menu's before it is the window's.
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
            && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && unmarkedKey(key)) {
            key->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void PopTableView::keyPressEvent(QKeyEvent *event)
{
    if (unmarkedKey(event))
        event->accept();
    else
        QWidget::keyPressEvent(event);
}

bool PopTableView::unmarkedKey(QKeyEvent *event)
{
    const int rows = int(datas.size());
    const int key = event->key();
    switch (key) {
    case Qt::Key_Escape:
        hide();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // Nothing is marked: nothing to choose.
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: {
        // Shift+Tab may arrive as Backtab or as Tab with Shift held; both go backwards.
        const bool next = key == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier);
        if (rows > 0)
            markRow(next ? 0 : rows - 1);
        return true;
    }
    default:
        break;
    }
    // Down walks from above the first row, Up from below the last.
    const bool upwards = key == Qt::Key_Up || key == Qt::Key_PageUp;
    // The start lies just outside the list, so that one step enters it: with 4 rows Down goes from
    // -1 to row 0, and Up from 4 to row 3.
    const std::optional<int> to = KitLists::walkedRow(key, upwards ? rows : -1, rows, rows);
    if (!to)
        return false;
    // Left and Right return the outside start, which is no row. They are used up without marking
    // anything, as are the other walking keys in an empty menu.
    if (rows > 0 && key != Qt::Key_Left && key != Qt::Key_Right)
        markRow(*to);
    return true;
}

void PopTableView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Before the first rows are built: they may take the focus.
    QWidget *focused = window()->focusWidget();
    // A focus already inside the menu is not an opener, so the one remembered earlier is kept.
    // With nothing focused the opener becomes null and hiding hands nothing back.
    if (focused != this && !isAncestorOf(focused))
        m_opener = focused;
    // Later shows keep the table and its rows. The focus is taken in reloadData(), and only when
    // that runs while the menu is visible.
    if (!tableView) {
        setupUI();
        reloadData();
    }
}

void PopTableView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    QWidget *focused = window()->focusWidget();
    // Only a focus still inside the menu is handed back; if it has moved elsewhere meanwhile, it
    // stays there.
    if ((focused == this || isAncestorOf(focused)) && m_opener && m_opener->isVisible())
        m_opener->setFocus(Qt::PopupFocusReason);
}

bool PopTableView::rowKey(int row, QKeyEvent *event)
{
    const int rows = int(datas.size());
    const int key = event->key();
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        const bool next = key == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier);
        const int to = row + (next ? 1 : -1);
        if (to >= 0 && to < rows) {
            markRow(to);
            return true;
        }
        // Past the end Tab never leaves the menu open: it closes, and the
        // focus goes on from the control that opened it.
        QPointer<QWidget> opener = m_opener;
        // The order matters: hiding gives the focus back to the opener at once, and tabOnFrom()
        // goes on only from an opener that has it.
        hide();
        KitLists::tabOnFrom(opener, next);
        return true;
    }
    if (key == Qt::Key_Escape) {
        hide();
        return true;
    }
    // The page is as long as the list, so PageUp and PageDown reach the ends from anywhere: from
    // row 2 of 6, PageDown gives min(5, 8) = 5.
    const std::optional<int> to = KitLists::walkedRow(key, row, rows, rows);
    if (!to)
        return false;
    markRow(*to);
    return true;
}

void PopTableView::markRow(int row)
{
    if (PopTableViewCell *cell = cellAt(row))
        cell->setFocus(Qt::TabFocusReason);
}

int PopTableView::markedRow() const
{
    if (!tableView)
        return -1;
    for (int row = 0; row < tableView->rowCount(); ++row)
        if (PopTableViewCell *cell = cellAt(row); cell && cell->hasFocus())
            return row;
    return -1;
}

void PopTableView::setupUI()
{
    tableView = KitLists::makeListTable(this, kRowHeight, false,
                                        QStringLiteral("QTableWidget { background: #333333; border: none; }"));
}

void PopTableView::resizeEvent(QResizeEvent *)
{
    // Before the first show there is no table to size; makeListTable() takes the size current at
    // that time.
    if (tableView)
        tableView->setGeometry(rect());
}

void PopTableView::reloadData()
{
    if (!tableView)
        return;
    tableView->clearContents();
    tableView->setRowCount(int(datas.size()));
    for (int row = 0; row < datas.size(); ++row) {
        auto *cell = new PopTableViewCell;
        // The two spaces only inset the drawn title, so the accessible name is set from the plain
        // one.
        cell->configBtn->textField->setText(QStringLiteral("  ") + datas.at(row).first);
        cell->setAccessibleName(datas.at(row).first);
        cell->picImageView->setImageName(datas.at(row).second);
        cell->clickHandle = KitLists::rowReporter(this, row);
        // Both callbacks carry the row number fixed here, so a reordered `datas` needs its rows
        // rebuilt. The guarded pointer turns a key into an unused one once the menu is gone.
        QPointer<PopTableView> self(this);
        cell->keyHandle = [self, row](QKeyEvent *event) { return self && self->rowKey(row, event); };
        // The cell was made without a parent; the table takes ownership of it here.
        tableView->setCellWidget(row, 0, cell);
    }
    // Opened from the keyboard, the menu takes the focus on its first row;
    // opened with the mouse, it takes the keys with no row marked yet.
    if (!isVisible())
        return;
    if (Kit::pressedFromKeyboard()) {
        if (PopTableViewCell *first = cellAt(0))
            first->setFocus(Qt::TabFocusReason);
    } else if (markedRow() < 0) {
        setFocus(Qt::PopupFocusReason);
    }
}

PopTableViewCell *PopTableView::cellAt(int row) const
{
    // Null before the first show and for a row outside the table, which lets callers pass an
    // unchecked row.
    return tableView ? qobject_cast<PopTableViewCell *>(tableView->cellWidget(row, 0)) : nullptr;
}

// Only decides; hiding the menu and swallowing the event are left to the caller. A closed or null
// menu never claims an event.
PopMenuEvent popMenuEventOutcome(const QWidget *menu, const QEvent *event)
{
    if (!menu || !menu->isVisible())
        return PopMenuEvent::keep;
    QPointF global;
    switch (event->type()) {
    case QEvent::MouseButtonPress: global = static_cast<const QMouseEvent *>(event)->globalPosition(); break;
    case QEvent::Wheel: global = static_cast<const QWheelEvent *>(event)->globalPosition(); break;
    case QEvent::KeyPress:
        return static_cast<const QKeyEvent *>(event)->key() == Qt::Key_Escape ? PopMenuEvent::closeAndConsume
                                                                              : PopMenuEvent::keep;
    default: return PopMenuEvent::keep;
    }
    // The global position is mapped into the menu, so the test holds whichever widget the event
    // was sent to.
    return menu->rect().contains(menu->mapFromGlobal(global.toPoint())) ? PopMenuEvent::keep : PopMenuEvent::close;
}
