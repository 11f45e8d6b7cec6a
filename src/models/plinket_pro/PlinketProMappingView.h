#pragma once

#include "models/plinket_pro/PlinketProKeyType.h"

#include "gamepad/views/FunctionTabPage.h"

#include <QList>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

// Runs a tab's write chains one at a time: a chain starts once the one
// before it has called its `finished` (chains sharing a request, such as
// the block flag, would otherwise replace each other's). GUI thread.
class PlinketProWriteQueue
{
public:
    using Job = std::function<void(std::function<void()> finished)>;
    void run(Job job);
    bool isBusy() const { return m_busy; }

private:
    void next();
    QList<Job> m_jobs;
    bool m_busy = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

class KImageView;
class KShowView;
class PlinketProButtonView;
class PlinketProChooseKeyView;
class PlinketProConfigManager;
class PlinketProMacroTransfer;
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
// it are not sent.
//
// Building the tab holds the live-input poll (GamepadManager::
// controlNeedStop). GUI thread.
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
    void setupButtons();
    void writeValue(KeyMap source, quint32 value, std::function<void()> finished);
    void writeMapping(int position, quint32 value, std::function<void()> finished);
    void storeCombo(int slot, KeyMap trigger, const QList<KeyMap> &keys, std::function<void()> finished);
    void failed(const QString &error);
    PlinketProConfigManager &config() const;

    PlinketProConfigManager *m_config;
    PlinketProMacroTransfer *m_macros;
    QPointer<PlinketProChooseKeyView> m_picker;
    PlinketProWriteQueue m_writes;
    // Scrolls the picture when the function page leaves it less height.
    TabScroll *m_scroll;
};
