#pragma once

#include "device/ChunkedTransfer.h"
#include "gamepad/views/ControllerProfilePageOf.h"
#include "models/corvat/CorvatModel.h"

class CorvatConfigManager;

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
// Every change of a slot writes all three rows as one block (45-byte
// pieces, each with its CRC) and saves it once the controller has
// acknowledged every piece; a refused or unanswered write is shown and the
// slots are read again. A change made while a write runs is written once it
// has ended. The rows, menus and operations are the shared page's
// (ControllerSlotRowsPage).
class CorvatConfigVC : public ControllerSlotRowsPage<CorvatModel, CorvatSlotModel>
{
    Q_OBJECT
public:
    explicit CorvatConfigVC(QWidget *parent = nullptr);
    ~CorvatConfigVC() override;

    void handleConfigRead(const ChunkedTransfer::ReadResult &result) { handleReadResult(result); }

protected:
    ReadPlan readPlan() override;
    std::expected<CorvatModel, QString> parseBlock(const QByteArray &bytes) override;
    void blockRead(const CorvatModel &model) override;
    void setEditedRecord(const CorvatSlotModel &record) override;
    void configureFunctionPage(BaseVC *page, const CorvatSlotModel &record, int row) override;

private:
    CorvatConfigManager *m_reader;
};

// Registers the Corvat pages of this folder with the page factory.
void registerCorvatConfigPage();
