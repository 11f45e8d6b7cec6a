/*
 * Builds one row of two cells per stored macro, bound macros on top, and reports clicks on them.
 * macroDatas() loads the list once and orders it; reloadRows() discards the old rows and builds
 * new ones in that order, on the first show or when asked. eventFilter() notes the position of a
 * left press in m_copyPoint, which the right cell's handler passes on with the scroll offset. A
 * reported row is an index into that ordered list as it was when the rows were built, not into the
 * stored order.
 */
#include "macro/MacroTableView.h"

#include "kit/KScrollBars.h"
#include "kit/SelectTableView.h"

#include "kit/ConfigTableView.h"
#include "macro/MacroDataManager.h"
#include "platform/Localizer.h"
#include "platform/Logging.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QVBoxLayout>

MacroTableView::MacroTableView(QWidget *parent) : QScrollArea(parent), selectTb(new SelectTableView(this))
{
    KScrollBars::style(this);
    selectTb->hide();
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_content = new QWidget;
    QPalette p = m_content->palette();
    p.setColor(QPalette::Window, Qt::black);
    m_content->setPalette(p);
    m_content->setAutoFillBackground(true);
    m_rows = new QVBoxLayout(m_content);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(1);
    // The stretch stays last and holds the rows at the top; reloadRows() inserts each row in front
    // of it.
    m_rows->addStretch();
    setWidget(m_content);
    viewport()->installEventFilter(this);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this,
            [](int v) { debugLog() << "Scroll Offset Y: " + QString::number(v); });
}

QString MacroTableView::rowText(const QString &name)
{
    QString n = name;
    // Only the shown text loses its NUL characters; the macro's own name stays as it is.
    n.remove(QChar(0));
    return QStringLiteral("  ") + n;
}

double MacroTableView::offsetY() const { return verticalScrollBar()->value(); }

QList<MacroDataModel> MacroTableView::macroDatas()
{
    // An empty list counts as loaded too and is not fetched again. A list loaded by reloadMacros()
    // for another device type is kept, whatever `type` says.
    if (!m_macroDatas)
        m_macroDatas = MacroDataManager::shared().macros(type);
    QList<MacroDataModel> first;
    QList<MacroDataModel> rest;
    // The split is made anew on each call, so a changed binding needs no new load: stored A, B, C
    // with C bound gives C, A, B.
    for (const auto &m : *m_macroDatas)
        (bound(m) ? first : rest).append(m);
    return first + rest;
}

void MacroTableView::reloadMacros(MacroDeviceType deviceType)
{
    m_macroDatas = MacroDataManager::shared().macros(deviceType);
    reloadRows();
}

void MacroTableView::showEvent(QShowEvent *event)
{
    QScrollArea::showEvent(event);
    // Rows already built by a reload before the first show are not built a second time.
    if (!m_built)
        reloadRows();
}

void MacroTableView::reloadRows()
{
    m_built = true;
    // Deleting a line deletes the cells inside it, so the cell lists below must be emptied along
    // with it.
    qDeleteAll(m_rowWidgets);
    m_rowWidgets.clear();
    m_left.clear();
    m_right.clear();
    const QList<MacroDataModel> rows = macroDatas();
    for (int row = 0; row < rows.size(); ++row) {
        auto *line = new QWidget(m_content);
        line->setFixedHeight(kRowHeight);
        auto *h = new QHBoxLayout(line);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(10);
        auto *left = new LeftTableViewCell(line);
        left->setFixedWidth(kNameWidth);
        left->setText(rowText(rows.at(row).name));
        // Compares the end of the text, since rowText() puts two spaces in front and a whole match
        // would fail.
        left->configBtn->setEnabled(!left->text().endsWith(L(QStringLiteral("空"))));
        left->picImageView->hide();
        QFont f = left->configBtn->textField->font();
        f.setPixelSize(15);
        left->configBtn->textField->setFont(f);
        left->setIsHighlight(bound(rows.at(row)));
        auto *right = new RightTableViewCell(line);
        right->setFixedWidth(kMoreWidth);
        h->addWidget(left);
        h->addWidget(right);
        h->addStretch();
        QPointer<MacroTableView> self(this);
        left->clickHandle = [self, row] {
            if (!self)
                return;
            debugLog() << "Left" + QString::number(row);
            emit self->leftCellClicked(row);
            if (self && self->clickHandle)
                self->clickHandle(true, row, QPointF(0, 0), 0);
        };
        right->clickHandle = [self, row] {
            if (!self)
                return;
            debugLog() << "Right" + QString::number(row);
            // Both values are taken before the signal, so clickHandle gets the same ones even if a
            // slot scrolls the list.
            const QPointF at = self->m_copyPoint;
            const float offset = float(self->offsetY());
            emit self->rightCellClicked(row, at, offset);
            if (self && self->clickHandle)
                self->clickHandle(false, row, at, offset);
        };
        for (QWidget *w : {static_cast<QWidget *>(left), static_cast<QWidget *>(right)})
            w->installEventFilter(this);
        m_rows->insertWidget(row, line);
        m_rowWidgets.append(line);
        m_left.append(left);
        m_right.append(right);
    }
}

bool MacroTableView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
        auto *me = static_cast<QMouseEvent *>(event);
        if (me->button() == Qt::LeftButton) {
            const QPoint global = me->globalPosition().toPoint();
            // Falls back to screen coordinates when the table has no parent. The press is only
            // noted here, not consumed.
            m_copyPoint = parentWidget() ? QPointF(parentWidget()->mapFromGlobal(global)) : QPointF(global);
        }
    }
    return QScrollArea::eventFilter(watched, event);
}
