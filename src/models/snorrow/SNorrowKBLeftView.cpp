#include "models/snorrow/SNorrowKBLeftView.h"

#include "device/KeyboardTarget.h"

#include "device/PavlinKBDevice.h"

#include "device/DeviceHub.h"
#include "device/KData.h"
#include "keyboard/KeyAssignment.h"
#include "keyboard/KeyboardEdition.h"
#include "keyboard/KeyboardEnums.h"
#include "keyboard/views/KeyAfterSave.h"
#include "keyboard/views/KeySaveQueue.h"
#include "keyboard/views/KeyPanelRules.h"
#include "keyboard/views/KeyboardCallbacks.h"
#include "kit/Hud.h"
#include "kit/KSelectButtons.h"
#include "kit/KOpenConfigView.h"
#include "kit/KTextButtons.h"
#include "kit/PopTableView.h"
#include "kit/SelectTableView.h"
#include "macro/MacroDataManager.h"
#include "models/snorrow/SNorrowKBConfigManager.h"
#include "models/snorrow/SNorrowKBConfigTransfer.h"
#include "models/snorrow/SNorrowKBDataManager.h"
#include "models/snorrow/SNorrowKBMacroLists.h"
#include "models/snorrow/SNorrowKBMacroUnknown.h"
#include "platform/Localizer.h"

#include <QLabel>
#include <QTableWidget>

#include <memory>

using namespace KeyPanelRules;

namespace {

QUORL_KEYBOARD_MAPPING_INFO noRecord() { return {}; }

// The profile entry of firmware key `index` takes the saved assignment; it
// keeps the key's usage, by which the macro bindings find their key.
void applyMapping(int index, const KeyboardMapping &mapping)
{
    auto &entries = KSaveKeyData::shared().currentPavlinKbConfig.keyboardMappings;
    if (index < 0 || index >= int(entries.size()))
        return;
    entries[size_t(index)].mapping = mapping.mapping;
    entries[size_t(index)].mappingType = mapping.mappingType;
}

} // namespace

SNorrowKBLeftView::SNorrowKBLeftView(DeviceHub *hub, QWidget *parent, const SNorrowKBPages &pages)
    : KeyboardKeyPanel(hub,
                       {pages.macroKind, pages.sortedMacros, &SNorrowKbMacroTableView::isBoundToSelectedKey,
                        &SNorrowKBLeftView::categories, pages.layout},
                       parent)
    , macroTb(new SNorrowKbMacroTableView(this))
    , m_pages(pages.openedOn(hub))
{
    setObjectName(pages.name + QStringLiteral("LeftView"));
    macroTb->type = pages.macroKind;
    finishBuilding(macroTb);
    m_macroUnknown = std::make_unique<SNorrowKBMacroUnknown>(
        this, SNorrowKBMacroUnknown::Panel{
                  .macros = [this] { return ownMacros(); },
                  .onMacroTab = [this] { return functionType == FunctionType::macro; },
                  .tell = [this](const QString &key) { tell(key); },
                  .reload =
                      [this] {
                          reloadMacroList();
                          KeyboardCallbacks::call(KeyboardCallbacks::refreshKeyPicture);
                      },
                  .counted = [this](int delta) { m_macroRunning = qMax(0, m_macroRunning + delta); },
              });
}

SNorrowKBLeftView::~SNorrowKBLeftView() = default;

SNorrowKBDataManager *SNorrowKBLeftView::data() const { return m_pages.dataOf(m_hub); }

const QList<qint64> &SNorrowKBLeftView::categories()
{
    static const QList<qint64> list = [] {
        QList<qint64> l = KeyType::categoryList();
        l.insert(l.indexOf(KeyType::disabledKeys), KeyType::lightShortcuts);
        return l;
    }();
    return list;
}

KeyLayoutTable SNorrowKBLeftView::editionTable() { return editionTable(KeyLayoutTable::Default); }

KeyLayoutTable SNorrowKBLeftView::editionTable(KeyLayoutTable otherwise)
{
    switch (KeyBoardType::shared().type) {
    case PavlinType::K_UK:
        return KeyLayoutTable::UK;
    case PavlinType::K_Germany:
        return KeyLayoutTable::German;
    case PavlinType::K_France:
        return KeyLayoutTable::French;
    case PavlinType::K_Spain:
        return KeyLayoutTable::Spanish;
    default:
        return otherwise;
    }
}

KeySaveQueue *SNorrowKBLeftView::savesOfOwnKeyboard(SNorrowKBDataManager *dm, QPointer<PavlinKBDevice> &keyboard) const
{
    KeySaveQueue *saves = nullptr;
    m_pages.onKeyboard(dm, [&] {
        if (dm && dm->isConnected()) {
            saves = KeySaveQueue::of(dm->keyboardOwner());
            keyboard = dm->device();
        }
    });
    return saves;
}

void SNorrowKBLeftView::closeLists()
{
    selectTb->hide();
    if (m_pop)
        m_pop->hide();
}

// --- Key assignment ----------------------------------------------------------------------------

void SNorrowKBLeftView::showKeyAssignment(KeyConfig key)
{
    const bool keyMode = functionType == FunctionType::key || functionType == FunctionType::application;
    KSaveKeyData &d = KSaveKeyData::shared();
    const auto &[accessory, slot, keyNumber, record] = d.quorlKeyInfo;
    Q_UNUSED(slot);
    Q_UNUSED(record);
    m_key = keyLayoutInfo(m_pages.layout, key, {KeyClass::shared().isSymbol, 0});
    const auto original = std::tuple{KeyType::title(m_key.keyType), std::optional<QString>(m_key.label), m_key.mapIndex};
    if (!keyMode) {
        if (functionType != FunctionType::macro)
            return;
        titleLb->setText(accessory ? L(QStringLiteral("按键")) + QString::number(keyNumber) : lastPart(m_key.label));
        d.keyOriginalValue = original;
        reloadMacroList();
        return;
    }
    closeLists();
    showKeyControls(firstBtn, secondBtn, sureBtn, cancleBtn);
    if (functionType != FunctionType::key)
        return;
    layoutSaveCancel();
    if (accessory) {
        showQuorlKeyAssignment();
        return;
    }
    titleLb->setText(lastPart(m_key.label));
    d.keyOriginalValue = original;
    if (showKeyInSelectors(firstBtn, secondBtn, key, m_key, editionTable(m_pages.layout))) {
        secondBtn->hide();
        layoutSaveCancel();
    }
}

void SNorrowKBLeftView::showQuorlKeyAssignment()
{
    const auto &[accessory, slot, keyNumber, info] = KSaveKeyData::shared().quorlKeyInfo;
    Q_UNUSED(accessory);
    Q_UNUSED(slot);
    titleLb->setText(L(QStringLiteral("按键")) + QString::number(keyNumber));
    // A pick is compared with what this key shows, never with the key
    // shown before it.
    KSaveKeyData::shared().keyCurrentValue = {};
    const std::optional<int> record = SetKeyDataModel::accessoryRecordOf(info.realIndex);
    const auto &records = SNorrowKBManager::shared().quorlkeyData;
    // An index the records or the key number the record do not have shows
    // nothing more.
    if (!record || *record >= records.size() || keyNumber < 1
        || keyNumber > int(records[*record].keyboard_mappings.size()))
        return;
    const int index = *record;
    const KeyboardMapping &m = records[index].keyboard_mappings[size_t(keyNumber - 1)];
    const QString disabled = categoryTitle(KeyType::disabledKeys);
    std::optional<QString> category;
    QString entry;
    const auto keyOfUsage = [](quint32 usage) -> std::optional<KeyConfig> {
        return usage > 0xFF ? std::nullopt : keyConfigFromRaw(quint8(usage));
    };
    switch (m.mappingType) {
    case 0:
        category = disabled;
        break;
    case 3:
        category = L(keyboardMappingTypeTitle(3).value_or(QString()));
        if (const auto key = keyOfUsage(m.mapping))
            entry = defaultKeyInfoForIndex(*key).label;
        break;
    case 4:
        category = L(keyboardMappingTypeTitle(4).value_or(QString()));
        break;
    case 5:
        category = L(keyboardMappingTypeTitle(5).value_or(QString()));
        if (const auto key = combineKeyFromMapping(m.mapping))
            entry = combineKeyTitle(*key);
        break;
    default: {
        const std::optional<KeyConfig> shifted =
            (m.mapping & 0xFF) == 0xE1 ? keyConfigFromRaw(quint8((m.mapping >> 8) & 0xFF)) : std::nullopt;
        if (shifted && (m.mapping >> 16) == 0) {
            KeyClass::shared().isSymbol = true;
            category = categoryTitle(KeyType::symbolKeys);
            entry = firstPart(defaultKeyInfoForIndex(*shifted, {true, 0}).label);
            break;
        }
        KeyClass::shared().isSymbol = false;
        if (m.mapping > 0xFF)
            return; // both texts stay
        const auto key = keyOfUsage(m.mapping);
        if (!key) {
            category = disabled;
            break;
        }
        const KeyLayoutInfo layout = defaultKeyInfoForIndex(*key);
        const QString title = categoryTitle(layout.keyType);
        category = !title.isEmpty() ? title : m.mapping == 0 ? disabled : categoryTitle(KeyType::alphanumericKeys);
        entry = lastPart(layout.label);
        break;
    }
    }
    setFirstText(*category);
    setSecondText(entry, true);
    KSaveKeyData::shared().keyCurrentValue = {firstText(), secondText()};
    if (*category == disabled) {
        secondBtn->hide();
        layoutSaveCancel();
    }
}

void SNorrowKBLeftView::saveKeyAssignment()
{
    KSaveKeyData &d = KSaveKeyData::shared();
    if (std::get<0>(d.quorlKeyInfo)) {
        saveQuorlKeyAssignment();
        return;
    }
    const int index = int(std::get<2>(d.keyOriginalValue));
    if (index < 0 || index >= int(d.currentPavlinKbConfig.keyboardMappings.size()))
        return;
    const QByteArray body = SetKeyDataModel::buildKeyData().leftJustified(18, '\0');
    const KeyboardMapping mapping = mappingOfRecord(body);
    const KeyAfterSave::NameChange name = KeyAfterSave::nameChange();
    const auto apply = [index, mapping, name] {
        applyMapping(index, mapping);
        KeyAfterSave::apply(name);
    };
    if (!KSaveKeyData::shared().isNeedSync) {
        // A stored profile: the change stays on the computer.
        if (m_hub && m_hub->handlerPavlinChangeKeyComplete)
            m_hub->handlerPavlinChangeKeyComplete();
        apply();
        keySaveEnded(true);
        return;
    }
    if (writeGate && !writeGate())
        return;
    SNorrowKBDataManager *dm = data();
    // The keyboard's own saves: another keyboard's save out does not hold
    // this one up. The keyboard is the one the page was opened for,
    // whichever card is shown now.
    QPointer<PavlinKBDevice> keyboard;
    KeySaveQueue *saves = savesOfOwnKeyboard(dm, keyboard);
    if (!saves) {
        tell(noKeyboardText());
        return;
    }
    // The profile entry and the key's name change once the keyboard has
    // taken the record. The save is the keyboard's hub's: it runs to its
    // end after the panel went (Back), and a save asked for while another
    // is out goes out after it. Nothing covers the page meanwhile.
    QPointer<SNorrowKBDataManager> hub(dm);
    const auto taken = m_pages.whileEdited(m_hub, apply);
    const QByteArray packet = QByteArray::fromHex("0100") + body;
    // To that keyboard, whichever is shown when its turn comes.
    const auto send = [hub, keyboard, packet](const KeySaveQueue::Done &done) {
        if (!hub)
            return done(false);
        hub->onKeyboard(keyboard, [&hub, &packet, &done] { hub->writeKeyData(packet, done); });
    };
    ++m_keySavesOut;
    saves->save(send, taken, this, [this](bool ok) {
        --m_keySavesOut;
        keySaveEnded(ok);
    });
}

void SNorrowKBLeftView::keySaveEnded(bool ok)
{
    if (!ok) {
        const QString text = L(keySaveFailedText());
        Hud::shared()->showToast(text, window());
        emit userTold(text);
        return;
    }
    checkConfigEnabled();
    if (m_keySavesOut == 0)
        sureBtn->hide();
}

void SNorrowKBLeftView::saveQuorlKeyAssignment()
{
    KSaveKeyData &d = KSaveKeyData::shared();
    const int slot = std::get<1>(d.quorlKeyInfo);
    const int keyNumber = std::get<2>(d.quorlKeyInfo);
    const quint32 uuid = std::get<3>(d.quorlKeyInfo).uuid;
    QByteArray body = SetKeyDataModel::buildQuorlKeyData();
    if (body.isEmpty())
        return; // no such accessory key
    body = body.leftJustified(18, '\0');
    if (!KSaveKeyData::shared().isNeedSync) {
        // A stored profile: the change stays on the computer.
        if (m_hub && m_hub->handlerPavlinChangeKeyComplete)
            m_hub->handlerPavlinChangeKeyComplete();
        finishQuorlKeySave();
        return;
    }
    if (writeGate && !writeGate())
        return;
    SNorrowKBDataManager *dm = data();
    QPointer<PavlinKBDevice> keyboard;
    KeySaveQueue *saves = savesOfOwnKeyboard(dm, keyboard);
    if (!saves) {
        tell(noKeyboardText());
        return;
    }
    const KeyboardMapping mapping = mappingOfRecord(body);
    // The accessory's record as the keyboard now holds it, in the records
    // and in the selection's copy (which may stay selected).
    const auto taken = [keyNumber, uuid, mapping] {
        const auto update = [&](QUORL_KEYBOARD_MAPPING_INFO &r) {
            if (r.uuid == uuid && keyNumber >= 1 && keyNumber <= int(r.keyboard_mappings.size()))
                r.keyboard_mappings[size_t(keyNumber - 1)] = mapping;
        };
        for (QUORL_KEYBOARD_MAPPING_INFO &r : SNorrowKBManager::shared().quorlkeyData)
            update(r);
        update(std::get<3>(KSaveKeyData::shared().quorlKeyInfo));
    };
    // Both steps are the keyboard's, as its keys' saves are: the record,
    // then its flag, go to this keyboard after the panel went too, one
    // save after another. Nothing covers the page meanwhile.
    QPointer<SNorrowKBDataManager> hub(dm);
    const QByteArray packet = QByteArray::fromHex("1200") + body;
    const auto send = [hub, keyboard, packet, slot](const KeySaveQueue::Done &done) {
        if (!hub)
            return done(false);
        hub->onKeyboard(keyboard, [&hub, &keyboard, &packet, &done, slot] {
            hub->writeMacroKeyData(packet, [hub, keyboard, slot, done](bool ok) {
                if (!ok || !hub)
                    return done(false);
                hub->onKeyboard(keyboard, [&hub, &done, slot] {
                    hub->writeMacroFlag(true, quint32(accessoryRecordSize * slot), done);
                });
            });
        });
    };
    ++m_keySavesOut;
    saves->save(send, taken, this, [this](bool ok) {
        --m_keySavesOut;
        if (!ok)
            return keySaveEnded(false);
        finishQuorlKeySave();
    });
}

void SNorrowKBLeftView::checkConfigEnabled()
{
    if (m_pages.openConfigImage.isEmpty() || !KSaveKeyData::shared().isNeedSync)
        return;
    SNorrowKBDataManager *dm = data();
    QPointer<SNorrowKBLeftView> self(this);
    // The keyboard the key was saved on, whichever is shown now.
    m_pages.onKeyboard(dm, [&] {
        SPavlinConfigManager *config = dm && dm->isConnected() ? SPavlinConfigManager::of(dm) : nullptr;
        if (!config)
            return;
        const auto read = [self](const SPavlinConfigManager::ReadResult &r) {
            // A failed read shows nothing: the key is saved either way.
            if (self && r && !r->isEmpty() && r->at(0) == 0)
                self->showOpenConfigOverlay();
        };
        config->readConfig(int(KeyboardMappingInfo::enableOffset), 1, read);
    });
}

void SNorrowKBLeftView::showOpenConfigOverlay()
{
    if (m_openConfigOverlay)
        return;
    QWidget *host = window();
    auto *overlay = new KOpenConfigView(host);
    overlay->setObjectName(QStringLiteral("openConfigOverlay"));
    overlay->picImageView->setImageName(m_pages.openConfigImage);
    overlay->showOver(host);
    m_openConfigOverlay = overlay;
}

void SNorrowKBLeftView::finishQuorlKeySave()
{
    keySaveEnded(true);
    KeyboardCallbacks::call(KeyboardCallbacks::refreshKeyPicture);
    if (!m_pages.keepsAccessoryKeyAfterSave)
        KSaveKeyData::shared().quorlKeyInfo = {false, 0, 0, noRecord()};
}

// --- Macros ------------------------------------------------------------------------------------

void SNorrowKBLeftView::reloadMacroList()
{
    macroTb->reloadMacros(m_pages.macroKind);
    refreshMacroNote();
}

void SNorrowKBLeftView::refreshMacroNote()
{
    if (m_macroUnknown)
        m_macroUnknown->refresh();
}

SNorrowKBMacroManager *SNorrowKBLeftView::ownMacros() const
{
    SNorrowKBDataManager *dm = data();
    SNorrowKBMacroManager *macros = nullptr;
    m_pages.onKeyboard(dm, [&] { macros = dm && dm->isConnected() ? SNorrowKBMacroManager::existing(dm) : nullptr; });
    return macros;
}

bool SNorrowKBLeftView::areMacrosUnknown() const { return m_macroUnknown && m_macroUnknown->unknown(); }

bool SNorrowKBLeftView::mayWriteMacros() { return !m_macroUnknown || m_macroUnknown->mayWrite(); }

QList<MacroDataModel> SNorrowKBLeftView::sortedMacros() { return SNorrowKbMacroTableView::sortedMacros(); }

void SNorrowKBLeftView::toggleMacroBinding(const MacroDataModel &macro)
{
    if (SNorrowKbMacroTableView::isBoundToSelectedKey(macro)) {
        runMacroOperation(macro, MacroOperation::unbind, QString());
        return;
    }
    // The flag of the accessory record bound to (record 0 for a keyboard
    // key, where the family writes one) marks the record valid.
    const auto &info = KSaveKeyData::shared().quorlKeyInfo;
    const bool accessory = std::get<0>(info);
    const QString oldName = macro.isOpen ? macro.name : QString();
    if (!accessory && !m_pages.keyboardKeyBindWritesRecordFlag) {
        runMacroOperation(macro, MacroOperation::save, oldName);
        return;
    }
    const quint32 flagAt = accessory ? quint32(accessoryRecordSize * std::get<1>(info)) : 0;
    // The flag is the keyboard's step: it follows the binding after the
    // panel went too.
    QPointer<SNorrowKBDataManager> hub(data());
    QPointer<PavlinKBDevice> keyboard(m_pages.device(m_hub));
    runMacroOperation(macro, MacroOperation::save, oldName,
                      [hub, keyboard, flagAt](std::function<void(bool)> done) {
                          if (!hub)
                              return done(false);
                          hub->onKeyboard(keyboard, [&] { hub->writeMacroFlag(true, flagAt, done); });
                      });
}

void SNorrowKBLeftView::showDeleteConfirm(int row)
{
    const QList<MacroDataModel> macros = m_pages.sortedMacros();
    if (row < 0 || row >= macros.size())
        return;
    const MacroDataModel macro = macros.at(row);
    QPointer<SNorrowKBLeftView> self(this);
    const MacroDeviceType macroKind = m_pages.macroKind;
    showDeleteAlert([self, macro, macroKind](bool confirmed) {
        if (!self || !confirmed)
            return;
        if (!macro.isOpen) {
            // Only the computer holds it.
            MacroDataManager::shared().removeMacro(macro, macroKind);
            self->reloadMacroList();
            return;
        }
        self->runMacroOperation(macro, MacroOperation::remove, QString(), [macro, macroKind](std::function<void(bool)> done) {
            MacroDataManager::shared().removeMacro(macro, macroKind);
            done(true);
        });
    });
}

void SNorrowKBLeftView::runMacroOperation(const MacroDataModel &macro, MacroOperation operation,
                                          const QString &oldName, std::function<void(std::function<void(bool)>)> then)
{
    if (writeGate && !writeGate())
        return;
    SNorrowKBDataManager *dm = data();
    // The page's keyboard's own macro manager.
    SNorrowKBMacroManager *macros = nullptr;
    m_pages.onKeyboard(dm, [&] { macros = dm && dm->isConnected() ? SNorrowKBMacroManager::of(dm) : nullptr; });
    if (!macros) {
        tell(noKeyboardText());
        return;
    }
    if (macros->hasUnknownOutcome()) {
        QPointer<SNorrowKBLeftView> self(this);
        m_macroUnknown->whenKnown([self, macro, operation, oldName, then] {
            if (self)
                self->runMacroOperation(macro, operation, oldName, then);
        });
        return;
    }
    ++m_macroRunning;
    // The operation is the keyboard's (its hub's macro manager): it runs to
    // its end, key reports back on, after the panel went too, on the key
    // selected now; one asked for while another is out goes out after it.
    // Nothing covers the page meanwhile: another key may be chosen and
    // given a macro.
    macros->runUserOperation(macro, operation, oldName, SNorrowKBMacroManager::selectedKey(), std::move(then), this,
                             [this](MacroEnd end, bool limited) { macroOperationEnded(end, limited); });
}

void SNorrowKBLeftView::macroOperationEnded(MacroEnd end, bool limited)
{
    if (m_macroRunning > 0)
        --m_macroRunning;
    reloadMacroList();
    m_macroUnknown->tellEnd(end, limited ? SNorrowKBMacroManager::macroLimitText() : macroTransferFailedText());
}
