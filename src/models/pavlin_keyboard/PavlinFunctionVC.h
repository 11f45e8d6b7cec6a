#pragma once

#include "kit/BaseVC.h"
#include "gamepad/KSaveGamepadData.h"
#include "device/KeyboardMapping.h"
#include "macro/MacroDataModel.h"
#include "macro/PavlinKeyboardFlashTransport.h"

#include <QPointer>
#include <QStringList>

class CreateNewConfigView;
class FunctionDownView;
class FunctionLightView;
class FunctionTopView;
class HIDManager;
class KBackTextImgButton;
class KeyboardLeftPanel;
class MacroCreateView;
class PavlinMacroManager;
class QLabel;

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
// It opens the naming dialog and the macro editor for the left panel
// (KeyboardCallbacks::macroEditorHandler) and serves the macro list's
// transfers through its PavlinMacroManager (KeyboardMacroListManager).
// UKPavlinFunctionVC is the same page with the layout editions' key picture
// and key reports switched without delay.
class PavlinFunctionVC : public BaseVC
{
    Q_OBJECT
public:
    static constexpr int keyReportingDelayMs = 1000;
    static constexpr int macroReloadDelayMs = 300;

    explicit PavlinFunctionVC(QWidget *parent = nullptr);
    ~PavlinFunctionVC() override;

    FunctionTopView *topView;
    KeyboardLeftPanel *leftView;
    FunctionDownView *dwonView;
    MacroCreateView *macroCreateView;
    FunctionLightView *lightView;
    KBackTextImgButton *backBtn;
    QLabel *titleLb;
    QLabel *titleDetailLb;

    // The profile being edited; setting it shows its name and makes it
    // KSaveKeyData's currentPavlinKbConfig.
    const KeyboardMappingInfo &configModel() const { return m_configModel; }
    void setConfigModel(const KeyboardMappingInfo &profile);
    bool isUK() const { return m_uk; }
    PavlinMacroManager *macroManager() const { return m_macros; }
    // The dialog naming or renaming a macro, while it is up.
    CreateNewConfigView *namingDialog() const { return m_dialog; }

    void refreshUI() override;
    void installHandlers() override;

    void setupUI();
    // Hides (or shows again) everything but the tab bar and the back button.
    void setContentHidden(bool hidden);
    void showFunction(FunctionType type);
    void reloadMacrosFromDevice();
    void handleMacrosRead();
    // The left panel's macro requests: a new macro, or the macro at row
    // `index` of the sorted list to edit or rename.
    void handleMacroAction(bool isNew, int index, bool isRename);
    void handleMacroEditorClosed();
    bool isEditingMacro() const;
    void back() { dismiss(); }

    // A left-aligned white 18 pt caption showing the translation of `key`.
    static QLabel *makeTitleLabel(const QString &key, QWidget *parent);
    // The names of the stored Pavlin macros, in store order.
    static QStringList pavlinMacroNames();

protected:
    PavlinFunctionVC(bool uk, QWidget *parent);
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    HIDManager *hub() const;
    void sendKeyReporting(quint8 parameter);
    // Key reports on for the key and macro panels: after 1.0 s, at once on
    // the UK page; skipped once the page is gone.
    void keyReportingForPanel();
    void layoutViews();
    void openNamingDialog(bool rename, const QString &name);
    void renameMacro(const QString &from, const QString &to);
    void openEditor(const MacroDataModel &macro);

    bool m_uk;
    KeyboardMappingInfo m_configModel;
    PavlinKeyboardFlashTransport m_transport;
    PavlinMacroManager *m_macros;
    CreateNewConfigView *m_dialog = nullptr;
    FunctionType m_shown = FunctionType::key;
};

class UKPavlinFunctionVC : public PavlinFunctionVC
{
    Q_OBJECT
public:
    explicit UKPavlinFunctionVC(QWidget *parent = nullptr) : PavlinFunctionVC(true, parent) {}
};
