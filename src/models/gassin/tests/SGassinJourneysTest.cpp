// The SGassin's journeys: the profile list opened from the home card, the
// first profile's function page, its settings changed through the tabs' own
// widgets, with the emulated controller refusing or unplugged between the
// steps.

#include "support/ControllerFiledProfileJourneys.h"
#include "support/ControllerLightMotionJourneys.h"
#include "support/ControllerMacroJourneys.h"
#include "models/gassin/SGassinFunctionVC.h"
#include "support/ControllerQuietPages.h"
#include "support/ControllerWidgetJourneys.h"

#include "device/RecordMacroFunRecord.h"
#include "gamepad/SlotFieldWriter.h"
#include "device/KData.h"
#include "models/gassin/SGassinCacheManager.h"
#include "models/gassin/SGassinConfigVC.h"
#include "models/gassin/SGassinFieldProfile.h"
#include "models/gassin/SGassinMacroKeys.h"
#include "models/gassin/SGassinModel.h"
#include "models/gassin/emulator/EmulatedGassin.h"

namespace {

// What the controller runs with: the pieces written (the function page
// saves them when it is left).
const ControllerLevelJourney leftMotor{
    .setting = QStringLiteral("left motor"),
    .tab = QStringLiteral("振动"),
    .control = QStringLiteral("左马达"),
    .profile = QStringLiteral("Shooter"),
    .device = [](Journey &j) -> JourneyValue {
        const auto model = SGassinModel::fromBytes(j.deviceAs<EmulatedGassin>()->staged());
        if (!model || model->rumble.isEmpty())
            return QStringLiteral("(unreadable block)");
        return QString::number(ControllerFieldValues::rumbleLevel(model->rumble[0].zoomOut[0]));
    },
    .start = QStringLiteral("5"),
    .stepped = QStringLiteral("4"),
};

const JourneyStart openVibration = [](Journey &j) {
    j.plug(QStringLiteral("sgassin"));
    ASSERT_TRUE(j.openCard(DeviceType::S_Gassin));
    j.idle();
    openControllerTab(j, leftMotor);
};

// --- The mapping, stick and trigger tabs --------------------------------------

// What the controller runs with: the pieces written.
const ControllerBlockSource gassinBlock{
    .fields = SGassinFieldProfile::fields(QStringLiteral("SGassinJourneys")),
    .held = [](Journey &j) { return j.deviceAs<EmulatedGassin>()->staged(); },
    .profile = QStringLiteral("Shooter"),
};

// `prepare` sets the emulated controller up before the program reads it.
JourneyStart openTabOf(const ControllerSettingJourney &c, std::function<void(EmulatedGassin &)> prepare = {})
{
    return [c, prepare](Journey &j) {
        auto *gassin = qobject_cast<EmulatedGassin *>(j.plug(QStringLiteral("sgassin")));
        ASSERT_NE(gassin, nullptr);
        if (prepare)
            prepare(*gassin);
        ASSERT_TRUE(j.openCard(DeviceType::S_Gassin));
        j.idle();
        c.reopen(j);
    };
}

void expectSettingJourneys(const ControllerSettingJourney &c, std::function<void(EmulatedGassin &)> prepare = {})
{
    expectJourneys(openTabOf(c, std::move(prepare)), controllerSettingRows(c));
}

// The emulated controller's slots come without trigger ranges (the full
// travel, held as 0), which the Switch's one-knob trigger shows from 0.01:
// the first slot is given L2 and R2 ranges from 77, as a controller set up
// earlier holds them.
void withTriggerRanges(EmulatedGassin &g)
{
    const RangeParamsRecord ranges{recordTag, {ActionRange{77, 255}, ActionRange{77, 255}}};
    g.setBlock(g.block().replace(int(gassinBlock.fields.offset(ControllerField::triggerRanges, 0)),
                                 int(RangeParamsRecord::size), ranges.toBytes()));
}

// --- Lighting and motion: the Corvat's tabs on the SGassin's block --------------

const ControllerLightMotionSource gassinHolds{
    .profile = QStringLiteral("Shooter"),
    .lightMode = [](Journey &j) -> std::optional<int> { return j.deviceAs<EmulatedGassin>()->lightMode(); },
    // Shooter is the first slot (a stored profile loaded there takes its
    // place).
    .themes = [](Journey &j) -> std::optional<CorvatLightView::Themes> {
        const auto model = SGassinModel::fromBytes(j.deviceAs<EmulatedGassin>()->staged());
        if (!model || model->dynamic.isEmpty())
            return std::nullopt;
        return CorvatLightView::Themes{model->dynamic[0], model->hotwheel[0], model->single[0]};
    },
    .motion = [](Journey &j) -> std::optional<SixAxisParamsRecord> {
        const auto model = SGassinModel::fromBytes(j.deviceAs<EmulatedGassin>()->staged());
        if (!model || model->sixaxis.isEmpty())
            return std::nullopt;
        return model->sixaxis[0];
    },
};

// The emulated controller starts with its stick lights off; it is given
// the chase, as a controller set up earlier runs it.
void withChase(EmulatedGassin &g) { g.setLightMode(int(RGBType::dynamic)); }

// --- Macros: bound, renamed, unbound, deleted --------------------------------

const ControllerMacroJourney gassinMacros{
    .emulator = QStringLiteral("sgassin"),
    .kind = DeviceType::S_Gassin,
    .profile = QStringLiteral("Shooter"),
    .cache = &ControllerMacroCacheManager::sgassin(),
    .keys = &SGassinMacroKeys::catalogue(),
    .held = [](Journey &j) { return j.deviceAs<EmulatedGassin>()->staged(); },
    .steps = [](Journey &j, quint16 region) { return j.deviceAs<EmulatedGassin>()->macroRegion(0, region / 0x1000); },
};

// --- A stored profile changed off the controller, then loaded ----------------

std::optional<SGassinSlotModel> storedOffice()
{
    for (const SGassinSlotModel &p : SGassinCacheManager::shared().keyboardMappingInfos())
        if (p.fileName.text() == QStringLiteral("Office"))
            return p;
    return std::nullopt;
}

// The list keeps Office, a copy of the controller's first slot; the
// profile list shown.
const JourneyStart startWithStored = [](Journey &j) {
    auto *gassin = qobject_cast<EmulatedGassin *>(j.plug(QStringLiteral("sgassin")));
    ASSERT_NE(gassin, nullptr);
    ASSERT_TRUE(j.openCard(DeviceType::S_Gassin));
    j.idle();
    auto *profiles = j.pageAs<SGassinConfigVC>();
    ASSERT_NE(profiles, nullptr);
    const auto block = SGassinModel::fromBytes(gassin->block());
    ASSERT_TRUE(block);
    std::optional<SGassinSlotModel> office = block->slotModel(0);
    ASSERT_TRUE(office);
    office->fileName = ConfigFileName::fromText(QStringLiteral("Office"));
    // Stored behind the page's back, the list is read again.
    SGassinCacheManager::shared().addOrUpdateConfig(*office);
    profiles->refreshStoredList();
};

StoredProfileJourney storedOf(ControllerSettingJourney setting,
                              std::function<JourneyValue(const SGassinSlotModel &)> inRecord)
{
    const QString tab = setting.tab;
    return {
        .setting = std::move(setting),
        .stored = [inRecord](Journey &) -> JourneyValue {
            if (const auto p = storedOffice())
                return inRecord(*p);
            return std::nullopt;
        },
        .open = [tab](Journey &j, bool slot) { openFirstProfileOn<SGassinConfigVC>(j, slot, tab); },
        .load = [](Journey &j) { j.pageAs<SGassinConfigVC>()->loadIntoSlot(0, 0); },
        .editsSlot = [] { return KSaveKeyData::shared().isNeedSync; },
    };
}

} // namespace

TEST(SGassinJourneys, StoredProfileLoadedWithAMotorChangedOffTheController)
{
    expectJourneys(startWithStored, storedProfileRows(storedOf(levelSetting(leftMotor), [](const SGassinSlotModel &p) {
                       return QString::number(ControllerFieldValues::rumbleLevel(p.rumble.zoomOut[0]));
                   })));
}
TEST(SGassinJourneys, StoredProfileLoadedWithAStickRangeChangedOffTheController)
{
    expectJourneys(startWithStored,
                   storedProfileRows(storedOf(leftRangeStart(gassinBlock, true, QStringLiteral("摇杆"), "11", "12"),
                                              [](const SGassinSlotModel &p) {
                                                  return QString::number(p.joystick.range[0].startValue);
                                              })));
}
TEST(SGassinJourneys, StoredProfileLoadedWithAMotionSensitivityChangedOffTheController)
{
    expectJourneys(startWithStored,
                   storedProfileRows(storedOf(motionSliderSetting(gassinHolds, MotionSlider::sensitivity, 5),
                                              [](const SGassinSlotModel &p) {
                                                  return QString::number(p.sixaxis.sensitivity);
                                              })));
}
// The controller runs the chase, the light mode being the controller's,
// not a profile's.
TEST(SGassinJourneys, StoredProfileLoadedWithAChaseColourChangedOffTheController)
{
    const JourneyStart chaseRunning = [](Journey &j) {
        startWithStored(j);
        j.deviceAs<EmulatedGassin>()->setLightMode(int(RGBType::dynamic));
    };
    expectJourneys(chaseRunning, storedProfileRows(storedOf(chaseColourSetting(gassinHolds), [](const SGassinSlotModel &p) {
                       return hueOf(colourOfWord(p.dynamic.bgColor));
                   })));
}

TEST(SGassinJourneys, Vibration) { expectJourneys(openVibration, controllerLevelRows(leftMotor)); }
TEST(SGassinJourneys, Macros) { expectJourneys(openMacroTab(gassinMacros), controllerMacroRows(gassinMacros)); }
TEST(SGassinJourneys, KeyMapping)
{
    using K = SGassinKeyType;
    expectSettingJourneys(keyMapping(gassinBlock, SGassinFieldProfile::catalogue(), GamepadMode::switchMode,
                                     QStringLiteral("映射"), int(K::Key_A), int(K::Key_B), int(K::Key_Y)));
}
TEST(SGassinJourneys, StickRange)
{
    expectSettingJourneys(leftRangeStart(gassinBlock, true, QStringLiteral("摇杆"), "11", "12"));
}
TEST(SGassinJourneys, StickSwitch)
{
    expectSettingJourneys(featureSwitch(gassinBlock, QStringLiteral("left stick Y inverted"), QStringLiteral("摇杆"),
                                        QStringLiteral("反转 Y 轴"), QStringLiteral(" L"),
                                        SpecialFeatureBits::invertLeftY));
}
TEST(SGassinJourneys, TriggerRange)
{
    expectSettingJourneys(leftRangeStart(gassinBlock, false, QStringLiteral("扳机"), "77", "80"), withTriggerRanges);
}
TEST(SGassinJourneys, TriggerSwap)
{
    expectSettingJourneys(featureSwitch(gassinBlock, QStringLiteral("triggers swapped"), QStringLiteral("扳机"),
                                        QStringLiteral("交换 L2 / R2 键"), {}, SpecialFeatureBits::swapTriggers));
}
TEST(SGassinJourneys, LightEffect) { expectSettingJourneys(lightEffectSetting(gassinHolds), withChase); }
TEST(SGassinJourneys, LightTabKeptAcrossMinimise)
{
    expectJourneys(openTabOf(lightEffectSetting(gassinHolds), withChase),
                   lightTabAcrossMinimiseRows(FunctionType::light, customLightTabStep()));
}
TEST(SGassinJourneys, LightColour) { expectSettingJourneys(chaseColourSetting(gassinHolds), withChase); }
TEST(SGassinJourneys, SolidColour) { expectSettingJourneys(solidColourSetting(gassinHolds), withChase); }
TEST(SGassinJourneys, HotwheelSpeed)
{
    expectSettingJourneys(hotwheelSpeedSetting(gassinHolds),
                          [](EmulatedGassin &g) { g.setLightMode(int(RGBType::hotwheel)); });
}
// The factory's record has the active flag and nothing mapped: nothing is
// chosen yet.
TEST(SGassinJourneys, Motion)
{
    expectSettingJourneys(motionMappingSetting(gassinHolds, QStringLiteral("unset")));
}
TEST(SGassinJourneys, MotionSensitivity)
{
    expectSettingJourneys(motionSliderSetting(gassinHolds, MotionSlider::sensitivity, 5));
}
TEST(SGassinJourneys, MotionDeadZone) { expectSettingJourneys(motionSliderSetting(gassinHolds, MotionSlider::deadZone, 40)); }
TEST(SGassinJourneys, MotionActivation) { expectSettingJourneys(motionActivationSetting(gassinHolds)); }
// The factory's motion key is the bit 0x4000; the emulated SGassin runs in
// Switch mode.
TEST(SGassinJourneys, MotionKey) { expectSettingJourneys(motionKeySetting(gassinHolds, 0x4000, GamepadMode::switchMode)); }

// A range waits for the user's pause: the language switched, Back, home or
// another tab at once sends it, never drops it.
TEST(SGassinJourneys, RangesWaitingForTheirPauseAreNeverDropped)
{
    const auto stick = leftRangeStart(gassinBlock, true, QStringLiteral("摇杆"), "11", "12");
    expectJourneys(openTabOf(stick), controllerWaitingRows(DeviceType::S_Gassin, stick));
    const auto trigger = leftRangeStart(gassinBlock, false, QStringLiteral("扳机"), "77", "80");
    expectJourneys(openTabOf(trigger, withTriggerRanges), controllerWaitingRows(DeviceType::S_Gassin, trigger));
}

// --- Writes that outlive the tab ----------------------------------------------

namespace {

// The mapping tab's A and X keys, each given a new job.
std::pair<ControllerSettingJourney, ControllerSettingJourney> mappingsOfAAndX()
{
    using K = SGassinKeyType;
    const auto &keys = SGassinFieldProfile::catalogue();
    return {keyMapping(gassinBlock, keys, GamepadMode::switchMode, QStringLiteral("映射"), int(K::Key_A),
                       int(K::Key_B), int(K::Key_Y)),
            keyMapping(gassinBlock, keys, GamepadMode::switchMode, QStringLiteral("映射"), int(K::Key_X),
                       int(K::Key_Y), int(K::Key_B))};
}

} // namespace

TEST(SGassinJourneys, KeyMappingOutlivesTheTab)
{
    const auto [a, x] = mappingsOfAAndX();
    expectJourneys(openTabOf(a), controllerOutlivingRows(DeviceType::S_Gassin, a, x));
}
// A changed with the answer late, X changed meanwhile, the carousel turned
// to a Lunden and back: both reach the S_Gassin, the Lunden receives
// nothing.
TEST(SGassinJourneys, QueuedKeyMappingStaysWithTheSGassin)
{
    const auto [a, x] = mappingsOfAAndX();
    expectJourneys(openTabOf(a), controllerQueuedBesideRows(DeviceType::S_Gassin, a, x, QStringLiteral("lunden")));
}
TEST(SGassinJourneys, StickSwitchAndRangeOutliveTheTab)
{
    const auto invert = featureSwitch(gassinBlock, QStringLiteral("left stick Y inverted"), QStringLiteral("摇杆"),
                                      QStringLiteral("反转 Y 轴"), QStringLiteral(" L"), SpecialFeatureBits::invertLeftY);
    expectJourneys(openTabOf(invert),
                   controllerOutlivingRows(DeviceType::S_Gassin, invert,
                                           leftRangeStart(gassinBlock, true, QStringLiteral("摇杆"), "11", "12")));
}
TEST(SGassinJourneys, TriggerSwapAndRangeOutliveTheTab)
{
    const auto swap = featureSwitch(gassinBlock, QStringLiteral("triggers swapped"), QStringLiteral("扳机"),
                                    QStringLiteral("交换 L2 / R2 键"), {}, SpecialFeatureBits::swapTriggers);
    expectJourneys(openTabOf(swap, withTriggerRanges),
                   controllerOutlivingRows(DeviceType::S_Gassin, swap,
                                           leftRangeStart(gassinBlock, false, QStringLiteral("扳机"), "77", "80")));
}
// The triggers swapped (a field the S_Gassin saves at once), answered only
// after the program gave up: what the controller holds is read and shown;
// L2's range changed afterwards.
TEST(SGassinJourneys, TriggerWritesAnsweredAfterTheirTimeOut)
{
    const auto swap = featureSwitch(gassinBlock, QStringLiteral("triggers swapped"), QStringLiteral("扳机"),
                                    QStringLiteral("交换 L2 / R2 键"), {}, SpecialFeatureBits::swapTriggers);
    expectJourneys(openTabOf(swap, withTriggerRanges),
                   controllerTimeOutRows(DeviceType::S_Gassin, swap,
                                         leftRangeStart(gassinBlock, false, QStringLiteral("扳机"), "77", "80")));
}
TEST(SGassinJourneys, VibrationOutlivesTheTab)
{
    expectJourneys(openVibration, controllerOutlivingRows(DeviceType::S_Gassin, levelSetting(leftMotor)));
}
TEST(SGassinJourneys, LightColourOutlivesTheTab)
{
    expectJourneys(openTabOf(chaseColourSetting(gassinHolds), withChase),
                   controllerOutlivingRows(DeviceType::S_Gassin, chaseColourSetting(gassinHolds)));
}
TEST(SGassinJourneys, MotionOutlivesTheTab)
{
    const ControllerSettingJourney mapping = motionMappingSetting(gassinHolds, QStringLiteral("unset"));
    expectJourneys(openTabOf(mapping),
                   controllerOutlivingRows(DeviceType::S_Gassin, mapping,
                                           motionSliderSetting(gassinHolds, MotionSlider::deadZone, 40)));
}

// Every page of the S_Gassin shown, relabelled, its tabs, reopened: nothing
// the controller holds is written (the choice of the platform whose
// configuration is read goes out, and writes nothing).
TEST(SGassinJourneys, ShowingThePagesWritesNothing)
{
    using F = FunctionType;
    expectJourneys([](Journey &j) { ASSERT_NE(j.plug(QStringLiteral("sgassin")), nullptr); },
                   controllerQuietPages<SGassinConfigVC, SGassinFunctionVC>(
                       {.kind = DeviceType::S_Gassin,
                        .tabs = {F::lundenMapping, F::lundenMacro, F::lundenJoy, F::lundenTrigger, F::lundenVibration,
                                 F::light, F::gyroscope},
                        .storeProfile = [] {
                            SGassinSlotModel office = SGassinSlotModel::defaultModel();
                            office.flag = recordTag;
                            office.fileName = ConfigFileName::fromText(QStringLiteral("Office"));
                            ASSERT_TRUE(SGassinCacheManager::shared().addOrUpdateConfig(office));
                        }}));
}

// The bootloader's and the receiver's cards offer their firmware page only.
TEST(SGassinJourneys, ShowingTheFirmwareCardsWritesNothing)
{
    expectQuietFirmwareCards({
        {"sgassin-boot", DeviceType::S_GassinBoot},
        {"sgassin-receiver-update", DeviceType::S_GassinReceiver},
    });
}

// The first slot "Shooter" changed on the controller (each kind of setting
// its tabs change), back on the profiles, then the stored "Office" loaded
// into that slot: "Shooter" is filed as the controller held it.
TEST(SGassinJourneys, LoadingAStoredProfileFilesWhatTheSlotHeld)
{
    using K = SGassinKeyType;
    const ControllerFiledJourney filing{.emulator = QStringLiteral("sgassin"), .kind = DeviceType::S_Gassin,
                                        .profile = QStringLiteral("Shooter")};
    expectJourneys(controllerFiledStart<SGassinConfigVC>(filing, &SGassinCacheManager::shared()),
                   controllerFiledRows<SGassinConfigVC>(
                       filing, {levelSetting(leftMotor),
                                keyMapping(gassinBlock, SGassinFieldProfile::catalogue(), GamepadMode::switchMode,
                                           QStringLiteral("映射"), int(K::Key_A), int(K::Key_B), int(K::Key_Y)),
                                leftRangeStart(gassinBlock, true, QStringLiteral("摇杆"), "11", "12"),
                                featureSwitch(gassinBlock, QStringLiteral("triggers swapped"), QStringLiteral("扳机"),
                                              QStringLiteral("交换 L2 / R2 键"), {}, SpecialFeatureBits::swapTriggers),
                                motionSliderSetting(gassinHolds, MotionSlider::sensitivity, 5)}));
}
// The slot's chase colour (the controller runs the chase: the light mode
// is the controller's, not a profile's): the filed profile keeps it.
TEST(SGassinJourneys, LoadingAStoredProfileFilesTheSlotsChaseColour)
{
    const ControllerFiledJourney filing{
        .emulator = QStringLiteral("sgassin"),
        .kind = DeviceType::S_Gassin,
        .profile = QStringLiteral("Shooter"),
        .prepare = [](Journey &j) { j.deviceAs<EmulatedGassin>()->setLightMode(int(RGBType::dynamic)); },
    };
    expectJourneys(controllerFiledStart<SGassinConfigVC>(filing, &SGassinCacheManager::shared()),
                   controllerFiledRows<SGassinConfigVC>(filing, {chaseColourSetting(gassinHolds)}));
}
// A macro bound to a key of the slot: the filed profile keeps the binding
// and the macro's steps.
TEST(SGassinJourneys, LoadingAStoredProfileFilesTheSlotsMacros)
{
    ControllerFiledJourney filing{.emulator = QStringLiteral("sgassin"), .kind = DeviceType::S_Gassin,
                                  .profile = QStringLiteral("Shooter")};
    filing.prepare = [](Journey &) { keepJumpInCache(gassinMacros); };
    QList<JourneyRow> rows = controllerFiledRows<SGassinConfigVC>(filing, {jumpBoundToA(gassinMacros)});
    // The filed profile itself carries the macro's steps, whatever the
    // controller's macro region holds later.
    const JourneyView filedSteps{
        .name = QStringLiteral("Jump's steps in the filed Shooter"),
        .stored = [](Journey &) -> JourneyValue {
            for (const SGassinSlotModel &p : SGassinCacheManager::shared().keyboardMappingInfos()) {
                if (p.fileName.text() != QStringLiteral("Shooter"))
                    continue;
                for (const QJsonValue &v : p.macros)
                    if (const auto m = ControllerMacroDataModel::fromJson(v);
                        m && m->model.nameText() == QStringLiteral("Jump"))
                        return m->lundenDatas == jumpSteps() ? QStringLiteral("Jump's") : QStringLiteral("other steps");
                return QStringLiteral("none");
            }
            return std::nullopt;
        },
    };
    const ControllerSettingJourney jump = jumpBoundToA(gassinMacros);
    rows.append({QStringLiteral("Jump bound to A, then another profile loaded: the filed profile keeps Jump's steps"),
                 {filedSteps}, {
        {.what = "the first slot's macro tab, Jump bound to A", .act = [jump](Journey &j) {
             jump.reopen(j);
             j.idle();
             jump.change(j);
         }},
        {.what = "back to the profiles, Office loaded into the slot",
         .act = [](Journey &j) { loadJourneyStoredIntoFirstSlot<SGassinConfigVC>(j, controllerFiledOffice()); },
         .holds = QStringLiteral("Jump's")},
    }});
    expectJourneys(controllerFiledStart<SGassinConfigVC>(filing, &SGassinCacheManager::shared()), rows);
}

// The triggers swapped on the function page, the answer late; back on the
// profile list Office (stored with the triggers swapped) loaded into the
// first slot, the load waiting behind the swap; home, the carousel turned
// to a Lunden and back: the load reaches the S_Gassin, the Lunden receives
// nothing.
TEST(SGassinJourneys, AQueuedLoadStaysWithTheSGassin)
{
    const auto swap = featureSwitch(gassinBlock, QStringLiteral("triggers swapped"), QStringLiteral("扳机"),
                                    QStringLiteral("交换 L2 / R2 键"), {}, SpecialFeatureBits::swapTriggers);
    const JourneyStart start = [](Journey &j) {
        startWithStored(j);
        // Office keeps the triggers swapped, as the user is to swap them.
        std::optional<SGassinSlotModel> office = storedOffice();
        ASSERT_TRUE(office);
        office->specialFeature.flag = recordTag;
        office->specialFeature.feature |= SpecialFeatureBits::swapTriggers;
        SGassinCacheManager::shared().addOrUpdateConfig(*office);
        j.pageAs<SGassinConfigVC>()->refreshStoredList();
        openFirstSlotOn<SGassinConfigVC>(QStringLiteral("扳机"))(j);
    };
    expectJourneys(start, queuedLoadRows<SGassinConfigVC>(
                              DeviceType::S_Gassin, outlivingSetting(swap), QStringLiteral("扳机"),
                              [](Journey &j) -> JourneyValue {
                                  const auto model = SGassinModel::fromBytes(j.deviceAs<EmulatedGassin>()->block());
                                  const auto slot = model ? model->slotModel(0) : std::nullopt;
                                  return slot ? std::optional(slot->fileName.text()) : std::nullopt;
                              },
                              QStringLiteral("lunden")));
}

// Office loaded into the first slot while the controller answers late or
// refuses late, the profile page left at once: the load is the
// controller's and runs to its end (or its refusal is told on the page
// shown).
TEST(SGassinJourneys, ALoadOutlivesTheProfilePage)
{
    expectJourneys(startWithStored,
                   loadOutlivingRows<SGassinConfigVC>(DeviceType::S_Gassin, [](Journey &j) -> JourneyValue {
                       const auto model = SGassinModel::fromBytes(j.deviceAs<EmulatedGassin>()->block());
                       const auto slot = model ? model->slotModel(0) : std::nullopt;
                       if (!slot)
                           return std::nullopt;
                       return slot->fileName.text();
                   }));
}
