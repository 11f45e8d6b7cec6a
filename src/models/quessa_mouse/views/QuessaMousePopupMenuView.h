#pragma once

// The QuessaMouse popup menu: a floating list of choices that an owner
// places in a host view, under an anchor (usually a dropdown) or at a
// point. Build one per opening, set anchorView, onSelect and onDismiss,
// then show it. It closes itself when a row is chosen (onDismiss, then
// onSelect with the row), on Esc, and on any mouse press outside it and
// its anchor (after that press has been delivered). A closed popup leaves
// its host and deletes itself; keep a QPointer to it.

#include "models/quessa_mouse/views/QuessaMousePanelView.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class QLabel;
class KImageView;
class KSymbolView;

// One row of the popup: its title and icon (a resources picture, else a
// symbol in a small box, else none). A press or Space/Enter calls onClick;
// hovering highlights it, the selected row stays highlighted.
class QuessaMousePopupMenuRowView : public QWidget
{
    Q_OBJECT
public:
    struct Item {
        QString title;
        std::optional<QString> symbol;
        std::optional<QString> assetIcon;
    };

    QuessaMousePopupMenuRowView(const Item &item, bool isSelected, int style, QWidget *parent = nullptr);

    void applyBackground(bool highlighted);
    QColor background() const { return m_background; }
    // Where the title starts (12 without an icon, 33/34 with a picture,
    // 33/38 with a symbol box).
    int textInset() const { return m_textInset; }

    std::function<void()> onClick;
    bool isSelected = false;
    bool filled = false;
    QLabel *titleLabel;
    KImageView *iconView = nullptr;
    QWidget *symbolBox = nullptr;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    QColor m_background;
    int m_textInset = 12;
};

class QuessaMousePopupMenuView : public QuessaMousePanelView
{
    Q_OBJECT
public:
    using Item = QuessaMousePopupMenuRowView::Item;
    // style 1: the filled look; any other value: the plain look.
    QuessaMousePopupMenuView(const QList<Item> &items, std::optional<int> selectedIndex, int style, int width);
    ~QuessaMousePopupMenuView() override;

    // Width and height: 2 × padding + rows × row height + gaps between rows
    // (filled: padding 6, rows 31, gap 8; plain: padding 4, rows 32, no gap).
    QSize preferredSize() const { return m_preferredSize; }
    static QSize preferredSizeFor(int count, int style, int width);
    QList<QuessaMousePopupMenuRowView *> rows() const { return m_rows; }

    // Under the anchor in `host`, `gap` below its bottom edge, its left (or
    // with alignRight its right) edge on the anchor's; not kept inside the
    // host. Shows nothing when the anchor is gone.
    void showBelow(QWidget *host, bool alignRight, int gap);
    // 12 left of `point` (host coordinates), its top `gap` below it, kept
    // 4 inside the host where the host is large enough.
    void showAt(QWidget *host, QPoint point, int gap);
    // Closes it: the outside watch ends, onDismiss runs, it leaves its host
    // and is deleted later. Does nothing the second time.
    void dismiss();
    bool isShown() const { return m_watching; }

    QPointer<QWidget> anchorView;
    std::function<void(int)> onSelect;
    std::function<void()> onDismiss;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void chooseRow(int index);
    void placeAndWatch(QWidget *host, QRect frame);
    void removeOutsideMonitor();
    // Closes without onDismiss bookkeeping twice; true when it was open.
    bool takeOffHost();

    QSize m_preferredSize;
    QList<QuessaMousePopupMenuRowView *> m_rows;
    bool m_watching = false;
    bool m_closed = false;
};
