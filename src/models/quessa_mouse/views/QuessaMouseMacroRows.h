#pragma once

// The slot rows of the QuessaMouse macro page (M1-M3: name, state, binding)
// and the editor's add rows (keyboard, mouse, delay: a click adds, a press
// moved 3 points or more drags a ghost over the action flow).

#include "models/quessa_mouse/QuessaMouseMacroModel.h"

#include <QPoint>
#include <QWidget>
#include <functional>

class QLabel;
class KSymbolView;

class QuessaMouseMacroSlotView : public QWidget
{
    Q_OBJECT
public:
    explicit QuessaMouseMacroSlotView(int slot, QWidget *parent = nullptr);

    void configure(const QuessaMouseMacro &macro);
    int slot() const { return m_slot; }

    std::function<void()> onClick;
    std::function<void()> onDelete;
    QLabel *nameLabel;
    QLabel *tagLabel;
    QString tagColor() const { return m_tagColor; }
    QColor background() const { return m_background; }

    // The state text ("未录制", "已设置 · 5") and the tooltip of a macro.
    static QString tagText(const QuessaMouseMacro &macro);
    static QString tooltipText(const QuessaMouseMacro &macro);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    int m_slot;
    QString m_name; // the whole name line, elided to the row
    QString m_tagColor = QStringLiteral("#898989");
    QColor m_background;
};

class QuessaMouseMacroTypeRowView : public QWidget
{
    Q_OBJECT
public:
    enum class Kind { keyboard = 0, mouse = 1, delay = 2 };
    static QString symbolName(Kind kind);
    static QString titleKey(Kind kind);

    explicit QuessaMouseMacroTypeRowView(Kind kind, QWidget *parent = nullptr);

    const Kind kind;
    std::function<void(Kind)> onClick;
    std::function<void(Kind, QPoint windowPoint)> onDragBegan;
    std::function<void(Kind, QPoint windowPoint)> onDragMoved;
    std::function<void(Kind, QPoint windowPoint)> onDragEnded;
    bool isEnabledForAdd = true;
    bool isPressed = false;
    bool isDragging = false;
    bool isHovering = false;
    QPoint pressPoint;
    KSymbolView *iconView;
    QLabel *titleLabel;
    KSymbolView *handleView;

    // Sets isEnabledForAdd, clears the hover, press and drag flags, restyles.
    void setEnabledForAdd(bool enabled);
    void applyStyle();
    void retitle();
    QColor background() const { return m_background; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeParts();
    QColor m_background;
};

class QuessaMouseMacroDragGhostView : public QWidget
{
    Q_OBJECT
public:
    QuessaMouseMacroDragGhostView(QuessaMouseMacroTypeRowView::Kind kind, int width, QWidget *parent = nullptr);
    const QuessaMouseMacroTypeRowView::Kind kind;

protected:
    void paintEvent(QPaintEvent *event) override;
};
