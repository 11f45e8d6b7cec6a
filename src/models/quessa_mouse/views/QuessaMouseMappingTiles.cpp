/*
 * Builds the ring of button tiles around the mouse picture and the leader line that belongs to
 * each. rebuildKeys() replaces both sets, carries over what the remappable tiles showed, then runs
 * placeTiles() and updateLines() to fit them to the picture's geometry and the hand. The tile list
 * and the line list run in parallel: index i in both is layout position i, and the other methods
 * rely on that pairing. The picture must be laid out before tiles and lines can be placed
 * usefully.
 */
#include "models/quessa_mouse/views/QuessaMouseMappingTiles.h"

#include "models/quessa_mouse/QuessaMouseDataManager.h"
#include "models/quessa_mouse/QuessaMouseKeyCatalogue.h"
#include "models/quessa_mouse/views/QuessaMousePageLook.h"

#include "kit/ColorUtils.h"
#include "kit/KImageView.h"
#include "platform/Localizer.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QSvgRenderer>

#include <cmath>


// --- Layout manager -----------------------------------------------------------------------

void QuessaMouseKeyLayoutManager::rebuildKeys(QWidget *container, QWidget *keyImage, HandMode hand, Owner owner)
{
    struct Kept {
        QString value;
        QPixmap icon;
        bool modified = false;
    };
    // Keyed by button and not by position, and filled before the old tiles are deleted, since
    // their text, picture and modified mark go with them.
    QHash<quint8, Kept> kept;
    for (QuessaMouseMappingKeyView *t : std::as_const(mouseKeyViews))
        kept.insert(quint8(t->buttonID), {t->mappedValue, t->mappedIcon, t->isModified});
    // Deleting a child takes it out of the container's list (and may take
    // others with it): walk guarded copies.
    QList<QPointer<QObject>> children;
    for (QObject *child : container->children())
        children << child;
    for (const QPointer<QObject> &child : std::as_const(children)) {
        if (auto *t = qobject_cast<QuessaMouseMappingKeyView *>(child.data()))
            delete t;
        else if (auto *l = qobject_cast<QuessaMouseLineView *>(child.data()))
            delete l;
    }
    mouseKeyViews.clear();
    mouseLineViews.clear();
    // Held through a QPointer, so placeTiles() and updateLines() find null and do nothing once the
    // picture is deleted.
    keyImg = keyImage;
    handMode = hand;
    using namespace QuessaMouseKeyLayout;
    for (int pos = 0; pos < positionCount; ++pos) {
        // The value box goes on the side away from the mouse: a tile on the right passes false for
        // mappedOnLeft, one on the left passes true.
        const bool right = isRightSide(pos, hand);
        auto *tile = new QuessaMouseMappingKeyView(MouseButtonID(buttonAt(pos)), iconAt(pos), isLocked(pos), !right, container);
        tile->setFixedSize(tileSize, tileSize);
        tile->displayName = L(titleKeyAt(pos));
        tile->setObjectName(QStringLiteral("tile-%1").arg(buttonAt(pos)));
        tile->show();
        mouseKeyViews << tile;
        auto *line = new QuessaMouseLineView(container);
        line->setGeometry(container->rect());
        line->show();
        mouseLineViews << line;
        if (!isLocked(pos)) {
            // A button with no entry, as on the first build, gets a default Kept: no text, a null
            // picture and not modified.
            const Kept k = kept.value(quint8(tile->buttonID));
            if (!k.value.isEmpty())
                tile->mappedValue = k.value;
            tile->mappedIcon = k.icon;
            tile->isModified = k.modified;
            tile->updateMappedDisplay();
        }
        // Without an owner both handlers stay empty. The lambdas may hold the bare tile pointer
        // because they are stored in that same tile.
        if (owner) {
            tile->clickHandler = [owner, tile] { owner(tile, 0, false); };
            tile->onHoverChanged = [owner, tile](bool on) { owner(tile, 1, on); };
        }
    }
    placeTiles();
    updateLines();
}

void QuessaMouseKeyLayoutManager::placeTiles()
{
    if (!keyImg)
        return;
    const QRectF picture = keyImg->geometry();
    for (int i = 0; i < mouseKeyViews.size(); ++i) {
        mouseKeyViews.at(i)->move(QuessaMouseKeyLayout::tileRect(i, handMode, picture).topLeft().toPoint());
    }
}

void QuessaMouseKeyLayoutManager::updateLines()
{
    if (!keyImg || keyImg->width() <= 0)
        return;
    if (!isLinesVisible)
        return applyLineVisibility();
    const QRectF picture = keyImg->geometry();
    for (int i = 0; i < QuessaMouseKeyLayout::positionCount && i < mouseLineViews.size(); ++i) {
        QuessaMouseLineView *line = mouseLineViews.at(i);
        // The lead points come from the picture's geometry, which is in its parent's coordinates.
        // Filling the container makes the line's own coordinates agree with them, so this is
        // repeated on every update in case the container was resized.
        if (QWidget *c = line->parentWidget())
            line->setGeometry(c->rect());
        const auto lead = QuessaMouseKeyLayout::leadLine(i, handMode, picture);
        line->setVisible(bool(lead));
        // kend is left at its default (0, 0), whose x of 0 makes this a two-point line ending at
        // kcenter.
        if (lead) {
            line->kstart = lead->start;
            line->kcenter = lead->center;
        }
        line->update();
    }
}

void QuessaMouseKeyLayoutManager::applyLineVisibility()
{
    // Position 4 stays without a line even while lines are switched on.
    for (int i = 0; i < QuessaMouseKeyLayout::positionCount && i < mouseLineViews.size(); ++i)
        mouseLineViews.at(i)->setVisible(i != 4 && isLinesVisible);
}

void QuessaMouseKeyLayoutManager::deselectAll()
{
    for (int i = 0; i < std::min(mouseKeyViews.size(), mouseLineViews.size()); ++i) {
        mouseKeyViews.at(i)->isSelected = false;
        mouseKeyViews.at(i)->applyStateStyle();
        mouseLineViews.at(i)->isHighlighted = false;
        mouseLineViews.at(i)->update();
    }
}

QuessaMouseLineView *QuessaMouseKeyLayoutManager::lineView(const QuessaMouseMappingKeyView *tile) const
{
    // The const_cast serves just the search, as the list holds non-const pointers. A tile that is
    // not in the list gives -1 and so a null line.
    const qsizetype i = mouseKeyViews.indexOf(const_cast<QuessaMouseMappingKeyView *>(tile));
    return i >= 0 && i < mouseLineViews.size() ? mouseLineViews.at(i) : nullptr;
}

void QuessaMouseKeyLayoutManager::clearMappedValues()
{
    for (QuessaMouseMappingKeyView *t : std::as_const(mouseKeyViews)) {
        t->mappedValue.clear();
        t->updateMappedDisplay();
    }
}

QuessaMouseMappingKeyView *QuessaMouseKeyLayoutManager::tileOf(quint8 buttonID) const
{
    for (QuessaMouseMappingKeyView *t : mouseKeyViews)
        if (quint8(t->buttonID) == buttonID)
            return t;
    return nullptr;
}

