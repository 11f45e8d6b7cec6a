#include "models/lunden/LundenConfigVC.h"

#include "device/GamepadManager.h"
#include "device/KData.h"
#include "gamepad/GamepadConfigManager.h"
#include "gamepad/KSaveGamepadData.h"
#include "kit/PageFactory.h"
#include "models/lunden/LundenCacheManager.h"
#include "models/lunden/LundenKeyCatalogue.h"

LundenConfigVC::LundenConfigVC(QWidget *parent)
    : ControllerSlotRowsPage({.logName = QStringLiteral("config"),
                              .store = &LundenCacheManager::shared(),
                              .listMode = &LundenConfigVC::listMode,
                              .functionPage = QStringLiteral("LundenFunctionVC"),
                              .maxNameUnits = maxNameUnits,
                              .createTitleSize = 16,
                              .restyleBackButton = false,
                              .listMenuWidth = 130,
                              .confirmDeletes = false,
                              .storedRowSelectsSlot = false,
                              .hideLoadedUntilSaved = true,
                              .changeLine = ProfilePage::SaveLine::BeforeSending,
                              .loadLine = ProfilePage::SaveLine::AllData,
                              .editedRecord = [] { return KSaveGamepadData::shared().currentGamepadConfig; },
                              .editedOwner = []() -> EditedSlotOwner & { return KSaveGamepadData::shared().currentGamepadOwner; }},
                             parent),
      m_reader(new GamepadConfigManager(this))
{
    setObjectName(QStringLiteral("LundenConfigVC"));
    readRules.restartRunning = true;
    readRules.blockLater = false;
    readRules.errorAnswerCloses = true;
    readRules.platformAnswerNeedsPage = true;
    refreshUI();
}

LundenConfigVC::~LundenConfigVC() = default;

GamepadMode LundenConfigVC::listMode() { return GamepadManager::shared().currentPlatform; }

ControllerSlotsPage::ReadPlan LundenConfigVC::readPlan()
{
    using C = GamepadCustomCommand;
    // The platform is set first, except in D-input mode; the page's
    // controller's platform, whichever card is shown by then.
    const GamepadMode platform = controllerPlatform();
    ReadPlan plan;
    if (platform != GamepadMode::dinputMode)
        plan.steps << C::customSetConfigPlatformCmd;
    plan.steps << C::customReadSlotDataCmd;
    plan.readBlock = [this, platform](ChunkedTransfer::ReadCompletion done) {
        m_reader->readConfig(platform, std::move(done));
    };
    plan.cancelBlock = [this] { m_reader->transfer().cancel(); };
    plan.transfer = &m_reader->transfer();
    return plan;
}

std::expected<CustomConfigRecord, QString> LundenConfigVC::parseBlock(const QByteArray &bytes)
{
    return CustomConfigRecord::fromBytes(bytes);
}

void LundenConfigVC::blockRead(const CustomConfigRecord &record) { KSaveGamepadData::shared().gamepadConfig = record; }

void LundenConfigVC::setEditedRecord(const GamepadSlotConfig &record)
{
    KSaveGamepadData::shared().currentGamepadConfig = record;
}

GamepadSlotConfig LundenConfigVC::newRecord(const QString &name)
{
    GamepadSlotConfig record =
        ControllerProfileRows::renamed(LundenKeyCatalogue::defaultSlot(listMode()), name);
    record.flag = recordTag;
    return record;
}

void LundenConfigVC::functionPageClosed(int row, bool)
{
    closeChildPage();
    if (!KSaveKeyData::shared().isNeedSync)
        keepEditedStoredRow(row);
    else {
        // A slot was edited and sent: what the controller holds is shown,
        // and a write still out reaches the slot's row once it has ended.
        takeEditsOnceWritten(row);
        readConfig();
    }
    refreshUI();
}

void registerLundenConfigPage()
{
    PageFactory::registerPage(QStringLiteral("LundenConfigVC"), [] { return new LundenConfigVC; });
}
