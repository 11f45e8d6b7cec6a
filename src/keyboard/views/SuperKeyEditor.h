#pragma once

#include "device/KeyboardMapping.h"
#include "keyboard/KeyboardEnums.h"
#include "macro/KeyConfig.h"

#include <QWidget>

#include <functional>
#include <optional>

class KImageView;
class KLayerView;
class QLabel;

namespace SuperKeyLooks {
// The assigned (or hovered) fill of key buttons: "#80D5FF" at 40 %.
QColor hoverFill();
// A grey 16 pt centred label with the localised text of `key`.
QLabel *makeInfoLabel(const QString &key, QWidget *parent);
} // namespace SuperKeyLooks

// One button of an accessory card, drawn with a dashed grey outline. It is
// filled light blue while it has an assignment (status) or is pressed; the
// pointer over it draws a light-blue outline. It reports the pointer
// entering and leaving and the press.
class CustomQuorl : public QWidget
{
    Q_OBJECT
public:
    explicit CustomQuorl(QWidget *parent = nullptr);

    std::function<void(KeyConfig key, bool entered)> showHandle;
    std::function<void(KeyConfig key)> clickHandle;
    KeyConfig type = KeyConfig::k_None;
    KImageView *picImageView = nullptr;

    bool status() const { return m_status; }
    void setStatus(bool on);
    bool isFilled() const { return m_filled; }
    bool isHovered() const { return m_hovered; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool m_status = false;
    bool m_filled = false;
    bool m_hovered = false;
};

// One accessory place of a keyboard's super keys: the picture of the
// accessory kind on top, below it a dark panel with the accessory's buttons
// at their physical places (assigned buttons filled). With no accessory the
// panel shows the place number. A card whose accessory is not connected is
// half transparent and reports neither hovers nor presses.
class CustomSuperKeyView : public QWidget
{
    Q_OBJECT
public:
    explicit CustomSuperKeyView(QWidget *parent = nullptr);

    CustomQuorl *btn1;
    CustomQuorl *btn2;
    CustomQuorl *btn3;
    CustomQuorl *btn4;
    KImageView *typeImgView;
    QLabel *noInfo;
    KImageView *iconImageView;
    KLayerView *bgView;

    // A button was pressed (its key, the button, the card's record, its
    // index 1-4) or the pointer entered (true) or left it.
    std::function<void(KeyConfig, CustomQuorl *, const QUORL_KEYBOARD_MAPPING_INFO &, int)> clickHandle;
    std::function<void(KeyConfig, CustomQuorl *, const QUORL_KEYBOARD_MAPPING_INFO &, int, bool)> showHandle;

    int status = 0;
    QUORL_KEYBOARD_MAPPING_INFO model;
    SuperKeyType type = SuperKeyType::none;

    // Shows one place: the kind, the accessory record, the place number.
    void configure(SuperKeyType type, const QUORL_KEYBOARD_MAPPING_INFO &record, const QString &info);
    // Re-reads the buttons' assignment states from the record.
    void refreshButtonStates();
    // Button `index` (1-4) shows "btn_status1" below status 1, else
    // "btn_status_set2".
    void setButtonImage(int index, int status);
    CustomQuorl *button(int index) const;
    double cardOpacity() const { return m_opacity; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutButtons();
    void updateTypeImage();
    void showNoAccessory();
    void setCardOpacity(double opacity);
    double m_opacity = 1.0;
};

// The picture name of an accessory kind; nothing for none and hasBond.
std::optional<QString> superKeyTypeImage(SuperKeyType type);
