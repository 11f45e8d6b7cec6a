#pragma once

#include "gamepad/views/ControllerProfilePage.h"

#include "device/CustomConfigRecord.h"
#include "device/GamepadEnums.h"
#include "device/GamepadSlotConfig.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class GamepadWriteConfigManager;

// The PlinketXbox controller's profile page: the one profile the
// controller holds (slot 1 of its 2348-byte block) above the profiles kept
// on the computer for the controller's platform ("PlinketCacheManager_<mode>").
//
// Each time the page appears it switches the controller's key reports off
// and, 0.5 s later, reads the block under the loading overlay (a controller
// that reports its platform set meanwhile is asked for its slot data, 0x0D,
// once no transfer runs). The current row is slot 1 when it carries the
// configured tag, else the placeholder "空". A read ends in the rows shown
// or in a message with the overlay gone; a failed read keeps the rows.
//
// The user creates, renames, copies, removes ("移除", into the list),
// deletes and loads ("启用") profiles, and opens either kind on the function
// page (the controller's own with isNeedSync set, a stored one with it
// cleared; a stored profile's edits are kept in the store on return).
// Every change of the current row writes the whole block (slot 1 from the
// row, slots 2 and 3 the defaults, the shared values as last read) in
// 45-byte pieces, each with its CRC, then the save command; nothing is
// saved after a failed piece, the failure is shown and the controller read
// again. Changes made while a write runs are written, latest state only,
// once it has ended. A load takes the chosen profile out of the list only
// once the controller has saved it, and never drops a profile of the same
// name. GUI thread.
class PlinketXboxConfigVC : public ControllerSlotsPage
{
    Q_OBJECT
public:
    // The wait between the page appearing and the read.
    static constexpr int readDelayMs = 500;
    // A copy's name must stay below this many UTF-16 units.
    static constexpr int maxNameUnits = 16;

    explicit PlinketXboxConfigVC(QWidget *parent = nullptr);
    ~PlinketXboxConfigVC() override;

    // The menu items (title key, image name) of a current row and of a
    // stored row, in menu order.
    enum CurrentItem { CurrentRename, CurrentCopy, CurrentRemove, CurrentDelete };
    enum ListItem { ListLoad, ListRename, ListCopy, ListDelete };
    static QList<QPair<QString, QString>> currentMenuItems();
    static QList<QPair<QString, QString>> listMenuItems();

    // The placeholder row: a default profile named "空".
    static GamepadSlotConfig emptyProfile();
    static bool isEmptyProfile(const GamepadSlotConfig &profile);
    static QString profileName(const GamepadSlotConfig &profile);
    // The list the page works on: the controller's current platform.
    static GamepadMode listMode();

    void refreshUI() override;

    // Reading the controller's profile.
    void readConfig() { startRead(); }
    void showCurrentConfig();
    // Whether the controller's profile has been read (the current row exists).
    bool hasRead() const;

    // Creating.
    void showCreateDialog();
    void handleCreateResult(const QString &name, CreateConfigType type);

    // The current row's menu.
    void showCurrentMenu(int row);
    void handleCurrentMenu(int item);
    void handleRenameCurrentResult(const QString &name);

    // A stored row's menu.
    void showListMenu(int row);
    void handleListMenu(int item, int row);
    void handleRenameListResult(const QString &name, int row);
    void loadListProfile(int row);
    void copyProfile(const GamepadSlotConfig &profile);
    void deleteListProfile(int row);

    // Editing on the function page.
    void openCurrentProfile(int row);
    void openListProfile(int row);
    void handleFunctionPageReturn(int row);

    QStringList allProfileNames() const;
    // The block written for the current rows.
    QByteArray deviceBlock() const;
    // Writes the current rows, then the save command; `done` hears whether
    // the controller acknowledged the save.
    void writeDeviceProfile(std::function<void(bool)> done = {});
    void reloadListFromStore();

signals:
    // A read ended with the rows shown.
    void profileRead();

protected:
    void readSlots() override;
    void createRequested() override { showCreateDialog(); }
    void slotRowClicked(bool primary, int row) override;
    void listRowClicked(bool primary, int row) override;
    void resizeEvent(QResizeEvent *event) override;
    ReadPlan readPlan() override;
    std::expected<void, QString> takeBlock(const QByteArray &block) override;
    void readEnded() override;
    ConfigTransferLink *writeLink() override;
    void writesEnded() override;

private:
    void requestSlotData();
    void placeMenu(const GamepadConfigTableView *table, int row);
    void openFunctionPage(const GamepadSlotConfig &profile, int row, bool current);
    void setCurrentRow(int row, const GamepadSlotConfig &profile);
    void layoutRows();

    bool m_slotDataWanted = false;
    // Stored profiles on their way into the controller, hidden from the list
    // until the controller has saved them.
    QList<GamepadSlotConfig> m_leaving;
};
