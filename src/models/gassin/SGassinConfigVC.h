#pragma once

#include "device/ChunkedTransfer.h"
#include "models/gassin/SGassinModel.h"
#include "gamepad/views/ControllerProfilePage.h"
#include "kit/CreateNewConfigView.h"

#include "device/DeviceType.h"
#include "device/GamepadCustomCommand.h"
#include "device/RecordMacroFunRecord.h"

#include <QList>
#include <QMetaObject>
#include <QPair>
#include <QString>

#include <functional>
#include <optional>

class SGassinConfigManager;
class SGassinProfileTransfer;

// The SGassin controller's profile page: the three slots the controller
// holds ("当前配置") above the profiles kept on the computer ("配置列表",
// SGassinCacheManager).
//
// Once on screen the page reads the slots under the loading overlay: the
// slot-data request (0x0D) first; unless the controller is an S_Gassin
// itself, a second request by platform (Switch and D-input: 0x0D again;
// the X-mode platforms become Switch or X-input and every platform but
// Switch and D-input sends the set-platform request 0x14 and then 0x0D).
// The answer to the last 0x0D starts the 2768-byte block read. A good read
// sets the platform (Switch for the block's mode 0, else X-input) and shows
// the slots; slots without the configured tag show as "空". Any failure
// takes the overlay down with a message.
//
// Every change of a slot writes the three rows as one block (45-byte
// pieces, each with its CRC) and, once every piece is acknowledged, the
// save command. A load writes the block, then each macro of the loaded
// profile into the slot (bound in the slot's whole macro table), then one
// save. Copying or removing a slot first reads the slot's macros, which
// travel with the stored profile. Opening a slot tells the controller to
// select it (0x15). One device operation at a time: another asked for
// meanwhile is refused with a message.
class SGassinConfigVC : public ControllerSlotsPage
{
    Q_OBJECT
public:
    explicit SGassinConfigVC(QWidget *parent = nullptr);
    ~SGassinConfigVC() override;

    // Registers the page and the function page with the page factory.
    static void registerPages();

    QList<SGassinSlotModel> currentRows;
    QList<SGassinSlotModel> storedRows;

    // A copy's name may hold at most this many UTF-16 units (the block's
    // 32-byte name field).
    static constexpr int maxNameUnits = 16;
    // How long one step of the slot read waits for its answer.
    static constexpr int stepTimeoutMs = readStepTimeoutMs;
    static SGassinSlotModel emptyPlaceholder();
    static QString nameOf(const SGassinSlotModel &record);
    static bool isEmptyRow(const SGassinSlotModel &record);
    // The requests before the block read, for the connected kind and the
    // platform (which the X-mode platforms change).
    static QList<GamepadCustomCommand> openSequence(DeviceType kind, GamepadMode &platform);
    // A new profile named `name` for `platform`.
    static SGassinSlotModel newProfile(const QString &name, GamepadMode platform);

    void refreshUI() override;

    void readConfig();
    void reloadLists();
    void refreshStoredList();
    QStringList allConfigNames() const;

    void currentRowClicked(bool primary, int row);
    void listRowClicked(bool primary, int row) override;

    QList<QPair<QString, QString>> currentMenuItems(int row) const;
    QList<QPair<QString, QString>> storedMenuItems() const;
    void showCurrentMenu(int row);
    void showListMenu(int row);
    void handleCurrentMenu(int index);
    void handleListMenu(int row, int index);

    void showCreateDialog();
    void handleCreateResult(const QString &name, CreateConfigType type);
    void showRenameDialog(const SGassinSlotModel &record, std::function<void(const QString &)> result);
    void handleCurrentRename(const QString &name, const SGassinSlotModel &kept);
    void handleListRename(const QString &name, const SGassinSlotModel &kept, int row);
    // Copies a stored profile, or (`slot` set) a controller slot with its
    // macros read from the controller.
    void copyConfig(const SGassinSlotModel &record, std::optional<int> slot);
    void removeCurrentConfig();
    void deleteCurrentConfig(bool confirmed);
    void deleteListConfig(int row, bool confirmed);
    void moveToConfig(const QString &title);
    void loadIntoConfig(const QString &title, int row);
    // Writes the three current rows, then the save; `done` hears whether
    // the controller acknowledged the save.
    void writeConfigToController(std::function<void(bool)> done = {});
    bool isBusy() const;

    void functionPageClosed(int row, bool currentList);

signals:
    // A slot's macros were read for a copy or a removal.
    void macrosRead(int count);

protected:
    void readSlots() override { readConfig(); }
    void createRequested() override { showCreateDialog(); }
    void slotRowClicked(bool primary, int row) override { currentRowClicked(primary, row); }
    ReadPlan readPlan() override;
    std::expected<void, QString> takeBlock(const QByteArray &block) override;

private:
    void setCurrentRow(int row, const SGassinSlotModel &record);
    void openFunctionPage(const SGassinSlotModel &record, int row, bool currentList);
    bool refuseWhenBusy();
    // Reads slot `slot`'s macros (as stored profiles keep them).
    void readSlotMacros(int slot, const SGassinSlotModel &record, std::function<void(const QJsonArray &)> done);
    void writeEnded(bool ok, const QString &error, std::function<void(bool)> done);
    // Keeps slot `slot`'s macro table as the controller now holds it.
    void keepMacroTable(int slot, const QList<RecordMacroContent> &records);

    SGassinConfigManager *m_reader;
    SGassinProfileTransfer *m_transfer;
    std::optional<SGassinModel> m_lastRead;
    QString m_emptyWord;
};
