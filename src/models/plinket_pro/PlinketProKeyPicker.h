#pragma once

#include "models/plinket_pro/PlinketProKeyType.h"

#include "kit/OverlayView.h"
#include "kit/SwitchView.h"
#include "platform/Scheduler.h"

#include <QHash>
#include <QList>

#include <functional>
#include <optional>

class KBackTextImgButton;
class KTitleBackGroundButton;
class PlinketProCustomImageView;
class QLabel;

// The combo switch of the key picker: while `canToggle` is false a click
// leaves it as it is and calls onBlockedClick instead; entering and leaving
// it are reported. Space and Enter click it.
class PlinketProComboSwitch : public SwitchView
{
    Q_OBJECT
public:
    using SwitchView::SwitchView;

    bool canToggle = true;
    std::function<void()> onMouseEntered;
    std::function<void()> onMouseExited;
    std::function<void()> onBlockedClick;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
};

// The picker laid over the PlinketPro function page when one of the
// controller's buttons (`keyType`) is clicked on the mapping tab. The user
// picks what the button sends: one key or stick direction (single mode),
// or, with the combo switch on, up to six keys pressed together (combo
// mode; the controller keeps five combos). It reads the edited slot and
// writes nothing: confirm hands the choice to mappingHandle or comboHandle
// and closes; cancel, back and Esc close without a call.
//
// The keys: 27 (X-input: 26, no screenshot key) in rows of 8 from 200
// points down, 70 apart, 50 x 50 (the screenshot key 100 wide), 20 apart,
// centred. In combo mode the D-pad, screenshot, turbo and "no key" tiles
// are dimmed and do nothing. The key the button sends now is highlighted
// (none when it sends a stick direction), the button's own default
// assignment carries the white dot. A key that triggers a combo opens in
// combo mode with its keys; with all five combos taken by other keys the
// switch stays off and "最多支持设置5个组合键" shows for a second; a
// seventh key is refused with "最多选择%@个键" (6). GUI thread.
class PlinketProChooseKeyView : public OverlayView
{
    Q_OBJECT
public:
    static constexpr int comboSlotCount = 5;
    static constexpr int maxComboKeys = 6;
    static constexpr int toastMs = 1000;

    // Placed over `parent`, covering it.
    PlinketProChooseKeyView(PlinketProKeyType keyType, QWidget *parent);

    // (edited key's code, chosen code, chosen key): one key or direction.
    std::function<void(KeyMap, KeyMap, PlinketProKeyType)> mappingHandle;
    // (combo slot, edited key's code, keys in click order; empty: clear).
    std::function<void(int, KeyMap, const QList<KeyMap> &)> comboHandle;

    const PlinketProKeyType keyType;
    std::optional<int> selectedComboSlot;
    bool comboModeEnabled = false;
    QList<KeyMap> selectedComboKeys;
    QList<KeyMap> rememberedComboKeys;
    bool shouldDisableComboOnConfirm = false;
    std::optional<KeyMap> pendingMappedKey;
    std::optional<PlinketProKeyType> pendingMappedType;

    KBackTextImgButton *backBtn;
    QWidget *comboBarView;
    QLabel *comboTitleLabel;
    PlinketProComboSwitch *comboSwitch;
    QWidget *comboToastView;
    QLabel *comboToastLabel;
    QLabel *tipLabel;
    KTitleBackGroundButton *cancelBtn;
    KTitleBackGroundButton *confirmBtn;
    QList<PlinketProCustomImageView *> keyViews;
    QHash<PlinketProCustomImageView *, QWidget *> dotViews;

    // The keys offered, in grid order, for the current platform.
    static QList<PlinketProKeyType> pickerKeyTypes();
    // Where key `index` of `keys` lies in a picker `width` wide.
    static QRect keyRect(const QList<PlinketProKeyType> &keys, int index, int width);
    // The code a key stands for on the current platform.
    static KeyMap codeOf(PlinketProKeyType type);

    PlinketProCustomImageView *keyView(PlinketProKeyType type) const;
    // A key view's opacity (1 or 0.35).
    static double alphaOf(const PlinketProCustomImageView *view);

    // What the edited button sends now, as a key the picker offers.
    std::optional<KeyMap> currentMappedKey() const;
    std::optional<int> comboSlotOfCurrentKey() const;
    std::optional<int> availableComboSlot() const;
    QList<KeyMap> comboKeys(int slot) const;
    // Combos in use (less the edited key's own when it is to be cleared).
    int usedComboSlots() const;
    bool showsDefaultDot(PlinketProKeyType type, KeyMap km) const;

    void keyClicked(PlinketProKeyType type);
    void comboSwitchChanged();
    void confirm();
    void dismiss();
    bool isToastShown() const;

signals:
    void dismissed();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setupComboBar();
    void buildKeyGrid();
    void setupButtons();
    void loadComboState();
    void refreshComboUI();
    void refreshKeyViews();
    void comboSwitchHovered();
    void showComboLimitToast();
    void showComboKeyLimitTip();
    void resetSelection();
    void layoutViews();
    QString tipText() const;

    KeyMap m_code;
    bool m_dismissed = false;
    SchedulerTimer m_toastTimer;
};
