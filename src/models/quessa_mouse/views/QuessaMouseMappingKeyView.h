#pragma once

// The QuessaMouse mapping page's pieces: one physical mouse button as a
// rounded key with its picture (a lock mark when it cannot be reassigned)
// and, beside it, a value box with what it is mapped to; and the dashed
// leader line joining a key to its place on the mouse picture. The page
// sets the key's fields, then calls applyStateStyle() or
// updateMappedDisplay(); it places the key, the value box follows it (the
// box and its arrow lie outside the key, so they are the key's siblings).

#include <QtGlobal>

// The mouse's button codes (QuessaMouseDataManager.h).
enum class MouseButtonID : quint8;

#include <QPixmap>
#include <QPointF>
#include <QPointer>
#include <QWidget>
#include <functional>

class QLabel;
class KImageView;
class KSymbolView;
class QuessaMousePanelView;

class QuessaMouseMappingKeyView : public QWidget
{
    Q_OBJECT
public:
    QuessaMouseMappingKeyView(MouseButtonID buttonID, const QString &iconName, bool isLocked, bool mappedOnLeft,
                              QWidget *parent = nullptr);
    ~QuessaMouseMappingKeyView() override;

    // Colours by state: selected, else modified, else plain.
    void applyStateStyle();
    // Restyles, then shows or hides the value box: an icon wins over the
    // text; the box is 31 wide with an icon, else the text's width + 16 (at
    // least 31); cleared, it hides and keeps its width.
    void updateMappedDisplay();

    QColor background() const { return m_background; }
    QColor border() const { return m_border; }
    qreal borderWidth() const { return m_borderWidth; }
    qreal opacity() const { return isLockedButton ? 0.45 : 1.0; }
    int mappedWidth() const { return m_mappedWidth; }

    KImageView *iconView;
    KSymbolView *lockBadge = nullptr;
    QuessaMousePanelView *valueBox;
    QLabel *mappedLabel;
    KImageView *iconInValue;
    QLabel *leftArrow;
    QLabel *rightArrow;

    bool isSelected = false;
    const MouseButtonID buttonID;
    const bool isLockedButton;
    std::function<void()> clickHandler;
    QString displayName;
    std::function<void(bool)> onHoverChanged;
    QString mappedValue;
    QPixmap mappedIcon;
    bool isModified = false;
    const bool mappedOnLeft;

    static constexpr int boxHeight = 31;
    static constexpr int boxGap = 18;
    static constexpr int arrowGap = 4;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool event(QEvent *event) override;

private:
    void notifyHover(bool inside);
    // The box and its arrow, beside the key in the key's parent.
    void placeOutside();
    bool hasValue() const { return !mappedValue.isEmpty() || !mappedIcon.isNull(); }

    QColor m_background;
    QColor m_border;
    qreal m_borderWidth = 1;
    int m_mappedWidth = 28;
};

// The dashed leader line (3 on, 3 off) from kstart over kcenter to kend,
// with 5-pt dots at its ends; a kend whose x is 0 or less makes it a
// two-point line ending at kcenter. It never takes a click.
class QuessaMouseLineView : public QWidget
{
    Q_OBJECT
public:
    explicit QuessaMouseLineView(QWidget *parent = nullptr);

    QPointF kstart;
    QPointF kcenter;
    QPointF kend;
    bool isHighlighted = false;

    // The points the line passes through, in order.
    QList<QPointF> pathPoints() const;
    // The centres of the two dots.
    QList<QPointF> dotCentres() const;
    QColor lineColor() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};
