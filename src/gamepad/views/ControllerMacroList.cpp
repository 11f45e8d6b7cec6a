/*
 * Shows a controller's macros as rows of a name cell and a "more" cell, those bound to the current
 * key first. merged() is a separate step that joins the macros read with the cached ones;
 * setRows() and setCurrentKey() both sort and then have rebuild() replace the row widgets. The
 * event filter notes where the mouse was pressed, and a click on the right cell passes that point
 * on with the scroll offset.
 */
#include "gamepad/views/ControllerMacroList.h"

#include "kit/ConfigTableView.h"
#include "kit/KScrollBars.h"
#include "platform/Localizer.h"
#include "platform/Logging.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

ControllerMacroList::ControllerMacroList(QWidget *parent) : QScrollArea(parent)
{
    KScrollBars::style(this);
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAccessibleName(L(QStringLiteral("宏列表")));
    m_content = new QWidget;
    QPalette p = m_content->palette();
    p.setColor(QPalette::Window, Qt::black);
    m_content->setPalette(p);
    m_content->setAutoFillBackground(true);
    m_layout = new QVBoxLayout(m_content);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    // The stretch stays the last item and takes the spare height, so a short list sits at the top.
    m_layout->addStretch();
    setWidget(m_content);
    viewport()->installEventFilter(this);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this,
            [](int v) { debugLog() << "Scroll Offset Y: " + QString::number(v); });
}

QList<ControllerMacroDataModel> ControllerMacroList::merged(const QList<ControllerMacroDataModel> &read,
                                                        const QList<ControllerMacroDataModel> &cached,
                                                        SameName sameName)
{
    QList<ControllerMacroDataModel> rows;
    const auto indexOf = [&rows](const QString &name) -> qsizetype {
        for (qsizetype i = 0; i < rows.size(); ++i)
            if (rows.at(i).model.nameText() == name)
                return i;
        return -1;
    };
    for (const ControllerMacroDataModel &m : read) {
        // A macro skipped here can still enter from the cache below, as an unbound row.
        if (!m.isActive || m.model.keyMap == 0)
            continue;
        const qsizetype i = indexOf(m.model.nameText());
        // keepLast replaces the row in place, so it holds its position. Otherwise the key bits
        // join: keyMaps 0x1 and 0x4 under one name give one row with 0x5.
        if (i >= 0 && sameName == SameName::keepLast)
            rows[i] = m;
        else if (i >= 0)
            rows[i].model.keyMap |= m.model.keyMap;
        else
            rows.append(m);
    }
    // Taken by value, as keyMap is cleared on the copy. indexOf() also sees the rows appended
    // here, so a name cached twice is added once.
    for (ControllerMacroDataModel m : cached) {
        if (indexOf(m.model.nameText()) >= 0)
            continue;
        m.model.keyMap = 0;
        rows.append(m);
    }
    return rows;
}

QList<ControllerMacroDataModel> ControllerMacroList::boundFirst(const QList<ControllerMacroDataModel> &rows, quint32 key)
{
    QList<ControllerMacroDataModel> out = rows;
    // Stable, so the order within both groups is kept: with B and D bound, A B C D becomes B D A
    // C.
    std::ranges::stable_sort(out, [key](const ControllerMacroDataModel &a, const ControllerMacroDataModel &b) {
        return binds(a.model.keyMap, key) && !binds(b.model.keyMap, key);
    });
    return out;
}

QString ControllerMacroList::rowText(const RecordMacroContent &model)
{
    QString n = model.nameText();
    // Only the shown text loses its NULs; merged() compares names as nameText() gives them.
    n.remove(QChar(0));
    return QStringLiteral("  ") + n;
}

double ControllerMacroList::offsetY() const { return verticalScrollBar()->value(); }

void ControllerMacroList::setRows(const QList<ControllerMacroDataModel> &rows)
{
    m_rows = boundFirst(rows, m_key);
    rebuild();
}

void ControllerMacroList::setCurrentKey(quint32 key)
{
    m_key = key;
    // Sorts from the present order, so the previous key's grouping still shows among rows that
    // tie. The row numbers given to clickHandle index this sorted list, not the one passed to
    // setRows().
    m_rows = boundFirst(m_rows, m_key);
    rebuild();
}

void ControllerMacroList::rebuild()
{
    // Each line widget owns its two cells, so deleting the lines is enough and the cell lists are
    // only cleared.
    qDeleteAll(m_rowWidgets);
    m_rowWidgets.clear();
    m_left.clear();
    m_right.clear();
    QPointer<ControllerMacroList> self(this);
    for (int row = 0; row < m_rows.size(); ++row) {
        auto *line = new QWidget(m_content);
        line->setFixedHeight(kRowHeight);
        auto *h = new QHBoxLayout(line);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(kColumnGap);
        auto *left = new LeftTableViewCell(line);
        left->setFixedWidth(kNameWidth);
        left->setText(rowText(m_rows.at(row).model));
        left->configBtn->setEnabled(!left->text().endsWith(L(QStringLiteral("空"))));
        QFont f = left->configBtn->textField->font();
        f.setPixelSize(15);
        left->configBtn->textField->setFont(f);
        left->picImageView->hide();
        left->setIsHighlight(binds(m_rows.at(row).model.keyMap, m_key));
        left->setAccessibleName(m_rows.at(row).model.nameText());
        auto *right = new RightTableViewCell(line);
        right->setFixedWidth(kMoreWidth);
        right->setAccessibleName(L(QStringLiteral("更多")));
        h->addWidget(left);
        h->addWidget(right);
        h->addStretch();
        left->clickHandle = [self, row] {
            if (!self)
                return;
            debugLog() << "Left" + QString::number(row);
            if (self->clickHandle)
                self->clickHandle(true, row, QPointF(0, 0), 0);
        };
        right->clickHandle = [self, row] {
            if (!self)
                return;
            debugLog() << "Right" + QString::number(row);
            if (self->clickHandle)
                self->clickHandle(false, row, self->m_copyPoint, float(self->offsetY()));
        };
        // Watched so that eventFilter() can record the press before the right cell's handler reads
        // m_copyPoint.
        for (QWidget *w : {static_cast<QWidget *>(left), static_cast<QWidget *>(right)})
            w->installEventFilter(this);
        // Inserting at the row's own index keeps the lines ahead of the stretch: three rows take 0
        // to 2 and the stretch ends at 3.
        m_layout->insertWidget(row, line);
        m_rowWidgets.append(line);
        m_left.append(left);
        m_right.append(right);
    }
}

bool ControllerMacroList::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
        auto *me = static_cast<QMouseEvent *>(event);
        if (me->button() == Qt::LeftButton) {
            const QPoint global = me->globalPosition().toPoint();
            // In the coordinates of the list's parent, or global ones without a parent: a parent
            // at (100, 50) turns a press at (130, 90) into (30, 40).
            m_copyPoint = parentWidget() ? QPointF(parentWidget()->mapFromGlobal(global)) : QPointF(global);
        }
    }
    // The press is noted, not consumed, and QScrollArea needs its own filter to follow the content
    // widget's resizes.
    return QScrollArea::eventFilter(watched, event);
}
