// The Tamsk mouse's sensitivity as a user works it, through the running
// shell: after each step the level shown, the level the emulated mouse
// holds and the stored profiles agree.

#include "support/FiledProfileJourneys.h"
#include "support/Journey.h"
#include "support/OutlivingJourneys.h"
#include "support/QuietPageJourneys.h"

#include "support/KeyMapJourneys.h"

#include "models/snorrow/emulator/EmulatedSNorrowKeyboard.h"
#include "models/snorrow/tests/SNorrowJourneySteps.h"
#include "models/tamsk/STamskConfigVC.h"
#include "models/tamsk/emulator/EmulatedTamsk.h"
#include "models/tamsk_mouse/STamskMouseConfigVC.h"
#include "models/tamsk_mouse/STamskMouseFunctionVC.h"
#include "models/tamsk_mouse/STamskMousePanels.h"
#include "models/tamsk_mouse/TamskMouseData.h"

#include "device/GlobalTool.h"
#include "device/KData.h"
#include "emulator/DeviceEmulators.h"

namespace {

// Index into both levelViews and dpiConfig. A default profile holds 1200 here, so a sensitivity
// row that ends at "1200" is one whose change did not stay.
constexpr int kLevel = 1; // the second level

EmulatedSNorrowKeyboard *tamskMouseOf(Journey &j) { return j.deviceAs<EmulatedSNorrowKeyboard>(); }

// The mouse's own profile opened on its function page, sensitivity tab.
STamskSensetiveView *openSensitivity(Journey &j)
{
    // A profiles page already shown is used as it is, without touching a card. The twin row relies
    // on this: it opens the second mouse's card first, and this helper then goes on with that
    // mouse.
    auto *profiles = j.pageAs<STamskMouseConfigVC>();
    if (!profiles) {
        if (!j.openCard(DeviceType::S_TamskMouse, Journey::CardButton::Configure))
            return nullptr;
        j.idle();
        profiles = j.pageAs<STamskMouseConfigVC>();
    }
    if (!profiles)
        return nullptr;
    // Each move is followed by idle so that the new page is there when pageAs looks for it;
    // finding another page gives null, which the callers assert on.
    profiles->handleCurrentTableClick(true, 0, {}, 0);
    j.idle();
    auto *f = j.pageAs<STamskMouseFunctionVC>();
    if (!f)
        return nullptr;
    f->selectFunction(FunctionType::mouseInsensitive);
    j.idle();
    return qobject_cast<STamskSensetiveView *>(f->shownPanel());
}

STamskSensetiveView *shownSensitivity(Journey &j)
{
    auto *f = j.pageAs<STamskMouseFunctionVC>();
    return f ? qobject_cast<STamskSensetiveView *>(f->shownPanel()) : nullptr;
}

// Types `dpi` into the level's field and presses Enter, as the user does.
void enterLevel(Journey &j, int dpi)
{
    STamskSensetiveView *panel = shownSensitivity(j);
    // A failed ASSERT leaves this helper only, and the step that called it goes on.
    ASSERT_NE(panel, nullptr);
    // enterPressed is handed the level view and no number, so the text has to be in the field
    // before the call.
    panel->levelViews[kLevel]->xyBtn->setText(QString::number(dpi));
    panel->enterPressed(panel->levelViews[kLevel]);
}

// Nothing stored; the mouse plugged.
EmulatedDevice *plugTamskMouse(Journey &j)
{
    // The store is shared and written to the settings, so profiles kept by an earlier row would
    // otherwise still be listed.
    STamskMouseCacheManager::shared().save({});
    // The mouse's group is left out of a release build's matching list.
    const HidDeviceInfo info = DeviceEmulators::makerDevice(0x205D, QString());
    auto list = j.shell().backend.matchingList();
    // The ids are added before the mouse is plugged, so that the shell already matches them when
    // the device appears. The present list is read and extended, which keeps entries that a caller
    // added first.
    list.append({info.vendorId, info.productId});
    j.shell().backend.setMatchingList(list);
    return j.plug(QStringLiteral("tamsk-mouse"));
}

const JourneyStart start = [](Journey &j) {
    EmulatedDevice *d = plugTamskMouse(j);
    ASSERT_NE(d, nullptr);
    STamskMouseStruct held = STamskMouseStruct::defaultConfig();
    held.profileName = GlobalTool::utf16BigEndianBytes(QStringLiteral("Home"), 32);
    // The block can be set once the device exists, and must be in place before the page opens, as
    // the page shows what the mouse holds.
    tamskMouseOf(j)->setConfigBlock(held.toBytes());
    ASSERT_NE(openSensitivity(j), nullptr);
};

const JourneyView secondLevel{
    .name = QStringLiteral("second level's DPI"),
    .page = [](Journey &j) -> JourneyValue {
        STamskSensetiveView *panel = shownSensitivity(j);
        if (!panel || panel->levelViews.size() <= kLevel)
            return std::nullopt;
        return panel->levelViews[kLevel]->xyBtn->text();
    },
    .device = [](Journey &j) -> JourneyValue {
        EmulatedSNorrowKeyboard *m = tamskMouseOf(j);
        if (!m || !m->isPlugged())
            return std::nullopt;
        const auto held = STamskMouseStruct::fromBytes(m->configBlock());
        if (!held)
            return std::nullopt;
        // Only the x value is compared; the y value of the stage is not looked at by this view.
        return QString::number(held->dpiConfig[kLevel].xValue);
    },
};

using Fault = EmulatedDevice::RequestFault;
constexpr quint32 kBlockWrite = 0x01; // a configuration block chunk
constexpr quint32 kBlockRead = 0x02;  // a configuration block chunk read

// The mouse refuses the next `count` block writes with its error answer
// (0: it takes them again).
const auto refuseWrites = [](Journey &j, int count) { j.fail(kBlockWrite, count, Fault::Refuse); };

// Back to the profiles, then the sensitivity opened again: 2000 all along.
const JourneyStep backHolding2000{.what = "back to the profiles", .act = [](Journey &j) { j.back(); }, .holds = "2000"};
const JourneyStep reopenedHolding2000{.what = "open the sensitivity again",
                                      .act = [](Journey &j) { ASSERT_NE(openSensitivity(j), nullptr); },
                                      .holds = "2000"};

// The rows share `start`, so each one begins with Home on the mouse and 1200 on the second level.
// `holds` is the value that the page and the mouse must both give after the step; where the
// sensitivity is no longer shown, as after Back, the mouse's value is left to compare.
const QList<JourneyRow> sensitivityRows = {
    {"change, leave, reopen",
     {secondLevel},
     {
         {.what = "enter 2000", .act = [](Journey &j) { enterLevel(j, 2000); }, .holds = "2000"},
         backHolding2000,
         reopenedHolding2000,
     }},
    {"two quick changes, both refused",
     {secondLevel},
     {
         {.what = "enter 2000 then 3000, refused",
          .act =
              [](Journey &j) {
                  // 16 is well above the three levels entered, so none of their writes gets
                  // through. Time moves on by 1 after the first entry, while 3000 and 4000 follow
                  // each other with no time between. After the refusals the field must fall back
                  // to 1200, which the mouse still holds, and not to 2000 or 3000, values that
                  // were typed but never taken.
                  refuseWrites(j, 16);
                  enterLevel(j, 2000);
                  j.scheduler().advance(1);
                  enterLevel(j, 3000);
                  enterLevel(j, 4000);
              },
          .outcome = JourneyOutcome::ToldFailure,
          .holds = "1200"},
     }},
    {"refused, then taken",
     {secondLevel},
     {
         {.what = "enter 2000, refused",
          .act =
              [](Journey &j) {
                  refuseWrites(j, 16);
                  enterLevel(j, 2000);
              },
          .outcome = JourneyOutcome::ToldFailure,
          .holds = "1200"},
         {.what = "enter 2500, taken",
          .act =
              [](Journey &j) {
                  // A count of 0 lifts what is left of the 16 refusals; without it 2500 could be
                  // refused as well. The step shows that a refused change does not block later
                  // ones.
                  refuseWrites(j, 0);
                  enterLevel(j, 2500);
              },
          .holds = "2500"},
     }},
    {"unplugged before the answer",
     {secondLevel},
     {
         {.what = "enter 2000, the mouse leaves before it answers",
          .act =
              [](Journey &j) {
                  // The silence keeps the write open, and the advance of 1 lets it leave before
                  // the unplugging. No value is expected at the end of this step, since an
                  // unplugged mouse has none to give.
                  j.fail(kBlockWrite, 16, Fault::Silent);
                  enterLevel(j, 2000);
                  j.scheduler().advance(1);
                  j.unplug();
              },
          .outcome = JourneyOutcome::Settled},
         {.what = "plugged again, the sensitivity opened",
          .act =
              [](Journey &j) {
                  // What is left of the 16 silent faults is cleared before the mouse returns, or
                  // later writes would go unanswered too. The unanswered write was not taken, so
                  // the reopened page must show 1200 again.
                  j.device()->clearFaults();
                  j.replug();
                  j.idle();
                  ASSERT_NE(openSensitivity(j), nullptr);
              },
          .holds = "1200"},
     }},
    {"answered after its time-out, left and reopened",
     {secondLevel},
     {
         {.what = "enter 2000, answered after the write's time-out",
          .act =
              [](Journey &j) {
                  // The mouse takes the write but answers 3500 ms later, after the sender has
                  // stopped waiting. An unanswered write may have been taken, so the page must end
                  // at 2000 and not put 1200 back.
                  j.fail(kBlockWrite, 1, Fault::Late, 3500);
                  enterLevel(j, 2000);
              },
          .holds = "2000",
          .faultsMet = {kBlockWrite}},
         backHolding2000,
         reopenedHolding2000,
     }},
    {"a second change while the first is out, then Back",
     {secondLevel},
     {
         {.what = "enter 2000, answered late; 2500 meanwhile; Back at once",
          .act =
              [](Journey &j) {
                  // On one clock: 2000 is entered at 0, 2500 at 50 and Back comes at 100, all
                  // before the first answer at about 600. The second change has to wait for its
                  // turn and is written after its page has been left, so the mouse must end at
                  // 2500.
                  j.fail(kBlockWrite, 1, Fault::Late, 600);
                  enterLevel(j, 2000);
                  j.scheduler().advance(50);
                  enterLevel(j, 2500);
                  j.scheduler().advance(50);
                  j.back();
              },
          .holds = "2500",
          .faultsMet = {kBlockWrite}},
         {.what = "open the sensitivity again",
          .act = [](Journey &j) { ASSERT_NE(openSensitivity(j), nullptr); },
          .holds = "2500"},
     }},
    {"unanswered, and its read-back unanswered too",
     {secondLevel},
     {
         {.what = "enter 2000, the write and the block read after it unanswered",
          .act =
              [](Journey &j) {
                  // One fault of each kind is set. The silent write leaves its outcome open, and
                  // the silent read takes away the way to find out, so the failure is told once
                  // and the field returns to 1200. Both faults are then used up, and the next step
                  // can read the block normally.
                  j.fail(kBlockWrite, 1, Fault::Silent);
                  j.fail(kBlockRead, 1, Fault::Silent);
                  enterLevel(j, 2000);
              },
          .outcome = JourneyOutcome::ToldFailure,
          .holds = "1200",
          .toldOnce = true},
         {.what = "back, the sensitivity opened again",
          .act =
              [](Journey &j) {
                  j.back();
                  j.idle();
                  ASSERT_NE(openSensitivity(j), nullptr);
              },
          .holds = "1200"},
     }},
    {"language switch on the page",
     {secondLevel},
     {
         {.what = "enter 3000", .act = [](Journey &j) { enterLevel(j, 3000); }, .holds = "3000"},
         {.what = "switch to Chinese", .act = [](Journey &j) { j.switchLanguage(QStringLiteral("zh-Hans")); },
          .holds = "3000"},
         {.what = "switch back", .act = [](Journey &j) { j.switchLanguage(QStringLiteral("en")); }, .holds = "3000"},
     }},
};

// --- Writes that outlive the page ----------------------------------------------

// A level's DPI, as the page and the mouse hold it.
// (`mouse`: the journey's nth mouse.)
JourneyView levelView(int level, int mouse = 0)
{
    return {
        .name = QStringLiteral("level %1's DPI").arg(level + 1),
        .page = [level](Journey &j) -> JourneyValue {
            // The page half reads whichever sensitivity panel is shown and does not know `mouse`;
            // the number picks the device half alone. A row about the second mouse must therefore
            // have that mouse's page open, or none, when the values are compared.
            STamskSensetiveView *panel = shownSensitivity(j);
            if (!panel || panel->levelViews.size() <= level)
                return std::nullopt;
            return panel->levelViews[level]->xyBtn->text();
        },
        .device = [level, mouse](Journey &j) -> JourneyValue {
            auto *m = j.deviceAs<EmulatedSNorrowKeyboard>(mouse);
            if (!m || !m->isPlugged())
                return std::nullopt;
            const auto held = STamskMouseStruct::fromBytes(m->configBlock());
            if (!held)
                return std::nullopt;
            return QString::number(held->dpiConfig[level].xValue);
        },
    };
}

std::function<void(Journey &)> enterAt(int level, int dpi)
{
    // The panel is looked up when the step runs, not when the step is built, because the page does
    // not exist yet at that time.
    return [level, dpi](Journey &j) {
        STamskSensetiveView *panel = shownSensitivity(j);
        ASSERT_NE(panel, nullptr);
        ASSERT_GT(panel->levelViews.size(), level);
        panel->levelViews[level]->xyBtn->setText(QString::number(dpi));
        panel->enterPressed(panel->levelViews[level]);
    };
}

// The second level to 2000, then the third to 2500 (held at 1200 and 1600).
const OutlivingJourney outlivingLevels{
    .name = QStringLiteral("two levels"),
    .kind = DeviceType::S_TamskMouse,
    .first = {.view = secondLevel, .start = "1200", .changed = "2000", .change = enterAt(kLevel, 2000),
              .writeKind = kBlockWrite},
    .second = OutlivingSetting{.view = levelView(2), .start = "1600", .changed = "2500", .change = enterAt(2, 2500),
                               .writeKind = kBlockWrite},
    .reopen = [](Journey &j) { ASSERT_NE(openSensitivity(j), nullptr); },
};

// Both levels lie in the one dpiConfig field, whose bytes fieldBytes gives whole: 30 bytes for six
// stages. A write of the third level made from an old copy would put 1200 back into the second, so
// these rows need both 2000 and 2500 to stay.
TEST(TamskMouseJourneys, LevelsOutliveThePage) { expectJourneys(start, outlivingRows(outlivingLevels)); }

TEST(TamskMouseJourneys, Sensitivity) { expectJourneys(start, sensitivityRows); }

// --- Beside another device of the same answers ---------------------------------

// A second Tamsk mouse plugged beside, holding Home: its second level to
// 2000 on its own sensitivity tab (the second Tamsk mouse card).
OutlivingBeside tamskMouseTwin()
{
    // After the page opener come the request kind, the change, the set-up, the reading back, and
    // the values before and after. Both mice hold the same name and the same levels, so whether a
    // write reached its own mouse can be told just by reading each device's block.
    return emulatedBeside<EmulatedSNorrowKeyboard>(
        QStringLiteral("tamsk-mouse"), DeviceType::S_TamskMouse, Journey::CardButton::Configure,
        [](Journey &j) { ASSERT_NE(openSensitivity(j), nullptr); }, kBlockWrite, enterAt(kLevel, 2000),
        [](EmulatedSNorrowKeyboard &m) {
            STamskMouseStruct held = STamskMouseStruct::defaultConfig();
            held.profileName = GlobalTool::utf16BigEndianBytes(QStringLiteral("Home"), 32);
            m.setConfigBlock(held.toBytes());
        },
        [](EmulatedSNorrowKeyboard &m) -> JourneyValue {
            const auto held = STamskMouseStruct::fromBytes(m.configBlock());
            if (!held)
                return std::nullopt;
            return QString::number(held->dpiConfig[kLevel].xValue);
        },
        QStringLiteral("1200"), QStringLiteral("2000"));
}

// The Tamsk keyboard plugged beside (its answers are the mouse's kinds,
// through the same reply hub), holding Home: its A given B on its key tab.
OutlivingBeside tamskKeyboardBeside()
{
    // The offset of A's entry in the keyboard's block: entries take 12 bytes each and begin at 40,
    // so map index 3 would start at 40 + 36 = 76. The index comes from the compact layout's table.
    const qsizetype keyA = 40 + 12 * qsizetype(keyLayoutInfo(KeyLayoutTable::Compact, KeyConfig::k_A).mapIndex);
    return emulatedBeside<EmulatedSNorrowKeyboard>(
        QStringLiteral("tamsk-keyboard"), DeviceType::S_TamskKB, Journey::CardButton::Extra,
        [](Journey &j) { ASSERT_TRUE((keyboardJourneyOpenTab<STamskConfigVC>(j, DeviceType::S_TamskKB, FunctionType::key))); },
        kBlockWrite, [](Journey &j) { snJourneyAssign(j, KeyConfig::k_A, QStringLiteral("B")); },
        [](EmulatedSNorrowKeyboard &k) {
            KeyboardMappingInfo held = STamskConfigVC::newTamskProfile(QStringLiteral("Home"));
            held.enable = 1;
            held.currentColorTheme = 3;
            k.setConfigBlock(held.toBytes());
        },
        [keyA](EmulatedSNorrowKeyboard &k) { return keyEntryName(k.configBlock(), keyA, QStringLiteral("A")); },
        QStringLiteral("A"), QStringLiteral("B"));
}

// The second level to 2000, its answer late, and meanwhile a second Tamsk
// mouse's level or the Tamsk keyboard's A changed through its own card:
// each write ends on its own device, nothing else is told.
TEST(TamskMouseJourneys, LevelBesideAnotherDevice)
{
    const JourneyStart withTheKeyboardListed = [](Journey &j) {
        // The keyboard's group is not on the shell's default list either.
        auto list = j.shell().backend.matchingList();
        const HidDeviceInfo keyboard = DeviceEmulators::makerDevice(EmulatedTamsk::keyboardPid, QString());
        list.append({keyboard.vendorId, keyboard.productId});
        j.shell().backend.setMatchingList(list);
        KeyboardProfileStore::sTamsk().saveConfigs({});
        // start reads the matching list back and appends the mouse to it, so the keyboard's entry
        // added above stays in. Calling it last also means that both are listed before a device is
        // plugged.
        start(j);
    };
    OutlivingJourney o = outlivingLevels;
    // A copy is changed, so the other test keeps both settings. The second setting is dropped
    // here: the second change is made on the device beside, once with the twin and once with the
    // keyboard.
    o.second.reset();
    o.besides = {tamskMouseTwin(), tamskKeyboardBeside()};
    o.besideLateMs = keyboardBesideLateMs;
    expectJourneys(withTheKeyboardListed, besideRows(o));
}

// A second Tamsk mouse beside the first, its third level at 1800 (the
// first's at 1600): the first's second level to 2000, its answer late; the
// second's sensitivity opened from its card and kept open while the first's
// answer comes in; then the second's second level to 2200. The second mouse
// keeps its own third level: the end of the first's write leaves the
// profile the second's page edits alone.
constexpr int kThirdLevel = 2;

// The view reads level index 2 on the journey's second mouse, number 1. If the end of the first
// mouse's write replaced the profile being edited, the last step's write would carry the first's
// 1600 along with 2200, as all the stages lie in one field. Expecting 1800 after the last step
// catches that.
const QList<JourneyRow> twinProfileRows = {
    {"the first's level answered late while the second's sensitivity stays open",
     {levelView(kThirdLevel, 1)},
     {
         {.what = "the first's level changed, its answer late; the second's sensitivity opened",
          .act =
              [](Journey &j) {
                  auto *twin = qobject_cast<EmulatedSNorrowKeyboard *>(j.plug(QStringLiteral("tamsk-mouse")));
                  ASSERT_NE(twin, nullptr);
                  STamskMouseStruct held = STamskMouseStruct::defaultConfig();
                  held.profileName = GlobalTool::utf16BigEndianBytes(QStringLiteral("Home"), 32);
                  // 1800 differs from the first mouse's 1600, so a mix-up of the two profiles
                  // shows in the value. The second level is left alike on both.
                  held.dpiConfig[kThirdLevel].xValue = held.dpiConfig[kThirdLevel].yValue = 1800;
                  twin->setConfigBlock(held.toBytes());
                  j.idle();
                  // start has left the first mouse's sensitivity open, so going home makes
                  // openSensitivity begin from a card again.
                  ASSERT_TRUE(j.backHome());
                  ASSERT_NE(openSensitivity(j), nullptr);
                  EmulatedDevice *first = j.device();
                  j.fail(kBlockWrite, 1, Fault::Late, keyboardBesideLateMs);
                  enterAt(kLevel, 2000)(j);
                  // Waits until the delayed write has met the mouse, in turns of 50 ms up to 3000
                  // ms. Going on earlier could move to the second mouse while the first's write
                  // was still to be sent, which is another case than the one wanted.
                  for (qint64 waited = 0; first->requestFaultsLeft(kBlockWrite) > 0 && waited < 3000; waited += 50)
                      j.shell().settle(50);
                  // The waits are shortened from here on, so that the pages can be worked while
                  // the first's answer is still to come.
                  j.idleLimitMs = 200;
                  j.turnSettleMs = 50;
                  ASSERT_TRUE(j.backHome());
                  // Number 1 is the second mouse's card. Its profiles page is then already shown,
                  // so openSensitivity does not open the first mouse's card.
                  ASSERT_TRUE(j.openCard(DeviceType::S_TamskMouse, Journey::CardButton::Configure, 1));
                  j.idle();
                  ASSERT_NE(openSensitivity(j), nullptr);
              },
          .holds = "1800"},
         {.what = "the first's answer in, the second's page still shown",
          .act =
              [](Journey &j) {
                  // Waits 1000 ms beyond the delay, so that the answer is in and what follows from
                  // it has been done. The row's view looks at the second mouse, so the first's
                  // 2000 is checked directly below.
                  j.shell().settle(keyboardBesideLateMs + 1000);
                  // The first took its change.
                  EmulatedSNorrowKeyboard *first = tamskMouseOf(j);
                  ASSERT_NE(first, nullptr);
                  const auto held = STamskMouseStruct::fromBytes(first->configBlock());
                  ASSERT_TRUE(held);
                  EXPECT_EQ(held->dpiConfig[kLevel].xValue, 2000);
              },
          .holds = "1800"},
         {.what = "the second's second level to 2200", .act = enterAt(kLevel, 2200), .holds = "1800"},
     }},
};

TEST(TamskMouseJourneys, EachMousesPageEditsItsOwnProfile) { expectJourneys(start, twinProfileRows); }

// --- A stored profile edited off the mouse, then applied ---------------------------

const QByteArray kOffice = GlobalTool::utf16BigEndianBytes(QStringLiteral("Office"), 32);

std::optional<STamskMouseStruct> storedOffice()
{
    for (const STamskMouseStruct &p : STamskMouseCacheManager::shared().loadConfigs())
        if (GlobalTool::utf16BigEndianString(p.profileName) == QStringLiteral("Office"))
            return p;
    return std::nullopt;
}

// The mouse holds Home, the list keeps Office (both at 1200); the profile
// list shown.
const JourneyStart startWithStored = [](Journey &j) {
    STamskMouseStruct office = STamskMouseStruct::defaultConfig();
    office.profileName = kOffice;
    // save replaces the whole list, so Office is the one stored profile and sits at row 0, the row
    // that later steps open or apply.
    STamskMouseCacheManager::shared().save({office});
    const HidDeviceInfo info = DeviceEmulators::makerDevice(0x205D, QString());
    auto list = j.shell().backend.matchingList();
    list.append({info.vendorId, info.productId});
    j.shell().backend.setMatchingList(list);
    ASSERT_NE(j.plug(QStringLiteral("tamsk-mouse")), nullptr);
    STamskMouseStruct held = STamskMouseStruct::defaultConfig();
    held.profileName = GlobalTool::utf16BigEndianBytes(QStringLiteral("Home"), 32);
    tamskMouseOf(j)->setConfigBlock(held.toBytes());
    ASSERT_TRUE(j.openCard(DeviceType::S_TamskMouse, Journey::CardButton::Configure));
    j.idle();
    ASSERT_NE(j.pageAs<STamskMouseConfigVC>(), nullptr);
};

// Office as its page shows it while it is not the mouse's (the page of the
// mouse's own profile is the mouse's view).
const JourneyView officeLevel{
    .name = QStringLiteral("second level's DPI of Office shown"),
    .page = [](Journey &j) -> JourneyValue {
        STamskSensetiveView *panel = shownSensitivity(j);
        // isNeedSync splits the one panel between two views: unset, the page edits Office and this
        // view has the value; set, the page works on the mouse and heldLevel has it. At most one
        // of them gives a page value at a time.
        if (!panel || panel->levelViews.size() <= kLevel || KSaveKeyData::shared().isNeedSync)
            return std::nullopt;
        return panel->levelViews[kLevel]->xyBtn->text();
    },
};

// The store takes the page's changes when the page is left.
const JourneyView storedOfficeLevel{
    .name = QStringLiteral("second level's DPI of Office stored"),
    .page = {},
    .device = {},
    .stored = []([[maybe_unused]] Journey &j) -> JourneyValue {
        // No value means that Office is not in the list, which the row expects once it has been
        // applied.
        if (const auto p = storedOffice())
            return QString::number(p->dpiConfig[kLevel].xValue);
        return std::nullopt;
    },
};

// What the mouse holds, and the page where it talks to the mouse.
const JourneyView heldLevel{
    .name = QStringLiteral("second level's DPI the mouse holds"),
    .page = [](Journey &j) -> JourneyValue {
        // The flag holds back just the page's value; the mouse's is given either way. Office's
        // 2000 on the page is therefore not compared with the 1200 the mouse still holds.
        if (!KSaveKeyData::shared().isNeedSync)
            return std::nullopt;
        return secondLevel.page(j);
    },
    .device = secondLevel.device,
};

void openSensitivityOfOffice(Journey &j)
{
    auto *profiles = j.pageAs<STamskMouseConfigVC>();
    ASSERT_NE(profiles, nullptr);
    profiles->handleListTableClick(true, 0, {}, 0);
    j.idle();
    auto *f = j.pageAs<STamskMouseFunctionVC>();
    ASSERT_NE(f, nullptr);
    f->selectFunction(FunctionType::mouseInsensitive);
    j.idle();
    ASSERT_NE(shownSensitivity(j), nullptr);
}

// The values stand in the order of the views: page of Office, stored Office, mouse. 2000 moves one
// place at a time: when typed they are 2000, 1200, 1200; after Back the store has it, none, 2000,
// 1200; once applied the mouse has it and Office has left the list, none, none, 2000.
const QList<JourneyRow> storedRows = {
    {"stored profile edited off the mouse, then applied",
     {officeLevel, storedOfficeLevel, heldLevel},
     {
         {.what = "Office opened from the list, 2000 entered",
          .act =
              [](Journey &j) {
                  openSensitivityOfOffice(j);
                  enterLevel(j, 2000);
              },
          .holdsEach = {"2000", "1200", "1200"}},
         {.what = "back to the list",
          .act = [](Journey &j) { j.back(); },
          .holdsEach = {std::nullopt, "2000", "1200"}},
         {.what = "Office applied",
          .act = [](Journey &j) { j.pageAs<STamskMouseConfigVC>()->applyListRow(0); },
          .holdsEach = {std::nullopt, std::nullopt, "2000"}},
         {.what = "the mouse's profile opened",
          .act = [](Journey &j) { ASSERT_NE(openSensitivity(j), nullptr); },
          .holdsEach = {std::nullopt, std::nullopt, "2000"}},
         {.what = "back to the list, the mouse's profile opened again",
          .act =
              [](Journey &j) {
                  j.back();
                  j.idle();
                  ASSERT_NE(openSensitivity(j), nullptr);
              },
          .holdsEach = {std::nullopt, std::nullopt, "2000"}},
     }},
};

TEST(TamskMouseJourneys, StoredProfileAppliedWithAChangeMadeOffTheMouse)
{
    expectJourneys(startWithStored, storedRows);
}

// --- The mouse's profile filed ---------------------------------------------

// The mouse's own profile "Home" changed on the mouse, back on the
// profiles, then the stored "Office" applied: "Home" is filed as the mouse
// held it.
TEST(TamskMouseJourneys, ApplyingAStoredProfileFilesWhatTheMouseHeld)
{
    // `part` is copied into the lookup, which outlives this call. The start stores just Office, so
    // no value comes back until applying has filed Home.
    const auto filedOf = [](std::function<QString(const STamskMouseStruct &)> part) {
        return [part](Journey &) -> JourneyValue {
            for (const STamskMouseStruct &p : STamskMouseCacheManager::shared().loadConfigs())
                if (GlobalTool::utf16BigEndianString(p.profileName) == QStringLiteral("Home"))
                    return part(p);
            return std::nullopt;
        };
    };
    const auto properties = [](Journey &j) {
        auto *f = j.pageAs<STamskMouseFunctionVC>();
        return f ? qobject_cast<STamskPropertyView *>(f->shownPanel()) : nullptr;
    };
    // The member pointer names the row of cells and is followed when the step runs, as the panel
    // is built after this point. Cell 2 of the report rates must give 1000, and cell 1 of the
    // wheel directions must give 1.
    const auto clickCell = [properties](QList<MouseNumView *> STamskPropertyView::*cells, int index) {
        return [properties, cells, index](Journey &j) {
            STamskPropertyView *v = properties(j);
            ASSERT_NE(v, nullptr);
            j.click(static_cast<QWidget *>((v->*cells).at(index)));
        };
    };
    const int sensitivity = int(FunctionType::mouseInsensitive);
    const int property = int(FunctionType::mouseProperty);
    // Each change moves away from the value a default profile has: 1200 to 2000, 500 to 1000, 0 to
    // 1 and 1 to 7. A Home filed from defaults or from before the change would therefore fail.
    const QList<FiledProfileSetting> settings{
        {.name = QStringLiteral("second level's DPI"), .tab = sensitivity,
         .change = [](Journey &j) { enterLevel(j, 2000); },
         .changed = QStringLiteral("2000"),
         .filed = filedOf([](const STamskMouseStruct &p) { return QString::number(p.dpiConfig[kLevel].xValue); })},
        {.name = QStringLiteral("report rate"), .tab = property,
         .change = clickCell(&STamskPropertyView::selectMouseView, 2),
         .changed = QStringLiteral("1000"),
         .filed = filedOf([](const STamskMouseStruct &p) { return QString::number(p.pollrate); })},
        {.name = QStringLiteral("wheel direction"), .tab = property,
         .change = clickCell(&STamskPropertyView::selectRollView, 1),
         .changed = QStringLiteral("1"),
         .filed = filedOf([](const STamskMouseStruct &p) { return QString::number(p.wheelDirection); })},
        {.name = QStringLiteral("wheel speed"), .tab = property,
         .change =
             [properties](Journey &j) {
                 STamskPropertyView *v = properties(j);
                 ASSERT_NE(v, nullptr);
                 v->setWheelSpeed(7);
             },
         .changed = QStringLiteral("7"),
         .filed = filedOf([](const STamskMouseStruct &p) { return QString::number(p.wheelSpeed); })},
    };
    const FiledProfileJourney filing{
        .openOwn =
            [](Journey &j, const FiledProfileSetting &s) {
                auto *profiles = j.pageAs<STamskMouseConfigVC>();
                ASSERT_NE(profiles, nullptr);
                profiles->handleCurrentTableClick(true, 0, {}, 0);
                j.idle();
                auto *f = j.pageAs<STamskMouseFunctionVC>();
                ASSERT_NE(f, nullptr);
                f->selectFunction(FunctionType(s.tab));
                j.idle();
            },
        .applyStored = [](Journey &j) { applyJourneyStoredProfile<STamskMouseConfigVC>(j, QStringLiteral("Office")); },
    };
    expectJourneys(startWithStored, filedProfileRows(filing, settings));
}

// The mouse's own "Home" given 2000 on its second level, the answer late;
// at once back on the profiles and the stored "Office" applied while the
// write is still out: "Home" is filed as the mouse holds it once that
// write ended (2000), and the mouse holds Office.
TEST(TamskMouseJourneys, ApplyingWhileAWriteIsOutFilesItsChange)
{
    const JourneyView filedHome{
        .name = QStringLiteral("second level of Home as filed"),
        .stored = [](Journey &) -> JourneyValue {
            for (const STamskMouseStruct &p : STamskMouseCacheManager::shared().loadConfigs())
                if (GlobalTool::utf16BigEndianString(p.profileName) == QStringLiteral("Home"))
                    return QString::number(p.dpiConfig[kLevel].xValue);
            return std::nullopt;
        },
    };
    const JourneyView heldName{
        .name = QStringLiteral("the mouse's profile"),
        .device = [](Journey &j) -> JourneyValue {
            EmulatedSNorrowKeyboard *m = tamskMouseOf(j);
            if (!m || !m->isPlugged())
                return std::nullopt;
            const auto held = STamskMouseStruct::fromBytes(m->configBlock());
            if (!held)
                return std::nullopt;
            // A name shorter than its field is padded: Office takes 12 of the 32 bytes, so zero
            // characters are removed before the text is compared.
            return GlobalTool::utf16BigEndianString(held->profileName).remove(QChar(0));
        },
    };
    const QList<JourneyRow> rows = {
        {"the level answered late, Office applied at once",
         {filedHome, heldName},
         {
             {.what = "Home's level to 2000, late; back, Office applied at once",
              .act =
                  [](Journey &j) {
                      auto *profiles = j.pageAs<STamskMouseConfigVC>();
                      ASSERT_NE(profiles, nullptr);
                      profiles->handleCurrentTableClick(true, 0, {}, 0);
                      j.idle();
                      auto *f = j.pageAs<STamskMouseFunctionVC>();
                      ASSERT_NE(f, nullptr);
                      f->selectFunction(FunctionType::mouseInsensitive);
                      j.idle();
                      // Counting from the entry, Back comes at 50 ms and the apply at 100 ms,
                      // while the write is answered at about 2000 ms. The count of 1 leaves the
                      // later write of Office undisturbed. Filing Home at once would store a level
                      // the mouse has not confirmed, so the apply has to wait for that write.
                      j.fail(kBlockWrite, 1, Fault::Late, 2000);
                      enterLevel(j, 2000);
                      j.shell().settle(50);
                      j.back();
                      j.shell().settle(50);
                      profiles = j.pageAs<STamskMouseConfigVC>();
                      ASSERT_NE(profiles, nullptr);
                      // One row in the list means that Home is not filed yet and that row 0 is
                      // Office.
                      ASSERT_EQ(profiles->listRows.size(), 1);
                      profiles->applyListRow(0);
                  },
              .holdsEach = {"2000", "Office"},
              .faultsMet = {kBlockWrite}},
         }},
    };
    expectJourneys(startWithStored, rows);
}

// Every page of the Tamsk mouse shown, relabelled, its tabs, reopened:
// nothing the mouse holds is written.
TEST(TamskMouseJourneys, ShowingThePagesWritesNothing)
{
    const auto tab = [](FunctionType t) {
        return [t](Journey &j) {
            auto *f = j.pageAs<STamskMouseFunctionVC>();
            ASSERT_NE(f, nullptr);
            f->selectFunction(t);
            j.idle();
        };
    };
    const auto openProfiles = [](Journey &j) {
        ASSERT_TRUE(j.openCard(DeviceType::S_TamskMouse, Journey::CardButton::Configure));
        j.idle();
        ASSERT_NE(j.pageAs<STamskMouseConfigVC>(), nullptr);
    };
    // The mouse keeps the block its emulator comes with, and no page is opened: each entry below
    // opens its own, so that the opening is covered as well.
    const JourneyStart plugged = [](Journey &j) { ASSERT_NE(plugTamskMouse(j), nullptr); };
    expectJourneys(plugged, quietPageRows({
                                {.name = QStringLiteral("profiles"), .open = openProfiles},
                                {.name = QStringLiteral("the mouse's profile"),
                                 .open =
                                     [openProfiles](Journey &j) {
                                         openProfiles(j);
                                         j.pageAs<STamskMouseConfigVC>()->handleCurrentTableClick(true, 0, {}, 0);
                                         j.idle();
                                         ASSERT_NE(j.pageAs<STamskMouseFunctionVC>(), nullptr);
                                     },
                                 .tabs = {{QStringLiteral("buttons"), tab(FunctionType::mouseKey)},
                                          {QStringLiteral("sensitivity"), tab(FunctionType::mouseInsensitive)},
                                          {QStringLiteral("properties"), tab(FunctionType::mouseProperty)}}},
                                {.name = QStringLiteral("firmware"),
                                 .open =
                                     [](Journey &j) {
                                         ASSERT_TRUE(j.openCard(DeviceType::S_TamskMouse,
                                                                Journey::CardButton::Firmware));
                                         j.idle();
                                     }},
                            }));
}

} // namespace
