#include "models/plinket/PlinketXboxConfigVC.h"

#include "models/plinket/PlinketConfigManager.h"
#include "models/plinket/PlinketTransferLink.h"
#include "models/plinket/PlinketXboxFunctionVC.h"

#include "kit/PageFactory.h"
#include "device/GamepadDevice.h"
#include "device/GamepadManager.h"
#include "device/HIDManager.h"
#include "device/KData.h"
#include "gamepad/GamepadConfigManager.h"
#include "gamepad/KSaveGamepadData.h"
#include "gamepad/views/ControllerProfilePageRows.h"
#include "gamepad/views/GamepadConfigTableView.h"
#include "gamepad/views/ProfilePageHelpers.h"
#include "kit/ConfigTableView.h"
#include "kit/Hud.h"
#include "kit/OverlayHost.h"
#include "kit/PopTableView.h"
#include "platform/Localizer.h"
#include "platform/Logging.h"
#include "platform/Scheduler.h"

#include <QHideEvent>
#include <QLabel>
#include <QPointer>

namespace {

const bool registeredPlinketXboxConfigVC = [] {
    PageFactory::registerPage(QStringLiteral("PlinketXboxConfigVC"), [] { return new PlinketXboxConfigVC; });
    return true;
}();

constexpr int kCurrentTableHeight = 57;
constexpr int kMenuSide = 120;
constexpr int kMenuGap = 5;

PlinketCacheManager &store() { return PlinketCacheManager::shared(); }

} // namespace

// --- Construction ----------------------------------------------------------

PlinketXboxConfigVC::PlinketXboxConfigVC(QWidget *parent) : ControllerSlotsPage(parent)
{
    setObjectName(QStringLiteral("PlinketXboxConfigVC"));
    // The profile is read over the Plinket link, whether or not a controller
    // of the shared kind is connected.
    readRules.needsController = false;
    connect(this, &ControllerSlotsPage::slotsRead, this, &PlinketXboxConfigVC::profileRead);
    refreshUI();
    layoutRows();
}

PlinketXboxConfigVC::~PlinketXboxConfigVC() = default;

void PlinketXboxConfigVC::refreshUI()
{
    retranslateViews(16);
    // The placeholder row carries the word of the language it was made in.
    relabelEmptySlots();
}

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
}

// --- Profiles --------------------------------------------------------------

GamepadMode PlinketXboxConfigVC::listMode() { return GamepadManager::shared().currentPlatform; }

GamepadSlotConfig PlinketXboxConfigVC::emptyProfile() { return emptySlotProfile(); }

QString PlinketXboxConfigVC::profileName(const GamepadSlotConfig &profile) { return profile.fileName.text(); }

bool PlinketXboxConfigVC::isEmptyProfile(const GamepadSlotConfig &profile) { return isEmptySlotProfile(profile); }

QStringList PlinketXboxConfigVC::allProfileNames() const { return tableProfileNames(); }

void PlinketXboxConfigVC::reloadListFromStore()
{
    configTbView->isCurrent = false;
    QList<GamepadSlotConfig> rows = store().configs(listMode());
    rows.removeIf([this](const GamepadSlotConfig &p) { return m_leaving.contains(p); });
    configTbView->datas = rows;
    configTbView->reloadDataOnMain();
}

void PlinketXboxConfigVC::setCurrentRow(int row, const GamepadSlotConfig &profile)
{
    if (row < 0 || row >= currentTbView->datas.size())
        return;
    currentTbView->datas[row] = profile;
    currentTbView->reloadDataOnMain();
}

// --- Reading ---------------------------------------------------------------

bool PlinketXboxConfigVC::hasRead() const { return !currentTbView->datas.isEmpty(); }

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
    HIDManager *hub = HIDManager::shared();
    QPointer<PlinketXboxConfigVC> self(this);
    if (hub)
        hub->handlerGamepadLundenSetPlatformComplete = [self] {
            if (self && self->isCurrent)
                self->requestSlotData();
        };
    ReadPlan plan;
    plan.readBlock = [](ChunkedTransfer::ReadCompletion done) { PlinketConfigManager::shared().readConfig(std::move(done)); };
    plan.cancelBlock = [] { PlinketConfigManager::shared().transfer().cancel(); };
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
    HIDManager *hub = HIDManager::shared();
    if (hub && hub->connectedGamepadDevice)
        hub->connectedGamepadDevice->armAndWriteCommand(GamepadCustomCommand::customReadSlotDataCmd);
}

std::expected<void, QString> PlinketXboxConfigVC::takeBlock(const QByteArray &block)
{
    const auto record = PlinketConfigManager::parseConfig(block);
    if (!record) {
        // Said as it stands, without the read-failure prefix.
        ProfilePage::showToast(L(QStringLiteral("配置数据无法解析")));
        emit readFailed(QStringLiteral("配置数据无法解析"));
        return std::unexpected(QString());
    }
    KSaveGamepadData::shared().plinketConfig = *record;
    GamepadManager::shared().currentPlatform = gamepadModeFromRaw(record->gamepadMode).value_or(GamepadMode::none);
    showCurrentConfig();
    return {};
}

void PlinketXboxConfigVC::showCurrentConfig()
{
    const CustomConfigRecord &record = KSaveGamepadData::shared().plinketConfig;
    const auto slot = record.slotConfig(0);
    const bool configured = record.flag[0] == recordTag && slot;
    currentTbView->isCurrent = true;
    currentTbView->datas = {configured ? *slot : emptyProfile()};
    currentTbView->reloadDataOnMain();
    reloadListFromStore();
}

// --- Writing ---------------------------------------------------------------

QByteArray PlinketXboxConfigVC::deviceBlock() const
{
    const CustomConfigRecord defaults = CustomConfigRecord::defaultRecord(listMode());
    QList<GamepadSlotConfig> rows;
    for (int i = 0; i < CustomConfigRecord::slotCount; ++i) {
        if (i < currentTbView->datas.size())
            rows << currentTbView->datas.at(i);
        else
            rows << defaults.slotConfig(i).value_or(GamepadSlotConfig{});
    }
    CustomConfigRecord record = CustomConfigRecord::fromSlots(rows);
    // The values the slots share stay as the controller has them.
    const CustomConfigRecord &read = KSaveGamepadData::shared().plinketConfig;
    record.crcValue = read.crcValue;
    record.gamepadMode = read.gamepadMode;
    record.curSlot = read.curSlot;
    return record.toBytes();
}

void PlinketXboxConfigVC::writeDeviceProfile(std::function<void(bool)> done)
{
    // The rows as they are when the write starts are written.
    QPointer<PlinketXboxConfigVC> self(this);
    writeBlock(
        [self]() -> std::expected<QByteArray, QString> { return self ? self->deviceBlock() : QByteArray(); },
        ProfilePage::SaveLine::BeforeSending, std::move(done));
}

ConfigTransferLink *PlinketXboxConfigVC::writeLink() { return new PlinketTransferLink; }

void PlinketXboxConfigVC::writesEnded()
{
    if (m_slotDataWanted)
        requestSlotData();
}

// --- Clicks and menus ------------------------------------------------------

void PlinketXboxConfigVC::slotRowClicked(bool primary, int row)
{
    if (row < 0 || row >= currentTbView->datas.size() || isEmptyProfile(currentTbView->datas.at(row)))
        return;
    if (primary)
        openCurrentProfile(row);
    else
        showCurrentMenu(row);
}

void PlinketXboxConfigVC::listRowClicked(bool primary, int row)
{
    if (row < 0 || row >= configTbView->datas.size())
        return;
    if (primary)
        openListProfile(row);
    else
        showListMenu(row);
}

QList<QPair<QString, QString>> PlinketXboxConfigVC::currentMenuItems()
{
    return {{L(QStringLiteral("重命名")), QStringLiteral("Rename_Enter")},
            {L(QStringLiteral("复制")), QStringLiteral("Copy_Enter")},
            {L(QStringLiteral("移除")), QStringLiteral("Remove_Enter")},
            {L(QStringLiteral("删除")), QStringLiteral("DeleteConfig_Enter")}};
}

QList<QPair<QString, QString>> PlinketXboxConfigVC::listMenuItems()
{
    return {{L(QStringLiteral("启用")), QStringLiteral("JPPlat_Enter")},
            {L(QStringLiteral("重命名")), QStringLiteral("Rename_Enter")},
            {L(QStringLiteral("复制")), QStringLiteral("Copy_Enter")},
            {L(QStringLiteral("删除")), QStringLiteral("DeleteConfig_Enter")}};
}

void PlinketXboxConfigVC::placeMenu(const GamepadConfigTableView *table, int row)
{
    const QRect t = table->geometry();
    popTb->setGeometry(t.right() + 1 + kMenuGap, t.top() + GamepadConfigTableView::rowHeight * row, kMenuSide,
                       kMenuSide);
}

void PlinketXboxConfigVC::showCurrentMenu(int row)
{
    popTb->hide();
    currentConfigIndex = row;
    placeMenu(currentTbView, row);
    QPointer<PlinketXboxConfigVC> self(this);
    showMenu(currentMenuItems(), [self](int item) {
        if (self)
            self->handleCurrentMenu(item);
    });
}

void PlinketXboxConfigVC::showListMenu(int row)
{
    popTb->hide();
    placeMenu(configTbView, row);
    QPointer<PlinketXboxConfigVC> self(this);
    showMenu(listMenuItems(), [self, row](int item) {
        if (self)
            self->handleListMenu(item, row);
    });
}

void PlinketXboxConfigVC::handleCurrentMenu(int item)
{
    popTb->hide();
    const int row = currentConfigIndex;
    if (item < 0 || item >= popTb->datas.size() || row < 0 || row >= currentTbView->datas.size())
        return;
    const GamepadSlotConfig profile = currentTbView->datas.at(row);
    QPointer<PlinketXboxConfigVC> self(this);
    switch (item) {
    case CurrentRename:
        showRenameDialog(profileName(profile), allProfileNames(), [self](const QString &name) {
            if (self)
                self->handleRenameCurrentResult(name);
        });
        break;
    case CurrentCopy:
        copyProfile(profile);
        break;
    case CurrentRemove:
        store().addOrUpdateConfig(profile, listMode());
        reloadListFromStore();
        setCurrentRow(row, emptyProfile());
        writeDeviceProfile();
        break;
    case CurrentDelete:
        setCurrentRow(row, emptyProfile());
        writeDeviceProfile();
        break;
    default:
        break;
    }
}

void PlinketXboxConfigVC::handleRenameCurrentResult(const QString &name)
{
    const int row = currentConfigIndex;
    if (row < 0 || row >= currentTbView->datas.size() || name.isEmpty())
        return;
    GamepadSlotConfig profile = currentTbView->datas.at(row);
    if (name == profileName(profile))
        return;
    profile.fileName = ConfigFileName::fromText(name);
    setCurrentRow(row, profile);
    writeDeviceProfile();
}

void PlinketXboxConfigVC::handleListMenu(int item, int row)
{
    popTb->hide();
    if (item < 0 || item >= popTb->datas.size() || row < 0 || row >= configTbView->datas.size())
        return;
    QPointer<PlinketXboxConfigVC> self(this);
    switch (item) {
    case ListLoad:
        loadListProfile(row);
        break;
    case ListRename:
        showRenameDialog(profileName(configTbView->datas.at(row)), allProfileNames(), [self, row](const QString &name) {
            if (self)
                self->handleRenameListResult(name, row);
        });
        break;
    case ListCopy:
        copyProfile(configTbView->datas.at(row));
        break;
    case ListDelete:
        deleteListProfile(row);
        break;
    default:
        break;
    }
}

void PlinketXboxConfigVC::handleRenameListResult(const QString &name, int row)
{
    if (row < 0 || row >= configTbView->datas.size() || name.isEmpty())
        return;
    if (ControllerProfileRows::renameStored<GamepadSlotConfig>(store(), listMode(), configTbView->datas.at(row), name))
        reloadListFromStore();
}

void PlinketXboxConfigVC::copyProfile(const GamepadSlotConfig &profile)
{
    // Names must stay below the limit.
    const auto copy = ControllerProfileRows::copyOf(profile, store(), listMode(), maxNameUnits, false);
    if (!copy)
        return;
    store().addOrUpdateConfig(*copy, listMode());
    reloadListFromStore();
}

void PlinketXboxConfigVC::deleteListProfile(int row)
{
    if (row < 0 || row >= configTbView->datas.size())
        return;
    store().removeConfig(configTbView->datas.at(row), listMode());
    reloadListFromStore();
}

void PlinketXboxConfigVC::loadListProfile(int row)
{
    if (row < 0 || row >= configTbView->datas.size())
        return;
    if (!hasRead()) {
        // Nothing is known yet of what the controller holds.
        ProfilePage::showToast(L(QStringLiteral("请等待配置读取完成")));
        return;
    }
    const GamepadMode mode = listMode();
    const GamepadSlotConfig chosen = configTbView->datas.at(row);
    const GamepadSlotConfig former = currentTbView->datas.at(0);
    // A former profile of the same name takes the chosen one's place in the
    // list only once the controller holds the chosen one.
    const bool sameName = chosen.fileName.name == former.fileName.name;
    if (!isEmptyProfile(former) && !sameName)
        store().addOrUpdateConfig(former, mode);
    GamepadSlotConfig loaded = chosen;
    loaded.flag = recordTag;
    setCurrentRow(0, loaded);
    if (!sameName)
        m_leaving << chosen;
    reloadListFromStore();
    QPointer<PlinketXboxConfigVC> self(this);
    writeDeviceProfile([self, chosen, former, sameName, mode](bool saved) {
        if (self)
            self->m_leaving.removeOne(chosen);
        if (saved) {
            if (!sameName)
                store().removeExactConfig(chosen, mode);
            else if (!isEmptyProfile(former))
                store().addOrUpdateConfig(former, mode);
        }
        if (self && listMode() == mode)
            self->reloadListFromStore();
    });
}

// --- Creating --------------------------------------------------------------

void PlinketXboxConfigVC::showCreateDialog()
{
    QPointer<PlinketXboxConfigVC> self(this);
    ControllerProfilePage::showCreateDialog(allProfileNames(), [self](const QString &name, CreateConfigType type) {
        if (!self)
            return;
        self->handleCreateResult(name, type);
        self->closeDialog();
    });
}

void PlinketXboxConfigVC::handleCreateResult(const QString &name, CreateConfigType type)
{
    if (type != CreateConfigType::New || name.isEmpty())
        return;
    GamepadSlotConfig profile = GamepadSlotConfig::defaultConfig();
    profile.flag = recordTag;
    profile.fileName = ConfigFileName::fromText(name);
    store().addOrUpdateConfig(profile, listMode());
    reloadListFromStore();
}

// --- The function page -----------------------------------------------------

void PlinketXboxConfigVC::openCurrentProfile(int row)
{
    if (row < 0 || row >= currentTbView->datas.size())
        return;
    KSaveKeyData::shared().isNeedSync = true;
    openFunctionPage(currentTbView->datas.at(row), row, true);
    if (row >= 0 && row <= int(ConfigSlotState::configSlotNone))
        GamepadManager::shared().currentSlot = ConfigSlotState(row);
}

void PlinketXboxConfigVC::openListProfile(int row)
{
    if (row < 0 || row >= configTbView->datas.size())
        return;
    KSaveKeyData::shared().isNeedSync = false;
    openFunctionPage(configTbView->datas.at(row), row, false);
}

void PlinketXboxConfigVC::openFunctionPage(const GamepadSlotConfig &profile, int row, bool current)
{
    Q_UNUSED(current);
    QPointer<PlinketXboxConfigVC> self(this);
    presentChildPage(QStringLiteral("PlinketXboxFunctionVC"), [self, profile, row](BaseVC *page) {
        if (auto *function = qobject_cast<PlinketXboxFunctionVC *>(page))
            function->setConfigModel(profile);
        else
            KSaveGamepadData::shared().currentGamepadConfig = profile;
        page->dismissHandler = [self, row] {
            if (self)
                self->handleFunctionPageReturn(row);
        };
    });
}

void PlinketXboxConfigVC::handleFunctionPageReturn(int row)
{
    const GamepadSlotConfig edited = KSaveGamepadData::shared().currentGamepadConfig;
    if (!KSaveKeyData::shared().isNeedSync) {
        // A stored profile was edited: keep the edits under its name.
        if (row >= 0 && row < configTbView->datas.size()) {
            configTbView->datas[row] = edited;
            configTbView->reloadDataOnMain();
            store().updateConfig(edited, listMode());
        }
    } else if (row >= 0 && row < currentTbView->datas.size()) {
        setCurrentRow(row, edited);
        CustomConfigRecord record = CustomConfigRecord::fromBytes(deviceBlock()).value_or(CustomConfigRecord{});
        KSaveGamepadData::shared().plinketConfig = record;
    }
    closeChildPage();
}
