#pragma once

#include "keyboard/views/KeyboardFunctionPage.h"

class KeyboardTarget;
class SNorrowKBDataManager;
class SNorrowKBMacroManager;
struct KeyboardTrevelMappingInfo;
class SNorrowMacroCreateView;
class STrevelKbDownView;
class STrevelKbLeftView;
class STrevelKbLightView;

// The Trevel keyboard's function page, opened by the profile page on the
// profile in KeyBoardTrevelConfigManager::editedProfile: the tab bar (key, macro, light),
// the left panel, the key picture, the macro editor and the light view.
//
// The key picture and the left panel edit key mappings in the keyboard
// core's record (currentPavlinKbConfig): the opened profile's mappings are
// copied into it when the page appears and back into the Trevel profile
// when the page is left, so the page edits the one profile it was opened
// on.
//
// Each time the page appears it reads the keyboard's accessory key block,
// then the macros the profile's keys and the accessories bind (the store's
// bindings are cleared first and the macros read are merged in), and then
// asks the keyboard for the accessories' indexes, which the key picture
// shows. A failed read changes nothing. Key reports are on for the key and
// macro tabs, off on the light tab and while a new macro is named; the
// macro editor keeps them as it needs and they come back on when it closes.
// Every request of the page (its reads, the panel's key saves and macro
// operations, the key picture's, the light tab's writes) goes to the
// keyboard the page was opened for, whichever keyboard is shown by then (a
// Pavlin plugged meanwhile becomes the hub's keyboard), or fails once that
// one has gone.
// While the light tab shows, the window's zoom button is off; another tab
// or leaving the page gives it back. A language change relabels the page;
// an open macro editor stays open with its steps and is relabelled too.
// GUI thread only.
class KeyBoardTrevelFunctionVC : public KeyboardFunctionPage
{
    Q_OBJECT
public:
    explicit KeyBoardTrevelFunctionVC(QWidget *parent = nullptr);
    ~KeyBoardTrevelFunctionVC() override;

    STrevelKbLeftView *leftView;
    STrevelKbDownView *dwonView;
    SNorrowMacroCreateView *macroCreateView;
    STrevelKbLightView *lightView;

    void refreshUI() override;
    void installHandlers() override;

    // The lighting page is drawn to measure: the window is not zoomed
    // while it shows.
    void handleTabSelection(FunctionType type) override;
    // Clears the store's bindings and reads the bound macros again.
    void reloadMacrosFromDevice();
    // Copies the edited mappings back into the Trevel profile and leaves.
    void back() override;

    // The page edits `keyboard` (its opener's): given before it appears,
    // it is the keyboard every request of the page goes to.
    void openFor(const KeyboardTarget &keyboard);

    // True from the appearance read's start until its last step ended.
    bool isReading() const { return m_reading; }

signals:
    // The appearance read has ended (ok: every step answered).
    void appearanceReadEnded(bool ok);

protected:
    void hideEvent(QHideEvent *event) override;
    void layoutViews() override;
    void loadIntoEditor(const MacroDataModel &macro) override;
    void sendKeyReports(bool on) override;
    // The accessory key block, the bound macros, the accessories' indexes.
    void readFromKeyboard() override;
    void renameMacro(const MacroDataModel &from, const QString &to) override;
    void pageAppearing() override;
    void reloadLightView() override;
    void resetLeftPanel(FunctionType type) override;

private:
    SNorrowKBDataManager *data() const;
    // Runs `work` speaking to the keyboard the page was opened for (the
    // panel's): every request of the page goes there, whichever keyboard
    // is shown by then, or nowhere once it has gone.
    void onOwnKeyboard(const std::function<void()> &work) const;
    // That keyboard's macro manager.
    SNorrowKBMacroManager *ownMacros() const;
    void readAccessoryKeys();
    // The profile the page edits (its keyboard's).
    KeyboardTrevelMappingInfo &editedProfile() const;
    // Turns the window's zoom (maximise) button off, or back to what it
    // was before this page turned it off.
    void setZoomEnabled(bool enabled);
    void copyProfileIn();
    void copyProfileOut();
    void handleMacrosRead(bool ok);
    // Runs `operation` once the macros the keyboard binds were read: at once
    // when they were, else after reading them again, and never when that
    // read fails (told once).
    void afterMacrosKnown(std::function<void()> operation);
    void pushQuorlKeyData();
    void endRead(bool ok);

    bool m_reading = false;
    // The macros the keyboard binds were read (the last read succeeded),
    // and the macro operations waiting for a read of them.
    bool m_macrosKnown = false;
    QList<std::function<void()>> m_afterMacros;
    // "Reading…" on the page while the read that opened it is out.
    ReadingNote::Hold m_readingShown;
    bool m_dismissWrapped = false;
    // The window whose zoom button this page turned off, and its flags
    // before.
    QPointer<QWidget> m_zoomWindow;
    Qt::WindowFlags m_zoomWindowFlags;
    // The keyboard whose edited profile the page was opened on: its edits
    // go back into that keyboard's record, whichever is shown by then.
    QPointer<QObject> m_keyboard;
    bool m_tookKeyboard = false;
    // The opener gave the page its keyboard (openFor).
    bool m_givenKeyboard = false;
};
