/*
 * Shows the profile a keyboard holds above the stored ones, and carries edits between page, store
 * and keyboard. User actions that replace, rename or remove the held profile pass through
 * writeOverHeld, which runs them once the page knows what the keyboard holds. Creating and
 * applying then follow one order: remember the rows, file the old profile, show the new one, write
 * it, then write its stored colours. Requests are asynchronous, so their callbacks hold the page
 * through a QPointer and cope with it being gone. m_transfers counts the requests out, and the
 * record from editedProfileOf is shared with the editor page.
 */
#include "models/trevel/KeyBoardTrevelConfigVC.h"

#include "models/snorrow/SNorrowKBMacroManager.h"

#include "kit/PageFactory.h"
#include "device/GlobalTool.h"
#include "device/KData.h"
#include "device/DeviceHub.h"
#include "device/KeyboardTarget.h"
#include "device/PavlinKBDevice.h"
#include "models/snorrow/SNorrowKBDataManager.h"
#include "gamepad/views/ProfilePageHelpers.h"
#include "keyboard/KeyAssignmentNames.h"
#include "keyboard/KeyLayouts.h"
#include "keyboard/views/KeySaveQueue.h"
#include "kit/Hud.h"
#include "kit/KTextButtons.h"
#include "kit/OverlayHost.h"
#include "kit/PopTableView.h"
#include "models/trevel/KeyBoardTrevelDataConfigManager.h"
#include "models/trevel/KeyBoardTrevelDataManager.h"
#include "models/trevel/KeyBoardTrevelFunctionVC.h"
#include "platform/Localizer.h"

#include <QLabel>
#include <QPointer>
#include <QShowEvent>

#include <memory>

namespace {

// The variable exists for its initialiser: registering during static initialisation makes the page
// known by name without any caller naming this class.
const bool registeredKeyBoardTrevelConfigVC = [] {
    PageFactory::registerPage(QStringLiteral("KeyBoardTrevelConfigVC"), [] { return new KeyBoardTrevelConfigVC; });
    return true;
}();

// A "more" press at or above this height (page coordinates) opens the list
// menu upward from the list's bottom, so it stays on the page.
constexpr double kMenuFlipY = 102;

KeyBoardTrevelConfigManager &trevelStore()
{
    return KeyBoardTrevelConfigManager::shared();
}

// Names that stand for "no profile". archiveCurrentProfile files nothing under them, so an empty
// slot does not turn into a stored profile. The last comparison uses the word in the language
// shown at the time of the call.
bool trevelIsPlaceholderName(const QString &name)
{
    return name.isEmpty() || name == QStringLiteral("Null") || name == L(QStringLiteral("空"));
}

ConfigTableView *makeTrevelTable()
{
    auto *table = new ConfigTableView;
    // Rows come and go with every read: an emptied table takes clicks again
    // once it has rows.
    table->enableWhenFilled = true;
    return table;
}

} // namespace

KeyBoardTrevelConfigVC::KeyBoardTrevelConfigVC(QWidget *parent)
    : KeyboardProfilePageOf(makeTrevelTable(), makeTrevelTable(), trevelStore(), parent,
                            Options{.listBottomGap = 8, .keyReportsOffOnShow = false})
    , m_keyboard(std::make_shared<KeyboardTarget>(KeyboardTarget::connectedOn(DeviceHub::shared())))
{
    setObjectName(QStringLiteral("KeyBoardTrevelConfigVC"));
    refreshUI();
    cleanUpStore(trevelStore());
}

KeyBoardTrevelConfigVC::~KeyBoardTrevelConfigVC()
{
    if (m_transfers > 0)
        Hud::shared()->hideLoading();
}

void KeyBoardTrevelConfigVC::refreshUI()
{
    ProfilePage::retranslateHeader({backBtn, titleLb, createBtn, currentLb, configListLb}, 16, 5);
    currentTbView->setAccessibleName(L(QStringLiteral("当前配置")));
    configTbView->setAccessibleName(L(QStringLiteral("配置列表")));
    // The empty slot's word in the language shown.
    reloadCurrent();
    reloadList();
}

void KeyBoardTrevelConfigVC::showEvent(QShowEvent *event)
{
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. The selected key is cleared just for shows made by the program itself, so
    // restoring the window leaves it alone.
    KeyboardProfilePage::showEvent(event);
    if (!event->spontaneous())
        KData::shared().keyCode = 0;
}

// --- Records ------------------------------------------------------------------------

KeyboardTrevelMappingInfo KeyBoardTrevelConfigVC::newProfile(const QString &name)
{
    // Builds the record in memory and sends nothing; writeNewProfile shows and writes it. The flag
    // matters beyond the keyboard: renameCurrent and the undo in sendProfileName touch an edited
    // record only when it carries validFlag.
    KeyboardTrevelMappingInfo p;
    p.volumeLv = 5;
    p.theme = 2;
    p.flag = validFlag;
    p.profileName = GlobalTool::utf16BigEndianField(name, KeyboardTrevelMappingInfo::nameSize);
    const auto codes = defaultKeyCodesByMapIndex();
    // The record's mapping array sets the loop's length, not the code list. A position past the
    // end of the list gets key code 0 instead of reading beyond it, and the other two values of
    // each mapping start at 0.
    for (std::size_t i = 0; i < p.keyboardMappings.size(); ++i)
        p.keyboardMappings[i] = KeyboardMapping{i < codes.size() ? codes[i] : quint32(0), 0, 0};
    return p;
}

std::optional<KeyboardTrevelMappingInfo> KeyBoardTrevelConfigVC::currentRow() const
{
    if (currentRows.isEmpty())
        return std::nullopt;
    return currentRows.first();
}

// Settles which keyboard the page belongs to. While no keyboard is taken, each call tries the
// connected one again; once one is taken the choice stays, even if another keyboard is shown
// later. The target sits behind a shared_ptr, which is what lets this const method fill it in. The
// result can be null, so callers that keep it for a callback hold it in a QPointer.
QObject *KeyBoardTrevelConfigVC::ownKeyboard() const
{
    if (!m_keyboard->isTaken())
        *m_keyboard = KeyboardTarget::connectedOn(DeviceHub::shared());
    return m_keyboard->device();
}

KeyboardTrevelMappingInfo &KeyBoardTrevelConfigVC::ownEditedProfile() const
{
    return KeyBoardTrevelConfigManager::editedProfileOf(ownKeyboard());
}

// Without a keyboard manager the work still runs, directly, so that its own branch for a missing
// transfer can report the failure or end the read. Callers pass lambdas that capture locals by
// reference, and keyboardChanging reads its result straight afterwards, so the work has to finish
// before this returns. Only what it starts may end later.
void KeyBoardTrevelConfigVC::onOwnKeyboard(const std::function<void()> &work) const
{
    KeyBoardTrevelDataManager *data = KeyBoardTrevelDataManager::of();
    SNorrowKBDataManager *keyboard = data ? data->keyboard() : nullptr;
    if (!keyboard)
        return work();
    // Called for its effect: it takes a keyboard if none is taken yet, so that the target passed
    // on the next line is filled in where possible.
    ownKeyboard();
    keyboard->onKeyboard(*m_keyboard, work);
}

// Can be null, and each caller answers that in its own way: a profile read reports a failure, a
// profile write takes its failure path, a colour read ends the read as successful, and a colour
// write does nothing.
KeyBoardTrevelDataConfigManager *KeyBoardTrevelConfigVC::transfer() const
{
    return KeyBoardTrevelDataConfigManager::of(KeyBoardTrevelDataManager::of());
}

// Takes the untranslated key and translates it here; passing text already run through L would look
// it up twice.
void KeyBoardTrevelConfigVC::showMessage(const QString &key)
{
    toast(L(key));
}

// --- Reading ------------------------------------------------------------------------

bool KeyBoardTrevelConfigVC::keyboardChanging() const
{
    KeyBoardTrevelDataManager *data = KeyBoardTrevelDataManager::of();
    SNorrowKBDataManager *keyboard = data ? data->keyboard() : nullptr;
    if (!keyboard)
        return false;
    // The page's own transfers count as a change as well as other users' requests. Inside the
    // lambda the value is only ever widened with "or", so a page with one transfer out stays
    // "changing" even when the transaction, the macros and the save queue are all idle.
    bool changing = m_transfers > 0;
    onOwnKeyboard([&] {
        const SNorrowKBMacroManager *macros = SNorrowKBMacroManager::existing(keyboard);
        const KeySaveQueue *saves = KeySaveQueue::of(keyboard->keyboardOwner());
        changing = changing || keyboard->inTransaction() || (macros && macros->userOperationsOut())
            || (saves && saves->pending() > 0);
    });
    return changing;
}

void KeyBoardTrevelConfigVC::readConfigFromKeyboard()
{
    onOwnKeyboard([&] {
        KeyBoardTrevelDataConfigManager *t = transfer();
        if (!t)
            return handleConfigRead(std::nullopt, nullptr);
        m_reading = true;
        // A macro's binding still out (its page left before) takes the
        // keyboard's line one request after another: read between them, the
        // profile would be shown (and filed) without the binding. So do key
        // saves still waiting for their turn. The read goes once they have
        // ended; nothing covers the page meanwhile.
        KeyBoardTrevelDataManager *data = KeyBoardTrevelDataManager::of();
        SNorrowKBDataManager *keyboard = data ? data->keyboard() : nullptr;
        QPointer<KeyBoardTrevelConfigVC> self(this);
        // Defers the read until the given owner signals the end. m_readWaiting lets one connection
        // stand for several requests: if the page asks three times during a macro operation, one
        // read follows. The flag is cleared before the method is entered again, and the method
        // then checks from the top, so a read that waited for macros can go on to wait for key
        // saves.
        const auto readAfter = [this, self](auto *owner, auto signal) {
            if (m_readWaiting)
                return;
            m_readWaiting = true;
            connect(owner, signal, this, [self] {
                if (!self)
                    return;
                self->m_readWaiting = false;
                self->readConfigFromKeyboard();
            }, Qt::SingleShotConnection);
        };
        if (SNorrowKBMacroManager *macros = SNorrowKBMacroManager::existing(keyboard);
            macros && macros->userOperationsOut())
            return readAfter(macros, &SNorrowKBMacroManager::userOperationsEnded);
        if (KeySaveQueue *saves = keyboard ? KeySaveQueue::of(keyboard->keyboardOwner()) : nullptr;
            saves && saves->pending() > 0)
            return readAfter(saves, &KeySaveQueue::ended);
        ++m_transfers;
        const QPointer<QObject> asked(ownKeyboard());
        // The page is covered while its read is out, not while the read
        // waits for the writes the keyboard's line carries before it (a
        // light write running on after its page was left): meanwhile the
        // user may leave, for another device among others.
        auto cover = std::make_shared<std::unique_ptr<Hud::LoadingScope>>();
        // The two callbacks share the cover: the second creates it when the read starts, the first
        // drops it when the result arrives. It is dropped before the page is checked, so the
        // overlay also goes when the page was closed meanwhile.
        t->readConfig(
            [self, asked, cover](const KeyBoardTrevelDataConfigManager::ReadResult &r) {
                cover->reset();
                if (!self)
                    return;
                --self->m_transfers;
                // Bytes that arrive after their keyboard has gone are treated as a failed read,
                // because there is no longer a device whose record could take them.
                self->handleConfigRead(r && asked ? std::optional<QByteArray>(*r) : std::nullopt, asked);
            },
            [self, cover] {
                if (self && self->isVisible())
                    *cover = std::make_unique<Hud::LoadingScope>(topContentView());
            });
    });
}

void KeyBoardTrevelConfigVC::handleConfigRead(const std::optional<QByteArray> &image, QObject *keyboard)
{
    // The flag is taken and cleared in one step, so it silences one read. The next read, if it
    // fails, tells the user again.
    const bool quiet = std::exchange(m_quietRead, false);
    const auto decoded = image ? std::optional(KeyboardTrevelMappingInfo::fromBytes(*image)) : std::nullopt;
    if (!decoded || !*decoded) {
        m_reading = false;
        // A write's read-back that fails leaves the rows from before the
        // write: the write's failure was told.
        if (!quiet)
            showMessage(QStringLiteral("读取键盘配置失败，请检查连接后重试"));
        return heldReadEnded(false);
    }
    // The record must be filled before showCurrentConfig, which builds the row from it and not
    // from the image.
    KeyBoardTrevelConfigManager::editedProfileOf(keyboard) = **decoded;
    // The picture names what the keyboard holds, remaps made elsewhere or
    // in an earlier run among them.
    KeyNames::rebuildFromBlock(*image);
    showCurrentConfig();
    // The profile is known once its colour table is in too (filed beside
    // it): what waits for the read goes then.
    readColoursFromKeyboard();
}

void KeyBoardTrevelConfigVC::readColoursFromKeyboard()
{
    onOwnKeyboard([&] {
        KeyBoardTrevelDataConfigManager *t = transfer();
        if (!t) {
            m_reading = false;
            return heldReadEnded(true);
        }
        // m_reading stays true from the profile read through this one, so actions waiting in
        // writeOverHeld do not start between the two. A failed colour read still ends with true:
        // the profile itself is known, and that is enough to write over it.
        ++m_transfers;
        QPointer<KeyBoardTrevelConfigVC> self(this);
        t->readColourTable([self](const KeyBoardTrevelDataConfigManager::ReadResult &r) {
            if (!self)
                return;
            --self->m_transfers;
            // Without it a profile is stored without colours, as before.
            if (r)
                self->m_keyboardColours = *r;
            self->m_reading = false;
            self->heldReadEnded(true);
        });
    });
}

void KeyBoardTrevelConfigVC::writeStoredColours(const KeyboardTrevelMappingInfo &profile)
{
    onOwnKeyboard([&] {
        // A profile with no stored table sends nothing, which leaves the colours on the keyboard
        // as they are.
        const std::optional<QByteArray> table = trevelStore().colourTable(profile);
        KeyBoardTrevelDataConfigManager *t = transfer();
        if (!table || !t)
            return;
        ++m_transfers;
        QPointer<KeyBoardTrevelConfigVC> self(this);
        const QByteArray colours = *table;
        t->writeColourTable(colours, [self, colours](const KeyBoardTrevelDataConfigManager::WriteResult &r) {
            if (!self) {
                if (!r)
                    Hud::shared()->showToast(L(QStringLiteral("写入键盘失败，请检查连接后重试")), nullptr);
                return;
            }
            --self->m_transfers;
            if (!r)
                return self->showMessage(QStringLiteral("写入键盘失败，请检查连接后重试"));
            // Updated only after the keyboard accepted the table, since archiveCurrentProfile
            // files this value as what the keyboard holds.
            self->m_keyboardColours = colours;
        });
    });
}

void KeyBoardTrevelConfigVC::showCurrentConfig()
{
    showHeldProfile(ownEditedProfile());
}

// --- Writing ------------------------------------------------------------------------

void KeyBoardTrevelConfigVC::writeToKeyboard(const KeyboardTrevelMappingInfo &profile,
                                             const QList<KeyboardTrevelMappingInfo> &before)
{
    onOwnKeyboard([&] {
        KeyBoardTrevelDataConfigManager *t = transfer();
        QPointer<KeyBoardTrevelConfigVC> self(this);
        // Shared by the missing transfer and the refused write. The quiet flag has to be set
        // before the read is started: without a transfer the read fails at once, inside that call,
        // and a flag set afterwards would let a second message through and then silence some later
        // read.
        auto failed = [self, before] {
            // A refusal that comes after the page went is told on the page shown.
            if (!self)
                return Hud::shared()->showToast(L(QStringLiteral("写入键盘失败，请检查连接后重试")), nullptr);
            self->showMessage(QStringLiteral("写入键盘失败，请检查连接后重试"));
            // Show what the keyboard really holds: the rows from before until
            // it has been read.
            self->currentRows = before;
            self->reloadCurrent();
            self->m_quietRead = true;
            self->readConfigFromKeyboard();
        };
        if (!t)
            return failed();
        Hud::shared()->showLoading(topContentView());
        ++m_transfers;
        QPointer<KeyBoardTrevelDataConfigManager> owner(t);
        const QPointer<QObject> keyboard(ownKeyboard());
        // The callback captures the profile and the earlier rows by value, because the references
        // passed in need not outlive this call.
        t->writeConfig(profile.toBytes(), [self, owner, keyboard, profile, failed](const KeyBoardTrevelDataConfigManager::WriteResult &r) {
            Hud::shared()->hideLoading();
            if (self)
                --self->m_transfers;
            if (!r)
                return failed();
            // The keyboard holds it now, with or without the page: the editor
            // opened from the current row works on it, and the profile's stored
            // colours follow it onto the keyboard.
            if (keyboard)
                KeyBoardTrevelConfigManager::editedProfileOf(keyboard) = profile;
            if (self)
                return self->writeStoredColours(profile);
            const std::optional<QByteArray> table = trevelStore().colourTable(profile);
            if (table && owner)
                owner->writeColourTable(*table, [](const KeyBoardTrevelDataConfigManager::WriteResult &w) {
                    if (!w)
                        Hud::shared()->showToast(L(QStringLiteral("写入键盘失败，请检查连接后重试")), topContentView(),
                                                 Hud::kToastSeconds);
                });
        });
    });
}

void KeyBoardTrevelConfigVC::sendProfileName(const QByteArray &nameBytes, const KeyboardTrevelMappingInfo &before)
{
    onOwnKeyboard([&] {
        KeyBoardTrevelDataManager *data = KeyBoardTrevelDataManager::of();
        SNorrowKBDataManager *keyboard = data ? data->keyboard() : nullptr;
        if (!keyboard || !keyboard->isConnected())
            return;
        // The offset comes from the record's field list, so the packet addresses the name alone
        // and follows the layout if fields before it change.
        const quint32 nameOffset = quint32(Wire::offsetOf(KeyboardTrevelMappingInfo::fields, "profileName"));
        QPointer<KeyBoardTrevelConfigVC> self(this);
        const QPointer<QObject> asked(ownKeyboard());
        keyboard->request(SNorrowKBDataManager::Reply::ProfileName, sNorrowPacket(0xA4, 0, nameBytes, nameOffset),
                          [self, asked, nameBytes, before](const SNorrowKBDataManager::Result &r) {
                              if (r)
                                  return;
                              if (!self) {
                                  // The keyboard keeps its name: so does the
                                  // profile the editor opens, and the page shown
                                  // tells it.
                                  if (!asked)
                                      return Hud::shared()->showToast(L(QStringLiteral("配置名称未能写入键盘，请重试")), nullptr);
                                  KeyboardTrevelMappingInfo &edited = KeyBoardTrevelConfigManager::editedProfileOf(asked);
                                  // The name is put back only if the record still carries the one
                                  // that was refused. Example: a rename to B is followed by one to
                                  // C; a late refusal of B finds C here and leaves it.
                                  if (edited.flag == validFlag && edited.profileName == nameBytes) {
                                      edited.profileName = before.profileName;
                                      KData::shared().configName =
                                          GlobalTool::utf16BigEndianString(before.profileName).remove(QChar(0));
                                  }
                                  Hud::shared()->showToast(L(QStringLiteral("配置名称未能写入键盘，请重试")), nullptr);
                                  return;
                              }
                              // The keyboard keeps its name: so do the row and
                              // the profile the editor opens, unless another
                              // name was given since.
                              const auto row = self->currentRow();
                              if (row && row->profileName == nameBytes) {
                                  KeyboardTrevelMappingInfo back = *row;
                                  back.profileName = before.profileName;
                                  self->setCurrentRow(back);
                                  KData::shared().configName = GlobalTool::utf16BigEndianString(before.profileName).remove(QChar(0));
                                  if (asked) {
                                      KeyboardTrevelMappingInfo &edited = KeyBoardTrevelConfigManager::editedProfileOf(asked);
                                      if (edited.flag == validFlag && edited.profileName == nameBytes)
                                          edited.profileName = before.profileName;
                                  }
                              }
                              self->showMessage(QStringLiteral("配置名称未能写入键盘，请重试"));
                          });
    });
}

// --- Create -------------------------------------------------------------------------

void KeyBoardTrevelConfigVC::createProfile(const QString &name)
{
    QPointer<KeyBoardTrevelConfigVC> self(this);
    writeOverHeld([self, name] {
        if (self)
            self->writeNewProfile(name);
    });
}

void KeyBoardTrevelConfigVC::writeNewProfile(const QString &name)
{
    // The order matters. The rows are copied first because a failed write restores them, and the
    // old profile is filed before setCurrentRow, because archiveCurrentProfile takes it from the
    // current row.
    const QList<KeyboardTrevelMappingInfo> before = currentRows;
    // The profile it replaces goes into the store.
    archiveCurrentProfile();
    KData::shared().configName = name;
    const KeyboardTrevelMappingInfo profile = newProfile(name);
    setCurrentRow(profile);
    currentConfig = profile;
    writeToKeyboard(profile, before);
}

void KeyBoardTrevelConfigVC::archiveCurrentProfile()
{
    // The shown row wins over currentConfig, which serves only when there is no row. currentConfig
    // is overwritten here, so callers set it to the new profile after this call.
    if (const auto row = currentRow())
        currentConfig = *row;
    if (trevelIsPlaceholderName(nameOf(currentConfig)))
        return;
    trevelStore().addOrUpdateConfig(currentConfig);
    if (m_keyboardColours)
        trevelStore().setColourTable(currentConfig, *m_keyboardColours);
    reloadList();
}

// --- Menus --------------------------------------------------------------------------

bool KeyBoardTrevelConfigVC::listMenuBesideRow(QPointF point) const
{
    // Worked through: a press at 103 gives true and the menu opens beside the row; presses at 102
    // and at 1 give false. Exactly 0 gives true as well.
    return point.y() > kMenuFlipY || point.y() == 0;
}

void KeyBoardTrevelConfigVC::storedCopied(const KeyboardTrevelMappingInfo &from, const KeyboardTrevelMappingInfo &copy)
{
    std::optional<QByteArray> colours = trevelStore().colourTable(from);
    // A copy of the profile now on the keyboard may have no stored table yet, so the colours last
    // read or written are used. The match is by name bytes, the same identity the store uses.
    if (!colours && currentRow() && currentRow()->profileName == from.profileName)
        colours = m_keyboardColours;
    if (colours)
        trevelStore().setColourTable(copy, *colours);
}

void KeyBoardTrevelConfigVC::storedRenamed(const KeyboardTrevelMappingInfo &before,
                                           const KeyboardTrevelMappingInfo &after)
{
    const std::optional<QByteArray> colours = trevelStore().colourTable(before);
    // Tables are keyed by name, so the old entry is read, removed, and then set under the new
    // name. Removing last would lose the table if both names had the same bytes.
    trevelStore().removeColourTable(before);
    if (colours)
        trevelStore().setColourTable(after, *colours);
}

void KeyBoardTrevelConfigVC::storedDeleted(const KeyboardTrevelMappingInfo &gone)
{
    // A table left behind would be picked up by a later profile of the same name.
    trevelStore().removeColourTable(gone);
}

void KeyBoardTrevelConfigVC::renameCurrent(const QString &name)
{
    if (name.isEmpty())
        return;
    // While the held profile is unknown or changing, the rename is queued and this method runs
    // again from the top, so the checks below work on the row as read by then.
    if (!knowsHeld() || isReadingHeld() || keyboardChanging()) {
        QPointer<KeyBoardTrevelConfigVC> self(this);
        return writeOverHeld([self, name] {
            if (self)
                self->renameCurrent(name);
        });
    }
    const KeyboardTrevelMappingInfo row = currentRow().value_or(KeyboardTrevelMappingInfo{});
    const KeyboardTrevelMappingInfo renamed = withName(row, name);
    // The limit is compared with the encoded name in bytes, not characters; a name that is too
    // long is dropped without a message. Repeating the shown name sends nothing.
    if (renamed.profileName.size() > KeyboardTrevelMappingInfo::nameSize || (currentRow() && name == nameOf(row)))
        return;
    setCurrentRow(renamed);
    KData::shared().configName = name;
    KeyboardTrevelMappingInfo &edited = ownEditedProfile();
    if (edited.flag == validFlag)
        edited.profileName = renamed.profileName;
    sendProfileName(renamed.profileName, row);
}

void KeyBoardTrevelConfigVC::removeCurrent()
{
    // Files what the keyboard holds.
    QPointer<KeyBoardTrevelConfigVC> self(this);
    writeOverHeld([self] {
        if (!self)
            return;
        // Filing comes first, because clearKeyboard replaces the row that archiveCurrentProfile
        // reads.
        self->archiveCurrentProfile();
        self->clearKeyboard();
    });
}

void KeyBoardTrevelConfigVC::clearKeyboard()
{
    setCurrentRow(placeholderProfile());
    KData::shared().configName.clear();
}

void KeyBoardTrevelConfigVC::applyListRow(int row)
{
    if (row < 0 || row >= listRows.size())
        return;
    // The stored profile chosen now, applied over what the keyboard holds
    // once its requests out have ended.
    QPointer<KeyBoardTrevelConfigVC> self(this);
    // The record is captured, not its index: the list may be reloaded while the action waits, and
    // the same index could then mean another profile.
    writeOverHeld([self, chosen = listRows.at(row)] {
        if (self)
            self->applyProfile(chosen);
    });
}

void KeyBoardTrevelConfigVC::applyProfile(const KeyboardTrevelMappingInfo &chosen)
{
    const QList<KeyboardTrevelMappingInfo> before = currentRows;
    archiveCurrentProfile();
    setCurrentRow(chosen);
    currentConfig = chosen;
    KData::shared().configName = nameOf(chosen);
    writeToKeyboard(chosen, before);
}

// --- Clicks and the editor page -----------------------------------------------------

void KeyBoardTrevelConfigVC::openCurrentProfile()
{
    // The keyboard's own profile opens once the page has read it.
    if (!knowsHeld()) {
        QPointer<KeyBoardTrevelConfigVC> self(this);
        return writeOverHeld([self] {
            if (self && !self->currentRows.isEmpty())
                self->openCurrentProfile();
        });
    }
    openedOnCurrentRow();
    openFunctionPage();
}

void KeyBoardTrevelConfigVC::openListProfile(int row)
{
    // The keyboard's record is lent to the stored profile while the editor is open, so its own
    // contents are saved before being overwritten. The row must be a valid index of listRows.
    m_keyboardProfile = ownEditedProfile();
    openedOnListRow(row);
    ownEditedProfile() = listRows.at(row);
    openFunctionPage();
}

void KeyBoardTrevelConfigVC::openFunctionPage()
{
    popTb->hide();
    // Remembered here so that closing the editor reads and restores the record it was opened on.
    m_editedOn = ownKeyboard();
    if (!PageFactory::isRegistered(functionPageClass())) {
        // Nothing to open yet: the keyboard's profile stays as it was.
        if (m_keyboardProfile)
            ownEditedProfile() = *m_keyboardProfile;
        m_keyboardProfile.reset();
        forgetOpenedProfile();
        return showMessage(QStringLiteral("按键与灯光编辑暂不可用"));
    }
    QPointer<KeyBoardTrevelConfigVC> self(this);
    presentChildPage(functionPageClass(), [self](BaseVC *page) {
        // It edits this page's keyboard.
        if (auto *f = qobject_cast<KeyBoardTrevelFunctionVC *>(page); f && self)
            f->openFor(*self->m_keyboard);
        page->dismissHandler = [self] {
            if (self)
                self->handleFunctionPageDismissed();
        };
    });
}

void KeyBoardTrevelConfigVC::handleFunctionPageDismissed()
{
    // The keyboard's own profile comes back once the stored one is kept.
    const std::optional<KeyboardTrevelMappingInfo> keyboardProfile = std::exchange(m_keyboardProfile, std::nullopt);
    // Copied into the callbacks together with the saved profile, so they do not depend on members
    // that a later opening would change. The saved profile is empty when the keyboard's own row
    // was opened, and the last callback then restores nothing.
    const QPointer<QObject> keyboard = m_editedOn;
    finishFunctionPage([this] { readConfigFromKeyboard(); },
                       [keyboard] { return KeyBoardTrevelConfigManager::editedProfileOf(keyboard); },
                       [keyboard, keyboardProfile] {
                           if (keyboardProfile)
                               KeyBoardTrevelConfigManager::editedProfileOf(keyboard) = *keyboardProfile;
                       });
}
