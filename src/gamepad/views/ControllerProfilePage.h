#pragma once

#include "kit/BaseVC.h"
#include "device/GamepadSlotConfig.h"
#include "kit/CreateNewConfigView.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

class GamepadConfigTableView;
class KBackTextImgButton;
class KTitleButton;
class PopTableView;
class QLabel;

// What every controller profile page shows and does the same way: the back
// button, the title, the create button, the list of the controller's slots
// over the list of stored profiles, the row menu and the naming dialog.
//
// The page lays them out, relabels them (retranslateViews()), wires the
// create and back buttons each time it appears, switches the controller's
// key reports off when it is about to appear and asks the model's page to
// read the slots once it is on screen (readSlots()). Table clicks reach
// slotRowClicked() and listRowClicked() (true for the name, false for the
// menu cell); a press or wheel turn outside the open menu closes it, and
// Esc cancels the dialog or closes the menu.
class ControllerProfilePage : public BaseVC
{
    Q_OBJECT
public:
    explicit ControllerProfilePage(QWidget *parent = nullptr);
    // A profile page whose two lists are not slot lists (a keyboard's
    // profiles): the page makes them, hands them over here with their
    // heights and wires their clicks itself; currentTbView and configTbView
    // stay null.
    struct OwnTables {
        QWidget *current = nullptr;
        QWidget *list = nullptr;
        int currentHeight = 0;
        int listHeight = 0;
    };
    ControllerProfilePage(const OwnTables &tables, QWidget *parent = nullptr);
    ~ControllerProfilePage() override;

    KBackTextImgButton *backBtn = nullptr;
    QLabel *titleLb = nullptr;
    KTitleButton *createBtn = nullptr;
    QLabel *currentLb = nullptr;
    QLabel *configListLb = nullptr;
    GamepadConfigTableView *currentTbView = nullptr;
    GamepadConfigTableView *configTbView = nullptr;
    PopTableView *popTb = nullptr;
    CreateNewConfigView *newConfigView = nullptr;
    // The slot row whose menu was opened last.
    int currentConfigIndex = 0;

    void installHandlers() override;

    // Asks "确定删除？"; `action` hears whether it was confirmed.
    void showDeleteConfirm(std::function<void(bool)> action);

protected:
    // The model page's parts.
    virtual void readSlots() = 0;
    virtual void createRequested() = 0;
    virtual void slotRowClicked(bool primary, int row) = 0;
    virtual void listRowClicked(bool primary, int row) = 0;

    // Sets the texts of the shared views; the create button's title at
    // `createTitleSize` points.
    void retranslateViews(int createTitleSize);
    void layoutViews();

    // Opens the row menu with `items` (the items it holds already when
    // `items` is empty); `click` hears the index chosen. The model's page
    // places the menu.
    void showMenu(const QList<QPair<QString, QString>> &items, std::function<void(int)> click);
    // Opens the naming dialog over the page for a new profile, refusing
    // `names`; `result` hears its answer (an empty name when cancelled).
    void showCreateDialog(const QStringList &names, std::function<void(const QString &, CreateConfigType)> result);
    // Opens the naming dialog over the page to rename `name`, refusing
    // `names`; a name given reaches `result`, then the dialog closes.
    void showRenameDialog(const QString &name, const QStringList &names, std::function<void(const QString &)> result);
    // Takes the naming dialog (and the row menu) down and shows the page's
    // views again.
    void closeDialog();

    // For pages whose tables hold the controllers' slot records: the
    // placeholder of an empty slot (the default profile named "空"), the
    // test for it, the names of the slot rows followed by those of the list
    // rows, and, after a language change, the slot rows named with the
    // placeholder word of the previous language renamed to the current one.
    static GamepadSlotConfig emptySlotProfile();
    static bool isEmptySlotProfile(const GamepadSlotConfig &profile);
    QStringList tableProfileNames() const;
    void relabelEmptySlots();

    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void(const QString &)> m_renameResult;
    // The placeholder word of the language the slot rows were last named in.
    QString m_emptyWord;
    OwnTables m_tables;
};
