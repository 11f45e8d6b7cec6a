#include "models/quessa_mouse/views/QuessaMouseMappingTiles.h"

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

namespace {

void quessaTilesDrawPicture(QPainter &p, const QString &name, const QRectF &box)
{
    const QString path = kitShownImagePath(name);
    if (path.isEmpty())
        return;
    QSvgRenderer svg(path);
    QSizeF s = svg.defaultSize();
    if (s.isEmpty())
        s = box.size();
    s.scale(box.size(), Qt::KeepAspectRatio);
    svg.render(&p, QRectF(box.center().x() - s.width() / 2, box.center().y() - s.height() / 2, s.width(), s.height()));
}

} // namespace

// --- Tile -------------------------------------------------------------------------------

QuessaMouseButtonTile::QuessaMouseButtonTile(quint8 id, const QString &imageName, bool isLocked, bool onLeft, QWidget *parent)
    : QWidget(parent), buttonID(id), isLockedButton(isLocked), mappedOnLeft(onLeft), m_image(imageName)
{
    setFixedSize(42, 42);
    setFocusPolicy(isLocked ? Qt::NoFocus : Qt::StrongFocus);
    setCursor(isLocked ? Qt::ArrowCursor : Qt::PointingHandCursor);
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("valueBox"));
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(QStringLiteral("QWidget#valueBox { background: #2A2A2A; border-radius: 8px; }"));
    box->setFixedHeight(31);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(8, 0, 8, 0);
    m_mappedLabel = QuessaMousePageLook::label(box, 12, QStringLiteral("#E0E0E0"), true);
    m_mappedLabel->setAlignment(Qt::AlignCenter);
    m_iconInValue = new QLabel(box);
    m_iconInValue->setFixedSize(24, 24);
    row->addWidget(m_mappedLabel);
    row->addWidget(m_iconInValue);
    box->hide();
    m_valueBox = box;
    m_arrow = QuessaMousePageLook::label(parent, 14, QStringLiteral("#2FA8C8"));
    m_arrow->setText(onLeft ? QStringLiteral("‹") : QStringLiteral("›"));
    m_arrow->setFixedSize(8, 16);
    m_arrow->hide();
    applyStyle();
}

QuessaMouseButtonTile::~QuessaMouseButtonTile()
{
    delete m_valueBox.data();
    delete m_arrow.data();
}

void QuessaMouseButtonTile::updateMappedDisplay()
{
    applyStyle();
    const bool shown = !mappedValue.isEmpty() || !mappedIcon.isEmpty();
    m_iconInValue->setVisible(!mappedIcon.isEmpty());
    if (!mappedIcon.isEmpty())
        m_iconInValue->setPixmap(QuessaMousePageLook::tintedIcon(mappedIcon, 24, QColor()));
    m_mappedLabel->setText(mappedValue);
    m_mappedLabel->setVisible(mappedIcon.isEmpty() && !mappedValue.isEmpty());
    const int width = !mappedIcon.isEmpty()
                          ? 31 + 16
                          : std::max(31, int(std::ceil(m_mappedLabel->fontMetrics().horizontalAdvance(mappedValue)))) + 16;
    m_valueBox->setFixedWidth(width);
    m_valueBox->setVisible(shown && isVisible());
    m_arrow->setVisible(shown && isVisible());
    setAccessibleName(displayName + (mappedValue.isEmpty() ? QString() : QStringLiteral(": ") + mappedValue));
    placeValueBox();
}

void QuessaMouseButtonTile::applyStyle() { update(); }

void QuessaMouseButtonTile::placeValueBox()
{
    if (!m_valueBox)
        return;
    const QRect g = geometry();
    const int w = m_valueBox->width();
    const int y = g.center().y() - 31 / 2;
    if (mappedOnLeft) {
        m_valueBox->move(g.left() - 18 - w, y);
        m_arrow->move(g.left() - 4 - m_arrow->width(), g.center().y() - 8);
    } else {
        m_valueBox->move(g.right() + 1 + 18, y);
        m_arrow->move(g.right() + 1 + 4, g.center().y() - 8);
    }
    const bool shown = isVisible() && (!mappedValue.isEmpty() || !mappedIcon.isEmpty());
    m_valueBox->setVisible(shown);
    m_arrow->setVisible(shown);
}

void QuessaMouseButtonTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = colorFromHexString(QStringLiteral("#2A2A2A")), border = colorFromHexString(QStringLiteral("#333333"));
    double width = 1;
    if (isSelected) {
        fill = colorFromHexString(QStringLiteral("#0E2A33"));
        border = colorFromHexString(QStringLiteral("#2FA8C8"));
        width = 2;
    } else if (isModified) {
        fill = colorFromHexString(QStringLiteral("#16262B"));
        border = colorFromHexString(QStringLiteral("#2FA8C8"));
    }
    if (hasFocus())
        border = colorFromHexString(QStringLiteral("#3799B1"));
    p.setOpacity(isLockedButton ? 0.45 : 1.0);
    p.setPen(QPen(border, width));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2), 8, 8);
    quessaTilesDrawPicture(p, m_image, QRectF(7, 7, 28, 28));
    if (isLockedButton) {
        const QPixmap lock = QuessaMousePageLook::tintedIcon(QStringLiteral("quessa_sym_lock_fill"), 11, QColor(0x8A, 0x8A, 0x8A));
        p.drawPixmap(QRectF(5, 5, 9, 11), lock, lock.rect());
    }
}

void QuessaMouseButtonTile::mousePressEvent(QMouseEvent *)
{
    if (!isLockedButton && clickHandler)
        clickHandler();
}

void QuessaMouseButtonTile::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !isLockedButton
        && clickHandler)
        return clickHandler();
    QWidget::keyPressEvent(event);
}

void QuessaMouseButtonTile::enterEvent(QEnterEvent *)
{
    isHovered = true;
    if (onHoverChanged)
        onHoverChanged(true);
}

void QuessaMouseButtonTile::leaveEvent(QEvent *)
{
    isHovered = false;
    if (onHoverChanged)
        onHoverChanged(false);
}

void QuessaMouseButtonTile::moveEvent(QMoveEvent *) { placeValueBox(); }

void QuessaMouseButtonTile::focusInEvent(QFocusEvent *) { update(); }

void QuessaMouseButtonTile::focusOutEvent(QFocusEvent *) { update(); }

// --- Lead line ----------------------------------------------------------------------------

QuessaMouseLeadLine::QuessaMouseLeadLine(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void QuessaMouseLeadLine::paintEvent(QPaintEvent *)
{
    if (kstart.isNull() && kcenter.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor c = colorFromHexString(isHighlighted ? QStringLiteral("#0A9BC1") : QStringLiteral("#4A4A4A"));
    QPen pen(c, 1);
    pen.setDashPattern({3, 3});
    p.setPen(pen);
    p.drawLine(kstart, kcenter);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(kstart, 2.5, 2.5);
    p.drawEllipse(kcenter, 2.5, 2.5);
}

// --- Layout manager -----------------------------------------------------------------------

void QuessaMouseKeyLayoutManager::rebuildKeys(QWidget *container, QWidget *keyImage, HandMode hand, Owner owner)
{
    struct Kept {
        QString value;
        QString icon;
        bool modified = false;
    };
    QHash<quint8, Kept> kept;
    for (QuessaMouseButtonTile *t : std::as_const(mouseKeyViews))
        kept.insert(t->buttonID, {t->mappedValue, t->mappedIcon, t->isModified});
    for (QObject *child : container->children()) {
        if (auto *t = qobject_cast<QuessaMouseButtonTile *>(child))
            delete t;
        else if (auto *l = qobject_cast<QuessaMouseLeadLine *>(child))
            delete l;
    }
    mouseKeyViews.clear();
    mouseLineViews.clear();
    keyImg = keyImage;
    handMode = hand;
    using namespace QuessaMouseKeyLayout;
    for (int pos = 0; pos < positionCount; ++pos) {
        const bool right = isRightSide(pos, hand);
        auto *tile = new QuessaMouseButtonTile(buttonAt(pos), iconAt(pos), isLocked(pos), !right, container);
        tile->displayName = L(titleKeyAt(pos));
        tile->setObjectName(QStringLiteral("tile-%1").arg(buttonAt(pos)));
        tile->show();
        mouseKeyViews << tile;
        auto *line = new QuessaMouseLeadLine(container);
        line->setGeometry(container->rect());
        line->show();
        mouseLineViews << line;
        if (!isLocked(pos)) {
            const Kept k = kept.value(tile->buttonID);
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
        QuessaMouseLeadLine *line = mouseLineViews.at(i);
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
        mouseKeyViews.at(i)->applyStyle();
        mouseLineViews.at(i)->isHighlighted = false;
        mouseLineViews.at(i)->update();
    }
}

QuessaMouseLeadLine *QuessaMouseKeyLayoutManager::lineView(const QuessaMouseButtonTile *tile) const
{
    const qsizetype i = mouseKeyViews.indexOf(const_cast<QuessaMouseButtonTile *>(tile));
    return i >= 0 && i < mouseLineViews.size() ? mouseLineViews.at(i) : nullptr;
}

void QuessaMouseKeyLayoutManager::clearMappedValues()
{
    for (QuessaMouseButtonTile *t : std::as_const(mouseKeyViews)) {
        t->mappedValue.clear();
        t->updateMappedDisplay();
    }
}

QuessaMouseButtonTile *QuessaMouseKeyLayoutManager::tileOf(quint8 buttonID) const
{
    for (QuessaMouseButtonTile *t : mouseKeyViews)
        if (t->buttonID == buttonID)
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
    col->setContentsMargins(8, 0, 8, 0);
    col->setSpacing(6);
    auto *row = new QHBoxLayout;
    row->setSpacing(4);
    static const std::pair<const char *, quint8> mods[] = {{"Alt", 0x04}, {"Shift", 0x02}, {"Ctrl", 0x01}, {"Win", 0x08}};
    for (const auto &[name, bit] : mods) {
        auto *b = QuessaMousePageLook::button(this, QString::fromLatin1(name), 10, QStringLiteral("#CCCCCC"), QStringLiteral("#292929"), 6);
        b->setCheckable(true);
        b->setFixedHeight(22);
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
        QuessaMousePageLook::restyleButton(b, 10, on ? QStringLiteral("#FFFFFF") : QStringLiteral("#CCCCCC"),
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
