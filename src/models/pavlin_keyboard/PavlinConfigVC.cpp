#include "models/pavlin_keyboard/PavlinConfigVC.h"

#include "kit/PageFactory.h"
#include "device/GlobalTool.h"
#include "device/DeviceHub.h"
#include "keyboard/views/KeyboardMacroRun.h"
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
constexpr quint8 kPavlinEraseCustomColour = 0x0D;
constexpr quint8 kPavlinWriteProfileName = 0xA4;

// The keyboard's volume level: that of the block the parser decoded last.
quint8 keyboardVolume() { return KSaveKeyData::shared().pavlinKbConfig.volumeLv; }

} // namespace

PavlinConfigVC::PavlinConfigVC(QWidget *parent)
    : KeyboardMappingProfilePage(new ConfigTableView, new ConfigTableView, KeyboardProfileStore::pavlin(), parent)
    , m_reader(std::make_unique<PavlinConfigManager>(hub()))
    , m_commands(std::make_unique<PavlinKeyboardChannel>(hub()))
{
    setObjectName(QStringLiteral("PavlinConfigVC"));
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

void PavlinConfigVC::cleanUpStore()
{
    KeyboardMappingProfilePage::cleanUpStore(KeyboardProfileStore::pavlin());
}

PavlinConfigVC::~PavlinConfigVC()
{
    if (m_reading || m_writer)
        Hud::shared()->hideLoading();
}

DeviceHub *PavlinConfigVC::hub() const { return DeviceHub::shared(); }

void PavlinConfigVC::refreshUI()
{
    retranslateViews(16);
    relabelPlaceholderRows();
}

void PavlinConfigVC::installHandlers()
{
    ControllerProfilePage::installHandlers();
    KData::shared().keyCode = 0;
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
        self->startConfigRead();
    }, this);
}

void PavlinConfigVC::startConfigRead()
{
    QPointer<PavlinConfigVC> self(this);
    // A macro operation of the keyboard still out or waiting (its page left
    // before) holds the keyboard's answers: the read waits for them to end.
    if (KeyboardMacroRun *run = KeyboardMacroRun::of(hub()); run && run->isRunning()) {
        connect(run, &KeyboardMacroRun::ended, this, [self] {
            if (self)
                self->startConfigRead();
        }, Qt::SingleShotConnection);
        return;
    }
    {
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
    }
}

void PavlinConfigVC::showCurrentConfig()
{
    showHeldProfile(KSaveKeyData::shared().pavlinKbConfig);
    emit currentConfigShown();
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
    const QByteArray erase = PavlinWriteConfigManager::makePacket(kPavlinEraseCustomColour, 1, 0);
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
    m_store.addOrUpdateConfig(currentConfig);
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
        PavlinWriteConfigManager::makePacket(kPavlinWriteProfileName, KeyboardMappingInfo::nameSize, 4);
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
            m_store.addOrUpdateConfig(currentRows.first());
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
        self->m_store.removeConfig(chosen);
        self->reloadList();
    });
}

// --- Clicks --------------------------------------------------------------------------------

void PavlinConfigVC::openCurrentProfile()
{
    const PavlinType edition = KeyBoardType::shared().type;
    if (edition == PavlinType::K_Xbox || edition == PavlinType::K_Blue || edition == PavlinType::K_Special1
        || edition == PavlinType::K_Special2)
        openFunctionPage(currentRows.first());
    else
        openUKFunctionPage(currentRows.first());
}

void PavlinConfigVC::openListProfile(int row)
{
    if (KeyBoardType::shared().type == PavlinType::K_UK)
        openUKFunctionPage(listRows.at(row));
    else
        openFunctionPage(listRows.at(row));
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
        m_store.updateConfig(data.currentPavlinKbConfig);
        reloadList();
    }
    closeFunctionPage();
}

namespace {

const bool registeredPavlinConfigVC = [] {
    PageFactory::registerPage(QStringLiteral("PavlinConfigVC"), [] { return new PavlinConfigVC; });
    return true;
}();

} // namespace
