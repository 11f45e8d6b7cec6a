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
#include "gamepad/KSaveGamepadData.h"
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

void corvatToast(const QString &text)
{
    Hud::shared()->showToast(text, topContentView(), Hud::kToastSeconds);
}

// The profile list shows names only: each Corvat record is handed to it as
// the slot fields the two record kinds share.
QList<GamepadSlotConfig> corvatTableRows(const QList<CorvatSlotModel> &records)
{
    QList<GamepadSlotConfig> rows;
    rows.reserve(records.size());
    for (const CorvatSlotModel &r : records) {
        GamepadSlotConfig row;
        static_cast<ControllerSlotBase &>(row) = r;
        rows << row;
    }
    return rows;
}

CorvatSlotModel corvatRenamed(CorvatSlotModel record, const QString &name)
{
    record.fileName = ConfigFileName::fromText(name);
    return record;
}

} // namespace

CorvatConfigVC::CorvatConfigVC(QWidget *parent)
    : ControllerProfilePage(parent), m_reader(new CorvatConfigManager(this))
{
    setObjectName(QStringLiteral("CorvatConfigVC"));
    refreshUI();
}

CorvatConfigVC::~CorvatConfigVC()
{
    if (m_reading)
        Hud::shared()->hideLoading();
}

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
    currentTbView->datas = corvatTableRows(currentRows);
    currentTbView->reloadDataOnMain();
    configTbView->reloadDataOnMain();
}

void CorvatConfigVC::hideEvent(QHideEvent *event)
{
    BaseVC::hideEvent(event);
    if (event->spontaneous() || !m_reading)
        return;
    ++m_readRun;
    m_reading = false;
    m_reader->transfer().cancel();
    Hud::shared()->hideLoading();
}

// --- Rows --------------------------------------------------------------------

CorvatSlotModel CorvatConfigVC::emptyPlaceholder()
{
    return corvatRenamed(CorvatSlotModel::defaultModel(), emptyProfileWord());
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
    currentTbView->datas = corvatTableRows(currentRows);
    currentTbView->reloadDataOnMain();
}

void CorvatConfigVC::reloadLists()
{
    const CorvatModel &model = KSaveGamepadData::shared().corvatConfig;
    currentRows.clear();
    for (int i = 0; i < CorvatModel::slotCount; ++i) {
        const auto slot = model.slotModel(i);
        const bool held = i < model.flag.size() && model.flag.at(i) == recordTag && slot;
        currentRows << (held ? *slot : emptyPlaceholder());
    }
    currentTbView->isCurrent = true;
    currentTbView->datas = corvatTableRows(currentRows);
    currentTbView->reloadDataOnMain();
    refreshStoredList();
}

void CorvatConfigVC::refreshStoredList()
{
    storedRows = CorvatCacheManager::shared().keyboardMappingInfos();
    configTbView->isCurrent = false;
    configTbView->datas = corvatTableRows(storedRows);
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

void CorvatConfigVC::readConfig()
{
    if (isWriting()) {
        m_readAfterWrite = true;
        return;
    }
    if (m_reading)
        return;
    HIDManager *hub = HIDManager::shared();
    if (!hub || !hub->connectedGamepadDevice) {
        failRead(ChunkedTransfer::noDeviceText());
        return;
    }
    m_reading = true;
    const quint64 run = ++m_readRun;
    Hud::shared()->showLoading(topContentView());
    QPointer<CorvatConfigVC> self(this);
    m_reader->readConfig([self, run](const ChunkedTransfer::ReadResult &result) {
        if (!self || self->m_readRun != run || !self->m_reading)
            return;
        // Handled after the transfer has ended.
        Scheduler::instance()->schedule(0, [self, run, result] {
            if (self && self->m_readRun == run)
                self->handleConfigRead(result);
        }, self);
    });
}

void CorvatConfigVC::failRead(const QString &reason)
{
    const bool covered = m_reading;
    m_reading = false;
    ++m_readRun;
    if (covered)
        Hud::shared()->hideLoading();
    debugLog() << "错误" << reason;
    corvatToast(L(QStringLiteral("读取配置失败")) + QStringLiteral(": ") + L(reason));
    emit readFailed(reason);
}

void CorvatConfigVC::handleConfigRead(const ChunkedTransfer::ReadResult &result)
{
    if (!result) {
        failRead(result.error());
        return;
    }
    const auto model = CorvatConfigManager::parseConfig(*result);
    if (!model) {
        debugLog() << "Corvat block does not parse:" << model.error();
        failRead(QStringLiteral("配置数据无法解析"));
        return;
    }
    m_reading = false;
    m_lastRead = *model;
    KSaveGamepadData::shared().corvatConfig = *model;
    GamepadManager::shared().currentPlatform = model->gamepadMode == 1 ? GamepadMode::dinputMode
                                                                        : GamepadMode::xinputMode;
    HIDManager *hub = HIDManager::shared();
    if (hub && hub->connectedGamepadDevice)
        hub->connectedGamepadDevice->armAndWriteCommand(GamepadCustomCommand::customSetConfigPlatformCmd);
    Scheduler::instance()->schedule(kKeyReportsOnDelayMs, [] { sendKeyReportingSwitch(false); }, this);
    Hud::shared()->hideLoading();
    reloadLists();
    debugLog() << "读取配置Success";
    emit slotsRead();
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

QList<QPair<QString, QString>> CorvatConfigVC::moveItems(int excludedRow) const
{
    QList<QPair<QString, QString>> items;
    for (int n = 1; n <= CorvatModel::slotCount; ++n)
        if (n - 1 != excludedRow)
            items << qMakePair(L(QStringLiteral("移动到配置")) + QString::number(n),
                               QStringLiteral("PlatFormSetting%1_Enter").arg(n));
    return items;
}

void CorvatConfigVC::buildCurrentMenu()
{
    popTb->datas = moveItems(currentConfigIndex);
    const char *const tail[][2] = {{"重命名", "Rename_Enter"},
                                   {"复制", "Copy_Enter"},
                                   {"移除", "Remove_Enter"},
                                   {"删除", "DeleteConfig_Enter"}};
    for (const auto &item : tail)
        popTb->datas << qMakePair(L(QString::fromUtf8(item[0])), QString::fromLatin1(item[1]));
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
    QList<QPair<QString, QString>> items;
    for (int n = 1; n <= CorvatModel::slotCount; ++n)
        items << qMakePair(L(QStringLiteral("加载到配置%1").arg(n)), QStringLiteral("PlatFormSetting%1_Enter").arg(n));
    items << qMakePair(L(QStringLiteral("重命名")), QStringLiteral("Rename_Enter"))
          << qMakePair(L(QStringLiteral("复制")), QStringLiteral("Copy_Enter"))
          << qMakePair(L(QStringLiteral("删除")), QStringLiteral("DeleteConfig_Enter"));
    QPointer<CorvatConfigVC> self(this);
    showMenu(items, [self, row](int index) {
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
        CorvatSlotModel record = corvatRenamed(CorvatSlotModel::defaultModel(), name);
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
    setCurrentRow(row, corvatRenamed(kept, name));
    writeConfigToController();
}

void CorvatConfigVC::handleListRename(const QString &name, const CorvatSlotModel &kept, int row)
{
    if (name.isEmpty() || name == nameOf(kept) || row < 0 || row >= storedRows.size())
        return;
    auto &store = CorvatCacheManager::shared();
    if (store.addOrUpdateConfig(corvatRenamed(storedRows.at(row), name)))
        store.removeConfig(kept);
    refreshStoredList();
}

// --- Operations --------------------------------------------------------------

void CorvatConfigVC::copyConfig(const CorvatSlotModel &record)
{
    const QString name = nameOf(record) + L(QStringLiteral("副本"));
    if (name.size() > maxNameUnits) {
        corvatToast(L(QStringLiteral("文件名过长")));
        return;
    }
    const CorvatSlotModel copy = corvatRenamed(record, name);
    auto &store = CorvatCacheManager::shared();
    if (store.containsConfig(copy)) {
        corvatToast(L(QStringLiteral("已经存在")));
        return;
    }
    store.addOrUpdateConfig(copy);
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
    if (isWriting()) {
        // The rows as they are then are written once this write has ended.
        m_writeAgain = true;
        if (done)
            m_nextWriteDone << std::move(done);
        return;
    }
    if (done)
        m_writeDone << std::move(done);
    CorvatModel model = CorvatModel::fromSlots(currentRows);
    if (m_lastRead) {
        // The values the slots share stay as the controller has them.
        model.crcValue = m_lastRead->crcValue;
        model.gamepadMode = m_lastRead->gamepadMode;
        model.curSlot = m_lastRead->curSlot;
    }
    const auto bytes = model.toBytes();
    if (!bytes) {
        debugLog() << "Corvat block not written:" << bytes.error();
        writeEnded(false, QStringLiteral("配置数据无法解析"));
        return;
    }
    m_writer = new GamepadWriteConfigManager(nullptr, this);
    QPointer<CorvatConfigVC> self(this);
    m_writer->write(*bytes, [self](const ChunkedTransfer::WriteResult &result) {
        if (!self)
            return;
        const QString error = result ? QString() : result.error();
        // The follow-up runs after the transfer has ended.
        Scheduler::instance()->schedule(0, [self, ok = result.has_value(), error] {
            if (self)
                self->writeEnded(ok, error);
        }, self);
    });
}

void CorvatConfigVC::writeEnded(bool ok, const QString &error)
{
    if (m_writer)
        m_writer->deleteLater();
    m_writer = nullptr;
    const auto done = std::exchange(m_writeDone, {});
    for (const auto &d : done)
        d(ok);
    if (ok) {
        debugLog() << ProfilePage::saveLineText(ProfilePage::SaveLine::AfterSending);
        emit writeFinished(true);
        if (std::exchange(m_writeAgain, false)) {
            m_writeDone = std::exchange(m_nextWriteDone, {});
            writeConfigToController();
            return;
        }
    } else {
        debugLog() << "Corvat slot write failed:" << error;
        m_writeAgain = false;
        for (const auto &d : std::exchange(m_nextWriteDone, {}))
            d(false);
        corvatToast(L(QStringLiteral("写入配置失败")) + QStringLiteral(": ") + L(error));
        emit writeFinished(false);
        // What the controller holds now is shown again.
        m_readAfterWrite = true;
    }
    if (std::exchange(m_readAfterWrite, false))
        readConfig();
}

// --- The function page -------------------------------------------------------

void CorvatConfigVC::openFunctionPage(const CorvatSlotModel &record, int row, bool currentList)
{
    KSaveKeyData::shared().isNeedSync = currentList;
    GamepadManager::shared().currentSlot =
        row >= 0 && row <= int(ConfigSlotState::configSlotNone) ? ConfigSlotState(row) : ConfigSlotState::configSlot1;
    KSaveGamepadData::shared().currentCorvatConfig = record;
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
    const CorvatSlotModel edited = KSaveGamepadData::shared().currentCorvatConfig;
    if (currentList && row >= 0 && row < currentRows.size()) {
        setCurrentRow(row, edited);
    } else if (!currentList && row >= 0 && row < storedRows.size()) {
        // A stored record was edited: it is kept under its name.
        storedRows[row] = edited;
        CorvatCacheManager::shared().updateConfig(edited);
        configTbView->datas = corvatTableRows(storedRows);
        configTbView->reloadDataOnMain();
    }
    closeChildPage();
}

void registerCorvatConfigPage()
{
    PageFactory::registerPage(QStringLiteral("CorvatConfigVC"), [] { return new CorvatConfigVC; });
}
