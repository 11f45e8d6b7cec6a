#pragma once

#include "device/KeyboardMapping.h"
#include "keyboard/views/KeyboardFunctionPage.h"
#include "models/snorrow/SNorrowKBPages.h"

class DeviceHub;
class SNorrowKBDataManager;
class SNorrowKBDownView;
class SNorrowKBLeftView;
class SNorrowKBLightView;
class SNorrowMacroCreateView;
class UnreadNotice;

// The SNorrow keyboard's function page, opened by the profile page on one
// profile (configModel): the tab bar (key, macro, light), the left panel,
// the key picture, the macro editor and the light container.
//
// Each time it is shown it reads the keyboard's Quorl accessory key block;
// when that read succeeds the macros the profile and the accessories bind
// are read back from the keyboard, and once they are in the stored SNorrow
// macros are marked unbound and the macros read merged into the store
// (same name replaced, others appended). A failed read (refusal, silence,
// an unreadable record, removal) leaves the store as it was, and the page
// then does not know what its keyboard holds: until a read succeeds it
// writes nothing (key maps, macro binds, unbinds, saves and renames,
// lights), its notice saying so once and offering "Read again". The page
// shows no overlay of its own: every read ends in its completion.
//
// Live key reports follow the tab: on (08 01) for the key and macro tabs,
// off (08 00) for the light tab and while a new macro is named, on again
// when the naming is cancelled or the editor closes. Leaving the page sends
// nothing.
//
// The left panel asks for the naming dialog and the editor through
// KeyboardCallbacks::macroEditorHandler; the editor reports its closing
// through functionPageRefreshHandler, after which it is taken off the page
// (it takes no clicks once closed). Renaming a macro the keyboard does not
// hold changes only the store; renaming one it holds rewrites its record
// under the new name, then reads the macros back -- a failed rewrite
// restores the old name in the store and says so (a selected key the
// rewrite refuses fails it before the slot is erased).
//
// A language switch relabels the page and brings the key tab back, on the
// tab bar too, so that the light tab opens again when chosen.
class SNorrowKBFunctionVC : public KeyboardFunctionPage
{
    Q_OBJECT
public:
    explicit SNorrowKBFunctionVC(QWidget *parent = nullptr, const SNorrowKBPages &pages = SNorrowKBPages::sNorrow());
    const SNorrowKBPages &pages() const { return m_pages; }

    SNorrowKBLeftView *leftView;
    SNorrowKBDownView *dwonView;
    SNorrowMacroCreateView *macroCreateView;
    SNorrowKBLightView *lightView;

    // The profile being edited; setting it shows its name and makes it
    // KSaveKeyData's currentPavlinKbConfig.
    const KeyboardMappingInfo &configModel() const { return m_configModel; }
    void setConfigModel(const KeyboardMappingInfo &profile);

    void refreshUI() override;
    // The macros read are merged into the store and the accessories'
    // indexes asked for, as part of the reads `reading` holds (or none).
    void handleMacrosRead(ReadingNote::Hold reading = {});
    // The page says "Reading…" while the macros are read, as long as
    // `reading` is held (the opening reads' hold, or none).
    void reloadMacrosFromDevice(ReadingNote::Hold reading = {});
    // Whether the page's reads of its keyboard succeeded (it writes only
    // then); the notice that says it did not.
    bool knowsKeyboard() const { return m_known; }
    UnreadNotice *unreadNotice() const { return m_unread; }
    // Whether a write may go out now; when not, the notice says why.
    bool mayWrite();

protected:
    void layoutViews() override;
    void resetLeftPanel(FunctionType type) override;
    void reloadLightView() override;
    void loadIntoEditor(const MacroDataModel &macro) override;
    void sendKeyReports(bool on) override;
    // The appearance read: the Quorl block, then the bound macros.
    void readFromKeyboard() override;
    void renameMacro(const MacroDataModel &old, const QString &name) override;
    void restoreContent() override;

private:
    // Made with the page set's record already holding its keyboard, which
    // every view of the page shares.
    SNorrowKBFunctionVC(const SNorrowKBPages &opened, QWidget *parent);

    DeviceHub *hub() const;
    SNorrowKBDataManager *data() const;

    void setKnown(bool known);

    SNorrowKBPages m_pages;
    KeyboardMappingInfo m_configModel;
    bool m_known = true;
    UnreadNotice *m_unread = nullptr;
};
