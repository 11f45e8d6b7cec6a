#include "models/gassin/SGassinConfigVC.h"

#include "models/corvat/CorvatConfigVC.h"
#include "models/gassin/SGassinCacheManager.h"
#include "models/gassin/SGassinConfigManager.h"
#include "models/gassin/SGassinFunctionVC.h"
#include "models/gassin/SGassinProfileTransfer.h"

#include "kit/PageFactory.h"
#include "device/GamepadDevice.h"
#include "device/GamepadHeader.h"
#include "device/GamepadManager.h"
#include "device/HIDManager.h"
#include "device/KData.h"
#include "device/KDeviceManager.h"
#include "gamepad/GamepadTransferLink.h"
#include "models/gassin/SGassinModel.h"
#include "gamepad/KSaveGamepadData.h"
#include "gamepad/views/ControllerProfilePageRows.h"
#include "gamepad/views/GamepadConfigTableView.h"
#include "gamepad/views/ProfilePageHelpers.h"
#include "kit/ConfigTableView.h"
#include "kit/Hud.h"
#include "kit/KTextButtons.h"
#include "kit/OverlayHost.h"
#include "kit/PopTableView.h"
#include "platform/Localizer.h"
#include "platform/Logging.h"
#include "platform/Scheduler.h"

#include <QHideEvent>
#include <QLabel>

namespace {

constexpr int kMenuWidth = 150;
constexpr int kMenuHeight = 180;

ConfigSlotState gassinSlotState(int row)
{
    return row >= 0 && row <= int(ConfigSlotState::configSlotNone) ? ConfigSlotState(row) : ConfigSlotState::configSlot1;
}

} // namespace

SGassinConfigVC::SGassinConfigVC(QWidget *parent)
    : ControllerSlotsPage(parent), m_reader(new SGassinConfigManager(this)),
      m_transfer(new SGassinProfileTransfer(this))
{
    setObjectName(QStringLiteral("SGassinConfigVC"));
    refreshUI();
}

SGassinConfigVC::~SGassinConfigVC() = default;

void SGassinConfigVC::registerPages()
{
    PageFactory::registerPage(QStringLiteral("SGassinConfigVC"), [] { return new SGassinConfigVC; });
    SGassinFunctionVC::registerPage();
}

void SGassinConfigVC::refreshUI()
{
    retranslateViews(18);
    backBtn->applyEnabled();
    const QString emptyWord = emptyProfileWord();
    for (SGassinSlotModel &row : currentRows)
        if (nameOf(row) == m_emptyWord)
            row = emptyPlaceholder();
    m_emptyWord = emptyWord;
    currentTbView->datas = ControllerProfileRows::tableRows(currentRows);
    currentTbView->reloadDataOnMain();
    configTbView->reloadDataOnMain();
}

// --- Rows --------------------------------------------------------------------

SGassinSlotModel SGassinConfigVC::emptyPlaceholder()
{
    return ControllerProfileRows::renamed(SGassinSlotModel::defaultModel(), emptyProfileWord());
}

QString SGassinConfigVC::nameOf(const SGassinSlotModel &record) { return record.fileName.text(); }

bool SGassinConfigVC::isEmptyRow(const SGassinSlotModel &record) { return nameOf(record) == emptyProfileWord(); }

SGassinSlotModel SGassinConfigVC::newProfile(const QString &name, GamepadMode platform)
{
    SGassinSlotModel record = ControllerProfileRows::renamed(SGassinSlotModel::defaultModel(), name);
    record.flag = recordTag;
    if (platform == GamepadMode::switchMode)
        record.trigger = RangeParamsRecord{recordTag, {ActionRange{38, 255}, ActionRange{38, 255}}};
    return record;
}

void SGassinConfigVC::setCurrentRow(int row, const SGassinSlotModel &record)
{
    currentRows[row] = record;
    currentTbView->datas = ControllerProfileRows::tableRows(currentRows);
    currentTbView->reloadDataOnMain();
}

void SGassinConfigVC::reloadLists()
{
    const SGassinModel &model = SGassinConfigData::shared().sgassinModel;
    currentRows.clear();
    for (int i = 0; i < SGassinModel::slotCount; ++i) {
        const auto slot = model.slotModel(i);
        const bool held = i < model.flag.size() && model.flag.at(i) == recordTag && slot;
        currentRows << (held ? *slot : emptyPlaceholder());
    }
    currentTbView->isCurrent = true;
    currentTbView->datas = ControllerProfileRows::tableRows(currentRows);
    currentTbView->reloadDataOnMain();
    refreshStoredList();
}

void SGassinConfigVC::refreshStoredList()
{
    storedRows = SGassinCacheManager::shared().keyboardMappingInfos();
    configTbView->isCurrent = false;
    configTbView->datas = ControllerProfileRows::tableRows(storedRows);
    configTbView->reloadDataOnMain();
}

QStringList SGassinConfigVC::allConfigNames() const
{
    QStringList names;
    for (const auto *rows : {&currentRows, &storedRows})
        for (const SGassinSlotModel &r : *rows)
            names << nameOf(r);
    return names;
}

// --- Reading -----------------------------------------------------------------

QList<GamepadCustomCommand> SGassinConfigVC::openSequence(DeviceType kind, GamepadMode &platform)
{
    using C = GamepadCustomCommand;
    QList<C> steps{C::customReadSlotDataCmd};
    if (kind == DeviceType::S_Gassin)
        return steps;
    switch (platform) {
    case GamepadMode::switchMode:
    case GamepadMode::dinputMode:
        steps << C::customReadSlotDataCmd;
        return steps;
    case GamepadMode::xMode_s:
        platform = GamepadMode::switchMode;
        break;
    case GamepadMode::xMode_w:
        platform = GamepadMode::xinputMode;
        break;
    default:
        break;
    }
    // The slot data is asked for again once the platform is set.
    steps << C::customSetConfigPlatformCmd << C::customReadSlotDataCmd;
    return steps;
}

void SGassinConfigVC::readConfig()
{
    // The rows being written are what the controller will hold.
    if (isReading() || isBusy())
        return;
    startRead();
}

ControllerSlotsPage::ReadPlan SGassinConfigVC::readPlan()
{
    ReadPlan plan;
    plan.steps = openSequence(KDeviceManager::shared().connectedDevice, GamepadManager::shared().currentPlatform);
    plan.readBlock = [this](ChunkedTransfer::ReadCompletion done) { m_reader->readConfig(std::move(done)); };
    plan.cancelBlock = [this] { m_reader->transfer().cancel(); };
    return plan;
}

std::expected<void, QString> SGassinConfigVC::takeBlock(const QByteArray &block)
{
    const auto model = SGassinConfigManager::parseConfig(block);
    if (!model) {
        debugLog() << "SGassin block does not parse:" << model.error();
        return std::unexpected(QStringLiteral("配置数据无法解析"));
    }
    m_lastRead = *model;
    SGassinConfigData::shared().sgassinModel = *model;
    GamepadManager::shared().currentPlatform = model->gamepadMode == 0 ? GamepadMode::switchMode
                                                                        : GamepadMode::xinputMode;
    reloadLists();
    return {};
}

// --- Clicks and menus --------------------------------------------------------

void SGassinConfigVC::currentRowClicked(bool primary, int row)
{
    if (row < 0 || row >= currentRows.size() || isEmptyRow(currentRows.at(row)))
        return;
    if (primary) {
        openFunctionPage(currentRows.at(row), row, true);
        return;
    }
    debugLog() << "弹出菜单";
    showCurrentMenu(row);
}

void SGassinConfigVC::listRowClicked(bool primary, int row)
{
    debugLog() << QStringLiteral("选中：%1 %2行").arg(primary ? QStringLiteral("true") : QStringLiteral("false")).arg(row);
    if (row < 0 || row >= storedRows.size() || isEmptyRow(storedRows.at(row)))
        return;
    if (primary) {
        openFunctionPage(storedRows.at(row), row, false);
        return;
    }
    debugLog() << "弹出菜单";
    showListMenu(row);
}

QList<QPair<QString, QString>> SGassinConfigVC::currentMenuItems(int row) const
{
    return menuItems(slotMenu(SGassinModel::slotCount, row));
}

QList<QPair<QString, QString>> SGassinConfigVC::storedMenuItems() const
{
    return menuItems(storedMenu(SGassinModel::slotCount));
}

void SGassinConfigVC::showCurrentMenu(int row)
{
    currentConfigIndex = row;
    QPointer<SGassinConfigVC> self(this);
    showMenu(currentMenuItems(row), [self](int index) {
        if (self)
            self->handleCurrentMenu(index);
    });
    popTb->setGeometry(configTbView->geometry().right() + 1 + 5,
                       currentTbView->geometry().top() + GamepadConfigTableView::rowHeight * row, kMenuWidth,
                       kMenuHeight);
}

void SGassinConfigVC::showListMenu(int row)
{
    QPointer<SGassinConfigVC> self(this);
    showMenu(storedMenuItems(), [self, row](int index) {
        if (self)
            self->handleListMenu(row, index);
    });
    const QRect list = configTbView->geometry();
    popTb->setGeometry(list.right() + 1 + 5, list.center().y() - kMenuHeight / 2, kMenuWidth, kMenuHeight);
}

void SGassinConfigVC::handleCurrentMenu(int index)
{
    popTb->hide();
    if (index < 0 || index >= popTb->datas.size() || currentRows.size() != SGassinModel::slotCount)
        return;
    const QString title = popTb->datas.at(index).first;
    if (title.startsWith(L(QStringLiteral("移动到配置")))) {
        moveToConfig(title);
        return;
    }
    QPointer<SGassinConfigVC> self(this);
    const int row = currentConfigIndex;
    const SGassinSlotModel kept = currentRows.value(row);
    switch (index) {
    case 2:
        showRenameDialog(kept, [self, kept](const QString &name) {
            if (self)
                self->handleCurrentRename(name, kept);
        });
        break;
    case 3:
        copyConfig(kept, row);
        break;
    case 4:
        removeCurrentConfig();
        break;
    case 5:
        showDeleteConfirm([self](bool confirmed) {
            if (self)
                self->deleteCurrentConfig(confirmed);
        });
        break;
    default:
        break;
    }
}

void SGassinConfigVC::handleListMenu(int row, int index)
{
    popTb->hide();
    if (index < 0 || index >= popTb->datas.size() || row < 0 || row >= storedRows.size())
        return;
    const QString title = popTb->datas.at(index).first;
    if (title.startsWith(L(QStringLiteral("加载到配置")))) {
        loadIntoConfig(title, row);
        return;
    }
    QPointer<SGassinConfigVC> self(this);
    const SGassinSlotModel kept = storedRows.at(row);
    if (index == 5) {
        showDeleteConfirm([self, row](bool confirmed) {
            if (self)
                self->deleteListConfig(row, confirmed);
        });
    } else if (index == 4) {
        copyConfig(kept, std::nullopt);
    } else if (index == 3) {
        showRenameDialog(kept, [self, kept, row](const QString &name) {
            if (self)
                self->handleListRename(name, kept, row);
        });
    }
}

// --- Dialogs -----------------------------------------------------------------

void SGassinConfigVC::showCreateDialog()
{
    QPointer<SGassinConfigVC> self(this);
    ControllerProfilePage::showCreateDialog(allConfigNames(), [self](const QString &name, CreateConfigType type) {
        if (self)
            self->handleCreateResult(name, type);
    });
}

void SGassinConfigVC::handleCreateResult(const QString &name, CreateConfigType type)
{
    if (type != CreateConfigType::New)
        return;
    if (!name.isEmpty()) {
        SGassinCacheManager::shared().addOrUpdateConfig(newProfile(name, GamepadManager::shared().currentPlatform));
        refreshStoredList();
    }
    closeDialog();
}

void SGassinConfigVC::showRenameDialog(const SGassinSlotModel &record, std::function<void(const QString &)> result)
{
    ControllerProfilePage::showRenameDialog(nameOf(record), allConfigNames(), std::move(result));
}

void SGassinConfigVC::handleCurrentRename(const QString &name, const SGassinSlotModel &kept)
{
    const int row = currentConfigIndex;
    if (name.isEmpty() || name == nameOf(kept) || row < 0 || row >= currentRows.size() || refuseWhenBusy())
        return;
    setCurrentRow(row, ControllerProfileRows::renamed(kept, name));
    writeConfigToController();
}

void SGassinConfigVC::handleListRename(const QString &name, const SGassinSlotModel &kept, int row)
{
    if (row < 0 || row >= storedRows.size() || name == nameOf(kept))
        return;
    if (ControllerProfileRows::renameStored<SGassinSlotModel>(SGassinCacheManager::shared(), GamepadMode::none,
                                                              storedRows.at(row), name))
        refreshStoredList();
}

// --- Operations --------------------------------------------------------------

bool SGassinConfigVC::isBusy() const { return m_transfer->isBusy(); }

bool SGassinConfigVC::refuseWhenBusy()
{
    if (!isBusy() && !isReading())
        return false;
    ProfilePage::showToast(L(ChunkedTransfer::busyText()));
    return true;
}

void SGassinConfigVC::readSlotMacros(int slot, const SGassinSlotModel &record,
                                     std::function<void(const QJsonArray &)> done)
{
    QPointer<SGassinConfigVC> self(this);
    m_transfer->readSlotMacros(slot, record.recordMacroFun, [self, done](const QJsonArray &macros) {
        debugLog() << QStringLiteral("获取到 %1 个宏").arg(macros.size());
        if (self)
            emit self->macrosRead(int(macros.size()));
        done(macros);
    });
}

void SGassinConfigVC::copyConfig(const SGassinSlotModel &record, std::optional<int> slot)
{
    const auto copied = ControllerProfileRows::copyOf<SGassinSlotModel>(record, SGassinCacheManager::shared(),
                                                                        GamepadMode::none, maxNameUnits);
    if (!copied)
        return;
    const SGassinSlotModel copy = *copied;
    if (!slot) {
        SGassinCacheManager::shared().addOrUpdateConfig(copy);
        refreshStoredList();
        return;
    }
    if (refuseWhenBusy())
        return;
    QPointer<SGassinConfigVC> self(this);
    readSlotMacros(*slot, record, [self, copy](const QJsonArray &macros) {
        SGassinSlotModel stored = copy;
        stored.macros = macros;
        SGassinCacheManager::shared().addOrUpdateConfig(stored);
        if (self)
            self->refreshStoredList();
    });
}

void SGassinConfigVC::removeCurrentConfig()
{
    const int row = currentConfigIndex;
    if (row < 0 || row >= currentRows.size() || refuseWhenBusy())
        return;
    // The slot's macros go with it into the list, as with a copy.
    const SGassinSlotModel kept = currentRows.at(row);
    QPointer<SGassinConfigVC> self(this);
    readSlotMacros(row, kept, [self, kept, row](const QJsonArray &macros) {
        SGassinSlotModel stored = kept;
        stored.macros = macros;
        SGassinCacheManager::shared().addOrUpdateConfig(stored);
        if (!self)
            return;
        self->refreshStoredList();
        self->setCurrentRow(row, emptyPlaceholder());
        self->writeConfigToController();
    });
}

void SGassinConfigVC::deleteCurrentConfig(bool confirmed)
{
    const int row = currentConfigIndex;
    if (!confirmed || row < 0 || row >= currentRows.size() || refuseWhenBusy())
        return;
    setCurrentRow(row, emptyPlaceholder());
    writeConfigToController();
}

void SGassinConfigVC::deleteListConfig(int row, bool confirmed)
{
    if (!confirmed || row < 0 || row >= storedRows.size())
        return;
    SGassinCacheManager::shared().removeConfig(storedRows.at(row));
    refreshStoredList();
}

void SGassinConfigVC::moveToConfig(const QString &title)
{
    const auto n = CorvatConfigVC::slotNumberOf(title);
    const int from = currentConfigIndex;
    if (!n || *n < 1 || *n > currentRows.size() || *n - 1 == from || from < 0 || from >= currentRows.size()
        || refuseWhenBusy())
        return;
    const SGassinSlotModel &target = currentRows.at(*n - 1);
    if (!isEmptyRow(target)) {
        SGassinCacheManager::shared().addOrUpdateConfig(target);
        refreshStoredList();
    }
    debugLog() << "执行移动到配置" << *n;
    const SGassinSlotModel source = currentRows.at(from);
    currentRows[from] = emptyPlaceholder();
    setCurrentRow(*n - 1, source);
    writeConfigToController();
}

void SGassinConfigVC::loadIntoConfig(const QString &title, int row)
{
    const auto n = CorvatConfigVC::slotNumberOf(title);
    if (!n || *n < 1 || *n > currentRows.size() || row < 0 || row >= storedRows.size() || refuseWhenBusy())
        return;
    // The chosen record is taken before the slot's own joins the list.
    const SGassinSlotModel chosen = storedRows.at(row);
    const SGassinSlotModel former = currentRows.at(*n - 1);
    auto &store = SGassinCacheManager::shared();
    const bool sameName = chosen.fileName.name == former.fileName.name;
    if (!isEmptyRow(former) && !sameName) {
        store.addOrUpdateConfig(former);
        refreshStoredList();
    }
    SGassinSlotModel loaded = chosen;
    loaded.flag = recordTag;
    loaded.mapKey.flag = recordTag;
    setCurrentRow(*n - 1, loaded);
    const int slot = *n - 1;
    QPointer<SGassinConfigVC> self(this);
    m_transfer->load(
        currentRows, m_lastRead, slot,
        [self, slot](const QList<RecordMacroContent> &table) {
            if (self)
                self->keepMacroTable(slot, table);
        },
        [self, chosen, former, sameName](bool ok, const QString &error) {
            if (!self)
                return;
            if (ok) {
                // The chosen record leaves the list once the controller has
                // saved it; a slot of the same name takes its place.
                auto &store = SGassinCacheManager::shared();
                if (sameName)
                    store.updateConfig(former);
                else
                    store.removeExactConfig(chosen);
                self->refreshStoredList();
            }
            self->writeEnded(ok, error, {});
        });
}

void SGassinConfigVC::keepMacroTable(int slot, const QList<RecordMacroContent> &records)
{
    if (slot < 0 || slot >= currentRows.size())
        return;
    RecordMacroFunRecord &table = currentRows[slot].recordMacroFun;
    table.flag = recordTag;
    table.totalCnt = quint8(records.size());
    table.record = {};
    for (int i = 0; i < records.size() && i < RecordMacroFunRecord::entryCount; ++i)
        table.record[std::size_t(i)] = records.at(i);
}

// --- Writing -----------------------------------------------------------------

void SGassinConfigVC::writeConfigToController(std::function<void(bool)> done)
{
    QPointer<SGassinConfigVC> self(this);
    m_transfer->writeSlots(currentRows, m_lastRead, true, [self, done](bool ok, const QString &error) {
        if (self)
            self->writeEnded(ok, error, done);
    });
}

void SGassinConfigVC::writeEnded(bool ok, const QString &error, std::function<void(bool)> done)
{
    if (done)
        done(ok);
    if (ok) {
        debugLog() << ProfilePage::saveLineText(ProfilePage::SaveLine::AfterSending);
    } else {
        debugLog() << "SGassin slot write failed:" << error;
        ProfilePage::showToast(L(QStringLiteral("写入配置失败")) + QStringLiteral(": ") + L(error));
    }
    emit writeFinished(ok);
    if (!ok)
        readConfig(); // what the controller holds now is shown again
}

// --- The function page -------------------------------------------------------

void SGassinConfigVC::openFunctionPage(const SGassinSlotModel &record, int row, bool currentList)
{
    KSaveKeyData::shared().isNeedSync = currentList;
    if (currentList) {
        // The controller is told which slot is being edited.
        HIDManager *hub = HIDManager::shared();
        if (const auto device = hub ? hub->connectedGamepadDevice : nullptr)
            device->writeCommand(GamepadCustomCommand::customWriteDataCmd,
                                 GamepadHeader::commandBytes(rawValue(GamepadCustomCommand::customSetSlotIndexCmd),
                                                             quint16(row)),
                                 0, 0, HIDGamepadWriteControlType::Type_None);
    }
    GamepadManager::shared().currentSlot = gassinSlotState(row);
    SGassinConfigData::shared().currentSGassinConfig = record;
    QPointer<SGassinConfigVC> self(this);
    const auto configure = [row, record](BaseVC *page) {
        if (auto *function = qobject_cast<SGassinFunctionVC *>(page)) {
            function->currentRow = row;
            function->setConfigModel(record);
        }
    };
    presentChildPage(QStringLiteral("SGassinFunctionVC"), configure, [self, row, currentList](BaseVC *page) {
        page->dismissHandler = [self, row, currentList] {
            if (self)
                self->functionPageClosed(row, currentList);
        };
    });
}

void SGassinConfigVC::functionPageClosed(int row, bool currentList)
{
    const SGassinSlotModel edited = SGassinConfigData::shared().currentSGassinConfig;
    if (currentList && row >= 0 && row < currentRows.size()) {
        setCurrentRow(row, edited);
    } else if (!currentList && row >= 0 && row < storedRows.size()) {
        storedRows[row] = edited;
        SGassinCacheManager::shared().updateConfig(edited);
        configTbView->datas = ControllerProfileRows::tableRows(storedRows);
        configTbView->reloadDataOnMain();
    }
    closeChildPage();
}
