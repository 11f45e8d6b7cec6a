// The Trevel light tab's number controls refused by the keyboard (the table
// body: KeyboardControlRefusals.h): the page shows what the keyboard holds
// and says the change failed.

#include "models/snorrow/tests/KeyboardControlRefusals.h"

#include "models/trevel/KeyBoardTrevelConfigManager.h"
#include "models/trevel/KeyBoardTrevelConfigVC.h"
#include "models/trevel/KeyBoardTrevelFunctionVC.h"
#include "models/trevel/STrevelKbLightView.h"
#include "models/trevel/STrevelLightPanels.h"
#include "models/trevel/STrevelLightSliders.h"
#include "models/trevel/emulator/EmulatedTrevelKeyboard.h"

#include "device/GlobalTool.h"
#include "kit/ConfigTableView.h"
#include "kit/FunctionBtnView.h"

#include <QLineEdit>
#include <QTest>

namespace {

STrevelKbLightView *trRefusalLights(Journey &j)
{
    auto *f = j.pageAs<KeyBoardTrevelFunctionVC>();
    return f && f->lightView && f->lightView->isVisible() ? f->lightView : nullptr;
}

using TrevelRefusalRowOf = STrevelSliderWithNumber *(*)(STrevelLightRightPanel *);

// A number of the right-hand card as its field shows it and as the
// keyboard's light block holds it at `at`.
JourneyView trRefusalNumberView(const QString &name, TrevelRefusalRowOf row, qsizetype at)
{
    return {
        .name = name,
        .page = [row](Journey &j) -> JourneyValue {
            STrevelKbLightView *v = trRefusalLights(j);
            if (!v)
                return std::nullopt;
            return row(v->rightPanel())->numberField->text();
        },
        .device = [at](Journey &j) -> JourneyValue {
            auto *k = j.deviceAs<EmulatedTrevelKeyboard>();
            if (!k || !k->isPlugged() || k->configBlock().size() <= at)
                return std::nullopt;
            return QString::number(quint8(k->configBlock().at(at)));
        },
    };
}

TEST(KeyboardControlRefusals, TrevelLightTab)
{
    const JourneyStart start = [](Journey &j) {
        KeyBoardTrevelConfigManager::shared().saveConfigs({});
        j.shell().showHiddenDevices();
        ASSERT_NE(j.plug(QStringLiteral("trevel-keyboard")), nullptr);
        KeyboardTrevelMappingInfo held;
        held.flag = KeyboardTrevelMappingInfo::storedFlag;
        held.profileName = GlobalTool::utf16BigEndianBytes(QStringLiteral("Home"), KeyboardTrevelMappingInfo::nameSize);
        held.theme = 1;
        held.color = {255, 255, 255};
        held.brightness = 100;
        held.speed = 100;
        held.ledCustomEnable = 0;
        j.deviceAs<EmulatedTrevelKeyboard>()->setConfigBlock(held.toBytes());
        ASSERT_TRUE(j.openCard(DeviceType::S_TrevelKeyboard, Journey::CardButton::Configure));
        j.idle();
        auto *profiles = j.pageAs<KeyBoardTrevelConfigVC>();
        ASSERT_NE(profiles, nullptr);
        profiles->currentTbView->leftCell(0)->clickHandle();
        j.idle();
        auto *f = j.pageAs<KeyBoardTrevelFunctionVC>();
        ASSERT_NE(f, nullptr);
        j.click(f->topView->button(FunctionType::light));
        j.idle();
        ASSERT_NE(trRefusalLights(j), nullptr);
    };
    constexpr quint32 lightWrite = 0x01; // the light block is a data write at 1482
    constexpr qsizetype brightnessAt = 1486;
    constexpr qsizetype speedAt = 1487;
    const TrevelRefusalRowOf brightness = [](STrevelLightRightPanel *p) { return p->brightnessSlider(); };
    const TrevelRefusalRowOf speed = [](STrevelLightRightPanel *p) { return p->speedSlider(); };
    const auto slider = [](TrevelRefusalRowOf row) {
        return [row](Journey &j) {
            STrevelKbLightView *v = trRefusalLights(j);
            ASSERT_NE(v, nullptr);
            j.click(static_cast<QWidget *>(row(v->rightPanel())->slider));
        };
    };
    const auto stepper = [](TrevelRefusalRowOf row) {
        return [row](Journey &j) {
            STrevelKbLightView *v = trRefusalLights(j);
            ASSERT_NE(v, nullptr);
            j.click(static_cast<QWidget *>(row(v->rightPanel())->stepper));
        };
    };
    const JourneyView brightnessView = trRefusalNumberView(QStringLiteral("brightness"), brightness, brightnessAt);
    const JourneyView speedView = trRefusalNumberView(QStringLiteral("speed"), speed, speedAt);
    expectJourneys(start, keyboardControlRefusalRows({
                              {.control = "the brightness slider", .write = lightWrite, .writes = 4,
                               .change = slider(brightness), .view = brightnessView},
                              {.control = "the brightness stepper", .write = lightWrite, .writes = 4,
                               .change = stepper(brightness), .view = brightnessView},
                              {.control = "the speed slider", .write = lightWrite, .writes = 4,
                               .change = slider(speed), .view = speedView},
                              {.control = "the speed stepper", .write = lightWrite, .writes = 4,
                               .change = stepper(speed), .view = speedView},
                          }));
}

// A brightness step still waiting for the user's pause when the user goes
// Back is written then, not dropped: the keyboard holds it, and the light
// tab opened again shows it.
TEST(TrevelLightWrites, HeldBackBrightnessIsWrittenOnBack)
{
    VirtualScheduler scheduler;
    Journey j(scheduler);
    KeyBoardTrevelConfigManager::shared().saveConfigs({});
    j.shell().showHiddenDevices();
    ASSERT_NE(j.plug(QStringLiteral("trevel-keyboard")), nullptr);
    KeyboardTrevelMappingInfo held;
    held.flag = KeyboardTrevelMappingInfo::storedFlag;
    held.profileName = GlobalTool::utf16BigEndianBytes(QStringLiteral("Home"), KeyboardTrevelMappingInfo::nameSize);
    held.theme = 1;
    held.brightness = 100;
    held.speed = 100;
    auto *keyboard = j.deviceAs<EmulatedTrevelKeyboard>();
    keyboard->setConfigBlock(held.toBytes());
    const auto openLights = [&j] {
        ASSERT_TRUE(j.openCard(DeviceType::S_TrevelKeyboard, Journey::CardButton::Configure));
        j.idle();
        auto *profiles = j.pageAs<KeyBoardTrevelConfigVC>();
        ASSERT_NE(profiles, nullptr);
        profiles->currentTbView->leftCell(0)->clickHandle();
        j.idle();
        auto *f = j.pageAs<KeyBoardTrevelFunctionVC>();
        ASSERT_NE(f, nullptr);
        j.click(f->topView->button(FunctionType::light));
        j.idle();
        ASSERT_NE(trRefusalLights(j), nullptr);
    };
    openLights();
    STrevelSliderWithNumber *row = trRefusalLights(j)->rightPanel()->brightnessSlider();
    // The slider stepped down from the keyboard, Back before the pause ends.
    row->slider->setFocus();
    QTest::keyClick(row->slider, Qt::Key_Home);
    const QString shown = row->numberField->text();
    ASSERT_NE(shown, QStringLiteral("100"));
    j.back();
    j.idle();
    EXPECT_EQ(QString::number(quint8(keyboard->configBlock().at(1486))), shown);
    if (auto *profiles = j.pageAs<KeyBoardTrevelConfigVC>())
        profiles->dismiss();
    j.idle();
    openLights();
    EXPECT_EQ(trRefusalLights(j)->rightPanel()->brightnessSlider()->numberField->text(), shown);
}

} // namespace
