// The Corvat's journeys: the profile list opened from the home card, the
// first profile's function page, its settings changed through the tabs' own
// widgets, with the emulated controller refusing or unplugged between the
// steps.

#include "support/ControllerFiledProfileJourneys.h"
#include "support/ControllerLightMotionJourneys.h"
#include "support/ControllerMacroJourneys.h"
#include "models/corvat/CorvatFunctionVC.h"
#include "support/ControllerQuietPages.h"
#include "support/FiledProfileJourneys.h"
#include "support/StoredProfileJourneys.h"
#include "models/corvat/tests/CorvatHurriedSteps.h"

#include "app/HidHubPort.h"
#include "device/GamepadDevice.h"
#include "device/GamepadManager.h"
#include "device/HIDManager.h"
#include "gamepad/SlotFieldWriter.h"
#include "gamepad/views/CustomImageView.h"
#include "device/RecordMacroFunRecord.h"
#include "kit/RangeSlider.h"
#include "models/corvat/CorvatCacheManager.h"
#include "models/corvat/CorvatConfigVC.h"
#include "models/corvat/CorvatModel.h"
#include "models/corvat/CorvatProfile.h"
#include "models/corvat/emulator/EmulatedCorvat.h"

namespace {

// What the controller runs with: the pieces written (a save makes them its
// block).
std::optional<CorvatModel> running(Journey &j)
{
    const auto model = CorvatModel::fromBytes(j.deviceAs<EmulatedCorvat>()->staged());
    if (!model || model->mapKey.isEmpty())
        return std::nullopt;
    return *model;
}

// The first slot, "Shooter", opened from the profile list.
void openShooter(Journey &j)
{
    j.click(QStringLiteral("Shooter"));
    j.idle();
}

void openTab(Journey &j, const QString &tab, const QString &profile = QStringLiteral("Shooter"))
{
    j.click(profile);
    j.idle();
    j.click(tab);
    j.idle();
}

JourneyStart startOn(const QString &tab, const QString &profile = QStringLiteral("Shooter"))
{
    return [tab, profile](Journey &j) {
        j.plug(QStringLiteral("corvat"));
        ASSERT_TRUE(j.openCard(DeviceType::Corvat));
        j.idle();
        openTab(j, tab, profile);
    };
}

// --- Vibration ---------------------------------------------------------------

const ControllerLevelJourney leftMotor{
    .setting = QStringLiteral("left motor"),
    .tab = QStringLiteral("振动"),
    .control = QStringLiteral("左马达"),
    .profile = QStringLiteral("Shooter"),
    .device = [](Journey &j) -> JourneyValue {
        const auto model = running(j);
        if (!model || model->rumble.isEmpty())
            return unreadableBlock;
        return QString::number(ControllerFieldValues::rumbleLevel(model->rumble[0].zoomOut[0]));
    },
    .start = QStringLiteral("5"),
    .stepped = QStringLiteral("4"),
};

const JourneyStart openVibration = [](Journey &j) {
    j.plug(QStringLiteral("corvat"));
    ASSERT_TRUE(j.openCard(DeviceType::Corvat));
    j.idle();
    openControllerTab(j, leftMotor);
};

// --- Mapping: what key A sends -----------------------------------------------

// The picture a key shows for `function` on the mapping tab.
QString pictureOf(quint32 function)
{
    const ControllerKeyCatalogue &keys = *CorvatProfile::fields().keys;
    const GamepadMode platform = GamepadManager::shared().currentPlatform;
    const auto key = keys.keyProducing(KeyMap(qint64(function)), platform);
    if (!key)
        return QStringLiteral("0x%1").arg(function, 0, 16);
    return keys.keyConfig(*key, platform).imageName.remove(QStringLiteral("Normal"));
}

const JourneyView keyA{
    .name = QStringLiteral("key A"),
    .page = [](Journey &j) -> JourneyValue {
        if (auto *image = qobject_cast<KeyImageView *>(j.find(QStringLiteral("mouseKeyView_Key_A"))))
            return image->baseImageName;
        return std::nullopt;
    },
    .device = [](Journey &j) -> JourneyValue {
        const auto model = running(j);
        return model ? pictureOf(model->mapKey[0].key[0]) : unreadableBlock;
    },
};

const auto mapAto = [](const char *key) {
    return [key](Journey &j) {
        j.click(QStringLiteral("mouseKeyView_Key_A"));
        j.click(QStringLiteral("chooseKey_") + QLatin1String(key));
    };
};

const ControllerSettingJourney mapping{
    .setting = QStringLiteral("key A"),
    .tab = QStringLiteral("映射"),
    .view = keyA,
    .start = QStringLiteral("mapping_A_"),
    .changed = QStringLiteral("mapping_B_"),
    .change = mapAto("Key_B"),
    .changeOther = mapAto("Key_X"),
    .undo = mapAto("Key_A"),
    .reopen = openShooter,
};

// --- Stick and trigger ranges: the left start knob stepped --------------------

JourneyView rangeView(const QString &control, bool stick)
{
    return {
        .name = control,
        .page = [control, stick](Journey &j) -> JourneyValue {
            auto *slider = j.findAs<RangeSlider>(control);
            if (!slider)
                return std::nullopt;
            const SelectionRange r = slider->selection();
            const auto byte = stick ? ControllerFieldValues::stickByte : ControllerFieldValues::triggerByte;
            return QStringLiteral("%1-%2").arg(byte(r.start)).arg(byte(r.end));
        },
        .device = [stick](Journey &j) -> JourneyValue {
            const auto model = running(j);
            if (!model)
                return unreadableBlock;
            const auto &range = stick ? model->joystick[0].range[0] : model->trigger[0].range[0];
            return QStringLiteral("%1-%2").arg(range.startValue).arg(range.endValue);
        },
    };
}

ControllerSettingJourney rangeJourney(const QString &tab, const QString &control, bool stick, QString start,
                                      QString changed)
{
    const auto press = [control](Qt::Key key) { return [control, key](Journey &j) { j.pressOn(control, key); }; };
    return {
        .setting = control,
        .tab = tab,
        .view = rangeView(control, stick),
        .start = std::move(start),
        .changed = std::move(changed),
        .change = press(Qt::Key_Right),
        .changeOther = press(Qt::Key_Right),
        .undo = press(Qt::Key_Left),
        .reopen = [tab](Journey &j) { openTab(j, tab); },
    };
}

const ControllerSettingJourney leftStick =
    rangeJourney(QStringLiteral("摇杆"), QStringLiteral("左摇杆"), true, QStringLiteral("11-128"), QStringLiteral("12-128"));
const ControllerSettingJourney leftTrigger =
    rangeJourney(QStringLiteral("扳机"), QStringLiteral("左扳机"), false, QStringLiteral("0-255"), QStringLiteral("3-255"));

// --- Lighting and motion ------------------------------------------------------

const ControllerLightMotionSource corvatHolds{
    .profile = QStringLiteral("Shooter"),
    .lightMode = [](Journey &j) -> std::optional<int> { return j.deviceAs<EmulatedCorvat>()->lightMode(); },
    .themes = [](Journey &j) -> std::optional<CorvatLightView::Themes> {
        const auto model = running(j);
        const auto slot = model ? slotNamed(*model, QStringLiteral("Shooter")) : std::nullopt;
        if (!slot || *slot >= model->dynamic.size())
            return std::nullopt;
        return CorvatLightView::Themes{model->dynamic[*slot], model->hotwheel[*slot], model->single[*slot]};
    },
    .motion = [](Journey &j) -> std::optional<SixAxisParamsRecord> {
        const auto model = running(j);
        if (!model || model->sixaxis.isEmpty())
            return std::nullopt;
        return model->sixaxis[0];
    },
};

// The motion tab with the right stick chosen: the controller leaves the
// factory with motion off, its tuning hidden.
const JourneyStart onTheRightStick = [](Journey &j) {
    startOn(QStringLiteral("体感"))(j);
    chooseFromList(QStringLiteral("映射"), QStringLiteral("右摇杆"))(j);
    j.idle();
};

// --- Macros: bound to A, renamed, unbound, deleted --------------------------------

// Shooter is the first slot: its bind table opens the macro region. The
// emulated Corvat runs in X-input.
const ControllerMacroJourney corvatMacros{
    .emulator = QStringLiteral("corvat"),
    .kind = DeviceType::Corvat,
    .profile = QStringLiteral("Shooter"),
    .cache = &ControllerMacroCacheManager::shared(),
    .keys = CorvatProfile::fields().keys,
    .held = [](Journey &j) { return j.deviceAs<EmulatedCorvat>()->block(); },
    .tableOffset = 500,
    .mode = GamepadMode::xinputMode,
    .steps = [](Journey &j, quint16 region) { return j.deviceAs<EmulatedCorvat>()->macroRegion(0, region / 0x1000); },
};

// --- A stored profile edited off the controller, then loaded ------------------

// Stores "Office" with the motors of the controller's first slot (or both
// at `motorLevel`).
void storeOffice(Journey &j, std::optional<int> motorLevel = std::nullopt)
{
    const auto model = running(j);
    ASSERT_TRUE(model.has_value());
    CorvatSlotModel office = CorvatSlotModel::defaultModel();
    office.flag = recordTag;
    office.fileName = ConfigFileName::fromText(QStringLiteral("Office"));
    office.rumble = model->rumble[0];
    if (motorLevel)
        office.rumble.zoomOut = {ControllerFieldValues::rumbleZoom(*motorLevel),
                                 ControllerFieldValues::rumbleZoom(*motorLevel)};
    ASSERT_TRUE(CorvatCacheManager::shared().addOrUpdateConfig(office));
}

const StoredProfileJourney<CorvatConfigVC> stored{
    .emulator = QStringLiteral("corvat"),
    .kind = DeviceType::Corvat,
    .motor = leftMotor,
    .storeOffice = [](Journey &j) { storeOffice(j); },
    .storedOfficeLevel = []() -> JourneyValue {
        for (const CorvatSlotModel &p : CorvatCacheManager::shared().keyboardMappingInfos())
            if (p.fileName.text() == QStringLiteral("Office"))
                return QString::number(ControllerFieldValues::rumbleLevel(p.rumble.zoomOut[0]));
        return std::nullopt;
    },
};

} // namespace

TEST(CorvatJourneys, Vibration) { expectJourneys(openVibration, controllerLevelRows(leftMotor)); }
TEST(CorvatJourneys, Mapping) { expectJourneys(startOn(QStringLiteral("映射")), controllerSettingRows(mapping)); }
TEST(CorvatJourneys, StickRange) { expectJourneys(startOn(QStringLiteral("摇杆")), controllerSettingRows(leftStick)); }
TEST(CorvatJourneys, TriggerRange)
{
    expectJourneys(startOn(QStringLiteral("扳机")), controllerSettingRows(leftTrigger));
}
// A range waits for the user's pause: the language switched, Back, home or
// another tab at once sends it, never drops it.
TEST(CorvatJourneys, RangesWaitingForTheirPauseAreNeverDropped)
{
    expectJourneys(startOn(QStringLiteral("摇杆")), controllerWaitingRows(DeviceType::Corvat, leftStick));
    expectJourneys(startOn(QStringLiteral("扳机")), controllerWaitingRows(DeviceType::Corvat, leftTrigger));
}
TEST(CorvatJourneys, LightEffectChosenWhileItsReadIsOut)
{
    expectJourneys(startOn(QStringLiteral("灯光")), controllerReadThenEditRows(lightEffectSetting(corvatHolds), 0x41, 1900));
}
TEST(CorvatJourneys, LightEffect) { expectJourneys(startOn(QStringLiteral("灯光")), controllerSettingRows(lightEffectSetting(corvatHolds))); }
TEST(CorvatJourneys, LightTabKeptAcrossMinimise)
{
    expectJourneys(startOn(QStringLiteral("灯光")), lightTabAcrossMinimiseRows(FunctionType::light, customLightTabStep()));
}
TEST(CorvatJourneys, LightColour) { expectJourneys(startOn(QStringLiteral("灯光")), controllerSettingRows(chaseColourSetting(corvatHolds))); }
TEST(CorvatJourneys, SolidColour)
{
    const ControllerSettingJourney solid = solidColourSetting(corvatHolds);
    const JourneyStart onTheFirstSegment = [solid](Journey &j) {
        j.plug(QStringLiteral("corvat"));
        ASSERT_TRUE(j.openCard(DeviceType::Corvat));
        j.idle();
        solid.reopen(j);
    };
    expectJourneys(onTheFirstSegment, controllerSettingRows(solid));
}
// The controller runs the hot wheel, as one set up earlier does.
TEST(CorvatJourneys, HotwheelSpeed)
{
    const ControllerSettingJourney speed = hotwheelSpeedSetting(corvatHolds);
    const JourneyStart onTheHotwheel = [speed](Journey &j) {
        qobject_cast<EmulatedCorvat *>(j.plug(QStringLiteral("corvat")))->setLightMode(int(RGBType::hotwheel));
        ASSERT_TRUE(j.openCard(DeviceType::Corvat));
        j.idle();
        speed.reopen(j);
    };
    expectJourneys(onTheHotwheel, controllerSettingRows(speed));
}
TEST(CorvatJourneys, Macros) { expectJourneys(openMacroTab(corvatMacros), controllerMacroRows(corvatMacros)); }
TEST(CorvatJourneys, Motion)
{
    expectJourneys(startOn(QStringLiteral("体感")),
                   controllerSettingRows(motionMappingSetting(corvatHolds, QStringLiteral("0"))));
}
// A record that names the left stick under a flag that is not the active
// one (a controller set up elsewhere) is off: the tab says so, and the
// rows start from it.
TEST(CorvatJourneys, MotionNamingAStickUnderAnInactiveFlagIsOff)
{
    const JourneyStart start = [](Journey &j) {
        auto *corvat = qobject_cast<EmulatedCorvat *>(j.plug(QStringLiteral("corvat")));
        ASSERT_NE(corvat, nullptr);
        auto model = CorvatModel::fromBytes(corvat->block());
        ASSERT_TRUE(model && !model->sixaxis.isEmpty());
        ASSERT_NE(model->sixaxis[0].flag, CorvatGyroscopeTab::activeFlag);
        model->sixaxis[0].mappingType = 2;
        const auto bytes = model->toBytes();
        ASSERT_TRUE(bytes);
        corvat->setBlock(*bytes);
        ASSERT_TRUE(j.openCard(DeviceType::Corvat));
        j.idle();
        openTab(j, QStringLiteral("体感"), QStringLiteral("Shooter"));
    };
    expectJourneys(start, controllerSettingRows(motionMappingSetting(corvatHolds, QStringLiteral("0"))));
}
TEST(CorvatJourneys, MotionSensitivity)
{
    expectJourneys(onTheRightStick, controllerSettingRows(motionSliderSetting(corvatHolds, MotionSlider::sensitivity, 5)));
}
TEST(CorvatJourneys, MotionDeadZone)
{
    expectJourneys(onTheRightStick, controllerSettingRows(motionSliderSetting(corvatHolds, MotionSlider::deadZone, 40)));
}
TEST(CorvatJourneys, MotionActivation)
{
    expectJourneys(onTheRightStick, controllerSettingRows(motionActivationSetting(corvatHolds)));
}
// The factory's motion key is the bit 0x4000; the emulated Corvat runs in
// X-input.
TEST(CorvatJourneys, MotionKey)
{
    expectJourneys(onTheRightStick,
                   controllerSettingRows(motionKeySetting(corvatHolds, 0x4000, GamepadMode::xinputMode)));
}
TEST(CorvatJourneys, StoredProfileLoadedWithAChangeMadeOffTheController)
{
    expectJourneys(storedProfileStart(stored), storedProfileRows(stored));
}

// --- Writes that outlive the tab ----------------------------------------------

TEST(CorvatJourneys, MappingOutlivesTheTab)
{
    expectJourneys(startOn(QStringLiteral("映射")), controllerOutlivingRows(DeviceType::Corvat, mapping));
}
TEST(CorvatJourneys, StickRangeOutlivesTheTab)
{
    expectJourneys(startOn(QStringLiteral("摇杆")), controllerOutlivingRows(DeviceType::Corvat, leftStick));
}
// The left stick's range stepped with the answer late, L2's range stepped
// on the trigger tab meanwhile, the carousel turned to a PlinketPro and
// back: both reach the Corvat, the PlinketPro receives nothing.
TEST(CorvatJourneys, QueuedRangeWritesStayWithTheCorvat)
{
    ControllerSettingJourney trigger = leftTrigger;
    trigger.change = [](Journey &j) {
        j.click(QStringLiteral("扳机"));
        j.pressOn(QStringLiteral("左扳机"), Qt::Key_Right);
    };
    expectJourneys(startOn(QStringLiteral("摇杆")),
                   controllerQueuedBesideRows(DeviceType::Corvat, leftStick, trigger, QStringLiteral("plinketpro")));
}
// The left stick's range answered only after the program gave up: what
// the Corvat holds is read and shown; L2's range changed afterwards.
TEST(CorvatJourneys, RangeWritesAnsweredAfterTheirTimeOut)
{
    ControllerSettingJourney trigger = leftTrigger;
    trigger.change = [](Journey &j) {
        j.click(QStringLiteral("扳机"));
        j.pressOn(QStringLiteral("左扳机"), Qt::Key_Right);
    };
    expectJourneys(startOn(QStringLiteral("摇杆")), controllerTimeOutRows(DeviceType::Corvat, leftStick, trigger));
}
// The light effect's write answered only after the program gave up: the
// light the Corvat holds is read and shown (the mode query, then the
// theme); the chase colour changed afterwards; the tab left and reopened.
TEST(CorvatJourneys, LightWritesAnsweredAfterTheirTimeOut)
{
    // (The effect is read back with the light mode query.)
    expectJourneys(startOn(QStringLiteral("灯光")),
                   controllerTimeOutRows(DeviceType::Corvat, lightEffectSetting(corvatHolds),
                                         chaseColourSetting(corvatHolds), true, 0x41));
}
// The motion sensitivity's write answered only after the program gave up:
// the motion record the Corvat holds is read and shown; the dead zone
// stepped afterwards; the tab left and reopened.
TEST(CorvatJourneys, MotionWritesAnsweredAfterTheirTimeOut)
{
    expectJourneys(onTheRightStick,
                   controllerTimeOutRows(DeviceType::Corvat, motionSliderSetting(corvatHolds, MotionSlider::sensitivity, 5),
                                         motionSliderSetting(corvatHolds, MotionSlider::deadZone, 40)));
}
TEST(CorvatJourneys, VibrationOutlivesTheTab)
{
    expectJourneys(openVibration, controllerOutlivingRows(DeviceType::Corvat, levelSetting(leftMotor)));
}
// A second Corvat, or an S_Gassin (whose answers are of the same kinds),
// written while the first Corvat's answer is late: each write ends on its
// own controller.
TEST(CorvatJourneys, VibrationBesideAnotherController)
{
    QList<JourneyRow> rows = controllerOutlivingRows(
        DeviceType::Corvat, levelSetting(leftMotor), std::nullopt, {}, 600,
        {{.emulator = QStringLiteral("corvat"), .kind = DeviceType::Corvat},
         {.emulator = QStringLiteral("sgassin"), .kind = DeviceType::S_Gassin}});
    rows.removeIf([](const JourneyRow &r) { return !r.name.contains(QStringLiteral(" beside)")); });
    expectJourneys(openVibration, rows);
}
TEST(CorvatJourneys, LightColourOutlivesTheTab)
{
    expectJourneys(startOn(QStringLiteral("灯光")),
                   controllerOutlivingRows(DeviceType::Corvat, chaseColourSetting(corvatHolds)));
}
TEST(CorvatJourneys, LightEffectOutlivesTheTab)
{
    expectJourneys(startOn(QStringLiteral("灯光")), lightEffectOutlivingRows(DeviceType::Corvat, corvatHolds));
}
// The motion activation changed with its answer late, the dead zone
// stepped while that write is out (it waits for it, on the same tab), the
// carousel turned to a Lunden and back: both reach the Corvat, the Lunden
// receives nothing. (A guard: leaving the tab puts the waiting change in
// line as it is left.)
TEST(CorvatJourneys, QueuedMotionWritesStayWithTheCorvat)
{
    expectJourneys(onTheRightStick,
                   controllerQueuedBesideRows(DeviceType::Corvat, motionActivationSetting(corvatHolds),
                                              motionSliderSetting(corvatHolds, MotionSlider::deadZone, 40),
                                              QStringLiteral("lunden")));
}
TEST(CorvatJourneys, MotionActivationAndDeadZoneOutliveTheTab)
{
    expectJourneys(onTheRightStick,
                   controllerOutlivingRows(DeviceType::Corvat, motionActivationSetting(corvatHolds),
                                           motionSliderSetting(corvatHolds, MotionSlider::deadZone, 40)));
}

namespace {

// The profile page shown, "Office" stored beside the controller's slots.
void corvatProfilesWithOffice(Journey &j)
{
    j.plug(QStringLiteral("corvat"));
    ASSERT_TRUE(j.openCard(DeviceType::Corvat));
    j.idle();
    auto *profiles = j.pageAs<CorvatConfigVC>();
    ASSERT_NE(profiles, nullptr);
    stored.storeOffice(j);
    profiles->refreshStoredList();
}

} // namespace

// The first slot "Shooter" changed on the controller (each kind of setting
// its tabs change), back on the profiles, then the stored "Office" loaded
// into that slot: "Shooter" is filed as the controller held it.
TEST(CorvatJourneys, LoadingAStoredProfileFilesWhatTheSlotHeld)
{
    const auto filedOf = [](std::function<QString(const CorvatSlotModel &)> part) {
        return [part](Journey &) -> JourneyValue {
            for (const CorvatSlotModel &p : CorvatCacheManager::shared().keyboardMappingInfos())
                if (p.fileName.text() == QStringLiteral("Shooter"))
                    return part(p);
            return std::nullopt;
        };
    };
    const QStringList tabs{leftMotor.tab, mapping.tab, leftStick.tab, leftTrigger.tab};
    const QList<FiledProfileSetting> settings{
        {.name = leftMotor.setting, .tab = 0,
         .change = [](Journey &j) { j.pressOn(leftMotor.control, leftMotor.key); },
         .changed = leftMotor.stepped,
         .filed = filedOf([](const CorvatSlotModel &p) {
             return QString::number(ControllerFieldValues::rumbleLevel(p.rumble.zoomOut[0]));
         })},
        {.name = mapping.setting, .tab = 1, .change = mapping.change, .changed = mapping.changed,
         .filed = filedOf([](const CorvatSlotModel &p) { return pictureOf(p.mapKey.key[0]); })},
        {.name = leftStick.setting, .tab = 2, .change = leftStick.change, .changed = leftStick.changed,
         .filed = filedOf([](const CorvatSlotModel &p) {
             return QStringLiteral("%1-%2").arg(p.joystick.range[0].startValue).arg(p.joystick.range[0].endValue);
         })},
        {.name = leftTrigger.setting, .tab = 3, .change = leftTrigger.change, .changed = leftTrigger.changed,
         .filed = filedOf([](const CorvatSlotModel &p) {
             return QStringLiteral("%1-%2").arg(p.trigger.range[0].startValue).arg(p.trigger.range[0].endValue);
         })},
    };
    const FiledProfileJourney filing{
        .openOwn = [tabs](Journey &j, const FiledProfileSetting &s) { openTab(j, tabs.at(s.tab)); },
        .applyStored =
            [](Journey &j) {
                j.back();
                j.idle();
                loadOfficeIntoFirstSlot<CorvatConfigVC>(j);
            },
    };
    expectJourneys(corvatProfilesWithOffice, filedProfileRows(filing, settings));
}

// The motion mapping (whose write reaches the slot's record only once
// answered) and a macro bound to A, changed on the first slot "Shooter"
// (answered on time and late), then a stored profile loaded into that
// slot: "Shooter" is filed as the controller held it.
TEST(CorvatJourneys, LoadingAStoredProfileFilesTheMotionAndMacrosTheSlotHeld)
{
    ControllerFiledJourney filing{.emulator = QStringLiteral("corvat"), .kind = DeviceType::Corvat,
                                  .profile = QStringLiteral("Shooter")};
    filing.prepare = [](Journey &) { keepJumpInCache(corvatMacros); };
    expectJourneys(controllerFiledStart<CorvatConfigVC>(filing, &CorvatCacheManager::shared()),
                   controllerFiledRows<CorvatConfigVC>(
                       filing, {motionMappingSetting(corvatHolds, QStringLiteral("0")), jumpBoundToA(corvatMacros)}));
}

// The left motor stepped on the function page, its answer late; back on
// the profile list Office (stored with that motor level) loaded into the
// first slot, the block write waiting behind the motor's; home, the
// carousel turned to a PlinketPro and back: the block reaches the Corvat,
// the PlinketPro receives nothing.
TEST(CorvatJourneys, AQueuedSlotBlockStaysWithTheCorvat)
{
    const JourneyStart start = [](Journey &j) {
        j.plug(QStringLiteral("corvat"));
        ASSERT_TRUE(j.openCard(DeviceType::Corvat));
        j.idle();
        auto *profiles = j.pageAs<CorvatConfigVC>();
        ASSERT_NE(profiles, nullptr);
        // Office keeps the motor level the user steps to.
        storeOffice(j, 4);
        profiles->refreshStoredList();
        openFirstSlotOn<CorvatConfigVC>(leftMotor.tab)(j);
    };
    const OutlivingSetting motor{.view = controllerLevelView(leftMotor),
                                 .start = leftMotor.start,
                                 .changed = leftMotor.stepped,
                                 .change = [](Journey &j) { j.pressOn(leftMotor.control, Qt::Key_Left); },
                                 .writeKind = 1};
    expectJourneys(start, queuedLoadRows<CorvatConfigVC>(DeviceType::Corvat, motor, leftMotor.tab,
                                                          [](Journey &j) -> JourneyValue {
                                                              const auto model = running(j);
                                                              if (!model || model->fileName.isEmpty())
                                                                  return unreadableBlock;
                                                              return model->fileName.first().text();
                                                          },
                                                          QStringLiteral("plinketpro")));
}

// Office loaded into the first slot while the controller answers late or
// refuses late, the profile page left at once: the load is the
// controller's and runs to its end (or its refusal is told on the page
// shown).
TEST(CorvatJourneys, ALoadOutlivesTheProfilePage)
{
    expectJourneys(corvatProfilesWithOffice,
                   loadOutlivingRows<CorvatConfigVC>(DeviceType::Corvat, [](Journey &j) -> JourneyValue {
                       const auto model = running(j);
                       if (!model || model->fileName.isEmpty())
                           return std::nullopt;
                       return model->fileName.first().text();
                   }));
}

// Every page of the Corvat shown, relabelled, its tabs, reopened: nothing
// the controller holds is written (the data-updated notice goes out, and
// writes nothing).
TEST(CorvatJourneys, ShowingThePagesWritesNothing)
{
    using F = FunctionType;
    expectJourneys([](Journey &j) { ASSERT_NE(j.plug(QStringLiteral("corvat")), nullptr); },
                   controllerQuietPages<CorvatConfigVC, CorvatFunctionVC>(
                       {.kind = DeviceType::Corvat,
                        .tabs = {F::lundenMapping, F::lundenMacro, F::lundenJoy, F::lundenTrigger, F::lundenVibration,
                                 F::light, F::gyroscope},
                        .storeProfile = [] {
                            CorvatSlotModel office = CorvatSlotModel::defaultModel();
                            office.flag = recordTag;
                            office.fileName = ConfigFileName::fromText(QStringLiteral("Office"));
                            ASSERT_TRUE(CorvatCacheManager::shared().addOrUpdateConfig(office));
                        }}));
}

// The bootloader's and the receiver's cards offer their firmware page only.
TEST(CorvatJourneys, ShowingTheFirmwareCardsWritesNothing)
{
    expectQuietFirmwareCards({
        {"corvat-boot", DeviceType::CorvatBoot},
        {"corvat-receiver-update", DeviceType::CorvatReceiver},
    });
}

namespace {

// The chase background colour of `slot` on Corvat `device`, and on the
// lighting tab when `shown`.
JourneyView chaseColourOf(const QString &name, int device, const QString &slot, bool shown)
{
    return {
        .name = name,
        .page = [shown](Journey &j) -> JourneyValue {
            const QList<CircleRingView *> rings = j.all<CircleRingView>();
            if (!shown || rings.isEmpty())
                return std::nullopt;
            return hueOf(rings.first()->ringColor());
        },
        .device = [device, slot](Journey &j) -> JourneyValue {
            auto *c = j.deviceAs<EmulatedCorvat>(device);
            if (!c || !c->isPlugged())
                return std::nullopt;
            const auto model = CorvatModel::fromBytes(c->staged());
            const auto at = model ? slotNamed(*model, slot) : std::nullopt;
            if (!at)
                return unreadableBlock;
            return hueOf(colourOfWord(model->dynamic[*at].bgColor));
        },
    };
}

// Two Corvats; the second's Shooter runs a blue chase background (240).
// The first's Shooter lighting tab shown.
const JourneyStart twoCorvatsOnTheFirstsLight = [](Journey &j) {
    ASSERT_NE(j.plug(QStringLiteral("corvat")), nullptr);
    auto *second = qobject_cast<EmulatedCorvat *>(j.plug(QStringLiteral("corvat")));
    ASSERT_NE(second, nullptr);
    auto model = CorvatModel::fromBytes(second->block());
    ASSERT_TRUE(model.has_value());
    model->dynamic[0].bgColor = 0xFF0000FF;
    const auto bytes = model->toBytes();
    ASSERT_TRUE(bytes.has_value());
    second->setBlock(*bytes);
    second->clearRequests();
    ASSERT_TRUE(j.openCard(DeviceType::Corvat));
    j.idle();
    openTab(j, QStringLiteral("灯光"));
};

// Runs the clock until the first Corvat's request of `kind` has met the
// fault set on it (at most 3 s); the time it did.
qint64 untilFaultMet(Journey &j, quint32 kind)
{
    const EmulatedDevice *first = j.device(0);
    const int left = first->requestFaultsLeft(kind);
    for (qint64 waited = 0; first->requestFaultsLeft(kind) == left && waited < 3000; waited += 50)
        j.shell().settle(50);
    return j.scheduler().now();
}

} // namespace

// The first Corvat's chase colour refused late, the second's lighting tab
// shown before the refusal: the second's page, its row and the controller
// stay as they were (the first's colour put back lands in no other
// controller's record). Then the first's Shooter reopened shows what the
// first holds.
TEST(CorvatJourneys, ALateLightRefusalLeavesTheSecondCorvatAlone)
{
    const QList<JourneyView> views{
        chaseColourOf(QStringLiteral("the second's chase colour"), 1, QStringLiteral("Shooter"), true),
        chaseColourOf(QStringLiteral("the first's chase colour"), 0, QStringLiteral("Shooter"), false),
    };
    expectJourneys(twoCorvatsOnTheFirstsLight, {{QStringLiteral("the first refused late, the second's light shown"), views, {
        {.what = "the first's chase colour picked, refused late; the second's Shooter lighting shown before the refusal",
         .act = [](Journey &j) {
             j.fail(1, 4, EmulatedDevice::RequestFault::Refuse, 6000);
             pickHue(120)(j);
             const qint64 out = untilFaultMet(j, 1);
             {
                 HurriedSteps hurried(j);
                 ASSERT_TRUE(j.backHome());
                 ASSERT_TRUE(j.openCard(DeviceType::Corvat, Journey::CardButton::Configure, 1));
                 j.idle();
                 openTab(j, QStringLiteral("灯光"));
             }
             ASSERT_LT(j.scheduler().now() - out, 6000) << "refused before the second's page was shown";
             j.shell().settle(15000);
         },
         .outcome = JourneyOutcome::ToldFailure, .holdsEach = {QStringLiteral("240"), QStringLiteral("180")},
         .toldOnce = true},
        {.what = "the second's stick tab, then its lighting again",
         .act = [](Journey &j) {
             j.click(QStringLiteral("摇杆"));
             j.idle();
             j.click(QStringLiteral("灯光"));
         },
         .holdsEach = {QStringLiteral("240"), QStringLiteral("180")}},
        {.what = "the second's Shooter left and opened again on its lighting",
         .act = [](Journey &j) {
             j.back();
             j.idle();
             openTab(j, QStringLiteral("灯光"));
         },
         .holdsEach = {QStringLiteral("240"), QStringLiteral("180")}},
    }}});
}

namespace {

// What the first Corvat holds in its slot named `slot`: its chase colour
// and its motion record (the views' pages left out: another page is shown).
ControllerLightMotionSource firstsSlot(const QString &slot)
{
    const auto model = [](Journey &j) -> std::optional<CorvatModel> {
        auto *c = j.deviceAs<EmulatedCorvat>(0);
        if (!c || !c->isPlugged())
            return std::nullopt;
        const auto m = CorvatModel::fromBytes(c->staged());
        return m ? std::optional<CorvatModel>(*m) : std::nullopt;
    };
    return {
        .profile = slot,
        .lightMode = [](Journey &j) -> std::optional<int> { return j.deviceAs<EmulatedCorvat>(0)->lightMode(); },
        .themes = [model, slot](Journey &j) -> std::optional<CorvatLightView::Themes> {
            const auto m = model(j);
            const auto at = m ? slotNamed(*m, slot) : std::nullopt;
            if (!at)
                return std::nullopt;
            return CorvatLightView::Themes{m->dynamic[*at], m->hotwheel[*at], m->single[*at]};
        },
        .motion = [model, slot](Journey &j) -> std::optional<SixAxisParamsRecord> {
            const auto m = model(j);
            const auto at = m ? slotNamed(*m, slot) : std::nullopt;
            if (!at)
                return std::nullopt;
            return m->sixaxis[*at];
        },
    };
}

JourneyView onDeviceOnly(JourneyView v, const QString &name)
{
    v.name = name;
    v.page = {};
    return v;
}

} // namespace

// A change of the first Corvat's Shooter waiting in line behind its late
// vibration write while the carousel shows the second Corvat's second slot:
// the change goes to the slot it was made on, not to the slot shown when
// its turn comes (each tab whose write takes its slot as it goes).
TEST(CorvatJourneys, AChangeWaitingInLineGoesToTheSlotItWasMadeOn)
{
    struct Case {
        ControllerSettingJourney (*setting)(const ControllerLightMotionSource &);
        // How long the tab is looked at before the change (the colour
        // wheel takes picks a moment after the lighting tab shows).
        qint64 lookMs;
    };
    const Case cases[] = {
        {chaseColourSetting, 1000},
        {[](const ControllerLightMotionSource &s) { return motionMappingSetting(s, QStringLiteral("0")); }, 200},
    };
    QList<JourneyRow> rows;
    for (const Case &c : cases) {
        const ControllerSettingJourney shooter = c.setting(firstsSlot(QStringLiteral("Shooter")));
        const ControllerSettingJourney drive = c.setting(firstsSlot(QStringLiteral("Drive")));
        const qint64 lookMs = c.lookMs;
        rows.append({shooter.setting + QStringLiteral(": waiting in line, the second's Drive shown"),
                     {onDeviceOnly(shooter.view, QStringLiteral("the first's Shooter ") + shooter.setting),
                      onDeviceOnly(drive.view, QStringLiteral("the first's Drive ") + drive.setting)},
                     {{.what = "the first's left motor stepped, answered late; the change made behind it; the "
                               "second's Drive shown before the answer",
                       .act = [shooter, lookMs](Journey &j) {
                           j.fail(1, 4, EmulatedDevice::RequestFault::Late, 6000);
                           j.click(leftMotor.tab);
                           j.idle(200);
                           j.pressOn(leftMotor.control, Qt::Key_Left);
                           untilFaultMet(j, 1);
                           {
                               HurriedSteps hurried(j);
                               j.click(shooter.tab);
                               j.shell().settle(lookMs);
                               shooter.change(j);
                               j.shell().settle(500);
                               ASSERT_TRUE(j.backHome());
                               ASSERT_TRUE(j.openCard(DeviceType::Corvat, Journey::CardButton::Configure, 1));
                               j.idle();
                               j.click(QStringLiteral("Drive"));
                               j.idle();
                           }
                           j.shell().settle(15000);
                       },
                       .holdsEach = {shooter.changed, drive.start}}}});
    }
    expectJourneys(twoCorvatsOnTheFirstsLight, rows);
}

// The chase colour refused late; back on the profile list at once, Office
// loaded into Shooter's slot while the refusal is still to come: Shooter is
// filed with the colour the controller kept, not the one it refused.
TEST(CorvatJourneys, ALightRefusedAfterItsTabWentIsNotFiled)
{
    const JourneyView filed{
        .name = QStringLiteral("Shooter's filed chase colour"),
        .stored = [](Journey &) -> JourneyValue {
            for (const CorvatSlotModel &p : CorvatCacheManager::shared().keyboardMappingInfos())
                if (p.fileName.text() == QStringLiteral("Shooter"))
                    return hueOf(colourOfWord(p.dynamic.bgColor));
            return std::nullopt;
        },
    };
    const ControllerSettingJourney chase = chaseColourSetting(corvatHolds);
    expectJourneys(corvatProfilesWithOffice, {{QStringLiteral("refused late, Office loaded at once"), {filed}, {
        {.what = "Shooter's lighting shown",
         .act = [](Journey &j) {
             openTab(j, QStringLiteral("灯光"));
             j.shell().settle(1000);
         }},
        {.what = "the chase colour picked, refused late; back and Office loaded into Shooter's slot at once",
         .act = [chase](Journey &j) {
             j.fail(1, 1, EmulatedDevice::RequestFault::Refuse, 600);
             chase.change(j);
             untilFaultMet(j, 1);
             j.back();
             loadOfficeIntoFirstSlot<CorvatConfigVC>(j);
         },
         .outcome = JourneyOutcome::ToldFailure, .holds = chase.start, .toldOnce = true},
    }}});
}

// The chase colour of Shooter refused late; back on the profile list and
// Drive (whose chase runs blue, 240) opened on its lighting before the
// refusal: Drive's tab and row keep Drive's colour, Shooter keeps what the
// controller held.
TEST(CorvatJourneys, ALightRefusedLateLeavesTheSlotOpenedSinceAlone)
{
    const JourneyStart start = [](Journey &j) {
        auto *corvat = qobject_cast<EmulatedCorvat *>(j.plug(QStringLiteral("corvat")));
        ASSERT_NE(corvat, nullptr);
        auto model = CorvatModel::fromBytes(corvat->block());
        ASSERT_TRUE(model.has_value());
        model->dynamic[1].bgColor = 0xFF0000FF;
        const auto bytes = model->toBytes();
        ASSERT_TRUE(bytes.has_value());
        corvat->setBlock(*bytes);
        ASSERT_TRUE(j.openCard(DeviceType::Corvat));
        j.idle();
        openTab(j, QStringLiteral("灯光"));
        j.shell().settle(1000);
    };
    const QList<JourneyView> views{
        chaseColourOf(QStringLiteral("Drive's chase colour"), 0, QStringLiteral("Drive"), true),
        chaseColourOf(QStringLiteral("Shooter's chase colour"), 0, QStringLiteral("Shooter"), false),
    };
    const ControllerSettingJourney chase = chaseColourSetting(corvatHolds);
    expectJourneys(start, {{QStringLiteral("refused late, Drive opened before the refusal"), views, {
        {.what = "Shooter's chase colour picked, refused late; back and Drive's lighting opened at once",
         .act = [chase](Journey &j) {
             j.fail(1, 4, EmulatedDevice::RequestFault::Refuse, 3000);
             chase.change(j);
             const qint64 out = untilFaultMet(j, 1);
             {
                 HurriedSteps hurried(j);
                 j.back();
                 j.idle();
                 openTab(j, QStringLiteral("灯光"), QStringLiteral("Drive"));
             }
             ASSERT_LT(j.scheduler().now() - out, 3000) << "refused before Drive was opened";
             j.shell().settle(6000);
         },
         .outcome = JourneyOutcome::ToldFailure, .holdsEach = {QStringLiteral("240"), chase.start}, .toldOnce = true},
        {.what = "Drive's stick tab, then its lighting again",
         .act = [](Journey &j) {
             j.click(QStringLiteral("摇杆"));
             j.idle();
             j.click(QStringLiteral("灯光"));
         },
         .holdsEach = {QStringLiteral("240"), chase.start}},
        {.what = "back, Drive opened again on its lighting",
         .act = [](Journey &j) {
             j.back();
             j.idle();
             openTab(j, QStringLiteral("灯光"), QStringLiteral("Drive"));
         },
         .holdsEach = {QStringLiteral("240"), chase.start}},
    }}});
}

// The chase colour's write unanswered while the controller's Shooter came
// to run another background (blue, 240) meanwhile: the read after the
// time-out finds that colour, and the tab shows it (what the controller
// holds), not the colour it showed before the change.
TEST(CorvatJourneys, ALightWriteReadBackAsAnotherShowsWhatTheControllerHolds)
{
    const ControllerSettingJourney chase = chaseColourSetting(corvatHolds);
    JourneyStart start = [](Journey &j) {
        startOn(QStringLiteral("灯光"))(j);
        j.shell().settle(1000);
    };
    expectJourneys(start, {{QStringLiteral("unanswered, read back as another colour"), {chase.view}, {
        {.what = "the controller's Shooter given a blue background; the chase colour picked, its write unanswered",
         .act = [chase](Journey &j) {
             auto *corvat = j.deviceAs<EmulatedCorvat>();
             auto model = CorvatModel::fromBytes(corvat->staged());
             ASSERT_TRUE(model.has_value());
             model->dynamic[0].bgColor = 0xFF0000FF;
             const auto bytes = model->toBytes();
             ASSERT_TRUE(bytes.has_value());
             corvat->setBlock(*bytes);
             j.fail(1, 8, EmulatedDevice::RequestFault::Silent);
             chase.change(j);
             j.shell().settle(40000);
             corvat->clearFaults();
         },
         .outcome = JourneyOutcome::ToldFailure, .holds = QStringLiteral("240"), .toldOnce = true},
    }}});
}

// The Corvat's profile page open, a Lunden plugged beside while what the
// page asks still waits (the Lunden's identification asks the Lunden its
// platform): the page's read answered late, or the set-platform after it
// answered late (key reports come back on half a second after it). Every
// request of the page goes to the Corvat, framed for it (the set-platform
// names the platform the Corvat was read on, key reports on as a Corvat on
// its cable takes them); the Lunden is asked none of them, the Corvat stays
// the hub's controller and the platform shown is the one the Corvat was
// read on, never the one the Lunden was found on.
class CorvatProfileBesideALunden : public VirtualTimeTest
{
};

TEST_F(CorvatProfileBesideALunden, ThePagesRequestsGoToTheCorvatWhenALundenIsPluggedBeside)
{
    struct Case {
        const char *what;
        quint32 late; // the request answered late
    };
    for (const Case c : {Case{"the block read answered late", 0x02}, Case{"the set-platform answered late", 0x14}}) {
        SCOPED_TRACE(c.what);
        Journey j(scheduler);
        auto *corvat = qobject_cast<EmulatedCorvat *>(j.plug(QStringLiteral("corvat")));
        ASSERT_NE(corvat, nullptr);
        const auto model = CorvatModel::fromBytes(corvat->block());
        ASSERT_TRUE(model);
        const GamepadMode read = model->gamepadMode == 1 ? GamepadMode::dinputMode : GamepadMode::xinputMode;
        j.fail(c.late, 1, EmulatedDevice::RequestFault::Late, 3000);
        ASSERT_TRUE(j.openCard(DeviceType::Corvat));
        j.shell().settle(200);
        ASSERT_NE(j.pageAs<CorvatConfigVC>(), nullptr);
        if (c.late == 0x14) {
            // The read ends; its set-platform is out.
            for (int waited = 0; waited < 2000 && !controllerWrites(corvat).contains(WrittenHeader{0x14, rawValue(read)});
                 waited += 50)
                j.shell().settle(50);
            ASSERT_TRUE(controllerWrites(corvat).contains(WrittenHeader{0x14, rawValue(read)}));
        }
        EmulatedDevice *lunden = j.shell().makeDevice(QStringLiteral("lunden"));
        ASSERT_NE(lunden, nullptr);
        j.shell().plug(lunden);
        j.shell().settle(600);
        ASSERT_NE(j.pageAs<CorvatConfigVC>(), nullptr) << "the page stays";
        j.idle();
        j.shell().settle(1000);

        const QList<WrittenHeader> toCorvat = controllerWrites(corvat);
        EXPECT_TRUE(toCorvat.contains(WrittenHeader{0x14, rawValue(read)}))
            << "the Corvat's platform set as it was read";
        for (const WrittenHeader &h : toCorvat)
            EXPECT_TRUE(h.cmd != 0x14 || h.params == rawValue(read)) << "set-platform " << h.params;
        ASSERT_FALSE(toCorvat.isEmpty());
        EXPECT_EQ(toCorvat.last(), (WrittenHeader{0x07, 1})) << "key reports back on, as the Corvat takes them";
        for (const WrittenHeader &h : controllerWrites(lunden)) {
            EXPECT_TRUE(h.cmd != 0x02 && h.cmd != 0x14) << "the Lunden was sent the page's request " << h.cmd;
            EXPECT_FALSE(h.cmd == 0x07 && h.params != 0) << "the Lunden's key reports were switched on";
        }
        EXPECT_EQ(GamepadManager::shared().currentPlatform, read) << "the platform shown is the Corvat's";
        ASSERT_TRUE(j.shell().hub.hub()->connectedGamepadDevice);
        EXPECT_EQ(j.shell().hub.hub()->connectedGamepadDevice->deviceId(), corvat->info().id)
            << "the Corvat stays the hub's controller";
        for (const QString &m : j.takeMessages())
            EXPECT_FALSE(Journey::isFailureText(m)) << m.toStdString();
    }
}
