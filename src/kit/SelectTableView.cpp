/*
 * Shows a list of texts to choose from, as a table with one cell widget per row. The table is
 * built at the first show, and reloadData() fills it from datas and currentValue. A press goes
 * from the inner label cell to its row cell, whose handler reports the row; Return, Enter and
 * Space call that same handler on the ringed row. Showing the list records which widget had the
 * focus, and hiding it or tabbing out uses that record to put the focus back.
 */
#include "kit/SelectTableView.h"

#include "kit/PopTableView.h"

#include "kit/ColorUtils.h"
#include "kit/KLayerView.h"
#include "kit/KScrollBars.h"
#include "platform/Logging.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace {

// The picked and hovered row: a grey dark enough that the accent title
// (#80D5FF) still reads at 4.5:1 on it over the list's #444444.
QColor pickedBackground() { return withAlpha(greyLevel(120), 0.3); }

} // namespace

// The text never takes a press itself: the cell reports it, once.
KKCellView::KKCellView(QWidget *parent) : QWidget(parent), textField(KitLists::makeCellLabel(this, 14)) {}

void KKCellView::resizeEvent(QResizeEvent *)
{
    textField->setGeometry(rect());
}

void KKCellView::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    if (clickHandle)
        clickHandle();
}

SelectTableViewCell::SelectTableViewCell(QWidget *parent) : QWidget(parent), configBtn(new KKCellView(this))
{
    // The handler is looked up at press time, so it may be set after the row is built.
    QPointer<SelectTableViewCell> self(this);
    configBtn->clickHandle = [self] {
        if (self && self->clickHandle)
            self->clickHandle();
    };
    applyLook();
}

void SelectTableViewCell::applyLook()
{
    m_background = isSelect ? pickedBackground() : QColor(Qt::transparent);
    Kit::setTextColor(configBtn->textField,
                      isSelect ? colorFromHexString(QStringLiteral("#80D5FF")) : QColor(Qt::white));
}

void SelectTableViewCell::resizeEvent(QResizeEvent *)
{
    configBtn->setGeometry(rect());
}

void SelectTableViewCell::paintEvent(QPaintEvent *)
{
    // A hover colour lasts for one paint: enterEvent and leaveEvent set the flag, this paint keeps
    // their background, and the next one returns to the look isSelect asks for.
    if (!m_hoverOverride)
        applyLook();
    m_hoverOverride = false;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(rect(), 4, 4);
    p.fillPath(path, m_background);
    if (isMarked) {
        p.setPen(QPen(QColor(0x40, 0xA0, 0xFF), 2));
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
    }
}

void SelectTableViewCell::enterEvent(QEnterEvent *)
{
    m_background = pickedBackground();
    m_hoverOverride = true;
    update();
}

void SelectTableViewCell::leaveEvent(QEvent *)
{
    // Leaving clears the grey, the current row's too, until it is drawn again.
    m_background = Qt::transparent;
    m_hoverOverride = true;
    update();
}

SelectTableView::SelectTableView(QWidget *parent) : QWidget(parent)
{
    // Not a Tab stop of the page: it takes the focus when it is shown.
    setFocusPolicy(Qt::ClickFocus);
}

void SelectTableView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!tableView) {
        setupUI();
        reloadData();
    }
    QWidget *focused = window()->focusWidget();
    // A widget inside the list is not recorded, or the list would later hand the focus to itself.
    // For the same reason this comes before setFocus().
    if (focused != this && !isAncestorOf(focused))
        m_opener = focused;
    setFocus(Qt::PopupFocusReason);
}

void SelectTableView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    QWidget *focused = window()->focusWidget();
    // If the focus has already moved elsewhere, it is left there.
    if ((focused == this || isAncestorOf(focused)) && m_opener && m_opener->isVisible())
        m_opener->setFocus(Qt::PopupFocusReason);
}

void SelectTableView::closeList()
{
    hide();
}

void SelectTableView::keyPressEvent(QKeyEvent *event)
{
    const int rows = int(datas.size());
    // A page is the number of whole rows in view, at least one: a viewport 300 high gives 300 / 42
    // = 7.
    const int page = tableView ? std::max(1, tableView->viewport()->height() / kRowHeight) : 1;
    if (const std::optional<int> to = KitLists::walkedRow(event->key(), m_marked, rows, page)) {
        // Left and Right are used up too: the page behind does not scroll.
        setMarkedRow(*to);
        event->accept();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // A held key chooses once; its repeats are still accepted below, so they do not reach the
        // page.
        if (!event->isAutoRepeat())
            if (SelectTableViewCell *cell = cellAt(m_marked); cell && cell->clickHandle)
                cell->clickHandle();
        break;
    case Qt::Key_Escape: closeList(); break;
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}

bool SelectTableView::focusNextPrevChild(bool next)
{
    // Qt also calls this when a focused widget is being hidden; the list is then closed already,
    // so the default search runs.
    if (!isVisible())
        return QWidget::focusNextPrevChild(next);
    // Tab never leaves the list open: it closes, and the focus goes on from
    // the control that opened it.
    QPointer<QWidget> opener = m_opener;
    closeList();
    return KitLists::tabOnFrom(opener, next) || QWidget::focusNextPrevChild(next);
}

void SelectTableView::setMarkedRow(int row)
{
    const int rows = int(datas.size());
    // The empty case comes first because std::clamp needs a valid range. With 5 rows, 9 becomes 4
    // and -3 becomes 0.
    m_marked = rows == 0 ? -1 : std::clamp(row, 0, rows - 1);
    if (!tableView)
        return;
    for (int r = 0; r < tableView->rowCount(); ++r)
        if (SelectTableViewCell *cell = cellAt(r); cell && cell->isMarked != (r == m_marked)) {
            cell->isMarked = r == m_marked;
            cell->update();
        }
    if (m_marked >= 0)
        tableView->scrollTo(tableView->model()->index(m_marked, 0));
}

void SelectTableView::setupUI()
{
    tableView = KitLists::makeListTable(
        this, kRowHeight, true,
        QStringLiteral("QTableWidget { background: #444444; border: none; border-radius: 4px; }"));
    KScrollBars::style(tableView);
    scrollView = tableView;
}

void SelectTableView::resizeEvent(QResizeEvent *)
{
    if (tableView)
        tableView->setGeometry(rect());
}

void SelectTableView::reloadData()
{
    if (!tableView)
        return;
    tableView->clearContents();
    tableView->setRowCount(int(datas.size()));
    for (int row = 0; row < datas.size(); ++row) {
        auto *cell = new SelectTableViewCell;
        cell->configBtn->textField->setText(QStringLiteral("  ") + datas.at(row));
        // Duplicates of the current value all turn grey, but the ring goes to the first: for A, B,
        // B with B current, rows 1 and 2 are grey and row 1 is ringed.
        cell->isSelect = datas.at(row) == currentValue;
        cell->applyLook();
        cell->clickHandle = KitLists::rowReporter(this, row);
        tableView->setCellWidget(row, 0, cell);
    }
    const int current = int(datas.indexOf(currentValue));
    setMarkedRow(current >= 0 ? current : 0);
}

SelectTableViewCell *SelectTableView::cellAt(int row) const
{
    // Gives null before the first show and for a row without a cell, such as -1, so callers test
    // the result.
    return tableView ? qobject_cast<SelectTableViewCell *>(tableView->cellWidget(row, 0)) : nullptr;
}
