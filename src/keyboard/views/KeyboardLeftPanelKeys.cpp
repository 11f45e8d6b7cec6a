// The key-assignment panel of KeyboardLeftPanel.
#include "keyboard/views/KeyboardLeftPanel.h"

#include "device/DeviceHub.h"
#include "device/KData.h"
#include "device/PavlinKBDevice.h"
#include "keyboard/KeyAssignment.h"
#include "keyboard/KeyboardEdition.h"
#include "keyboard/KeyboardEnums.h"
#include "keyboard/PavlinAnswerTurn.h"
#include "keyboard/views/KeyAfterSave.h"
#include "keyboard/views/KeySaveQueue.h"
#include "keyboard/views/KeyboardCallbacks.h"
#include "keyboard/views/KeyPanelRules.h"
#include "kit/Hud.h"
#include "kit/KLayerView.h"
#include "kit/KSelectButtons.h"
#include "kit/KTextButtons.h"
#include "kit/SelectTableView.h"
#include "platform/Localizer.h"

#include <QLabel>
#include <QTableWidget>

using namespace KeyPanelRules;

KeyLayoutTable KeyboardLeftPanel::currentLayoutTable() { return layoutTableFor(KeyBoardType::shared().type); }

QString KeyboardLeftPanel::firstText() const { return firstBtn->textField->text(); }

QString KeyboardLeftPanel::secondText() const { return secondBtn->textField->text(); }

void KeyboardLeftPanel::setFirstText(const QString &text) { setSelector(firstBtn, text, true); }

void KeyboardLeftPanel::setSecondText(const QString &text, bool clickable) { setSelector(secondBtn, text, clickable); }

void KeyboardLeftPanel::buildKeyPanel()
{
    resetKeyControls(titleLb, firstBtn, secondBtn, sureBtn, cancleBtn);
}

void KeyboardLeftPanel::showKeyAssignment(KeyConfig key)
{
    const bool keyPanel = functionType == FunctionType::key || functionType == FunctionType::application;
    m_selectedKey = key;
    m_key = keyLayoutInfo(currentLayoutTable(), key, {KeyClass::shared().isSymbol, 0});
    titleLb->setText(lastPart(m_key.label));
    KSaveKeyData &d = KSaveKeyData::shared();
    d.keyOriginalValue = {KeyType::title(m_key.keyType), m_key.label, m_key.mapIndex};
    if (!keyPanel) {
        if (functionType == FunctionType::macro)
            reloadMacroList();
        return;
    }
    selectTb->hide();
    showKeyControls(firstBtn, secondBtn, sureBtn, cancleBtn);
    if (functionType != FunctionType::key)
        return;
    layoutSaveAndCancel();

    if (showKeyInSelectors(firstBtn, secondBtn, key, m_key, currentLayoutTable())) {
        secondBtn->hide();
        layoutSaveAndCancel();
    }
}

void KeyboardLeftPanel::openCategoryList()
{
    isSelectOne = true;
    if (selectTb->isVisible())
        return;
    KeyPanelRules::openList(selectTb, firstBtn, width());
    KeyPanelRules::fillCategoryList(selectTb, firstText());
}

void KeyboardLeftPanel::openValueList()
{
    isSelectOne = false;
    KeyPanelRules::openList(selectTb, secondBtn, width());
    const std::optional<qint64> category = categoryOfTitle(firstText(), KeyType::categoryList());
    if (!category)
        return; // the list keeps its previous rows
    KeyClass::shared().isSymbol = *category == KeyType::symbolKeys;
    QStringList extra;
    if (*category == KeyType::symbolKeys && KeyBoardType::shared().type == PavlinType::K_UK)
        extra << QStringLiteral("¦") << QStringLiteral("€");
    const QStringList rows = entryRows(*category, currentLayoutTable(), extra);
    selectTb->datas = rows;
    selectTb->currentValue = secondText();
    selectTb->reloadData();
    scrollToCurrent(selectTb);
}

void KeyboardLeftPanel::handleListChoice(int row)
{
    if (row < 0 || row >= selectTb->datas.size())
        return;
    const QString chosen = selectTb->datas.at(row);
    selectTb->hide();
    const PickShown shown = applyPick(firstBtn, secondBtn, chosen, isSelectOne, KeyType::categoryList());
    secondBtn->setVisible(!shown.entryHidden);
    layoutSaveAndCancel();
    sureBtn->setVisible(shown.saveShown);
}

KeyboardRequest *KeyboardLeftPanel::keySave() const
{
    return KeyboardRequest::ofHub(m_hub, QStringLiteral("keyboardKeySave"));
}

void KeyboardLeftPanel::saveKeyAssignment()
{
    KSaveKeyData &d = KSaveKeyData::shared();
    const int index = int(std::get<2>(d.keyOriginalValue));
    if (index < 0 || index >= int(d.currentPavlinKbConfig.keyboardMappings.size()))
        return;
    const QByteArray record = SetKeyDataModel::buildKeyData().leftJustified(18, '\0');
    const KeyNameChange name = keyNameChange();
    const auto taken = [index, record, name] {
        KSaveKeyData &data = KSaveKeyData::shared();
        if (index < int(data.currentPavlinKbConfig.keyboardMappings.size()))
            data.currentPavlinKbConfig.keyboardMappings[size_t(index)] = mappingOfRecord(record);
        applyKeyNameChange(name);
    };
    if (!d.isNeedSync) {
        taken();
        keySaveEnded(true, KeyboardTarget::connectedOn(m_hub));
        return;
    }
    KeySaveQueue *saves = KeySaveQueue::of(m_hub);
    if (!saves || !keyboardDevice()) {
        tell(noKeyboardText());
        return;
    }
    // The keyboard's own profile: the entry and the key's name change once
    // the keyboard has taken the record, whether or not this panel is still
    // there, and a save asked for while another is out goes out after it
    // (the saves are the hub's: Back never cancels them). Nothing covers
    // the page meanwhile: the user may go on with the next key.
    // The save goes to the keyboard shown now, when its turn comes too: a
    // keyboard shown by then, or plugged in its place, never takes it. Its
    // turn is one of the keyboard's operations (PavlinAnswerTurn): it goes
    // out once what is out on that keyboard, of any family, has ended.
    QPointer<DeviceHub> hub(m_hub);
    const KeyboardTarget keyboard = KeyboardTarget::connectedOn(m_hub);
    const auto send = [hub, keyboard, record](const KeySaveQueue::Done &done) {
        PavlinAnswerTurn::inTurn(hub, keyboard, hub, [hub, keyboard, record](const TurnQueue::End &end) {
            KeyboardRequest *request = KeyboardRequest::ofHub(hub, QStringLiteral("keyboardKeySave"));
            const bool sent = request && request->send(
                keyboard, QByteArray::fromHex("A000") + record,
                [end](const KeyboardRequest::Result &r) { end(bool(r), r ? QString() : r.error()); },
                keySaveTimeoutMs);
            if (!sent)
                end(false, {});
        })([done](bool ok, const QString &) { done(ok); });
    };
    ++m_keySavesOut;
    // The entry and the key names are those of the profile the pages edit:
    // a save that ends once another keyboard is shown, or a stored profile
    // is edited in the place of this keyboard's own, changes this keyboard
    // alone (its pages read it anew).
    const std::function<bool()> own = ownProfileEdited(m_hub);
    const auto takenHere = [own, taken] {
        if (own())
            taken();
    };
    saves->save(send, takenHere, this, [this, keyboard](bool ok) {
        --m_keySavesOut;
        keySaveEnded(ok, keyboard);
    });
}

void KeyboardLeftPanel::keySaveEnded(bool ok, const KeyboardTarget &keyboard)
{
    if (!ok) {
        const QString text = L(keySaveFailedText());
        Hud::shared()->showToast(text, window());
        emit userTold(text);
        return;
    }
    if (m_keySavesOut == 0)
        sureBtn->hide();
    enableCheck->schedule(keyboard);
}

KeyboardLeftPanel::KeyNameChange KeyboardLeftPanel::keyNameChange() const
{
    const KSaveKeyData &d = KSaveKeyData::shared();
    const std::optional<QString> label = std::get<1>(d.keyOriginalValue);
    // The key whose standard legend is the clicked key's; the clicked key
    // itself when no legend matches (an edition's own legend).
    std::optional<KeyConfig> key;
    if (label) {
        for (const KeyCatalogueEntry &e : keyCatalogue())
            if (keyInfoForIndex(e.key).label == *label) {
                key = e.key;
                break;
            }
    }
    KeyNameChange change{.key = key.value_or(m_selectedKey.value_or(KeyConfig::k_F24))};
    if (d.keyEndValue.first == categoryTitle(KeyType::defaultKeys))
        change.kind = KeyAfterSave::NameChange::Kind::Remove;
    else if (d.keyEndValue.first == categoryTitle(KeyType::disabledKeys))
        change.kind = KeyAfterSave::NameChange::Kind::Disable;
    else if (!d.keyEndValue.second.isEmpty()) {
        change.kind = KeyAfterSave::NameChange::Kind::Name;
        change.name = d.keyEndValue.second;
    }
    return change;
}

void KeyboardLeftPanel::applyKeyNameChange(const KeyNameChange &change)
{
    // The key picture's names only: the accessory selection is not this
    // panel's.
    auto &names = KeyClass::shared().keyValue;
    switch (change.kind) {
    case KeyAfterSave::NameChange::Kind::Remove:
        names.remove(change.key);
        break;
    case KeyAfterSave::NameChange::Kind::Disable:
        names.insert(change.key, QStringLiteral("disable"));
        break;
    case KeyAfterSave::NameChange::Kind::Name:
        names.insert(change.key, change.name);
        break;
    case KeyAfterSave::NameChange::Kind::Keep:
        break;
    }
    KeyboardCallbacks::call(KeyboardCallbacks::refreshKeyPicture);
}

void KeyboardLeftPanel::cancelKeyAssignment()
{
    KeyPanelRules::cancelKeyControls(titleLb, firstBtn, secondBtn, sureBtn, cancleBtn, selectTb);
}
