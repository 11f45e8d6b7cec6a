#include "kit/PopTableView.h"

#include "kit/ColorUtils.h"
#include "kit/FocusRing.h"
#include "kit/KImageView.h"
#include "kit/KLayerView.h"
#include "platform/Logging.h"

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
    table->horizontalHeader()->setStretchLastSection(true);
    table->verticalHeader()->setDefaultSectionSize(rowHeight);
    table->setShowGrid(false);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setFocusPolicy(Qt::NoFocus);
    table->setFrameShape(QFrame::NoFrame);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    table->setStyleSheet(styleSheet);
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

} // namespace KitLists

PCellView::PCellView(QWidget *parent) : QWidget(parent), textField(KitLists::makeCellLabel(this, 12))
{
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

void PopTableViewCell::keyPressEvent(QKeyEvent *event)
{
    const int k = event->key();
    if (k != Qt::Key_Space && k != Qt::Key_Return && k != Qt::Key_Enter) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    Kit::KeyboardPress fromKeys;
    if (!event->isAutoRepeat() && clickHandle)
        clickHandle();
}

void PopTableViewCell::resizeEvent(QResizeEvent *)
{
    configBtn->setGeometry(rect());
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

void PopTableViewCell::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    if (clickHandle)
        clickHandle();
}

PopTableView::PopTableView(QWidget *parent) : QWidget(parent) {}

void PopTableView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!tableView) {
        setupUI();
        reloadData();
    }
}

void PopTableView::setupUI()
{
    tableView = KitLists::makeListTable(this, kRowHeight, false,
                                        QStringLiteral("QTableWidget { background: #333333; border: none; }"));
}

void PopTableView::resizeEvent(QResizeEvent *)
{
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
        cell->configBtn->textField->setText(QStringLiteral("  ") + datas.at(row).first);
        cell->setAccessibleName(datas.at(row).first);
        cell->picImageView->setImageName(datas.at(row).second);
        cell->clickHandle = KitLists::rowReporter(this, row);
        tableView->setCellWidget(row, 0, cell);
    }
    // Opened from the keyboard, the menu takes the focus on its first row.
    if (isVisible() && Kit::pressedFromKeyboard())
        if (PopTableViewCell *first = cellAt(0))
            first->setFocus(Qt::TabFocusReason);
}

PopTableViewCell *PopTableView::cellAt(int row) const
{
    return tableView ? qobject_cast<PopTableViewCell *>(tableView->cellWidget(row, 0)) : nullptr;
}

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
    return menu->rect().contains(menu->mapFromGlobal(global.toPoint())) ? PopMenuEvent::keep : PopMenuEvent::close;
}
