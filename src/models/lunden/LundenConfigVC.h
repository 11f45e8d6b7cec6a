#pragma once

#include "device/CustomConfigRecord.h"
#include "device/GamepadEnums.h"
#include "device/GamepadSlotConfig.h"
#include "gamepad/views/ControllerProfilePageOf.h"

class GamepadConfigManager;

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
// The rows, menus and operations are the shared page's
// (ControllerSlotRowsPage); here deletes are not confirmed, a profile being
// loaded leaves the list at once (and comes back if the write fails), and
// closing the function page on a slot reads the slots again. Every change
// to a slot writes the whole block (45-byte pieces, each with its CRC) and
// then one save command.
class LundenConfigVC : public ControllerSlotRowsPage<CustomConfigRecord, GamepadSlotConfig>
{
    Q_OBJECT
public:
    explicit LundenConfigVC(QWidget *parent = nullptr);
    ~LundenConfigVC() override;

    // The list the page works on: the controller's current platform.
    static GamepadMode listMode();
    // Names longer than this many UTF-16 units do not fit the device's field.
    static constexpr int maxNameUnits = 16;

    void functionPageClosed(int row, bool currentList) override;

protected:
    ReadPlan readPlan() override;
    std::expected<CustomConfigRecord, QString> parseBlock(const QByteArray &bytes) override;
    void blockRead(const CustomConfigRecord &record) override;
    void setEditedRecord(const GamepadSlotConfig &record) override;
    // A new profile maps the keys by the Lunden's own default table.
    GamepadSlotConfig newRecord(const QString &name) override;
    void configureFunctionPage(BaseVC *, const GamepadSlotConfig &, int) override {}

private:
    GamepadConfigManager *m_reader;
};

// Registers the Lunden pages of this folder with the page factory.
void registerLundenConfigPage();
