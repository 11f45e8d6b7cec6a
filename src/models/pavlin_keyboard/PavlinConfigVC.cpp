#include "models/pavlin_keyboard/PavlinConfigVC.h"
#include "device/KeyboardHeld.h"

#include <utility>

#include "kit/PageFactory.h"
#include "device/GlobalTool.h"
#include "device/DeviceHub.h"
#include "keyboard/views/KeySaveQueue.h"
#include "keyboard/views/KeyboardLedWrites.h"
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
#include "models/pavlin_keyboard/PavlinLightRequests.h"
#include "models/pavlin_keyboard/PavlinMacroManager.h"
#include "models/pavlin_keyboard/PavlinProfileWrites.h"
#include "platform/Localizer.h"
#include "platform/Logging.h"
#include "platform/Scheduler.h"

#include <QResizeEvent>

namespace {

constexpr int kReadDelayMs = 200;
constexpr int kCreateWriteDelayMs = 100;
constexpr quint8 kPavlinEraseCustomColour = 0x0D;
constexpr quint8 kPavlinWriteProfileName = 0xA4;

// The keyboard's volume level: that of the block read from the keyboard
// `hub` shows.
quint8 keyboardVolume(DeviceHub *hub) { return KeyboardHeld::shownProfile(hub).volumeLv; }

} // namespace

PavlinConfigVC::PavlinConfigVC(QWidget *parent)
    : KeyboardMappingProfilePage(new ConfigTableView, new ConfigTableView, KeyboardProfileStore::pavlin(), parent)
    , m_reader(std::make_unique<PavlinConfigManager>(hub()))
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
    if (m_readCovered || m_writesOut > 0)
        Hud::shared()->hideLoading();
}

void PavlinConfigVC::coverRead(bool on)
{
    if (on && !m_readCovered && isVisible()) {
        m_readCovered = true;
        Hud::shared()->showLoading(topContentView());
    } else if (!on && std::exchange(m_readCovered, false)) {
        Hud::shared()->hideLoading();
    }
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
    coverRead(true);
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
    // While the read waits for what the keyboard is still doing (a write
    // whose page went) the page is not covered: the user may leave, for
    // another keyboard among others. It is covered while the read is out.
    // A macro operation of the keyboard still out or waiting (its page left
    // before) holds the keyboard's answers: the read waits for them to end.
    if (KeyboardMacroRun *run = KeyboardMacroRun::of(hub()); run && run->isRunning()) {
        connect(run, &KeyboardMacroRun::ended, this, [self] {
            if (self)
                self->startConfigRead();
        }, Qt::SingleShotConnection);
        coverRead(false);
        return;
    }
    // So does a profile write still out (this page's or one whose page went).
    if (PavlinProfileWrites *w = writes(); w && w->isRunning()) {
        connect(w, &PavlinProfileWrites::ended, this, [self] {
            if (self)
                self->startConfigRead();
        }, Qt::SingleShotConnection);
        coverRead(false);
        return;
    }
    // And the light tab's writes still out (its page left before): the read
    // would take their answers, and show the lighting as it was before them.
    if (PavlinLightRequests *l = hub() ? PavlinLightRequests::of(hub()) : nullptr; l && l->isBusy()) {
        connect(l, &PavlinLightRequests::idle, this, [self] {
            if (self)
                self->startConfigRead();
        }, Qt::SingleShotConnection);
        coverRead(false);
        return;
    }
    // And a key save or a light packet of the function page still out: the
    // read goes out once the keyboard has answered it (or refused it, told
    // as its own), so that it takes no answer of theirs.
    if (KeySaveQueue *saves = KeySaveQueue::of(hub()); saves && saves->pending() > 0) {
        connect(saves, &KeySaveQueue::ended, this, [self] {
            if (self)
                self->startConfigRead();
        }, Qt::SingleShotConnection);
        coverRead(false);
        return;
    }
    if (KeyboardLedWrites *lights = KeyboardLedWrites::of(hub()); lights && lights->isBusy()) {
        connect(lights, &KeyboardLedWrites::settled, this, [self] {
            if (self)
                self->startConfigRead();
        }, Qt::SingleShotConnection);
        coverRead(false);
        return;
    }
    {
        coverRead(true);
        const bool started = self->m_reader->readConfig([self](const PavlinConfigManager::ReadResult &result) {
            if (!self)
                return;
            self->m_reading = false;
            self->coverRead(false);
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
            }, self->hub());
        });
        if (!started) {
            // No keyboard, or a transfer of the page still runs: the rows
            // stay as they are.
            self->m_reading = false;
            self->coverRead(false);
            self->toast(L(noKeyboardText()));
            emit self->readFailed(noKeyboardText());
        }
    }
}

void PavlinConfigVC::showCurrentConfig()
{
    showHeldProfile(KeyboardHeld::shownProfile(hub()));
    emit currentConfigShown();
}

// --- Writing -----------------------------------------------------------------------------

PavlinProfileWrites *PavlinConfigVC::writes() const { return PavlinProfileWrites::of(hub()); }

bool PavlinConfigVC::isWriting() const
{
    PavlinProfileWrites *w = writes();
    return w && w->isRunning();
}

void PavlinConfigVC::writeBlock(const KeyboardMappingInfo &profile,
                                std::function<void(bool ok, const QString &error)> done, int delayMs,
                                std::function<void()> taken)
{
    KeyboardMappingInfo sent = profile;
    sent.volumeLv = keyboardVolume(hub());
    // The write is the keyboard's: it runs to its end when this page goes;
    // the page hears of it while it is there.
    ++m_writesOut;
    QPointer<PavlinConfigVC> self(this);
    PavlinProfileWrites *w = writes();
    const bool started = w && w->writeBlock(sent.toBytes(), delayMs, this, [self, done](bool ok, const QString &error) {
        if (!self)
            return;
        --self->m_writesOut;
        done(ok, error);
        emit self->writeEnded(ok);
    }, std::move(taken));
    if (!started) {
        --m_writesOut;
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
    created.volumeLv = keyboardVolume(hub());
    setCurrentRow(created);
    currentConfig = created;
    Hud::shared()->showLoading(topContentView());
    sendKeyReportingSwitch(true);
    // Once the keyboard has the block, its custom light area is cleared,
    // whether or not the page is still there.
    QPointer<PavlinConfigVC> self(this);
    QPointer<PavlinProfileWrites> w = writes();
    const QByteArray theme = clearedLightTheme();
    const auto clearLight = [w, self, theme] {
        if (!w)
            return;
        const QByteArray erase = PavlinWriteConfigManager::makePacket(kPavlinEraseCustomColour, 1, 0);
        w->writeLightArea(erase, theme, self.data(), [self](bool ok, const QString &error) {
            if (self && !ok)
                self->toast(L(writeFailedText()) + QStringLiteral(": ") + L(error));
        });
    };
    writeBlock(created, [self, created](bool ok, const QString &error) {
        if (!self)
            return;
        if (!ok)
            return self->writeFailed(error);
        debugLog() << "配置写完了";
        self->setCurrentRow(created);
        Hud::shared()->hideLoading();
    }, kCreateWriteDelayMs, clearLight);
}

QByteArray PavlinConfigVC::clearedLightTheme()
{
    const int keys = KeyBoardType::shared().type == PavlinType::K_Xbox ? 91 : 92;
    m_lightStats->color = QByteArray(3 * keys, '\0');
    m_lightStats->isDone = 1;
    m_lightStats->colorFlag = 1;
    return PavlinLightDataUpdater::encodeTheme(*m_lightStats);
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
    ++m_writesOut;
    PavlinProfileWrites *w = writes();
    const bool sent = w && w->writePacket(packet, this, [self](bool ok, const QString &error) {
        if (!self)
            return;
        --self->m_writesOut;
        emit self->writeEnded(ok);
        if (!ok)
            self->writeFailed(error);
    });
    if (!sent) {
        --m_writesOut;
        writeFailed(noKeyboardText());
    }
}

void PavlinConfigVC::applyListRow(int row)
{
    if (row < 0 || row >= listRows.size())
        return;
    KeyboardMappingInfo chosen = listRows.at(row);
    chosen.volumeLv = keyboardVolume(hub());
    // The keyboard's own profile goes into the list; the placeholder does not.
    if (!currentRows.isEmpty()) {
        const QString name = nameOf(currentRows.first());
        if (!name.isEmpty() && name != emptyProfileWord())
            m_store.addOrUpdateConfig(currentRows.first());
    }
    setCurrentRow(chosen);
    Hud::shared()->showLoading(topContentView());
    QPointer<PavlinConfigVC> self(this);
    KeyboardProfileStore *store = &m_store;
    // The applied profile leaves the list once the keyboard holds it, with
    // or without this page.
    const auto taken = [store, chosen] { store->removeConfig(chosen); };
    writeBlock(chosen, [self](bool ok, const QString &error) {
        if (!self)
            return;
        // A failed apply keeps the profile listed; the keyboard is read again.
        self->reloadList();
        if (!ok)
            return self->writeFailed(error);
        Hud::shared()->hideLoading();
    }, 0, taken);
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
    PavlinConfigManager::parseConfigData(profile.toBytes(), {}, hub());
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
