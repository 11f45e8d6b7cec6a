// The key-assignment face of STrevelKbLeftView.
#include "models/trevel/STrevelKbLeftView.h"

#include "device/DeviceHub.h"
#include "device/KData.h"
#include "device/KeyboardTarget.h"
#include "device/PavlinKBDevice.h"
#include "keyboard/KeyAssignment.h"
#include "keyboard/KeyboardEdition.h"
#include "keyboard/KeyboardEnums.h"
#include "keyboard/views/KeyAfterSave.h"
#include "keyboard/views/KeySaveQueue.h"
#include "keyboard/views/KeyboardCallbacks.h"
#include "keyboard/views/KeyPanelRules.h"
#include "kit/Hud.h"
#include "kit/KSelectButtons.h"
#include "kit/KTextButtons.h"
#include "kit/SelectTableView.h"
#include "models/snorrow/SNorrowKBConfigManager.h"
#include "models/snorrow/SNorrowKBDataManager.h"
#include "models/snorrow/SNorrowKBMacroLists.h"
#include "models/snorrow/SNorrowKBPages.h"
#include "platform/Localizer.h"
#include "platform/Scheduler.h"

#include <QLabel>
#include <QTableWidget>

using namespace KeyPanelRules;

namespace {

constexpr int kKeyPanelAccessoryRecordSize = 64;

KeyLayoutTable editionTable() { return layoutTableFor(KeyBoardType::shared().type); }

// The accessory record the selected accessory key belongs to, by its
// keyboard index (the key picture's rule: 255 reads as 0); nothing when
// there is no such record.
std::optional<int> selectedAccessoryRecord()
{
    const auto &info = std::get<3>(KSaveKeyData::shared().quorlKeyInfo);
    const std::optional<int> r = SetKeyDataModel::accessoryRecordOf(info.realIndex);
    if (!r || *r >= SNorrowKBManager::shared().quorlkeyData.size())
        return std::nullopt;
    return r;
}

bool accessorySelected() { return std::get<0>(KSaveKeyData::shared().quorlKeyInfo); }

// The category and value an accessory key's entry shows.
std::pair<QString, QString> accessoryTexts(const KeyboardMapping &e)
{
    const QString none = categoryTitle(KeyType::defaultKeys);
    const auto typeTitle = [](quint32 type) { return L(keyboardMappingTypeTitle(type).value_or(QString())); };
    // A key by its code; mappings above one byte name no key.
    const auto keyOf = [](quint32 code) -> std::optional<KeyLayoutInfo> {
        if (code > 0xFF)
            return std::nullopt;
        const auto key = keyConfigFromRaw(quint8(code));
        if (!key)
            return std::nullopt;
        return defaultKeyInfoForIndex(*key);
    };
    switch (e.mappingType) {
    case quint32(KeyboardMappingType::mappingNone):
        return {none, QString()};
    case quint32(KeyboardMappingType::mappingMouse): {
        const auto k = keyOf(e.mapping);
        return {typeTitle(e.mappingType), k ? k->label : QString()};
    }
    case quint32(KeyboardMappingType::mappingMacro):
        return {typeTitle(e.mappingType), QString()};
    case quint32(KeyboardMappingType::mappingCombine): {
        // The leading non-zero bytes, lowest first.
        QByteArray codes;
        for (int i = 0; i < 4 && ((e.mapping >> (8 * i)) & 0xFF) != 0; ++i)
            codes.append(char((e.mapping >> (8 * i)) & 0xFF));
        return {typeTitle(e.mappingType), combineKeyTitle(codes).value_or(QString())};
    }
    default:
        break;
    }
    if ((e.mapping & 0xE1) == 0xE1) {
        KeyClass::shared().isSymbol = true;
        const auto k = keyOf(e.mapping >> 8);
        return {categoryTitle(KeyType::symbolKeys), k ? firstPart(k->label) : QString()};
    }
    KeyClass::shared().isSymbol = false;
    const auto k = keyOf(e.mapping);
    if (!k)
        return {none, QString()};
    QString category = categoryTitle(k->keyType);
    if (category.isEmpty())
        category = e.mapping != 0 ? categoryTitle(KeyType::alphanumericKeys) : none;
    return {category, lastPart(k->label)};
}

} // namespace

void STrevelKbLeftView::showKeyAssignment(KeyConfig key)
{
    KSaveKeyData &d = KSaveKeyData::shared();
    const bool accessory = accessorySelected();
    m_key = defaultKeyInfoForIndex(key);
    if (!accessory && m_key.mapIndex < MapKeyboardType::MAP_MAX) {
        // The selected key as the macro transfers address it.
        KData::shared().keyCode = int(m_key.mapIndex);
        KData::shared().realKeyCode = int(key);
    }
    const QString accessoryTitle = L(QStringLiteral("按键")) + QString::number(std::get<2>(d.quorlKeyInfo));
    if (functionType == FunctionType::macro) {
        titleLb->setText(accessory ? accessoryTitle : lastPart(m_key.label));
        d.keyOriginalValue = {KeyType::title(m_key.keyType), m_key.label, m_key.mapIndex};
        reloadMacroList();
        return;
    }
    if (functionType != FunctionType::key && functionType != FunctionType::application)
        return;
    selectTb->hide();
    KeyPanelRules::showKeyControls(firstBtn, secondBtn, sureBtn, cancleBtn);
    if (functionType != FunctionType::key)
        return;
    layoutSaveCancel();
    if (accessory) {
        titleLb->setText(accessoryTitle);
        showAccessoryAssignment();
        return;
    }
    titleLb->setText(lastPart(m_key.label));
    d.keyOriginalValue = {KeyType::title(m_key.keyType), m_key.label, m_key.mapIndex};
    if (showKeyInSelectors(firstBtn, secondBtn, key, m_key, editionTable())) {
        secondBtn->hide();
        layoutSaveCancel();
    }
}

void STrevelKbLeftView::showAccessoryAssignment()
{
    const int keyNumber = std::get<2>(KSaveKeyData::shared().quorlKeyInfo);
    const std::optional<int> record = selectedAccessoryRecord();
    if (!record || keyNumber < 1 || keyNumber > SetKeyDataModel::accessoryKeyCount)
        return; // the selectors keep their texts
    const KeyboardMapping e = SNorrowKBManager::shared().quorlkeyData.at(*record).keyboard_mappings[keyNumber - 1];
    const auto [category, value] = accessoryTexts(e);
    if (category == categoryTitle(KeyType::defaultKeys)) {
        secondBtn->hide();
        layoutSaveCancel();
    }
    setFirstText(category);
    setSecondText(value, true);
}

// --- Saving -------------------------------------------------------------------------

KeySaveQueue *STrevelKbLeftView::savesOfOwnKeyboard() const
{
    KeySaveQueue *saves = nullptr;
    onOwnKeyboard([&] {
        if (SNorrowKBDataManager *d = data(); d && d->isConnected())
            saves = KeySaveQueue::of(d->keyboardOwner());
    });
    return saves;
}

void STrevelKbLeftView::saveKeyAssignment()
{
    if (accessorySelected())
        return saveAccessoryAssignment();
    KSaveKeyData &d = KSaveKeyData::shared();
    const int index = int(std::get<2>(d.keyOriginalValue));
    if (index < 0 || index >= int(d.currentPavlinKbConfig.keyboardMappings.size()))
        return;
    const QByteArray record = SetKeyDataModel::buildKeyData().leftJustified(18, '\0');
    const KeyboardMapping entry = mappingOfRecord(record);
    const auto store = [index, entry] {
        auto &mappings = KSaveKeyData::shared().currentPavlinKbConfig.keyboardMappings;
        if (index < int(mappings.size()))
            mappings[size_t(index)] = entry;
    };
    if (!d.isNeedSync) {
        // A stored profile: only the edited record changes.
        store();
        sureBtn->hide();
        return;
    }
    SNorrowKBDataManager *keyboard = data();
    PavlinKBDevice *own = ownKeyboard();
    KeySaveQueue *saves = savesOfOwnKeyboard();
    if (!saves)
        return tell(noKeyboardText());
    // The entry and the key's name change once the keyboard has taken the
    // record, whether or not this panel is still there; a save asked for
    // while another of this keyboard is out goes out after it (the saves
    // are the keyboard's, held by the hub, and its own waits end them;
    // another keyboard's saves do not wait for these). Nothing covers the
    // page meanwhile. The save goes to the page's keyboard, whichever is
    // shown when its turn comes
    // (or fails once that one has gone); its end changes the shared profile
    // while that is still this keyboard's (the function page that edits it
    // decides, else the keyboard shown).
    const KeyAfterSave::NameChange name = KeyAfterSave::nameChange();
    QPointer<SNorrowKBDataManager> hub(keyboard);
    QPointer<PavlinKBDevice> target(own);
    SNorrowKBPages pages;
    pages.keyboard = m_keyboard;
    const QByteArray packet = QByteArray::fromHex("0100") + record;
    ++m_keySavesOut;
    saves->save(
        [hub, target, packet](const KeySaveQueue::Done &done) {
            if (!hub)
                return done(false);
            hub->onKeyboard(target, [&hub, &packet, &done] { hub->writeKeyData(packet, done); });
        },
        pages.whileEdited(m_hub,
                          [store, name] {
                              store();
                              KeyAfterSave::apply(name);
                          }),
        this,
        [this](bool ok) {
            --m_keySavesOut;
            if (!ok)
                return tell(keySaveFailedText());
            if (m_keySavesOut == 0)
                sureBtn->hide();
        });
}

void STrevelKbLeftView::saveAccessoryAssignment()
{
    const KSaveKeyData &d = KSaveKeyData::shared();
    const int slot = std::get<1>(d.quorlKeyInfo);
    const int keyNumber = std::get<2>(d.quorlKeyInfo);
    const QByteArray built = SetKeyDataModel::buildQuorlKeyData();
    if (built.isEmpty())
        return; // no place in the accessory block
    const QByteArray record = built.leftJustified(18, '\0');
    if (!d.isNeedSync) {
        // The accessory block is the keyboard's, not the stored profile's.
        sureBtn->hide();
        return;
    }
    SNorrowKBDataManager *keyboard = data();
    PavlinKBDevice *own = ownKeyboard();
    KeySaveQueue *saves = savesOfOwnKeyboard();
    if (!saves)
        return tell(noKeyboardText());
    const KeyboardMapping entry = mappingOfRecord(record);
    // Like a keyboard key's save, the hub's: asked for while another save is
    // out it goes after it, and the accessory's own record changes once the
    // keyboard has taken it, whether or not this panel is still there. To
    // the page's keyboard, like the key's save.
    QPointer<SNorrowKBDataManager> hub(keyboard);
    QPointer<PavlinKBDevice> target(own);
    const QByteArray packet = QByteArray::fromHex("1200") + record;
    const quint32 flagOffset = quint32(kKeyPanelAccessoryRecordSize * slot);
    ++m_keySavesOut;
    saves->save(
        [hub, target, packet, flagOffset](const KeySaveQueue::Done &done) {
            if (!hub)
                return done(false);
            hub->onKeyboard(target, [&] {
                hub->writeMacroKeyData(packet, [hub, target, flagOffset, done](bool ok) {
                    if (!ok || !hub)
                        return done(false);
                    // The slot's flag marks the accessory record as holding keys.
                    hub->onKeyboard(target, [&] { hub->writeMacroFlag(true, flagOffset, done); });
                });
            });
        },
        [slot, keyNumber, entry] {
            // Only the accessory's own record changes.
            auto &records = SNorrowKBManager::shared().quorlkeyData;
            if (slot >= 0 && slot < records.size())
                records[slot].keyboard_mappings[size_t(keyNumber - 1)] = entry;
            auto &info = KSaveKeyData::shared().quorlKeyInfo;
            if (std::get<1>(info) == slot && std::get<2>(info) == keyNumber)
                std::get<3>(info).keyboard_mappings[size_t(keyNumber - 1)] = entry;
        },
        this,
        [this](bool ok) {
            --m_keySavesOut;
            if (!ok) {
                // Key reports come back on whichever step failed.
                switchKeyReportsOn();
                return tell(keySaveFailedText());
            }
            if (m_keySavesOut > 0)
                return;
            sureBtn->hide();
            // No keyboard key was changed: no key is renamed.
            KSaveKeyData::shared().quorlKeyInfo = {false, 0, 0, QUORL_KEYBOARD_MAPPING_INFO{}};
            KeyboardCallbacks::call(KeyboardCallbacks::refreshKeyPicture);
        });
}
