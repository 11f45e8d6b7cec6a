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
// The longest wait for the set-platform and slot-data answers, the
// controller's own resends included (it gives up after about 7 s).
constexpr int kStepTimeoutMs = 10000;
constexpr int kErrorCloseDelayMs = 2000;

QString failureText(GamepadDevice::Failure failure)
{
    switch (failure) {
    case GamepadDevice::Failure::TimedOut: return GamepadTransferLink::noAnswerText();
    case GamepadDevice::Failure::DeviceRemoved: return GamepadTransferLink::deviceLostText();
    case GamepadDevice::Failure::WriteFailed: return GamepadTransferLink::writeFailedText();
    }
    return GamepadTransferLink::noAnswerText();
}

void toast(const QString &text)
{
    Hud::shared()->showToast(text, topContentView(), Hud::kToastSeconds);
}

} // namespace

// --- Construction --------------------------------------------------------

LundenConfigVC::LundenConfigVC(QWidget *parent)
    : ControllerProfilePage(parent), m_reader(new GamepadConfigManager(this))
{
    setObjectName(QStringLiteral("LundenConfigVC"));
    refreshUI();
}

LundenConfigVC::~LundenConfigVC()
{
    if (isReading())
        Hud::shared()->hideLoading();
}

void LundenConfigVC::refreshUI()
{
    retranslateViews(16);
    // Empty slots carry the placeholder name of the language they were made in.
    relabelEmptySlots();
}

void LundenConfigVC::hideEvent(QHideEvent *event)
{
    BaseVC::hideEvent(event);
    if (!event->spontaneous())
        cancelRead();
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

void LundenConfigVC::readDeviceConfigs()
{
    if (m_writing) {
        // Read once the running write has ended.
        m_readAfterWrite = true;
        return;
    }
    cancelRead();
    m_readAfterWrite = false;
    HIDManager *hub = HIDManager::shared();
    if (!hub || !hub->connectedGamepadDevice) {
        failRead(ChunkedTransfer::noDeviceText(), false);
        return;
    }
    const quint64 generation = ++m_readGeneration;
    QPointer<LundenConfigVC> self(this);
    const auto current = [self, generation](ReadPhase phase) {
        return self && self->m_readGeneration == generation && self->m_phase == phase;
    };
    hub->handlerGamepadLundenSetPlatformComplete = [self, current] {
        if (!current(ReadPhase::Platform))
            return;
        if (!self->isCurrent) {
            self->cancelRead();
            return;
        }
        self->sendReadStep(ReadPhase::SlotData);
    };
    hub->handlerGamepadLundenReadSlotDataComplete = [self, current, generation] {
        if (!current(ReadPhase::SlotData))
            return;
        self->endReadStep();
        self->m_phase = ReadPhase::Block;
        self->m_reader->readConfig([self, generation](const ChunkedTransfer::ReadResult &result) {
            if (!self || self->m_readGeneration != generation || self->m_phase != ReadPhase::Block)
                return;
            if (!result) {
                self->failRead(result.error(), result.error() == GamepadTransferLink::errorAnswerText());
                return;
            }
            self->handleConfigRead(*result);
        });
    };
    hub->handlerErrorInfoReback = [self, current] {
        if (current(ReadPhase::Platform) || current(ReadPhase::SlotData))
            self->failRead(GamepadTransferLink::errorAnswerText(), true);
    };
    Hud::shared()->showLoading(topContentView());
    sendReadStep(listMode() == GamepadMode::dinputMode ? ReadPhase::SlotData : ReadPhase::Platform);
}

void LundenConfigVC::sendReadStep(ReadPhase phase)
{
    endReadStep();
    m_phase = phase;
    HIDManager *hub = HIDManager::shared();
    const auto device = hub ? hub->connectedGamepadDevice : nullptr;
    if (!device) {
        failRead(ChunkedTransfer::noDeviceText(), false);
        return;
    }
    const quint64 generation = m_readGeneration;
    QPointer<LundenConfigVC> self(this);
    m_requestFailed = connect(device.get(), &GamepadDevice::requestFailed, this,
                              [this, generation, phase](GamepadDevice::Failure failure) {
                                  if (m_readGeneration == generation && m_phase == phase)
                                      failRead(failureText(failure), false);
                              });
    Scheduler::instance()->schedule(kStepTimeoutMs, [self, generation, phase] {
        if (self && self->m_readGeneration == generation && self->m_phase == phase)
            self->failRead(GamepadTransferLink::noAnswerText(), false);
    }, this);
    device->armAndWriteCommand(phase == ReadPhase::Platform ? GamepadCustomCommand::customSetConfigPlatformCmd
                                                            : GamepadCustomCommand::customReadSlotDataCmd);
}

void LundenConfigVC::endReadStep()
{
    disconnect(m_requestFailed);
    m_requestFailed = {};
}

void LundenConfigVC::cancelRead()
{
    if (m_phase == ReadPhase::Idle)
        return;
    endReadStep();
    ++m_readGeneration;
    const bool block = m_phase == ReadPhase::Block;
    m_phase = ReadPhase::Idle;
    if (block)
        m_reader->transfer().cancel();
    Hud::shared()->hideLoading();
}

void LundenConfigVC::handleConfigRead(const QByteArray &block)
{
    const auto record = CustomConfigRecord::fromBytes(block);
    if (!record) {
        debugLog() << "config block does not parse:" << record.error();
        failRead(QStringLiteral("配置数据无法解析"), false);
        return;
    }
    endReadStep();
    m_phase = ReadPhase::Idle;
    m_lastRead = *record;
    KSaveGamepadData::shared().gamepadConfig = *record;
    Hud::shared()->hideLoading();
    showCurrentConfigs();
    debugLog() << "读取配置Success";
    emit slotsRead();
}

void LundenConfigVC::failRead(const QString &reason, bool errorAnswer)
{
    endReadStep();
    const bool wasReading = m_phase != ReadPhase::Idle;
    ++m_readGeneration;
    m_phase = ReadPhase::Idle;
    if (wasReading)
        Hud::shared()->hideLoading();
    debugLog() << "slot read failed:" << reason;
    if (errorAnswer) {
        if (isCurrent) {
            toast(L(QStringLiteral("读取配置失败,请升级最新固件")));
            QPointer<LundenConfigVC> self(this);
            Scheduler::instance()->schedule(kErrorCloseDelayMs, [self] {
                if (self)
                    self->dismiss();
            }, this);
        }
    } else {
        toast(L(QStringLiteral("读取配置失败")) + QStringLiteral(": ") + L(reason));
    }
    emit readFailed(reason);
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
    Write write{record.toBytes(), line, {}};
    if (done)
        write.done << std::move(done);
    if (m_writing) {
        // Only the latest rows are written once the running write ends.
        if (m_queued)
            write.done = m_queued->done + write.done;
        m_queued = std::move(write);
        return;
    }
    startWrite(std::move(write));
}

void LundenConfigVC::startWrite(Write write)
{
    if (m_writer)
        m_writer->deleteLater();
    m_writer = new GamepadWriteConfigManager(nullptr, this);
    m_writing = true;
    QPointer<LundenConfigVC> self(this);
    const QByteArray block = write.block;
    m_writer->write(block, [self, write](const ChunkedTransfer::WriteResult &result) {
        if (!self)
            return;
        // Run the follow-up outside the engine's completion.
        const bool ok = result.has_value();
        const QString error = ok ? QString() : result.error();
        Scheduler::instance()->schedule(0, [self, write, ok, error] {
            if (self)
                self->writeEnded(write, ok, error);
        }, self);
    });
}

void LundenConfigVC::writeEnded(const Write &write, bool ok, const QString &error)
{
    m_writing = false;
    if (ok)
        debugLog() << ProfilePage::saveLineText(write.line);
    for (const auto &done : write.done)
        done(ok);
    if (!ok) {
        debugLog() << "slot write failed:" << error;
        if (m_queued) {
            const Write dropped = *m_queued;
            m_queued.reset();
            for (const auto &done : dropped.done)
                done(false);
        }
        toast(L(QStringLiteral("写入配置失败")) + QStringLiteral(": ") + L(error));
        emit writeFinished(false);
        // What the controller holds now is shown again.
        readDeviceConfigs();
        return;
    }
    emit writeFinished(true);
    if (m_queued) {
        Write next = *m_queued;
        m_queued.reset();
        startWrite(std::move(next));
        return;
    }
    if (m_readAfterWrite)
        readDeviceConfigs();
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
    QList<MenuEntry> out;
    for (int k = 1; k <= CustomConfigRecord::slotCount; ++k) {
        if (k - 1 == row)
            continue;
        out << MenuEntry{MenuAction::Move, k - 1, L(QStringLiteral("移动到配置")) + QString::number(k),
                         QStringLiteral("PlatFormSetting%1_Enter").arg(k)};
    }
    out << MenuEntry{MenuAction::Rename, -1, L(QStringLiteral("重命名")), QStringLiteral("Rename_Enter")}
        << MenuEntry{MenuAction::Copy, -1, L(QStringLiteral("复制")), QStringLiteral("Copy_Enter")}
        << MenuEntry{MenuAction::Remove, -1, L(QStringLiteral("移除")), QStringLiteral("Remove_Enter")}
        << MenuEntry{MenuAction::Delete, -1, L(QStringLiteral("删除")), QStringLiteral("DeleteConfig_Enter")};
    return out;
}

QList<LundenConfigVC::MenuEntry> LundenConfigVC::listMenuEntries()
{
    QList<MenuEntry> out;
    for (int k = 1; k <= CustomConfigRecord::slotCount; ++k)
        out << MenuEntry{MenuAction::Load, k - 1, L(QStringLiteral("加载到配置%1").arg(k)),
                         QStringLiteral("PlatFormSetting%1_Enter").arg(k)};
    out << MenuEntry{MenuAction::Rename, -1, L(QStringLiteral("重命名")), QStringLiteral("Rename_Enter")}
        << MenuEntry{MenuAction::Copy, -1, L(QStringLiteral("复制")), QStringLiteral("Copy_Enter")}
        << MenuEntry{MenuAction::Delete, -1, L(QStringLiteral("删除")), QStringLiteral("DeleteConfig_Enter")};
    return out;
}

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
    popTb->datas.clear();
    for (const MenuEntry &e : m_menu)
        popTb->datas << qMakePair(e.title, e.image);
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
    popTb->datas.clear();
    for (const MenuEntry &e : m_menu)
        popTb->datas << qMakePair(e.title, e.image);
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
    const QString name = profileName(profile) + L(QStringLiteral("副本"));
    if (name.size() > maxNameUnits) {
        toast(L(QStringLiteral("文件名过长")));
        return;
    }
    GamepadSlotConfig copy = profile;
    copy.fileName = ConfigFileName::fromText(name);
    auto &store = LundenCacheManager::shared();
    if (store.containsConfig(copy, listMode())) {
        toast(L(QStringLiteral("已经存在")));
        return;
    }
    store.addOrUpdateConfig(copy, listMode());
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
    const GamepadSlotConfig old = configTbView->datas.at(row);
    if (name == profileName(old))
        return;
    GamepadSlotConfig renamed = old;
    renamed.fileName = ConfigFileName::fromText(name);
    auto &store = LundenCacheManager::shared();
    if (store.addOrUpdateConfig(renamed, listMode()))
        store.removeConfig(old, listMode());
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
