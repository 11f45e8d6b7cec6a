// Every control of the Tamsk and SNorrow light tab refused by the keyboard
// (the table body: KeyboardControlRefusals.h): the page shows what the
// keyboard holds and says the change failed.

#include "models/snorrow/tests/KeyboardControlRefusals.h"
#include "models/snorrow/tests/KeyColourJourneys.h"

#include "models/snorrow/SNorrowKBCombineLightView.h"
#include "models/snorrow/SNorrowKBConfigVC.h"
#include "models/snorrow/SNorrowKBFunctionVC.h"
#include "models/snorrow/SNorrowKBLightView.h"
#include "models/snorrow/emulator/EmulatedSNorrowKeyboard.h"
#include "models/tamsk/STamskConfigVC.h"
#include "models/tamsk/emulator/EmulatedTamsk.h"

#include "emulator/DeviceEmulators.h"
#include "keyboard/KeyboardStores.h"
#include "kit/FunctionBtnView.h"

namespace {

constexpr quint32 refusalLightWrite = 0xA6; // an effect's record, the current effect

KeyboardLightEffectView *refusalEffects(Journey &j)
{
    auto *f = j.pageAs<SNorrowKBFunctionVC>();
    if (!f || !f->lightView || !f->lightView->isVisible())
        return nullptr;
    KeyboardLightEffectView *v = f->lightView->lightView();
    return v && v->isVisible() ? v : nullptr;
}

std::optional<QByteArray> refusalBlock(Journey &j)
{
    auto *k = j.deviceAs<EmulatedSNorrowKeyboard>();
    if (!k || !k->isPlugged())
        return std::nullopt;
    return k->configBlock();
}

// The profiles from the card's second button, the keyboard's own profile,
// the tab; `Profiles` is the family's profile page.
template <class Profiles> bool refusalOpenTab(Journey &j, DeviceType kind, FunctionType tab)
{
    if (j.pageAs<SNorrowKBFunctionVC>())
        j.back();
    auto *profiles = j.pageAs<Profiles>();
    if (!profiles) {
        if (!j.openCard(kind, Journey::CardButton::Extra))
            return false;
        j.idle();
        profiles = j.pageAs<Profiles>();
    }
    if (!profiles)
        return false;
    profiles->handleCurrentTableClick(true, 0, {}, 0);
    j.idle();
    auto *f = j.pageAs<SNorrowKBFunctionVC>();
    if (!f)
        return false;
    j.click(f->topView->button(tab));
    j.idle();
    return true;
}

bool refusalOpenSNorrow(Journey &j, FunctionType tab)
{
    return refusalOpenTab<SNorrowKBConfigVC>(j, DeviceType::S_NorrowKeyBoard, tab);
}
bool refusalOpenTamsk(Journey &j, FunctionType tab) { return refusalOpenTab<STamskConfigVC>(j, DeviceType::S_TamskKB, tab); }

// The keyboard holds "Home", its lighting the single effect (3) in white
// at full brightness, or per-key lighting (its LEDs dark).
JourneyStart refusalStart(bool tamsk, bool keyColours)
{
    return [tamsk, keyColours](Journey &j) {
        KeyClass::shared().keyValue.clear();
        KeyClass::shared().macroKeyValue.clear();
        KeyboardMappingInfo held;
        if (tamsk) {
            KeyboardProfileStore::sTamsk().saveConfigs({});
            auto list = j.shell().backend.matchingList();
            for (const quint16 pid : {EmulatedTamsk::keyboardPid, EmulatedTamsk::adapterPid}) {
                const HidDeviceInfo info = DeviceEmulators::makerDevice(pid, QString());
                list.append({info.vendorId, info.productId});
            }
            j.shell().backend.setMatchingList(list);
            ASSERT_NE(j.plug(QStringLiteral("tamsk-keyboard")), nullptr);
            held = STamskConfigVC::newTamskProfile(QStringLiteral("Home"));
            held.enable = 1;
        } else {
            KeyboardProfileStore::sNorrow().saveConfigs({});
            ASSERT_NE(j.plug(QStringLiteral("norrow-keyboard")), nullptr);
            held = SNorrowKBConfigVC::newProfile(QStringLiteral("Home"));
        }
        held.currentColorTheme = 3;
        held.led_custom_enable = keyColours ? 1 : 0;
        held.singleTheme.brightness = 255;
        held.singleTheme.color = SHColorStruct{255, 255, 255};
        j.deviceAs<EmulatedSNorrowKeyboard>()->setConfigBlock(held.toBytes());
        const KeyColourJourney kc{.openTab = tamsk ? refusalOpenTamsk : refusalOpenSNorrow,
                                  .layout = tamsk ? KeyLayoutTable::Compact : KeyLayoutTable::Default,
                                  .edition = tamsk ? PavlinType::K_TamskKB : PavlinType::K_NorrowKB};
        if (keyColours)
            holdDarkKeyColours(j, kc);
        ASSERT_TRUE(kc.openTab(j, FunctionType::light));
    };
}

// The per-key editor's controls: a key painted with a swatch (the block's
// erase refused).
QList<KeyboardControlRefusal> keyColourControls(const KeyColourJourney &kc)
{
    return {
        {.control = "a key's colour",
         .write = keyColourJourneyErase,
         .writes = 1,
         .change = [kc](Journey &j) { keyColourJourneyPaint(j, kc, 2); },
         .view = keyColourJourneyView(kc)},
    };
}

TEST(KeyboardControlRefusals, SNorrowLightTab)
{
    expectJourneys(refusalStart(false, false), keyboardControlRefusalRows(keyboardEffectControls(refusalEffects, refusalBlock, refusalLightWrite, true)));
    const KeyColourJourney kc{.openTab = refusalOpenSNorrow};
    expectJourneys(refusalStart(false, true), keyboardControlRefusalRows(keyColourControls(kc)));
}

TEST(KeyboardControlRefusals, TamskLightTab)
{
    expectJourneys(refusalStart(true, false), keyboardControlRefusalRows(keyboardEffectControls(refusalEffects, refusalBlock, refusalLightWrite, false)));
    const KeyColourJourney kc{
        .openTab = refusalOpenTamsk, .layout = KeyLayoutTable::Compact, .edition = PavlinType::K_TamskKB};
    expectJourneys(refusalStart(true, true), keyboardControlRefusalRows(keyColourControls(kc)));
}

} // namespace
