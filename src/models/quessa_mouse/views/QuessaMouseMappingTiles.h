#pragma once

#include "models/mouse/MouseRecords.h"
#include "models/quessa_mouse/views/QuessaMouseMappingKeyView.h"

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

