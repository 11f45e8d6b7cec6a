#include "models/corvat/CorvatConfigVC.h"

#include "kit/PageFactory.h"
#include "models/corvat/CorvatFunctionVC.h"
#include "device/GamepadDevice.h"
#include "device/GamepadManager.h"
#include "device/HIDManager.h"
#include "device/KData.h"
#include "device/RecordMacroFunRecord.h"
#include "gamepad/GamepadConfigManager.h"
#include "gamepad/GamepadKeyReporting.h"
#include "models/corvat/CorvatModel.h"
#include "gamepad/KSaveGamepadData.h"
#include "gamepad/views/ControllerProfilePageRows.h"
#include "gamepad/views/GamepadConfigTableView.h"
#include "gamepad/views/ProfilePageHelpers.h"
#include "kit/ConfigTableView.h"
#include "kit/Hud.h"
#include "kit/KTextButtons.h"
#include "kit/OverlayHost.h"
#include "kit/PopTableView.h"
#include "models/corvat/CorvatCacheManager.h"
#include "models/corvat/CorvatConfigManager.h"
#include "platform/Localizer.h"
#include "platform/Logging.h"
#include "platform/Scheduler.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QRegularExpression>

namespace {

// Key reports come back this long after a good read.
constexpr int kKeyReportsOnDelayMs = 500;
// Wide enough for the English titles beside their icons.
constexpr int kCorvatMenuWidth = 150;
constexpr int kCorvatMenuHeight = 180;

} // namespace

CorvatConfigVC::CorvatConfigVC(QWidget *parent)
    : ControllerSlotsPage(parent), m_reader(new CorvatConfigManager(this))
{
    setObjectName(QStringLiteral("CorvatConfigVC"));
    refreshUI();
}

CorvatConfigVC::~CorvatConfigVC() = default;

void CorvatConfigVC::refreshUI()
{
    retranslateViews(18);
    backBtn->applyEnabled();
    // Empty slots carry the placeholder name of the language in use.
    const QString emptyWord = emptyProfileWord();
    for (CorvatSlotModel &row : currentRows)
        if (nameOf(row) == m_emptyWord)
            row = emptyPlaceholder();
    m_emptyWord = emptyWord;
    currentTbView->datas = ControllerProfileRows::tableRows(currentRows);
    currentTbView->reloadDataOnMain();
    configTbView->reloadDataOnMain();
}

// --- Rows --------------------------------------------------------------------

CorvatSlotModel CorvatConfigVC::emptyPlaceholder()
{
    return ControllerProfileRows::renamed(CorvatSlotModel::defaultModel(), emptyProfileWord());
}

QString CorvatConfigVC::nameOf(const CorvatSlotModel &record) { return record.fileName.text(); }

bool CorvatConfigVC::isEmptyRow(const CorvatSlotModel &record) { return nameOf(record) == emptyProfileWord(); }

std::optional<int> CorvatConfigVC::slotNumberOf(const QString &title)
{
    static const QRegularExpression digits(QStringLiteral("[0-9]+"));
    const auto m = digits.match(title);
    if (!m.hasMatch())
        return std::nullopt;
    bool ok = false;
    const int n = m.captured().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return n;
}

void CorvatConfigVC::setCurrentRow(int row, const CorvatSlotModel &record)
{
    currentRows[row] = record;
    currentTbView->datas = ControllerProfileRows::tableRows(currentRows);
    currentTbView->reloadDataOnMain();
}

void CorvatConfigVC::reloadLists()
{
    const CorvatModel &model = CorvatConfigData::shared().corvatConfig;
    currentRows.clear();
    for (int i = 0; i < CorvatModel::slotCount; ++i) {
        const auto slot = model.slotModel(i);
        const bool held = i < model.flag.size() && model.flag.at(i) == recordTag && slot;
        currentRows << (held ? *slot : emptyPlaceholder());
    }
    currentTbView->isCurrent = true;
    currentTbView->datas = ControllerProfileRows::tableRows(currentRows);
    currentTbView->reloadDataOnMain();
    refreshStoredList();
}

void CorvatConfigVC::refreshStoredList()
{
    storedRows = CorvatCacheManager::shared().keyboardMappingInfos();
    configTbView->isCurrent = false;
    configTbView->datas = ControllerProfileRows::tableRows(storedRows);
    configTbView->reloadDataOnMain();
}

QStringList CorvatConfigVC::allConfigNames() const
{
    QStringList names;
    for (const auto *rows : {&currentRows, &storedRows})
        for (const CorvatSlotModel &r : *rows)
            names << nameOf(r);
    return names;
}

// --- Reading -----------------------------------------------------------------

ControllerSlotsPage::ReadPlan CorvatConfigVC::readPlan()
{
    ReadPlan plan;
    plan.readBlock = [this](ChunkedTransfer::ReadCompletion done) { m_reader->readConfig(std::move(done)); };
    plan.cancelBlock = [this] { m_reader->transfer().cancel(); };
    return plan;
}

std::expected<void, QString> CorvatConfigVC::takeBlock(const QByteArray &block)
{
    const auto model = CorvatConfigManager::parseConfig(block);
    if (!model) {
        debugLog() << "Corvat block does not parse:" << model.error();
        return std::unexpected(QStringLiteral("配置数据无法解析"));
    }
    m_lastRead = *model;
    CorvatConfigData::shared().corvatConfig = *model;
    GamepadManager::shared().currentPlatform = model->gamepadMode == 1 ? GamepadMode::dinputMode
                                                                        : GamepadMode::xinputMode;
    HIDManager *hub = HIDManager::shared();
    if (hub && hub->connectedGamepadDevice)
        hub->connectedGamepadDevice->armAndWriteCommand(GamepadCustomCommand::customSetConfigPlatformCmd);
    Scheduler::instance()->schedule(kKeyReportsOnDelayMs, [] { sendKeyReportingSwitch(false); }, this);
    reloadLists();
    return {};
}

// --- Clicks and menus --------------------------------------------------------

void CorvatConfigVC::currentRowClicked(bool picture, int row)
{
    if (row < 0 || row >= currentRows.size())
        return;
    if (picture) {
        openFunctionPage(currentRows.at(row), row, true);
        return;
    }
    debugLog() << "弹出菜单";
    showCurrentMenu(row);
}

void CorvatConfigVC::listRowClicked(bool picture, int row)
{
    debugLog() << QStringLiteral("选中：%1 %2行").arg(picture ? QStringLiteral("true") : QStringLiteral("false")).arg(row);
    if (row < 0 || row >= storedRows.size())
        return;
    if (picture) {
        openFunctionPage(storedRows.at(row), row, false);
        return;
    }
    debugLog() << "弹出菜单";
    showListMenu(row);
}

void CorvatConfigVC::buildCurrentMenu()
{
    popTb->datas = menuItems(slotMenu(CorvatModel::slotCount, currentConfigIndex));
    popTb->reloadData();
}

void CorvatConfigVC::showCurrentMenu(int row)
{
    currentConfigIndex = row;
    buildCurrentMenu();
    QPointer<CorvatConfigVC> self(this);
    showMenu({}, [self](int index) {
        if (self)
            self->handleCurrentMenu(index);
    });
    popTb->setGeometry(configTbView->geometry().right() + 1 + 5,
                       currentTbView->geometry().top() + GamepadConfigTableView::rowHeight * row, kCorvatMenuWidth,
                       kCorvatMenuHeight);
}

void CorvatConfigVC::showListMenu(int row)
{
    QPointer<CorvatConfigVC> self(this);
    showMenu(menuItems(storedMenu(CorvatModel::slotCount)), [self, row](int index) {
        if (self)
            self->handleListMenu(row, index);
    });
    const QRect list = configTbView->geometry();
    popTb->setGeometry(list.right() + 1 + 5, list.center().y() - kCorvatMenuHeight / 2, kCorvatMenuWidth, kCorvatMenuHeight);
}

void CorvatConfigVC::handleCurrentMenu(int index)
{
    popTb->hide();
    if (index < 0 || index >= popTb->datas.size() || currentRows.size() != CorvatModel::slotCount)
        return;
    const QString title = popTb->datas.at(index).first;
    if (title.startsWith(L(QStringLiteral("移动到配置")))) {
        moveToConfig(title);
        return;
    }
    QPointer<CorvatConfigVC> self(this);
    const CorvatSlotModel kept = currentRows.value(currentConfigIndex);
    switch (index) {
    case 2:
        showRenameDialog(kept, [self, kept](const QString &name) {
            if (self)
                self->handleCurrentRename(name, kept);
        });
        break;
    case 3:
        copyConfig(kept);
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

void CorvatConfigVC::handleListMenu(int row, int index)
{
    popTb->hide();
    if (index < 0 || index >= popTb->datas.size() || row < 0 || row >= storedRows.size())
        return;
    const QString title = popTb->datas.at(index).first;
    if (title.startsWith(L(QStringLiteral("加载到配置")))) {
        loadIntoConfig(title, row);
        return;
    }
    QPointer<CorvatConfigVC> self(this);
    const CorvatSlotModel kept = storedRows.at(row);
    if (index == 5) {
        showDeleteConfirm([self, row](bool confirmed) {
            if (self)
                self->deleteListConfig(row, confirmed);
        });
    } else if (index == 4) {
        copyConfig(kept);
    } else if (index == 3) {
        showRenameDialog(kept, [self, kept, row](const QString &name) {
            if (self)
                self->handleListRename(name, kept, row);
        });
    }
}

// --- Dialogs -----------------------------------------------------------------

void CorvatConfigVC::showCreateDialog()
{
    QPointer<CorvatConfigVC> self(this);
    ControllerProfilePage::showCreateDialog(allConfigNames(), [self](const QString &name, CreateConfigType type) {
        if (self)
            self->handleCreateResult(name, type);
    });
}

void CorvatConfigVC::handleCreateResult(const QString &name, CreateConfigType type)
{
    if (type != CreateConfigType::New)
        return;
    if (!name.isEmpty()) {
        CorvatSlotModel record = ControllerProfileRows::renamed(CorvatSlotModel::defaultModel(), name);
        record.flag = recordTag;
        CorvatCacheManager::shared().addOrUpdateConfig(record);
        refreshStoredList();
    }
    closeDialog();
}

void CorvatConfigVC::showRenameDialog(const CorvatSlotModel &record, std::function<void(const QString &)> result)
{
    ControllerProfilePage::showRenameDialog(nameOf(record), allConfigNames(), std::move(result));
}

void CorvatConfigVC::handleCurrentRename(const QString &name, const CorvatSlotModel &kept)
{
    const int row = currentConfigIndex;
    if (name.isEmpty() || name == nameOf(kept) || row < 0 || row >= currentRows.size())
        return;
    setCurrentRow(row, ControllerProfileRows::renamed(kept, name));
    writeConfigToController();
}

void CorvatConfigVC::handleListRename(const QString &name, const CorvatSlotModel &kept, int row)
{
    if (row < 0 || row >= storedRows.size() || name == nameOf(kept))
        return;
    if (ControllerProfileRows::renameStored<CorvatSlotModel>(CorvatCacheManager::shared(), GamepadMode::none,
                                                             storedRows.at(row), name))
        refreshStoredList();
}

// --- Operations --------------------------------------------------------------

void CorvatConfigVC::copyConfig(const CorvatSlotModel &record)
{
    auto &store = CorvatCacheManager::shared();
    const auto copy = ControllerProfileRows::copyOf<CorvatSlotModel>(record, store, GamepadMode::none, maxNameUnits);
    if (!copy)
        return;
    store.addOrUpdateConfig(*copy);
    refreshStoredList();
}

void CorvatConfigVC::removeCurrentConfig()
{
    const int row = currentConfigIndex;
    if (row < 0 || row >= currentRows.size())
        return;
    CorvatCacheManager::shared().addOrUpdateConfig(currentRows.at(row));
    refreshStoredList();
    setCurrentRow(row, emptyPlaceholder());
    writeConfigToController();
}

void CorvatConfigVC::deleteCurrentConfig(bool confirmed)
{
    const int row = currentConfigIndex;
    if (!confirmed || row < 0 || row >= currentRows.size())
        return;
    setCurrentRow(row, emptyPlaceholder());
    writeConfigToController();
}

void CorvatConfigVC::deleteListConfig(int row, bool confirmed)
{
    if (!confirmed || row < 0 || row >= storedRows.size())
        return;
    CorvatCacheManager::shared().removeConfig(storedRows.at(row));
    refreshStoredList();
}

void CorvatConfigVC::moveToConfig(const QString &title)
{
    const auto n = slotNumberOf(title);
    if (!n || *n < 1 || *n > currentRows.size() || *n - 1 == currentConfigIndex)
        return;
    const CorvatSlotModel &target = currentRows.at(*n - 1);
    if (!isEmptyRow(target)) {
        CorvatCacheManager::shared().addOrUpdateConfig(target);
        refreshStoredList();
    }
    executeMove(*n);
}

void CorvatConfigVC::executeMove(int slotNumber)
{
    const int from = currentConfigIndex;
    if (slotNumber < 1 || slotNumber > currentRows.size() || from < 0 || from >= currentRows.size())
        return;
    debugLog() << "执行移动到配置" << slotNumber;
    const CorvatSlotModel source = currentRows.at(from);
    currentRows[from] = emptyPlaceholder();
    setCurrentRow(slotNumber - 1, source);
    writeConfigToController();
}

void CorvatConfigVC::loadIntoConfig(const QString &title, int row)
{
    const auto n = slotNumberOf(title);
    if (!n || *n < 1 || *n > currentRows.size() || row < 0 || row >= storedRows.size())
        return;
    // The chosen record is taken before the slot's own joins the list (which
    // may reorder it or, under the same name, replace it).
    const CorvatSlotModel chosen = storedRows.at(row);
    const CorvatSlotModel former = currentRows.at(*n - 1);
    auto &store = CorvatCacheManager::shared();
    const bool sameName = chosen.fileName.name == former.fileName.name;
    if (!isEmptyRow(former) && !sameName) {
        store.addOrUpdateConfig(former);
        refreshStoredList();
    }
    CorvatSlotModel loaded = chosen;
    loaded.flag = recordTag;
    loaded.mapKey.flag = recordTag;
    setCurrentRow(*n - 1, loaded);
    // The chosen record leaves the list once the controller has saved it; a
    // slot of the same name takes its place in the list.
    QPointer<CorvatConfigVC> self(this);
    writeConfigToController([self, chosen, former, sameName](bool saved) {
        if (!saved)
            return;
        auto &store = CorvatCacheManager::shared();
        if (sameName)
            store.updateConfig(former);
        else
            store.removeExactConfig(chosen);
        if (self)
            self->refreshStoredList();
    });
}

// --- Writing -----------------------------------------------------------------

void CorvatConfigVC::writeConfigToController(std::function<void(bool)> done)
{
    // The rows as they are when the write starts are written.
    QPointer<CorvatConfigVC> self(this);
    const auto block = [self]() -> std::expected<QByteArray, QString> {
        if (!self)
            return std::unexpected(QStringLiteral("配置数据无法解析"));
        CorvatModel model = CorvatModel::fromSlots(self->currentRows);
        if (self->m_lastRead) {
            // The values the slots share stay as the controller has them.
            model.crcValue = self->m_lastRead->crcValue;
            model.gamepadMode = self->m_lastRead->gamepadMode;
            model.curSlot = self->m_lastRead->curSlot;
        }
        const auto bytes = model.toBytes();
        if (!bytes) {
            debugLog() << "Corvat block not written:" << bytes.error();
            return std::unexpected(QStringLiteral("配置数据无法解析"));
        }
        return *bytes;
    };
    writeBlock(block, ProfilePage::SaveLine::AfterSending, std::move(done));
}

// --- The function page -------------------------------------------------------

void CorvatConfigVC::openFunctionPage(const CorvatSlotModel &record, int row, bool currentList)
{
    KSaveKeyData::shared().isNeedSync = currentList;
    GamepadManager::shared().currentSlot =
        row >= 0 && row <= int(ConfigSlotState::configSlotNone) ? ConfigSlotState(row) : ConfigSlotState::configSlot1;
    CorvatConfigData::shared().currentCorvatConfig = record;
    QPointer<CorvatConfigVC> self(this);
    const auto configure = [row](BaseVC *page) {
        if (auto *function = qobject_cast<CorvatFunctionVC *>(page))
            function->currentRow = row;
    };
    presentChildPage(QStringLiteral("CorvatFunctionVC"), configure, [self, row, currentList](BaseVC *page) {
        page->dismissHandler = [self, row, currentList] {
            if (self)
                self->functionPageClosed(row, currentList);
        };
    });
}

void CorvatConfigVC::functionPageClosed(int row, bool currentList)
{
    const CorvatSlotModel edited = CorvatConfigData::shared().currentCorvatConfig;
    if (currentList && row >= 0 && row < currentRows.size()) {
        setCurrentRow(row, edited);
    } else if (!currentList && row >= 0 && row < storedRows.size()) {
        // A stored record was edited: it is kept under its name.
        storedRows[row] = edited;
        CorvatCacheManager::shared().updateConfig(edited);
        configTbView->datas = ControllerProfileRows::tableRows(storedRows);
        configTbView->reloadDataOnMain();
    }
    closeChildPage();
}

void registerCorvatConfigPage()
{
    PageFactory::registerPage(QStringLiteral("CorvatConfigVC"), [] { return new CorvatConfigVC; });
}
