#pragma once

#include "device/CustomConfigRecord.h"
#include "device/GamepadEnums.h"
#include "device/GamepadSlotConfig.h"
#include "kit/CreateNewConfigView.h"
#include "gamepad/views/ControllerProfilePage.h"
#include "gamepad/views/ProfilePageHelpers.h"

#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QString>

#include <functional>

class GamepadConfigManager;
class GamepadConfigTableView;
class GamepadWriteConfigManager;
class KBackTextImgButton;
class KTitleButton;
class PopTableView;
class QLabel;

// The Lunden controller's profile page: the three configuration slots held
// in the controller above the profiles kept on the computer for the
// controller's current platform (LundenCacheManager).
//
// Each time the page appears it switches the controller's key reports off
// and reads the slots under the loading overlay: the set-platform request
// (0x14; skipped in D-input mode), the slot-data request (0x0D), then the
// 2348-byte configuration block on the chunked reader. Slots carrying the
// configured tag are shown by name, the others as "空". A read ends in the
// slots shown or in a message with the overlay gone; an error answer of the
// controller also closes the page two seconds later.
//
// The user creates, renames, copies, removes, deletes and moves profiles,
// loads a stored profile into slot 1 to 3, and opens a profile on the
// function page. Every change to a slot writes the whole block (45-byte
// pieces, each with its CRC) and then one save command; changes made while
// a write runs are written, latest state only, once it has ended. A load
// takes the chosen profile out of the list only once the controller has
// acknowledged the save; a failed write reads the slots again.
class LundenConfigVC : public ControllerSlotsPage
{
    Q_OBJECT
public:
    explicit LundenConfigVC(QWidget *parent = nullptr);
    ~LundenConfigVC() override;

    // The entries of the slot menu of slot row `row`, and of the list menu.
    static QList<MenuEntry> slotMenuEntries(int row);
    static QList<MenuEntry> listMenuEntries();
    const QList<MenuEntry> &shownMenu() const { return m_menu; }
    // The list row the list menu was opened for.
    int listMenuRow() const { return m_listMenuRow; }

    // The slot placeholder: the default profile named "空".
    static GamepadSlotConfig emptySlot();
    static bool isEmptyProfile(const GamepadSlotConfig &profile);
    static QString profileName(const GamepadSlotConfig &profile);
    // Names longer than this many UTF-16 units do not fit the device's field.
    static constexpr int maxNameUnits = 16;

    void refreshUI() override;

    // Reads the three slots from the controller.
    void readDeviceConfigs() { startRead(); }
    void showCurrentConfigs();
    void reloadListFromStore();

    // Table clicks: primary opens the profile, secondary its menu.
    void handleSlotTableClick(bool isPrimary, int row);
    void handleListTableClick(bool isPrimary, int row);
    void showSlotMenu(int row);
    void showListMenu(int row);
    void handleSlotMenuClick(int index);
    void handleListMenuClick(int index, int row);

    // The naming dialog.
    void showCreateConfigView();
    void createConfig(const QString &name, CreateConfigType type);
    QStringList allConfigNames() const;

    // The operations (slot and row indexes from 0).
    void moveSlotConfig(int fromSlot, int toSlot);
    void renameSlotConfig(int slot, const QString &name);
    void copyConfig(const GamepadSlotConfig &profile);
    void removeSlotConfig(int slot);
    void deleteSlotConfig(int slot);
    void loadListConfig(int toSlot, int row);
    void renameListConfig(int row, const QString &name);
    void deleteListConfig(int row);
    void handleFunctionPageClosed(int row);

    // The list the page works on: the controller's current platform.
    static GamepadMode listMode();

protected:
    void readSlots() override { readDeviceConfigs(); }
    void createRequested() override { showCreateConfigView(); }
    void slotRowClicked(bool primary, int row) override { handleSlotTableClick(primary, row); }
    void listRowClicked(bool primary, int row) override { handleListTableClick(primary, row); }
    ReadPlan readPlan() override;
    // The block last read, as a record; the slot rows come from it.
    std::expected<void, QString> takeBlock(const QByteArray &block) override;

private:

    void openFunctionPage(const GamepadSlotConfig &profile, int row, bool slot);
    void openNamingDialog(CreateConfigType type, const QString &current,
                          std::function<void(const QString &)> result);
    void closeNamingDialog();
    void placeMenu(bool slotMenu, int row);
    bool hasSlots() const;
    void setSlot(int slot, const GamepadSlotConfig &profile);

    // Writes the three slot rows, then the save command; `done` hears
    // whether the controller acknowledged the save.
    void writeSlots(ProfilePage::SaveLine line, std::function<void(bool)> done = {});

    GamepadConfigManager *m_reader;
    // The block last read (its shared fields are written back unchanged).
    std::optional<CustomConfigRecord> m_lastRead;
    QList<MenuEntry> m_menu;
    int m_listMenuRow = -1;
    std::function<void(const QString &)> m_namingResult;
    // Stored profiles being loaded into a slot, until the save is answered.
    QList<GamepadSlotConfig> m_leaving;
};

// Registers the Lunden pages of this folder with the page factory.
void registerLundenConfigPage();
