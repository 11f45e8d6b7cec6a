#pragma once

// The action area of the QuessaMouse macro editor: the macro's actions as
// a wrapping flow of chips joined by short connectors, a pulsing capture
// chip where a key is awaited, one selected chip with its delete badge, an
// insertion caret the editor places while something is dragged over it.
// The flow never changes the action list itself: the editor does, then
// reloads it.

#include "models/quessa_mouse/QuessaMouseMacroModel.h"

#include <QList>
#include <QRect>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class KSymbolView;
class QVariantAnimation;

class QuessaMouseMacroDeleteBadgeView : public QWidget
{
    Q_OBJECT
public:
    explicit QuessaMouseMacroDeleteBadgeView(QWidget *parent = nullptr);
    std::function<void()> onTap;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
};

class QuessaMouseMacroActionChipView : public QWidget
{
    Q_OBJECT
public:
    explicit QuessaMouseMacroActionChipView(const QuessaMouseMacroAction &action, QWidget *parent = nullptr);

    std::function<void()> onDelete;
    std::function<void()> onSelect;
    QSize chipSize;
    bool showsArrow = false;
    bool isSelected = false;
    bool isHovering = false;
    KSymbolView *iconView;
    QLabel *nameLabel;
    KSymbolView *arrowView = nullptr;
    QuessaMouseMacroDeleteBadgeView *deleteBadge;

    void applyStyle();
    QColor borderColor() const { return m_border; }
    QColor backgroundColor() const { return m_background; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QColor m_border;
    QColor m_background;
};

class QuessaMouseMacroCaptureChipView : public QWidget
{
    Q_OBJECT
public:
    explicit QuessaMouseMacroCaptureChipView(QWidget *parent = nullptr);
    static constexpr QSize chipSize{132, 36};
    QLabel *hintLabel;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVariantAnimation *m_pulse;
    QColor m_border;
};

class QuessaMouseMacroDocView : public QWidget
{
    Q_OBJECT
public:
    explicit QuessaMouseMacroDocView(QWidget *parent = nullptr);

    std::function<void(int actionIndex)> onDelete;
    std::optional<int> selectedActionIndex;
    std::optional<int> caretIndex;

    // Shows `actions` and, when given, the capture chip at `captureIndex`
    // (clamped to 0…count); clears the selection.
    void reload(const QList<QuessaMouseMacroAction> &actions, std::optional<int> captureIndex);
    // The item position a point (in this view) would insert at.
    int insertionIndex(QPoint point);
    // Scrolls the enclosing scroll area to show item `index` with 8 around.
    void scrollToItem(int index);
    // Lays the items out for the current width now.
    void layoutNow();

    QList<QWidget *> itemViews() const { return m_items; }
    QList<std::optional<int>> itemActionIndex() const { return m_actionIndex; }
    QList<QRect> itemFrames() const { return m_frames; }
    QList<QWidget *> dashViews() const { return m_dashes; }
    QWidget *caretView() const { return m_caret; }
    int contentHeight() const { return m_contentHeight; }
    QRect caretFrame(int index);
    QSize sizeHint() const override { return {0, m_contentHeight}; }
    QSize minimumSizeHint() const override { return {0, m_contentHeight}; }

    // The flow of sizes `widths` in a view `width` wide: frames and height.
    static QList<QRect> flowFrames(const QList<int> &widths, int width, int *height);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void toggleSelection(int index);
    void applySelection();
    void layoutItems();

    QList<QWidget *> m_items;
    QList<QSize> m_sizes;
    QList<std::optional<int>> m_actionIndex;
    QList<QWidget *> m_dashes;
    QList<QRect> m_frames;
    int m_contentHeight = 1;
    QWidget *m_caret;
};
