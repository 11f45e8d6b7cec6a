#pragma once

#include "keyboard/KeyLayouts.h"

#include "gamepad/KSaveGamepadData.h"
#include "keyboard/KeyCatalogue.h"
#include "keyboard/views/KeyPanelRules.h"
#include "macro/MacroDataModel.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class DeviceHub;
class KSelectButton;
class KTitleButton;
class MacroTableView;
class PopTableView;
class QLabel;
class SelectTableView;

// What a model's left panel tells KeyboardKeyPanel about its macros and
// key categories.
struct KeyboardKeyPanelKind {
    // The macro store kind the list shows.
    MacroDeviceType macroKind;
    // The stored macros in the list's order, and whether the selected key
    // runs a macro.
    QList<MacroDataModel> (*sortedMacros)();
    bool (*isBoundToSelectedKey)(const MacroDataModel &macro);
    // The categories a picked title is matched against (the category list
    // itself always offers KeyType::categoryList()).
    const QList<qint64> &(*categories)();
    // The table whose legends fill a category's entry list.
    KeyLayoutTable layout = KeyLayoutTable::Default;
};

// The body of the keyboard left panels that show key assignment on the key
// tab (and application) and a macro list on the macro tab (SNorrow,
// Trevel); any other tab shows nothing. The page sets `functionType` and
// calls reloadForFunctionType(); the child views are made once and reused,
// and the panel sends nothing while it merely repaints.
//
// This class holds the controls and everything the panels do alike: the
// category and entry lists (one outside-click filter closes them and the
// macro menu; Esc closes them first), Cancel, the macro row menu, copying a
// macro and handing a rename to the page (macroEditorHandler), and the
// callback slots it fills (keyClickHandler, macroActionHandler) on every
// rebuild and each time it is shown. A model's panel adds how a key's
// assignment is shown and saved, and how a macro is bound, unbound and
// deleted.
//
// Building takes two steps so the controls keep their order: the
// constructor makes them, the model's constructor makes its macro list and
// calls finishBuilding(). GUI thread only.
class KeyboardKeyPanel : public QWidget, public KeyPanelRules::PanelMessages
{
    Q_OBJECT
public:
    static constexpr int macroMenuRowPitch = 51;

    ~KeyboardKeyPanel() override;

    FunctionType functionType = FunctionType::key;
    // Shows the panel of functionType, installs the callbacks and asks the
    // key picture to redraw. Sends nothing.
    void reloadForFunctionType();
    // Reloads the macro list from the store.
    virtual void reloadMacroList() = 0;
    // Puts the panel's closures into keyClickHandler and macroActionHandler.
    void installHandlers();
    // The stored macros in the list's order.
    QList<MacroDataModel> sortedRows() const { return m_kind.sortedMacros(); }

    QLabel *titleLb;
    KTitleButton *createBtn;
    KSelectButton *firstBtn;
    KSelectButton *secondBtn;
    KTitleButton *sureBtn;
    KTitleButton *cancleBtn;
    SelectTableView *selectTb;
    PopTableView *popTb;
    // True while selectTb lists categories, false while it lists entries.
    bool isSelectOne = true;

    // --- Key assignment -----------------------------------------------------
    virtual void showKeyAssignment(KeyConfig key) = 0;
    void showCategoryList();
    void showEntryList();
    void selectListRow(int row);
    virtual void saveKeyAssignment() = 0;
    void cancelKeyAssignment();
    QString firstText() const;
    QString secondText() const;

    // --- Macros ---------------------------------------------------------------
    void macroRowClicked(bool nameArea, int row, double scrollOffset);
    void showMacroMenu(int row, double scrollOffset);
    // A row menu's entry: 0 bind or unbind, 1 rename, 2 copy, 3 delete.
    void handleMacroAction(int row, int action);
    // The delete question over the window; `confirm` hears the answer.
    void showDeleteAlert(std::function<void(bool)> confirm);

signals:
    // A message was shown to the user (already localised).
    void userTold(const QString &message);

protected:
    KeyboardKeyPanel(DeviceHub *hub, const KeyboardKeyPanelKind &kind, QWidget *parent);
    // The second building step (see the class comment).
    void finishBuilding(MacroTableView *macroList);

    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

    // Save and Cancel under the lower selector shown.
    void layoutSaveCancel();
    void setFirstText(const QString &text);
    void setSecondText(const QString &text, bool clickable);
    // Shows the message of string-table key `key` and tells userTold.
    void tell(const QString &key);

    // The model's macro transfers: the selected key's binding of `macro`
    // goes on or off; the macro at `row` is to be deleted (asked first).
    virtual void toggleMacroBinding(const MacroDataModel &macro) = 0;
    virtual void deleteMacroAt(int row) = 0;

    const KeyboardKeyPanelKind m_kind;
    QPointer<DeviceHub> m_hub;
    // The menu lives in the window while shown; the window may outlive or
    // predecease the panel.
    QPointer<PopTableView> m_pop;

private:
    void hideAll();
    void layoutPanel();
    void buildMacroPanel();

    MacroTableView *m_macroList = nullptr;
};
