#pragma once

#include "models/plinket_pro/PlinketProKeyType.h"
#include "models/plinket_pro/PlinketProMacroTransfer.h"

#include "gamepad/views/FunctionTabPage.h"

#include <QList>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class KImageView;
class KShowView;
class PlinketProButtonView;
class PlinketProChooseKeyView;
class PlinketProConfigManager;
class TabScroll;
struct RecordMacroContent;

// The mapping tab of the PlinketPro function page: the controller's picture
// with a marker over every key that has one. A key that is remapped, bound
// to a macro or triggers a combo is lit. Hovering a key shows what it does
// now: "宏功能" and the macro's name, "键位" and the key it sends, or "组合键"
// and the combo's keys. Clicking a key lays the key picker over the page.
//
// The picker's answer is written at once, each step on the previous one's
// answer, and taken into the edited slot at once:
// - a key or stick direction: its value into slot 0's mapping record at
//   156 + 4 x position, then the block flag, the record flag (152) and the
//   save; a key that triggers a combo has that combo cleared first;
// - a combo: written through the combo manager; its trigger key is then
//   taken out of every macro binding (the bind table written when one had
//   it), so a key never fires a combo and a macro at once.
// When a step fails the message is shown and the edited slot gets its
// previous value back (unless it changed again meanwhile); the steps after
// it are not sent. The steps run in the configuration manager's write line,
// one change after another: leaving the tab neither stops nor drops them,
// and a failure that ends after the tab went is told over the page shown.
//
// Building the tab holds the live-input poll (GamepadManager::
// controlNeedStop). GUI thread.
class UnknownValueNote;

class PlinketProMappingView : public FunctionTabPage
{
    Q_OBJECT
public:
    static constexpr QSizeF pictureSize{516, 346.6};
    static constexpr int pictureTop = 24;
    static constexpr QSize tooltipSize{152, 46};

    explicit PlinketProMappingView(PlinketProConfigManager *config = nullptr, QWidget *parent = nullptr);
    ~PlinketProMappingView() override;

    KImageView *controllerImg;
    KShowView *tooltipView;
    QList<PlinketProButtonView *> buttonViews;
    QPointer<PlinketProButtonView> currentTooltipButton;

    // The controller picture for the current platform and edition.
    static QString pictureName();
    // The value a stick direction is mapped with; none for other keys.
    static std::optional<quint32> stickValue(PlinketProKeyType type);

    PlinketProButtonView *button(PlinketProKeyType type) const;
    // The buttons lit now (remapped, macro-bound or a combo trigger).
    QList<PlinketProKeyType> changedKeys() const;
    void refreshButtons();
    void showTooltip(PlinketProButtonView *button, PlinketProKeyType type, bool entered);
    // Lays the key picker over the page; null when the tab has no page.
    PlinketProChooseKeyView *openPicker(PlinketProKeyType type);
    PlinketProChooseKeyView *picker() const;
    // The binding whose keys hold `code`, when the slot's table is valid.
    std::optional<RecordMacroContent> macroBinding(KeyMap code) const;

    // The picker's answers.
    void applyMapping(KeyMap source, KeyMap target, PlinketProKeyType targetType);
    void changeKeyIndex(KeyMap source, KeyMap target);
    void changeStickMapping(KeyMap source, quint32 value);
    void saveCombo(int slot, KeyMap trigger, const QList<KeyMap> &keys);

    void refreshFromModel() override;
    void tabShown() override;
    bool wantsInputPoll() const override { return false; }

signals:
    // A change's write chain ended (empty error: saved).
    void writeEnded(const QString &error);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The steps of a change, run in the manager's write line. They hold no
    // tab: `tab` hears of them while it lives. What the user's step chose
    // on its controller (its platform: `xinput`) travels with them; the
    // card shown when their turn comes may be another controller's.
    // Their stick (the one the turn was asked on) names the slot record
    // they take their values from and put theirs back into
    // (PlinketProConfigData::recordOf): another stick's page may be shown.
    using Tab = QPointer<PlinketProMappingView>;
    using Stick = std::shared_ptr<GamepadDevice>;
    static void writeValue(PlinketProConfigManager *manager, Tab tab, Stick to, KeyMap source, quint32 value,
                           bool xinput, std::function<void()> finished);
    static void writeMapping(PlinketProConfigManager *manager, Tab tab, Stick to, int position, quint32 value,
                             std::function<void()> finished);
    // The combo on `on`'s stick; its trigger then leaves the macro bindings
    // of the slot `on` names.
    static void storeCombo(PlinketProConfigManager *manager, Tab tab, const PlinketProMacroTransfer::Asked &on,
                           int slot, KeyMap trigger, const QList<KeyMap> &keys, bool xinput,
                           std::function<void()> finished);
    // A step failed: told once, over the page shown now (the tab's while it
    // is on screen); the tab, while it lives, shows the edited slot again.
    static void failed(const Tab &tab, const QString &error);
    static void saved(const Tab &tab);
    void setupButtons();
    PlinketProConfigManager &config() const;

    PlinketProConfigManager *m_config;
    QPointer<PlinketProChooseKeyView> m_picker;
    // Scrolls the picture when the function page leaves it less height.
    TabScroll *m_scroll;
    // Says when what the controller holds of a key is not known.
    UnknownValueNote *m_unknownNote;
};
