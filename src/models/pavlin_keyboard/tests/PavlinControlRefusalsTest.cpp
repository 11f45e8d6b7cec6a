// The Pavlin keyboard's function page controls refused by the keyboard (the
// table body: KeyboardControlRefusals.h): the page shows what the keyboard
// holds and says the change failed.

#include "models/snorrow/tests/KeyboardControlRefusals.h"

#include "models/pavlin_keyboard/FunctionLightView.h"
#include "models/pavlin_keyboard/PavlinConfigVC.h"
#include "models/pavlin_keyboard/PavlinFunctionVC.h"
#include "models/pavlin_keyboard/emulator/EmulatedPavlinKeyboard.h"

#include "models/pavlin_keyboard/FunctionDownView.h"
#include "models/pavlin_keyboard/PavlinMacroManager.h"
#include "support/KeyMapJourneys.h"
#include "support/OutlivingJourneys.h"

#include "device/GlobalTool.h"
#include "keyboard/KeyLayouts.h"
#include "keyboard/views/KeyPanelRules.h"
#include "keyboard/views/KeyboardLeftPanel.h"
#include "keyboard/views/SegmentedSlider.h"
#include "kit/SelectTableView.h"

#include <QTest>
#include "macro/MacroDataManager.h"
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

// The keyboard holds the profile "Home" (its configuration on, each key's
// entry naming its key), its lighting the single effect (3) at full
// brightness in white; the macros "Free" and "Next" are stored, unbound;
// the function page open on `tab` (none: the profile page is shown, the
// profile "Game" stored beside the keyboard's).
JourneyStart pvRefusalStart(std::optional<FunctionType> tab, const QString &emulator = QStringLiteral("pavlin-keyboard"))
{
    return [tab, emulator](Journey &j) {
        KeyboardMappingInfo game;
        game.flag = KeyboardMappingInfo::storedFlag;
        game.profileName = GlobalTool::utf16BigEndianBytes(QStringLiteral("Game"), KeyboardMappingInfo::nameSize);
        for (qsizetype i = 0; i < qsizetype(game.keyboardMappings.size()); ++i)
            game.keyboardMappings[i].keyCode = quint32(i);
        KeyboardProfileStore::pavlin().saveConfigs(tab ? QList<KeyboardMappingInfo>{} : QList<KeyboardMappingInfo>{game});
        KeyClass::shared().keyValue.clear();
        KeyClass::shared().macroKeyValue.clear();
        MacroDataManager::shared().saveMacros(
            {unboundJourneyMacro(QStringLiteral("Free")), unboundJourneyMacro(QStringLiteral("Next"))},
            MacroDeviceType::PavlinKb);
        ASSERT_NE(j.plug(emulator), nullptr);
        KeyboardMappingInfo held;
        held.flag = KeyboardMappingInfo::storedFlag;
        held.profileName = GlobalTool::utf16BigEndianBytes(QStringLiteral("Home"), KeyboardMappingInfo::nameSize);
        held.enable = 1;
        held.currentColorTheme = 3;
        held.led_custom_enable = 0;
        held.singleTheme.brightness = 255;
        held.singleTheme.color = SHColorStruct{255, 255, 255};
        held.volumeLv = 2;
        for (qsizetype i = 0; i < qsizetype(held.keyboardMappings.size()); ++i)
            held.keyboardMappings[i].keyCode = quint32(i);
        j.deviceAs<EmulatedPavlinFlashKeyboard>()->setConfigBlock(held.toBytes());
        ASSERT_TRUE(j.openCard(DeviceType::PavlinKeyBoard, Journey::CardButton::Configure));
        j.idle();
        auto *profiles = j.pageAs<PavlinConfigVC>();
        ASSERT_NE(profiles, nullptr);
        if (!tab)
            return;
        profiles->handleCurrentTableClick(true, 0, {}, 0);
        j.idle();
        auto *f = j.pageAs<PavlinFunctionVC>();
        ASSERT_NE(f, nullptr);
        j.click(f->topView->button(*tab));
        j.idle();
    };
}

// A clicked on the key picture, `category` (and `entry` of it) chosen,
// saved.
void pvRefusalAssignA(Journey &j, qint64 category, const QString &entry)
{
    auto *f = j.pageAs<PavlinFunctionVC>();
    ASSERT_NE(f, nullptr);
    j.click(f->dwonView->buttonFor(KeyConfig::k_A));
    KeyboardLeftPanel *panel = f->leftView;
    const auto pick = [panel](const QString &text) {
        const qsizetype row = panel->selectTb->datas.indexOf(text);
        ASSERT_GE(row, 0) << text.toStdString();
        panel->selectTb->clickHandle(int(row));
    };
    panel->openCategoryList();
    pick(KeyPanelRules::categoryTitle(category));
    if (!entry.isEmpty()) {
        panel->openValueList();
        pick(entry);
    }
    j.click(static_cast<QWidget *>(panel->sureBtn));
}

// What `key` does as the key picture says and as the keyboard's entry of
// it says (a macro by its record's name in the macro flash).
JourneyView pvRefusalKeyView(KeyConfig key, const QString &own)
{
    return {
        .name = QStringLiteral("what %1 does").arg(own),
        .page = [key](Journey &j) -> JourneyValue {
            auto *f = j.pageAs<PavlinFunctionVC>();
            if (!f || !f->dwonView->isVisible())
                return std::nullopt;
            return f->dwonView->tipFor(key).lower;
        },
        .device = [key, own](Journey &j) -> JourneyValue {
            const auto block = pvRefusalBlock(j);
            if (!block)
                return std::nullopt;
            const qsizetype at = 40 + 12 * qsizetype(keyInfoForIndex(key).mapIndex);
            if (key == KeyConfig::k_B) {
                const auto mapping = macroOfKeyB(*block, KeyLayoutTable::Standard);
                if (!mapping)
                    return std::nullopt;
                if (*mapping) {
                    auto *k = j.deviceAs<EmulatedPavlinFlashKeyboard>();
                    const auto m = PavlinMacroManager::parseMacroRecord(
                        k->flash(**mapping, int(EmulatedPavlinFlashKeyboard::kSectorSize)), **mapping);
                    return m ? m->name : QStringLiteral("(no macro at %1)").arg(**mapping);
                }
            }
            return keyEntryName(*block, at, own);
        },
    };
}

constexpr quint32 pvKeyWrite = 0xA0;     // a key's entry
constexpr quint32 pvBindWrite = 0xA3;    // a key's macro binding
constexpr quint32 pvRecordWrite = 0x06;  // a macro record into its erased sector

TEST(KeyboardControlRefusals, PavlinKeyAndMacroTabs)
{
    expectJourneys(pvRefusalStart(FunctionType::key),
                   keyboardControlRefusalRows(
                       keyTabControls(pvRefusalAssignA, pvKeyWrite, pvRefusalKeyView(KeyConfig::k_A, QStringLiteral("A")))));
    expectJourneys(pvRefusalStart(FunctionType::macro),
                   keyboardControlRefusalRows(macroTabControls<PavlinFunctionVC>(
                       pvRefusalKeyView(KeyConfig::k_B, QStringLiteral("B")), pvRecordWrite, pvBindWrite, pvBindWrite, pvRecordWrite)));
}

// The volume level of the UK edition's volume tab, as its slider shows it
// and as the keyboard's profile holds it (byte 1481).
const JourneyView pvRefusalVolume{
    .name = QStringLiteral("volume level"),
    .page = [](Journey &j) -> JourneyValue {
        auto *f = j.pageAs<PavlinFunctionVC>();
        if (!f || !f->leftView->slider->isVisible())
            return std::nullopt;
        return QString::number(f->leftView->slider->integerValue());
    },
    .device = [](Journey &j) -> JourneyValue {
        const auto block = pvRefusalBlock(j);
        if (!block || block->size() <= qsizetype(KeyboardLeftPanel::volumeOffset))
            return std::nullopt;
        return QString::number(quint8(block->at(KeyboardLeftPanel::volumeOffset)));
    },
};

// The volume slider stepped one level up with the keyboard.
void pvRefusalVolumeStep(Journey &j)
{
    auto *f = j.pageAs<PavlinFunctionVC>();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(f->leftView->slider->isVisible());
    f->leftView->slider->setFocus();
    QTest::keyClick(f->leftView->slider, Qt::Key_Right);
}

TEST(KeyboardControlRefusals, PavlinVolumeTab)
{
    const JourneyStart start = pvRefusalStart(FunctionType::volume, QStringLiteral("pavlin-keyboard-uk"));
    // The level is a one-byte write of the profile at its place.
    expectJourneys(start, keyboardControlRefusalRows({
                              {.control = "the volume slider", .write = 0x01, .change = pvRefusalVolumeStep,
                               .view = pvRefusalVolume},
                          }));
}

// The volume level moved while the keyboard answers late, refuses late,
// or the user leaves, turns the carousel or switches the language: the
// level is the keyboard's and its write runs to its end; a refusal after
// the tab went is told once on the page shown.
TEST(KeyboardControlRefusals, PavlinVolumeOutlivesThePage)
{
    const auto tab = [](FunctionType t) {
        return [t](Journey &j) {
            auto *f = j.pageAs<PavlinFunctionVC>();
            ASSERT_NE(f, nullptr);
            j.click(f->topView->button(t));
        };
    };
    const OutlivingJourney volume{
        .name = QStringLiteral("volume"),
        .kind = DeviceType::PavlinKeyBoard,
        .first = {.view = pvRefusalVolume,
                  .start = QStringLiteral("2"),
                  .changed = QStringLiteral("3"),
                  .change = pvRefusalVolumeStep,
                  .writeKind = 0x01},
        .reopen =
            [tab](Journey &j) {
                auto *profiles = j.pageAs<PavlinConfigVC>();
                ASSERT_NE(profiles, nullptr);
                profiles->handleCurrentTableClick(true, 0, {}, 0);
                j.idle();
                tab(FunctionType::volume)(j);
                j.idle();
            },
        .otherTab = tab(FunctionType::key),
    };
    expectJourneys(pvRefusalStart(FunctionType::volume, QStringLiteral("pavlin-keyboard-uk")), outlivingRows(volume));
}

namespace {

// Back to the profiles, the first profile opened again, and `tab` shown.
void reopenOnTab(Journey &j, FunctionType tab)
{
    j.back();
    j.idle();
    auto *profiles = j.pageAs<PavlinConfigVC>();
    ASSERT_NE(profiles, nullptr);
    profiles->handleCurrentTableClick(true, 0, {}, 0);
    j.idle();
    auto *f = j.pageAs<PavlinFunctionVC>();
    ASSERT_NE(f, nullptr);
    j.click(f->topView->button(tab));
}

// "Read again" on the unknown-value note, clicked.
void readAgainOnTheNote(Journey &j)
{
    QWidget *button = j.find(QStringLiteral("unknownValueReadAgain"));
    ASSERT_NE(button, nullptr);
    j.click(button);
}

} // namespace

// The volume level's write unanswered in time: the outcome is unknown, so
// the level is read back and the slider shows what the keyboard holds. The
// answer after the time-out (the keyboard took it): nothing is told. Never
// taken: the keyboard holds the level before, and that is told. The
// read-back unanswered too: told once, the tab says the level is unknown
// (the slider at the level last known) until "read again" reads it or a
// level is taken.
TEST(KeyboardControlRefusals, PavlinVolumeTimeOutIsReadBack)
{
    using Fault = EmulatedDevice::RequestFault;
    const auto reopen = [](Journey &j) { reopenOnTab(j, FunctionType::volume); };
    const auto readAgain = readAgainOnTheNote;
    const JourneyView note = unknownValueNote();
    const QString hidden = QStringLiteral("hidden");
    const QString shown = QStringLiteral("shown");
    struct Case {
        const char *name;
        std::function<void(Journey &)> faults;
        JourneyOutcome outcome;
        QString holds;
    };
    const QList<Case> cases{
        {"answered after its time-out",
         [](Journey &j) { j.fail(0x01, 1, Fault::Late, 3500); }, JourneyOutcome::Agree, QStringLiteral("3")},
        {"never taken", [](Journey &j) { j.fail(0x01, 1, Fault::Silent); }, JourneyOutcome::ToldFailure,
         QStringLiteral("2")},
    };
    QList<JourneyRow> rows;
    for (const Case &c : cases)
        rows.append({QStringLiteral("the volume level ") + QString::fromLatin1(c.name), {pvRefusalVolume, note}, {
            {.what = "the slider stepped up",
             .act = [c](Journey &j) {
                 c.faults(j);
                 pvRefusalVolumeStep(j);
             },
             .outcome = c.outcome, .holdsEach = {c.holds, hidden}, .toldOnce = c.outcome == JourneyOutcome::ToldFailure},
            {.what = "the tab opened again", .act = reopen, .holdsEach = {c.holds, hidden}},
        }});
    const auto unanswered = [](Journey &j) {
        j.fail(0x01, 1, Fault::Silent);
        j.fail(0x02, 1, Fault::Silent);
        pvRefusalVolumeStep(j);
    };
    // Unknown: the slider shows the level last known, the device the level
    // it kept; the note says the page does not know it.
    const JourneyStep unknown{.what = "the slider stepped up, its write and read-back unanswered",
                              .act = unanswered, .outcome = JourneyOutcome::ToldFailure,
                              .holdsEach = {QStringLiteral("2"), shown}, .toldOnce = true};
    rows.append({"the volume level unknown, read again", {pvRefusalVolume, note}, {
        unknown,
        {.what = "read again, unanswered once more",
         .act = [readAgain](Journey &j) {
             j.fail(0x02, 1, Fault::Silent);
             readAgain(j);
         },
         .outcome = JourneyOutcome::ToldFailure, .holdsEach = {QStringLiteral("2"), shown}, .toldOnce = true},
        {.what = "read again, answered", .act = readAgain, .holdsEach = {QStringLiteral("2"), hidden}},
    }});
    rows.append({"the volume level unknown, then a level taken", {pvRefusalVolume, note}, {
        unknown,
        {.what = "the slider stepped up again", .act = pvRefusalVolumeStep, .holdsEach = {QStringLiteral("3"), hidden}},
    }});
    rows.append({"the volume level unknown, on another tab and back", {pvRefusalVolume, note}, {
        unknown,
        {.what = "the key tab",
         .act = [](Journey &j) {
             auto *f = j.pageAs<PavlinFunctionVC>();
             ASSERT_NE(f, nullptr);
             j.click(f->topView->button(FunctionType::key));
         },
         .holdsEach = {std::nullopt, hidden}},
        {.what = "the volume tab again",
         .act = [](Journey &j) {
             auto *f = j.pageAs<PavlinFunctionVC>();
             ASSERT_NE(f, nullptr);
             j.click(f->topView->button(FunctionType::volume));
         },
         .holdsEach = {QStringLiteral("2"), shown}},
    }});
    expectJourneys(pvRefusalStart(FunctionType::volume, QStringLiteral("pavlin-keyboard-uk")), rows);
}

// What B does as the key picture and the keyboard say (pvRefusalKeyView),
// and as this computer's store says: the stored macro that runs B, else B.
JourneyView pvMacroKeyBView()
{
    JourneyView v = pvRefusalKeyView(KeyConfig::k_B, QStringLiteral("B"));
    v.stored = [](Journey &) -> JourneyValue {
        const auto b = quint8(keyInfoForIndex(KeyConfig::k_B).mapIndex);
        for (const MacroDataModel &m : MacroDataManager::shared().macros(MacroDeviceType::PavlinKb))
            if (m.isOpen && m.macroKeyCode.contains(b))
                return m.name;
        return QStringLiteral("B");
    };
    return v;
}

// A macro transfer of the macro tab unanswered in time: its outcome is
// unknown, so what the keyboard holds for the key is read back and the
// page shows that, told only when the keyboard did not take it. The read
// unanswered too: told once, the tab says the key's macro is unknown, and
// no macro transfer goes out until a read of it succeeds.
TEST(KeyboardControlRefusals, PavlinMacroTimeOutIsReadBack)
{
    using Fault = EmulatedDevice::RequestFault;
    constexpr quint32 entryRead = 0x02;
    // Past the keyboard channel's 3 s give-up.
    constexpr int afterTimeOutMs = 3500;
    const auto bind = [](Journey &j) { macroJourneyAction<PavlinFunctionVC>(j, QStringLiteral("Free")); };
    const auto faultThen = [](std::function<void(Journey &)> faults, std::function<void(Journey &)> act) {
        return [faults, act](Journey &j) {
            faults(j);
            act(j);
        };
    };
    const auto reopen = [](Journey &j) { reopenOnTab(j, FunctionType::macro); };
    const auto readAgain = readAgainOnTheNote;
    const QList<JourneyView> views{pvMacroKeyBView(), unknownValueNote()};
    const QString hidden = QStringLiteral("hidden");
    const QString shown = QStringLiteral("shown");
    const QString free = QStringLiteral("Free");
    const QString own = QStringLiteral("B");
    QList<JourneyRow> rows;
    rows.append({"a macro bound to B, its binding answered after its time-out", views, {
        {.what = "Free bound to B", .act = faultThen([](Journey &j) { j.fail(pvBindWrite, 1, Fault::Late, afterTimeOutMs); }, bind),
         .holdsEach = {free, hidden}, .faultsMet = {pvBindWrite}},
        {.what = "the tab opened again", .act = reopen, .holdsEach = {free, hidden}},
    }});
    rows.append({"a macro bound to B, its record never taken", views, {
        {.what = "Free bound to B", .act = faultThen([](Journey &j) { j.fail(pvRecordWrite, 1, Fault::Silent); }, bind),
         .outcome = JourneyOutcome::ToldFailure, .holdsEach = {own, hidden}, .toldOnce = true},
        {.what = "the tab opened again", .act = reopen, .holdsEach = {own, hidden}},
    }});
    rows.append({"a macro taken off B, answered after its time-out", views, {
        {.what = "Free bound to B", .act = bind, .holdsEach = {free, hidden}},
        {.what = "Free taken off B", .act = faultThen([](Journey &j) { j.fail(pvBindWrite, 1, Fault::Late, afterTimeOutMs); }, bind),
         .holdsEach = {own, hidden}, .faultsMet = {pvBindWrite}},
        {.what = "the tab opened again", .act = reopen, .holdsEach = {own, hidden}},
    }});
    // The configuration check a binding sets off reads first (one byte of
    // the block, a second after the binding went out): it and the read
    // after the time-out go unanswered.
    const auto unanswered = [](Journey &j) {
        j.fail(pvBindWrite, 1, Fault::Silent);
        j.fail(entryRead, 2, Fault::Silent);
    };
    rows.append({"a macro bound to B, its binding and the read after it unanswered", views, {
        {.what = "Free bound to B", .act = faultThen(unanswered, bind), .outcome = JourneyOutcome::ToldFailure,
         .holdsEach = {own, shown}, .toldOnce = true, .faultsMet = {pvBindWrite, entryRead}},
        {.what = "Free bound to B again, the read before it unanswered",
         .act = faultThen([](Journey &j) { j.fail(entryRead, 1, Fault::Silent); }, bind),
         .outcome = JourneyOutcome::ToldFailure, .holdsEach = {own, shown}, .toldOnce = true, .faultsMet = {entryRead}},
        {.what = "read again, unanswered once more",
         .act = faultThen([](Journey &j) { j.fail(entryRead, 1, Fault::Silent); }, readAgain),
         .outcome = JourneyOutcome::ToldFailure, .holdsEach = {own, shown}, .toldOnce = true, .faultsMet = {entryRead}},
        {.what = "read again, answered", .act = readAgain, .holdsEach = {own, hidden}},
        {.what = "Free bound to B", .act = bind, .holdsEach = {free, hidden}},
    }});
    expectJourneys(pvRefusalStart(FunctionType::macro), rows);
}

TEST(KeyboardControlRefusals, PavlinProfilePage)
{
    // A profile goes out in pieces of the configuration block (0x01), the
    // name alone as 0xA4.
    expectJourneys(pvRefusalStart(std::nullopt),
                   keyboardControlRefusalRows(profilePageControls<PavlinConfigVC>(pvRefusalBlock, 0x01, 0xA4)));
}

TEST(KeyboardControlRefusals, PavlinLightTab)
{
    const JourneyStart start = [](Journey &j) {
        pvRefusalStart(FunctionType::light)(j);
        ASSERT_NE(pvRefusalEffects(j), nullptr);
    };
    expectJourneys(start, keyboardControlRefusalRows(keyboardEffectControls(pvRefusalEffects, pvRefusalBlock, 0xA6, true)));
}

// The key save takes its turn on the keyboard's line, beside every other
// family speaking to that keyboard: it waits while another's turn is out,
// and the late answer of a save that timed out answers no later save.
class PavlinKeySaveLine : public VirtualTimeTest
{
protected:
    static int keySaves(const EmulatedPavlinFlashKeyboard *k)
    {
        int n = 0;
        for (const QByteArray &r : k->outputReports())
            n += r.size() > 2 && quint8(r.at(2)) == 0xA0 ? 1 : 0;
        return n;
    }
};

TEST_F(PavlinKeySaveLine, AKeySaveWaitsForAnotherFamilysTurnOnTheKeyboardsLine)
{
    Journey j(scheduler);
    pvRefusalStart(FunctionType::key)(j);
    ASSERT_FALSE(HasFatalFailure());
    auto *k = j.deviceAs<EmulatedPavlinFlashKeyboard>();
    DeviceHub *hub = j.shell().hub.deviceHub();
    ASSERT_TRUE(k && hub && hub->connectedPavlinKBDevice);
    const std::shared_ptr<DeviceLine> line = hub->line(hub->connectedPavlinKBDevice->deviceId());
    const JourneyView keyA = pvRefusalKeyView(KeyConfig::k_A, QStringLiteral("A"));
    bool otherOut = false;
    const DeviceLine::Turn other = line->ask(DataManagerFamily::Controller, [&otherOut](DeviceLine::Turn) { otherOut = true; });
    ASSERT_TRUE(otherOut);
    k->clearRecorded();
    pvRefusalAssignA(j, KeyType::alphanumericKeys, QStringLiteral("B"));
    scheduler.advance(3 * KeyboardLeftPanel::keySaveTimeoutMs);
    QApplication::processEvents();
    EXPECT_EQ(keySaves(k), 0);
    EXPECT_EQ(keyA.device(j), JourneyValue(QStringLiteral("A")));
    line->end(other);
    j.idle();
    EXPECT_EQ(keySaves(k), 1);
    EXPECT_EQ(keyA.device(j), JourneyValue(QStringLiteral("B")));
    EXPECT_EQ(keyA.page(j), keyA.device(j));
    for (const QString &told : j.takeMessages())
        EXPECT_FALSE(Journey::isFailureText(told)) << told.toStdString();
}

TEST_F(PavlinKeySaveLine, TheLateAnswerOfASaveThatTimedOutIsNotTheNextSavesAnswer)
{
    using Fault = EmulatedDevice::RequestFault;
    Journey j(scheduler);
    pvRefusalStart(FunctionType::key)(j);
    ASSERT_FALSE(HasFatalFailure());
    auto *k = j.deviceAs<EmulatedPavlinFlashKeyboard>();
    ASSERT_NE(k, nullptr);
    const JourneyView keyA = pvRefusalKeyView(KeyConfig::k_A, QStringLiteral("A"));
    // The first save is carried out, its answer after its time-out; the
    // second is never taken, and the first's answer comes while it is out.
    j.fail(0xA0, 1, Fault::Late, KeyboardLeftPanel::keySaveTimeoutMs + 1000);
    j.thenFail(0xA0, 1, Fault::Silent);
    j.takeMessages();
    pvRefusalAssignA(j, KeyType::alphanumericKeys, QStringLiteral("B"));
    scheduler.advance(KeyboardLeftPanel::keySaveTimeoutMs + 10);
    QApplication::processEvents();
    pvRefusalAssignA(j, KeyType::alphanumericKeys, QStringLiteral("C"));
    j.idle();
    EXPECT_EQ(keySaves(k), 2);
    EXPECT_EQ(k->requestFaultsLeft(0xA0), 0);
    // The keyboard holds the first save's B; the second save was told as
    // failed, and the page says what the keyboard holds.
    EXPECT_EQ(keyA.device(j), JourneyValue(QStringLiteral("B")));
    EXPECT_NE(keyA.page(j), JourneyValue(QStringLiteral("C")));
    const QStringList told = j.takeMessages();
    EXPECT_TRUE(std::ranges::any_of(told, [](const QString &m) { return Journey::isFailureText(m); }))
        << told.join(QStringLiteral(" | ")).toStdString();
}

} // namespace
