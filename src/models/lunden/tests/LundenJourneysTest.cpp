// The Lunden's journeys: the profile list opened from the home card, the
// first profile's function page, its settings changed through the tabs' own
// widgets, with the emulated controller refusing, silent or unplugged
// between the steps.

#include "support/ControllerBesides.h"
#include "support/ControllerMacroJourneys.h"
#include "support/ControllerQuietPages.h"
#include "support/ControllerFiledProfileJourneys.h"
#include "support/ControllerWidgetJourneys.h"

#include "device/CustomConfigRecord.h"
#include "device/KData.h"
#include "device/RecordMacroFunRecord.h"
#include "gamepad/SlotFieldWriter.h"
#include "models/lunden/LundenCacheManager.h"
#include "models/lunden/LundenConfigVC.h"
#include "models/lunden/LundenFunctionVC.h"
#include "models/lunden/LundenKeyCatalogue.h"
#include "models/lunden/LundenProfile.h"
#include "models/lunden/emulator/EmulatedLunden.h"

namespace {

// The first slot, "FPS", as the controller holds it.
CustomConfigRecord deviceBlock(Journey &j)
{
    return CustomConfigRecord::fromBytes(j.deviceAs<EmulatedLunden>()->block()).value_or(CustomConfigRecord{});
}

// The left motor starts at the highest level; a step down makes it 4. A
// language change takes the page back to its mapping tab.
const ControllerLevelJourney leftMotor{
    .setting = QStringLiteral("left motor"),
    .tab = QStringLiteral("振动"),
    .control = QStringLiteral("左马达"),
    .profile = QStringLiteral("FPS"),
    .device = [](Journey &j) -> JourneyValue {
        return QString::number(ControllerFieldValues::rumbleLevel(deviceBlock(j).rumble[0].zoomOut[0]));
    },
    .start = QStringLiteral("5"),
    .stepped = QStringLiteral("4"),
};

const JourneyStart openVibration = [](Journey &j) {
    j.plug(QStringLiteral("lunden"));
    ASSERT_TRUE(j.openCard(DeviceType::Lunden));
    j.idle();
    openControllerTab(j, leftMotor);
};

// --- The mapping, stick and trigger tabs --------------------------------------
//
// The Lunden has no combos, lights or motion settings; its macros are the
// macro tab's (below).

// The block the controller runs with: every field write is saved at once.
const ControllerBlockSource lundenBlock{
    .fields = LundenProfile::fields(),
    .held = [](Journey &j) { return j.deviceAs<EmulatedLunden>()->block(); },
    .profile = QStringLiteral("FPS"),
};

JourneyStart openTabOf(const ControllerSettingJourney &c)
{
    return [c](Journey &j) {
        j.plug(QStringLiteral("lunden"));
        ASSERT_TRUE(j.openCard(DeviceType::Lunden));
        j.idle();
        c.reopen(j);
    };
}

void expectSettingJourneys(const ControllerSettingJourney &c) { expectJourneys(openTabOf(c), controllerSettingRows(c)); }

// --- A stored profile edited off the controller, then loaded ------------------------

std::optional<GamepadSlotConfig> storedOffice()
{
    for (const GamepadSlotConfig &p : LundenCacheManager::shared().configs(LundenConfigVC::listMode()))
        if (p.fileName.text() == QStringLiteral("Office"))
            return p;
    return std::nullopt;
}

// The list keeps Office, its motors and stick ranges as the controller's
// first slot has them; the profile list shown.
const JourneyStart startWithStored = [](Journey &j) {
    ASSERT_NE(j.plug(QStringLiteral("lunden")), nullptr);
    GamepadSlotConfig office = GamepadSlotConfig::defaultConfig(LundenConfigVC::listMode());
    office.flag = recordTag;
    office.fileName = ConfigFileName::fromText(QStringLiteral("Office"));
    office.rumble = deviceBlock(j).rumble[0];
    office.joystick = deviceBlock(j).joystick[0];
    ASSERT_TRUE(j.openCard(DeviceType::Lunden));
    j.idle();
    // Stored behind the page's back, the list is read again.
    auto *profiles = j.pageAs<LundenConfigVC>();
    ASSERT_NE(profiles, nullptr);
    LundenCacheManager::shared().saveConfigs({office}, LundenConfigVC::listMode());
    profiles->refreshStoredList();
};

JourneyValue shownLeftMotor(Journey &j)
{
    if (auto *s = j.findAs<KAbstractSlider>(leftMotor.control))
        return QString::number(s->integerValue());
    return std::nullopt;
}

// Office as its page shows it while it is not in a slot.
const JourneyView officeMotor{
    .name = QStringLiteral("left motor of Office shown"),
    .page = [](Journey &j) -> JourneyValue {
        return KSaveKeyData::shared().isNeedSync ? std::nullopt : shownLeftMotor(j);
    },
};

// The store takes the page's changes when the page is left.
const JourneyView storedOfficeMotor{
    .name = QStringLiteral("left motor of Office stored"),
    .stored = []([[maybe_unused]] Journey &j) -> JourneyValue {
        if (const auto p = storedOffice())
            return QString::number(ControllerFieldValues::rumbleLevel(p->rumble.zoomOut[0]));
        return std::nullopt;
    },
};

// The first slot as the controller holds it, and the page where it talks
// to the controller.
const JourneyView slotMotor{
    .name = QStringLiteral("left motor of the first slot"),
    .page = [](Journey &j) -> JourneyValue {
        return KSaveKeyData::shared().isNeedSync ? shownLeftMotor(j) : std::nullopt;
    },
    .device = leftMotor.device,
};

void openVibrationOf(Journey &j, bool slot)
{
    openFirstProfileOn<LundenConfigVC>(j, slot, leftMotor.tab);
    ASSERT_NE(j.findAs<KAbstractSlider>(leftMotor.control), nullptr);
}

const QList<JourneyRow> storedRows = {
    {"stored profile edited off the controller, then loaded into a slot",
     {officeMotor, storedOfficeMotor, slotMotor},
     {
         {.what = "Office opened from the list, the left motor a step down",
          .act =
              [](Journey &j) {
                  openVibrationOf(j, false);
                  j.pressOn(leftMotor.control, Qt::Key_Left);
              },
          .holdsEach = {"4", "5", "5"}},
         {.what = "back to the list", .act = [](Journey &j) { j.back(); }, .holdsEach = {std::nullopt, "4", "5"}},
         {.what = "Office loaded into the first slot",
          .act = [](Journey &j) { j.pageAs<LundenConfigVC>()->loadIntoSlot(0, 0); },
          .holdsEach = {std::nullopt, std::nullopt, "4"}},
         {.what = "the first slot opened",
          .act = [](Journey &j) { openVibrationOf(j, true); },
          .holdsEach = {std::nullopt, std::nullopt, "4"}},
         {.what = "back to the list, the first slot opened again",
          .act =
              [](Journey &j) {
                  j.back();
                  j.idle();
                  openVibrationOf(j, true);
              },
          .holdsEach = {std::nullopt, std::nullopt, "4"}},
     }},
};

// --- Macros: bound, renamed, unbound, deleted --------------------------------

const ControllerMacroJourney lundenMacros{
    .emulator = QStringLiteral("lunden"),
    .kind = DeviceType::Lunden,
    .profile = QStringLiteral("FPS"),
    .cache = &ControllerMacroCacheManager::shared(),
    .keys = &LundenKeyCatalogue::catalogue(),
    .held = [](Journey &j) { return j.deviceAs<EmulatedLunden>()->block(); },
    .steps = [](Journey &j, quint16 region) { return j.deviceAs<EmulatedLunden>()->macroRegion(0, region / 0x1000); },
    // A controller beside: the carousel turned to it makes it the hub's
    // connected controller while the bind is out.
    .other = QStringLiteral("sgassin"),
};

StoredProfileJourney storedStickRange()
{
    return {
        .setting = leftRangeStart(lundenBlock, true, QStringLiteral("摇杆"), "17", "18"),
        .stored = []([[maybe_unused]] Journey &j) -> JourneyValue {
            if (const auto p = storedOffice())
                return QString::number(p->joystick.range[0].startValue);
            return std::nullopt;
        },
        .open = [](Journey &j, bool slot) { openFirstProfileOn<LundenConfigVC>(j, slot, QStringLiteral("摇杆")); },
        .load = [](Journey &j) { j.pageAs<LundenConfigVC>()->loadIntoSlot(0, 0); },
        .editsSlot = [] { return KSaveKeyData::shared().isNeedSync; },
    };
}

} // namespace

TEST(LundenJourneys, Vibration) { expectJourneys(openVibration, controllerLevelRows(leftMotor)); }
TEST(LundenJourneys, StoredProfileLoadedWithAChangeMadeOffTheController)
{
    expectJourneys(startWithStored, storedRows);
}

TEST(LundenJourneys, StoredProfileLoadedWithAStickRangeChangedOffTheController)
{
    expectJourneys(
        [](Journey &j) {
            startWithStored(j);
        },
        storedProfileRows(storedStickRange()));
}
TEST(LundenJourneys, Macros) { expectJourneys(openMacroTab(lundenMacros), controllerMacroRows(lundenMacros)); }
TEST(LundenJourneys, KeyMapping)
{
    using K = LundenKeyType;
    expectSettingJourneys(keyMapping(lundenBlock, LundenKeyCatalogue::catalogue(), GamepadMode::switchMode,
                                     QStringLiteral("映射"), int(K::Key_A), int(K::Key_B), int(K::Key_Y)));
}
TEST(LundenJourneys, StickRange)
{
    expectSettingJourneys(leftRangeStart(lundenBlock, true, QStringLiteral("摇杆"), "17", "18"));
}
TEST(LundenJourneys, StickSwitch)
{
    expectSettingJourneys(featureSwitch(lundenBlock, QStringLiteral("left stick Y inverted"), QStringLiteral("摇杆"),
                                        QStringLiteral("反转 Y 轴"), QStringLiteral(" L"),
                                        SpecialFeatureBits::invertLeftY));
}
TEST(LundenJourneys, TriggerRange)
{
    expectSettingJourneys(leftRangeStart(lundenBlock, false, QStringLiteral("扳机"), "77", "80"));
}
TEST(LundenJourneys, TriggerSwap)
{
    expectSettingJourneys(featureSwitch(lundenBlock, QStringLiteral("triggers swapped"), QStringLiteral("扳机"),
                                        QStringLiteral("交换 L2 / R2 键"), {}, SpecialFeatureBits::swapTriggers));
}

// A range waits for the user's pause: the language switched, Back, home or
// another tab at once sends it, never drops it.
TEST(LundenJourneys, RangesWaitingForTheirPauseAreNeverDropped)
{
    for (const bool stick : {true, false}) {
        const auto range = leftRangeStart(lundenBlock, stick, stick ? QStringLiteral("摇杆") : QStringLiteral("扳机"),
                                          stick ? "17" : "77", stick ? "18" : "80");
        expectJourneys(openTabOf(range), controllerWaitingRows(DeviceType::Lunden, range));
    }
}

// --- Writes that outlive the tab ----------------------------------------------

TEST(LundenJourneys, KeyMappingOutlivesTheTab)
{
    using K = LundenKeyType;
    const auto &keys = LundenKeyCatalogue::catalogue();
    const auto a = keyMapping(lundenBlock, keys, GamepadMode::switchMode, QStringLiteral("映射"), int(K::Key_A),
                              int(K::Key_B), int(K::Key_Y));
    const auto x = keyMapping(lundenBlock, keys, GamepadMode::switchMode, QStringLiteral("映射"), int(K::Key_X),
                              int(K::Key_Y), int(K::Key_B));
    expectJourneys(openTabOf(a), controllerOutlivingRows(DeviceType::Lunden, a, x));
}
TEST(LundenJourneys, StickSwitchAndRangeOutliveTheTab)
{
    const auto invert = featureSwitch(lundenBlock, QStringLiteral("left stick Y inverted"), QStringLiteral("摇杆"),
                                      QStringLiteral("反转 Y 轴"), QStringLiteral(" L"), SpecialFeatureBits::invertLeftY);
    expectJourneys(openTabOf(invert),
                   controllerOutlivingRows(DeviceType::Lunden, invert,
                                           leftRangeStart(lundenBlock, true, QStringLiteral("摇杆"), "17", "18")));
}
// A PlinketPro written while the Lunden's answer is late: each write ends
// on its own controller.
TEST(LundenJourneys, KeyMappingBesideAPlinketPro)
{
    using K = LundenKeyType;
    const auto a = keyMapping(lundenBlock, LundenKeyCatalogue::catalogue(), GamepadMode::switchMode,
                              QStringLiteral("映射"), int(K::Key_A), int(K::Key_B), int(K::Key_Y));
    expectJourneys(openTabOf(a), besideRowsOnly(controllerOutlivingRows(DeviceType::Lunden, a, std::nullopt, {}, 600,
                                                                        {plinketProBeside()})));
}
// A Plinket, or a second Lunden (through its own card, the second of the
// Lundens'), written while the first Lunden's answer is late: each write
// ends on its own controller, and nothing of one reaches the other.
TEST(LundenJourneys, KeyMappingBesideAPlinketOrASecondLunden)
{
    using K = LundenKeyType;
    const auto a = keyMapping(lundenBlock, LundenKeyCatalogue::catalogue(), GamepadMode::switchMode,
                              QStringLiteral("映射"), int(K::Key_A), int(K::Key_B), int(K::Key_Y));
    const OutlivingBeside secondLunden{.emulator = QStringLiteral("lunden"), .kind = DeviceType::Lunden};
    expectJourneys(openTabOf(a), besideRowsOnly(controllerOutlivingRows(DeviceType::Lunden, a, std::nullopt, {}, 600,
                                                                        {plinketBeside(), secondLunden})));
}
// The triggers swapped with the answer late, L2's range stepped meanwhile,
// the carousel turned to a PlinketPro and back: both reach the Lunden, the
// PlinketPro receives nothing.
TEST(LundenJourneys, QueuedTriggerWritesStayWithTheLunden)
{
    const auto swap = featureSwitch(lundenBlock, QStringLiteral("triggers swapped"), QStringLiteral("扳机"),
                                    QStringLiteral("交换 L2 / R2 键"), {}, SpecialFeatureBits::swapTriggers);
    expectJourneys(openTabOf(swap),
                   controllerQueuedBesideRows(DeviceType::Lunden, swap,
                                              leftRangeStart(lundenBlock, false, QStringLiteral("扳机"), "77", "80"),
                                              QStringLiteral("plinketpro")));
}
// The same with a second Lunden, then a Plinket, beside: the carousel
// turned to the second Lunden's card (or the Plinket's) and back while the
// writes wait; the controller beside receives nothing.
TEST(LundenJourneys, QueuedTriggerWritesStayWithTheLundenBesideASecondLundenOrAPlinket)
{
    const auto swap = featureSwitch(lundenBlock, QStringLiteral("triggers swapped"), QStringLiteral("扳机"),
                                    QStringLiteral("交换 L2 / R2 键"), {}, SpecialFeatureBits::swapTriggers);
    const auto range = leftRangeStart(lundenBlock, false, QStringLiteral("扳机"), "77", "80");
    QList<JourneyRow> rows;
    for (const QString &beside : {QStringLiteral("lunden"), QStringLiteral("plinket")})
        for (JourneyRow row : controllerQueuedBesideRows(DeviceType::Lunden, swap, range, beside)) {
            row.name += QStringLiteral(" (") + beside + QStringLiteral(" beside)");
            rows << row;
        }
    expectJourneys(openTabOf(swap), rows);
}
// The triggers swapped, answered only after the program gave up: what the
// Lunden holds is read and shown; L2's range changed afterwards.
TEST(LundenJourneys, TriggerWritesAnsweredAfterTheirTimeOut)
{
    const auto swap = featureSwitch(lundenBlock, QStringLiteral("triggers swapped"), QStringLiteral("扳机"),
                                    QStringLiteral("交换 L2 / R2 键"), {}, SpecialFeatureBits::swapTriggers);
    expectJourneys(openTabOf(swap),
                   controllerTimeOutRows(DeviceType::Lunden, swap,
                                         leftRangeStart(lundenBlock, false, QStringLiteral("扳机"), "77", "80")));
}
TEST(LundenJourneys, VibrationOutlivesTheTab)
{
    expectJourneys(openVibration,
                   controllerOutlivingRows(DeviceType::Lunden, levelSetting(leftMotor), std::nullopt));
}

// Every page of the Lunden shown, relabelled, its tabs, reopened: nothing
// the controller holds is written (the data-updated notice and the choice
// of the platform whose configuration is read go out, and write nothing).
TEST(LundenJourneys, ShowingThePagesWritesNothing)
{
    const JourneyStart start = [](Journey &j) { ASSERT_NE(j.plug(QStringLiteral("lunden")), nullptr); };
    using F = FunctionType;
    expectJourneys(start, controllerQuietPages<LundenConfigVC, LundenFunctionVC>(
                              {.kind = DeviceType::Lunden,
                               .tabs = {F::lundenMapping, F::lundenMacro, F::lundenJoy, F::lundenTrigger,
                                        F::lundenVibration},
                               .storeProfile = [] {
                                   GamepadSlotConfig office =
                                       GamepadSlotConfig::defaultConfig(LundenConfigVC::listMode());
                                   office.flag = recordTag;
                                   office.fileName = ConfigFileName::fromText(QStringLiteral("Office"));
                                   LundenCacheManager::shared().saveConfigs({office}, LundenConfigVC::listMode());
                               }}));
}

// The receiver's and the dock's cards offer their firmware page only (the
// monitor's matching list leaves the dock out).
TEST(LundenJourneys, ShowingTheFirmwareCardsWritesNothing)
{
    expectQuietFirmwareCards({
        {"lunden-receiver", DeviceType::LundenReceiver},
        {"lunden-receiver-boot", DeviceType::LundenReceiverBoot},
        {"lunden-dock", DeviceType::LundenBootDock, true},
    });
}

// The first slot "FPS" changed on the controller (each kind of setting its
// tabs change), back on the profiles, then the stored "Office" loaded into
// that slot: "FPS" is filed as the controller held it.
TEST(LundenJourneys, LoadingAStoredProfileFilesWhatTheSlotHeld)
{
    using K = LundenKeyType;
    const ControllerFiledJourney filing{.emulator = QStringLiteral("lunden"), .kind = DeviceType::Lunden,
                                        .profile = QStringLiteral("FPS")};
    expectJourneys(controllerFiledStart<LundenConfigVC>(filing, &LundenCacheManager::shared()),
                   controllerFiledRows<LundenConfigVC>(
                       filing, {levelSetting(leftMotor),
                                keyMapping(lundenBlock, LundenKeyCatalogue::catalogue(), GamepadMode::switchMode,
                                           QStringLiteral("映射"), int(K::Key_A), int(K::Key_B), int(K::Key_Y)),
                                leftRangeStart(lundenBlock, true, QStringLiteral("摇杆"), "17", "18"),
                                featureSwitch(lundenBlock, QStringLiteral("triggers swapped"), QStringLiteral("扳机"),
                                              QStringLiteral("交换 L2 / R2 键"), {}, SpecialFeatureBits::swapTriggers)}));
}
// A macro bound to A on the first slot: the filed profile keeps it.
TEST(LundenJourneys, LoadingAStoredProfileFilesTheSlotsMacroBinding)
{
    ControllerFiledJourney filing{.emulator = QStringLiteral("lunden"), .kind = DeviceType::Lunden,
                                  .profile = QStringLiteral("FPS")};
    filing.prepare = [](Journey &) { keepJumpInCache(lundenMacros); };
    expectJourneys(controllerFiledStart<LundenConfigVC>(filing, &LundenCacheManager::shared()),
                   controllerFiledRows<LundenConfigVC>(filing, {jumpBoundToA(lundenMacros)}));
}
