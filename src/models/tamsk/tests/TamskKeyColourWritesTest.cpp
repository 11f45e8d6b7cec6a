// The Tamsk keyboard's per-key colour write outlives the page that started
// it, on the cable and behind the adapter (the rows:
// keyColourOutlivesPageRows in KeyColourJourneys.h).

#include "models/snorrow/tests/KeyColourJourneys.h"
#include "models/tamsk/tests/TamskJourneyPlug.h"

#include "models/snorrow/SNorrowKBFunctionVC.h"
#include "models/snorrow/emulator/EmulatedSNorrowKeyboard.h"
#include "models/tamsk/STamskConfigVC.h"
#include "models/tamsk/emulator/EmulatedTamsk.h"

#include "emulator/DeviceEmulators.h"
#include "keyboard/KeyboardStores.h"
#include "kit/FunctionBtnView.h"

namespace {

// Reaches the tab from the function page, the profile page or home, and returns false as soon as
// an expected page is missing. The idle() after a step lets the next page come up before it is
// looked for.
bool tamskColourWritesOpenTab(Journey &j, FunctionType tab)
{
    if (j.pageAs<SNorrowKBFunctionVC>())
        j.back();
    auto *profiles = j.pageAs<STamskConfigVC>();
    // The card is needed only when the profile page is not already shown.
    if (!profiles) {
        if (!j.openCard(DeviceType::S_TamskKB, Journey::CardButton::Extra))
            return false;
        j.idle();
        profiles = j.pageAs<STamskConfigVC>();
    }
    if (!profiles)
        return false;
    // Row 0 of the current table is the keyboard's own profile, not a stored one.
    profiles->handleCurrentTableClick(true, 0, {}, 0);
    j.idle();
    auto *f = j.pageAs<SNorrowKBFunctionVC>();
    if (!f)
        return false;
    j.click(f->topView->button(tab));
    j.idle();
    return true;
}

const KeyColourJourney tamskColourWrites{
    .openTab = tamskColourWritesOpenTab, .layout = KeyLayoutTable::Compact, .edition = PavlinType::K_TamskKB};

JourneyStart tamskColourWritesStart(const QString &emulator, bool keyColours = true)
{
    // Captured by value, because the returned start runs after this function's arguments are gone.
    return [emulator, keyColours](Journey &j) {
        KeyboardProfileStore::sTamsk().saveConfigs({});
        KeyClass::shared().keyValue.clear();
        KeyClass::shared().macroKeyValue.clear();
        // A fatal failure inside the helper only leaves the helper; this macro ends the start too,
        // before a missing keyboard is used.
        ASSERT_NO_FATAL_FAILURE(tamskJourneyPlug(j, emulator));
        KeyboardMappingInfo held = STamskConfigVC::newTamskProfile(QStringLiteral("Home"));
        held.enable = 1;
        held.currentColorTheme = 3;
        held.led_custom_enable = keyColours ? 1 : 0;
        // Set before the tab is opened, so the page meets this block and not the emulator's
        // initial one.
        keyColourJourneyKeyboard(j)->setConfigBlock(held.toBytes());
        // Without per-key lighting the block holds no theme: nothing is
        // adopted or written when the custom editor is shown.
        if (keyColours)
            holdDarkKeyColours(j, tamskColourWrites);
        ASSERT_TRUE(tamskColourWritesOpenTab(j, FunctionType::light));
        if (keyColours)
            ASSERT_NE(keyColourJourneyEditor(j), nullptr) << "the per-key editor is not shown";
    };
}

TEST(TamskKeyColourWrites, OutliveThePageOnTheCable)
{
    expectJourneys(tamskColourWritesStart(QStringLiteral("tamsk-keyboard")), keyColourOutlivesPageRows(tamskColourWrites));
}
TEST(TamskKeyColourWrites, OutliveThePageBehindTheAdapter)
{
    expectJourneys(tamskColourWritesStart(QStringLiteral("tamsk-adapter")), keyColourOutlivesPageRows(tamskColourWrites));
}

TEST(TamskKeyColourWrites, CustomEditorStaysOnALanguageSwitch)
{
    // Started with per-key lighting off, the case in which the start skips both the dark colours
    // and the check for the editor.
    expectJourneys(tamskColourWritesStart(QStringLiteral("tamsk-keyboard"), false), keyColourEditorKeptRows());
}

} // namespace
