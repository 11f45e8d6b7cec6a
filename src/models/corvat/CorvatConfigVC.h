#pragma once

#include "device/ChunkedTransfer.h"
#include "models/corvat/CorvatModel.h"
#include "gamepad/views/ControllerProfilePage.h"
#include "kit/CreateNewConfigView.h"

#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <optional>

class CorvatConfigManager;
class GamepadWriteConfigManager;

// The Corvat controller's profile page: the three slots the controller
// holds ("当前配置") above the profiles kept on the computer ("配置列表",
// CorvatCacheManager, one list for every platform).
//
// Each time the page comes on screen it switches the controller's key
// reports off and reads the whole 1592-byte block under the loading
// overlay. A good read sets the platform (D-input when the block's mode is
// 1, else X-input), sends the set-platform request, switches key reports on
// again half a second later and shows the slots; slots without the
// configured tag show as "空". A failed or unreadable block takes the
// overlay down with a message.
//
// The two row menus are title lists: "移动到配置<n>" / "加载到配置<n>" name
// their slot by the digit in the title, the others go by their index. Every
// change of a slot writes all three rows as one block (45-byte pieces, each
// with its CRC) and saves it once the controller has acknowledged every
// piece; a refused or unanswered write is shown and the slots are read
// again. A change made while a write runs is written once it has ended.
class CorvatConfigVC : public ControllerSlotsPage
{
    Q_OBJECT
public:
    explicit CorvatConfigVC(QWidget *parent = nullptr);
    ~CorvatConfigVC() override;

    // The records behind the two lists (the tables show their names).
    QList<CorvatSlotModel> currentRows;
    QList<CorvatSlotModel> storedRows;

    // A copy's name may hold at most this many UTF-16 units (the block's
    // 32-byte name field).
    static constexpr int maxNameUnits = 16;
    static CorvatSlotModel emptyPlaceholder();
    static QString nameOf(const CorvatSlotModel &record);
    static bool isEmptyRow(const CorvatSlotModel &record);
    // The slot number (1-3) a menu title names: its first run of digits.
    static std::optional<int> slotNumberOf(const QString &title);

    void refreshUI() override;

    // Reading the controller's slots.
    void readConfig() { startRead(); }
    void handleConfigRead(const ChunkedTransfer::ReadResult &result) { handleReadResult(result); }
    void reloadLists();
    void refreshStoredList();
    QStringList allConfigNames() const;

    // Table clicks: true for the name cell (opens the function page), false
    // for the menu cell.
    void currentRowClicked(bool picture, int row);
    void listRowClicked(bool picture, int row) override;

    // The row menus, as (title, image) pairs.
    void buildCurrentMenu();
    void showCurrentMenu(int row);
    void showListMenu(int row);
    void handleCurrentMenu(int index);
    void handleListMenu(int row, int index);

    // The operations.
    void showCreateDialog();
    void handleCreateResult(const QString &name, CreateConfigType type);
    void showRenameDialog(const CorvatSlotModel &record, std::function<void(const QString &)> result);
    void handleCurrentRename(const QString &name, const CorvatSlotModel &kept);
    void handleListRename(const QString &name, const CorvatSlotModel &kept, int row);
    void copyConfig(const CorvatSlotModel &record);
    void removeCurrentConfig();
    void deleteCurrentConfig(bool confirmed);
    void deleteListConfig(int row, bool confirmed);
    void moveToConfig(const QString &title);
    void executeMove(int slotNumber);
    void loadIntoConfig(const QString &title, int row);
    // Writes the three current rows, then the save; `done` hears whether
    // the controller acknowledged the save.
    void writeConfigToController(std::function<void(bool)> done = {});

    // The function page closed: its record goes back into its row (and a
    // stored record into the store).
    void functionPageClosed(int row, bool currentList);

protected:
    void readSlots() override { readConfig(); }
    void createRequested() override { showCreateDialog(); }
    void slotRowClicked(bool primary, int row) override { currentRowClicked(primary, row); }
    ReadPlan readPlan() override;
    std::expected<void, QString> takeBlock(const QByteArray &block) override;

private:
    void openFunctionPage(const CorvatSlotModel &record, int row, bool currentList);
    void setCurrentRow(int row, const CorvatSlotModel &record);

    CorvatConfigManager *m_reader;
    // The block last read: the values the slots share are written back.
    std::optional<CorvatModel> m_lastRead;
    // The placeholder name of the language the rows were last named in.
    QString m_emptyWord;
};

// Registers the Corvat pages of this folder with the page factory.
void registerCorvatConfigPage();
