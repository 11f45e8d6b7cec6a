#include "models/pavlin_keyboard/PavlinConfigVC.h"

#include "app/PageFactory.h"
#include "device/GlobalTool.h"
#include "device/HIDManager.h"
#include "device/KData.h"
#include "device/PavlinKBDevice.h"
#include "gamepad/GamepadKeyReporting.h"
#include "keyboard/KeyboardEdition.h"
#include "keyboard/KeyboardRecords.h"
#include "keyboard/KeyboardStores.h"
#include "kit/ConfigTableView.h"
#include "kit/Hud.h"
#include "kit/OverlayHost.h"
#include "kit/PopTableView.h"
#include "models/pavlin_keyboard/PavlinConfigTransfer.h"
#include "models/pavlin_keyboard/PavlinFunctionVC.h"
#include "models/pavlin_keyboard/PavlinMacroManager.h"
#include "platform/Localizer.h"
#include "platform/Logging.h"
#include "platform/Scheduler.h"

#include <QResizeEvent>

namespace {

constexpr int kReadDelayMs = 200;
constexpr int kCreateWriteDelayMs = 100;
constexpr int kMenuWidth = 120;
constexpr int kMenuHeight = 120;
// A list menu opened this close to the page's bottom edge sits on the
// list's bottom instead of next to its row.
constexpr int kBottomMenuZone = 102;
constexpr quint8 kEraseCustomColour = 0x0D;
constexpr quint8 kWriteProfileName = 0xA4;

KeyboardProfileStore &store() { return KeyboardProfileStore::pavlin(); }

// The keyboard's volume level: that of the block the parser decoded last.
quint8 keyboardVolume() { return KSaveKeyData::shared().pavlinKbConfig.volumeLv; }

QList<QByteArray> namesOf(const QList<KeyboardMappingInfo> &profiles)
{
    QList<QByteArray> names;
    for (const KeyboardMappingInfo &p : profiles)
        names.append(p.profileName);
    return names;
}

} // namespace

PavlinConfigVC::PavlinConfigVC(QWidget *parent) : PavlinConfigVC(new ConfigTableView, new ConfigTableView, parent) {}

PavlinConfigVC::PavlinConfigVC(ConfigTableView *current, ConfigTableView *list, QWidget *parent)
    : ControllerProfilePage(OwnTables{current, list, 62, 312}, parent)
    , currentTbView(current)
    , configTbView(list)
    , m_reader(std::make_unique<PavlinConfigManager>(hub()))
    , m_commands(std::make_unique<PavlinKeyboardChannel>(hub()))
{
    setObjectName(QStringLiteral("PavlinConfigVC"));
    currentTbView->setObjectName(QStringLiteral("currentTbView"));
    configTbView->setObjectName(QStringLiteral("configTbView"));
    currentTbView->isCurrent = true;
    configTbView->isCurrent = false;
    QPointer<PavlinConfigVC> self(this);
    currentTbView->clickHandle = [self](bool nameCell, int row, QPointF point, float offset) {
        if (self)
            self->handleCurrentTableClick(nameCell, row, point, offset);
    };
    configTbView->clickHandle = [self](bool nameCell, int row, QPointF point, float offset) {
        if (self)
            self->handleListTableClick(nameCell, row, point, offset);
    };

    m_lightStats = std::make_unique<LEDCustomTheme>();
    m_lightStats->brightness = 100;
    m_lightStats->colorFlag = 1;
    m_lightStats->type = 0;
    m_lightStats->speed = 5;
    m_lightStats->number = 100;
    m_lightStats->isDone = 1;

    refreshUI();
    cleanUpStore();
}

PavlinConfigVC::~PavlinConfigVC()
{
    if (m_reading || m_writer)
        Hud::shared()->hideLoading();
}

HIDManager *PavlinConfigVC::hub() const { return HIDManager::shared(); }

void PavlinConfigVC::refreshUI()
{
    retranslateViews(16);
    // A placeholder row is named in the language it was made in.
    for (KeyboardMappingInfo &row : currentRows)
        if (row.flag != KeyboardMappingInfo::storedFlag)
            row = blankProfile();
    reloadCurrent();
}

void PavlinConfigVC::installHandlers()
{
    ControllerProfilePage::installHandlers();
    KData::shared().keyCode = 0;
}

void PavlinConfigVC::resizeEvent(QResizeEvent *event)
{
    ControllerProfilePage::resizeEvent(event);
    // On a short window the list ends above the page's bottom edge and
    // scrolls instead.
    QRect list = configTbView->geometry();
    const int room = height() - list.top() - 10;
    if (room < list.height())
        configTbView->setGeometry(list.adjusted(0, 0, 0, qMax(2 * ConfigTableView::kRowHeight, room) - list.height()));
}

// --- Names -------------------------------------------------------------------

KeyboardMappingInfo PavlinConfigVC::blankProfile()
{
    return withName(KeyboardMappingInfo::defaultConfig(), emptyProfileWord());
}

QString PavlinConfigVC::nameOf(const KeyboardMappingInfo &profile)
{
    return GlobalTool::utf16BigEndianString(profile.profileName);
}

KeyboardMappingInfo PavlinConfigVC::withName(KeyboardMappingInfo profile, const QString &name)
{
    profile.profileName = GlobalTool::utf16BigEndianBytes(name, KeyboardMappingInfo::nameSize);
    return profile;
}

QString PavlinConfigVC::copyName(const KeyboardMappingInfo &profile)
{
    return nameOf(profile) + L(QStringLiteral("副本"));
}

QStringList PavlinConfigVC::allProfileNames() const
{
    QStringList names;
    for (const KeyboardMappingInfo &p : currentRows + listRows)
        names.append(nameOf(p));
    return names;
}

void PavlinConfigVC::cleanUpStore()
{
    for (const KeyboardMappingInfo &p : store().loadConfigs()) {
        const QString name = nameOf(p);
        if (name == QLatin1String("Null") || name == QStringLiteral("空"))
            store().removeConfig(p);
    }
}

// --- Reading and showing -------------------------------------------------------------

void PavlinConfigVC::readCurrentConfig()
{
    debugLog() << "开始";
    sendKeyReportingSwitch(true);
    if (m_reading)
        return;
    m_reading = true;
    Hud::shared()->showLoading(topContentView());
    QPointer<PavlinConfigVC> self(this);
    Scheduler::instance()->schedule(kReadDelayMs, [self] {
        if (!self)
            return;
        const bool started = self->m_reader->readConfig([self](const PavlinConfigManager::ReadResult &result) {
            if (!self)
                return;
            self->m_reading = false;
            Hud::shared()->hideLoading();
            if (!result) {
                debugLog() << "错误" << result.error();
                self->toast(L(readFailedText()) + QStringLiteral(": ") + L(result.error()));
                emit self->readFailed(result.error());
                return;
            }
            debugLog() << "result " << result->size();
            PavlinConfigManager::parseConfigData(*result, [self] {
                if (self)
                    self->showCurrentConfig();
            });
        });
        if (!started) {
            // No keyboard, or a transfer of the page still runs: the rows
            // stay as they are.
            self->m_reading = false;
            Hud::shared()->hideLoading();
            self->toast(L(noKeyboardText()));
            emit self->readFailed(noKeyboardText());
        }
    }, this);
}

void PavlinConfigVC::showCurrentConfig()
{
    const KeyboardMappingInfo &keyboard = KSaveKeyData::shared().pavlinKbConfig;
    setCurrentRow(keyboard.flag == KeyboardMappingInfo::storedFlag ? keyboard : blankProfile());
    reloadList();
    emit currentConfigShown();
}

void PavlinConfigVC::setCurrentRow(const KeyboardMappingInfo &profile)
{
    currentRows = {profile};
    reloadCurrent();
}

void PavlinConfigVC::reloadCurrent()
{
    currentTbView->isCurrent = true;
    currentTbView->datas = namesOf(currentRows);
    currentTbView->reloadOnMain();
}

void PavlinConfigVC::reloadList()
{
    listRows = store().loadConfigs();
    configTbView->isCurrent = false;
    configTbView->datas = namesOf(listRows);
    configTbView->reloadOnMain();
}

void PavlinConfigVC::toast(const QString &text)
{
    Hud::shared()->showToast(text, topContentView(), Hud::kToastSeconds);
}

// --- Writing -----------------------------------------------------------------------------

void PavlinConfigVC::writeBlock(const KeyboardMappingInfo &profile,
                                std::function<void(bool ok, const QString &error)> done)
{
    if (m_writer) {
        done(false, PavlinMacroManager::busyText());
        return;
    }
    KeyboardMappingInfo sent = profile;
    sent.volumeLv = keyboardVolume();
    auto *writer = new PavlinWriteConfigManager(hub(), this);
    m_writer = writer;
    QPointer<PavlinConfigVC> self(this);
    const bool started = writer->writeConfigData(sent.toBytes(), [self, writer, done](bool ok, const QString &error) {
        writer->deleteLater();
        if (!self)
            return;
        self->m_writer = nullptr;
        done(ok, error);
        emit self->writeEnded(ok);
    });
    if (!started) {
        writer->deleteLater();
        m_writer = nullptr;
        done(false, noKeyboardText());
        emit writeEnded(false);
    }
}

void PavlinConfigVC::writeFailed(const QString &error)
{
    Hud::shared()->hideLoading();
    toast(L(writeFailedText()) + QStringLiteral(": ") + L(error));
    // The rows show what the keyboard holds, not what was asked of it.
    if (hub() && hub()->connectedPavlinKBDevice)
        readCurrentConfig();
}

void PavlinConfigVC::showCreateDialog()
{
    QPointer<PavlinConfigVC> self(this);
    ControllerProfilePage::showCreateDialog(allProfileNames(), [self](const QString &name, CreateConfigType type) {
        if (!self || type != CreateConfigType::New)
            return;
        if (!name.isEmpty())
            self->createProfile(name);
        self->closeDialog();
    });
}

void PavlinConfigVC::createProfile(const QString &name)
{
    if (name.isEmpty())
        return;
    if (!currentRows.isEmpty()) {
        currentConfig = currentRows.first();
        archiveCurrentProfile();
    }
    KData::shared().configName = name;
    KeyboardMappingInfo created = withName(KeyboardMappingInfo::defaultConfig(), name);
    created.flag = KeyboardMappingInfo::storedFlag;
    created.volumeLv = keyboardVolume();
    setCurrentRow(created);
    currentConfig = created;
    Hud::shared()->showLoading(topContentView());
    sendKeyReportingSwitch(true);
    QPointer<PavlinConfigVC> self(this);
    Scheduler::instance()->schedule(kCreateWriteDelayMs, [self, created] {
        if (!self)
            return;
        self->writeBlock(created, [self, created](bool ok, const QString &error) {
            if (!self)
                return;
            if (!ok)
                return self->writeFailed(error);
            debugLog() << "配置写完了";
            self->setCurrentRow(created);
            Hud::shared()->hideLoading();
            self->resetCustomLight();
        });
    }, this);
}

void PavlinConfigVC::resetCustomLight()
{
    const int keys = KeyBoardType::shared().type == PavlinType::K_Xbox ? 91 : 92;
    m_lightStats->color = QByteArray(3 * keys, '\0');
    QPointer<PavlinConfigVC> self(this);
    const QByteArray erase = PavlinWriteConfigManager::makePacket(kEraseCustomColour, 1, 0);
    const bool sent = m_commands->request(erase, [self](const ChunkedTransfer::WriteResult &erased) {
        if (!self)
            return;
        if (!erased) {
            self->toast(L(writeFailedText()) + QStringLiteral(": ") + L(erased.error()));
            return;
        }
        self->m_lightStats->isDone = 1;
        self->m_lightStats->colorFlag = 1;
        auto *writer = new PavlinLightDataUpdater(self->hub(), *self->m_lightStats, self);
        self->m_lightWriter = writer;
        const bool started = writer->writeNextChunk([self, writer](bool ok, const QString &error) {
            writer->deleteLater();
            if (self && !ok)
                self->toast(L(writeFailedText()) + QStringLiteral(": ") + L(error));
        });
        if (!started)
            writer->deleteLater();
    });
    if (!sent)
        debugLog() << "未发送擦除命令";
}

void PavlinConfigVC::archiveCurrentProfile()
{
    if (!currentRows.isEmpty())
        currentConfig = currentRows.first();
    const QString name = nameOf(currentConfig);
    if (name.isEmpty() || name == emptyProfileWord())
        return;
    store().addOrUpdateConfig(currentConfig);
    reloadList();
}

void PavlinConfigVC::clearKeyboard()
{
    setCurrentRow(blankProfile());
    KData::shared().configName.clear();
    QPointer<PavlinConfigVC> self(this);
    writeBlock(blankProfile(), [self](bool ok, const QString &error) {
        if (self && !ok)
            self->writeFailed(error);
    });
}

// --- Menus -----------------------------------------------------------------------------

void PavlinConfigVC::handleCurrentMenu(int index)
{
    popTb->hide();
    if (currentRows.isEmpty())
        return;
    const KeyboardMappingInfo profile = currentRows.first();
    QPointer<PavlinConfigVC> self(this);
    switch (index) {
    case 0:
        showRenameDialog(nameOf(profile), allProfileNames(), [self](const QString &name) {
            if (self)
                self->renameCurrent(name);
        });
        return;
    case 1:
        copyProfile(profile);
        return;
    case 2:
        archiveCurrentProfile();
        clearKeyboard();
        return;
    case 3:
        showDeleteConfirm([self](bool confirmed) {
            if (self && confirmed)
                self->clearKeyboard();
        });
        return;
    default:
        return;
    }
}

void PavlinConfigVC::renameCurrent(const QString &name)
{
    if (currentRows.isEmpty() || name.isEmpty() || name == nameOf(currentRows.first()))
        return;
    setCurrentRow(withName(currentRows.first(), name));
    KData::shared().configName = name;
    if (!hub() || !hub()->connectedPavlinKBDevice)
        return;
    QPointer<PavlinConfigVC> self(this);
    // The keyboard builds the field from KData::configName.
    const QByteArray packet =
        PavlinWriteConfigManager::makePacket(kWriteProfileName, KeyboardMappingInfo::nameSize, 4);
    const bool sent = m_commands->request(packet, [self](const ChunkedTransfer::WriteResult &r) {
        if (!self)
            return;
        emit self->writeEnded(r.has_value());
        if (!r)
            self->writeFailed(r.error());
    });
    if (!sent)
        writeFailed(PavlinMacroManager::busyText());
}

void PavlinConfigVC::copyProfile(const KeyboardMappingInfo &profile)
{
    const QString name = copyName(profile);
    // The keyboard's name field holds 16 UTF-16 units.
    if (name.size() > PavlinMacroManager::maxNameUnits) {
        toast(L(PavlinMacroManager::nameTooLongText()));
        return;
    }
    const KeyboardMappingInfo copy = withName(profile, name);
    if (store().containsConfig(copy)) {
        toast(L(QStringLiteral("已经存在")));
        return;
    }
    store().addOrUpdateConfig(copy);
    reloadList();
}

void PavlinConfigVC::handleListMenu(int index, int row)
{
    popTb->hide();
    if (row < 0 || row >= listRows.size())
        return;
    const KeyboardMappingInfo profile = listRows.at(row);
    QPointer<PavlinConfigVC> self(this);
    switch (index) {
    case 0:
        applyListRow(row);
        return;
    case 1:
        showRenameDialog(nameOf(profile), allProfileNames(), [self, row](const QString &name) {
            if (self)
                self->renameListRow(row, name);
        });
        return;
    case 2: {
        const QList<KeyboardMappingInfo> stored = store().loadConfigs();
        if (row < stored.size())
            copyProfile(stored.at(row));
        return;
    }
    case 3:
        showDeleteConfirm([self, row](bool confirmed) {
            if (self && confirmed)
                self->deleteListRow(row);
        });
        return;
    default:
        return;
    }
}

void PavlinConfigVC::applyListRow(int row)
{
    if (row < 0 || row >= listRows.size())
        return;
    if (m_writer) {
        toast(L(PavlinMacroManager::busyText()));
        return;
    }
    KeyboardMappingInfo chosen = listRows.at(row);
    chosen.volumeLv = keyboardVolume();
    // The keyboard's own profile goes into the list; the placeholder does not.
    if (!currentRows.isEmpty()) {
        const QString name = nameOf(currentRows.first());
        if (!name.isEmpty() && name != emptyProfileWord())
            store().addOrUpdateConfig(currentRows.first());
    }
    setCurrentRow(chosen);
    Hud::shared()->showLoading(topContentView());
    QPointer<PavlinConfigVC> self(this);
    writeBlock(chosen, [self, chosen](bool ok, const QString &error) {
        if (!self)
            return;
        if (!ok) {
            // The profile stays listed; the keyboard is read again.
            self->reloadList();
            return self->writeFailed(error);
        }
        Hud::shared()->hideLoading();
        store().removeConfig(chosen);
        self->reloadList();
    });
}

void PavlinConfigVC::renameListRow(int row, const QString &name)
{
    if (row < 0 || row >= listRows.size())
        return;
    const KeyboardMappingInfo before = listRows.at(row);
    if (name.isEmpty() || name == nameOf(before))
        return;
    store().removeConfig(before);
    store().addOrUpdateConfig(withName(before, name));
    reloadList();
}

void PavlinConfigVC::deleteListRow(int row)
{
    if (row < 0 || row >= listRows.size())
        return;
    store().removeConfig(listRows.at(row));
    reloadList();
}

// --- Clicks --------------------------------------------------------------------------------

void PavlinConfigVC::handleCurrentTableClick(bool nameCell, int row, QPointF, float)
{
    if (row < 0 || row >= currentRows.size())
        return;
    if (nameCell) {
        KSaveKeyData::shared().isNeedSync = true;
        const PavlinType edition = KeyBoardType::shared().type;
        if (edition == PavlinType::K_Xbox || edition == PavlinType::K_Blue)
            openFunctionPage(currentRows.at(row));
        else
            openUKFunctionPage(currentRows.at(row));
        return;
    }
    debugLog() << "弹出菜单";
    showCurrentMenu();
}

void PavlinConfigVC::handleListTableClick(bool nameCell, int row, QPointF point, float offset)
{
    debugLog() << QStringLiteral("选中：%1 %2行").arg(nameCell ? QStringLiteral("true") : QStringLiteral("false")).arg(row);
    if (row < 0 || row >= listRows.size())
        return;
    if (nameCell) {
        KSaveKeyData::shared().isNeedSync = false;
        if (KeyBoardType::shared().type == PavlinType::K_UK)
            openUKFunctionPage(listRows.at(row));
        else
            openFunctionPage(listRows.at(row));
        return;
    }
    debugLog() << "弹出菜单";
    showListMenu(row, point, offset);
}

void PavlinConfigVC::showCurrentMenu()
{
    QPointer<PavlinConfigVC> self(this);
    showMenu({{L(QStringLiteral("重命名")), QStringLiteral("Rename_Enter")},
              {L(QStringLiteral("复制")), QStringLiteral("Copy_Enter")},
              {L(QStringLiteral("移除")), QStringLiteral("Remove_Enter")},
              {L(QStringLiteral("删除")), QStringLiteral("DeleteConfig_Enter")}},
             [self](int index) {
                 if (self)
                     self->handleCurrentMenu(index);
             });
    const QRect table = currentTbView->geometry();
    popTb->setGeometry(table.right() + 1 + 5, table.top(), kMenuWidth, kMenuHeight);
}

void PavlinConfigVC::showListMenu(int row, QPointF point, float offset)
{
    QPointer<PavlinConfigVC> self(this);
    showMenu({{L(QStringLiteral("启用")), QStringLiteral("JPPlat_Enter")},
              {L(QStringLiteral("重命名")), QStringLiteral("Rename_Enter")},
              {L(QStringLiteral("复制")), QStringLiteral("Copy_Enter")},
              {L(QStringLiteral("删除")), QStringLiteral("DeleteConfig_Enter")}},
             [self, row](int index) {
                 if (self)
                     self->handleListMenu(index, row);
             });
    const QRect table = configTbView->geometry();
    // The click's height over the page's bottom edge; the name cell's zero
    // point counts as high up.
    const double fromBottom = point.isNull() ? height() : height() - point.y();
    const int left = table.right() + 1 + 5;
    if (fromBottom > kBottomMenuZone)
        popTb->setGeometry(left, table.top() + int(double(row) * ConfigTableView::kRowHeight - offset), kMenuWidth,
                           kMenuHeight);
    else
        popTb->setGeometry(left, table.bottom() + 1 - kMenuHeight, kMenuWidth, kMenuHeight);
}

// --- The function page ------------------------------------------------------------------------

void PavlinConfigVC::openFunctionPage(const KeyboardMappingInfo &profile) { openFunctionPageOf(profile, false); }

void PavlinConfigVC::openUKFunctionPage(const KeyboardMappingInfo &profile) { openFunctionPageOf(profile, true); }

void PavlinConfigVC::openFunctionPageOf(const KeyboardMappingInfo &profile, bool uk)
{
    PavlinConfigManager::parseConfigData(profile.toBytes());
    QPointer<PavlinConfigVC> self(this);
    presentChildPage(
        uk ? QStringLiteral("UKPavlinFunctionVC") : QStringLiteral("PavlinFunctionVC"),
        [profile](BaseVC *page) {
            if (auto *function = qobject_cast<PavlinFunctionVC *>(page))
                function->setConfigModel(profile);
        },
        [self](BaseVC *page) {
            page->dismissHandler = [self] {
                if (self)
                    self->functionPageClosed();
            };
        });
}

void PavlinConfigVC::functionPageClosed()
{
    KSaveKeyData &data = KSaveKeyData::shared();
    if (data.isNeedSync) {
        readCurrentConfig();
    } else {
        store().updateConfig(data.currentPavlinKbConfig);
        reloadList();
    }
    installHandlers();
    popTb->hide();
    closeChildPage();
}

namespace {

const bool registered = [] {
    PageFactory::registerPage(QStringLiteral("PavlinConfigVC"), [] { return new PavlinConfigVC; });
    return true;
}();

} // namespace
