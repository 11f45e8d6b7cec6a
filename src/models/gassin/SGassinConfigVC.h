#pragma once

#include <QHash>
#include <QJsonArray>

#include "device/ChunkedTransfer.h"
#include "device/DeviceType.h"
#include "device/GamepadCustomCommand.h"
#include "device/RecordMacroFunRecord.h"
#include "gamepad/views/ControllerProfilePageOf.h"
#include "models/gassin/SGassinModel.h"

#include <QJsonArray>
#include <QList>

#include <functional>
#include <memory>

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
// select it (0x15), which it does not answer: its current slot is read
// back (a 2-byte read at 18) and a controller not on the opened slot is
// told (slotNotSelectedText()). One device operation at a time: another asked for
// meanwhile is refused with a message. Empty rows take no click. The rows,
// menus and operations are the shared page's (ControllerSlotRowsPage).
class SGassinConfigVC : public ControllerSlotRowsPage<SGassinModel, SGassinSlotModel>
{
    Q_OBJECT
public:
    explicit SGassinConfigVC(QWidget *parent = nullptr);
    ~SGassinConfigVC() override;

    // Registers the page and the function page with the page factory.
    static void registerPages();

    // Told when the controller, read back after a slot was opened, is not
    // on that slot (a string-table key).
    static QString slotNotSelectedText()
    {
        return QStringLiteral("控制器没有切换到这个配置：请在控制器上切换，或再次打开这个配置");
    }
    // How long one step of the slot read waits for its answer.
    static constexpr int stepTimeoutMs = readStepTimeoutMs;
    // The requests before the block read, for the connected kind and the
    // platform (which the X-mode platforms change).
    static QList<GamepadCustomCommand> openSequence(DeviceType kind, GamepadMode &platform);
    // A new profile named `name` for `platform`.
    static SGassinSlotModel newProfile(const QString &name, GamepadMode platform);

    void readConfig() override;
    void writeConfigToController(std::function<void(bool)> done = {},
                                 ProfilePage::SaveLine line = ProfilePage::SaveLine::AfterSending) override;
    bool isBusy() const;

signals:
    // A slot's macros were read for a copy or a removal.
    void macrosRead(int count);

protected:
    ReadPlan readPlan() override;
    std::expected<SGassinModel, QString> parseBlock(const QByteArray &bytes) override;
    void blockRead(const SGassinModel &model) override;
    SGassinSlotModel newRecord(const QString &name) override;
    void slotTaken(int slot, const SGassinSlotModel &source, const SGassinSlotModel &target,
                   std::function<void(const SGassinSlotModel &)> done) override;
    void writeLoad(int slot, std::function<void(bool)> done) override;
    bool refuseWhenBusy() override;
    void beforeFunctionPage(int row, bool currentList) override;
    void setEditedRecord(const SGassinSlotModel &record) override;
    void configureFunctionPage(BaseVC *page, const SGassinSlotModel &record, int row) override;

private:
    void writeEnded(bool ok, const QString &error, std::function<void(bool)> done);
    // A write that ended after its page went: a failure is told on the page
    // shown.
    static void tellFailureWithoutPage(bool ok, const QString &error);
    static SGassinProfileTransfer &transfer();
    // Keeps slot `slot`'s macro table as the controller now holds it.
    void keepMacroTable(int slot, const QList<RecordMacroContent> &records);

    SGassinConfigManager *m_reader;
    // The kind of the card the page was opened from (its read's steps
    // differ by kind).
    DeviceType m_kind = DeviceType::S_Gassin;
    // While the slot just opened is read back: the hold of the function
    // page's "Reading…", given once that page is made.
    std::weak_ptr<std::shared_ptr<void>> m_slotReadShown;
    // The macros each slot held when last read (slotTaken()), until a load
    // into it has ended: kept beside the page, as the load may outlive it.
    std::shared_ptr<QHash<int, QJsonArray>> m_slotMacros = std::make_shared<QHash<int, QJsonArray>>();
};
