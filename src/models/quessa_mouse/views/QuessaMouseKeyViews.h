#pragma once

// The QuessaMouse mapping page's key pickers: the plain key button, the key
// cell with an icon chip and a name, and the modifier picker with its
// result row. The page sets the three flags (assigned, chosen for the
// combination, unavailable for a combination), calls refreshAppearance(),
// and connects clicked(); the modifier picker reports a one-byte mask
// (Ctrl 01, Shift 02, Alt 04, Win 08).

#include <QAbstractButton>
#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class KImageView;
class KSymbolView;

// Shared state of the two key widgets.
struct QuessaMouseKeyFlags {
    quint8 keyCode = 0;
    QString keyLabel;
    bool isAssigned = false;
    bool isComboSelected = false;
    bool isComboDisabled = false;
};

// A key as a rounded button with its name (11 pt). The combination look
// wins over the assigned look; unavailable dims it to 0.35 and it takes no
// clicks.
class QuessaMouseKeyButton : public QAbstractButton, public QuessaMouseKeyFlags
{
    Q_OBJECT
public:
    QuessaMouseKeyButton(const QString &label, quint8 keyCode, QWidget *parent = nullptr);
    void refreshAppearance();

    QColor background() const { return m_background; }
    QColor border() const { return m_border; }
    qreal borderWidth() const { return m_borderWidth; }
    qreal opacity() const { return m_opacity; }

    QSize sizeHint() const override { return {64, 32}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_background;
    QColor m_border;
    qreal m_borderWidth = 0;
    qreal m_opacity = 1;
};

// A key as a 32 × 31 icon chip with its name under it (9 pt). A missing
// icon shows "MouseButtonID_middle".
class QuessaMouseKeyChipCell : public QAbstractButton, public QuessaMouseKeyFlags
{
    Q_OBJECT
public:
    QuessaMouseKeyChipCell(const QString &label, quint8 keyCode, const std::optional<QString> &iconName = std::nullopt,
                           QWidget *parent = nullptr);
    void refreshAppearance();

    QColor chipBackground() const { return m_chipBackground; }
    QColor chipBorder() const { return m_chipBorder; }
    QColor iconTint() const { return m_iconTint; }
    qreal opacity() const { return m_opacity; }
    QString iconName() const { return m_iconName; }

    QWidget *chip;
    KSymbolView *iconView;
    QLabel *nameLabel;

    QSize sizeHint() const override { return {56, 54}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QString m_iconName;
    QColor m_chipBackground;
    QColor m_chipBorder;
    QColor m_iconTint;
    qreal m_opacity = 1;
};

// The modifier chips Alt, Shift, Ctrl, Win and, under them, the result row
// with the combination's main key. A chip press flips its bit and reports
// the new mask.
class QuessaMouseComboKeyView : public QWidget
{
    Q_OBJECT
public:
    struct Modifier {
        const char *title;
        quint8 mask;
    };
    static constexpr Modifier modifiers[] = {{"Alt", 0x04}, {"Shift", 0x02}, {"Ctrl", 0x01}, {"Win", 0x08}};

    explicit QuessaMouseComboKeyView(QWidget *parent = nullptr);

    // Restyles the chips from modifierMask (call after setting it).
    void refreshChips();
    void setMainKey(const std::optional<QString> &label, bool visible);
    // The chip's action: flips the bit of chip `tag` and reports.
    void modifierTapped(int tag);
    bool isChipOn(int tag) const;
    int keyChipWidth() const;

    std::function<void(quint8)> onModifiersChanged;
    quint8 modifierMask = 0;
    std::optional<QString> mainKeyLabel;

    QList<QPushButton *> chipButtons;
    QWidget *resultRow;
    KSymbolView *comboIcon;
    QWidget *keyChip;
    QLabel *keyLabel;

    static QFont chipFont();
    QSize sizeHint() const override { return {160, 50}; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutResultRow();
};
