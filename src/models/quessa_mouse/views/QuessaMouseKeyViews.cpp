/*
 * Keeps plain flags and a modifier mask apart from what is painted. In the two key widgets,
 * refreshAppearance() turns the flags into cached colours and opacity and asks for a repaint;
 * paintEvent() reads those cached values, so a changed flag stays unseen until refreshAppearance()
 * runs. The combination view keeps its state in modifierMask: a chip click flips a bit, restyles
 * the chips and then reports the mask. Its result row is sized from measured text, and again
 * whenever the view is resized.
 */
#include "models/quessa_mouse/views/QuessaMouseKeyViews.h"

#include "models/quessa_mouse/views/QuessaMouseKit.h"
#include "models/quessa_mouse/views/QuessaMousePanelView.h"

#include "kit/ColorUtils.h"
#include "kit/KImageView.h"
#include "kit/KSymbolView.h"
#include "platform/Localizer.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <algorithm>
#include <cmath>

namespace {

QColor hex(const char *text) { return colorFromHexString(QString::fromLatin1(text)); }

// Changes the painter's pen and brush without restoring them, so callers draw it last.
void paintKeyFocus(QPainter &p, const QWidget *w, qreal radius)
{
    if (!w->hasFocus())
        return;
    p.setPen(QPen(hex("#2FA8C8"), 1, Qt::DotLine));
    // The caller's brush still holds the background colour; without this the focus outline would
    // be filled and cover the label.
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(w->rect()).adjusted(1.5, 1.5, -1.5, -1.5), radius, radius);
}

} // namespace

QuessaMouseKeyButton::QuessaMouseKeyButton(const QString &label, quint8 code, QWidget *parent)
    : QAbstractButton(parent)
{
    keyCode = code;
    // The untranslated label is kept; the text and accessible name take the result of L().
    keyLabel = label;
    setText(L(label));
    setAccessibleName(text());
    QFont f = font();
    f.setPixelSize(11);
    setFont(f);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // Same colour refreshAppearance() gives an unassigned key, so a paint before the first refresh
    // already looks right.
    m_background = hex("#292929");
}

void QuessaMouseKeyButton::refreshAppearance()
{
    // A disabled QAbstractButton emits no clicked(), from mouse or keyboard, so the page needs no
    // check of its own.
    setEnabled(!isComboDisabled);
    m_opacity = isComboDisabled ? 0.35 : 1.0;
    // Tested before isAssigned, so a key with both flags gets the blue 1.5 border.
    if (isComboSelected) {
        m_background = hex("#16262B");
        m_border = hex("#2FA8C8");
        m_borderWidth = 1.5;
    } else {
        m_background = isAssigned ? hex("#2E2E2E") : hex("#292929");
        m_border = hex("#363636");
        m_borderWidth = isAssigned ? 1 : 0;
    }
    update();
}

void QuessaMouseKeyButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(m_opacity);
    // A pen is centred on its path, so the shape moves in by half the pen. At width 1.5 the inset
    // is 0.75 and the stroke ends on the widget's edge; at 0 the fill reaches the edge.
    const qreal in = m_borderWidth / 2;
    p.setPen(m_borderWidth > 0 ? QPen(m_border, m_borderWidth) : QPen(Qt::NoPen));
    p.setBrush(m_background);
    p.drawRoundedRect(QRectF(rect()).adjusted(in, in, -in, -in), 8, 8);
    // The pen may be NoPen here, and drawText would then draw nothing.
    p.setPen(hex("#D2D2D2"));
    p.drawText(rect(), Qt::AlignCenter, text());
    paintKeyFocus(p, this, 8);
}

QuessaMouseKeyChipCell::QuessaMouseKeyChipCell(const QString &label, quint8 code, const std::optional<QString> &icon,
                                               QWidget *parent)
    : QAbstractButton(parent)
{
    keyCode = code;
    keyLabel = label;
    setAccessibleName(L(label));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // Holds the icon and gives the chip's position; the cell paints the rounded background itself,
    // beneath this child.
    chip = new QWidget(this);
    // Covers the icon inside as well, so presses on the chip reach the cell.
    chip->setAttribute(Qt::WA_TransparentForMouseEvents);
    chip->setFixedSize(32, 31);
    // No value, an empty name and a name without a picture path all take the fallback. The order
    // matters: the optional is read after it is known to hold a value.
    m_iconName = icon && !icon->isEmpty() && !kitImagePath(*icon).isEmpty() ? *icon : QStringLiteral("MouseButtonID_middle");
    iconView = new KSymbolView(m_iconName, hex("#BDBDBD"), chip);
    iconView->setGeometry(6, 5, 20, 20);
    nameLabel = makeQuessaMouseLabel(L(label), 9, QStringLiteral("#DF41A1"), QFont::Medium, this);
    nameLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Has to come last, since it uses iconView and nameLabel.
    refreshAppearance();
}

void QuessaMouseKeyChipCell::refreshAppearance()
{
    if (isComboSelected) {
        m_iconTint = hex("#E6E6E6");
        m_chipBackground = hex("#16262B");
        m_chipBorder = hex("#2FA8C8");
    } else {
        m_iconTint = isAssigned ? hex("#E6E6E6") : hex("#BDBDBD");
        m_chipBackground = isAssigned ? hex("#2E2E2E") : hex("#292929");
        m_chipBorder = isAssigned ? hex("#363636") : hex("#333333");
    }
    // The icon draws itself, so the new tint must be handed over; update() on the cell alone would
    // not change it.
    iconView->setTintColor(m_iconTint);
    setEnabled(!isComboDisabled);
    m_opacity = isComboDisabled ? 0.35 : 1.0;
    // The children are dimmed with the cell.
    iconView->setVisible(true);
    nameLabel->setEnabled(!isComboDisabled);
    update();
}

void QuessaMouseKeyChipCell::resizeEvent(QResizeEvent *event)
{
    // At the hinted 56 × 54 the chip sits at x = 12 and the name gets the 14 pixels below y = 40.
    // A cell lower than 40 gives the name height 0, not a negative one.
    chip->move((width() - chip->width()) / 2, 0);
    nameLabel->setGeometry(0, 40, width(), std::max(0, height() - 40));
    QAbstractButton::resizeEvent(event);
}

void QuessaMouseKeyChipCell::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(m_opacity);
    p.setPen(QPen(m_chipBorder, 1));
    p.setBrush(m_chipBackground);
    // The chip is a direct child, so its geometry is already in the cell's coordinates.
    p.drawRoundedRect(QRectF(chip->geometry()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    paintKeyFocus(p, this, 8);
}

// Built once, at the first call. Measuring and drawing share this font, so the computed chip
// widths fit the text.
QFont QuessaMouseComboKeyView::chipFont()
{
    static const QFont font = [] {
        QFont f;
        f.setPixelSize(9);
        f.setWeight(QFont::Medium);
        return f;
    }();
    return font;
}

QuessaMouseComboKeyView::QuessaMouseComboKeyView(QWidget *parent) : QWidget(parent)
{
    const QFontMetricsF fm(chipFont());
    int x = 5;
    // The index is also the position in chipButtons, so buttons must be appended in the order of
    // modifiers.
    for (int tag = 0; tag < int(std::size(modifiers)); ++tag) {
        const QString title = QString::fromLatin1(modifiers[tag].title);
        auto *chipButton = new QPushButton(title, this);
        chipButton->setFont(chipFont());
        chipButton->setAccessibleName(title);
        // The on state lives in modifierMask, so a click must not toggle the button by itself.
        chipButton->setCheckable(false);
        // A title 14.2 wide gives 15 + 10 = 25, and the next chip starts 28 further on; a title 9
        // wide gives 19 and is raised to 22.
        const int w = std::max(int(std::ceil(fm.horizontalAdvance(title))) + 10, 22);
        chipButton->setGeometry(x, 5, w, 17);
        x += w + 3;
        connect(chipButton, &QPushButton::clicked, this, [this, tag] { modifierTapped(tag); });
        chipButtons.append(chipButton);
    }
    refreshChips();

    resultRow = new QWidget(this);
    // An explicit hide keeps the row hidden when the view is shown, until setMainKey() makes it
    // visible.
    resultRow->hide();
    comboIcon = new KSymbolView(QStringLiteral("keyboard"), hex("#3FA9C4"), resultRow);
    comboIcon->setGeometry(0, 3, 13, 13);
    keyChip = new QuessaMousePanelView(QStringLiteral("#24373C"), {}, 6, resultRow);
    keyChip->setGeometry(17, 1, 20, 17);
    keyLabel = new QLabel(keyChip);
    keyLabel->setTextFormat(Qt::PlainText);
    keyLabel->setFont(chipFont());
    keyLabel->setAlignment(Qt::AlignCenter);
    setQuessaMouseLabelColor(keyLabel, QStringLiteral("#3FA9C4"));
    keyLabel->setGeometry(keyChip->rect());
    resultRow->setGeometry(5, 27, 17 + 20, 19);
}

void QuessaMouseComboKeyView::refreshChips()
{
    for (int tag = 0; tag < chipButtons.size(); ++tag) {
        const bool on = isChipOn(tag);
        chipButtons[tag]->setProperty("quessaChipOn", on);
        chipButtons[tag]->setStyleSheet(
            on ? QStringLiteral("QPushButton{color:#3FA9C4;background:#24373C;border:1px solid #3FA9C4;border-radius:6px;padding:0;}"
                                "QPushButton:focus{border-color:#FFFFFF;}")
               : QStringLiteral("QPushButton{color:#848484;background:#1A1A1A;border:1px solid #2E2E2E;border-radius:6px;padding:0;}"
                                "QPushButton:focus{border-color:#2FA8C8;}"));
    }
}

bool QuessaMouseComboKeyView::isChipOn(int tag) const
{
    // The range tests come first, so a bad index never reaches the array.
    return tag >= 0 && tag < int(std::size(modifiers)) && (modifierMask & modifiers[tag].mask) != 0;
}

void QuessaMouseComboKeyView::modifierTapped(int tag)
{
    if (tag < 0 || tag >= int(std::size(modifiers)))
        return;
    // With Ctrl on (0x01), a tap on Shift gives 0x03 and a second tap gives 0x01 again. Chips are
    // restyled before the callback, which therefore finds mask and look in step.
    modifierMask ^= modifiers[tag].mask;
    refreshChips();
    if (onModifiersChanged)
        onModifiersChanged(modifierMask);
}

// Visibility does not depend on the label: with no label and `visible` true, the row shows an
// empty chip of the minimum width 20. Text 17.3 wide gives 18 + 12 = 30.
void QuessaMouseComboKeyView::setMainKey(const std::optional<QString> &label, bool visible)
{
    mainKeyLabel = label;
    const QString shown = label ? L(*label) : QString();
    keyLabel->setText(shown);
    resultRow->setVisible(visible);
    const int w = std::max(int(std::ceil(QFontMetricsF(chipFont()).horizontalAdvance(shown))) + 12, 20);
    keyChip->resize(w, 17);
    keyLabel->setGeometry(keyChip->rect());
    layoutResultRow();
}

void QuessaMouseComboKeyView::layoutResultRow()
{
    // The row ends with the chip, at most 5 inside the view's right edge.
    const int wanted = 17 + keyChip->width();
    // In a view 50 wide, a 30 wide chip wants 47 but the row gets 40, which clips the chip's right
    // end. At a width of 10 or less the subtraction would leave nothing, so the wanted width
    // stays.
    resultRow->resize(width() > 10 ? std::min(wanted, width() - 10) : wanted, 19);
}

void QuessaMouseComboKeyView::resizeEvent(QResizeEvent *event)
{
    // Just the result row follows the view's width; the modifier chips keep the places set in the
    // constructor.
    layoutResultRow();
    QWidget::resizeEvent(event);
}

int QuessaMouseComboKeyView::keyChipWidth() const { return keyChip->width(); }
