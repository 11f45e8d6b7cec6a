#include "models/plinket/PlinketXboxConfigVC.h"

#include "models/plinket/PlinketConfigManager.h"
#include "models/plinket/PlinketDataManager.h"
#include "models/plinket/PlinketTransferLink.h"
#include "models/plinket/PlinketXboxFunctionVC.h"

#include "device/GamepadDevice.h"
#include "device/GamepadManager.h"
#include "device/DeviceHub.h"
#include "device/GamepadEnums.h"
#include "gamepad/ControllerAsk.h"
#include "gamepad/KSaveGamepadData.h"
#include "kit/PageFactory.h"
#include "platform/Scheduler.h"

#include <QLabel>

namespace {

const bool registeredPlinketXboxConfigVC = [] {
    PageFactory::registerPage(QStringLiteral("PlinketXboxConfigVC"), [] { return new PlinketXboxConfigVC; });
    return true;
}();

constexpr int kCurrentTableHeight = 57;

} // namespace

PlinketXboxConfigVC::PlinketXboxConfigVC(QWidget *parent)
    : ControllerSlotRowsPage({.logName = QStringLiteral("PlinketXbox"),
                              .store = &PlinketCacheManager::shared(),
                              .listMode = &PlinketXboxConfigVC::listMode,
                              .functionPage = QStringLiteral("PlinketXboxFunctionVC"),
                              .shownSlots = 1,
                              .maxNameUnits = maxNameUnits,
                              .copyLimitIncluded = false,
                              .createTitleSize = 16,
                              .restyleBackButton = false,
                              .slotMenuWidth = 120,
                              .listMenuWidth = 120,
                              .listMenuAtRow = true,
                              .loadTitle = QStringLiteral("启用"),
                              .loadImage = QStringLiteral("JPPlat_Enter"),
                              .emptySlotsInert = true,
                              .confirmDeletes = false,
                              .storedRowSelectsSlot = false,
                              .hideLoadedUntilSaved = true,
                              .loadTagsKeyMap = false,
                              .loadBeforeReadText = QStringLiteral("请等待配置读取完成"),
                              .moveLine = ProfilePage::SaveLine::BeforeSending,
                              .changeLine = ProfilePage::SaveLine::BeforeSending,
                              .loadLine = ProfilePage::SaveLine::BeforeSending,
                              .editedRecord = [] { return KSaveGamepadData::shared().currentGamepadConfig; },
                              .editedOwner = []() -> EditedSlotOwner & { return KSaveGamepadData::shared().currentGamepadOwner; }},
                             parent)
{
    setObjectName(QStringLiteral("PlinketXboxConfigVC"));
    // The profile is read over the Plinket link, whether or not a controller
    // of the shared kind is connected.
    readRules.needsController = false;
    connect(this, &ControllerSlotsPage::slotsRead, this, &PlinketXboxConfigVC::profileRead);
    refreshUI();
    layoutRows();
}

// Its blocks are made by this page (deviceBlock()): those still to be sent
// are made before its members go.
PlinketXboxConfigVC::~PlinketXboxConfigVC() { handOverWrites(); }

GamepadMode PlinketXboxConfigVC::listMode() { return GamepadManager::shared().currentPlatform; }

void PlinketXboxConfigVC::resizeEvent(QResizeEvent *event)
{
    ControllerProfilePage::resizeEvent(event);
    layoutRows();
}

void PlinketXboxConfigVC::layoutRows()
{
    // One current row instead of three: the list moves up under it.
    const int w = width();
    const auto below = [](QWidget *above, int gap) { return above->geometry().bottom() + 1 + gap; };
    currentTbView->setGeometry((w - 400) / 2, below(currentLb, 12), 400, kCurrentTableHeight);
    configListLb->setGeometry((w - 328) / 2, below(currentTbView, 42), 328, 34);
    configTbView->setGeometry((w - 400) / 2, below(configListLb, 12), 400, 208);
    placeReadAgain();
}

// --- Reading ---------------------------------------------------------------

void PlinketXboxConfigVC::readSlots()
{
    QPointer<PlinketXboxConfigVC> self(this);
    Scheduler::instance()->schedule(readDelayMs, [self] {
        if (self && self->isCurrent)
            self->readConfig();
    }, this);
}

ControllerSlotsPage::ReadPlan PlinketXboxConfigVC::readPlan()
{
    DeviceHub *hub = DeviceHub::shared();
    QPointer<PlinketXboxConfigVC> self(this);
    // Only the controller the page shows asks for its slot data by telling
    // that its platform was set; another controller's message (or the
    // answer to another page's request) asks for nothing.
    if (PlinketDataManager *dm = PlinketDataManager::of(hub))
        dm->handlerPlatformSet = [self](qint32 from) {
            const auto own = self ? self->controller() : nullptr;
            if (self && self->isCurrent && own && own->deviceId() == from)
                self->requestSlotData();
        };
    ReadPlan plan;
    plan.readBlock = [self, platform = controllerPlatform()](ChunkedTransfer::ReadCompletion done) {
        // The read's requests all go to the page's controller, whatever card
        // is on show when it ends: what it reads is that controller's.
        if (self) {
            const auto own = self->controller();
            self->m_readFrom = own ? std::optional(own->deviceId()) : std::nullopt;
        }
        PlinketConfigManager::shared().readConfig(platform, std::move(done));
    };
    plan.cancelBlock = [] { PlinketConfigManager::shared().transfer().cancel(); };
    plan.transfer = &PlinketConfigManager::shared().transfer();
    return plan;
}

void PlinketXboxConfigVC::readEnded()
{
    if (m_slotDataWanted)
        requestSlotData();
}

void PlinketXboxConfigVC::requestSlotData()
{
    // Asked between transfers only: the slot-data request would take the
    // place of a piece waiting for its answer.
    if (isReading() || isWriting()) {
        m_slotDataWanted = true;
        return;
    }
    m_slotDataWanted = false;
    // In its turn among the page's controller's writes, awaiting its own
    // answer.
    if (const auto own = controller())
        ControllerAsk::ask(own,
                           ControllerAsk::commandRequest(rawValue(GamepadCustomCommand::customReadSlotDataCmd)), this,
                           {});
}

std::expected<void, QString> PlinketXboxConfigVC::takeBlock(const QByteArray &block)
{
    if (!PlinketConfigManager::parseConfig(block)) {
        // Said as it stands, without the read-failure prefix.
        ProfilePage::showToast(L(QStringLiteral("配置数据无法解析")));
        emit readFailed(QStringLiteral("配置数据无法解析"));
        return std::unexpected(QString());
    }
    return ControllerSlotRowsPage::takeBlock(block);
}

std::expected<CustomConfigRecord, QString> PlinketXboxConfigVC::parseBlock(const QByteArray &bytes)
{
    return PlinketConfigManager::parseConfig(bytes);
}

void PlinketXboxConfigVC::blockRead(const CustomConfigRecord &record)
{
    KSaveGamepadData::shared().plinketConfig = record;
    const GamepadMode mode = gamepadModeFromRaw(record.gamepadMode).value_or(GamepadMode::none);
    notePlatform(mode);
    if (PlinketDataManager *dm = PlinketDataManager::of(DeviceHub::shared()); dm && m_readFrom)
        dm->noteMode(*m_readFrom, mode);
}

// --- Writing ---------------------------------------------------------------

QByteArray PlinketXboxConfigVC::deviceBlock() const
{
    // The slots not shown are the defaults of this controller's platform.
    const GamepadMode mode = m_lastRead ? gamepadModeFromRaw(m_lastRead->gamepadMode).value_or(controllerPlatform())
                                        : controllerPlatform();
    const CustomConfigRecord defaults = CustomConfigRecord::defaultRecord(mode);
    QList<GamepadSlotConfig> rows;
    for (int i = 0; i < CustomConfigRecord::slotCount; ++i) {
        if (i < currentRows.size())
            rows << currentRows.at(i);
        else
            rows << defaults.slotConfig(i).value_or(GamepadSlotConfig{});
    }
    CustomConfigRecord record = CustomConfigRecord::fromSlots(rows);
    // The values the slots share stay as this controller has them.
    if (m_lastRead) {
        record.crcValue = m_lastRead->crcValue;
        record.gamepadMode = m_lastRead->gamepadMode;
        record.curSlot = m_lastRead->curSlot;
    }
    return record.toBytes();
}

void PlinketXboxConfigVC::writeConfigToController(std::function<void(bool)> done, ProfilePage::SaveLine line)
{
    // The rows as they are when the write starts are written.
    writeRows([this]() -> std::expected<QByteArray, QString> { return deviceBlock(); }, line, std::move(done));
}

ConfigTransferLink *PlinketXboxConfigVC::writeLink() { return new PlinketTransferLink; }

void PlinketXboxConfigVC::writesEnded()
{
    if (m_slotDataWanted)
        requestSlotData();
}

// --- The function page -----------------------------------------------------

void PlinketXboxConfigVC::configureFunctionPage(BaseVC *page, const GamepadSlotConfig &record, int)
{
    if (auto *function = qobject_cast<PlinketXboxFunctionVC *>(page))
        function->setConfigModel(record);
    else
        KSaveGamepadData::shared().currentGamepadConfig = record;
}

void PlinketXboxConfigVC::functionPageClosed(int row, bool)
{
    if (!KSaveKeyData::shared().isNeedSync) {
        keepEditedStoredRow(row);
    } else if (row >= 0 && row < currentRows.size()) {
        setCurrentRow(row, editedRecord());
        keepHeldRow(row);
        takeEditsOnceWritten(row);
        KSaveGamepadData::shared().plinketConfig =
            CustomConfigRecord::fromBytes(deviceBlock()).value_or(CustomConfigRecord{});
    }
    closeChildPage();
}
