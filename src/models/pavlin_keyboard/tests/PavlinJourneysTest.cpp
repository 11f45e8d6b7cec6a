// The Pavlin keyboard's key map as a user works it, through the running
// shell (the rows: support/KeyMapJourneys.h).

#include "support/KeyMapJourneys.h"

#include "models/pavlin_keyboard/FunctionDownView.h"
#include "models/pavlin_keyboard/PavlinConfigVC.h"
#include "models/pavlin_keyboard/PavlinFunctionVC.h"
#include "models/pavlin_keyboard/emulator/EmulatedPavlinKeyboard.h"

#include "device/GlobalTool.h"
#include "keyboard/KeyboardStores.h"
#include "keyboard/KeyLayouts.h"
#include "keyboard/views/KeyPanelRules.h"
#include "keyboard/views/KeyboardLeftPanel.h"
#include "kit/FunctionBtnView.h"
#include "kit/SelectTableView.h"

namespace {

EmulatedPavlinFlashKeyboard *pvJourneyKeyboard(Journey &j) { return j.deviceAs<EmulatedPavlinFlashKeyboard>(); }
PavlinFunctionVC *pvJourneyPage(Journey &j) { return j.pageAs<PavlinFunctionVC>(); }
// The entry of A in the configuration block (40 + 12 per firmware index).
qsizetype pvJourneyKeyAEntry() { return 40 + 12 * qsizetype(keyInfoForIndex(KeyConfig::k_A).mapIndex); }

bool pvJourneyOpenKeys(Journey &j)
{
    if (pvJourneyPage(j))
        j.back();
    auto *profiles = j.pageAs<PavlinConfigVC>();
    if (!profiles) {
        if (!j.openCard(DeviceType::PavlinKeyBoard, Journey::CardButton::Configure)) {
            ADD_FAILURE() << "no card";
            return false;
        }
        j.idle();
        profiles = j.pageAs<PavlinConfigVC>();
    }
    if (!profiles) {
        ADD_FAILURE() << "no profiles " << (j.page() ? j.page()->metaObject()->className() : "none");
        return false;
    }
    profiles->handleCurrentTableClick(true, 0, {}, 0);
    j.idle();
    PavlinFunctionVC *f = pvJourneyPage(j);
    if (!f) {
        ADD_FAILURE() << "no function page " << (j.page() ? j.page()->metaObject()->className() : "none") << " reading " << profiles->isReading() << " rows " << profiles->currentRows.size();
        return false;
    }
    j.click(f->topView->button(FunctionType::key));
    j.idle();
    return true;
}

void pvJourneyAssignA(Journey &j, const QString &entry)
{
    PavlinFunctionVC *f = pvJourneyPage(j);
    ASSERT_NE(f, nullptr);
    j.click(f->dwonView->buttonFor(KeyConfig::k_A));
    KeyboardLeftPanel *panel = f->leftView;
    const auto pick = [panel](const QString &text) {
        const qsizetype row = panel->selectTb->datas.indexOf(text);
        ASSERT_GE(row, 0) << text.toStdString();
        panel->selectTb->clickHandle(int(row));
    };
    panel->openCategoryList();
    pick(KeyPanelRules::categoryTitle(KeyType::alphanumericKeys));
    panel->openValueList();
    pick(entry);
    j.click(panel->sureBtn);
}

const KeyMapJourney pvJourneyKeys{
    .openKeys = pvJourneyOpenKeys,
    .assignA = pvJourneyAssignA,
    .refuseKeyWrites = [](Journey &j, bool on) { pvJourneyKeyboard(j)->failCommand(0xA0, on); },
    .ignoreKeyWrites = [](Journey &j, bool on) { pvJourneyKeyboard(j)->ignoreCommand(0xA0, on); },
    .functionPage = [](Journey &j) -> KeyboardFunctionPage * { return pvJourneyPage(j); },
    .keyA =
        {
            .name = QStringLiteral("what A does"),
            .page = [](Journey &j) -> JourneyValue {
                PavlinFunctionVC *f = pvJourneyPage(j);
                if (!f || !f->dwonView->isVisible())
                    return std::nullopt;
                return f->dwonView->tipFor(KeyConfig::k_A).lower;
            },
            .device = [](Journey &j) -> JourneyValue {
                EmulatedPavlinFlashKeyboard *k = pvJourneyKeyboard(j);
                if (!k || !k->isPlugged())
                    return std::nullopt;
                return keyEntryName(k->configBlock(), pvJourneyKeyAEntry(), QStringLiteral("A"));
            },
        },
    .remapBeside =
        [](Journey &j) {
            pvJourneyKeyboard(j)->setConfigBlock(withKeyAssigned(pvJourneyKeyboard(j)->configBlock(), pvJourneyKeyAEntry(), 0x05));
        },
};

const JourneyStart pvJourneyStart = [](Journey &j) {
    KeyboardProfileStore::pavlin().saveConfigs({});
    KeyClass::shared().keyValue.clear();
    KeyClass::shared().macroKeyValue.clear();
    ASSERT_NE(j.plug(QStringLiteral("pavlin-keyboard")), nullptr);
    KeyboardMappingInfo held;
    held.flag = KeyboardMappingInfo::storedFlag;
    held.profileName = GlobalTool::utf16BigEndianBytes(QStringLiteral("Home"), KeyboardMappingInfo::nameSize);
    // The configuration switched on: with it off a remap asks for the
    // configuration key, and that notice covers the page until answered.
    held.enable = 1;
    pvJourneyKeyboard(j)->setConfigBlock(held.toBytes());
    ASSERT_TRUE(pvJourneyOpenKeys(j));
};

TEST(PavlinJourneys, KeyMap) { expectJourneys(pvJourneyStart, keyMapJourneyRows(pvJourneyKeys)); }

} // namespace
