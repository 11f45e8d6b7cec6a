#pragma once

#include "keyboard/KeyLayouts.h"
#include "keyboard/views/KeyboardKeyPanel.h"

#include <functional>
#include <memory>
#include <optional>

class KeySaveQueue;
class KeyboardTarget;
class PavlinKBDevice;
class SNorrowKBDataManager;
class SNorrowKBMacroManager;
class SNorrowKBMacroUnknown;
class SNorrowKbMacroTableView;
enum class MacroEnd : quint8;

// The left panel of the Trevel function page: key assignment on the key
// tab (and application), the macro section on the macro tab, nothing on
// any other. The page sets `functionType` and calls
// reloadForFunctionType(); the child views are made once and reused, and
// the panel sends nothing while it merely repaints.
//
// Key assignment: a key clicked on the key picture (keyClickHandler) shows
// its assignment as a category and a value; an accessory key selected on
// the picture (KSaveKeyData::quorlKeyInfo) shows its accessory entry. A new
// choice is saved into the edited profile (currentPavlinKbConfig) or, for
// an accessory key, into that accessory's record only. While the profile is
// the keyboard's own (isNeedSync) the entry is written to the keyboard in a
// key-report bracket, through that keyboard's KeySaveQueue (a save asked
// for while another of that keyboard is out goes after it): a keyboard key as 01 (the entry at
// 40 + 12 * position), an accessory key as 12 at its place in the
// accessory block, then the accessory slot flag. Only the keyboard's
// acknowledgement changes the entry and the key's name; an error reply,
// the keyboard's removal or silence ends the wait, switches key reports
// back on, tells the user and leaves entry and name as they were.
//
// Macros: the stored macros of macro store kind SNorrowPavlinKb, those of
// the selected key first; a row's menu binds or unbinds the macro for the
// selected key, renames, copies or deletes it. Bind, unbind and deleting a
// bound macro are the keyboard's macro manager's user operations: key
// reports off, the operation, back on however it ended; each ends once (the
// manager's requests time out), runs to its end after the panel went, and
// one asked for while another is out goes out after it. One whose answer
// did not come in time is settled by what the keyboard holds, read back;
// when that read goes unanswered too it is told once, the macro tab says
// the key's macro is unknown (with "Read again"), a bind, unbind or delete
// asked for meanwhile reads it first and goes only once that read
// succeeded, and a macro record's write (the editor's save, a rename of a
// bound macro) is held back, told. GUI thread only.
class STrevelKbLeftView : public KeyboardKeyPanel
{
    Q_OBJECT
public:
    explicit STrevelKbLeftView(DeviceHub *hub = nullptr, QWidget *parent = nullptr);
    ~STrevelKbLeftView() override;

    void reloadMacroList() override;

    SNorrowKbMacroTableView *macroTb;

    // --- Key assignment ----------------------------------------------------
    void showKeyAssignment(KeyConfig key) override;
    void showKeyList() { showEntryList(); }
    void handleListSelection(int row) { selectListRow(row); }
    void saveKeyAssignment() override;
    bool isSaving() const { return m_keySavesOut > 0; }

    // --- Macros -------------------------------------------------------------
    // The stored macros in the list's order.
    static QList<MacroDataModel> sortedMacros();
    bool isMacroTransferRunning() const { return m_macrosOut > 0; }
    // Whether what the keyboard holds of the page's last macro operation is
    // unknown (it and the read after it went unanswered) and no read of it
    // has succeeded since.
    bool areMacrosUnknown() const;
    // False while the macros are unknown, told then: a write of a macro
    // record waits for a read of them.
    bool mayWriteMacros();
    // Shows or hides the unknown note as the tab and the keyboard say.
    void refreshMacroNote();
    // Runs a macro operation once the page knows the macros the keyboard
    // holds (set by the page; none: at once). An operation it never runs
    // (that read failed) writes nothing.
    std::function<void(std::function<void()> operation)> afterMacrosKnown;

    // The keyboard the panel's page was opened for: its key saves go to
    // it (or fail once it has gone), whichever card is shown by then, and
    // what ends there changes the shared profile only while that profile
    // is still this keyboard's. Given by the page when it opens on a
    // keyboard; else taken by the first save.
    const std::shared_ptr<KeyboardTarget> &keyboard() const { return m_keyboard; }
    void openFor(const KeyboardTarget &target);
    // Runs `work` with the reply hub speaking to that keyboard (taken now
    // when none was): what it asks goes there, or nowhere once it has gone.
    void onOwnKeyboard(const std::function<void()> &work) const;

protected:
    void toggleMacroBinding(const MacroDataModel &macro) override;
    void deleteMacroAt(int row) override;

private:
    void showAccessoryAssignment();
    void saveAccessoryAssignment();
    void switchKeyReportsOn();
    SNorrowKBDataManager *data() const;
    SNorrowKBMacroManager *macros() const;

    enum class MacroTransfer { Bind, Unbind, Delete };
    void startMacroTransfer(const MacroDataModel &macro, MacroTransfer kind);
    void runMacroTransfer(const MacroDataModel &macro, MacroTransfer kind);
    // `limited`: the macro manager found every slot taken.
    void macroTransferEnded(MacroEnd end, bool limited);

    // The page's keyboard (taken now when none was) while it is there.
    PavlinKBDevice *ownKeyboard() const;
    // That keyboard's key saves (none while it is not there).
    KeySaveQueue *savesOfOwnKeyboard() const;

    KeyLayoutInfo m_key;
    std::shared_ptr<KeyboardTarget> m_keyboard;
    // Key saves of this panel still out (its keyboard's KeySaveQueue holds
    // them).
    int m_keySavesOut = 0;
    // Macro operations of this panel still out (the keyboard's macro
    // manager holds them).
    int m_macrosOut = 0;
    std::unique_ptr<SNorrowKBMacroUnknown> m_macroUnknown;
};
