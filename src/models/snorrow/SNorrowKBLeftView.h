#pragma once

#include "gamepad/KSaveGamepadData.h"
#include "keyboard/KeyCatalogue.h"
#include "keyboard/KeyLayouts.h"
#include "macro/MacroDataModel.h"
#include "models/snorrow/SNorrowKBMacroManager.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class HIDManager;
class KSelectButton;
class KTitleButton;
class PopTableView;
class QLabel;
class SNorrowKBDataManager;
class SNorrowKbMacroTableView;
class SelectTableView;

// The left panel of the SNorrow function page: key assignment on the key
// tab, the macro list on the macro tab.
//
// Key tab: a keyboard key or an accessory key clicked on the key picture
// (keyClickHandler) shows its assignment as a category and an entry; Save
// turns the choice into a key record. While the edited profile is the
// keyboard's own (isNeedSync) the record is written with key reports off
// (08 00, 01 00 + record, 08 01; for an accessory key 12 00 + record and
// then its record's valid flag) under the loading overlay, and only the
// keyboard's acknowledgement changes the profile entry and the key's name;
// an error reply, silence or the keyboard's removal ends the wait, clears
// the overlay and tells the user. Out of sync the profile changes at once
// and nothing is sent.
//
// Macro tab: the keyboard's macros, those the selected key runs first. A
// row's menu binds or unbinds the selected key, renames, copies or deletes.
// Bind, unbind and deleting a macro that is on the keyboard switch key
// reports off and run the macro manager's operation under the overlay; a
// bind ends with the accessory record's flag (64 x slot, 0 for a keyboard
// key). Copying, and deleting a macro only the computer holds, change the
// store alone.
class SNorrowKBLeftView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int macroMenuRowPitch = 51;
    static constexpr int accessoryRecordSize = 64;

    explicit SNorrowKBLeftView(HIDManager *hub = nullptr, QWidget *parent = nullptr);
    ~SNorrowKBLeftView() override;

    FunctionType functionType = FunctionType::key;
    // Shows the panel of functionType (key and application: key assignment;
    // macro: the macro list; any other: nothing), installs the callbacks and
    // asks the key picture to redraw. Sends nothing.
    void reloadForFunctionType();
    // Reloads the macro list from the store.
    void reloadMacroList();
    // Puts the panel's closures into keyClickHandler and macroActionHandler.
    void installHandlers();

    QLabel *titleLb;
    KTitleButton *createBtn;
    KSelectButton *firstBtn;
    KSelectButton *secondBtn;
    KTitleButton *sureBtn;
    KTitleButton *cancleBtn;
    SelectTableView *selectTb;
    PopTableView *popTb;
    SNorrowKbMacroTableView *macroTb;
    // True while selectTb lists categories, false while it lists entries.
    bool isSelectOne = true;

    // --- Key assignment -----------------------------------------------------
    void showKeyAssignment(KeyConfig key);
    void showCategoryList();
    void showEntryList();
    void selectListRow(int row);
    void saveKeyAssignment();
    void cancelKeyAssignment();
    bool isSaving() const { return m_saving; }
    QString firstText() const;
    QString secondText() const;
    // The categories the category list offers, in order.
    static const QList<qint64> &categories();
    // The table whose legends name a stored entry's category: the edition's
    // own for the ISO editions, the 68-key table otherwise.
    static KeyLayoutTable editionTable();

    // --- Macros ---------------------------------------------------------------
    void macroRowClicked(bool nameArea, int row, double scrollOffset);
    void showMacroMenu(int row, double scrollOffset);
    void handleMacroAction(int row, int action);
    // The stored keyboard macros in the list's order.
    static QList<MacroDataModel> sortedMacros();
    bool isMacroOperationRunning() const { return m_macroRunning; }
    // Asks over the window whether the macro at `row` is to be deleted, and
    // deletes it when the user confirms.
    void showDeleteConfirm(int row);

    // Messages (localisation keys).
    static QString noKeyboardText() { return QStringLiteral("未连接键盘"); }
    static QString keySaveFailedText() { return QStringLiteral("按键保存失败"); }
    static QString macroTransferFailedText() { return QStringLiteral("宏写入失败"); }

signals:
    // A message was shown to the user (already localised).
    void userTold(const QString &message);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void setupKeyMode();
    void setupMacroMode();
    void layoutPanel();
    void layoutSaveCancel();
    void hideAll();
    void closeLists();
    void setFirstText(const QString &text);
    void setSecondText(const QString &text, bool clickable);
    void showQuorlKeyAssignment();
    void saveQuorlKeyAssignment();
    // After the keyboard took the record (or at once out of sync).
    void finishKeySave();
    void finishQuorlKeySave();
    // Out of sync: runs `local` (the change stays on the computer) and gives
    // nothing; without a keyboard says so and gives nothing; otherwise puts
    // the overlay up and gives the keyboard's hub to write to.
    SNorrowKBDataManager *startSave(const std::function<void()> &local);
    void saveFailed();
    void tell(const QString &key);
    SNorrowKBDataManager *data() const;

    // Key reports off, then `operation` of the macro manager for `macro`;
    // `then` runs after a success before the wait ends.
    void runMacroOperation(const MacroDataModel &macro, MacroOperation operation, const QString &oldName,
                           std::function<void(std::function<void(bool)>)> then = {});
    void macroOperationEnded(bool ok);

    QPointer<HIDManager> m_hub;
    QPointer<PopTableView> m_pop;
    KeyLayoutInfo m_key;
    bool m_saving = false;
    bool m_macroRunning = false;
};
