#pragma once

#include <QPointer>

#include "device/KeyboardMapping.h"
#include "keyboard/views/KeyboardFunctionPage.h"
#include "macro/PavlinKeyboardFlashTransport.h"
#include "models/pavlin_keyboard/PavlinMacroManager.h"

class FunctionDownView;
class FunctionLightView;
class DeviceHub;
class KeyboardLeftPanel;
class MacroCreateView;


// The Pavlin keyboard's function page, opened by the profile page on one
// profile (configModel): the tab bar (key, macro, volume, light), the left
// panel, the key picture, the macro editor and the light view.
//
// The page switches the panels with the tab, and with them the keyboard's
// live key reports: on (2) while the key or macro panel is shown -- 1.0 s
// after the panel came up -- and after the macro editor or a cancelled
// new-macro dialog closed; off (0) when the page is shown or hidden, on the
// light tab and while a new macro is named. A delayed switch does nothing
// once the page is gone. Each time the page is shown the macros the
// keyboard's profile binds are read back into the macro store.
//
// The frame (KeyboardFunctionPage) swaps the tabs and opens the naming
// dialog and the macro editor for the left panel; unlike the other
// keyboards the light tab keeps the profile titles in view, the editor does
// not take the keyboard focus and choosing a tab leaves the key handling
// flag as it is. The page serves the macro list's transfers through its
// PavlinMacroManager (KeyboardMacroListManager).
// UKPavlinFunctionVC is the same page with the layout editions' key picture
// and key reports switched without delay.
class PavlinFunctionVC : public KeyboardFunctionPage
{
    Q_OBJECT
public:
    static constexpr int keyReportingDelayMs = 1000;
    static constexpr int macroReloadDelayMs = 300;

    explicit PavlinFunctionVC(QWidget *parent = nullptr);
    ~PavlinFunctionVC() override;

    KeyboardLeftPanel *leftView;
    FunctionDownView *dwonView;
    MacroCreateView *macroCreateView;
    FunctionLightView *lightView;

    // The profile being edited; setting it shows its name and makes it
    // KSaveKeyData's currentPavlinKbConfig.
    const KeyboardMappingInfo &configModel() const { return m_configModel; }
    void setConfigModel(const KeyboardMappingInfo &profile);
    bool isUK() const { return m_uk; }
    PavlinMacroManager *macroManager() const { return m_macros; }
    // The dialog naming or renaming a macro: the one made last, also once
    // it has closed.
    CreateNewConfigView *namingDialog() const { return lastNamingDialog(); }

    void refreshUI() override;
    void installHandlers() override;

    void showFunction(FunctionType type) { handleTabSelection(type); }
    // The page says "Reading…" while the macros are read, as long as
    // `reading` is held (the opening reads' hold, or none).
    void reloadMacrosFromDevice(ReadingNote::Hold reading = {});
    void handleMacrosRead();
    // Runs `operation` once the macros the profile binds were read: at once
    // when they were, else after reading them again, and never when that
    // read fails (told once).
    void afterMacrosKnown(std::function<void()> operation);

protected:
    PavlinFunctionVC(bool uk, QWidget *parent);

    void layoutViews() override;
    void reloadLightView() override;
    void loadIntoEditor(const MacroDataModel &macro) override;
    void sendKeyReports(bool on) override;
    void keyReportsForTab(FunctionType type) override;
    // The macros the profile binds, read back (0.3 s after key reports
    // went off; at once on the UK page).
    void readFromKeyboard() override;
    void renameMacro(const MacroDataModel &from, const QString &to) override;
    void restoreContent() override;

private:
    DeviceHub *hub() const;
    // Relabels and lays out the page, then key reports on (see below).
    void setupPage();
    // Key reports on for the key and macro panels: after 1.0 s, at once on
    // the UK page; skipped once the page is gone.
    void keyReportingForPanel();

    bool m_uk;
    KeyboardMappingInfo m_configModel;
    PavlinKeyboardFlashTransport m_transport;
    // The hub's: its operations outlive this page.
    QPointer<PavlinMacroManager> m_macros;
    // The macros the profile binds: being read (or about to be), read by
    // the last read, and the macro operations waiting for a read of them.
    bool m_macrosReading = false;
    bool m_macrosKnown = false;
    QList<std::function<void()>> m_afterMacros;
};

class UKPavlinFunctionVC : public PavlinFunctionVC
{
    Q_OBJECT
public:
    explicit UKPavlinFunctionVC(QWidget *parent = nullptr) : PavlinFunctionVC(true, parent) {}
};
