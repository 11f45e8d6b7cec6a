#include "models/snorrow/SNorrowKBConfigVC.h"
#include "models/snorrow/SNorrowKBMacroManager.h"

#include "kit/PageFactory.h"
#include "device/GlobalTool.h"
#include "device/KData.h"
#include "device/KeyboardHeld.h"
#include "device/PavlinKBDevice.h"
#include "keyboard/KeyAssignmentNames.h"
#include "keyboard/KeyLayouts.h"
#include "keyboard/KeyboardStores.h"
#include "keyboard/KeyboardConfigLink.h"
#include "keyboard/views/KeyboardLedWrites.h"
#include "kit/ConfigTableView.h"
#include "kit/Hud.h"
#include "kit/OverlayHost.h"
#include "kit/PopTableView.h"
#include "kit/KTextButtons.h"
#include "kit/UnreadNotice.h"
#include "models/snorrow/SNorrowKBConfigManager.h"
#include "models/snorrow/SNorrowKBConfigTransfer.h"
#include "models/snorrow/SNorrowKBFunctionVC.h"
#include "models/snorrow/SNorrowQuorlKeyDataManager.h"
#include "platform/Localizer.h"
#include "platform/Logging.h"

#include <utility>
#include <QResizeEvent>

namespace {

const bool registeredSNorrowKBConfigVC = [] {
    PageFactory::registerPage(QStringLiteral("SNorrowKBConfigVC"), [] { return new SNorrowKBConfigVC; });
    return true;
}();

constexpr quint8 kEraseCustomColour = 0x0D;
constexpr quint8 kWriteProfileName = 0xA4;
constexpr quint32 kNameOffset = 4;

// Names that never go into the store from the current row.
bool isPlaceholderName(const QString &name)
{
    return name.isEmpty() || name == QLatin1String("Null") || name == emptyProfileWord();
}

} // namespace

void SNorrowKBConfigVC::sNorrowEraseCustomColour(SNorrowKBDataManager *d)
{
    // Fire and forget: the keyboard's answer is not waited for.
    d->send(sNorrowPacket(kEraseCustomColour, 0, {}, 0, 1));
}

SNorrowKBConfigVC::SNorrowKBConfigVC(QWidget *parent)
    : SNorrowKBConfigVC(KeyboardProfileStore::sNorrow(), QStringLiteral("SNorrowKBConfigVC"), parent)
{
}

SNorrowKBConfigVC::SNorrowKBConfigVC(KeyboardProfileStore &store, const QString &pageName, QWidget *parent)
    : KeyboardMappingProfilePage(new ConfigTableView, new ConfigTableView, store, parent)
{
    setObjectName(pageName);
    // Rows come and go with every read: an empty table takes clicks again
    // once it has rows.
    currentTbView->enableWhenFilled = true;
    configTbView->enableWhenFilled = true;
    refreshUI();
    cleanUpStore(store);
    m_target = KeyboardTarget::connectedOn(DeviceHub::shared());
}

SNorrowKBConfigVC::~SNorrowKBConfigVC()
{
    if (m_writing || m_readCovered)
        Hud::shared()->hideLoading();
}

SNorrowKBDataManager *SNorrowKBConfigVC::data() const { return SNorrowKBDataManager::of(); }

SPavlinConfigManager *SNorrowKBConfigVC::configTransfer() const { return SPavlinConfigManager::of(data()); }

PavlinKBDevice *SNorrowKBConfigVC::readKeyboard() const { return m_keyboard.data(); }

bool SNorrowKBConfigVC::knowsKeyboard() const
{
    return m_known && m_keyboard && KeyboardHeld::profileOf(m_keyboard);
}

bool SNorrowKBConfigVC::mayWrite()
{
    if (knowsKeyboard())
        return true;
    bool connected = false;
    onReadKeyboard([&] { connected = data() && data()->isConnected(); });
    if (!connected) {
        tellWriteFailed(true);
        return false;
    }
    // Said once: the notice stays until a read succeeds; the button is
    // where the keys go next.
    if (unreadNotice()->isHidden())
        unreadNotice()->tell();
    unreadNotice()->readAgainButton()->setFocus(Qt::OtherFocusReason);
    return false;
}

void SNorrowKBConfigVC::readSucceeded(PavlinKBDevice *keyboard, const KeyboardMappingInfo &held)
{
    m_keyboard = keyboard;
    m_known = keyboard != nullptr;
    if (KeyboardHeld *record = KeyboardHeld::of(keyboard))
        record->profile = held;
}

void SNorrowKBConfigVC::readFailedUnknown()
{
    m_known = false;
    // The notice says so; what was asked to go after the read is dropped.
    heldReadEnded(false);
}

const KeyboardTarget &SNorrowKBConfigVC::target()
{
    if (!m_target.isTaken())
        m_target = KeyboardTarget::connectedOn(DeviceHub::shared());
    return m_target;
}

void SNorrowKBConfigVC::onReadKeyboard(const std::function<void()> &work)
{
    SNorrowKBDataManager *d = data();
    if (!d)
        return work();
    d->onKeyboard(target(), work);
}

void SNorrowKBConfigVC::refreshUI()
{
    retranslateViews(16);
    relabelPlaceholderRows();
}

void SNorrowKBConfigVC::installHandlers()
{
    ControllerProfilePage::installHandlers();
    KData::shared().keyCode = 0;
}

// --- Records -------------------------------------------------------------------------

std::array<KeyboardMapping, KeyboardMappingInfo::keyCount> SNorrowKBConfigVC::defaultKeyConfigByPosition()
{
    std::array<KeyboardMapping, KeyboardMappingInfo::keyCount> keys{};
    const auto codes = defaultKeyCodesByMapIndex();
    for (std::size_t i = 0; i < codes.size() && i < keys.size(); ++i)
        keys[i] = KeyboardMapping{codes[i], 0, quint32(KeyboardMappingType::mappingNone)};
    return keys;
}

KeyboardMappingInfo SNorrowKBConfigVC::newProfile(const QString &name)
{
    KeyboardMappingInfo p = withName(KeyboardMappingInfo::defaultConfig(), name);
    p.keyboardMappings = defaultKeyConfigByPosition();
    p.flag = KeyboardMappingInfo::storedFlag;
    return p;
}

// --- Reading and showing -----------------------------------------------------------------

void SNorrowKBConfigVC::readKeyboardConfig()
{
    debugLog() << "开始";
    if (m_reading)
        return;
    QPointer<SNorrowKBConfigVC> self(this);
    // The read asked again once `source` has said `ended`.
    const auto readOnceEnded = [this, self](const auto *source, auto ended) {
        m_reading = true;
        connect(source, ended, this, [self] {
            if (!self)
                return;
            self->m_reading = false;
            self->readKeyboardConfig();
        }, Qt::SingleShotConnection);
    };
    // The light tab's packets still out (its page left before) hold the
    // keyboard's answers: the read goes once they have ended, so that it
    // neither waits under its cover for their answers nor shows the
    // lighting as it was before them.
    // (Those of the page's keyboard.)
    QObject *owner = nullptr;
    onReadKeyboard([&] {
        if (SNorrowKBDataManager *d = data())
            owner = d->keyboardOwner();
    });
    if (owner && KeyboardLedWrites::of(owner)->isBusy())
        return readOnceEnded(KeyboardLedWrites::of(owner), &KeyboardLedWrites::settled);
    // So do a macro's save and binding still out: the user's macro
    // operation takes the keyboard's line a piece at a time (key reports
    // off, then the records), and the read would otherwise come between
    // them and show (and later file) the profile without the binding.
    SNorrowKBMacroManager *macros = nullptr;
    onReadKeyboard([&] { macros = SNorrowKBMacroManager::existing(data()); });
    if (macros && macros->userOperationsOut())
        return readOnceEnded(macros, &SNorrowKBMacroManager::userOperationsEnded);
    SPavlinConfigManager *transfer = configTransfer();
    m_reading = true;
    // The keyboard the read goes to, as its turn comes.
    auto readFrom = std::make_shared<QPointer<PavlinKBDevice>>();
    QPointer<SNorrowKBDataManager> hub = data();
    // The page is covered while its read is out, not while the read waits
    // for what the keyboard is still doing (a save that outlived its page):
    // meanwhile the user may leave, for another keyboard among others.
    auto started = [self, readFrom, hub] {
        if (hub)
            *readFrom = hub->device();
        if (!self || !self->isVisible() || self->m_readCovered)
            return;
        self->m_readCovered = true;
        Hud::shared()->showLoading(topContentView());
    };
    auto finished = [self, readFrom](const SPavlinConfigManager::ReadResult &result) {
        if (!self)
            return;
        self->m_reading = false;
        if (std::exchange(self->m_readCovered, false))
            Hud::shared()->hideLoading();
        // After a refused write the refusal, told already, stays what the
        // user reads; the notice says the keyboard is not known.
        const bool quiet = std::exchange(self->m_quietRead, false);
        if (!result) {
            debugLog() << "Config read failed: " << result.error().domain << result.error().detail;
            if (!quiet)
                self->toast(
                    L(result.error().is(SNorrowKBError::deviceNotConnected()) ? noKeyboardText() : readFailedText()));
            self->readFailedUnknown();
            emit self->readFailed(result.error().domain);
            return;
        }
        const auto decoded = KeyboardMappingInfo::fromBytes(*result);
        if (result->size() < SPavlinConfigManager::totalDataLength || !decoded || !*readFrom) {
            // A short block is ignored: the rows stay as they are, and what
            // the keyboard holds is not known.
            self->readFailedUnknown();
            emit self->readFailed(QStringLiteral("ReadFailed"));
            return;
        }
        self->readSucceeded(readFrom->data(), *decoded);
        // The picture names what the keyboard holds, remaps made elsewhere
        // or in an earlier run among them.
        KeyNames::rebuildFromBlock(*result);
        self->showCurrentConfig();
        // The notice goes; what was asked while the read was out goes now,
        // over what it read.
        self->heldReadEnded(true);
    };
    if (!transfer)
        return finished(std::unexpected(SNorrowKBError::deviceNotConnected()));
    // The keyboard the page was opened for, whichever is shown.
    onReadKeyboard([&] { transfer->readConfig(finished, started); });
}

void SNorrowKBConfigVC::showCurrentConfig()
{
    if (const std::optional<KeyboardMappingInfo> held = KeyboardHeld::profileOf(m_keyboard); held && m_known)
        showHeldProfile(*held);
    emit currentConfigShown();
}

// --- Writing ------------------------------------------------------------------------------

void SNorrowKBConfigVC::writeProfile(const KeyboardMappingInfo &profile, std::function<void(bool ok)> done)
{
    SPavlinConfigManager *transfer = configTransfer();
    m_writing = true;
    Hud::shared()->showLoading(topContentView());
    QPointer<SNorrowKBConfigVC> self(this);
    QPointer<SNorrowKBDataManager> hub = data();
    QPointer<PavlinKBDevice> keyboard = m_keyboard;
    const std::optional<KeyboardMappingInfo> before = KeyboardHeld::profileOf(keyboard);
    const KeyboardMappingInfo written = forKeyboard(profile, before.value_or(profile));
    QPointer<SPavlinConfigManager> writer(transfer);
    // The write ends here with or without the page: its colour area erased
    // after it, the caller's changes to the store made; only what the page
    // shows waits for the page.
    auto ended = [self, hub, keyboard, written, done](const SPavlinConfigManager::WriteResult &result) {
        debugLog() << "配置写完了";
        if (result && hub)
            hub->onKeyboard(keyboard, [&hub] { sNorrowEraseCustomColour(hub); });
        if (KeyboardHeld *held = KeyboardHeld::find(keyboard); held && result)
            held->profile = written;
        const bool gone = !keyboard || (!result && result.error().is(SNorrowKBError::deviceNotConnected()));
        if (self) {
            self->m_writing = false;
            Hud::shared()->hideLoading();
            if (!result)
                self->tellWriteFailed(gone);
        } else if (!result) {
            tellWriteFailedLate(gone);
        }
        done(result.has_value());
        if (self)
            emit self->writeEnded(result.has_value());
    };
    // A write that failed part way leaves the new block's first chunks over
    // the old one's rest: the block the keyboard held goes back first.
    auto finished = [hub, keyboard, before, writer, ended](const SPavlinConfigManager::WriteResult &result) {
        // (Refused before a chunk went, nothing changed.)
        if (result || !result.error().is(SNorrowKBError::writeFailed()) || !before || !keyboard || !hub || !writer)
            return ended(result);
        hub->onKeyboard(keyboard, [&] {
            writer->writeConfig(before->toBytes(), [ended, result](const SPavlinConfigManager::WriteResult &back) {
                if (!back)
                    debugLog() << "the profile held before could not be written back:" << back.error().domain;
                ended(result);
            });
        });
    };
    if (!transfer)
        return finished(std::unexpected(SNorrowKBError::deviceNotConnected()));
    onReadKeyboard([&] { transfer->writeConfig(written.toBytes(), finished); });
}

void SNorrowKBConfigVC::profileSwitchFailed()
{
    if (!data() || !m_keyboard)
        return;
    m_quietRead = true;
    readKeyboardConfig();
}

void SNorrowKBConfigVC::tellWriteFailed(bool keyboardGone)
{
    toast(L(keyboardGone ? keyboardGoneText() : writeFailedText()));
}

void SNorrowKBConfigVC::tellWriteFailedLate(bool keyboardGone)
{
    Hud::shared()->showToast(L(keyboardGone ? keyboardGoneText() : writeFailedText()), nullptr);
}

void SNorrowKBConfigVC::sendEraseCustomColour()
{
    if (SNorrowKBDataManager *d = data())
        onReadKeyboard([d] { sNorrowEraseCustomColour(d); });
}

void SNorrowKBConfigVC::writeBlankProfile(std::function<void(bool ok)> done)
{
    SNorrowKBDataManager *d = data();
    if (!d || !m_keyboard) {
        tellWriteFailed(true);
        done(false);
        emit writeEnded(false);
        return;
    }
    m_writing = true;
    Hud::shared()->showLoading(topContentView());
    QPointer<SNorrowKBConfigVC> self(this);
    QPointer<PavlinKBDevice> keyboard = m_keyboard;
    QPointer<SNorrowKBDataManager> hub = d;
    const KeyboardMappingInfo blank = blankProfile();
    const std::optional<KeyboardMappingInfo> before = KeyboardHeld::profileOf(keyboard);
    const KeyboardMappingInfo written = forKeyboard(blank, before.value_or(blank));
    const ChunkedTransferFraming framing = KeyboardBlockFraming::configBlock(false).engineFraming();
    // Chunks with sum 0, no key-report bracket and no erase afterwards; one
    // that fails part way puts the block held before back first.
    const auto putBack = [hub, keyboard, before, framing](const ChunkedTransfer::WriteResult &r,
                                                          std::function<void()> then) {
        if (r || r.error() == ChunkedTransfer::busyText() || r.error() == ChunkedTransfer::noDeviceText() || !before ||
            !keyboard || !hub)
            return then();
        hub->onKeyboard(keyboard, [&] {
            hub->writeBlock(framing, before->toBytes(), [then](const ChunkedTransfer::WriteResult &back) {
                if (!back)
                    debugLog() << "the profile held before could not be written back:" << back.error();
                then();
            });
        });
    };
    const auto ended = [self, keyboard, written, done](const ChunkedTransfer::WriteResult &r) {
        if (!r)
            debugLog() << "blank profile write failed:" << r.error();
        else if (KeyboardHeld *held = KeyboardHeld::find(keyboard))
            held->profile = written;
        if (self) {
            self->m_writing = false;
            Hud::shared()->hideLoading();
            if (!r)
                self->tellWriteFailed(!keyboard);
        } else if (!r) {
            tellWriteFailedLate(!keyboard);
        }
        // The caller's changes to the store are made with or without the
        // page.
        done(r.has_value());
        if (self)
            emit self->writeEnded(r.has_value());
    };
    onReadKeyboard([&] {
        d->writeBlock(framing, written.toBytes(),
                      [putBack, ended](const ChunkedTransfer::WriteResult &r) { putBack(r, [ended, r] { ended(r); }); });
    });
}

// --- Create ---------------------------------------------------------------------------------

void SNorrowKBConfigVC::createProfile(const QString &name)
{
    if (name.isEmpty())
        return;
    // The keyboard's profile is filed as the read still out finds it (a
    // change still on its way included).
    if (m_reading) {
        QPointer<SNorrowKBConfigVC> self(this);
        return writeOverHeld([self, name] {
            if (self)
                self->createProfile(name);
        });
    }
    if (isBusy() || !mayWrite())
        return;
    const KeyboardMappingInfo created = makeProfile(name);
    QPointer<SNorrowKBConfigVC> self(this);
    const std::optional<KeyboardMappingInfo> leaving = leavingProfile();
    KeyboardProfileStore *store = &m_store;
    const std::function<void()> followUp = afterProfileSwitch();
    writeProfile(created, [self, created, name, leaving, store, followUp](bool ok) {
        // Refused or unanswered: the rows, the store and the name stay.
        if (!ok) {
            if (self)
                self->profileSwitchFailed();
            return;
        }
        // The profile the keyboard held goes into the store only now that
        // the keyboard holds the new one, with or without the page.
        if (leaving)
            store->addOrUpdateConfig(*leaving);
        KData::shared().configName = name;
        if (followUp)
            followUp();
        if (!self)
            return;
        if (leaving)
            self->reloadList();
        self->setCurrentRow(created);
        self->currentConfig = created;
    });
}

std::optional<KeyboardMappingInfo> SNorrowKBConfigVC::leavingProfile() const
{
    // What the keyboard was read to hold (and took since), never a row the
    // page shows without having read it.
    const std::optional<KeyboardMappingInfo> held = KeyboardHeld::profileOf(m_keyboard);
    if (!held || !m_known || held->flag != KeyboardMappingInfo::storedFlag || isPlaceholderName(nameOf(*held)))
        return std::nullopt;
    return held;
}

void SNorrowKBConfigVC::archiveCurrentProfile()
{
    if (!mayWrite())
        return;
    if (!currentRows.isEmpty())
        currentConfig = currentRows.first();
    if (isPlaceholderName(nameOf(currentConfig)))
        return;
    m_store.addOrUpdateConfig(currentConfig);
    reloadList();
}

// --- Menus ----------------------------------------------------------------------------------

void SNorrowKBConfigVC::clearKeyboard() { clearKeyboardProfile(false); }

void SNorrowKBConfigVC::removeCurrent() { clearKeyboardProfile(true); }

void SNorrowKBConfigVC::clearKeyboardProfile(bool fileIt)
{
    if (!mayWrite())
        return;
    if (isBusy())
        return tellWriteFailed(false);
    QPointer<SNorrowKBConfigVC> self(this);
    const std::optional<KeyboardMappingInfo> leaving = fileIt ? leavingProfile() : std::nullopt;
    KeyboardProfileStore *store = &m_store;
    const std::function<void()> followUp = afterProfileSwitch();
    writeBlankProfile([self, leaving, store, followUp](bool ok) {
        if (!ok) {
            if (self)
                self->profileSwitchFailed();
            return;
        }
        // Filed and cleared with or without the page.
        if (leaving)
            store->addOrUpdateConfig(*leaving);
        KData::shared().configName.clear();
        if (followUp)
            followUp();
        if (!self)
            return;
        if (leaving)
            self->reloadList();
        self->setCurrentRow(blankProfile());
    });
}

void SNorrowKBConfigVC::renameCurrent(const QString &name)
{
    const KeyboardMappingInfo profile = currentRows.isEmpty() ? KeyboardMappingInfo::defaultConfig() : currentRows.first();
    if (name.isEmpty() || name == nameOf(profile))
        return;
    const KeyboardMappingInfo renamed = withName(profile, name);
    if (renamed.profileName.size() > KeyboardMappingInfo::nameSize)
        return toast(L(QStringLiteral("文件名过长")));
    if (!mayWrite())
        return;
    if (isBusy())
        return toast(L(nameWriteFailedText()));
    SNorrowKBDataManager *d = data();
    if (!d || !m_keyboard) {
        tellWriteFailed(true);
        emit writeEnded(false);
        return;
    }
    // The name field of the block: 32 bytes of UTF-16 big-endian units.
    const QByteArray field = GlobalTool::utf16BigEndianField(name, KeyboardMappingInfo::nameSize);
    m_writing = true;
    Hud::shared()->showLoading(topContentView());
    QPointer<SNorrowKBConfigVC> self(this);
    QPointer<PavlinKBDevice> keyboard = m_keyboard;
    const auto answered = [self, keyboard, renamed, name](const SNorrowKBDataManager::Result &r) {
        // The name is the keyboard's once asked: with or without the page it
        // is what the program calls the profile now, or its refusal is told
        // on the page shown.
        if (r) {
            KData::shared().configName = name;
            if (KeyboardHeld *held = KeyboardHeld::find(keyboard); held && held->profile)
                held->profile->profileName = renamed.profileName;
        }
        if (!self) {
            if (!r)
                Hud::shared()->showToast(L(!keyboard ? keyboardGoneText() : nameWriteFailedText()), nullptr);
            return;
        }
        self->m_writing = false;
        Hud::shared()->hideLoading();
        if (r) {
            // The row takes the name the keyboard now holds.
            self->setCurrentRow(renamed);
        } else {
            self->toast(L(!keyboard ? keyboardGoneText() : nameWriteFailedText()));
            // Unanswered, the keyboard may hold either name.
            self->profileSwitchFailed();
        }
        emit self->writeEnded(r.has_value());
    };
    onReadKeyboard([&] {
        d->request(SNorrowKBDataManager::Reply::ProfileName, sNorrowPacket(kWriteProfileName, 0, field, kNameOffset),
                   answered);
    });
}

void SNorrowKBConfigVC::applyListRow(int row)
{
    if (row < 0 || row >= listRows.size())
        return;
    if (m_reading) {
        // Once the read still out ended: the list is read again with it.
        const QByteArray name = listRows.at(row).profileName;
        QPointer<SNorrowKBConfigVC> self(this);
        return writeOverHeld([self, name] {
            for (int at = 0; self && at < self->listRows.size(); ++at)
                if (self->listRows.at(at).profileName == name)
                    return self->applyListRow(at);
        });
    }
    if (!mayWrite())
        return;
    if (isBusy())
        return tellWriteFailed(false);
    const KeyboardMappingInfo chosen = listRows.at(row);
    QPointer<SNorrowKBConfigVC> self(this);
    const std::optional<KeyboardMappingInfo> held =
        currentRows.isEmpty() ? std::nullopt : std::optional<KeyboardMappingInfo>(currentRows.first());
    KeyboardProfileStore *store = &m_store;
    const std::function<void()> followUp = afterProfileSwitch();
    writeProfile(chosen, [self, chosen, held, store, followUp](bool ok) {
        // Refused or unanswered: the chosen profile stays listed and the row
        // shows what the keyboard held before.
        if (!ok) {
            if (self)
                self->profileSwitchFailed();
            return;
        }
        // The keyboard's profile goes into the list, whatever its name, and
        // the applied one out of it, with or without the page.
        if (held)
            store->addOrUpdateConfig(*held);
        store->removeConfig(chosen);
        if (followUp)
            followUp();
        if (!self)
            return;
        self->setCurrentRow(chosen);
        self->reloadList();
    });
}

// --- Clicks and the function page ------------------------------------------------------------

void SNorrowKBConfigVC::copyCurrentRow()
{
    if (mayWrite())
        KeyboardMappingProfilePage::copyCurrentRow();
}

void SNorrowKBConfigVC::openCurrentProfile()
{
    // Its function page edits what the keyboard holds: only once read.
    if (!mayWrite())
        return;
    openedOnCurrentRow();
    openFunctionPage(currentRows.first());
}

void SNorrowKBConfigVC::openListProfile(int row)
{
    openedOnListRow(row);
    openFunctionPage(listRows.at(row));
}

void SNorrowKBConfigVC::openFunctionPage(const KeyboardMappingInfo &profile)
{
    popTb->hide();
    SNorrowQuorlKeyDataManager *reader = SNorrowQuorlKeyDataManager::of(data());
    QPointer<SNorrowKBConfigVC> self(this);
    auto read = [self, profile](const SNorrowQuorlKeyDataManager::Result &records) {
        if (!self)
            return;
        Hud::shared()->hideLoading();
        if (!records) {
            debugLog() << "读取失败: " << records.error().domain;
            self->toast(L(records.error().is(SNorrowKBError::deviceNotConnected()) ? noKeyboardText()
                                                                                   : accessoryReadFailedText()));
            return;
        }
        SNorrowKBManager::shared().quorlkeyData = *records;
        self->presentChildPage(
            self->functionPageName(),
            [self, profile](BaseVC *page) {
                // The function page edits the profile it is given.
                KSaveKeyData::shared().currentPavlinKbConfig = profile;
                if (auto *functionPage = dynamic_cast<SNorrowKBFunctionVC *>(page)) {
                    // It edits this page's keyboard.
                    if (self)
                        functionPage->pages().openFor(self->target());
                    functionPage->setConfigModel(profile);
                }
            },
            [self](BaseVC *page) {
                page->dismissHandler = [self] {
                    if (self)
                        self->functionPageClosed();
                };
            });
    };
    if (!reader)
        return read(std::unexpected(SNorrowKBError::deviceNotConnected()));
    Hud::shared()->showLoading(topContentView());
    onReadKeyboard([&] { reader->readAll(read); });
}

void SNorrowKBConfigVC::functionPageClosed()
{
    finishFunctionPage([this] { readKeyboardConfig(); }, [] { return KSaveKeyData::shared().currentPavlinKbConfig; });
}
