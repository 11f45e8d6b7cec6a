#pragma once

#include "app/BaseVC.h"

class CreateNewConfigView;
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

    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};
