#include "models/lunden/LundenConfigVC.h"

#include "kit/PageFactory.h"
#include "device/GamepadDevice.h"
#include "device/GamepadManager.h"
#include "device/HIDManager.h"
#include "device/KData.h"
#include "gamepad/GamepadConfigManager.h"
#include "gamepad/GamepadKeyReporting.h"
#include "gamepad/GamepadTransferLink.h"
#include "gamepad/KSaveGamepadData.h"
#include "gamepad/views/ControllerProfilePageRows.h"
#include "gamepad/views/GamepadConfigTableView.h"
#include "kit/ConfigTableView.h"
#include "kit/Hud.h"
#include "kit/KTextButtons.h"
#include "kit/OverlayHost.h"
#include "kit/PopTableView.h"
#include "models/lunden/LundenCacheManager.h"
#include "platform/Localizer.h"
#include "platform/Logging.h"
#include "platform/Scheduler.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>

namespace {

constexpr int kMenuRowHeight = PopTableView::kRowHeight;

} // namespace

// --- Construction --------------------------------------------------------

LundenConfigVC::LundenConfigVC(QWidget *parent)
    : ControllerSlotsPage(parent), m_reader(new GamepadConfigManager(this))
{
    setObjectName(QStringLiteral("LundenConfigVC"));
    readRules.restartRunning = true;
    readRules.blockLater = false;
    readRules.errorAnswerCloses = true;
    readRules.platformAnswerNeedsPage = true;
    refreshUI();
}

LundenConfigVC::~LundenConfigVC() = default;

void LundenConfigVC::refreshUI()
{
    retranslateViews(16);
    // Empty slots carry the placeholder name of the language they were made in.
    relabelEmptySlots();
}

// --- Profiles --------------------------------------------------------------

GamepadMode LundenConfigVC::listMode() { return GamepadManager::shared().currentPlatform; }

GamepadSlotConfig LundenConfigVC::emptySlot() { return emptySlotProfile(); }

QString LundenConfigVC::profileName(const GamepadSlotConfig &profile) { return profile.fileName.text(); }

bool LundenConfigVC::isEmptyProfile(const GamepadSlotConfig &profile) { return isEmptySlotProfile(profile); }

bool LundenConfigVC::hasSlots() const { return currentTbView->datas.size() == CustomConfigRecord::slotCount; }

void LundenConfigVC::setSlot(int slot, const GamepadSlotConfig &profile)
{
    currentTbView->datas[slot] = profile;
    currentTbView->reloadDataOnMain();
}

QStringList LundenConfigVC::allConfigNames() const { return tableProfileNames(); }

void LundenConfigVC::reloadListFromStore()
{
    configTbView->isCurrent = false;
    QList<GamepadSlotConfig> rows = LundenCacheManager::shared().configs(listMode());
    // Profiles on their way into a slot are kept in the store until the
    // controller has saved them, but are no longer offered.
    rows.removeIf([this](const GamepadSlotConfig &p) { return m_leaving.contains(p); });
    configTbView->datas = rows;
    configTbView->reloadDataOnMain();
}

void LundenConfigVC::showCurrentConfigs()
{
    const CustomConfigRecord &record = KSaveGamepadData::shared().gamepadConfig;
    QList<GamepadSlotConfig> rows;
    for (int i = 0; i < CustomConfigRecord::slotCount; ++i) {
        const auto slot = record.slotConfig(i);
        rows << (record.flag[i] == recordTag && slot ? *slot : emptySlot());
    }
    currentTbView->isCurrent = true;
    currentTbView->datas = rows;
    currentTbView->reloadDataOnMain();
    reloadListFromStore();
}

// --- Reading the slots -----------------------------------------------------

ControllerSlotsPage::ReadPlan LundenConfigVC::readPlan()
{
    using C = GamepadCustomCommand;
    // The platform is set first, except in D-input mode.
    ReadPlan plan;
    if (listMode() != GamepadMode::dinputMode)
        plan.steps << C::customSetConfigPlatformCmd;
    plan.steps << C::customReadSlotDataCmd;
    plan.readBlock = [this](ChunkedTransfer::ReadCompletion done) { m_reader->readConfig(std::move(done)); };
    plan.cancelBlock = [this] { m_reader->transfer().cancel(); };
    return plan;
}

std::expected<void, QString> LundenConfigVC::takeBlock(const QByteArray &block)
{
    const auto record = CustomConfigRecord::fromBytes(block);
    if (!record) {
        debugLog() << "config block does not parse:" << record.error();
        return std::unexpected(QStringLiteral("配置数据无法解析"));
    }
    m_lastRead = *record;
    KSaveGamepadData::shared().gamepadConfig = *record;
    showCurrentConfigs();
    return {};
}

// --- Writing the slots -----------------------------------------------------

void LundenConfigVC::writeSlots(ProfilePage::SaveLine line, std::function<void(bool)> done)
{
    CustomConfigRecord record = CustomConfigRecord::fromSlots(currentTbView->datas);
    if (m_lastRead) {
        // The values the slots share stay as the controller has them.
        record.crcValue = m_lastRead->crcValue;
        record.gamepadMode = m_lastRead->gamepadMode;
        record.curSlot = m_lastRead->curSlot;
    }
    const QByteArray block = record.toBytes();
    writeBlock([block]() -> std::expected<QByteArray, QString> { return block; }, line, std::move(done));
}

// --- Clicks and menus ------------------------------------------------------

void LundenConfigVC::handleSlotTableClick(bool isPrimary, int row)
{
    if (row < 0 || row >= currentTbView->datas.size())
        return;
    if (isPrimary) {
        openFunctionPage(currentTbView->datas.at(row), row, true);
        GamepadManager::shared().currentSlot = ConfigSlotState(row);
        return;
    }
    debugLog() << "弹出菜单";
    showSlotMenu(row);
}

void LundenConfigVC::handleListTableClick(bool isPrimary, int row)
{
    debugLog() << QStringLiteral("选中：%1 %2行").arg(isPrimary ? QStringLiteral("true") : QStringLiteral("false")).arg(row);
    if (row < 0 || row >= configTbView->datas.size())
        return;
    if (isPrimary) {
        openFunctionPage(configTbView->datas.at(row), row, false);
        return;
    }
    debugLog() << "弹出菜单";
    showListMenu(row);
}

QList<LundenConfigVC::MenuEntry> LundenConfigVC::slotMenuEntries(int row)
{
    return slotMenu(CustomConfigRecord::slotCount, row);
}

QList<LundenConfigVC::MenuEntry> LundenConfigVC::listMenuEntries() { return storedMenu(CustomConfigRecord::slotCount); }

void LundenConfigVC::placeMenu(bool slotMenu, int row)
{
    const QRect list = configTbView->geometry();
    const int x = list.right() + 1 + 5;
    if (slotMenu) {
        popTb->setGeometry(x, currentTbView->geometry().top() + GamepadConfigTableView::rowHeight * row, 150,
                           kMenuRowHeight * int(m_menu.size()));
    } else {
        const int h = kMenuRowHeight * int(m_menu.size());
        popTb->setGeometry(x, list.center().y() - h / 2, 130, h);
    }
}

void LundenConfigVC::showSlotMenu(int row)
{
    currentConfigIndex = row;
    m_menu = slotMenuEntries(row);
    popTb->datas = menuItems(m_menu);
    QPointer<LundenConfigVC> self(this);
    popTb->clickHandle = [self](int index) {
        if (self)
            self->handleSlotMenuClick(index);
    };
    placeMenu(true, row);
    popTb->show();
    popTb->raise();
    popTb->reloadData();
}

void LundenConfigVC::showListMenu(int row)
{
    m_listMenuRow = row;
    m_menu = listMenuEntries();
    popTb->datas = menuItems(m_menu);
    QPointer<LundenConfigVC> self(this);
    popTb->clickHandle = [self, row](int index) {
        if (self)
            self->handleListMenuClick(index, row);
    };
    placeMenu(false, row);
    popTb->show();
    popTb->raise();
    popTb->reloadData();
}

void LundenConfigVC::handleSlotMenuClick(int index)
{
    popTb->hide();
    const int s = currentConfigIndex;
    if (index < 0 || index >= m_menu.size() || !hasSlots() || s < 0 || s >= CustomConfigRecord::slotCount)
        return;
    const MenuEntry entry = m_menu.at(index);
    const GamepadSlotConfig p = currentTbView->datas.at(s);
    QPointer<LundenConfigVC> self(this);
    switch (entry.action) {
    case MenuAction::Move:
        moveSlotConfig(s, entry.slot);
        break;
    case MenuAction::Rename:
        openNamingDialog(CreateConfigType::Rename, profileName(p), [self, s](const QString &name) {
            if (self)
                self->renameSlotConfig(s, name);
        });
        break;
    case MenuAction::Copy:
        copyConfig(p);
        break;
    case MenuAction::Remove:
        removeSlotConfig(s);
        break;
    case MenuAction::Delete:
        deleteSlotConfig(s);
        break;
    case MenuAction::Load:
        break;
    }
}

void LundenConfigVC::handleListMenuClick(int index, int row)
{
    popTb->hide();
    if (index < 0 || index >= m_menu.size() || row < 0 || row >= configTbView->datas.size())
        return;
    const MenuEntry entry = m_menu.at(index);
    QPointer<LundenConfigVC> self(this);
    switch (entry.action) {
    case MenuAction::Load:
        loadListConfig(entry.slot, row);
        break;
    case MenuAction::Rename:
        openNamingDialog(CreateConfigType::Rename, profileName(configTbView->datas.at(row)),
                         [self, row](const QString &name) {
                             if (self)
                                 self->renameListConfig(row, name);
                         });
        break;
    case MenuAction::Copy:
        copyConfig(configTbView->datas.at(row));
        break;
    case MenuAction::Delete:
        deleteListConfig(row);
        break;
    case MenuAction::Move:
    case MenuAction::Remove:
        break;
    }
}

// --- Naming dialog ---------------------------------------------------------

void LundenConfigVC::openNamingDialog(CreateConfigType type, const QString &current,
                                      std::function<void(const QString &)> result)
{
    popTb->hide();
    if (type != CreateConfigType::New)
        ProfilePage::setSubviewsHidden(this, true);
    m_namingResult = std::move(result);
    newConfigView->names = allConfigNames();
    newConfigView->setParent(this);
    newConfigView->setGeometry(rect());
    newConfigView->setType(type);
    newConfigView->str = current;
    if (type == CreateConfigType::Rename)
        newConfigView->inputTf->setText(current);
    QPointer<LundenConfigVC> self(this);
    newConfigView->resultHandle = [self](const QString &name, CreateConfigType) {
        if (!self)
            return;
        const auto handle = self->m_namingResult;
        if (handle)
            handle(name);
        self->closeNamingDialog();
    };
    newConfigView->show();
    newConfigView->raise();
}

void LundenConfigVC::closeNamingDialog()
{
    if (newConfigView->parent() != this)
        return;
    newConfigView->hide();
    newConfigView->setParent(nullptr);
    m_namingResult = {};
    ProfilePage::setSubviewsHidden(this, false);
    popTb->hide();
}

void LundenConfigVC::showCreateConfigView()
{
    QPointer<LundenConfigVC> self(this);
    openNamingDialog(CreateConfigType::New, QString(), [self](const QString &name) {
        if (self)
            self->createConfig(name, CreateConfigType::New);
    });
}

void LundenConfigVC::createConfig(const QString &name, CreateConfigType type)
{
    if (type != CreateConfigType::New || name.isEmpty())
        return;
    GamepadSlotConfig profile = GamepadSlotConfig::defaultConfig();
    profile.flag = recordTag;
    profile.fileName = ConfigFileName::fromText(name);
    LundenCacheManager::shared().addOrUpdateConfig(profile, listMode());
    reloadListFromStore();
}

// --- Operations ------------------------------------------------------------

void LundenConfigVC::moveSlotConfig(int fromSlot, int toSlot)
{
    if (!hasSlots() || fromSlot == toSlot || fromSlot < 0 || toSlot < 0 || fromSlot >= CustomConfigRecord::slotCount
        || toSlot >= CustomConfigRecord::slotCount)
        return;
    const GamepadSlotConfig p = currentTbView->datas.at(fromSlot);
    const GamepadSlotConfig d = currentTbView->datas.at(toSlot);
    if (!isEmptyProfile(d)) {
        LundenCacheManager::shared().addOrUpdateConfig(d, listMode());
        reloadListFromStore();
    }
    debugLog() << "执行移动到配置" << toSlot + 1;
    currentTbView->datas[fromSlot] = emptySlot();
    setSlot(toSlot, p);
    writeSlots(ProfilePage::SaveLine::AfterSending);
}

void LundenConfigVC::renameSlotConfig(int slot, const QString &name)
{
    if (!hasSlots() || slot < 0 || slot >= CustomConfigRecord::slotCount || name.isEmpty())
        return;
    GamepadSlotConfig p = currentTbView->datas.at(slot);
    if (name == profileName(p))
        return;
    p.fileName = ConfigFileName::fromText(name);
    setSlot(slot, p);
    writeSlots(ProfilePage::SaveLine::BeforeSending);
}

void LundenConfigVC::copyConfig(const GamepadSlotConfig &profile)
{
    auto &store = LundenCacheManager::shared();
    const auto copy = ControllerProfileRows::copyOf(profile, store, listMode(), maxNameUnits);
    if (!copy)
        return;
    store.addOrUpdateConfig(*copy, listMode());
    reloadListFromStore();
}

void LundenConfigVC::removeSlotConfig(int slot)
{
    if (!hasSlots() || slot < 0 || slot >= CustomConfigRecord::slotCount)
        return;
    LundenCacheManager::shared().addOrUpdateConfig(currentTbView->datas.at(slot), listMode());
    reloadListFromStore();
    setSlot(slot, emptySlot());
    writeSlots(ProfilePage::SaveLine::BeforeSending);
}

void LundenConfigVC::deleteSlotConfig(int slot)
{
    if (!hasSlots() || slot < 0 || slot >= CustomConfigRecord::slotCount)
        return;
    setSlot(slot, emptySlot());
    writeSlots(ProfilePage::SaveLine::BeforeSending);
}

void LundenConfigVC::loadListConfig(int toSlot, int row)
{
    if (!hasSlots() || toSlot < 0 || toSlot >= CustomConfigRecord::slotCount || row < 0
        || row >= configTbView->datas.size())
        return;
    const GamepadMode mode = listMode();
    auto &store = LundenCacheManager::shared();
    // The chosen profile is taken before the slot's profile joins the list.
    const GamepadSlotConfig chosen = configTbView->datas.at(row);
    const GamepadSlotConfig former = currentTbView->datas.at(toSlot);
    // A former profile of the same name takes the chosen one's place in the
    // list only once the controller holds the chosen one.
    const bool sameName = chosen.fileName.name == former.fileName.name;
    if (!isEmptyProfile(former) && !sameName) {
        store.addOrUpdateConfig(former, mode);
        reloadListFromStore();
    }
    GamepadSlotConfig loaded = chosen;
    loaded.flag = recordTag;
    loaded.mapKey.flag = recordTag;
    setSlot(toSlot, loaded);
    if (!sameName) {
        m_leaving << chosen;
        reloadListFromStore();
    }
    QPointer<LundenConfigVC> self(this);
    writeSlots(ProfilePage::SaveLine::AllData, [self, chosen, former, sameName, mode](bool saved) {
        if (self)
            self->m_leaving.removeOne(chosen);
        if (!saved) {
            // The chosen profile stays in the list.
            if (self)
                self->reloadListFromStore();
            return;
        }
        auto &store = LundenCacheManager::shared();
        if (sameName) {
            if (!isEmptyProfile(former))
                store.addOrUpdateConfig(former, mode);
        } else {
            store.removeExactConfig(chosen, mode);
        }
        if (self && listMode() == mode)
            self->reloadListFromStore();
    });
}

void LundenConfigVC::renameListConfig(int row, const QString &name)
{
    if (row < 0 || row >= configTbView->datas.size() || name.isEmpty())
        return;
    if (ControllerProfileRows::renameStored<GamepadSlotConfig>(LundenCacheManager::shared(), listMode(),
                                                               configTbView->datas.at(row), name))
        reloadListFromStore();
}

void LundenConfigVC::deleteListConfig(int row)
{
    if (row < 0 || row >= configTbView->datas.size())
        return;
    LundenCacheManager::shared().removeConfig(configTbView->datas.at(row), listMode());
    reloadListFromStore();
}

// --- The function page -----------------------------------------------------

void LundenConfigVC::openFunctionPage(const GamepadSlotConfig &profile, int row, bool slot)
{
    KSaveKeyData::shared().isNeedSync = slot;
    KSaveGamepadData::shared().currentGamepadConfig = profile;
    QPointer<LundenConfigVC> self(this);
    presentChildPage(QStringLiteral("LundenFunctionVC"), {}, [self, row](BaseVC *page) {
        page->dismissHandler = [self, row] {
            if (!self)
                return;
            self->closeChildPage();
            self->handleFunctionPageClosed(row);
        };
    });
}

void LundenConfigVC::handleFunctionPageClosed(int row)
{
    if (!KSaveKeyData::shared().isNeedSync) {
        // A stored profile was edited: keep it under its name.
        if (row >= 0 && row < configTbView->datas.size()) {
            const GamepadSlotConfig edited = KSaveGamepadData::shared().currentGamepadConfig;
            configTbView->datas[row] = edited;
            configTbView->reloadDataOnMain();
            LundenCacheManager::shared().updateConfig(edited, listMode());
        }
    } else {
        // A slot was edited and sent: show what the controller holds.
        readDeviceConfigs();
    }
    refreshUI();
}

void registerLundenConfigPage()
{
    PageFactory::registerPage(QStringLiteral("LundenConfigVC"), [] { return new LundenConfigVC; });
}
