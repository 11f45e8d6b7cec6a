// The key-assignment panel of KeyboardLeftPanel.
#include "keyboard/views/KeyboardLeftPanel.h"

#include "device/HIDManager.h"
#include "device/KData.h"
#include "device/PavlinKBDevice.h"
#include "keyboard/KeyAssignment.h"
#include "keyboard/KeyboardEdition.h"
#include "keyboard/KeyboardEnums.h"
#include "keyboard/views/KeyboardCallbacks.h"
#include "kit/Hud.h"
#include "kit/KLayerView.h"
#include "kit/KSelectButtons.h"
#include "kit/KTextButtons.h"
#include "kit/SelectTableView.h"
#include "device/ByteReader.h"
#include "platform/Localizer.h"

#include <QLabel>
#include <QTableWidget>

namespace {

const QString kSeparator = QStringLiteral("VV");
const QString kPullDown = QStringLiteral("PullDown");

// The text after the last "VV" (the whole label when there is none).
QString lastPart(const QString &label)
{
    const qsizetype i = label.lastIndexOf(kSeparator);
    return i < 0 ? label : label.mid(i + kSeparator.size());
}

QString firstPart(const QString &label)
{
    const qsizetype i = label.indexOf(kSeparator);
    return i < 0 ? label : label.left(i);
}

bool isSuperKeyText(const QString &text)
{
    return text.contains(QStringLiteral("超级按键")) || text.contains(L(QStringLiteral("超级按键")));
}

QString categoryTitle(qint64 bit) { return KeyType::title(bit).value_or(QString()); }

// The category whose title is `text`, among the offered ones.
std::optional<qint64> categoryOfTitle(const QString &text)
{
    for (qint64 bit : KeyType::categoryList())
        if (categoryTitle(bit) == text)
            return bit;
    return std::nullopt;
}

KeyLayoutOptions layoutOptions() { return {KeyClass::shared().isSymbol, 0}; }

QList<KeyLayoutInfo> allKeys(KeyLayoutTable table)
{
    QList<KeyLayoutInfo> out;
    for (const KeyCatalogueEntry &e : keyCatalogue())
        out.append(keyLayoutInfo(table, e.key, layoutOptions()));
    return out;
}

bool isExactlyOneTitledBit(qint64 type)
{
    static const QList<qint64> bits = {1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024};
    return bits.contains(type);
}

} // namespace

KeyLayoutTable KeyboardLeftPanel::currentLayoutTable() { return layoutTableFor(KeyBoardType::shared().type); }

QString KeyboardLeftPanel::firstText() const { return firstBtn->textField->text(); }

QString KeyboardLeftPanel::secondText() const { return secondBtn->textField->text(); }

void KeyboardLeftPanel::setFirstText(const QString &text) { firstBtn->setTitleAndImage(kPullDown, text, false); }

void KeyboardLeftPanel::setSecondText(const QString &text, bool clickable)
{
    secondBtn->isCanClick = clickable;
    secondBtn->setTitleAndImage(clickable ? kPullDown : QString(), text, false);
}

void KeyboardLeftPanel::buildKeyPanel()
{
    titleLb->setText(L(QStringLiteral("请选择按键")));
    titleLb->show();
    sureBtn->setTitle(L(QStringLiteral("保存")), 16, 12);
    cancleBtn->setTitle(L(QStringLiteral("取消")), 16, 12);
    sureBtn->textField->setFont(Kit::systemFont(15));
    cancleBtn->textField->setFont(Kit::systemFont(15));
    setFirstText(L(QStringLiteral("请选择")));
    setSecondText(L(QStringLiteral("请选择")), true);
}

void KeyboardLeftPanel::showKeyAssignment(KeyConfig key)
{
    const bool keyPanel = functionType == FunctionType::key || functionType == FunctionType::application;
    m_selectedKey = key;
    m_key = keyLayoutInfo(currentLayoutTable(), key, layoutOptions());
    titleLb->setText(lastPart(m_key.label));
    KSaveKeyData &d = KSaveKeyData::shared();
    d.keyOriginalValue = {KeyType::title(m_key.keyType), m_key.label, m_key.mapIndex};
    if (!keyPanel) {
        if (functionType == FunctionType::macro)
            reloadMacroList();
        return;
    }
    selectTb->hide();
    firstBtn->show();
    secondBtn->show();
    cancleBtn->show();
    sureBtn->hide();
    if (functionType != FunctionType::key)
        return;
    layoutSaveAndCancel();

    const QString disabled = categoryTitle(KeyType::disabledKeys);
    const auto stored = KeyClass::shared().keyValue.constFind(key);
    if (stored == KeyClass::shared().keyValue.constEnd()) {
        QString first;
        for (qint64 bit : KeyType::categoryList())
            if (m_key.keyType & bit) {
                first = categoryTitle(bit);
                break;
            }
        setFirstText(first);
        const QString value = lastPart(m_key.label);
        setSecondText(value, true);
        if (isSuperKeyText(value)) {
            secondBtn->hide();
            layoutSaveAndCancel();
        }
    } else if (const QString s = *stored; s.contains(QStringLiteral("shiftCLick"))) {
        KeyClass::shared().isSymbol = true;
        const QString t = QString(s).remove(QStringLiteral("shiftCLick"));
        const QList<KeyLayoutInfo> keys = allKeys(currentLayoutTable());
        if (std::ranges::any_of(keys, [&](const KeyLayoutInfo &k) { return k.label.contains(t); }))
            setFirstText(categoryTitle(KeyType::symbolKeys));
        setSecondText(lastPart(t), true);
    } else if (s.contains(QStringLiteral("disable"))) {
        setFirstText(disabled);
        setSecondText(lastPart(s), true);
        secondBtn->hide();
        layoutSaveAndCancel();
    } else {
        QString category;
        bool isCombination = false;
        for (int i = 0; i < combineKeyCount && !isCombination; ++i) {
            const QString title = combineKeyTitle(CombineKey(i));
            isCombination = !title.isEmpty() && title == s;
        }
        bool isLightShortcut = false;
        for (int i = 0; i < lightShortKeyCount && !isLightShortcut; ++i) {
            const QString title = lightShortKeyTitle(LightShortKey(i));
            isLightShortcut = !title.isEmpty() && title == s;
        }
        if (isCombination) {
            category = categoryTitle(KeyType::shortcuts);
        } else if (isLightShortcut) {
            category = categoryTitle(KeyType::lightShortcuts);
        } else if (m_key.keyType == KeyType::symbolKeys) {
            category = categoryTitle(KeyType::symbolKeys);
        } else {
            static const QString shifted = QStringLiteral("!@#$%^&*()");
            KeyClass::shared().isSymbol =
                !s.isEmpty() && std::ranges::all_of(s, [](QChar c) { return shifted.contains(c); });
            const bool digits = !s.isEmpty() && std::ranges::all_of(s, [](QChar c) { return c >= u'0' && c <= u'9'; });
            if (digits) {
                category = categoryTitle(KeyType::alphanumericKeys);
            } else {
                for (const KeyLayoutInfo &k : allKeys(currentLayoutTable()))
                    if (k.label.contains(s)) {
                        if (isExactlyOneTitledBit(k.keyType))
                            category = categoryTitle(k.keyType);
                        break;
                    }
            }
        }
        setFirstText(category);
        setSecondText(lastPart(s), true);
    }
    setSecondText(secondText(), firstText() != categoryTitle(KeyType::defaultKeys));
    d.keyCurrentValue = {firstText(), secondText()};
}

void KeyboardLeftPanel::openList(QWidget *under)
{
    selectTb->setGeometry(0, under->geometry().bottom() + 1 + 5, width(), 380);
    selectTb->show();
    selectTb->raise();
}

void KeyboardLeftPanel::scrollListToCurrent()
{
    const qsizetype row = selectTb->datas.indexOf(selectTb->currentValue);
    if (row >= 0 && selectTb->tableView && selectTb->tableView->item(int(row), 0))
        selectTb->tableView->scrollToItem(selectTb->tableView->item(int(row), 0));
    else if (row >= 0 && selectTb->tableView)
        selectTb->tableView->scrollTo(selectTb->tableView->model()->index(int(row), 0));
}

void KeyboardLeftPanel::openCategoryList()
{
    isSelectOne = true;
    if (selectTb->isVisible())
        return;
    openList(firstBtn);
    selectTb->datas.clear();
    for (qint64 bit : KeyType::categoryList())
        selectTb->datas.append(categoryTitle(bit));
    selectTb->currentValue = firstText();
    selectTb->reloadData();
    scrollListToCurrent();
}

void KeyboardLeftPanel::openValueList()
{
    isSelectOne = false;
    openList(secondBtn);
    const std::optional<qint64> category = categoryOfTitle(firstText());
    if (!category)
        return; // the list keeps its previous rows
    KeyClass::shared().isSymbol = *category == KeyType::symbolKeys;
    QStringList rows;
    if (*category == KeyType::shortcuts) {
        for (int i = 0; i < combineKeyCount; ++i)
            rows.append(combineKeyTitle(CombineKey(i)));
    } else {
        for (const KeyLayoutInfo &k : allKeys(currentLayoutTable())) {
            if ((k.keyType & *category) != *category)
                continue;
            for (const QString &part : k.label.split(kSeparator))
                rows.append(isSuperKeyText(part) ? QString() : part);
        }
        if (*category == KeyType::symbolKeys && KeyBoardType::shared().type == PavlinType::K_UK)
            rows << QStringLiteral("¦") << QStringLiteral("€");
    }
    rows.removeAll(QString());
    selectTb->datas = rows;
    selectTb->currentValue = secondText();
    selectTb->reloadData();
    scrollListToCurrent();
}

void KeyboardLeftPanel::handleListChoice(int row)
{
    if (row < 0 || row >= selectTb->datas.size())
        return;
    const QString chosen = selectTb->datas.at(row);
    selectTb->hide();
    setSecondText(secondText(), true);
    secondBtn->show();
    layoutSaveAndCancel();
    KSaveKeyData &d = KSaveKeyData::shared();
    if (isSelectOne) {
        setFirstText(chosen);
        const QString label = std::get<1>(d.keyOriginalValue).value_or(QString());
        if (chosen == categoryTitle(KeyType::defaultKeys)) {
            setSecondText(isSuperKeyText(label) ? categoryTitle(KeyType::disabledKeys) : label, false);
        } else if (chosen == categoryTitle(KeyType::shortcuts)) {
            setSecondText(combineKeyTitle(CombineKey::k_Media_PLAY_PAUSE), true);
        } else if (chosen == categoryTitle(KeyType::disabledKeys)) {
            setSecondText(QString(), true);
            secondBtn->hide();
            layoutSaveAndCancel();
        } else if (d.keyCurrentValue.first && chosen == *d.keyCurrentValue.first) {
            // The key's own category: the value stays.
        } else if (const std::optional<qint64> x = categoryOfTitle(chosen)) {
            KeyClass::shared().isSymbol = *x == KeyType::symbolKeys;
            QString value;
            for (const KeyCatalogueEntry &e : keyCatalogue()) {
                const KeyLayoutInfo k = keyInfoForIndex(e.key, layoutOptions());
                if ((k.keyType & *x) == *x) {
                    value = firstPart(k.label);
                    break;
                }
            }
            setSecondText(value, true);
        }
    } else {
        setSecondText(chosen, true);
    }
    d.keyEndValue = {firstText(), secondText()};
    const bool unchanged = d.keyCurrentValue.first && d.keyCurrentValue.second
                           && d.keyEndValue.first == *d.keyCurrentValue.first
                           && d.keyEndValue.second == *d.keyCurrentValue.second;
    sureBtn->setVisible(!unchanged);
}

namespace {

// The assignment a key-assignment record carries: the mapping value at
// bytes 10-13 and the kind at byte 14 (none when not a known kind).
KeyboardMapping mappingOfRecord(const QByteArray &record)
{
    ByteReader r(QByteArrayView(record).sliced(10, 5));
    KeyboardMapping m;
    m.mapping = r.u32();
    const quint8 type = r.u8();
    m.mappingType = keyboardMappingTypeFromRaw(type) ? type : quint32(KeyboardMappingType::mappingNone);
    return m;
}

} // namespace

void KeyboardLeftPanel::saveKeyAssignment()
{
    if (m_keySave.isWaiting())
        return;
    KSaveKeyData &d = KSaveKeyData::shared();
    const int index = int(std::get<2>(d.keyOriginalValue));
    if (index < 0 || index >= int(d.currentPavlinKbConfig.keyboardMappings.size()))
        return;
    const QByteArray record = SetKeyDataModel::buildKeyData().leftJustified(18, '\0');
    if (!d.isNeedSync) {
        d.currentPavlinKbConfig.keyboardMappings[size_t(index)] = mappingOfRecord(record);
        handleKeyChangeComplete();
        return;
    }
    // The keyboard's own profile: the entry changes once the keyboard has
    // taken it.
    QPointer<KeyboardLeftPanel> self(this);
    const bool sent = m_keySave.send(
        QByteArray::fromHex("A000") + record,
        [self, index, record](const KeyboardRequest::Result &r) {
            if (!self)
                return;
            if (!r) {
                self->keySaveFailed(r.error());
                return;
            }
            KSaveKeyData &data = KSaveKeyData::shared();
            if (index < int(data.currentPavlinKbConfig.keyboardMappings.size()))
                data.currentPavlinKbConfig.keyboardMappings[size_t(index)] = mappingOfRecord(record);
            self->handleKeyChangeComplete();
        },
        keySaveTimeoutMs);
    if (!sent) {
        tell(noKeyboardText());
        return;
    }
    Hud::shared()->showLoading(window(), keySaveTimeoutMs * 2);
}

void KeyboardLeftPanel::keySaveFailed(const QString &reason)
{
    Hud::shared()->hideLoading();
    const QString text = L(keySaveFailedText()) + QStringLiteral(": ") + L(reason);
    Hud::shared()->showToast(text, window());
    emit userTold(text);
}

void KeyboardLeftPanel::handleKeyChangeComplete()
{
    Hud::shared()->hideLoading();
    sureBtn->hide();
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
    if (!key)
        key = m_selectedKey.value_or(KeyConfig::k_F24);
    auto &names = KeyClass::shared().keyValue;
    if (d.keyEndValue.first == categoryTitle(KeyType::defaultKeys))
        names.remove(*key);
    else if (d.keyEndValue.first == categoryTitle(KeyType::disabledKeys))
        names.insert(*key, QStringLiteral("disable"));
    else if (!d.keyEndValue.second.isEmpty())
        names.insert(*key, d.keyEndValue.second);
    KeyboardCallbacks::call(KeyboardCallbacks::refreshKeyPicture);
    enableCheck->schedule();
}

void KeyboardLeftPanel::cancelKeyAssignment()
{
    firstBtn->hide();
    secondBtn->hide();
    sureBtn->hide();
    cancleBtn->hide();
    selectTb->hide();
    titleLb->setText(L(QStringLiteral("请选择按键")));
    KeyboardCallbacks::call(KeyboardCallbacks::refreshKeyPicture);
}
