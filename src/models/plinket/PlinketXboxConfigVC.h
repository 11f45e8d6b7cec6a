#pragma once

#include "gamepad/views/ControllerProfilePageOf.h"

#include "device/CustomConfigRecord.h"
#include "device/GamepadEnums.h"
#include "device/GamepadSlotConfig.h"

#include <QByteArray>

#include <functional>
#include <optional>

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
// The rows, menus and operations are the shared page's
// (ControllerSlotRowsPage) over one slot: the current row's menu has no
// moves, a stored row's loads with "启用", deletes are not confirmed, the
// empty current row takes no click, and a profile being loaded leaves the
// list at once (and comes back if the write fails). Every change of the
// current row writes the whole block (slot 1 from the row, slots 2 and 3
// the defaults, the shared values as last read) in 45-byte pieces, each
// with its CRC, then the save command, over the Plinket link. A stored
// profile's edits on the function page are kept in the store on return.
// GUI thread.
class PlinketXboxConfigVC : public ControllerSlotRowsPage<CustomConfigRecord, GamepadSlotConfig>
{
    Q_OBJECT
public:
    // The wait between the page appearing and the read.
    static constexpr int readDelayMs = 500;
    // A copy's name must stay below this many UTF-16 units.
    static constexpr int maxNameUnits = 16;

    explicit PlinketXboxConfigVC(QWidget *parent = nullptr);
    ~PlinketXboxConfigVC() override;

    // The list the page works on: the controller's current platform.
    static GamepadMode listMode();

    // Whether the controller's profile has been read (the current row exists).
    bool hasRead() const { return !currentRows.isEmpty(); }
    // The block written for the current rows.
    QByteArray deviceBlock() const;
    void writeConfigToController(std::function<void(bool)> done = {},
                                 ProfilePage::SaveLine line = ProfilePage::SaveLine::BeforeSending) override;
    void functionPageClosed(int row, bool currentList) override;

signals:
    // A read ended with the rows shown.
    void profileRead();

protected:
    void readSlots() override;
    void resizeEvent(QResizeEvent *event) override;
    ReadPlan readPlan() override;
    std::expected<void, QString> takeBlock(const QByteArray &block) override;
    std::expected<CustomConfigRecord, QString> parseBlock(const QByteArray &bytes) override;
    void blockRead(const CustomConfigRecord &record) override;
    void readEnded() override;
    ConfigTransferLink *writeLink() override;
    void writesEnded() override;
    void setEditedRecord(const GamepadSlotConfig &) override {}
    void configureFunctionPage(BaseVC *page, const GamepadSlotConfig &record, int row) override;

private:
    void requestSlotData();
    void layoutRows();

    bool m_slotDataWanted = false;
    // The controller the running (or last) block read went to.
    std::optional<qint32> m_readFrom;
};
