// The Trevel keyboard's key map as a user works it, through the running
// shell (the rows: support/KeyMapJourneys.h).

#include "support/KeyMapJourneys.h"

#include "models/trevel/KeyBoardTrevelConfigManager.h"
#include "models/trevel/KeyBoardTrevelConfigVC.h"
#include "models/trevel/KeyBoardTrevelFunctionVC.h"
#include "models/trevel/STrevelKbLeftView.h"
#include "models/trevel/emulator/EmulatedTrevelKeyboard.h"

#include "device/GlobalTool.h"
#include "keyboard/views/KeyPanelRules.h"
#include "keyboard/views/STrevelKbDownView.h"
#include "kit/ConfigTableView.h"
#include "kit/FunctionBtnView.h"
#include "kit/KeyPictureButtons.h"
#include "kit/SelectTableView.h"

namespace {

constexpr int trJourneyKeyAEntry = 40 + 12 * 12; // the entry of A (firmware index 12)

EmulatedTrevelKeyboard *trJourneyKeyboard(Journey &j) { return j.deviceAs<EmulatedTrevelKeyboard>(); }
KeyBoardTrevelFunctionVC *trJourneyPage(Journey &j) { return j.pageAs<KeyBoardTrevelFunctionVC>(); }

bool trJourneyOpenKeys(Journey &j)
{
    if (trJourneyPage(j))
        j.back();
    auto *profiles = j.pageAs<KeyBoardTrevelConfigVC>();
    if (!profiles) {
        if (!j.openCard(DeviceType::S_TrevelKeyboard, Journey::CardButton::Configure)) {
            ADD_FAILURE() << "the keyboard has no card";
            return false;
        }
        j.idle();
        profiles = j.pageAs<KeyBoardTrevelConfigVC>();
    }
    if (!profiles) {
        ADD_FAILURE() << "no profiles " << (j.page() ? j.page()->metaObject()->className() : "none");
        return false;
    }
    profiles->currentTbView->leftCell(0)->clickHandle();
    j.idle();
    KeyBoardTrevelFunctionVC *f = trJourneyPage(j);
    if (!f) {
        ADD_FAILURE() << "no function page " << (j.page() ? j.page()->metaObject()->className() : "none");
        return false;
    }
    j.click(f->topView->button(FunctionType::key));
    j.idle();
    return true;
}

void trJourneyAssignA(Journey &j, const QString &entry)
{
    KeyBoardTrevelFunctionVC *f = trJourneyPage(j);
    ASSERT_NE(f, nullptr);
    j.click(f->dwonView->buttonFor(KeyConfig::k_A));
    STrevelKbLeftView *panel = f->leftView;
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

const KeyMapJourney trJourneyKeys{
    .openKeys = trJourneyOpenKeys,
    .assignA = trJourneyAssignA,
    .refuseKeyWrites = [](Journey &j, bool on) { trJourneyKeyboard(j)->failCommand(0x01, on); },
    .ignoreKeyWrites = [](Journey &j, bool on) { trJourneyKeyboard(j)->ignoreCommand(0x01, on); },
    .functionPage = [](Journey &j) -> KeyboardFunctionPage * { return trJourneyPage(j); },
    .keyA =
        {
            .name = QStringLiteral("what A does"),
            .page = [](Journey &j) -> JourneyValue {
                KeyBoardTrevelFunctionVC *f = trJourneyPage(j);
                if (!f || !f->dwonView->isVisible())
                    return std::nullopt;
                return f->dwonView->tipFor(KeyConfig::k_A).lower;
            },
            .device = [](Journey &j) -> JourneyValue {
                EmulatedTrevelKeyboard *k = trJourneyKeyboard(j);
                if (!k || !k->isPlugged())
                    return std::nullopt;
                return keyEntryName(k->configBlock(), trJourneyKeyAEntry, QStringLiteral("A"));
            },
        },
    .remapBeside =
        [](Journey &j) {
            trJourneyKeyboard(j)->setConfigBlock(withKeyAssigned(trJourneyKeyboard(j)->configBlock(), trJourneyKeyAEntry, 0x05));
        },
};

const JourneyStart trJourneyStart = [](Journey &j) {
    KeyBoardTrevelConfigManager::shared().saveConfigs({});
    // A program that starts knows no key names yet.
    KeyClass::shared().keyValue.clear();
    KeyClass::shared().macroKeyValue.clear();
    // The keyboard's catalogue group is hidden in release builds.
    j.shell().showHiddenDevices();
    ASSERT_NE(j.plug(QStringLiteral("trevel-keyboard")), nullptr);
    KeyboardTrevelMappingInfo held;
    held.flag = KeyboardTrevelMappingInfo::storedFlag;
    held.profileName = GlobalTool::utf16BigEndianBytes(QStringLiteral("Home"), KeyboardTrevelMappingInfo::nameSize);
    trJourneyKeyboard(j)->setConfigBlock(held.toBytes());
    ASSERT_TRUE(trJourneyOpenKeys(j));
};

TEST(TrevelJourneys, KeyMap) { expectJourneys(trJourneyStart, keyMapJourneyRows(trJourneyKeys)); }

} // namespace
