#pragma once

#include "kit/BaseVC.h"
#include "gamepad/KSaveGamepadData.h"
#include "macro/MacroDataModel.h"

class CreateNewConfigView;
class FunctionTopView;
class KBackTextImgButton;
class KeyboardKeyPanel;
class KeyboardKeyPicture;
class QLabel;

// The frame of the keyboard function pages that host a left panel, a key
// picture, a macro editor and a light container (SNorrow, Trevel): the tab
// bar, the back button, the profile title, the page's black background,
// the naming dialog and how the editor and the light container come onto
// the page and off it again. A model's page adds its views, its key-report
// switch, its appearance read and its macro rename.
//
// Building takes two steps so the frame stacks over the model's views as it
// always did: the constructor makes the tab bar, the model's constructor
// makes its left panel and key picture and then calls buildFrame(), which
// makes the back button and the titles. The editor and the light container
// are made without a parent and live off the page while unused (they take
// no clicks there); the page deletes them when it goes.
//
// Macros: the left panel's requests (KeyboardCallbacks::macroEditorHandler)
// open the naming dialog for a new macro -- key reports off while it is up,
// on again when it is cancelled -- or for a rename, or the editor on a
// macro, the page's content hidden under it. The editor's closing
// (functionPageRefreshHandler) takes it off the page, shows the content
// again, reloads the macro list and switches key reports back on. Esc
// cancels the naming dialog. GUI thread only.
class KeyboardFunctionPage : public BaseVC
{
    Q_OBJECT
public:
    ~KeyboardFunctionPage() override;

    FunctionTopView *topView;
    KBackTextImgButton *backBtn = nullptr;
    QLabel *titleLb = nullptr;
    QLabel *titleDetailLb = nullptr;

    void installHandlers() override;

    // Relabels the frame, lays the page out and shows the key tab's panel
    // and picture.
    void setupUI();
    // Hides (or shows again) everything but the tab bar and the back button.
    void setContentHidden(bool hidden);
    virtual void handleTabSelection(FunctionType type) = 0;
    // The left panel's macro requests: a new macro, or the macro at row
    // `index` of the sorted list to edit or rename.
    void handleMacroAction(bool create, int index, bool rename);
    void handleMacroEditorClosed();
    bool isEditingMacro() const;
    // The dialog naming or renaming a macro, while it is up.
    CreateNewConfigView *namingDialog() const;
    // The back button's action.
    virtual void back();

protected:
    KeyboardFunctionPage(FunctionTopView *(*makeTabs)(QWidget *parent), MacroDeviceType macroKind,
                         QWidget *parent);
    // The second building step (see the class comment).
    void buildFrame(KeyboardKeyPanel *leftPanel, KeyboardKeyPicture *picture, QWidget *macroEditor,
                    QWidget *lightView);

    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

    // Places the back button and the tab bar; gives the first line below
    // the tab bar.
    int layoutFrame();
    // Places the hosted views that are on the page: the light container
    // from `lightTop` to 50 above the bottom, the editor and the naming
    // dialog over the whole page.
    void layoutHostedViews(int lightTop);
    // The key picture shows the assignments of tab `type`.
    void showPicture(FunctionType type);
    // Takes the light container or the editor off the page.
    void detachLightView();
    void closeEditor();
    // Puts the editor over the page on `macro` and gives it the focus.
    void openEditor(const MacroDataModel &macro);
    void openNamingDialog(bool rename, const QString &name);

    // The left panel shows the panel of tab `type`.
    virtual void resetLeftPanel(FunctionType type);

    // What the model's page supplies.
    virtual void layoutViews() = 0;
    virtual void loadIntoEditor(const MacroDataModel &macro) = 0;
    virtual void sendKeyReports(bool on) = 0;
    // The appearance read, started each time the page is shown.
    virtual void readFromKeyboard() = 0;
    // `from` (named and stored) is to be called `to`; the dialog is gone.
    virtual void renameMacro(const MacroDataModel &from, const QString &to) = 0;
    // Before the appearance read, each time the page is shown.
    virtual void pageAppearing() {}
    // The content comes back once the editor has closed.
    virtual void restoreContent();

    const MacroDeviceType macroKind;

private:
    void handleNewMacroName(const QString &name);

    KeyboardKeyPanel *m_panel = nullptr;
    KeyboardKeyPicture *m_picture = nullptr;
    QWidget *m_editor = nullptr;
    QWidget *m_light = nullptr;
    CreateNewConfigView *m_dialog = nullptr;
};
