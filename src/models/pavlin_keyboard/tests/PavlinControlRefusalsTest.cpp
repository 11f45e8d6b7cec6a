// The Pavlin keyboard's light tab controls refused by the keyboard (the
// table body: KeyboardControlRefusals.h): the page shows what the keyboard
// holds and says the change failed.

#include "models/snorrow/tests/KeyboardControlRefusals.h"

#include "models/pavlin_keyboard/FunctionLightView.h"
#include "models/pavlin_keyboard/PavlinConfigVC.h"
#include "models/pavlin_keyboard/PavlinFunctionVC.h"
#include "models/pavlin_keyboard/emulator/EmulatedPavlinKeyboard.h"

#include "device/GlobalTool.h"
#include "keyboard/KeyboardStores.h"
#include "kit/FunctionBtnView.h"

namespace {

KeyboardLightEffectView *pvRefusalEffects(Journey &j)
{
    auto *f = j.pageAs<PavlinFunctionVC>();
    if (!f || !f->lightView || !f->lightView->isVisible())
        return nullptr;
    KeyboardLightEffectView *v = f->lightView->lightView();
    return v && v->isVisible() ? v : nullptr;
}

std::optional<QByteArray> pvRefusalBlock(Journey &j)
{
    auto *k = j.deviceAs<EmulatedPavlinFlashKeyboard>();
    if (!k || !k->isPlugged())
        return std::nullopt;
    return k->configBlock();
}

TEST(KeyboardControlRefusals, PavlinLightTab)
{
    const JourneyStart start = [](Journey &j) {
        KeyboardProfileStore::pavlin().saveConfigs({});
        KeyClass::shared().keyValue.clear();
        KeyClass::shared().macroKeyValue.clear();
        ASSERT_NE(j.plug(QStringLiteral("pavlin-keyboard")), nullptr);
        KeyboardMappingInfo held;
        held.flag = KeyboardMappingInfo::storedFlag;
        held.profileName = GlobalTool::utf16BigEndianBytes(QStringLiteral("Home"), KeyboardMappingInfo::nameSize);
        held.enable = 1;
        held.currentColorTheme = 3;
        held.led_custom_enable = 0;
        held.singleTheme.brightness = 255;
        held.singleTheme.color = SHColorStruct{255, 255, 255};
        for (qsizetype i = 0; i < qsizetype(held.keyboardMappings.size()); ++i)
            held.keyboardMappings[i].keyCode = quint32(i);
        j.deviceAs<EmulatedPavlinFlashKeyboard>()->setConfigBlock(held.toBytes());
        ASSERT_TRUE(j.openCard(DeviceType::PavlinKeyBoard, Journey::CardButton::Configure));
        j.idle();
        auto *profiles = j.pageAs<PavlinConfigVC>();
        ASSERT_NE(profiles, nullptr);
        profiles->handleCurrentTableClick(true, 0, {}, 0);
        j.idle();
        auto *f = j.pageAs<PavlinFunctionVC>();
        ASSERT_NE(f, nullptr);
        j.click(f->topView->button(FunctionType::light));
        j.idle();
        ASSERT_NE(pvRefusalEffects(j), nullptr);
    };
    expectJourneys(start, keyboardControlRefusalRows(keyboardEffectControls(pvRefusalEffects, pvRefusalBlock, 0xA6, true)));
}

} // namespace
