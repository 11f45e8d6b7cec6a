#include "models/corvat/CorvatConfigVC.h"

#include "device/GamepadDevice.h"
#include "device/GamepadManager.h"
#include "device/DeviceHub.h"
#include "device/GamepadEnums.h"
#include "gamepad/ControllerAsk.h"
#include "gamepad/GamepadConfigManager.h"
#include "gamepad/GamepadKeyReporting.h"
#include "kit/PageFactory.h"
#include "models/corvat/CorvatCacheManager.h"
#include "models/corvat/CorvatConfigManager.h"
#include "models/corvat/CorvatFunctionVC.h"
#include "platform/Scheduler.h"

namespace {

// Key reports come back this long after a good read.
constexpr int kKeyReportsOnDelayMs = 500;

} // namespace

CorvatConfigVC::CorvatConfigVC(QWidget *parent)
    : ControllerSlotRowsPage({.logName = QStringLiteral("Corvat"),
                              .store = &CorvatCacheManager::shared(),
                              .functionPage = QStringLiteral("CorvatFunctionVC"),
                              .editedRecord = [] { return CorvatConfigData::shared().currentCorvatConfig; },
                              .editedOwner = []() -> EditedSlotOwner & { return CorvatConfigData::shared().currentOwner; }},
                             parent),
      m_reader(new CorvatConfigManager(this))
{
    setObjectName(QStringLiteral("CorvatConfigVC"));
    refreshUI();
}

CorvatConfigVC::~CorvatConfigVC() = default;

ControllerSlotsPage::ReadPlan CorvatConfigVC::readPlan()
{
    ReadPlan plan;
    plan.readBlock = [this](ChunkedTransfer::ReadCompletion done) { m_reader->readConfig(std::move(done)); };
    plan.cancelBlock = [this] { m_reader->transfer().cancel(); };
    plan.transfer = &m_reader->transfer();
    return plan;
}

std::expected<CorvatModel, QString> CorvatConfigVC::parseBlock(const QByteArray &bytes)
{
    return CorvatConfigManager::parseConfig(bytes);
}

void CorvatConfigVC::blockRead(const CorvatModel &model)
{
    CorvatConfigData::shared().corvatConfig = model;
    GamepadManager::shared().currentPlatform = model.gamepadMode == 1 ? GamepadMode::dinputMode
                                                                       : GamepadMode::xinputMode;
    // In its turn among the page's controller's writes (a field write still out
    // goes first), awaiting its own answer; key reports come back on half
    // a second after it has ended, answered or not.
    const auto keyReportsOn = [this] {
        Scheduler::instance()->schedule(kKeyReportsOnDelayMs, [this] { switchKeyReportingInTurn(false, this); }, this);
    };
    if (const auto own = controller())
        ControllerAsk::ask(own,
                           ControllerAsk::commandRequest(quint16(GamepadCustomCommand::customSetConfigPlatformCmd)), this,
                           [keyReportsOn](const ControllerAsk::Result &) { keyReportsOn(); });
    else
        keyReportsOn();
}

void CorvatConfigVC::setEditedRecord(const CorvatSlotModel &record)
{
    CorvatConfigData::shared().currentCorvatConfig = record;
}

void CorvatConfigVC::configureFunctionPage(BaseVC *page, const CorvatSlotModel &, int row)
{
    if (auto *function = qobject_cast<CorvatFunctionVC *>(page))
        function->currentRow = row;
}

void registerCorvatConfigPage()
{
    PageFactory::registerPage(QStringLiteral("CorvatConfigVC"), [] { return new CorvatConfigVC; });
}
