/*
 * Builds a popup list of rows, places it inside a host widget and closes it again. Rows turn a
 * press or an activation key into onClick, which the popup binds to chooseRow with the row's
 * index. Both placement methods end in placeAndWatch, which shows the popup, makes it an event
 * filter on the application and puts the keyboard on a row. Closing goes through takeOffHost,
 * which lets one caller through, so onDismiss runs at most once. A closed popup can't be shown
 * again, so each opening needs a new one.
 */
#include "models/quessa_mouse/views/QuessaMousePopupMenuView.h"

#include "models/quessa_mouse/views/QuessaMouseKit.h"

#include "kit/ColorUtils.h"
#include "kit/KImageView.h"
#include "kit/KSymbolView.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// preferredSizeFor and the popup's constructor both read these through popupMetrics, so the
// computed size and the rows laid out in it agree.
struct PopupMetrics {
    int padding;
    int rowHeight;
    int gap;
};

PopupMetrics popupMetrics(bool filled) { return filled ? PopupMetrics{6, 31, 8} : PopupMetrics{4, 32, 0}; }

bool isActivationKey(int key) { return key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter; }

} // namespace

// The icon is looked up in steps: a picture named by assetIcon, or by symbol when there is no
// assetIcon; then the symbol drawn in a small box; then none. An assetIcon that yields no picture
// still falls back to the item's symbol.
QuessaMousePopupMenuRowView::QuessaMousePopupMenuRowView(const Item &item, bool selected, int style, QWidget *parent)
    : QWidget(parent), isSelected(selected), filled(style == 1)
{
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(item.title);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 10, 0);
    row->setSpacing(0);

    const int iconLeft = filled ? 9 : 8;
    const QString iconName = item.assetIcon.value_or(item.symbol.value_or(QString()));
    if (!iconName.isEmpty() && !quessaMouseImage(iconName, QSize(16, 16)).isNull()) {
        iconView = new KImageView(iconName, this);
        iconView->setFixedSize(16, 16);
        iconView->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addSpacing(iconLeft);
        row->addWidget(iconView, 0, Qt::AlignVCenter);
        row->addSpacing(9);
        m_textInset = iconLeft + 16 + 9;
    } else if (item.symbol && !kitImagePath(*item.symbol).isEmpty()) {
        const int side = filled ? 14 : 20;
        auto *box = new QuessaMousePanelView(filled ? QStringLiteral("#CCCCCC") : QStringLiteral("#2B2B2B"), {},
                                             filled ? 4 : 5, this);
        box->setFixedSize(side, side);
        box->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto *symbol = new KSymbolView(*item.symbol,
                                       colorFromHexString(filled ? QStringLiteral("#212121") : QStringLiteral("#BDBDBD")),
                                       box);
        symbol->setGeometry(2, 2, side - 4, side - 4);
        symbolBox = box;
        row->addSpacing(iconLeft);
        row->addWidget(box, 0, Qt::AlignVCenter);
        m_textInset = filled ? 33 : 38;
        // Fills up to the inset, so the title starts there: 33 - 9 - 14 = 10 when filled, 38 - 8 -
        // 20 = 10 when plain.
        row->addSpacing(m_textInset - iconLeft - side);
    } else {
        row->addSpacing(12);
        m_textInset = 12;
    }
    titleLabel = makeQuessaMouseLabel(item.title, 13,
                                      filled ? QStringLiteral("#CCCCCC")
                                             : (selected ? QStringLiteral("#E0E0E0") : QStringLiteral("#BDBDBD")),
                                      QFont::Normal, this);
    row->addWidget(titleLabel, 1, Qt::AlignVCenter);
    applyBackground(isSelected);
}

void QuessaMousePopupMenuRowView::applyBackground(bool highlighted)
{
    if (filled)
        m_background = colorFromHexString(highlighted ? QStringLiteral("#3D3D3D") : QStringLiteral("#333333"));
    else
        m_background = colorFromHexString(highlighted ? QStringLiteral("#2B2B2B") : QStringLiteral("#1D1D1D"));
    update();
}

void QuessaMousePopupMenuRowView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(hasFocus() ? QPen(colorFromHexString(QStringLiteral("#2FA8C8")), 1) : QPen(Qt::NoPen));
    p.setBrush(m_background);
    const qreal r = filled ? 8 : 6;
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), r, r);
}

void QuessaMousePopupMenuRowView::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    if (onClick)
        onClick();
}

void QuessaMousePopupMenuRowView::keyPressEvent(QKeyEvent *event)
{
    if (isActivationKey(event->key())) {
        if (onClick)
            onClick();
        return;
    }
    QWidget::keyPressEvent(event);
}

void QuessaMousePopupMenuRowView::enterEvent(QEnterEvent *event)
{
    applyBackground(true);
    QWidget::enterEvent(event);
}

void QuessaMousePopupMenuRowView::leaveEvent(QEvent *event)
{
    applyBackground(isSelected);
    QWidget::leaveEvent(event);
}

void QuessaMousePopupMenuRowView::focusInEvent(QFocusEvent *event)
{
    applyBackground(true);
    QWidget::focusInEvent(event);
}

void QuessaMousePopupMenuRowView::focusOutEvent(QFocusEvent *event)
{
    // The pointer may still rest on the row, so moving the keyboard away doesn't undo the hover
    // look.
    applyBackground(isSelected || underMouse());
    QWidget::focusOutEvent(event);
}

QSize QuessaMousePopupMenuView::preferredSizeFor(int count, int style, int width)
{
    const PopupMetrics m = popupMetrics(style == 1);
    const int n = std::max(count, 0);
    // Three filled rows give 12 + 93 + 16 = 121 high, three plain ones 8 + 96 = 104. A zero or
    // negative count leaves just the padding.
    return {width, 2 * m.padding + m.rowHeight * n + (n > 0 ? m.gap * (n - 1) : 0)};
}

QuessaMousePopupMenuView::QuessaMousePopupMenuView(const QList<Item> &items, std::optional<int> selectedIndex,
                                                   int style, int width)
    : QuessaMousePanelView(style == 1 ? QStringLiteral("#212121") : QStringLiteral("#1D1D1D"),
                           style == 1 ? QStringLiteral("#333333") : QStringLiteral("#555555"), 10),
      m_preferredSize(preferredSizeFor(int(items.size()), style, width))
{
    const PopupMetrics m = popupMetrics(style == 1);
    setFixedSize(m_preferredSize);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(m.padding, m.padding, m.padding, m.padding);
    column->setSpacing(m.gap);
    for (int i = 0; i < items.size(); ++i) {
        auto *row = new QuessaMousePopupMenuRowView(items[i], selectedIndex && *selectedIndex == i, style, this);
        row->setFixedHeight(m.rowHeight);
        QPointer<QuessaMousePopupMenuView> self(this);
        row->onClick = [self, i] {
            if (self)
                self->chooseRow(i);
        };
        column->addWidget(row);
        m_rows.append(row);
    }
    column->addStretch(1);
    hide();
}

QuessaMousePopupMenuView::~QuessaMousePopupMenuView() { removeOutsideMonitor(); }

void QuessaMousePopupMenuView::showBelow(QWidget *host, bool alignRight, int gap)
{
    if (!anchorView || !host)
        return;
    const QRect r(host->mapFromGlobal(anchorView->mapToGlobal(QPoint(0, 0))), anchorView->size());
    const int x = alignRight ? r.x() + r.width() - m_preferredSize.width() : r.x();
    placeAndWatch(host, QRect(QPoint(x, r.y() + r.height() + gap), m_preferredSize));
}

void QuessaMousePopupMenuView::showAt(QWidget *host, QPoint point, int gap)
{
    if (!host)
        return;
    const int W = host->width(), H = host->height();
    const int w = m_preferredSize.width(), h = m_preferredSize.height();
    // In a host 400 wide, a popup of 160 at point x 350 gets 236, as the limit 400 - 160 - 4 is
    // below 350 - 12. If the host is too narrow, x is 4 and the right side runs over.
    const int x = std::min(std::max(W - w - 4, 4), std::max(point.x() - 12, 4));
    // Worked out from the bottom edge, as the popup hangs below the point.
    const int fromBottom = std::min(std::max(H - h - 4, 4), std::max(H - point.y() - gap - h, 4));
    // With a host 300 high, a popup of 121, point y 100 and gap 6, fromBottom is 73 and the top
    // 300 - 121 - 73 = 106.
    placeAndWatch(host, QRect(QPoint(x, H - h - fromBottom), m_preferredSize));
}

void QuessaMousePopupMenuView::placeAndWatch(QWidget *host, QRect frame)
{
    if (m_closed)
        return;
    // setParent hides a widget, so the parent is settled before show().
    if (parentWidget() != host)
        setParent(host);
    setGeometry(frame);
    show();
    raise();
    removeOutsideMonitor();
    // Installed on the application, the filter sees presses meant for other widgets too, which the
    // popup's own handlers would not get.
    qApp->installEventFilter(this);
    m_watching = true;
    // The keyboard starts on the selected row, else the first.
    auto chosen = std::find_if(m_rows.begin(), m_rows.end(), [](auto *row) { return row->isSelected; });
    if (chosen != m_rows.end())
        (*chosen)->setFocus(Qt::PopupFocusReason);
    else if (!m_rows.isEmpty())
        m_rows.first()->setFocus(Qt::PopupFocusReason);
}

void QuessaMousePopupMenuView::removeOutsideMonitor()
{
    if (m_watching && qApp)
        qApp->removeEventFilter(this);
    m_watching = false;
}

// The gate for closing: it marks the popup closed and ends the watch, while hiding and reparenting
// are left to the caller. A second call returns false, which stops a dismissal made from within
// onDismiss or still waiting in the event queue.
bool QuessaMousePopupMenuView::takeOffHost()
{
    if (m_closed)
        return false;
    m_closed = true;
    removeOutsideMonitor();
    return true;
}

void QuessaMousePopupMenuView::dismiss()
{
    if (!takeOffHost())
        return;
    QPointer<QWidget> anchor = anchorView;
    // Read before hiding, because hiding moves the focus away. The anchor gets the focus back only
    // if the popup held it, so a control the user has just pressed keeps it.
    const bool hadFocus = isAncestorOf(QApplication::focusWidget());
    if (onDismiss)
        onDismiss();
    hide();
    setParent(nullptr);
    if (hadFocus && anchor)
        anchor->setFocus(Qt::PopupFocusReason);
    deleteLater();
}

// Reports the choice last, with the popup hidden and the focus already on the anchor, so whatever
// onSelect focuses is not overridden here. Unlike dismiss, it focuses the anchor whoever held the
// focus.
void QuessaMousePopupMenuView::chooseRow(int index)
{
    if (!takeOffHost())
        return;
    // Kept aside: the owner's onDismiss may let go of the popup.
    const std::function<void(int)> select = onSelect;
    QPointer<QWidget> anchor = anchorView;
    if (onDismiss)
        onDismiss();
    hide();
    setParent(nullptr);
    if (anchor)
        anchor->setFocus(Qt::PopupFocusReason);
    if (select)
        select(index);
    // The chosen row's press or key handler is still running at this point, so the row must not be
    // deleted yet.
    deleteLater();
}

bool QuessaMousePopupMenuView::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_watching || m_closed)
        return false;
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        auto *w = qobject_cast<QWidget *>(watched);
        if (w && w->window() == window()) {
            dismiss();
            return true;
        }
        return false;
    }
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick)
        return false;
    auto *w = qobject_cast<QWidget *>(watched);
    if (!w)
        return false;
    const QPoint global = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
    if (w->window() == window()) {
        if (rect().contains(mapFromGlobal(global)))
            return false;
        // A press on the anchor is left to the anchor's own handling.
        if (anchorView && anchorView->rect().contains(anchorView->mapFromGlobal(global)))
            return false;
    }
    // Closed once the press has reached what it was aimed at.
    QPointer<QuessaMousePopupMenuView> self(this);
    // One press can come through here several times, as it passes from a child that ignores it to
    // the parent. Each pass queues a dismissal, and takeOffHost turns the later ones away.
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self)
                self->dismiss();
        },
        Qt::QueuedConnection);
    return false;
}

void QuessaMousePopupMenuView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Down || event->key() == Qt::Key_Up) {
        // Without a focused row this is -1: Down then gives 0, and Up gives -2, clamped to 0. At
        // either end the focus stays put instead of wrapping round.
        const int at = int(m_rows.indexOf(qobject_cast<QuessaMousePopupMenuRowView *>(QApplication::focusWidget())));
        if (!m_rows.isEmpty()) {
            const int next = std::clamp(at + (event->key() == Qt::Key_Down ? 1 : -1), 0, int(m_rows.size()) - 1);
            m_rows[next]->setFocus(Qt::TabFocusReason);
        }
        return;
    }
    QuessaMousePanelView::keyPressEvent(event);
}
