#pragma once

#include "app/BaseVC.h"
#include "gamepad/KSaveGamepadData.h"
#include "macro/MacroDataModel.h"

#include <QPointer>

class CreateNewConfigView;
class FunctionTopView;
class HIDManager;
class KBackTextImgButton;
class QLabel;
class SNorrowKBDataManager;
class SNorrowMacroCreateView;
class STrevelKbDownView;
class STrevelKbLeftView;
class STrevelKbLightView;

// The Trevel keyboard's function page, opened by the profile page on the
// profile in KSaveKeyData::KbTrevelConfig: the tab bar (key, macro, light),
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
// While the light tab shows, the window's zoom button is off; another tab
// or leaving the page gives it back. A language change relabels the page;
// an open macro editor stays open with its steps and is relabelled too.
// GUI thread only.
class KeyBoardTrevelFunctionVC : public BaseVC
{
    Q_OBJECT
public:
    explicit KeyBoardTrevelFunctionVC(QWidget *parent = nullptr);
    ~KeyBoardTrevelFunctionVC() override;

    FunctionTopView *topView;
    STrevelKbLeftView *leftView;
    STrevelKbDownView *dwonView;
    SNorrowMacroCreateView *macroCreateView;
    STrevelKbLightView *lightView;
    KBackTextImgButton *backBtn;
    QLabel *titleLb;
    QLabel *titleDetailLb;
    FunctionType currentSelectedType = FunctionType::key;

    void refreshUI() override;
    void installHandlers() override;

    void setupUI();
    // Hides (or shows again) everything but the tab bar and the back button.
    void setContentHidden(bool hidden);
    void handleTabSelection(FunctionType type);
    // The left panel's macro requests: a new macro, or the macro at row
    // `index` of the sorted list to edit or rename.
    void handleMacroAction(bool create, int index, bool rename);
    void handleMacroEditorClosed();
    // Clears the store's bindings and reads the bound macros again.
    void reloadMacrosFromDevice();
    // Copies the edited mappings back into the Trevel profile and leaves.
    void back();

    bool isEditingMacro() const;
    // The dialog naming or renaming a macro, while it is up.
    CreateNewConfigView *namingDialog() const { return m_dialog; }
    // True from the appearance read's start until its last step ended.
    bool isReading() const { return m_reading; }

signals:
    // The appearance read has ended (ok: every step answered).
    void appearanceReadEnded(bool ok);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    SNorrowKBDataManager *data() const;
    void sendKeyReports(bool on);
    // Turns the window's zoom (maximise) button off, or back to what it
    // was before this page turned it off.
    void setZoomEnabled(bool enabled);
    void layoutViews();
    void resetLeftPanel(FunctionType type);
    void copyProfileIn();
    void copyProfileOut();
    void readAccessoriesAndMacros();
    void handleMacrosRead(bool ok);
    void pushQuorlKeyData();
    void endRead(bool ok);
    void openNamingDialog(bool rename, const QString &name);
    void renameMacro(const MacroDataModel &from, const QString &to);
    void openEditor(const MacroDataModel &macro);
    void closeEditor();

    CreateNewConfigView *m_dialog = nullptr;
    bool m_reading = false;
    bool m_dismissWrapped = false;
    // The window whose zoom button this page turned off, and its flags
    // before.
    QPointer<QWidget> m_zoomWindow;
    Qt::WindowFlags m_zoomWindowFlags;
};
