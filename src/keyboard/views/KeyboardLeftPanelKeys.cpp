// The key-assignment panel of KeyboardLeftPanel.
#include "keyboard/views/KeyboardLeftPanel.h"

#include "device/HIDManager.h"
#include "device/KData.h"
#include "device/PavlinKBDevice.h"
#include "keyboard/KeyAssignment.h"
#include "keyboard/KeyboardEdition.h"
#include "keyboard/KeyboardEnums.h"
#include "keyboard/views/KeyAssignmentTexts.h"
#include "keyboard/views/KeyboardCallbacks.h"
#include "kit/Hud.h"
#include "kit/KLayerView.h"
#include "kit/KSelectButtons.h"
#include "kit/KTextButtons.h"
#include "kit/SelectTableView.h"
#include "platform/Localizer.h"

#include <QLabel>
#include <QTableWidget>

namespace {

using namespace KeyAssignmentTexts;

const QString kPullDown = QStringLiteral("PullDown");

KeyLayoutOptions layoutOptions() { return {KeyClass::shared().isSymbol, 0}; }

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

    const auto stored = KeyClass::shared().keyValue.constFind(key);
    const Shown shown = KeyAssignmentTexts::forKey(
        m_key, stored == KeyClass::shared().keyValue.constEnd() ? std::nullopt : std::optional<QString>(*stored),
        currentLayoutTable());
    if (!shown.keepCategory)
        setFirstText(shown.category);
    setSecondText(shown.value, true);
    if (shown.hideValue) {
        secondBtn->hide();
        layoutSaveAndCancel();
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
    QStringList rows = valueRows(*category, currentLayoutTable());
    if (*category == KeyType::symbolKeys && KeyBoardType::shared().type == PavlinType::K_UK)
        rows << QStringLiteral("¦") << QStringLiteral("€");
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
    secondBtn->show();
    const Choice c = choose(isSelectOne, chosen, firstText(), secondText());
    setFirstText(c.first);
    setSecondText(c.second, c.secondClickable);
    if (c.hideSecond)
        secondBtn->hide();
    layoutSaveAndCancel();
    KSaveKeyData::shared().keyEndValue = {firstText(), secondText()};
    sureBtn->setVisible(endDiffersFromCurrent());
}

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
        d.currentPavlinKbConfig.keyboardMappings[size_t(index)] = entryOfRecord(record);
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
                data.currentPavlinKbConfig.keyboardMappings[size_t(index)] = entryOfRecord(record);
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
