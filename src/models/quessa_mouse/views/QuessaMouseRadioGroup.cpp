/*
 * Draws and runs a grid of radio rows of which at most one shows as chosen. A press or an
 * activation key on a row calls its onClick, which leads to selectRow; that stores the index,
 * refreshes the rows and then tells the owner. The owner's own values come in through
 * showSelected, which shares the refresh but skips the report, so they cause no echo. The chosen
 * index lives in the group, and the dots and labels only mirror it.
 */
#include "models/quessa_mouse/views/QuessaMouseRadioGroup.h"

#include "models/quessa_mouse/views/QuessaMouseKit.h"

#include "kit/ColorUtils.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

QuessaMouseRadioDot::QuessaMouseRadioDot(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(16, 16);
}

void QuessaMouseRadioDot::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor blue = colorFromHexString(QStringLiteral("#2196C9"));
    const QRectF ring = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.setPen(QPen(selected ? blue : colorFromHexString(QStringLiteral("#5A5A5A")), 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(ring);
    if (selected) {
        p.setPen(Qt::NoPen);
        p.setBrush(blue);
        // The ring's rectangle is 14 across in the 16 wide widget, which leaves a disc of 14 - 8 =
        // 6.
        p.drawEllipse(ring.adjusted(4, 4, -4, -4));
    }
}

QuessaMouseRadioRowView::QuessaMouseRadioRowView(const QString &title, QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(title);
    setCursor(Qt::PointingHandCursor);
    dot = new QuessaMouseRadioDot(this);
    label = makeQuessaMouseLabel(title, 13, QStringLiteral("#CCCCCC"), QFont::Normal, this);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 8, 0);
    row->setSpacing(8);
    row->addWidget(dot, 0, Qt::AlignVCenter);
    row->addWidget(label, 1, Qt::AlignVCenter);
}

void QuessaMouseRadioRowView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(hasFocus() ? QPen(colorFromHexString(QStringLiteral("#2196C9")), 1) : QPen(Qt::NoPen));
    p.setBrush(colorFromHexString(QStringLiteral("#292929")));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

void QuessaMouseRadioRowView::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    if (onClick)
        onClick();
}

void QuessaMouseRadioRowView::keyPressEvent(QKeyEvent *event)
{
    if (isQuessaMouseActivationKey(event->key())) {
        if (onClick)
            onClick();
        return;
    }
    QWidget::keyPressEvent(event);
}

QuessaMouseRadioGroup::QuessaMouseRadioGroup(QWidget *parent) : QWidget(parent)
{
    m_grid = new QGridLayout(this);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(columnGap);
    m_grid->setVerticalSpacing(rowPitch - rowHeight);
}

void QuessaMouseRadioGroup::configure(const QStringList &options, int columns, int selected)
{
    // The rows are deleted at once, so this must not be called from a row's own click;
    // showSelected is there for that case.
    for (QuessaMouseRadioRowView *row : std::as_const(rows)) {
        m_grid->removeWidget(row);
        delete row;
    }
    rows.clear();
    // Stretches of earlier configurations go too.
    for (int r = 0; r < m_grid->rowCount(); ++r)
        m_grid->setRowStretch(r, 0);
    for (int c = 0; c < m_grid->columnCount(); ++c)
        m_grid->setColumnStretch(c, 0);
    selectedIndex = selected;
    const int cols = std::max(columns, 1);
    QPointer<QuessaMouseRadioGroup> self(this);
    for (int i = 0; i < options.size(); ++i) {
        auto *row = new QuessaMouseRadioRowView(options[i], this);
        row->setFixedHeight(rowHeight);
        row->onClick = [self, i] {
            if (self)
                self->selectRow(i);
        };
        rows.append(row);
        // Fills row by row: with 2 columns, option 3 lands in row 1, column 1. Five options take
        // rows 0 to 2, and the stretch goes to row 3.
        m_grid->addWidget(row, i / cols, i % cols);
    }
    for (int c = 0; c < cols; ++c)
        m_grid->setColumnStretch(c, 1);
    // The rows keep to the top; what is left below stays empty.
    m_grid->setRowStretch(int((options.size() + cols - 1) / cols), 1);
    if (selected >= 0 && selected < rows.size())
        applySelectionLook();
}

// Goes over all the rows, so the one chosen before is cleared in the same pass. The description
// tells assistive tools which row is chosen, as the dot is only painted.
void QuessaMouseRadioGroup::applySelectionLook()
{
    for (int i = 0; i < rows.size(); ++i) {
        rows[i]->dot->selected = i == selectedIndex;
        rows[i]->dot->update();
        setQuessaMouseLabelColor(rows[i]->label, i == selectedIndex ? QStringLiteral("#E0E0E0") : QStringLiteral("#9C9C9C"));
        rows[i]->setAccessibleDescription(i == selectedIndex ? QStringLiteral("✓") : QString());
    }
}

void QuessaMouseRadioGroup::showSelected(int index)
{
    selectedIndex = index;
    applySelectionLook();
}

void QuessaMouseRadioGroup::selectRow(int index)
{
    if (index < 0 || index >= rows.size())
        return;
    selectedIndex = index;
    applySelectionLook();
    // Called last, so the callback finds selectedIndex and the rows already up to date.
    if (selectionChanged)
        selectionChanged(index);
}
