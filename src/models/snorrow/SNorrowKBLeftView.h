#pragma once

#include "keyboard/KeyLayouts.h"
#include "keyboard/views/KeyboardKeyPanel.h"
#include "models/snorrow/SNorrowKBMacroManager.h"
#include "models/snorrow/SNorrowKBPages.h"

#include <QPointer>

#include <functional>
#include <memory>

class KeySaveQueue;
class PavlinKBDevice;
class SNorrowKBMacroUnknown;
class SNorrowKBDataManager;
class SNorrowKbMacroTableView;

// The left panel of the SNorrow function page: key assignment on the key
// tab, the macro list on the macro tab.
//
// Key tab: a keyboard key or an accessory key clicked on the key picture
// (keyClickHandler) shows its assignment as a category and an entry; Save
// turns the choice into a key record. While the edited profile is the
// keyboard's own (isNeedSync) the record is written with key reports off
// (08 00, 01 00 + record, 08 01; for an accessory key 12 00 + record and
// then its record's valid flag) as a save of the keyboard's (KeySaveQueue):
// it runs to its end after the panel went, nothing covers the page, and
// only the keyboard's acknowledgement changes the profile entry (the
// accessory's record) and the key's name; an error reply, silence or the
// keyboard's removal ends it, told. Out of sync the profile changes at
// once and nothing is sent.
//
// Macro tab: the keyboard's macros, those the selected key runs first. A
// row's menu binds or unbinds the selected key, renames, copies or deletes.
// Bind, unbind and deleting a macro that is on the keyboard are handed to
// the hub's macro manager (runUserOperation), for the key selected then:
// key reports off, the operation, back on however it ended (08 01, unless
// the keyboard has gone or the operation's last switch did so); a bind
// ends with the accessory record's flag (64 x slot; 0 for a keyboard key
// where the family says so), whose own 08 01 is the last. They run to
// their end after the panel went; nothing covers the page meanwhile, and
// one asked for while another is out goes out after it. Copying, and
// deleting a macro only the computer holds, change the store alone. One
// whose answer did not come in time is settled by what the keyboard holds
// for the key, read back (held: finished, nothing told; not held: told as
// failed). When that read goes unanswered too it is told once, the macro
// tab says the key's macro is unknown (with "Read again"), and a macro
// operation asked for meanwhile reads it first and goes only once that
// read succeeded.
class SNorrowKBLeftView : public KeyboardKeyPanel
{
    Q_OBJECT
public:
    static constexpr int accessoryRecordSize = 64;

    explicit SNorrowKBLeftView(DeviceHub *hub = nullptr, QWidget *parent = nullptr,
                               const SNorrowKBPages &pages = SNorrowKBPages::sNorrow());
    ~SNorrowKBLeftView() override;

    void reloadMacroList() override;

    SNorrowKbMacroTableView *macroTb;
    // Asked before a key save or a macro operation goes to the keyboard:
    // false keeps it back (the page says why). Unset: always.
    std::function<bool()> writeGate;

    // --- Key assignment -----------------------------------------------------
    void showKeyAssignment(KeyConfig key) override;
    void saveKeyAssignment() override;
    bool isSaving() const { return m_keySavesOut > 0; }
    // The categories a picked title is matched against, in order.
    static const QList<qint64> &categories();
    // The table whose legends name a stored entry's category: the edition's
    // own for the ISO editions, the 68-key table (or `otherwise`) otherwise.
    static KeyLayoutTable editionTable();
    static KeyLayoutTable editionTable(KeyLayoutTable otherwise);

    // --- Macros ---------------------------------------------------------------
    // The stored keyboard macros in the list's order.
    static QList<MacroDataModel> sortedMacros();
    bool isMacroOperationRunning() const { return m_macroRunning > 0; }
    // Whether what the page's keyboard holds for the key of its last macro
    // operation is unknown (that operation and the read after it went
    // unanswered) and no read of it has succeeded since.
    bool areMacrosUnknown() const;
    // False while the macros are unknown, said then: a write of a macro
    // record (the editor's save) waits for a read of them.
    bool mayWriteMacros();
    // Shows or hides the unknown note as the tab and the keyboard say.
    void refreshMacroNote();
    // Asks over the window whether the macro at `row` is to be deleted, and
    // deletes it when the user confirms.
    void showDeleteConfirm(int row);

protected:
    void toggleMacroBinding(const MacroDataModel &macro) override;
    void deleteMacroAt(int row) override { showDeleteConfirm(row); }

private:
    // The key-save queue of the keyboard the page was opened for, and that
    // keyboard (`keyboard`); none while it is not connected.
    KeySaveQueue *savesOfOwnKeyboard(SNorrowKBDataManager *dm, QPointer<PavlinKBDevice> &keyboard) const;
    void closeLists();
    void showQuorlKeyAssignment();
    void saveQuorlKeyAssignment();
    // After the keyboard took the record (or at once out of sync).
    void finishQuorlKeySave();
    // A key save of this panel ended.
    void keySaveEnded(bool ok);
    SNorrowKBDataManager *data() const;
    // The enable byte read after a saved key (openConfigImage), and the
    // overlay it may show.
    void checkConfigEnabled();
    void showOpenConfigOverlay();

    // `operation` of the macro manager for `macro` with key reports off
    // (SNorrowKBDataManager::withKeyReportsOff); `then` runs after a
    // success before the wait ends.
    void runMacroOperation(const MacroDataModel &macro, MacroOperation operation, const QString &oldName,
                           std::function<void(std::function<void(bool)>)> then = {});
    // `limited`: the macro manager found every slot taken.
    void macroOperationEnded(MacroEnd end, bool limited = false);
    // The page's keyboard's macro manager, if one was made.
    SNorrowKBMacroManager *ownMacros() const;

    SNorrowKBPages m_pages;
    QPointer<QWidget> m_openConfigOverlay;
    KeyLayoutInfo m_key;
    // Key saves of this panel still out (the hub's KeySaveQueue holds them).
    int m_keySavesOut = 0;
    // Macro operations of this panel still out (the hub's macro manager
    // holds them).
    int m_macroRunning = 0;
    std::unique_ptr<SNorrowKBMacroUnknown> m_macroUnknown;
};
