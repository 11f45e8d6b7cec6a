// The SNorrow keyboard's per-key colour write outlives the page that
// started it (the rows: keyColourOutlivesPageRows in KeyColourJourneys.h).

#include "models/snorrow/tests/KeyColourJourneys.h"
#include "models/snorrow/tests/SNorrowJourneySteps.h"

#include "models/snorrow/SNorrowKBConfigVC.h"
#include "models/snorrow/SNorrowKBFunctionVC.h"
#include "models/snorrow/emulator/EmulatedSNorrowKeyboard.h"

#include "keyboard/KeyboardStores.h"
#include "kit/FunctionBtnView.h"

namespace {

const KeyColourJourney snColourWrites{.openTab = snJourneyOpenTab};

TEST(SNorrowKeyColourWrites, OutliveThePage)
{
    const JourneyStart start = [](Journey &j) {
        KeyboardProfileStore::sNorrow().saveConfigs({});
        KeyClass::shared().keyValue.clear();
        KeyClass::shared().macroKeyValue.clear();
        ASSERT_NE(j.plug(QStringLiteral("norrow-keyboard")), nullptr);
        KeyboardMappingInfo held = SNorrowKBConfigVC::newProfile(QStringLiteral("Home"));
        held.led_custom_enable = 1;
        keyColourJourneyKeyboard(j)->setConfigBlock(held.toBytes());
        holdDarkKeyColours(j, snColourWrites);
        ASSERT_TRUE(snJourneyOpenTab(j, FunctionType::light));
        ASSERT_NE(keyColourJourneyEditor(j), nullptr) << "the per-key editor is not shown";
    };
    expectJourneys(start, keyColourOutlivesPageRows(snColourWrites));
}

} // namespace
