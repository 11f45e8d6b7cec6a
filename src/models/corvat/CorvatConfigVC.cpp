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
    // Framed for the page's controller, whichever card is shown by then.
    plan.readBlock = [this, platform = controllerPlatform()](ChunkedTransfer::ReadCompletion done) {
        m_reader->readConfig(platform, std::move(done));
    };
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
    const GamepadMode platform = model.gamepadMode == 1 ? GamepadMode::dinputMode : GamepadMode::xinputMode;
    notePlatform(platform);
    // In its turn among the page's controller's writes (a field write still out
    // goes first), awaiting its own answer; key reports come back on half
    // a second after it has ended, answered or not. Both go to the page's
    // controller, framed for it, whichever card is shown when they leave.
    const std::shared_ptr<GamepadDevice> own = controller();
    const std::weak_ptr<GamepadDevice> to = own;
    const auto keyReportsOn = [this, to] {
        Scheduler::instance()->schedule(kKeyReportsOnDelayMs, [this, to] {
            if (const auto device = to.lock())
                switchKeyReportingInTurn(false, device, this);
        }, this);
    };
    if (own)
        ControllerAsk::ask(own, ControllerAsk::platformRequest(platform), this,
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
