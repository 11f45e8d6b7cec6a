/*
 * Shows the profiles in datas as rows of a name cell and a "more" cell, and turns clicks on them
 * into clickHandle calls. The widgets are built on the first show; reload() then throws the rows
 * away and builds them anew, so datas and isCurrent must be set before it runs. The event filter
 * and the scroll bar keep copyPoint and offsetY up to date, and moreCellClicked() passes both on.
 */
#include "gamepad/views/GamepadConfigTableView.h"

#include "kit/ConfigTableView.h"
#include "kit/KScrollBars.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

GamepadConfigTableView::GamepadConfigTableView(QWidget *parent) : QWidget(parent)
{
    // Without this attribute a QWidget subclass does not paint a background set by a style sheet.
    setAttribute(Qt::WA_StyledBackground);
}

void GamepadConfigTableView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!isBuilt()) {
        setupUI();
        reload();
    }
}

void GamepadConfigTableView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The name cells have a fixed width that the layout cannot change, so it is set again here;
    // the "more" cells stay at moreColumnWidth.
    for (const auto &[left, right] : std::as_const(m_cells))
        left->setFixedWidth(nameColumnWidth());
}

void GamepadConfigTableView::setupUI()
{
    m_scroll = KScrollBars::makeArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // Tab goes to the rows, not to the list's frame (nothing to show a mark on).
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table = new QWidget;
    m_table->setObjectName(QStringLiteral("gamepadConfigTable"));
    m_table->setStyleSheet(QStringLiteral("#gamepadConfigTable { background: black; }"));
    m_table->setAttribute(Qt::WA_StyledBackground);
    m_rows = new QVBoxLayout(m_table);
    m_rows->setContentsMargins(0, 0, 0, 0);
    // The one-pixel gap lets the table's black background show as a line between rows.
    m_rows->setSpacing(1);
    // reload() inserts its rows before this stretch, which takes up the spare height and so keeps
    // a short list at the top.
    m_rows->addStretch(1);
    m_scroll->setWidget(m_table);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scroll);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this](int value) { offsetY = value; });
    m_scroll->viewport()->installEventFilter(this);
}

void GamepadConfigTableView::reloadDataOnMain()
{
    // Queued, so a call from another thread runs in this widget's own thread, and a call made
    // during a row's click does not delete that row while it is still handling it. Before the
    // first show nothing needs refreshing, as showEvent() reads datas then.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (isBuilt())
                reload();
        },
        Qt::QueuedConnection);
}

QString GamepadConfigTableView::rowName(int row) const
{
    if (row < 0 || row >= datas.size())
        return {};
    return datas.at(row).fileName.text();
}

QString GamepadConfigTableView::rowText(int row) const
{
    QString name = rowName(row);
    // NUL characters are dropped before the name is indented. A three-letter name becomes 10
    // characters long in the current list, with 7 blanks, and 7 characters long otherwise, with 4.
    name.remove(QChar(0));
    return QString(isCurrent ? 7 : 4, QLatin1Char(' ')) + name;
}

bool GamepadConfigTableView::isEmptyName(int row) const { return rowName(row) == emptyProfileWord(); }

LeftTableViewCell *GamepadConfigTableView::nameCell(int row) const
{
    // Checked against m_cells and not datas, because the two can differ in length between a change
    // of datas and the next reload().
    return row >= 0 && row < m_cells.size() ? m_cells.at(row).first : nullptr;
}

RightTableViewCell *GamepadConfigTableView::moreCell(int row) const
{
    return row >= 0 && row < m_cells.size() ? m_cells.at(row).second : nullptr;
}

void GamepadConfigTableView::reload()
{
    // Deleting the line widget takes both of its cells along and removes it from the layout. This
    // happens at once, so reload() must not be called directly from a row's own click.
    for (const auto &[left, right] : std::as_const(m_cells))
        delete left->parentWidget();
    m_cells.clear();

    const QString empty = emptyProfileWord();
    for (int row = 0; row < datas.size(); ++row) {
        auto *line = new QWidget;
        line->setFixedHeight(rowHeight);
        auto *h = new QHBoxLayout(line);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(columnSpacing);

        auto *left = new LeftTableViewCell;
        const QString text = rowText(row);
        left->setText(text);
        left->configBtn->textField->setEnabled(!text.endsWith(empty));
        if (isCurrent)
            left->picImageView->setEnabled(rowName(row) != empty);
        left->picImageView->setVisible(isCurrent);
        left->setFixedWidth(nameColumnWidth());
        QPointer<GamepadConfigTableView> self(this);
        // The handler captures the row number, not the profile, so it fits datas only until that
        // list changes; reload() sets up new handlers.
        left->clickHandle = [self, row] {
            if (self)
                self->nameCellClicked(row);
        };

        auto *right = new RightTableViewCell;
        right->setFixedWidth(moreColumnWidth);
        // Blanks are taken out first, so the empty-profile word is also recognised when it is
        // padded with them.
        QString bare = rowName(row);
        bare.remove(QLatin1Char(' '));
        if (isCurrent && bare == empty) {
            right->canClick = false;
            right->moreBtn->textField->setEnabled(false);
        } else {
            right->canClick = true;
        }
        // An empty row's "more" offers nothing: Tab passes it by (a press
        // does nothing, moreCellClicked).
        if (!right->canClick || isEmptyName(row))
            right->setFocusPolicy(Qt::NoFocus);
        right->clickHandle = [self, row] {
            if (self)
                self->moreCellClicked(row);
        };

        for (QWidget *w : {static_cast<QWidget *>(left), static_cast<QWidget *>(right)}) {
            // A press goes to the innermost widget under the mouse, so the filter has to sit on
            // the cell's children as well as on the cell.
            w->installEventFilter(this);
            for (QWidget *child : w->findChildren<QWidget *>())
                child->installEventFilter(this);
        }
        h->addWidget(left);
        h->addWidget(right);
        m_rows->insertWidget(row, line);
        m_cells.append({left, right});
    }
}

bool GamepadConfigTableView::eventFilter(QObject *watched, QEvent *event)
{
    // A filter runs before the widget's own handler, so copyPoint is already new when the click is
    // reported. For a list at (20, 100) in its parent, a press at (300, 45) in the list gives
    // (320, 145); without a parent it stays (300, 45). The event is not consumed here, so the cell
    // still gets it.
    if (event->type() == QEvent::MouseButtonPress) {
        auto *me = static_cast<QMouseEvent *>(event);
        auto *w = qobject_cast<QWidget *>(watched);
        if (w && me->button() == Qt::LeftButton) {
            const QPoint inList = w->mapTo(this, me->position().toPoint());
            copyPoint = parentWidget() ? QPointF(mapToParent(inList)) : QPointF(inList);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void GamepadConfigTableView::nameCellClicked(int row)
{
    if (isEmptyName(row) || !clickHandle)
        return;
    // The first argument tells which cell was clicked: 1 for the name, 0 for "more". A name click
    // carries no position or scroll offset, only zeros.
    clickHandle(1, row, QPointF(0, 0), 0.0f);
}

void GamepadConfigTableView::moreCellClicked(int row)
{
    if (isEmptyName(row) || !clickHandle)
        return;
    clickHandle(0, row, copyPoint, float(offsetY));
}
