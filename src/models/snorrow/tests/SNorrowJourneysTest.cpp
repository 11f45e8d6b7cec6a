// The SNorrow keyboard's key map as a user works it, through the running
// shell (the rows: support/KeyMapJourneys.h).

#include "support/KeyMapJourneys.h"

#include "models/snorrow/SNorrowKBConfigVC.h"
#include "models/snorrow/SNorrowKBDownView.h"
#include "models/snorrow/SNorrowKBFunctionVC.h"
#include "models/snorrow/SNorrowKBLeftView.h"
#include "models/snorrow/emulator/EmulatedSNorrowKeyboard.h"

#include "device/GlobalTool.h"
#include "keyboard/KeyboardStores.h"
#include "keyboard/views/KeyPanelRules.h"
#include "kit/FunctionBtnView.h"
#include "kit/KeyPictureButtons.h"
#include "kit/SelectTableView.h"

namespace {

constexpr int snJourneyKeyAEntry = 40 + 12 * 12; // the entry of A (firmware index 12)

EmulatedSNorrowKeyboard *snJourneyKeyboard(Journey &j) { return j.deviceAs<EmulatedSNorrowKeyboard>(); }
SNorrowKBFunctionVC *snJourneyPage(Journey &j) { return j.pageAs<SNorrowKBFunctionVC>(); }

bool snJourneyOpenKeys(Journey &j)
{
    if (snJourneyPage(j))
        j.back();
    auto *profiles = j.pageAs<SNorrowKBConfigVC>();
    if (!profiles) {
        // The card's second button opens the profiles (the first, the super keys).
        if (!j.openCard(DeviceType::S_NorrowKeyBoard, Journey::CardButton::Extra))
            return false;
        j.idle();
        profiles = j.pageAs<SNorrowKBConfigVC>();
    }
    if (!profiles)
        return false;
    profiles->handleCurrentTableClick(true, 0, {}, 0);
    j.idle();
    SNorrowKBFunctionVC *f = snJourneyPage(j);
    if (!f)
        return false;
    j.click(f->topView->button(FunctionType::key));
    j.idle();
    return true;
}

void snJourneyAssignA(Journey &j, const QString &entry)
{
    SNorrowKBFunctionVC *f = snJourneyPage(j);
    ASSERT_NE(f, nullptr);
    j.click(f->dwonView->buttonFor(KeyConfig::k_A));
    SNorrowKBLeftView *panel = f->leftView;
    const auto pick = [panel](const QString &text) {
        const qsizetype row = panel->selectTb->datas.indexOf(text);
        ASSERT_GE(row, 0) << text.toStdString();
        panel->selectTb->clickHandle(int(row));
    };
    panel->showCategoryList();
    pick(KeyPanelRules::categoryTitle(KeyType::alphanumericKeys));
    panel->showEntryList();
    pick(entry);
    j.click(panel->sureBtn);
}

const KeyMapJourney snJourneyKeys{
    .openKeys = snJourneyOpenKeys,
    .assignA = snJourneyAssignA,
    .refuseKeyWrites = [](Journey &j, bool on) { snJourneyKeyboard(j)->failCommand(0x01, on); },
    .ignoreKeyWrites = [](Journey &j, bool on) { snJourneyKeyboard(j)->ignoreCommand(0x01, on); },
    .functionPage = [](Journey &j) -> KeyboardFunctionPage * { return snJourneyPage(j); },
    .keyA =
        {
            .name = QStringLiteral("what A does"),
            .page = [](Journey &j) -> JourneyValue {
                SNorrowKBFunctionVC *f = snJourneyPage(j);
                if (!f || !f->dwonView->isVisible())
                    return std::nullopt;
                return f->dwonView->tipFor(KeyConfig::k_A).lower;
            },
            .device = [](Journey &j) -> JourneyValue {
                EmulatedSNorrowKeyboard *k = snJourneyKeyboard(j);
                if (!k || !k->isPlugged())
                    return std::nullopt;
                return keyEntryName(k->configBlock(), snJourneyKeyAEntry, QStringLiteral("A"));
            },
        },
    .remapBeside =
        [](Journey &j) {
            snJourneyKeyboard(j)->setConfigBlock(withKeyAssigned(snJourneyKeyboard(j)->configBlock(), snJourneyKeyAEntry, 0x05));
        },
};

const JourneyStart snJourneyStart = [](Journey &j) {
    KeyboardProfileStore::sNorrow().saveConfigs({});
    // A program that starts knows no key names yet.
    KeyClass::shared().keyValue.clear();
    KeyClass::shared().macroKeyValue.clear();
    ASSERT_NE(j.plug(QStringLiteral("norrow-keyboard")), nullptr);
    KeyboardMappingInfo held;
    held.flag = KeyboardMappingInfo::storedFlag;
    held.profileName = GlobalTool::utf16BigEndianBytes(QStringLiteral("Home"), KeyboardMappingInfo::nameSize);
    snJourneyKeyboard(j)->setConfigBlock(held.toBytes());
    ASSERT_TRUE(snJourneyOpenKeys(j));
};

TEST(SNorrowJourneys, KeyMap) { expectJourneys(snJourneyStart, keyMapJourneyRows(snJourneyKeys)); }

} // namespace
