#pragma once

#include "models/mouse/MouseRecords.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>
#include <QWidget>
#include <functional>

class QPushButton;

// One button tile of the mapping page (42 x 42): the button's picture, a
// lock on the two main buttons (which take no clicks), and beside it the
// value box with what the button is mapped to (text or picture), on the
// side away from the mouse. Selected and modified tiles are outlined.
class QuessaMouseButtonTile : public QWidget
{
    Q_OBJECT
public:
    QuessaMouseButtonTile(quint8 buttonID, const QString &imageName, bool isLocked, bool mappedOnLeft,
                          QWidget *parent = nullptr);
    ~QuessaMouseButtonTile() override;

    quint8 buttonID = 0;
    bool isLockedButton = false;
    bool mappedOnLeft = false;
    QString displayName;
    QString mappedValue;
    QString mappedIcon; // a picture name; empty: none
    bool isModified = false;
    bool isSelected = false;
    bool isHovered = false;
    std::function<void()> clickHandler;
    std::function<void(bool)> onHoverChanged;

    void updateMappedDisplay();
    void applyStyle();
    QWidget *valueBox() const { return m_valueBox; }
    QLabel *mappedLabel() const { return m_mappedLabel; }
    QString imageName() const { return m_image; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void placeValueBox();
    QString m_image;
    QPointer<QWidget> m_valueBox;
    QLabel *m_mappedLabel = nullptr;
    QLabel *m_iconInValue = nullptr;
    QPointer<QLabel> m_arrow;
};

// The dashed lead line from a point on the mouse picture to a tile, over
// the whole container; it takes no clicks.
class QuessaMouseLeadLine : public QWidget
{
    Q_OBJECT
public:
    explicit QuessaMouseLeadLine(QWidget *parent = nullptr);
    QPointF kstart;
    QPointF kcenter;
    bool isHighlighted = false;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The five tiles and lead lines around the mouse picture, placed for the
// hand (the two main buttons swap sides); a rebuild keeps what the three
// remappable tiles showed.
class QuessaMouseKeyLayoutManager
{
public:
    QList<QuessaMouseButtonTile *> mouseKeyViews;
    QList<QuessaMouseLeadLine *> mouseLineViews;
    QPointer<QWidget> keyImg;
    HandMode handMode = HandMode::rightHand;
    bool isLinesVisible = true;

    using Owner = std::function<void(QuessaMouseButtonTile *tile, int what, bool hovering)>;
    // `owner` hears a tile's click (what 0) and hover (what 1).
    void rebuildKeys(QWidget *container, QWidget *keyImage, HandMode hand, Owner owner);
    void placeTiles();
    void updateLines();
    void applyLineVisibility();
    void deselectAll();
    QuessaMouseLeadLine *lineView(const QuessaMouseButtonTile *tile) const;
    void clearMappedValues();
    QuessaMouseButtonTile *tileOf(quint8 buttonID) const;
};

// A key of the mapping page's grid: a key button (36 x 30) or a chip with a
// picture over its name (32 x 51).
class QuessaMouseGridKey : public QAbstractButton
{
    Q_OBJECT
public:
    QuessaMouseGridKey(const QString &label, quint8 code, bool chip, const QString &iconName, QWidget *parent = nullptr);
    QString keyLabel;
    quint8 keyCode = 0;
    bool isChip = false;
    QString iconName;
    bool isAssigned = false;
    bool isComboSelected = false;
    bool isComboDisabled = false;
    void applyState();

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The combination editor: Alt, Shift, Ctrl and Win chips (masks 04, 02,
// 01, 08) and the result row with the main key.
class QuessaMouseComboEditor : public QWidget
{
    Q_OBJECT
public:
    explicit QuessaMouseComboEditor(QWidget *parent = nullptr);
    quint8 modifierMask = 0;
    std::function<void(quint8)> onModifiersChanged;
    void refresh();
    void setMainKey(const std::optional<QString> &label, bool showResult);
    QList<QPushButton *> chips;
    QLabel *resultLabel;
};
