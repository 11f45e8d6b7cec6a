/*
 * Builds a clickable column of rows, rebuilt in full on each reload. A left press on a label is
 * caught by the event filter of its SettingCellView, which calls that view's clickHandle; the row
 * has set this to forward to its own clickHandle, which the table fills in to store selectNum and
 * report the index. Set datas and selectNum first, then call reloadData().
 */
#include "app/SettingTableView.h"

#include <QMouseEvent>
#include <QPointer>
#include <QVBoxLayout>

SettingCellView::SettingCellView(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_StyledBackground);
    textField = new QLabel(this);
    textField->setStyleSheet(QStringLiteral("color: white; background: transparent; font-size: 16px;"));
    textField->installEventFilter(this);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(textField, 1, Qt::AlignVCenter);
}

bool SettingCellView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == textField && event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        if (clickHandle)
            clickHandle();
        // Consuming the press keeps it from travelling on to the row's mousePressEvent, which
        // would run the row's handler a second time for one click.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

SettingTableViewCell::SettingTableViewCell(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("SettingTableViewCell { background: #333333; }"));
    configBtn = new SettingCellView(this);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(configBtn);
    QPointer<SettingTableViewCell> self(this);
    configBtn->clickHandle = [self] {
        // The row's clickHandle is looked up at the click, not captured here, because reloadData()
        // assigns it after this constructor has run.
        if (self && self->clickHandle)
            self->clickHandle();
    };
}

void SettingTableViewCell::enterEvent(QEnterEvent *)
{
    setStyleSheet(QStringLiteral("SettingTableViewCell { background: rgba(170,170,170,77); }"));
}

void SettingTableViewCell::leaveEvent(QEvent *)
{
    setStyleSheet(QStringLiteral("SettingTableViewCell { background: #333333; }"));
}

void SettingTableViewCell::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && clickHandle)
        clickHandle();
    // Accepting the event, whichever button it was, stops it from passing to the parent widgets.
    event->accept();
}

SettingTableView::SettingTableView(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("SettingTableView { background: #333333; }"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addStretch();
}

void SettingTableView::reloadData()
{
    // A row's clickHandle may lead back here through the owner, so the rows are deleted later from
    // the event loop, not while one of them is still handling its press.
    for (SettingTableViewCell *c : std::as_const(m_cells))
        c->deleteLater();
    m_cells.clear();
    for (int i = 0; i < datas.size(); ++i) {
        auto *cell = new SettingTableViewCell(this);
        cell->setFixedHeight(42);
        cell->configBtn->textField->setText(QStringLiteral("  ") + datas[i]);
        cell->configBtn->setStyleSheet(i == selectNum ? QStringLiteral("SettingCellView { background: #296785; }")
                                                      : QStringLiteral("SettingCellView { background: #333333; }"));
        QPointer<SettingTableView> self(this);
        cell->clickHandle = [self, i] {
            if (!self)
                return;
            self->selectNum = i;
            if (self->clickHandle)
                self->clickHandle(i);
        };
        // Index i puts the new rows ahead of the stretch, and of old rows still awaiting deletion,
        // so the stretch stays last and keeps the rows at the top.
        m_layout->insertWidget(i, cell);
        m_cells << cell;
    }
}
