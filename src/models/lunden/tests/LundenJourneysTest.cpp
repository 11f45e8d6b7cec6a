// The Lunden's journeys: the profile list opened from the home card, the
// first profile's function page, its settings changed through the tabs' own
// widgets, with the emulated controller refusing, silent or unplugged
// between the steps.

#include "support/ControllerSettingJourneys.h"

#include "device/CustomConfigRecord.h"
#include "device/KData.h"
#include "device/RecordMacroFunRecord.h"
#include "gamepad/SlotFieldWriter.h"
#include "models/lunden/LundenCacheManager.h"
#include "models/lunden/LundenConfigVC.h"
#include "models/lunden/LundenKeyCatalogue.h"
#include "models/lunden/LundenProfile.h"
#include "models/lunden/emulator/EmulatedLunden.h"
#include "gamepad/views/ControllerMacroList.h"
#include "kit/ConfigTableView.h"
#include "kit/CreateNewConfigView.h"
#include "macro/ControllerMacroCacheManager.h"
#include "support/ControllerMacroTestData.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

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
        // The stick and trigger tabs poll the controller while shown; a
        // step's write settles within a second of the debounce.
        j.idleLimitMs = 4000;
        j.plug(QStringLiteral("lunden"));
        ASSERT_TRUE(j.openCard(DeviceType::Lunden));
        j.idle();
        openControllerTab(j, {.tab = c.tab, .profile = c.profile});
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

// The macro tab's key A.
KeyImageView *macroKeyA(Journey &j)
{
    return qobject_cast<KeyImageView *>(
        j.find(QStringLiteral("A"), [](QWidget *w) { return qobject_cast<KeyImageView *>(w) != nullptr; }));
}

void pickA(Journey &j)
{
    KeyImageView *a = macroKeyA(j);
    ASSERT_NE(a, nullptr);
    j.click(a);
}

// "Jump" waits in this computer's macro cache; the macro tab shown with A
// picked.
const JourneyStart openMacros = [](Journey &j) {
    ControllerMacroDataModel jump;
    jump.model.setNameText(QStringLiteral("Jump"));
    jump.model.maxSteps = 2;
    jump.model.cyclesNum = 1;
    jump.lundenDatas = {RecordContent{30, 0x10, 0, 0x8080, 0x8080}, RecordContent{30, 0x11, 0, 0x8080, 0x8080}};
    ControllerMacroCacheManager::shared().saveMacros({jump}, GamepadMode::switchMode);
    j.plug(QStringLiteral("lunden"));
    ASSERT_TRUE(j.openCard(DeviceType::Lunden));
    j.idle();
    openControllerTab(j, {.tab = QStringLiteral("宏"), .profile = QStringLiteral("FPS")});
    j.idle();
    pickA(j);
};

// The first slot's bind table as the controller holds it.
QList<RecordMacroContent> heldMacros(Journey &j)
{
    return ControllerMacroTestData::tableRecords(
        j.deviceAs<EmulatedLunden>()->block().mid(1676, RecordMacroFunRecord::size));
}

quint32 keyBitOfA()
{
    return quint32(qint64(LundenKeyCatalogue::keyConfig(LundenKeyType::Key_A, GamepadMode::switchMode).keyMap));
}

// The macro A runs: on the page, the list row marked for the picked A
// while A shows a macro mark; on the controller, the bound macro whose keys
// hold A's.
const JourneyView macroOfA{
    .name = QStringLiteral("macro of A"),
    .page = [](Journey &j) -> JourneyValue {
        KeyImageView *a = macroKeyA(j);
        auto *list = j.findAs<ControllerMacroList>(QStringLiteral("宏列表"));
        if (!a || !list)
            return std::nullopt;
        if (a->currentState != KeyImageView::Macro)
            return QStringLiteral("none");
        QStringList marked;
        for (LeftTableViewCell *row : list->findChildren<LeftTableViewCell *>())
            if (row->isVisible() && row->isHighlight())
                marked << row->accessibleName();
        return marked.join(QStringLiteral(", "));
    },
    .device = [](Journey &j) -> JourneyValue {
        QStringList bound;
        for (const RecordMacroContent &r : heldMacros(j))
            if (r.keyMap & keyBitOfA())
                bound << r.nameText();
        return bound.isEmpty() ? QStringLiteral("none") : bound.join(QStringLiteral(", "));
    },
};

// Every macro the list names, and every macro kept: on the controller or
// in this computer's cache.
const JourneyView macroNames{
    .name = QStringLiteral("macros listed"),
    .page = [](Journey &j) -> JourneyValue {
        auto *list = j.findAs<ControllerMacroList>(QStringLiteral("宏列表"));
        if (!list)
            return std::nullopt;
        QStringList names;
        for (const ControllerMacroDataModel &m : list->rows())
            names << m.model.nameText();
        names.sort();
        return names.join(QStringLiteral(", "));
    },
    .stored = [](Journey &j) -> JourneyValue {
        QStringList names;
        for (const RecordMacroContent &r : heldMacros(j))
            names << r.nameText();
        for (const ControllerMacroDataModel &m : ControllerMacroCacheManager::shared().macros(GamepadMode::switchMode))
            if (!names.contains(m.model.nameText()))
                names << m.model.nameText();
        names.sort();
        return names.join(QStringLiteral(", "));
    },
};

// A choice of Jump's row menu ("启用", "移除", "重命名", "删除").
std::function<void(Journey &)> jumpMenu(const QString &choice)
{
    return [choice](Journey &j) {
        j.click(QStringLiteral("更多"));
        j.idle();
        j.click(choice);
    };
}

// Jump renamed in the naming dialog.
std::function<void(Journey &)> renameJump(const QString &name)
{
    return [name](Journey &j) {
        jumpMenu(QStringLiteral("重命名"))(j);
        j.idle();
        CreateNewConfigView *dialog = nullptr;
        for (QWidget *top : QApplication::topLevelWidgets())
            for (CreateNewConfigView *d : top->findChildren<CreateNewConfigView *>())
                if (d->isVisible())
                    dialog = d;
        ASSERT_NE(dialog, nullptr);
        dialog->inputTf->selectAll();
        QTest::keyClicks(dialog->inputTf, name);
        j.click(dialog->sureBtn);
    };
}

QList<JourneyRow> macroRows()
{
    using Fault = EmulatedDevice::RequestFault;
    const auto failing = [](Fault fault, int count, std::function<void(Journey &)> act) {
        return [fault, count, act](Journey &j) {
            j.fail(1, count, fault);
            act(j);
        };
    };
    const auto bind = jumpMenu(QStringLiteral("启用"));
    const auto reopen = [](Journey &j) {
        openControllerTab(j, {.tab = QStringLiteral("宏"), .profile = QStringLiteral("FPS")});
        j.idle();
        pickA(j);
    };
    return {
        {"macro bound: change, leave, reopen", {macroOfA}, {
            {.what = "Jump bound to A", .act = bind, .holds = "Jump"},
            {.what = "back to the profiles", .act = [](Journey &j) { j.back(); }, .holds = "Jump"},
            {.what = "the macros again, A picked", .act = reopen, .holds = "Jump"},
        }},
        {"macro bound: two quick binds, both refused", {macroOfA}, {
            {.what = "Jump bound to A twice, every write refused",
             .act = failing(Fault::Refuse, 2,
                            [bind](Journey &j) {
                                bind(j);
                                bind(j);
                            }),
             .outcome = JourneyOutcome::ToldFailure, .holds = "none"},
        }},
        {"macro bound: refused, then accepted", {macroOfA}, {
            {.what = "Jump bound to A, refused", .act = failing(Fault::Refuse, 1, bind),
             .outcome = JourneyOutcome::ToldFailure, .holds = "none"},
            {.what = "Jump bound to A again", .act = bind, .holds = "Jump"},
        }},
        {"macro bound: unplugged before the answer", {macroOfA}, {
            {.what = "Jump bound to A, the controller leaves as the write arrives",
             .act = failing(Fault::Unplug, 1, bind), .outcome = JourneyOutcome::Settled, .holds = "none"},
        }},
        {"macro renamed while bound", {macroOfA, macroNames}, {
            {.what = "Jump bound to A", .act = bind, .holdsEach = {"Jump", "Jump"}},
            {.what = "renamed Hop", .act = renameJump(QStringLiteral("Hop")), .holdsEach = {"Hop", "Hop"}},
            {.what = "back, the macros again", .act = [reopen](Journey &j) { j.back(); j.idle(); reopen(j); },
             .holdsEach = {"Hop", "Hop"}},
        }},
        {"macro unbound", {macroOfA, macroNames}, {
            {.what = "Jump bound to A", .act = bind, .holdsEach = {"Jump", "Jump"}},
            {.what = "Jump taken off A", .act = jumpMenu(QStringLiteral("移除")), .holdsEach = {"none", "Jump"}},
            {.what = "back, the macros again", .act = [reopen](Journey &j) { j.back(); j.idle(); reopen(j); },
             .holdsEach = {"none", "Jump"}},
        }},
        {"macro deleted", {macroOfA, macroNames}, {
            {.what = "Jump deleted", .act = jumpMenu(QStringLiteral("删除")), .holdsEach = {"none", ""}},
            {.what = "back, the macros again", .act = [reopen](Journey &j) { j.back(); j.idle(); reopen(j); },
             .holdsEach = {"none", ""}},
        }},
        {"macro bound: language switch", {macroOfA, markedTabView()}, {
            {.what = "Jump bound to A", .act = bind, .holdsEach = {"Jump", L(QStringLiteral("宏"))}},
            {.what = "switch to Chinese", .act = [](Journey &j) { j.switchLanguage(QStringLiteral("zh-Hans")); },
             .holdsEach = {"Jump", "宏"}},
            {.what = "Jump taken off A, in Chinese", .act = jumpMenu(QStringLiteral("移除")),
             .holdsEach = {"none", "宏"}},
        }},
    };
}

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
            j.idleLimitMs = 4000; // the stick tab polls the controller while shown
            startWithStored(j);
        },
        storedProfileRows(storedStickRange()));
}
TEST(LundenJourneys, Macros) { expectJourneys(openMacros, macroRows()); }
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
