#pragma once

#include "models/mouse/MouseRecords.h"
#include "models/quessa_mouse/views/QuessaMouseMappingKeyView.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>
#include <QWidget>
#include <functional>

class QPushButton;

// The five tiles and lead lines around the mouse picture, placed for the
// hand (the two main buttons swap sides); a rebuild keeps what the three
// remappable tiles showed.
class QuessaMouseKeyLayoutManager
{
public:
    QList<QuessaMouseMappingKeyView *> mouseKeyViews;
    QList<QuessaMouseLineView *> mouseLineViews;
    QPointer<QWidget> keyImg;
    HandMode handMode = HandMode::rightHand;
    bool isLinesVisible = true;

    using Owner = std::function<void(QuessaMouseMappingKeyView *tile, int what, bool hovering)>;
    // `owner` hears a tile's click (what 0) and hover (what 1).
    void rebuildKeys(QWidget *container, QWidget *keyImage, HandMode hand, Owner owner);
    void placeTiles();
    void updateLines();
    void applyLineVisibility();
    void deselectAll();
    QuessaMouseLineView *lineView(const QuessaMouseMappingKeyView *tile) const;
    void clearMappedValues();
    QuessaMouseMappingKeyView *tileOf(quint8 buttonID) const;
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
