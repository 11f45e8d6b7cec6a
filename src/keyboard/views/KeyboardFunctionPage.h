#pragma once

#include "kit/BaseVC.h"
#include "gamepad/KSaveGamepadData.h"
#include "macro/MacroDataModel.h"
#include "kit/ReadingNote.h"

#include <functional>

class CreateNewConfigView;
class FunctionTopView;
class KBackTextImgButton;
class KeyboardKeyPanel;
class KeyboardKeyPicture;
class QLabel;

// What the function page frame asks of a model's left panel and key
// picture, besides placing them: show the panel or the picture of a tab,
// the macro list's rows in order, the macro list read again from the store.
// KeyboardFunctionPage::viewsOf() fills it for the shared panel and picture.
struct KeyboardFunctionViews {
    QWidget *panel = nullptr;
    QWidget *picture = nullptr;
    QWidget *macroEditor = nullptr;
    QWidget *lightView = nullptr;
    std::function<void(FunctionType)> showPanel;
    std::function<void(FunctionType)> showPicture;
    std::function<QList<MacroDataModel>()> macroRows;
    std::function<void()> reloadMacroList;
};

// The frame of the keyboard function pages that host a left panel, a key
// picture, a macro editor and a light container (SNorrow, Trevel, Pavlin): the tab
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
    // Swaps the page's content for tab `type`: the light tab puts the light
    // container over the page (key reports off); another tab takes it off
    // and shows the left panel and the key picture of that tab (the
    // application tab shows the key panel), the titles everywhere but on the
    // volume tab, key reports on for the key and macro tabs, off otherwise.
    // Choosing the light tab again does nothing.
    virtual void handleTabSelection(FunctionType type);
    FunctionType currentSelectedType() const { return m_selected; }
    // The left panel's macro requests: a new macro, or the macro at row
    // `index` of the sorted list to edit or rename.
    void handleMacroAction(bool create, int index, bool rename);
    void handleMacroEditorClosed();
    bool isEditingMacro() const;
    // The dialog naming or renaming a macro, while it is up.
    CreateNewConfigView *namingDialog() const;
    // The back button's action.
    virtual void back();
    // Told on the page when one of the reads it makes on showing failed
    // (refused, unanswered, unreadable, the keyboard gone during it); told
    // once for all of them, once they have all ended, and only while the
    // page is still shown: a read is the page's own, and once the user
    // left the page there is nothing to tell. What the page showed stays.
    static QString readFailedText() { return QStringLiteral("读取键盘设置失败，请重新连接键盘后再次打开此页"); }

protected:
    KeyboardFunctionPage(FunctionTopView *(*makeTabs)(QWidget *parent), MacroDeviceType macroKind,
                         QWidget *parent);
    // The second building step (see the class comment).
    void buildFrame(KeyboardKeyPanel *leftPanel, KeyboardKeyPicture *picture, QWidget *macroEditor,
                    QWidget *lightView);
    void buildFrame(const KeyboardFunctionViews &views);
    static KeyboardFunctionViews viewsOf(KeyboardKeyPanel *leftPanel, KeyboardKeyPicture *picture,
                                         QWidget *macroEditor, QWidget *lightView);

    // Where a model's page differs from the frame's habits; set before
    // building.
    struct Options {
        // The light tab keeps the profile titles in view above the container
        // and, chosen again, takes the profile and switches key reports off
        // again.
        bool titlesOnLightTab = false;
        // Choosing another tab lets the keyboard's key handling go on again
        // (KSaveKeyData::isStopDealKey).
        bool resumeKeyHandlingOnTab = true;
        // The macro editor takes the keyboard focus when it comes up.
        bool focusEditor = true;
        // Key reports go off when the page is hidden.
        bool reportsOffWhenHidden = false;
    };
    Options frameOptions;

    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // The page's version label, unless the page under it shows one.
    void showVersionWhereNoneShows();
    void keyPressEvent(QKeyEvent *event) override;

    // Places the back button and the tab bar (its top at `tabTop`); gives
    // the first line below the tab bar.
    int layoutFrame(int tabTop = 42);
    // Places the hosted views that are on the page: the light container
    // from `lightTop` to `lightBottomMargin` above the bottom, the editor
    // and the naming dialog over the whole page.
    void layoutHostedViews(int lightTop, int lightBottomMargin = 50);
    // The key picture shows the assignments of tab `type`.
    void showPicture(FunctionType type);
    // Takes the light container or the editor off the page.
    void detachLightView();
    void closeEditor();
    // Puts the editor over the page on `macro` and gives it the focus.
    void openEditor(const MacroDataModel &macro);
    void openNamingDialog(bool rename, const QString &name);
    // The naming dialog made last, kept (off the page) after it closed.
    CreateNewConfigView *lastNamingDialog() const { return m_dialog; }

    // The left panel shows the panel of tab `type`.
    virtual void resetLeftPanel(FunctionType type);
    // The light container shows the profile's lighting again.
    virtual void reloadLightView() = 0;
    void setCurrentSelectedType(FunctionType type) { m_selected = type; }
    // After setupUI() put the key tab's views back: shows `tab` again as
    // the user chose it, marked on the bar (a relabelled page stays on its
    // tab).
    void showTabAgain(FunctionType tab);

    // What the model's page supplies.
    virtual void layoutViews() = 0;
    virtual void loadIntoEditor(const MacroDataModel &macro) = 0;
    virtual void sendKeyReports(bool on) = 0;
    // The key reports of tab `type` (not the light tab) once it is shown:
    // on for the key and macro tabs, off otherwise.
    virtual void keyReportsForTab(FunctionType type);
    // The appearance read, started each time the page is shown.
    virtual void readFromKeyboard() = 0;
    // `from` (named and stored) is to be called `to`; the dialog is gone.
    virtual void renameMacro(const MacroDataModel &from, const QString &to) = 0;
    // Says "Reading…" under the key picture, left of the version label,
    // until the hold (and every other) is let go: the opening reads are out.
    // A read that fails marks the hold (ReadingNote::markFailed()); the
    // failure is told as readFailedText() says.
    ReadingNote::Hold holdReading() { return m_reading->hold(); }
    // Before the appearance read, each time the page is shown.
    virtual void pageAppearing() {}
    // The content comes back once the editor has closed.
    virtual void restoreContent();

    const MacroDeviceType macroKind;

private:
    void handleNewMacroName(const QString &name);
    void tellReadFailed();

    KeyboardFunctionViews m_views;
    QWidget *m_editor = nullptr;
    QWidget *m_light = nullptr;
    // showTabAgain() is putting the tab shown back (no key report switch).
    bool m_reshowing = false;
    CreateNewConfigView *m_dialog = nullptr;
    ReadingNote *m_reading = nullptr;
    FunctionType m_selected = FunctionType::key;
};
