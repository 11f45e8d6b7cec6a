#include "models/pavlin_keyboard/PavlinConfigVC.h"

#include <utility>

#include "kit/PageFactory.h"
#include "device/GlobalTool.h"
#include "device/DeviceHub.h"
#include "keyboard/views/KeySaveQueue.h"
#include "keyboard/views/KeyboardLedWrites.h"
#include "keyboard/views/KeyboardMacroRun.h"
#include "device/KData.h"
#include "device/KeyboardHeld.h"
#include "device/PavlinKBDevice.h"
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

#include "keyboard/views/KeyboardRequest.h"

#include <QResizeEvent>
#include <algorithm>

namespace {

constexpr int kReadDelayMs = 200;
constexpr int kCreateWriteDelayMs = 100;
constexpr quint8 kPavlinEraseCustomColour = 0x0D;
constexpr quint8 kPavlinWriteProfileName = 0xA4;

// The keyboard's volume level: that of the block read from the keyboard
// `hub` shows.
quint8 keyboardVolume(DeviceHub *hub) { return KeyboardHeld::shownProfile(hub).volumeLv; }

// The function page's volume level requests (its write, and the read after
// a write went unanswered).
const QStringList volumeRequests{QStringLiteral("keyboardVolume"), QStringLiteral("keyboardVolumeRead")};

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
    // Key reports off on the keyboard the read is for, in a turn of its
    // own ahead of the read's.
    switchKeyReportsInTurn(hub(), KeyboardTarget::connectedOn(hub()), 0);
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

bool PavlinConfigVC::keyboardChanging() const
{
    DeviceHub *h = hub();
    if (!h)
        return false;
    const KeyboardMacroRun *run = KeyboardMacroRun::of(h);
    const PavlinLightRequests *lights = PavlinLightRequests::of(h);
    const KeySaveQueue *saves = KeySaveQueue::of(h);
    const KeyboardLedWrites *leds = KeyboardLedWrites::of(h);
    const bool volume = std::ranges::any_of(volumeRequests, [h](const QString &name) {
        const KeyboardRequest *r = KeyboardRequest::ofHub(h, name);
        return r && r->isWaiting();
    });
    return isWriting() || (run && run->isRunning()) || (lights && lights->isBusy()) || (saves && saves->pending() > 0)
        || (leds && leds->isBusy()) || volume;
}

bool PavlinConfigVC::waitForKeyboard(const std::function<void()> &then)
{
    DeviceHub *h = hub();
    if (!h)
        return false;
    const auto after = [this, &then](auto *owner, auto signal) {
        connect(owner, signal, this, [then] { then(); }, Qt::SingleShotConnection);
        return true;
    };
    // A macro operation of the keyboard still out or waiting (its page left
    // before) holds the keyboard's answers: the read waits for them to end.
    if (KeyboardMacroRun *run = KeyboardMacroRun::of(h); run && run->isRunning())
        return after(run, &KeyboardMacroRun::ended);
    // So does a profile write still out (this page's or one whose page went).
    if (PavlinProfileWrites *w = writes(); w && w->isRunning())
        return after(w, &PavlinProfileWrites::ended);
    // And the light tab's writes still out (its page left before): the read
    // would take their answers, and show the lighting as it was before them.
    if (PavlinLightRequests *l = PavlinLightRequests::of(h); l && l->isBusy())
        return after(l, &PavlinLightRequests::idle);
    // And a key save or a light packet of the function page still out: the
    // read goes out once the keyboard has answered it (or refused it, told
    // as its own), so that it takes no answer of theirs.
    if (KeySaveQueue *saves = KeySaveQueue::of(h); saves && saves->pending() > 0)
        return after(saves, &KeySaveQueue::ended);
    if (KeyboardLedWrites *lights = KeyboardLedWrites::of(h); lights && lights->isBusy())
        return after(lights, &KeyboardLedWrites::settled);
    // And the volume level's write or its read-back: the read would show the
    // level from before it.
    for (const QString &name : volumeRequests)
        if (KeyboardRequest *volume = KeyboardRequest::ofHub(h, name); volume && volume->isWaiting())
            return after(volume, &KeyboardRequest::ended);
    return false;
}

void PavlinConfigVC::startConfigRead()
{
    QPointer<PavlinConfigVC> self(this);
    // While the read waits for what the keyboard is still doing (a write
    // whose page went) the page is not covered: the user may leave, for
    // another keyboard among others. It is covered while the read is out.
    if (waitForKeyboard([self] {
            if (self)
                self->startConfigRead();
        })) {
        coverRead(false);
        return;
    }
    const auto failed = [self](const QString &why, const QString &told) {
        self->m_reading = false;
        self->coverRead(false);
        // A write's read-back that fails leaves the rows from before the
        // write: the write's failure was told.
        if (!std::exchange(self->m_quietRead, false))
            self->toast(told);
        emit self->readFailed(why);
        self->heldReadEnded(false);
    };
    coverRead(true);
    const bool started = m_reader->readConfig([self, failed](const PavlinConfigManager::ReadResult &result) {
        if (!self)
            return;
        if (!result) {
            debugLog() << "错误" << result.error();
            return failed(result.error(), L(readFailedText()) + QStringLiteral(": ") + L(result.error()));
        }
        self->m_reading = false;
        self->m_quietRead = false;
        self->coverRead(false);
        debugLog() << "result " << result->size();
        PavlinConfigManager::parseConfigData(*result, [self] {
            if (self)
                self->showCurrentConfig();
        }, self->hub());
        if (self)
            self->heldReadEnded(true);
    });
    // No keyboard, or a transfer of the page still runs: the rows stay as
    // they are.
    if (!started)
        failed(noKeyboardText(), L(noKeyboardText()));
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

void PavlinConfigVC::writeFailed(const QString &error, const QList<KeyboardMappingInfo> &before)
{
    Hud::shared()->hideLoading();
    toast(L(writeFailedText()) + QStringLiteral(": ") + L(error));
    // The rows show what the keyboard holds, not what was asked of it: as
    // they were before the write until the read-back says otherwise.
    currentRows = before;
    reloadCurrent();
    if (KeyboardTarget::connectedOn(hub()).device()) {
        m_quietRead = true;
        readCurrentConfig();
    }
}

void PavlinConfigVC::createProfile(const QString &name)
{
    if (name.isEmpty())
        return;
    QPointer<PavlinConfigVC> self(this);
    writeOverHeld([self, name] {
        if (self)
            self->writeNewProfile(name);
    });
}

void PavlinConfigVC::writeNewProfile(const QString &name)
{
    const QList<KeyboardMappingInfo> before = currentRows;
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
    // The keyboard the block is written to, taken now: key reports off on
    // it, in a turn of its own ahead of the write's, and its light area
    // cleared once it has the block.
    const KeyboardTarget keyboard = KeyboardTarget::connectedOn(hub());
    switchKeyReportsInTurn(hub(), keyboard, 0);
    // Once the keyboard has the block, its custom light area is cleared,
    // whether or not the page is still there.
    QPointer<PavlinConfigVC> self(this);
    QPointer<PavlinProfileWrites> w = writes();
    const QByteArray theme = clearedLightTheme();
    const auto clearLight = [w, self, theme, keyboard] {
        if (!w)
            return;
        const QByteArray erase = PavlinWriteConfigManager::makePacket(kPavlinEraseCustomColour, 1, 0);
        w->writeLightArea(erase, theme, self.data(), [self](bool ok, const QString &error) {
            if (self && !ok)
                self->toast(L(writeFailedText()) + QStringLiteral(": ") + L(error));
        }, keyboard);
    };
    writeBlock(created, [self, created, before](bool ok, const QString &error) {
        if (!self)
            return;
        if (!ok)
            return self->writeFailed(error, before);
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
    QPointer<PavlinConfigVC> self(this);
    writeOverHeld([self] {
        if (self)
            self->writeBlankProfile();
    });
}

void PavlinConfigVC::removeCurrent()
{
    QPointer<PavlinConfigVC> self(this);
    writeOverHeld([self] {
        if (!self)
            return;
        self->archiveCurrentProfile();
        self->writeBlankProfile();
    });
}

void PavlinConfigVC::writeBlankProfile()
{
    const QList<KeyboardMappingInfo> before = currentRows;
    setCurrentRow(blankProfile());
    KData::shared().configName.clear();
    QPointer<PavlinConfigVC> self(this);
    writeBlock(blankProfile(), [self, before](bool ok, const QString &error) {
        if (self && !ok)
            self->writeFailed(error, before);
    });
}

// --- Menus -----------------------------------------------------------------------------

void PavlinConfigVC::renameCurrent(const QString &name)
{
    if (currentRows.isEmpty() || name.isEmpty() || name == nameOf(currentRows.first()))
        return;
    QPointer<PavlinConfigVC> self(this);
    writeOverHeld([self, name] {
        if (self)
            self->writeName(name);
    });
}

void PavlinConfigVC::writeName(const QString &name)
{
    if (currentRows.isEmpty() || name == nameOf(currentRows.first()))
        return;
    const QList<KeyboardMappingInfo> before = currentRows;
    setCurrentRow(withName(currentRows.first(), name));
    KData::shared().configName = name;
    if (!KeyboardTarget::connectedOn(hub()).device())
        return;
    QPointer<PavlinConfigVC> self(this);
    // The keyboard builds the field from KData::configName.
    const QByteArray packet =
        PavlinWriteConfigManager::makePacket(kPavlinWriteProfileName, KeyboardMappingInfo::nameSize, 4);
    ++m_writesOut;
    PavlinProfileWrites *w = writes();
    const bool sent = w && w->writePacket(packet, this, [self, before](bool ok, const QString &error) {
        if (!self)
            return;
        --self->m_writesOut;
        emit self->writeEnded(ok);
        if (!ok)
            self->writeFailed(error, before);
    });
    if (!sent) {
        --m_writesOut;
        writeFailed(noKeyboardText(), before);
    }
}

void PavlinConfigVC::applyListRow(int row)
{
    if (row < 0 || row >= listRows.size())
        return;
    // The stored profile chosen now, applied over what the keyboard holds
    // once its writes out have ended.
    QPointer<PavlinConfigVC> self(this);
    writeOverHeld([self, chosen = listRows.at(row)] {
        if (self)
            self->applyProfile(chosen);
    });
}

void PavlinConfigVC::applyProfile(KeyboardMappingInfo chosen)
{
    chosen.volumeLv = keyboardVolume(hub());
    const QList<KeyboardMappingInfo> before = currentRows;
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
    writeBlock(chosen, [self, before](bool ok, const QString &error) {
        if (!self)
            return;
        // A failed apply keeps the profile listed; the keyboard is read again.
        self->reloadList();
        if (!ok)
            return self->writeFailed(error, before);
        Hud::shared()->hideLoading();
    }, 0, taken);
}

// --- Clicks --------------------------------------------------------------------------------

void PavlinConfigVC::openCurrentProfile()
{
    // The keyboard's own profile opens once the page has read it.
    if (!knowsHeld()) {
        QPointer<PavlinConfigVC> self(this);
        return writeOverHeld([self] {
            if (self && !self->currentRows.isEmpty())
                self->openCurrentProfile();
        });
    }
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
