#include "kit/SelectTableView.h"

#include "kit/PopTableView.h"

#include "kit/ColorUtils.h"
#include "kit/KLayerView.h"
#include "platform/Logging.h"

#include <QHeaderView>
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
    if (!m_hoverOverride)
        applyLook();
    m_hoverOverride = false;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(rect(), 4, 4);
    p.fillPath(path, m_background);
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

SelectTableView::SelectTableView(QWidget *parent) : QWidget(parent) {}

void SelectTableView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!tableView) {
        setupUI();
        reloadData();
    }
}

void SelectTableView::setupUI()
{
    tableView = KitLists::makeListTable(
        this, kRowHeight, true,
        QStringLiteral("QTableWidget { background: #444444; border: none; border-radius: 4px; }"));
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
        cell->isSelect = datas.at(row) == currentValue;
        cell->applyLook();
        cell->clickHandle = KitLists::rowReporter(this, row);
        tableView->setCellWidget(row, 0, cell);
    }
}

SelectTableViewCell *SelectTableView::cellAt(int row) const
{
    return tableView ? qobject_cast<SelectTableViewCell *>(tableView->cellWidget(row, 0)) : nullptr;
}
