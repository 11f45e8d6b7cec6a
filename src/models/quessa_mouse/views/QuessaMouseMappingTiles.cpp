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
    QHash<quint8, Kept> kept;
    for (QuessaMouseMappingKeyView *t : std::as_const(mouseKeyViews))
        kept.insert(quint8(t->buttonID), {t->mappedValue, t->mappedIcon, t->isModified});
    for (QObject *child : container->children()) {
        if (auto *t = qobject_cast<QuessaMouseMappingKeyView *>(child))
            delete t;
        else if (auto *l = qobject_cast<QuessaMouseLineView *>(child))
            delete l;
    }
    mouseKeyViews.clear();
    mouseLineViews.clear();
    keyImg = keyImage;
    handMode = hand;
    using namespace QuessaMouseKeyLayout;
    for (int pos = 0; pos < positionCount; ++pos) {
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
            const Kept k = kept.value(quint8(tile->buttonID));
            if (!k.value.isEmpty())
                tile->mappedValue = k.value;
            tile->mappedIcon = k.icon;
            tile->isModified = k.modified;
            tile->updateMappedDisplay();
        }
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
        if (QWidget *c = line->parentWidget())
            line->setGeometry(c->rect());
        const auto lead = QuessaMouseKeyLayout::leadLine(i, handMode, picture);
        line->setVisible(bool(lead));
        if (lead) {
            line->kstart = lead->start;
            line->kcenter = lead->center;
        }
        line->update();
    }
}

void QuessaMouseKeyLayoutManager::applyLineVisibility()
{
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

// --- Grid key ---------------------------------------------------------------------------------

QuessaMouseGridKey::QuessaMouseGridKey(const QString &label, quint8 code, bool chip, const QString &icon, QWidget *parent)
    : QAbstractButton(parent), keyLabel(label), keyCode(code), isChip(chip), iconName(icon)
{
    setText(label);
    setAccessibleName(label);
    setToolTip(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(chip ? QSize(32, 51) : QSize(36, 30));
}

void QuessaMouseGridKey::applyState()
{
    setEnabled(!isComboDisabled);
    update();
}

void QuessaMouseGridKey::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(isComboDisabled ? 0.35 : 1.0);
    QColor fill = colorFromHexString(isAssigned ? QStringLiteral("#2E2E2E") : QStringLiteral("#292929"));
    QColor border = colorFromHexString(QStringLiteral("#363636"));
    double width = isAssigned ? 1 : 0;
    if (isComboSelected) {
        fill = colorFromHexString(QStringLiteral("#16262B"));
        border = colorFromHexString(QStringLiteral("#2FA8C8"));
        width = 1.5;
    }
    if (hasFocus()) {
        border = colorFromHexString(QStringLiteral("#3799B1"));
        width = std::max(width, 1.0);
    }
    const QRectF square = isChip ? QRectF(0, 0, 32, 32) : QRectF(rect());
    p.setPen(width > 0 ? QPen(border, width) : Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(square.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    QFont f = font();
    if (isChip) {
        const QPixmap icon = QuessaMousePageLook::tintedIcon(iconName.isEmpty() ? QStringLiteral("MouseButtonID_middle") : iconName,
                                                             18, isAssigned ? QColor(0xE0, 0xE0, 0xE0) : QColor(0x9A, 0x9A, 0x9A));
        p.drawPixmap(QRectF(7, 7, 18, 18), icon, icon.rect());
        f.setPixelSize(10);
        p.setFont(f);
        p.setPen(colorFromHexString(QStringLiteral("#BDBDBD")));
        p.drawText(QRectF(-4, 34, 40, 16), Qt::AlignHCenter | Qt::AlignVCenter,
                   QFontMetrics(f).elidedText(keyLabel, Qt::ElideRight, 40));
    } else {
        f.setPixelSize(11);
        p.setFont(f);
        p.setPen(colorFromHexString(QStringLiteral("#D2D2D2")));
        p.drawText(square, Qt::AlignCenter, QFontMetrics(f).elidedText(keyLabel, Qt::ElideRight, 34));
    }
}

// --- Combination editor --------------------------------------------------------------------

QuessaMouseComboEditor::QuessaMouseComboEditor(QWidget *parent) : QWidget(parent)
{
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(4, 0, 4, 0);
    col->setSpacing(6);
    auto *row = new QHBoxLayout;
    row->setSpacing(2);
    static const std::pair<const char *, quint8> mods[] = {{"Alt", 0x04}, {"Shift", 0x02}, {"Ctrl", 0x01}, {"Win", 0x08}};
    for (const auto &[name, bit] : mods) {
        auto *b = QuessaMousePageLook::button(this, QString::fromLatin1(name), 9, QStringLiteral("#CCCCCC"), QStringLiteral("#292929"), 6);
        b->setCheckable(true);
        b->setFixedHeight(22);
        b->setMinimumWidth(28);
        b->setProperty("mask", bit);
        connect(b, &QPushButton::clicked, this, [this, bit = bit] {
            modifierMask ^= bit;
            refresh();
            if (onModifiersChanged)
                onModifiersChanged(modifierMask);
        });
        chips << b;
        row->addWidget(b);
    }
    col->addLayout(row);
    resultLabel = QuessaMousePageLook::label(this, 11, QStringLiteral("#E0E0E0"));
    resultLabel->setAlignment(Qt::AlignCenter);
    col->addWidget(resultLabel);
    refresh();
}

void QuessaMouseComboEditor::refresh()
{
    for (QPushButton *b : std::as_const(chips)) {
        const bool on = modifierMask & b->property("mask").toUInt();
        b->setChecked(on);
        QuessaMousePageLook::restyleButton(b, 9, on ? QStringLiteral("#FFFFFF") : QStringLiteral("#CCCCCC"),
                                           on ? QStringLiteral("#16262B") : QStringLiteral("#292929"), 6,
                                           on ? QStringLiteral("#2FA8C8") : QString(), on ? 1 : 0);
    }
}

void QuessaMouseComboEditor::setMainKey(const std::optional<QString> &label, bool showResult)
{
    QStringList parts;
    static const std::pair<quint8, const char *> order[] = {{0x01, "Ctrl"}, {0x02, "Shift"}, {0x04, "Alt"}, {0x08, "Win"}};
    for (const auto &[bit, name] : order)
        if (modifierMask & bit)
            parts << QString::fromLatin1(name);
    if (label)
        parts << *label;
    resultLabel->setText(parts.join(QStringLiteral(" + ")));
    resultLabel->setVisible(showResult);
}
