#pragma once

#include "gamepad/KSaveGamepadData.h"
#include "keyboard/KeyCatalogue.h"
#include "keyboard/KeyLayouts.h"
#include "macro/MacroDataModel.h"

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
class SNorrowKBMacroManager;
class SNorrowKbMacroTableView;
class SelectTableView;

// The left panel of the Trevel function page: key assignment on the key
// tab (and application), the macro section on the macro tab, nothing on
// any other. The page sets `functionType` and calls
// reloadForFunctionType(); the child views are made once and reused, and
// the panel sends nothing while it merely repaints.
//
// Key assignment: a key clicked on the key picture (keyClickHandler) shows
// its assignment as a category and a value; an accessory key selected on
// the picture (KSaveKeyData::quorlKeyInfo) shows its accessory entry. A new
// choice is saved into the edited profile (currentPavlinKbConfig) or, for
// an accessory key, into that accessory's record only. While the profile is
// the keyboard's own (isNeedSync) the entry is written to the keyboard in a
// key-report bracket under the loading overlay: a keyboard key as 01 (the
// entry at 40 + 12 * position), an accessory key as 12 at its place in the
// accessory block, then the accessory slot flag. Only the keyboard's
// acknowledgement changes the entry and the key's name; an error reply,
// the keyboard's removal or silence ends the wait, switches key reports
// back on, tells the user and leaves entry and name as they were.
//
// Macros: the stored macros of macro store kind SNorrowPavlinKb, those of
// the selected key first; a row's menu binds or unbinds the macro for the
// selected key, renames, copies or deletes it, through the keyboard's macro
// manager. Each transfer ends once (a time-out guards it) and switches key
// reports back on. GUI thread only.
class STrevelKbLeftView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int keySaveTimeoutMs = 6000;
    static constexpr int macroTransferTimeoutMs = 20000;
    static constexpr int macroMenuRowPitch = 51;

    explicit STrevelKbLeftView(HIDManager *hub = nullptr, QWidget *parent = nullptr);
    ~STrevelKbLeftView() override;

    FunctionType functionType = FunctionType::key;
    // Shows the panel of functionType and asks the key picture to redraw.
    void reloadForFunctionType();
    // Reloads the macro list from the store.
    void reloadMacroList();
    // Puts the panel's closures into the keyboard callback slots (each
    // rebuild and each time the panel is shown).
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
    // True while selectTb lists categories, false while it lists values.
    bool isSelectOne = true;

    // --- Key assignment ----------------------------------------------------
    void showKeyAssignment(KeyConfig key);
    void showCategoryList();
    void showKeyList();
    void handleListSelection(int row);
    void saveKeyAssignment();
    void cancelKeyAssignment();
    bool isSaving() const { return m_saveGeneration.has_value(); }
    QString firstText() const;
    QString secondText() const;

    // --- Macros -------------------------------------------------------------
    void handleMacroRowClick(bool isLeft, int row, double scrollOffset);
    void showMacroMenu(int row, double scrollOffset);
    void handleMacroAction(int index, int action);
    // The stored macros in the list's order.
    static QList<MacroDataModel> sortedMacros();
    bool isMacroTransferRunning() const { return m_macroGeneration.has_value(); }

    void showDeleteAlert(std::function<void(bool)> confirm);

    // Messages (string-table keys).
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
    void buildKeyPanel();
    void buildMacroPanel();
    void hideAllChildren();
    void layoutPanel();
    void layoutConfirmButtons();
    void setFirstText(const QString &text);
    void setSecondText(const QString &text, bool clickable);
    void showAccessoryAssignment();
    void openList(QWidget *under);
    void saveAccessoryAssignment();
    // Starts the wait for a key write: overlay, time-out; the generation.
    int beginSave();
    void finishSave(int generation, bool ok);
    void tell(const QString &key);
    void switchKeyReportsOn();
    SNorrowKBDataManager *data() const;
    SNorrowKBMacroManager *macros() const;

    enum class MacroTransfer { Bind, Unbind, Delete };
    void startMacroTransfer(const MacroDataModel &macro, MacroTransfer kind);
    void macroTransferEnded(int generation, bool ok);

    QPointer<HIDManager> m_hub;
    QPointer<PopTableView> m_pop;
    KeyLayoutInfo m_key;
    // The write that waits for the keyboard (its number; a late end of an
    // older one is ignored) and the local change its acknowledgement makes.
    std::optional<int> m_saveGeneration;
    int m_generations = 0;
    std::function<void()> m_onSaved;
    bool m_savingAccessory = false;
    std::optional<int> m_macroGeneration;
    // The time-outs of the running write and macro transfer.
    std::optional<quint64> m_saveWatch;
    std::optional<quint64> m_macroWatch;
    void cancelWatch(std::optional<quint64> &watch);
};
