#pragma once

#include "gamepad/KSaveGamepadData.h"
#include "keyboard/KeyCatalogue.h"
#include "keyboard/KeyLayouts.h"
#include "keyboard/views/KeyAfterSave.h"
#include "keyboard/views/KeyPanelRules.h"
#include "keyboard/views/KeyboardEnableCheck.h"
#include "keyboard/views/KeyboardRequest.h"
#include "macro/MacroDataModel.h"

#include <QPointer>
#include <QWidget>

#include <optional>

#include <functional>

class DeviceHub;
class KSelectButton;
class KTitleButton;
class PavlinKBDevice;
class MacroTableView;
class PopTableView;
class QLabel;
class SegmentedSlider;
class SelectTableView;
class UnknownValueNote;

// The left-hand panel of the Pavlin keyboard function pages. It shows one
// of three panels, chosen by the page's tab: key assignment (key and
// application), the macro list (macro) or the volume level (volume). The
// page sets `functionType` and calls reloadForFunctionType(); the child
// views are made once and reused by every rebuild, and the panel sends
// nothing while it merely repaints.
//
// Key assignment: a key clicked on the keyboard picture (keyClickHandler)
// shows its assignment as a category and a value in two selectors; a new
// choice is saved into the edited profile and, while the profile is the
// keyboard's own (isNeedSync), written to the keyboard under the loading
// overlay. Only the keyboard's acknowledgement changes the key's name on
// the picture; an error reply, the keyboard's removal or silence ends the
// wait, tells the user and leaves profile entry and name as they were.
//
// Macros: the stored macros of the Pavlin keyboard, bound ones first; a
// row's menu binds or unbinds the selected key, renames, copies or deletes.
// The transfers are the macro manager's (KeyboardMacroListManager); key
// reports are off around each one and back on when it ends, whichever way.
// One that fails puts the key's entry of the edited profile back to what
// the keyboard holds, so the picture shows the binding the keyboard kept;
// one left unanswered is settled by what the keyboard holds for the key,
// read back (held: finished, nothing told). When that read goes unanswered
// too, the macro tab says the key's macro is unknown until a read of it
// succeeds, and no macro transfer goes out before one has.
//
// Volume: a five-step slider; a move is stored in the edited profile and,
// while isNeedSync, written to the keyboard's profile at once (a write of
// the hub's); one the keyboard refuses or leaves unanswered puts the slider
// back to the level the keyboard holds and tells the user (on the page
// shown, when the panel went before the answer); a panel built again while
// a level is on its way shows that level.
class KeyboardLeftPanel : public QWidget, public KeyPanelRules::PanelMessages
{
    Q_OBJECT
public:
    static constexpr int keySaveTimeoutMs = 3000;
    static constexpr int macroTransferTimeoutMs = 15000;
    static constexpr int macroStartDelayMs = 100;
    static constexpr int macroMenuRowPitch = 51;
    static constexpr quint32 volumeOffset = 1481;

    explicit KeyboardLeftPanel(DeviceHub *hub = nullptr, QWidget *parent = nullptr);
    ~KeyboardLeftPanel() override;

    FunctionType functionType = FunctionType::key;
    // Runs a macro operation (bind, unbind, delete) once the page knows the
    // macros the keyboard's keys run (set by the page; none: at once). An
    // operation it never runs (that read failed) writes nothing.
    std::function<void(std::function<void()> operation)> afterMacrosKnown;
    // Builds the panel of `functionType`; asks the key picture to redraw
    // and holds the enable check off for a second.
    void reloadForFunctionType();
    // Puts the panel's closures into the program-wide callback slots (done
    // on every rebuild and when the panel is shown).
    void installHandlers();

    QLabel *titleLb;
    KTitleButton *createBtn;
    SegmentedSlider *slider;
    KSelectButton *firstBtn;
    KSelectButton *secondBtn;
    KTitleButton *sureBtn;
    KTitleButton *cancleBtn;
    SelectTableView *selectTb;
    PopTableView *popTb;
    MacroTableView *macroTb;
    // True while selectTb lists categories, false while it lists values.
    bool isSelectOne = true;
    KeyboardEnableCheck *enableCheck;

    // --- Key assignment ---------------------------------------------------
    void showKeyAssignment(KeyConfig key);
    void openCategoryList();
    void openValueList();
    void handleListChoice(int row);
    void saveKeyAssignment();
    void cancelKeyAssignment();
    bool isWaitingForKeySave() const { return m_keySavesOut > 0; }
    // Texts of the two selectors.
    QString firstText() const;
    QString secondText() const;

    // The layout table of the connected keyboard's edition.
    static KeyLayoutTable currentLayoutTable();

    // --- Macros -------------------------------------------------------------
    void handleMacroRowClick(bool mainArea, int row, double scrollOffset);
    void showMacroMenu(int row, double scrollOffset);
    void handleMacroAction(int index, int action);
    // The stored macros of the keyboard in the list's order.
    QList<MacroDataModel> sortedMacros() const;
    bool isMacroTransferRunning() const { return m_macroTransfers > 0; }
    // A macro transfer and the read after it went unanswered: what the
    // keyboard holds for that key is not known (the picture shows what it
    // held before) until a read of it succeeds; the macro tab says so and
    // offers to read it again, and a macro transfer asked for meanwhile
    // reads it first and goes only once that read succeeded.
    bool areMacrosUnknown() const { return m_macroUnknown.has_value(); }

    // --- Volume -------------------------------------------------------------
    // A level reported by the keyboard (shown clamped to 1..5).
    void showVolumeLevel(int level);
    void sliderValueChangeWithSlider(int level);
    static QString volumeFailedText() { return QStringLiteral("键盘未接受此设置，请重试"); }
    // Told when neither the level's write nor the read after it answered.
    static QString volumeUnansweredText()
    {
        return QStringLiteral("键盘无响应，无法确定设置是否生效。读取成功前显示为未知");
    }
    // The level the keyboard holds is not known (its write and the read
    // after it went unanswered) until a read of it succeeds or a write of
    // it is taken; the volume tab says so and offers to read it again.
    bool isVolumeUnknown() const { return m_volumeUnknown; }

    // The delete question over the window; `completion` hears the answer.
    void showDeleteAlert(std::function<void(bool)> completion);

signals:
    // A message was shown to the user (already localised).
    void userTold(const QString &message);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildKeyPanel();
    void buildMacroPanel();
    void buildVolumePanel();
    void layoutPanel();
    void layoutSaveAndCancel();
    void hideAllChildren();
    void setFirstText(const QString &text);
    void setSecondText(const QString &text, bool clickable);
    // What the save being asked for changes on the key picture, and that
    // change made (the keyboard took the save).
    using KeyNameChange = KeyAfterSave::NameChange;
    KeyNameChange keyNameChange() const;
    static void applyKeyNameChange(const KeyNameChange &change);
    // A save of this panel ended (none of its saves out: the overlay goes).
    // A save to `keyboard` ended; its configuration check reads that keyboard.
    void keySaveEnded(bool ok, const KeyboardTarget &keyboard);

    enum class MacroTransferKind { Bind, Unbind, Delete };
    void startMacroTransfer(const MacroDataModel &macro, MacroTransferKind kind);
    void runMacroTransfer(const MacroDataModel &macro, MacroTransferKind kind, int key, const KeyboardTarget &keyboard);
    // The transfer of `macro` for `key` on `keyboard` ended.
    void macroTransferEnded(const MacroDataModel &macro, MacroTransferKind kind, int key, const KeyboardTarget &keyboard,
                            bool ok, const QString &error);
    // What the keyboard holds for the key of the transfer that ended
    // unknown, read again; `known` says whether that read succeeded.
    void readMacrosAgain(const std::function<void(bool known)> &ended);
    void setMacrosUnknown(bool unknown);
    void reloadMacroList();
    void tell(const QString &key);
    // The connected Pavlin keyboard, while it is there.
    PavlinKBDevice *keyboardDevice() const;
    // A volume write's ask (KeyboardRequest::runInTurn) and the end of its
    // turn, carried to its outcome.
    struct VolumeEnd {
        quint64 ask = 0;
        TurnQueue::End end;
    };
    // The volume level written to `keyboard` went unanswered: it is read
    // back (`asked`: the level written), in the write's turn.
    static void readVolumeBack(DeviceHub *hub, const KeyboardTarget &keyboard, const QPointer<KeyboardLeftPanel> &panel,
                               const std::function<bool()> &ownEdited, int asked, const VolumeEnd &ended);
    // `keyboard` holds volume level `held` (`asked` written; `unanswered`:
    // its read-back went unanswered too, and `held` is only the level last
    // known): its record and the slider show it, and a level other than
    // the one asked is told. The profile the pages edit takes it only while
    // `ownEdited` says that profile is still `keyboard`'s own, on its page.
    // The slider is left to a level asked for after `ended`'s, and the
    // write's turn ends then.
    static void volumeHeld(const QPointer<KeyboardLeftPanel> &panel, const KeyboardTarget &keyboard,
                           const std::function<bool()> &ownEdited, int held, int asked, const VolumeEnd &ended,
                           bool unanswered = false);
    // True while the profile the pages edit is the own profile of the
    // keyboard `hub` shows now, and that keyboard is still the one shown.
    static std::function<bool()> ownProfileEdited(DeviceHub *hub);
    // The level read from the keyboard again (the unknown note's button);
    // `ended` once that read has ended.
    void readVolumeAgain(const std::function<void()> &ended);
    void setVolumeUnknown(bool unknown);

    QPointer<DeviceHub> m_hub;
    // The menu lives in the window while shown; the window may outlive or
    // predecease the panel.
    QPointer<PopTableView> m_pop;
    // The key save request, the hub's (null without a hub).
    KeyboardRequest *keySave() const;
    // Saves of this panel still out (the hub's KeySaveQueue holds them).
    int m_keySavesOut = 0;
    KeyLayoutInfo m_key;
    std::optional<KeyConfig> m_selectedKey;
    // Macro transfers of this panel out or waiting (the hub's
    // KeyboardMacroRun holds them, and ignores a late completion).
    int m_macroTransfers = 0;
    bool m_volumeUnknown = false;
    UnknownValueNote *m_volumeNote = nullptr;
    // The transfer whose outcome is unknown, while it is.
    struct UnknownMacroTransfer {
        MacroDataModel macro;
        MacroTransferKind kind;
        int key = 0;
        KeyboardTarget keyboard;
    };
    std::optional<UnknownMacroTransfer> m_macroUnknown;
    UnknownValueNote *m_macroNote = nullptr;
};
