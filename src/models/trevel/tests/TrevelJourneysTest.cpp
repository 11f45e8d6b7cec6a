// The Trevel keyboard's key map and lighting (the effect, its brightness,
// speed, direction and colour, the dynamic-lighting switch) as a user works them, through the running shell (the
// rows: support/KeyMapJourneys.h, support/LightJourneys.h).

#include "support/FiledProfileJourneys.h"
#include "models/snorrow/tests/SNorrowJourneySteps.h"
#include "models/snorrow/tests/SNorrowMacroJourneys.h"
#include "support/KeyMapJourneys.h"
#include "support/LightJourneys.h"
#include "support/OutlivingJourneys.h"
#include "support/QuietPageJourneys.h"
#include "support/UnreadPageJourneys.h"

#include "kit/KTextButtons.h"
#include "kit/UnreadNotice.h"

#include "models/snorrow/SNorrowKBConfigVC.h"
#include "models/snorrow/SNorrowKBDownView.h"
#include "models/snorrow/SNorrowKBFunctionVC.h"
#include "models/snorrow/SNorrowKBMacroEditor.h"
#include "models/snorrow/SNorrowKBMacroManager.h"
#include "models/snorrow/emulator/EmulatedSNorrowKeyboard.h"
#include "models/trevel/KeyBoardTrevelConfigManager.h"
#include "models/trevel/STrevelLightControls.h"
#include "models/trevel/KeyBoardTrevelConfigVC.h"
#include "models/trevel/KeyBoardTrevelFunctionVC.h"
#include "models/trevel/STrevelKbLightView.h"
#include "models/trevel/STrevelLightEditor.h"
#include "models/trevel/STrevelLightEffects.h"
#include "models/trevel/STrevelLightPanels.h"
#include "models/trevel/STrevelLightSliders.h"
#include "models/trevel/STrevelLightToolbar.h"
#include "models/trevel/STrevelKbLeftView.h"
#include "models/trevel/emulator/EmulatedTrevelKeyboard.h"

#include "device/GlobalTool.h"
#include "macro/MacroDataManager.h"
#include "keyboard/KeyboardConfigLink.h"
#include "keyboard/views/KeyPanelRules.h"
#include "keyboard/views/STrevelKbDownView.h"
#include "kit/ConfigTableView.h"
#include "kit/FunctionBtnView.h"
#include "kit/KeyPictureButtons.h"
#include "kit/SelectTableView.h"

#include <QLineEdit>
#include <QTest>

namespace {

constexpr int trJourneyKeyAEntry = 40 + 12 * 12; // the entry of A (firmware index 12)
constexpr int trJourneyKeyBEntry = 40 + 12 * 13; // the entry of B (firmware index 13)

EmulatedTrevelKeyboard *trJourneyKeyboard(Journey &j) { return j.deviceAs<EmulatedTrevelKeyboard>(); }
KeyBoardTrevelFunctionVC *trJourneyPage(Journey &j) { return j.pageAs<KeyBoardTrevelFunctionVC>(); }

bool trJourneyOpenTab(Journey &j, FunctionType tab)
{
    if (trJourneyPage(j))
        j.back();
    auto *profiles = j.pageAs<KeyBoardTrevelConfigVC>();
    if (!profiles) {
        if (!j.openCard(DeviceType::S_TrevelKeyboard, Journey::CardButton::Configure)) {
            ADD_FAILURE() << "the keyboard has no card";
            return false;
        }
        j.idle();
        profiles = j.pageAs<KeyBoardTrevelConfigVC>();
    }
    if (!profiles) {
        ADD_FAILURE() << "no profiles " << (j.page() ? j.page()->metaObject()->className() : "none");
        return false;
    }
    profiles->currentTbView->leftCell(0)->clickHandle();
    j.idle();
    KeyBoardTrevelFunctionVC *f = trJourneyPage(j);
    if (!f) {
        ADD_FAILURE() << "no function page " << (j.page() ? j.page()->metaObject()->className() : "none");
        return false;
    }
    j.click(f->topView->button(tab));
    j.idle();
    return true;
}

bool trJourneyOpenKeys(Journey &j) { return trJourneyOpenTab(j, FunctionType::key); }

void trJourneyAssign(Journey &j, KeyConfig key, const QString &entry)
{
    KeyBoardTrevelFunctionVC *f = trJourneyPage(j);
    ASSERT_NE(f, nullptr);
    assignLetterOnKeyPanel(j, f->dwonView, f->leftView, key, entry);
}

void trJourneyAssignA(Journey &j, const QString &entry) { trJourneyAssign(j, KeyConfig::k_A, entry); }

// What `key` (its entry at `entry` of the block) does, as the key picture
// and the keyboard's block say.
JourneyView trJourneyKeyView(KeyConfig key, int entry, const QString &own)
{
    return {
        .name = QStringLiteral("what %1 does").arg(own),
        .page = [key](Journey &j) -> JourneyValue {
            KeyBoardTrevelFunctionVC *f = trJourneyPage(j);
            if (!f || !f->dwonView->isVisible())
                return std::nullopt;
            return f->dwonView->tipFor(key).lower;
        },
        .device = [entry, own](Journey &j) -> JourneyValue {
            EmulatedTrevelKeyboard *k = trJourneyKeyboard(j);
            if (!k || !k->isPlugged())
                return std::nullopt;
            return keyEntryName(k->configBlock(), entry, own);
        },
    };
}

const KeyMapJourney trJourneyKeys{
    .openKeys = trJourneyOpenKeys,
    .assignA = trJourneyAssignA,
    .refuseKeyWrites = [](Journey &j, bool on) { trJourneyKeyboard(j)->failCommand(0x01, on); },
    .functionPage = [](Journey &j) -> KeyboardFunctionPage * { return trJourneyPage(j); },
    .keyA = trJourneyKeyView(KeyConfig::k_A, trJourneyKeyAEntry, QStringLiteral("A")),
    .remapBeside =
        [](Journey &j) {
            trJourneyKeyboard(j)->setConfigBlock(withKeyAssigned(trJourneyKeyboard(j)->configBlock(), trJourneyKeyAEntry, 0x05));
        },
    .kind = DeviceType::S_TrevelKeyboard,
    .keyWrite = 0x01,
    .assignB = [](Journey &j, const QString &entry) { trJourneyAssign(j, KeyConfig::k_B, entry); },
    .keyB = trJourneyKeyView(KeyConfig::k_B, trJourneyKeyBEntry, QStringLiteral("B")),
};

const JourneyStart trJourneyStart = [](Journey &j) {
    KeyBoardTrevelConfigManager::shared().saveConfigs({});
    // A program that starts knows no key names yet.
    KeyClass::shared().keyValue.clear();
    KeyClass::shared().macroKeyValue.clear();
    // The keyboard's catalogue group is hidden in release builds.
    j.shell().showHiddenDevices();
    ASSERT_NE(j.plug(QStringLiteral("trevel-keyboard")), nullptr);
    KeyboardTrevelMappingInfo held;
    held.flag = KeyboardTrevelMappingInfo::storedFlag;
    held.profileName = GlobalTool::utf16BigEndianBytes(QStringLiteral("Home"), KeyboardTrevelMappingInfo::nameSize);
    trJourneyKeyboard(j)->setConfigBlock(held.toBytes());
    ASSERT_TRUE(trJourneyOpenKeys(j));
};

TEST(TrevelJourneys, KeyMap) { expectJourneys(trJourneyStart, keyMapJourneyRows(trJourneyKeys)); }
// A saved with B while the keyboard answers late: the save is the
// keyboard's and runs to its end, whatever the user does meanwhile.
TEST(TrevelJourneys, KeyMapOutlivesThePage) { expectJourneys(trJourneyStart, keyMapOutlivingRows(trJourneyKeys)); }

// A saved with B, its answer late, and B saved with C behind it; meanwhile
// home and the carousel turned to a SNorrow plugged beside (the two
// families share one reply hub), or its profiles opened: both
// saves go to the Trevel, the SNorrow is sent nothing that changes it, and
// nothing failed is told.
TEST(TrevelJourneys, QueuedKeySavesBesideASNorrow)
{
    constexpr int snorrow = 1;
    const auto held = [](int entry, const QString &own) {
        return [entry, own](Journey &j) -> JourneyValue {
            EmulatedTrevelKeyboard *k = trJourneyKeyboard(j);
            if (!k || !k->isPlugged())
                return std::nullopt;
            return keyEntryName(k->configBlock(), entry, own);
        };
    };
    const QList<JourneyView> views{
        {.name = QStringLiteral("A on the Trevel"), .device = held(trJourneyKeyAEntry, QStringLiteral("A"))},
        {.name = QStringLiteral("B on the Trevel"), .device = held(trJourneyKeyBEntry, QStringLiteral("B"))},
        {.name = QStringLiteral("requests that change the SNorrow"),
         .device = [](Journey &j) -> JourneyValue {
             EmulatedDevice *d = j.device(snorrow);
             return d ? JourneyValue(QString::number(d->stateChangingRequests())) : std::nullopt;
         }},
        // What the SNorrow's A does, as its key picture shows it (while its
        // keys are on show) and as it holds it.
        {.name = QStringLiteral("A on the SNorrow"),
         .page = [](Journey &j) -> JourneyValue {
             auto *f = j.pageAs<SNorrowKBFunctionVC>();
             if (!f || !f->dwonView->isVisible())
                 return std::nullopt;
             return f->dwonView->tipFor(KeyConfig::k_A).lower;
         },
         .device = [](Journey &j) -> JourneyValue {
             auto *k = j.deviceAs<EmulatedSNorrowKeyboard>(snorrow);
             return k ? keyEntryName(k->configBlock(), trJourneyKeyAEntry, QStringLiteral("A")) : std::nullopt;
         }},
    };
    const JourneyStart start = [](Journey &j) {
        trJourneyStart(j);
        ASSERT_TRUE(j.backHome());
        auto *beside = qobject_cast<EmulatedSNorrowKeyboard *>(j.plug(QStringLiteral("norrow-keyboard")));
        ASSERT_NE(beside, nullptr);
        beside->setConfigBlock(SNorrowKBConfigVC::newProfile(QStringLiteral("Beside")).toBytes());
        beside->clearRecorded();
        ASSERT_TRUE(trJourneyOpenKeys(j));
    };
    const QList<std::pair<QString, std::function<void(Journey &)>>> meanwhile{
        {QStringLiteral("home, the SNorrow's card shown"),
         [](Journey &j) {
             ASSERT_TRUE(j.backHome());
             ASSERT_TRUE(j.shell().showOnCarousel(DeviceType::S_NorrowKeyBoard, 0, 50));
         }},
        {QStringLiteral("the SNorrow's profiles opened"),
         [](Journey &j) {
             ASSERT_TRUE(j.backHome());
             ASSERT_TRUE(j.openCard(DeviceType::S_NorrowKeyBoard, Journey::CardButton::Extra));
         }},
        {QStringLiteral("the SNorrow's own keys opened"),
         [](Journey &j) {
             ASSERT_TRUE(j.backHome());
             ASSERT_TRUE(j.openCard(DeviceType::S_NorrowKeyBoard, Journey::CardButton::Extra));
             auto *profiles = j.pageAs<SNorrowKBConfigVC>();
             ASSERT_NE(profiles, nullptr);
             profiles->handleCurrentTableClick(true, 0, {}, 0);
             j.shell().settle(300);
             auto *f = j.pageAs<SNorrowKBFunctionVC>();
             ASSERT_NE(f, nullptr);
             j.click(f->topView->button(FunctionType::key));
         }},
    };
    QList<JourneyRow> rows;
    for (const auto &[what, act] : meanwhile)
        rows.append({QStringLiteral("two key saves, the first late; ") + what, views, {
            {.what = "A given B, answered late; B given C; " + what,
             .act = [act](Journey &j) {
                 j.fail(0x01, 1, EmulatedDevice::RequestFault::Late, 2800);
                 const qint64 limit = std::exchange(j.idleLimitMs, 200);
                 const qint64 turn = std::exchange(j.turnSettleMs, 50);
                 trJourneyAssignA(j, QStringLiteral("B"));
                 awaitWriteOut(j, 0x01);
                 trJourneyAssign(j, KeyConfig::k_B, QStringLiteral("C"));
                 act(j);
                 j.idleLimitMs = limit;
                 j.turnSettleMs = turn;
             },
             .holdsEach = {QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("0"), QStringLiteral("A")},
             .faultsMet = {0x01}},
        }});
    expectJourneys(start, rows);
}

// A keyboard plugged beside while the Trevel's key page is open (a Pavlin
// then takes the hub's keyboard slot): A given B, and A given B answered
// late with the keyboard plugged while the save is out. The save goes to
// the Trevel, its page shows what the Trevel holds once it is answered, and
// the keyboard plugged receives nothing that changes it (the rows:
// SNorrowJourneySteps.h, arrivalRows()).
TEST(TrevelJourneys, AKeySaveEndsOnItsOwnPageWhenAKeyboardArrives)
{
    const ArrivalCase keys{QStringLiteral("keys: A given B"), trJourneyStart, trJourneyKeys.keyA, QStringLiteral("A"),
                           [](Journey &j) { trJourneyAssignA(j, QStringLiteral("B")); }, QStringLiteral("B"),
                           trJourneyKeys.keyWrite};
    for (const QString &beside : {QStringLiteral("pavlin-keyboard"), QStringLiteral("norrow-keyboard")})
        expectJourneys(keys.start, arrivalRows(keys, beside));
}

// --- Light effect --------------------------------------------------------------
// (The keyboard's profiles are reached only from its card, which goes with
// the keyboard: the stored-profile row is left out.)

constexpr quint32 trLightWrite = 0x01; // the light block is a data write at 1482
constexpr qsizetype trEffectAt = 1482;

STrevelEffectButtonGrid *trJourneyEffects(Journey &j)
{
    KeyBoardTrevelFunctionVC *f = trJourneyPage(j);
    if (!f || !f->lightView || !f->lightView->isVisible())
        return nullptr;
    STrevelEffectButtonGrid *g = f->lightView->basicModePanel()->effectGrid();
    return g && g->isVisible() ? g : nullptr;
}

// From wherever the user is, the light tab of the keyboard's own profile.
bool trJourneyOpenLights(Journey &j) { return trJourneyOpenTab(j, FunctionType::light); }

// The tile of the keyboard's effect `theme` clicked.
void trJourneyChoose(Journey &j, int theme)
{
    STrevelEffectButtonGrid *g = trJourneyEffects(j);
    ASSERT_NE(g, nullptr);
    for (int k = 0; k < g->effects.size(); ++k)
        if (int(g->effects[k].theme) == theme)
            return j.click(static_cast<QWidget *>(g->buttons[k]));
    FAIL() << "no tile for effect " << theme;
}

void trJourneyShowTab(Journey &j, FunctionType tab)
{
    KeyBoardTrevelFunctionVC *f = trJourneyPage(j);
    ASSERT_NE(f, nullptr);
    j.click(f->topView->button(tab));
}

const JourneyView trJourneyEffect{
    .name = QStringLiteral("light effect"),
    .page = [](Journey &j) -> JourneyValue {
        STrevelEffectButtonGrid *g = trJourneyEffects(j);
        if (!g)
            return std::nullopt;
        for (int k = 0; k < g->buttons.size() && k < g->effects.size(); ++k)
            if (g->buttons[k]->isSelectedState)
                return QString::number(int(g->effects[k].theme));
        return QStringLiteral("none");
    },
    .device = [](Journey &j) -> JourneyValue {
        EmulatedTrevelKeyboard *k = trJourneyKeyboard(j);
        if (!k || !k->isPlugged() || k->configBlock().size() <= trEffectAt)
            return std::nullopt;
        return QString::number(quint8(k->configBlock().at(trEffectAt)));
    },
};

// The keyboard's profile "Home": effect 1 at full brightness and speed, in
// white, the basic (not per-key) colours.
const JourneyStart trLightStart = [](Journey &j) {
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
    trJourneyKeyboard(j)->setConfigBlock(held.toBytes());
    ASSERT_TRUE(trJourneyOpenLights(j));
};

// A journey of the light tab: its steps and view; the opening, the tabs, the
// light write (a block write, four requests with the key reports switched
// off and on) and the language check are the same for every setting.
LightJourney trLightJourneyOf(LightJourney l)
{
    l.openLights = trJourneyOpenLights;
    l.showOtherTab = [](Journey &j) { trJourneyShowTab(j, FunctionType::key); };
    l.showLightTab = [](Journey &j) { trJourneyShowTab(j, FunctionType::light); };
    l.lightWrite = trLightWrite;
    l.expectLightTabIn = [](Journey &j, bool chinese) {
        KeyBoardTrevelFunctionVC *f = trJourneyPage(j);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->topView->selected(), FunctionType::light);
        // The first tile names the steady effect in the language chosen.
        EXPECT_EQ(f->lightView->basicModePanel()->effectGrid()->buttons.first()->label->text() == QStringLiteral("常亮"),
                  chinese);
    };
    return l;
}

// Effect 5, then 6.
const LightJourney trLightJourney = trLightJourneyOf({
    .first = [](Journey &j) { trJourneyChoose(j, 5); },
    .firstHolds = QStringLiteral("5"),
    .second = [](Journey &j) { trJourneyChoose(j, 6); },
    .secondHolds = QStringLiteral("6"),
    .held = QStringLiteral("1"),
    .view = trJourneyEffect,
});

TEST(TrevelJourneys, LightEffect) { expectJourneys(trLightStart, lightJourneyRows(trLightJourney)); }

// An effect chosen, its light block never answered in time (its resends
// too): the outcome is unknown, so the block is read back. Taken late: the
// page shows it and nothing is told. Never taken: the page shows what the
// keyboard holds, and that is told.
TEST(TrevelJourneys, AnEffectUnansweredInTimeIsReadBack)
{
    using Fault = EmulatedDevice::RequestFault;
    QList<JourneyRow> rows;
    for (const auto &[what, fault, outcome, holds] :
         QList<std::tuple<QString, Fault, JourneyOutcome, QString>>{
             {QStringLiteral("taken, answered after its time-out"), Fault::Late, JourneyOutcome::Agree, QStringLiteral("5")},
             {QStringLiteral("never taken"), Fault::Silent, JourneyOutcome::ToldFailure, QStringLiteral("1")}})
        rows.append({QStringLiteral("the light block ") + what, {trLightJourney.view}, {
            {.what = "effect 5 chosen, its block " + what,
             .act = [fault](Journey &j) {
                 // The block and each of its resends.
                 j.fail(trLightWrite, 6, fault, 6500);
                 trJourneyChoose(j, 5);
             },
             .outcome = outcome, .holds = holds, .toldOnce = outcome == JourneyOutcome::ToldFailure,
             .faultsMet = {trLightWrite}},
            {.what = "the light tab opened again",
             .act = [](Journey &j) { ASSERT_TRUE(trJourneyOpenLights(j)); },
             .holds = holds},
        }});
    expectJourneys(trLightStart, rows);
}

// The custom colours chosen, the window minimised and restored: the light
// tab keeps its mode (and looks as it did).
TEST(TrevelJourneys, LightModeKeptAcrossMinimise)
{
    const JourneyView mode{
        .name = QStringLiteral("light mode"),
        .page = [](Journey &j) -> JourneyValue {
            KeyBoardTrevelFunctionVC *f = trJourneyPage(j);
            if (!f || !f->lightView->isVisible())
                return std::nullopt;
            return f->lightView->editor()->isCustomMode() ? QStringLiteral("custom") : QStringLiteral("basic");
        },
    };
    const JourneyStep custom{.what = "the custom colours",
                             .act =
                                 [](Journey &j) {
                                     KeyBoardTrevelFunctionVC *f = trJourneyPage(j);
                                     ASSERT_NE(f, nullptr);
                                     f->lightView->modeSegmented()->select(1);
                                 },
                             .holds = "custom"};
    const QList<JourneyRow> rows = {acrossMinimiseRow(QStringLiteral("the light mode across minimise"), {mode}, {custom})};
    expectJourneys(trLightStart, rows);
}

// --- Brightness, speed and colour ------------------------------------------------

constexpr qsizetype trColourAt = 1483;
constexpr qsizetype trBrightnessAt = 1486;
constexpr qsizetype trSpeedAt = 1487;

STrevelKbLightView *trJourneyLights(Journey &j)
{
    KeyBoardTrevelFunctionVC *f = trJourneyPage(j);
    return f && f->lightView && f->lightView->isVisible() ? f->lightView : nullptr;
}

std::optional<QByteArray> trJourneyBlock(Journey &j)
{
    EmulatedTrevelKeyboard *k = trJourneyKeyboard(j);
    if (!k || !k->isPlugged() || k->configBlock().size() < trSpeedAt + 1)
        return std::nullopt;
    return k->configBlock();
}

using TrevelRowOf = STrevelSliderWithNumber *(*)(STrevelLightRightPanel *);

// A number of the right-hand card (0-100) as its field shows it and as the
// keyboard holds it at `at`.
JourneyView trJourneyNumberView(const QString &name, TrevelRowOf row, qsizetype at)
{
    return {
        .name = name,
        .page = [row](Journey &j) -> JourneyValue {
            STrevelKbLightView *v = trJourneyLights(j);
            if (!v)
                return std::nullopt;
            return row(v->rightPanel())->numberField->text();
        },
        .device = [at](Journey &j) -> JourneyValue {
            const auto b = trJourneyBlock(j);
            if (!b)
                return std::nullopt;
            return QString::number(quint8(b->at(at)));
        },
    };
}

// The row's slider pressed at its middle (where it falls is the slider's
// measure: after it the views only have to agree), then its stepper's
// lower half (one less).
LightJourney trNumberJourney(const QString &name, TrevelRowOf row, qsizetype at)
{
    const auto slider = [row](Journey &j) {
        STrevelKbLightView *v = trJourneyLights(j);
        ASSERT_NE(v, nullptr);
        j.click(static_cast<QWidget *>(row(v->rightPanel())->slider));
    };
    const auto stepDown = [row](Journey &j) {
        STrevelKbLightView *v = trJourneyLights(j);
        ASSERT_NE(v, nullptr);
        j.click(static_cast<QWidget *>(row(v->rightPanel())->stepper));
    };
    return trLightJourneyOf({
        .first = slider,
        .second = stepDown,
        .held = QStringLiteral("100"),
        .view = trJourneyNumberView(name, row, at),
    });
}

STrevelSliderWithNumber *trBrightnessRow(STrevelLightRightPanel *p) { return p->brightnessSlider(); }
STrevelSliderWithNumber *trSpeedRow(STrevelLightRightPanel *p) { return p->speedSlider(); }

TEST(TrevelJourneys, Brightness)
{
    expectJourneys(trLightStart, lightJourneyRows(trNumberJourney(QStringLiteral("brightness"), trBrightnessRow, trBrightnessAt)));
}

// The effect, then the brightness, each a write that outlives the page.
TEST(TrevelJourneys, EffectAndBrightnessOutliveThePage)
{
    expectJourneys(trLightStart,
                   lightOutlivingRows(trLightJourney, DeviceType::S_TrevelKeyboard, QStringLiteral("effect and brightness"),
                                      trNumberJourney(QStringLiteral("brightness"), trBrightnessRow, trBrightnessAt)));
}

TEST(TrevelJourneys, Speed)
{
    expectJourneys(trLightStart, lightJourneyRows(trNumberJourney(QStringLiteral("speed"), trSpeedRow, trSpeedAt)));
}

// The effect colour: the preset swatch marked (its colour; "none" when none
// is) and the keyboard's colour bytes.
const JourneyView trJourneyColour{
    .name = QStringLiteral("effect colour"),
    .page = [](Journey &j) -> JourneyValue {
        STrevelKbLightView *v = trJourneyLights(j);
        if (!v || !v->basicModePanel()->isVisible())
            return std::nullopt;
        const STrevelColorSwatchRow *row = v->basicModePanel()->colorSwatchRow();
        if (row->selectedIndex < 0 || row->selectedIndex >= row->kinds.size())
            return QStringLiteral("none");
        const SwatchKind &kind = row->kinds[row->selectedIndex];
        return kind.kind == SwatchKind::Kind::solid ? kind.color.name() : QStringLiteral("none");
    },
    .device = [](Journey &j) -> JourneyValue {
        const auto b = trJourneyBlock(j);
        if (!b)
            return std::nullopt;
        return QColor(quint8(b->at(trColourAt)), quint8(b->at(trColourAt + 1)), quint8(b->at(trColourAt + 2))).name();
    },
};

// The swatch `index` of the basic colours pressed.
void trJourneySwatch(Journey &j, int index)
{
    STrevelKbLightView *v = trJourneyLights(j);
    ASSERT_NE(v, nullptr);
    j.click(static_cast<QWidget *>(v->basicModePanel()->colorSwatchRow()->swatchButtons.at(index)));
}

// White, then red (swatch 2), then green (swatch 5).
TEST(TrevelJourneys, EffectColour)
{
    expectJourneys(trLightStart, lightJourneyRows(trLightJourneyOf({
                                     .first = [](Journey &j) { trJourneySwatch(j, 2); },
                                     .firstHolds = QStringLiteral("#ff3b30"),
                                     .second = [](Journey &j) { trJourneySwatch(j, 5); },
                                     .held = QStringLiteral("#ffffff"),
                                     .view = trJourneyColour,
                                 })));
}

// The light tab's settings that write separately (each a write of the light
// block): every pair both ways, the first refused while the second is
// changed and the reverse; the brightness waiting for its pause, then the
// language switched, Back or another effect at once; an effect refused
// after the page was left.
TEST(TrevelJourneys, LightChangesAreNeverLost)
{
    // The brightness stepper's lower half: one less.
    const auto stepDown = [](Journey &j) {
        STrevelKbLightView *v = trJourneyLights(j);
        ASSERT_NE(v, nullptr);
        QWidget *stepper = v->rightPanel()->brightnessSlider()->stepper;
        ASSERT_TRUE(stepper->isVisible());
        QTest::mouseClick(stepper, Qt::LeftButton, Qt::NoModifier, QPoint(stepper->width() / 2, stepper->height() * 3 / 4));
        j.shell().settle(50);
    };
    const OutlivingSetting effect{.view = trJourneyEffect, .start = QStringLiteral("1"), .changed = QStringLiteral("5"),
                                  .change = [](Journey &j) { trJourneyChoose(j, 5); }, .writeKind = trLightWrite};
    const OutlivingSetting brightness{
        .view = trJourneyNumberView(QStringLiteral("brightness"), trBrightnessRow, trBrightnessAt),
        .start = QStringLiteral("100"),
        .changed = QStringLiteral("99"),
        .change = stepDown,
        .writeKind = trLightWrite,
    };
    OutlivingSetting brightnessOut = brightness;
    brightnessOut.change = [stepDown](Journey &j) {
        stepDown(j);
        awaitNextFaultMet(j, trLightWrite);
    };
    const OutlivingSetting colour{.view = trJourneyColour, .start = QStringLiteral("#ffffff"),
                                  .changed = QStringLiteral("#ff3b30"),
                                  .change = [](Journey &j) { trJourneySwatch(j, 2); }, .writeKind = trLightWrite};
    const OutlivingJourney o{
        .name = QStringLiteral("light"),
        .kind = DeviceType::S_TrevelKeyboard,
        .first = brightness,
        .reopen = [](Journey &j) { ASSERT_TRUE(trJourneyOpenLights(j)); },
        .reopensFromHome = true,
    };
    QList<JourneyRow> rows = refusalPairTable(o, {{QStringLiteral("effect"), effect},
                                                  {QStringLiteral("brightness"), brightnessOut},
                                                  {QStringLiteral("colour"), colour}});
    rows += waitingChangeRows(o, {languageSwitchedAtOnce(), leftAtOnce(o),
                                  {QStringLiteral("another effect chosen"), [](Journey &j) { trJourneyChoose(j, 6); }}});
    OutlivingJourney refused = o;
    refused.first = effect;
    rows += refusedAfterLeavingRows(refused, QStringLiteral("灯光保存失败"));
    expectJourneys(trLightStart, rows);
}

// --- Direction and the dynamic-lighting switch ------------------------------------
// Each has two values; its second change flips what the page shows then,
// so after a refused first change it is the first change again (and shows
// whether the page went back to what the keyboard holds).

constexpr qsizetype trDirectionAt = 1488;
constexpr qsizetype trDynamicAt = 1497;

// A two-valued setting: its text on the page (nothing while the light tab
// is not shown), the keyboard's byte at `at` (0 and 1 as `names`), the
// user's flip of it.
struct TrevelSwitchSetting {
    QString name;
    qsizetype at;
    std::array<QString, 2> names;
    std::function<JourneyValue(STrevelKbLightView *)> shown;
    std::function<void(Journey &, STrevelKbLightView *)> flip;
};

LightJourney trSwitchJourney(const TrevelSwitchSetting &s)
{
    const auto flip = [s](Journey &j) {
        STrevelKbLightView *v = trJourneyLights(j);
        ASSERT_NE(v, nullptr);
        s.flip(j, v);
    };
    return trLightJourneyOf({
        .first = flip,
        .firstHolds = s.names[1],
        .second = flip,
        .secondHolds = s.names[1],
        .held = s.names[0],
        .view =
            {
                .name = s.name,
                .page = [s](Journey &j) -> JourneyValue {
                    STrevelKbLightView *v = trJourneyLights(j);
                    return v ? s.shown(v) : std::nullopt;
                },
                .device = [s](Journey &j) -> JourneyValue {
                    const auto b = trJourneyBlock(j);
                    if (!b || b->size() <= s.at)
                        return std::nullopt;
                    const quint8 raw = quint8(b->at(s.at));
                    return raw < 2 ? s.names[raw] : QString::number(raw);
                },
            },
    });
}

// The keyboard's effects move up (0); the user clicks the arrow not chosen.
TEST(TrevelJourneys, Direction)
{
    expectJourneys(trLightStart, lightJourneyRows(trSwitchJourney({
                                     .name = QStringLiteral("direction"),
                                     .at = trDirectionAt,
                                     .names = {QStringLiteral("up"), QStringLiteral("down")},
                                     .shown = [](STrevelKbLightView *v) -> JourneyValue {
                                         const STrevelDirectionButtons *d = v->rightPanel()->directionButtons();
                                         if (d->upBtn->isSelectedState == d->downBtn->isSelectedState)
                                             return QStringLiteral("(both arrows alike)");
                                         return d->upBtn->isSelectedState ? QStringLiteral("up") : QStringLiteral("down");
                                     },
                                     .flip =
                                         [](Journey &j, STrevelKbLightView *v) {
                                             const STrevelDirectionButtons *d = v->rightPanel()->directionButtons();
                                             j.click(static_cast<QWidget *>(d->upBtn->isSelectedState ? d->downBtn : d->upBtn));
                                         },
                                 })));
}

// The keyboard's dynamic lighting is off (0); the user clicks the switch.
TEST(TrevelJourneys, DynamicLightingSwitch)
{
    expectJourneys(trLightStart, lightJourneyRows(trSwitchJourney({
                                     .name = QStringLiteral("dynamic lighting"),
                                     .at = trDynamicAt,
                                     .names = {QStringLiteral("off"), QStringLiteral("on")},
                                     .shown = [](STrevelKbLightView *v) -> JourneyValue {
                                         return v->effectSwitch()->isOn ? QStringLiteral("on") : QStringLiteral("off");
                                     },
                                     .flip = [](Journey &j, STrevelKbLightView *v) {
                                         j.click(static_cast<QWidget *>(v->effectSwitch()));
                                     },
                                 })));
}

// Every page of the Trevel shown, relabelled, its tabs, reopened: nothing
// the keyboard holds is written.
TEST(TrevelJourneys, ShowingThePagesWritesNothing)
{
    const auto tab = [](FunctionType t) {
        return [t](Journey &j) {
            KeyBoardTrevelFunctionVC *f = trJourneyPage(j);
            ASSERT_NE(f, nullptr);
            j.click(f->topView->button(t));
            j.idle();
        };
    };
    const JourneyStart plugged = [](Journey &j) {
        KeyBoardTrevelConfigManager::shared().saveConfigs({});
        j.shell().showHiddenDevices();
        ASSERT_NE(j.plug(QStringLiteral("trevel-keyboard")), nullptr);
        KeyboardTrevelMappingInfo held;
        held.flag = KeyboardTrevelMappingInfo::storedFlag;
        held.profileName =
            GlobalTool::utf16BigEndianBytes(QStringLiteral("Home"), KeyboardTrevelMappingInfo::nameSize);
        trJourneyKeyboard(j)->setConfigBlock(held.toBytes());
    };
    expectJourneys(plugged, quietPageRows({
                       {.name = QStringLiteral("profiles"),
                        .open =
                            [](Journey &j) {
                                ASSERT_TRUE(j.openCard(DeviceType::S_TrevelKeyboard, Journey::CardButton::Configure));
                                j.idle();
                            }},
                       {.name = QStringLiteral("the keyboard's profile"),
                        .open = [](Journey &j) { ASSERT_TRUE(trJourneyOpenKeys(j)); },
                        .tabs = {{QStringLiteral("keys"), tab(FunctionType::key)},
                                 {QStringLiteral("macros"), tab(FunctionType::macro)},
                                 {QStringLiteral("lights"), tab(FunctionType::light)}}},
                       {.name = QStringLiteral("firmware"),
                        .open =
                            [](Journey &j) {
                                ASSERT_TRUE(j.openCard(DeviceType::S_TrevelKeyboard, Journey::CardButton::Firmware));
                                j.idle();
                            }},
                   }));
}

} // namespace

namespace {

// The keyboard's own profile "Home" (as the light journeys start it)
// changed on the keyboard, back on the profiles, then the stored "Office"
// applied (or, with the change's answer late, at once "Office" applied or
// "Fresh" created): "Home" is filed as the keyboard held it, the change
// included.
TEST(TrevelJourneys, ApplyingAStoredProfileFilesWhatTheKeyboardHeld)
{
    // Office keeps a colour table of its own: key 17 (W) blue.
    constexpr int keyW = 17;
    const auto colourOf = [](const QByteArray &table, int key) {
        return QString::fromLatin1(table.mid(8 + 3 * key, 3).toHex());
    };
    const auto officeColours = [keyW] {
        QByteArray t(LEDTrevelCustomTheme::size, '\0');
        t.replace(8 + 3 * keyW, 3, QByteArray::fromHex("0000ff"));
        return t;
    }();
    const JourneyStart start = [officeColours](Journey &j) {
        // The macros kept on the computer, none on a key yet.
        MacroDataManager::shared().saveMacros(
            {unboundJourneyMacro(QStringLiteral("Free")), unboundJourneyMacro(QStringLiteral("Next"))},
            MacroDeviceType::SNorrowPavlinKb);
        trLightStart(j);
        const KeyboardTrevelMappingInfo office = KeyBoardTrevelConfigVC::newProfile(QStringLiteral("Office"));
        KeyBoardTrevelConfigManager::shared().saveConfigs({office});
        ASSERT_TRUE(KeyBoardTrevelConfigManager::shared().setColourTable(office, officeColours));
    };
    const auto filedHome = []() -> std::optional<KeyboardTrevelMappingInfo> {
        for (const KeyboardTrevelMappingInfo &p : KeyBoardTrevelConfigManager::shared().loadConfigs())
            if (GlobalTool::utf16BigEndianString(p.profileName).remove(QChar(0)) == QStringLiteral("Home"))
                return p;
        return std::nullopt;
    };
    const auto of = [filedHome](std::function<QString(const KeyboardTrevelMappingInfo &)> part) {
        return [filedHome, part](Journey &) -> JourneyValue {
            const auto p = filedHome();
            return p ? JourneyValue(part(*p)) : std::nullopt;
        };
    };
    // A number's stepper pressed on its lower half: one less.
    const auto stepDown = [](TrevelRowOf row) {
        return [row](Journey &j) {
            STrevelKbLightView *v = trJourneyLights(j);
            ASSERT_NE(v, nullptr);
            QWidget *stepper = row(v->rightPanel())->stepper;
            QTest::mouseClick(stepper, Qt::LeftButton, Qt::NoModifier,
                              QPoint(stepper->width() / 2, stepper->height() * 3 / 4));
        };
    };
    const int keys = int(FunctionType::key);
    const int lights = int(FunctionType::light);
    const QList<FiledProfileSetting> settings{
        {.name = QStringLiteral("key A"), .tab = keys,
         .change = [](Journey &j) { trJourneyAssignA(j, QStringLiteral("B")); },
         .changed = QStringLiteral("B"),
         .filed = of([](const KeyboardTrevelMappingInfo &p) {
             return keyEntryName(p.toBytes(), trJourneyKeyAEntry, QStringLiteral("A")).value_or(QString());
         }),
         .writeKind = 0x01},
        {.name = QStringLiteral("light effect"), .tab = lights,
         .change = [](Journey &j) { trJourneyChoose(j, 5); },
         .changed = QStringLiteral("5"),
         .filed = of([](const KeyboardTrevelMappingInfo &p) { return QString::number(p.theme); }),
         .writeKind = 0x01},
        {.name = QStringLiteral("effect colour"), .tab = lights,
         .change = [](Journey &j) { trJourneySwatch(j, 2); },
         .changed = QStringLiteral("#ff3b30"),
         .filed = of([](const KeyboardTrevelMappingInfo &p) { return QColor(p.color.r, p.color.g, p.color.b).name(); })},
        {.name = QStringLiteral("brightness"), .tab = lights,
         .change = stepDown(trBrightnessRow),
         .changed = QStringLiteral("99"),
         .filed = of([](const KeyboardTrevelMappingInfo &p) { return QString::number(p.brightness); })},
        {.name = QStringLiteral("speed"), .tab = lights,
         .change = stepDown(trSpeedRow),
         .changed = QStringLiteral("99"),
         .filed = of([](const KeyboardTrevelMappingInfo &p) { return QString::number(p.speed); })},
        // The per-key colours: W, A, S and D red, in the keyboard's colour
        // table (filed beside the profile, Office's written on applying).
        {.name = QStringLiteral("W's own colour"), .tab = lights,
         .change = [](Journey &j) {
             STrevelKbLightView *v = trJourneyLights(j);
             ASSERT_NE(v, nullptr);
             v->editor()->setCustomMode(true);
             v->editor()->selectWASDKeys();
             v->editor()->applyCustomColor(QColor(255, 0, 0));
         },
         .changed = QStringLiteral("ff0000"),
         .filed = [filedHome, colourOf, keyW](Journey &) -> JourneyValue {
             const auto p = filedHome();
             if (!p)
                 return std::nullopt;
             const auto table = KeyBoardTrevelConfigManager::shared().colourTable(*p);
             return table ? colourOf(*table, keyW) : QStringLiteral("no colour table");
         },
         .held = [colourOf, keyW](Journey &j) -> JourneyValue {
             EmulatedTrevelKeyboard *k = trJourneyKeyboard(j);
             if (!k || !k->isPlugged())
                 return std::nullopt;
             return colourOf(k->colourBlock(), keyW);
         },
         .applied = QStringLiteral("0000ff"),
         .writeKind = 0x0E},
        // "Free" bound to B (its record 0x06): Office runs no macro on B.
        macroFiledSetting<KeyBoardTrevelFunctionVC, KeyboardTrevelMappingInfo>(
            [](Journey &j, const QByteArray &block) -> JourneyValue {
                EmulatedTrevelKeyboard *k = trJourneyKeyboard(j);
                if (!k)
                    return std::nullopt;
                return macroJourneyKeyIn(block, k->macroArea(), KeyLayoutTable::Default, KeyConfig::k_B,
                                         QStringLiteral("B"));
            },
            [](Journey &j) -> std::optional<QByteArray> {
                EmulatedTrevelKeyboard *k = trJourneyKeyboard(j);
                if (!k || !k->isPlugged())
                    return std::nullopt;
                return k->configBlock();
            },
            filedHome, 0x06),
    };
    const FiledProfileJourney filing{
        .openOwn = [](Journey &j, const FiledProfileSetting &s) { ASSERT_TRUE(trJourneyOpenTab(j, FunctionType(s.tab))); },
        .applyStored = [](Journey &j) { applyJourneyStoredProfile<KeyBoardTrevelConfigVC>(j, QStringLiteral("Office")); },
        .applyStoredAtOnce =
            [](Journey &j) { applyJourneyStoredProfileAtOnce<KeyBoardTrevelConfigVC>(j, QStringLiteral("Office")); },
        .createAtOnce = [](Journey &j) { createJourneyProfileAtOnce<KeyBoardTrevelConfigVC>(j, QStringLiteral("Fresh")); },
    };
    expectJourneys(start, filedProfileRows(filing, settings));
}

} // namespace

namespace {

// --- The profile page -------------------------------------------------------
// The keyboard holds "Home", the computer keeps "Game".

KeyboardTrevelMappingInfo trNamedProfile(const QString &name)
{
    KeyboardTrevelMappingInfo p = KeyBoardTrevelConfigVC::newProfile(name);
    if (name == QStringLiteral("Game"))
        p.theme = 4;
    return p;
}

QString trProfileName(const KeyboardTrevelMappingInfo &p)
{
    return GlobalTool::utf16BigEndianString(p.profileName).remove(QChar(0));
}

// The keyboard's profile: the page's top row, the keyboard's block (by
// name), and the store (of "Home" and "Game", the one it does not list).
const JourneyView trJourneyProfile{
    .name = QStringLiteral("the keyboard's profile"),
    .page = [](Journey &j) -> JourneyValue {
        auto *p = j.pageAs<KeyBoardTrevelConfigVC>();
        if (!p || p->isTransferring() || p->currentRows.isEmpty())
            return std::nullopt;
        return trProfileName(p->currentRows.first());
    },
    .device = [](Journey &j) -> JourneyValue {
        EmulatedTrevelKeyboard *k = trJourneyKeyboard(j);
        if (!k || !k->isPlugged())
            return std::nullopt;
        const auto held = KeyboardTrevelMappingInfo::fromBytes(k->configBlock());
        return held ? JourneyValue(trProfileName(*held)) : JourneyValue(QStringLiteral("(no profile)"));
    },
    .stored = [](Journey &) -> JourneyValue {
        QSet<QString> listed;
        for (const KeyboardTrevelMappingInfo &p : KeyBoardTrevelConfigManager::shared().loadConfigs())
            listed.insert(trProfileName(p));
        const bool home = listed.contains(QStringLiteral("Home")), game = listed.contains(QStringLiteral("Game"));
        if (home == game)
            return std::nullopt;
        return home ? QStringLiteral("Game") : QStringLiteral("Home");
    },
};

const JourneyStart trProfileStart = [](Journey &j) {
    KeyBoardTrevelConfigManager::shared().saveConfigs({trNamedProfile(QStringLiteral("Game"))});
    j.shell().showHiddenDevices();
    ASSERT_NE(j.plug(QStringLiteral("trevel-keyboard")), nullptr);
    trJourneyKeyboard(j)->setConfigBlock(trNamedProfile(QStringLiteral("Home")).toBytes());
    ASSERT_TRUE(j.openCard(DeviceType::S_TrevelKeyboard, Journey::CardButton::Configure));
    j.idle();
    ASSERT_NE(j.pageAs<KeyBoardTrevelConfigVC>(), nullptr);
};

KeyBoardTrevelConfigVC *trProfiles(Journey &j) { return j.pageAs<KeyBoardTrevelConfigVC>(); }

void trApplyGame(Journey &j)
{
    KeyBoardTrevelConfigVC *p = trProfiles(j);
    ASSERT_NE(p, nullptr);
    for (int row = 0; row < p->listRows.size(); ++row)
        if (trProfileName(p->listRows.at(row)) == QStringLiteral("Game"))
            return p->handleListMenu(0, row);
    ADD_FAILURE() << "no stored profile Game listed";
}

void trCreateFresh(Journey &j)
{
    KeyBoardTrevelConfigVC *p = trProfiles(j);
    ASSERT_NE(p, nullptr);
    p->createProfile(QStringLiteral("Fresh"));
}

} // namespace

// The keyboard's profile read again on coming back from its function page,
// refused: the page shows "Home" as it read it before, but no longer knows
// what the keyboard holds. A control that would write over it reads again
// first and writes only once that read succeeded.
TEST(TrevelJourneys, NothingWrittenOverAnUnreadProfile)
{
    const UnreadPage page{
        .view = trJourneyProfile,
        .start = QStringLiteral("Home"),
        .readKind = 0x02,
        .reopen = [](Journey &j) {
            KeyBoardTrevelConfigVC *p = trProfiles(j);
            ASSERT_NE(p, nullptr);
            p->currentTbView->leftCell(0)->clickHandle();
            j.idle();
            ASSERT_NE(trJourneyPage(j), nullptr);
            j.back();
        },
        .readAgain = [](Journey &j) {
            KeyBoardTrevelConfigVC *p = trProfiles(j);
            ASSERT_NE(p, nullptr);
            ASSERT_TRUE(p->unreadNotice()->readAgainButton()->isVisible()) << "no \"Read again\" by the unread profile";
            j.pressOn(QStringLiteral("readAgainButton"), Qt::Key_Space);
        },
    };
    expectJourneys(trProfileStart, unreadPageRows(page, {
        {QStringLiteral("Game applied"), trApplyGame, QStringLiteral("Game")},
        {QStringLiteral("a profile created"), trCreateFresh, QStringLiteral("Fresh")},
    }));
}

// A profile write the keyboard refuses: the refusal is told once and the
// page shows "Home", read back; with the read-back refused too, the row
// from before the write, and the read's failure is not told over it.
TEST(TrevelJourneys, ARefusedProfileWriteShowsWhatTheKeyboardHolds)
{
    expectJourneys(trProfileStart, refusedWriteRows(trJourneyProfile, {
        {QStringLiteral("Game applied"), trApplyGame, {}},
        {QStringLiteral("a profile created"), trCreateFresh, {}},
    }, 0x01, 0x02, QStringLiteral("Home")));
}

namespace {

// What `key` (named `own`) runs on the Trevel, as its block and macro area
// hold it: the macro's name, else `own`.
std::function<JourneyValue(Journey &)> trMacroKeyHeld(KeyConfig key, const QString &own)
{
    return [key, own](Journey &j) -> JourneyValue {
        EmulatedTrevelKeyboard *k = trJourneyKeyboard(j);
        if (!k || !k->isPlugged())
            return std::nullopt;
        return macroJourneyKeyIn(k->configBlock(), k->macroArea(), KeyLayoutTable::Default, key, own);
    };
}

// What `key` (named `own`) runs on the Trevel, as its key picture (while
// the keys are on show) and the keyboard hold it.
JourneyView trMacroKeyView(KeyConfig key, const QString &own)
{
    return {
        .name = QStringLiteral("what %1 runs").arg(own),
        .page = [key](Journey &j) -> JourneyValue {
            KeyBoardTrevelFunctionVC *f = trJourneyPage(j);
            if (!f || !f->dwonView->isVisible())
                return std::nullopt;
            return f->dwonView->tipFor(key).lower;
        },
        .device = trMacroKeyHeld(key, own),
    };
}

// A Trevel plugged; the computer keeps "Free" and "Next", on no key, and
// no profile. `held` is the profile "Home", every key its default.
void trPlugBesideTwoMacros(Journey &j, KeyboardTrevelMappingInfo &held)
{
    KeyBoardTrevelConfigManager::shared().saveConfigs({});
    KeyClass::shared().keyValue.clear();
    KeyClass::shared().macroKeyValue.clear();
    MacroDataManager::shared().saveMacros(
        {unboundJourneyMacro(QStringLiteral("Free")), unboundJourneyMacro(QStringLiteral("Next"))},
        MacroDeviceType::SNorrowPavlinKb);
    j.shell().showHiddenDevices();
    ASSERT_NE(j.plug(QStringLiteral("trevel-keyboard")), nullptr);
    held = {};
    held.flag = KeyboardTrevelMappingInfo::storedFlag;
    held.profileName = GlobalTool::utf16BigEndianBytes(QStringLiteral("Home"), KeyboardTrevelMappingInfo::nameSize);
    const auto codes = defaultKeyCodesByMapIndex();
    for (std::size_t i = 0; i < held.keyboardMappings.size(); ++i)
        held.keyboardMappings[i].keyCode = i < codes.size() ? codes[i] : quint32(0);
}

// The Trevel holds "Home", its key C running the macro "Old" from its
// first slot; the computer keeps "Free" and "Next", on no key.
const JourneyStart trMacroStart = [](Journey &j) {
    KeyboardTrevelMappingInfo held;
    trPlugBesideTwoMacros(j, held);
    if (!trJourneyKeyboard(j)) // not plugged (told)
        return;
    KeyboardMapping &c = held.keyboardMappings[std::size_t(keyLayoutInfo(KeyLayoutTable::Default, KeyConfig::k_C).mapIndex)];
    c.mapping = 0;
    c.mappingType = SNorrowKBMacroManager::mappingMacro;
    trJourneyKeyboard(j)->setConfigBlock(held.toBytes());
    MacroDataModel old = unboundJourneyMacro(QStringLiteral("Old"));
    old.isOpen = true;
    old.mapping = 0;
    trJourneyKeyboard(j)->setMacroSlot(0, SNorrowKBMacroManager::encodeMacroRecord(old));
    trJourneyKeyboard(j)->clearRecorded();
};

} // namespace

// The keyboard's key C runs the macro "Old" from its first slot; the
// computer keeps "Free" and "Next" only. The macro tab's read of the bound
// macros refused: the page does not know which slots the keyboard uses.
// "Free" bound to B reads them first; refused again, nothing is written
// (C still runs Old) and the read's failure is told once; answered, Free
// goes to a free slot and C keeps Old.
TEST(TrevelJourneys, NoMacroWrittenOverUnreadMacros)
{
    using Fault = EmulatedDevice::RequestFault;
    constexpr quint32 trMacroRead = 0x07;
    const auto keyIn = [](KeyConfig key, const QString &own) {
        return JourneyView{.name = QStringLiteral("what %1 runs").arg(own), .device = trMacroKeyHeld(key, own)};
    };
    const JourneyView written{
        .name = QStringLiteral("requests that change the keyboard"),
        .device = [](Journey &j) -> JourneyValue {
            EmulatedTrevelKeyboard *k = trJourneyKeyboard(j);
            return k ? JourneyValue(QString::number(k->stateChangingRequests())) : std::nullopt;
        },
    };
    const JourneyStart start = trMacroStart;
    const QList<JourneyView> views{keyIn(KeyConfig::k_C, QStringLiteral("C")), keyIn(KeyConfig::k_B, QStringLiteral("B")),
                                   written};
    expectJourneys(start, {
        {"the bound macros unread, then Free bound to B", views, {
            {.what = "the macro tab opened, the bound macros' read refused",
             .act = [](Journey &j) {
                 j.fail(trMacroRead, 1, Fault::Refuse);
                 ASSERT_TRUE(trJourneyOpenTab(j, FunctionType::macro));
             },
             .outcome = JourneyOutcome::ToldFailure,
             .holdsEach = {QStringLiteral("Old"), QStringLiteral("B"), QStringLiteral("0")},
             .faultsMet = {trMacroRead}},
            {.what = "Free bound to B, the read before it refused too",
             .act = [](Journey &j) {
                 j.fail(trMacroRead, 1, Fault::Refuse);
                 macroJourneyAction<KeyBoardTrevelFunctionVC>(j, QStringLiteral("Free"));
             },
             .outcome = JourneyOutcome::ToldFailure,
             .holdsEach = {QStringLiteral("Old"), QStringLiteral("B"), QStringLiteral("0")},
             .toldOnce = true, .faultsMet = {trMacroRead}},
            {.what = "Free bound to B again, the keyboard answering",
             .act = [](Journey &j) { macroJourneyAction<KeyBoardTrevelFunctionVC>(j, QStringLiteral("Free")); },
             .holdsEach = {QStringLiteral("Old"), QStringLiteral("Free"), std::nullopt}},
        }},
    });
}

// A macro bound to B, taken off it or renamed while the keyboard answers
// after the time-out (the Trevel sends an unanswered packet again every
// second, five times, and waits a second after the last): what B runs is
// read back and shown; the read unanswered too, the macro tab says B's
// macro is unknown until a read succeeds (rows: SNorrowMacroJourneys.h).
TEST(TrevelJourneys, AMacroOperationWhoseAnswerTimedOutShowsWhatTheKeyboardHolds)
{
    const JourneyView keyB{
        .name = QStringLiteral("what B does"),
        .page = [](Journey &j) -> JourneyValue {
            KeyBoardTrevelFunctionVC *f = trJourneyPage(j);
            if (!f || !f->dwonView->isVisible())
                return std::nullopt;
            return f->dwonView->tipFor(KeyConfig::k_B).lower;
        },
        .device = [](Journey &j) -> JourneyValue {
            EmulatedTrevelKeyboard *k = trJourneyKeyboard(j);
            if (!k || !k->isPlugged())
                return std::nullopt;
            return macroJourneyKeyIn(k->configBlock(), k->macroArea(), KeyLayoutTable::Default, KeyConfig::k_B,
                                     QStringLiteral("B"));
        },
    };
    const JourneyStart start = [](Journey &j) {
        KeyboardTrevelMappingInfo held;
        trPlugBesideTwoMacros(j, held);
        if (::testing::Test::HasFatalFailure())
            return;
        trJourneyKeyboard(j)->setConfigBlock(held.toBytes());
        ASSERT_TRUE(trJourneyOpenTab(j, FunctionType::macro));
    };
    expectJourneys(start, macroTimeOutRows<KeyBoardTrevelFunctionVC>(
                              [](Journey &j) { return trJourneyOpenTab(j, FunctionType::macro); }, keyB,
                              {.timeoutMs = KeyboardConfigLink::trevelWaitMs,
                               .sends = KeyboardConfigLink::trevelResendLimit + 1}));
}

// A keyboard plugged beside while the Trevel's macro or light tab is open
// (a Pavlin then takes the hub's keyboard slot): a macro bound, unbound or
// renamed, an effect, a colour, the brightness or a key's own colour
// chosen, each also with its first write answered late and the keyboard
// plugged while it is out. Each goes to the Trevel the page was opened
// for, and the keyboard plugged receives nothing that changes it (the
// rows: SNorrowJourneySteps.h, arrivalRows()).
TEST(TrevelJourneys, MacroAndLightStepsEndOnTheirOwnKeyboardWhenAKeyboardArrives)
{
    const JourneyStart macros = [](Journey &j) {
        trMacroStart(j);
        ASSERT_TRUE(trJourneyOpenTab(j, FunctionType::macro));
    };
    // The brightness stepper's lower half: one less.
    const auto brightnessDown = [](Journey &j) {
        STrevelKbLightView *v = trJourneyLights(j);
        ASSERT_NE(v, nullptr);
        QWidget *stepper = v->rightPanel()->brightnessSlider()->stepper;
        QTest::mouseClick(stepper, Qt::LeftButton, Qt::NoModifier, QPoint(stepper->width() / 2, stepper->height() * 3 / 4));
    };
    // W's own colour as the keyboard's colour table holds it.
    constexpr int keyW = 17;
    const JourneyView wColour{
        .name = QStringLiteral("W's own colour"),
        .device = [](Journey &j) -> JourneyValue {
            EmulatedTrevelKeyboard *k = trJourneyKeyboard(j);
            if (!k || !k->isPlugged())
                return std::nullopt;
            return QString::fromLatin1(k->colourBlock().mid(8 + 3 * keyW, 3).toHex());
        },
    };
    const JourneyStart colours = [](Journey &j) {
        trLightStart(j);
        trJourneyKeyboard(j)->setColourBlock(QByteArray(LEDTrevelCustomTheme::size, '\0'));
    };
    const QList<ArrivalCase> cases{
        {QStringLiteral("macros: Free bound to B"), macros, trMacroKeyView(KeyConfig::k_B, QStringLiteral("B")),
         QStringLiteral("B"), [](Journey &j) { macroJourneyAction<KeyBoardTrevelFunctionVC>(j, QStringLiteral("Free")); },
         QStringLiteral("Free"), 0x06},
        {QStringLiteral("macros: Old taken off C"), macros, trMacroKeyView(KeyConfig::k_C, QStringLiteral("C")),
         QStringLiteral("Old"),
         [](Journey &j) { macroJourneyActionOn<KeyBoardTrevelFunctionVC>(j, KeyConfig::k_C, QStringLiteral("Old")); },
         QStringLiteral("C"), 0xA3},
        {QStringLiteral("macros: Old renamed Older"), macros,
         {.name = QStringLiteral("what C runs"), .device = trMacroKeyHeld(KeyConfig::k_C, QStringLiteral("C"))},
         QStringLiteral("Old"),
         [](Journey &j) { macroJourneyRename<KeyBoardTrevelFunctionVC>(j, QStringLiteral("Old"), QStringLiteral("Older")); },
         QStringLiteral("Older"), 0x05},
        {QStringLiteral("lights: effect 5 chosen"), trLightStart, trJourneyEffect, QStringLiteral("1"),
         [](Journey &j) { trJourneyChoose(j, 5); }, QStringLiteral("5"), trLightWrite},
        {QStringLiteral("lights: red chosen"), trLightStart, trJourneyColour, QStringLiteral("#ffffff"),
         [](Journey &j) { trJourneySwatch(j, 2); }, QStringLiteral("#ff3b30"), trLightWrite},
        {QStringLiteral("lights: the brightness one less"), trLightStart,
         trJourneyNumberView(QStringLiteral("brightness"), trBrightnessRow, trBrightnessAt), QStringLiteral("100"),
         brightnessDown, QStringLiteral("99"), trLightWrite},
        // The light tab shown again after the keyboard arrived starts from
        // the Trevel's own profile.
        {QStringLiteral("lights: the keys' tab and the light tab again, the brightness one less"), trLightStart,
         trJourneyNumberView(QStringLiteral("brightness"), trBrightnessRow, trBrightnessAt), QStringLiteral("100"),
         [brightnessDown](Journey &j) {
             trJourneyShowTab(j, FunctionType::key);
             j.idle();
             trJourneyShowTab(j, FunctionType::light);
             j.idle();
             brightnessDown(j);
         },
         QStringLiteral("99")},
        {QStringLiteral("lights: W, A, S and D painted red"), colours, wColour, QStringLiteral("000000"),
         [](Journey &j) {
             STrevelKbLightView *v = trJourneyLights(j);
             ASSERT_NE(v, nullptr);
             v->editor()->setCustomMode(true);
             v->editor()->selectWASDKeys();
             v->editor()->applyCustomColor(QColor(255, 0, 0));
         },
         QStringLiteral("ff0000"), 0x0E},
    };
    for (const ArrivalCase &c : cases)
        for (const QString &beside : {QStringLiteral("pavlin-keyboard"), QStringLiteral("norrow-keyboard")})
            expectJourneys(c.start, arrivalRows(c, beside));
}

namespace {

// The second Trevel plugged (the second Trevel card).
constexpr int trSecondIndex = 1;

EmulatedTrevelKeyboard *trSecond(Journey &j) { return j.deviceAs<EmulatedTrevelKeyboard>(trSecondIndex); }

} // namespace

// A keyboard plugged beside while the Trevel's profiles are open: the
// stored "Game" applied, or a profile created, goes to the Trevel.
TEST(TrevelJourneys, ProfileStepsEndOnTheirOwnKeyboardWhenAKeyboardArrives)
{
    const QList<ArrivalCase> cases{
        {QStringLiteral("profiles: Game applied"), trProfileStart, trJourneyProfile, QStringLiteral("Home"), trApplyGame,
         QStringLiteral("Game"), 0x01},
        {QStringLiteral("profiles: Fresh created"), trProfileStart, trJourneyProfile, QStringLiteral("Home"),
         trCreateFresh, QStringLiteral("Fresh"), 0x01},
        // The function page opened from the profiles edits their keyboard.
        {QStringLiteral("profiles: the keyboard's own opened, A given B"), trProfileStart, trJourneyKeys.keyA,
         QStringLiteral("A"),
         [](Journey &j) {
             KeyBoardTrevelConfigVC *p = trProfiles(j);
             ASSERT_NE(p, nullptr);
             p->currentTbView->leftCell(0)->clickHandle();
             j.idle();
             KeyBoardTrevelFunctionVC *f = trJourneyPage(j);
             ASSERT_NE(f, nullptr);
             j.click(f->topView->button(FunctionType::key));
             j.idle();
             trJourneyAssignA(j, QStringLiteral("B"));
         },
         QStringLiteral("B")},
    };
    for (const ArrivalCase &c : cases)
        for (const QString &beside : {QStringLiteral("pavlin-keyboard"), QStringLiteral("norrow-keyboard")})
            expectJourneys(c.start, arrivalRows(c, beside));
}

// Two Trevels, each holding "Home". A given B on the first, its answer
// late; meanwhile the second's keys opened and its A given C. Each
// keyboard's saves are its own: the second's goes out at once instead of
// waiting for the first's answer, and each save goes to its own keyboard.
TEST(TrevelJourneys, EachTrevelsKeySavesGoOutOnTheirOwn)
{
    const auto held = [](int index) {
        return [index](Journey &j) -> JourneyValue {
            auto *k = j.deviceAs<EmulatedTrevelKeyboard>(index);
            if (!k || !k->isPlugged())
                return std::nullopt;
            return keyEntryName(k->configBlock(), trJourneyKeyAEntry, QStringLiteral("A"));
        };
    };
    const JourneyStart start = [](Journey &j) {
        KeyBoardTrevelConfigManager::shared().saveConfigs({});
        KeyClass::shared().keyValue.clear();
        KeyClass::shared().macroKeyValue.clear();
        j.shell().showHiddenDevices();
        KeyboardTrevelMappingInfo home;
        home.flag = KeyboardTrevelMappingInfo::storedFlag;
        home.profileName = GlobalTool::utf16BigEndianBytes(QStringLiteral("Home"), KeyboardTrevelMappingInfo::nameSize);
        for (int index = 0; index < 2; ++index) {
            auto *k = qobject_cast<EmulatedTrevelKeyboard *>(j.plug(QStringLiteral("trevel-keyboard")));
            ASSERT_NE(k, nullptr);
            k->setConfigBlock(home.toBytes());
        }
        j.idle();
        ASSERT_TRUE(trJourneyOpenKeys(j));
    };
    // The keys of the second Trevel, from its card.
    const auto openSecondsKeys = [](Journey &j) {
        ASSERT_TRUE(j.backHome());
        ASSERT_TRUE(j.openCard(DeviceType::S_TrevelKeyboard, Journey::CardButton::Configure, trSecondIndex));
        j.idle();
        KeyBoardTrevelConfigVC *profiles = trProfiles(j);
        ASSERT_NE(profiles, nullptr);
        // (Its read does not wait for the first's saves either.)
        ASSERT_FALSE(profiles->currentRows.isEmpty()) << "the second's profile was not read";
        profiles->currentTbView->leftCell(0)->clickHandle();
        j.idle();
        KeyBoardTrevelFunctionVC *f = trJourneyPage(j);
        ASSERT_NE(f, nullptr);
        j.click(f->topView->button(FunctionType::key));
        j.idle();
    };
    const QList<JourneyView> views{
        {.name = QStringLiteral("A on the first"), .device = held(0)},
        {.name = QStringLiteral("A on the second"), .page = trJourneyKeys.keyA.page, .device = held(trSecondIndex)},
    };
    expectJourneys(start, {
        {"a key save of each Trevel, the first's answered late", views, {
            {.what = "A given B on the first, answered late; the second's A given C meanwhile",
             .act = [openSecondsKeys, held](Journey &j) {
                 // (The first takes the entry at once; its answer comes 2.8 s later.)
                 j.fail(0x01, 1, EmulatedDevice::RequestFault::Late, 2800);
                 const qint64 limit = std::exchange(j.idleLimitMs, 200);
                 const qint64 turn = std::exchange(j.turnSettleMs, 50);
                 trJourneyAssignA(j, QStringLiteral("B"));
                 awaitWriteOut(j, 0x01);
                 openSecondsKeys(j);
                 trJourneyAssign(j, KeyConfig::k_A, QStringLiteral("C"));
                 j.shell().settle(600);
                 EXPECT_EQ(held(trSecondIndex)(j), JourneyValue(QStringLiteral("C")))
                     << "the second's save waited for the first's";
                 j.idleLimitMs = limit;
                 j.turnSettleMs = turn;
             },
             .holdsEach = {QStringLiteral("B"), QStringLiteral("C")},
             .faultsMet = {0x01}},
        }},
    });
}

// Two Trevels: the first holds "Home", the second "Desk". On the first's
// profiles the stored "Game" applied; then the second's profiles read and
// its own profile opened, and then the first's again. The profile each
// function page edits (named under its title, its light fields on the
// light tab) is that keyboard's own: each keyboard has its own.
TEST(TrevelJourneys, EachTrevelEditsItsOwnProfile)
{
    const JourneyStart start = [](Journey &j) {
        trProfileStart(j);
        auto *second = qobject_cast<EmulatedTrevelKeyboard *>(j.plug(QStringLiteral("trevel-keyboard")));
        ASSERT_NE(second, nullptr);
        KeyboardTrevelMappingInfo desk = trNamedProfile(QStringLiteral("Desk"));
        desk.theme = 4;
        second->setConfigBlock(desk.toBytes());
        j.idle();
    };
    // The profile the second's function page edits, by its title, beside the
    // second's own.
    const JourneyView secondsProfile{
        .name = QStringLiteral("the profile the second's page edits"),
        .page = [](Journey &j) -> JourneyValue {
            KeyBoardTrevelFunctionVC *f = trJourneyPage(j);
            if (!f || !f->isVisible())
                return std::nullopt;
            const QString title = f->titleDetailLb->text();
            for (const QString &name : {QStringLiteral("Desk"), QStringLiteral("Game"), QStringLiteral("Home")})
                if (title == shownProfileName(name))
                    return name;
            return title;
        },
        .device = [](Journey &j) -> JourneyValue {
            EmulatedTrevelKeyboard *k = trSecond(j);
            if (!k || !k->isPlugged())
                return std::nullopt;
            return trProfileName(*KeyboardTrevelMappingInfo::fromBytes(k->configBlock()));
        },
    };
    const JourneyView firstsProfile{
        .name = QStringLiteral("the first's profile"),
        .device = [](Journey &j) -> JourneyValue {
            EmulatedTrevelKeyboard *k = trJourneyKeyboard(j);
            if (!k || !k->isPlugged())
                return std::nullopt;
            return trProfileName(*KeyboardTrevelMappingInfo::fromBytes(k->configBlock()));
        },
    };
    // The effect the second's light editor starts from, beside the second's.
    const JourneyView secondsEffect{
        .name = QStringLiteral("the effect the second's light tab edits"),
        .page = [](Journey &j) -> JourneyValue {
            STrevelKbLightView *v = trJourneyLights(j);
            if (!v)
                return std::nullopt;
            return QString::number(v->editor()->configModel().theme);
        },
        .device = [](Journey &j) -> JourneyValue {
            EmulatedTrevelKeyboard *k = trSecond(j);
            if (!k || !k->isPlugged())
                return std::nullopt;
            return QString::number(KeyboardTrevelMappingInfo::fromBytes(k->configBlock())->theme);
        },
    };
    const auto open = [](Journey &j, int index) {
        ASSERT_TRUE(j.backHome());
        ASSERT_TRUE(j.openCard(DeviceType::S_TrevelKeyboard, Journey::CardButton::Configure, index));
        j.idle();
        KeyBoardTrevelConfigVC *profiles = trProfiles(j);
        ASSERT_NE(profiles, nullptr);
        profiles->currentTbView->leftCell(0)->clickHandle();
        j.idle();
        ASSERT_NE(trJourneyPage(j), nullptr);
    };
    const auto toTheSecond = [open](Journey &j) {
        trApplyGame(j);
        j.idle();
        open(j, trSecondIndex);
    };
    const auto lights = [](Journey &j) {
        ASSERT_NE(trJourneyPage(j), nullptr);
        j.click(trJourneyPage(j)->topView->button(FunctionType::light));
        j.idle();
    };
    // The first's page, named by its title.
    const JourneyView firstsPage{
        .name = QStringLiteral("the profile the first's page edits"),
        .page = secondsProfile.page,
        .device = firstsProfile.device,
    };
    expectJourneys(start, {
        {"each Trevel's page edits its own profile", {firstsProfile, secondsProfile}, {
            {.what = "Game applied on the first; the second's profile opened", .act = toTheSecond,
             .holdsEach = {QStringLiteral("Game"), QStringLiteral("Desk")}},
        }},
        {"each Trevel's light tab edits its own profile", {firstsProfile, secondsEffect}, {
            {.what = "Game applied on the first; the second's light tab",
             .act = [toTheSecond, lights](Journey &j) {
                 toTheSecond(j);
                 lights(j);
             },
             .holdsEach = {QStringLiteral("Game"), QStringLiteral("4")}},
        }},
        {"the first's page after the second's", {firstsPage}, {
            {.what = "Game applied on the first; the second's profile opened; the first's again",
             .act = [toTheSecond, open](Journey &j) {
                 toTheSecond(j);
                 j.back();
                 j.idle();
                 open(j, 0);
             },
             .holds = QStringLiteral("Game")},
        }},
    });
}

namespace {

using TrFault = EmulatedDevice::RequestFault;

constexpr int trBesideIndex = 1;     // the keyboard plugged beside the Trevel
constexpr int trBesideLateMs = 2800; // the first write's answer: inside the Trevel's first resend wait

// What `key` runs as the store knows it: the stored macro marked on the
// keyboard at the slot the Trevel's `key` names (nothing for a key that
// runs no macro).
std::function<JourneyValue(Journey &)> trMacroKeyStored(KeyConfig key)
{
    return [key](Journey &j) -> JourneyValue {
        EmulatedTrevelKeyboard *k = trJourneyKeyboard(j);
        if (!k || !k->isPlugged())
            return std::nullopt;
        const auto slot = macroOfKey(k->configBlock(), KeyLayoutTable::Default, key);
        if (!slot || !*slot)
            return std::nullopt;
        for (const MacroDataModel &m : MacroDataManager::shared().macros(MacroDeviceType::SNorrowPavlinKb))
            if (m.isOpen && m.mapping == qint64(**slot))
                return m.name;
        return QStringLiteral("(no stored macro in slot %1)").arg(**slot);
    };
}

JourneyView trMacroKeyStoredView(KeyConfig key, const QString &own)
{
    JourneyView v = trMacroKeyView(key, own);
    v.stored = trMacroKeyStored(key);
    return v;
}

// Two writes of one tab of the Trevel: the first's request answered late,
// the second made while it is out (it waits behind it).
struct TrQueuedPair {
    QString name;
    FunctionType tab;
    JourneyStart start;
    quint32 writeKind;
    std::function<void(Journey &)> first;
    std::function<void(Journey &)> second;
    QList<JourneyView> views;
    QList<JourneyValue> changed;
};

// While both wait, what the user does, with `besideKind` the card of the
// keyboard beside.
struct TrQueuedWhile {
    QString what;
    std::function<void(Journey &, DeviceType besideKind)> act;
    // The Trevel left meanwhile: its writes end as it went, and the views
    // agree once it is back.
    bool unplugs = false;
};

} // namespace

// Two writes of the Trevel's light tab (effect 5 with its block answered
// late, then red or the brightness behind it) or of its macro tab ("Free"
// bound to B with its record answered late, then "Next" bound to D, "Old"
// taken off C, or "Old" renamed behind it); meanwhile home and the
// carousel turned to a keyboard plugged beside (a SNorrow, a Pavlin) and
// left there or turned back, that keyboard's profiles opened, or the
// Trevel unplugged. Each write ends on the Trevel it was made on, the
// keyboard beside receives nothing that changes it, nothing failed is
// told, and the tab reopened shows what the Trevel (and, for a macro, the
// store) holds.
TEST(TrevelJourneys, LightAndMacroWritesQueuedWhileAnotherKeyboardShows)
{
    // The brightness stepper's lower half: one less (written once the user
    // pauses).
    const auto brightnessDown = [](Journey &j) {
        STrevelKbLightView *v = trJourneyLights(j);
        ASSERT_NE(v, nullptr);
        QWidget *stepper = v->rightPanel()->brightnessSlider()->stepper;
        QTest::mouseClick(stepper, Qt::LeftButton, Qt::NoModifier, QPoint(stepper->width() / 2, stepper->height() * 3 / 4));
    };
    const auto bindFree = [](Journey &j) { macroJourneyAction<KeyBoardTrevelFunctionVC>(j, QStringLiteral("Free")); };
    const QList<TrQueuedPair> pairs{
        {.name = QStringLiteral("effect 5, then red"),
         .tab = FunctionType::light,
         .start = trLightStart,
         .writeKind = trLightWrite,
         .first = [](Journey &j) { trJourneyChoose(j, 5); },
         .second = [](Journey &j) { trJourneySwatch(j, 2); },
         .views = {trJourneyEffect, trJourneyColour},
         .changed = {QStringLiteral("5"), QStringLiteral("#ff3b30")}},
        {.name = QStringLiteral("effect 5, then the brightness one less"),
         .tab = FunctionType::light,
         .start = trLightStart,
         .writeKind = trLightWrite,
         .first = [](Journey &j) { trJourneyChoose(j, 5); },
         .second = brightnessDown,
         .views = {trJourneyEffect, trJourneyNumberView(QStringLiteral("brightness"), trBrightnessRow, trBrightnessAt)},
         .changed = {QStringLiteral("5"), QStringLiteral("99")}},
        {.name = QStringLiteral("Free bound to B, then Next to D"),
         .tab = FunctionType::macro,
         .start = trMacroStart,
         .writeKind = 0x06,
         .first = bindFree,
         .second = [](Journey &j) {
             macroJourneyActionOn<KeyBoardTrevelFunctionVC>(j, KeyConfig::k_D, QStringLiteral("Next"));
         },
         .views = {trMacroKeyStoredView(KeyConfig::k_B, QStringLiteral("B")),
                   trMacroKeyStoredView(KeyConfig::k_D, QStringLiteral("D"))},
         .changed = {QStringLiteral("Free"), QStringLiteral("Next")}},
        {.name = QStringLiteral("Free bound to B, then Old taken off C"),
         .tab = FunctionType::macro,
         .start = trMacroStart,
         .writeKind = 0x06,
         .first = bindFree,
         .second = [](Journey &j) {
             macroJourneyActionOn<KeyBoardTrevelFunctionVC>(j, KeyConfig::k_C, QStringLiteral("Old"));
         },
         .views = {trMacroKeyStoredView(KeyConfig::k_B, QStringLiteral("B")),
                   trMacroKeyStoredView(KeyConfig::k_C, QStringLiteral("C"))},
         .changed = {QStringLiteral("Free"), QStringLiteral("C")}},
        {.name = QStringLiteral("Free bound to B, then Old renamed Older"),
         .tab = FunctionType::macro,
         .start = trMacroStart,
         .writeKind = 0x06,
         .first = bindFree,
         .second = [](Journey &j) {
             macroJourneyRename<KeyBoardTrevelFunctionVC>(j, QStringLiteral("Old"), QStringLiteral("Older"));
         },
         .views = {trMacroKeyStoredView(KeyConfig::k_B, QStringLiteral("B")),
                   trMacroKeyStoredView(KeyConfig::k_C, QStringLiteral("C"))},
         .changed = {QStringLiteral("Free"), QStringLiteral("Older")}},
    };
    const QList<TrQueuedWhile> whiles{
        {QStringLiteral("home, the carousel turned to the keyboard beside until both ended"),
         [](Journey &j, DeviceType beside) {
             ASSERT_TRUE(j.backHome());
             ASSERT_TRUE(j.shell().showOnCarousel(beside, 0, 50));
         }},
        {QStringLiteral("home, the carousel turned to the keyboard beside until the first's answer, and back"),
         [](Journey &j, DeviceType beside) {
             ASSERT_TRUE(j.backHome());
             ASSERT_TRUE(j.shell().showOnCarousel(beside, 0, trBesideLateMs + 500));
             ASSERT_TRUE(j.shell().showOnCarousel(DeviceType::S_TrevelKeyboard, 0, 50));
         }},
        {QStringLiteral("the keyboard beside's profiles opened"),
         [](Journey &j, DeviceType beside) {
             ASSERT_TRUE(j.backHome());
             ASSERT_TRUE(j.openCard(beside, beside == DeviceType::S_NorrowKeyBoard ? Journey::CardButton::Extra
                                                                                   : Journey::CardButton::Configure));
         }},
        {QStringLiteral("the Trevel unplugged"), [](Journey &j, DeviceType) { j.unplug(); }, true},
    };
    const JourneyView besideUntouched{
        .name = QStringLiteral("requests that change the keyboard beside"),
        .device = [](Journey &j) -> JourneyValue {
            EmulatedDevice *d = j.device(trBesideIndex);
            return d ? JourneyValue(QString::number(d->stateChangingRequests())) : std::nullopt;
        },
    };
    const QList<std::pair<QString, DeviceType>> besides{{QStringLiteral("norrow-keyboard"), DeviceType::S_NorrowKeyBoard},
                                                        {QStringLiteral("pavlin-keyboard"), DeviceType::PavlinKeyBoard}};
    for (const auto &[emulator, besideKind] : besides)
        for (const TrQueuedPair &pair : pairs) {
            SCOPED_TRACE((emulator + QStringLiteral(": ") + pair.name).toStdString());
            QList<JourneyRow> rows;
            for (const TrQueuedWhile &meanwhile : whiles) {
                QList<JourneyView> views = pair.views;
                views.append(besideUntouched);
                QList<JourneyValue> changed = pair.changed;
                changed.append(QStringLiteral("0"));
                QList<JourneyValue> settled(pair.views.size(), std::nullopt);
                settled.append(QStringLiteral("0"));
                QList<JourneyStep> steps{
                    {.what = QStringLiteral("the first made, answered late; the second made; ") + meanwhile.what,
                     .act = [pair, meanwhile, besideKind](Journey &j) {
                         j.fail(pair.writeKind, 1, TrFault::Late, trBesideLateMs);
                         // The user does not wait for the answers.
                         const qint64 limit = std::exchange(j.idleLimitMs, 200);
                         const qint64 turn = std::exchange(j.turnSettleMs, 50);
                         pair.first(j);
                         awaitWriteOut(j, pair.writeKind);
                         pair.second(j);
                         meanwhile.act(j, besideKind);
                         j.idleLimitMs = limit;
                         j.turnSettleMs = turn;
                     },
                     .outcome = meanwhile.unplugs ? JourneyOutcome::Settled : JourneyOutcome::Agree,
                     .holdsEach = meanwhile.unplugs ? settled : changed,
                     .faultsMet = {pair.writeKind}},
                };
                if (meanwhile.unplugs)
                    steps.append({.what = QStringLiteral("plugged back"),
                                  .act = [](Journey &j) {
                                      j.replug();
                                      j.idle();
                                  },
                                  .outcome = JourneyOutcome::Settled,
                                  .holdsEach = settled});
                steps.append({.what = QStringLiteral("the Trevel's tab reopened"),
                              .act = [pair](Journey &j) {
                                  if (!j.pageAs<RootVC>())
                                      ASSERT_TRUE(j.backHome());
                                  ASSERT_TRUE(trJourneyOpenTab(j, pair.tab));
                              },
                              .holdsEach = meanwhile.unplugs ? settled : changed});
                rows.append({pair.name + QStringLiteral(", the first late; ") + meanwhile.what + QStringLiteral(" (") +
                                 emulator + u')',
                             views, steps});
            }
            const JourneyStart start = [pair, emulator](Journey &j) {
                pair.start(j);
                ASSERT_TRUE(j.backHome());
                EmulatedDevice *beside = j.plug(emulator);
                ASSERT_NE(beside, nullptr);
                if (auto *s = qobject_cast<EmulatedSNorrowKeyboard *>(beside))
                    s->setConfigBlock(snJourneyHomeBlock());
                j.idle();
                beside->clearRecorded();
                ASSERT_TRUE(trJourneyOpenTab(j, pair.tab));
            };
            expectJourneys(start, rows);
        }
}

namespace {

// "Old" (in the first Trevel's first slot) by its steps, as the first
// Trevel and the store hold it; the editor's steps on its macro tab.
JourneyValue trFirstSlotSteps(Journey &j, int index) { return macroJourneyFirstSlotSteps(j, index); }
const JourneyView &trOldSteps = macroJourneyOldSteps;
const auto trEditOld = macroJourneyEditOld<KeyBoardTrevelFunctionVC>;
const auto trSaveEditor = macroJourneySaveEditor<KeyBoardTrevelFunctionVC>;

void trEditOldAndSave(Journey &j)
{
    trEditOld(j);
    trSaveEditor(j);
}

} // namespace

// The macro "Old" that C runs opened in the macro editor from its row,
// given two more steps and saved, after a keyboard was plugged beside (or
// with the slot's erase answered late and the keyboard plugged while it is
// out): the rewrite goes to the Trevel, the store and the Trevel's slot
// hold the four steps, and the keyboard plugged receives nothing that
// changes it (the rows: SNorrowJourneySteps.h, arrivalRows()).
TEST(TrevelJourneys, AMacroEditorSaveEndsOnItsOwnKeyboardWhenAKeyboardArrives)
{
    const JourneyStart macros = [](Journey &j) {
        trMacroStart(j);
        ASSERT_TRUE(trJourneyOpenTab(j, FunctionType::macro));
    };
    const ArrivalCase save{QStringLiteral("the macro editor: Old given two steps and saved"), macros, trOldSteps,
                           QStringLiteral("2"), trEditOldAndSave, QStringLiteral("4"), 0x05};
    for (const QString &beside : {QStringLiteral("pavlin-keyboard"), QStringLiteral("norrow-keyboard")})
        expectJourneys(save.start, arrivalRows(save, beside));
}

namespace {

constexpr int trEditorSecond = 1; // the second Trevel
constexpr int trEditorBeside = 2; // the keyboard of another family beside
constexpr quint32 trEditorErase = 0x05; // the slot's erase before its record is written again

// While the save's erase is out, what the user does, with `besideKind` the
// card of the keyboard beside.
struct TrEditorWhile {
    QString what;
    std::function<void(Journey &, DeviceType besideKind)> act;
};

// The first Trevel's editor still open over its page (its save waits).
void trExpectEditorOpen(Journey &j)
{
    KeyBoardTrevelFunctionVC *f = trJourneyPage(j);
    ASSERT_NE(f, nullptr) << "the first Trevel's page closed";
    EXPECT_TRUE(f->macroCreateView->isVisible()) << "the editor closed before its save ended";
}

// The editor's own back (the editor covers the whole page, its back
// included), then the page's and the profiles' to the home page.
void trLeaveEditorHome(Journey &j)
{
    KeyBoardTrevelFunctionVC *f = trJourneyPage(j);
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(f->macroCreateView->isVisible());
    j.click(static_cast<QWidget *>(f->macroCreateView->backBtn));
    ASSERT_FALSE(f->macroCreateView->isVisible()) << "the editor's back did not close it";
    ASSERT_TRUE(j.backHome());
}

// From the home page, the macro tab of the `index`th Trevel's first profile.
void trOpenMacroTab(Journey &j, int index)
{
    ASSERT_TRUE(j.openCard(DeviceType::S_TrevelKeyboard, Journey::CardButton::Configure, index));
    j.idle();
    KeyBoardTrevelConfigVC *profiles = trProfiles(j);
    ASSERT_NE(profiles, nullptr);
    profiles->currentTbView->leftCell(0)->clickHandle();
    j.idle();
    KeyBoardTrevelFunctionVC *f = trJourneyPage(j);
    ASSERT_NE(f, nullptr);
    j.click(f->topView->button(FunctionType::macro));
    j.idle();
}

} // namespace

// Two Trevels, each holding "Home", and a keyboard of another family
// beside (a SNorrow, a Pavlin); the first Trevel's C runs "Old" from its
// first slot, the second's slots hold nothing. On the first's macro tab Old
// is opened in the editor, given two more steps and saved, the slot's erase
// answered late (its resends too). The editor covers its page, back button
// and all; the carousel turns only on the home page. So while the erase is
// out the user leaves by the editor's back (the save runs on) and turns the
// carousel to the second Trevel or to the keyboard beside, leaving it there
// until the save has ended, or opens the second Trevel's macro tab; or,
// the editor kept open, the second Trevel or the keyboard beside is
// unplugged and plugged back. The erase, the record's rewrite and the read
// after it go to the first Trevel: its slot, the store and its macro tab
// reopened hold the four steps, nothing failed is told, and neither the
// second Trevel nor the keyboard beside receives anything that changes it.
// (A keyboard plugged leaves the hub's keyboard as it was: only the turned
// carousel makes another keyboard the hub's while the save is out.)
TEST(TrevelJourneys, AMacroEditorSaveEndsOnItsOwnKeyboardWhileAnotherShows)
{
    using Fault = EmulatedDevice::RequestFault;
    const auto untouched = [](const QString &name, int index) {
        return JourneyView{
            .name = QStringLiteral("requests that change ") + name,
            .device = [index](Journey &j) -> JourneyValue {
                EmulatedDevice *d = j.device(index);
                return d ? JourneyValue(QString::number(d->stateChangingRequests())) : std::nullopt;
            },
        };
    };
    // Old as a Trevel's macro tab lists it, while one shows (the store's
    // macros, which both Trevels share).
    JourneyView oldSteps = trOldSteps;
    oldSteps.page = [](Journey &j) -> JourneyValue {
        KeyBoardTrevelFunctionVC *f = trJourneyPage(j);
        if (!f || !f->isVisible() || !f->leftView->macroTb->isVisible())
            return std::nullopt;
        for (const MacroDataModel &m : f->leftView->macroTb->macroDatas())
            if (m.name == QStringLiteral("Old"))
                return macroJourneyStepsOf(m);
        return QStringLiteral("(not listed)");
    };
    const QList<JourneyView> views{
        oldSteps,
        {.name = QStringLiteral("the second Trevel's first slot"),
         .device = [](Journey &j) { return trFirstSlotSteps(j, trEditorSecond); }},
        untouched(QStringLiteral("the second Trevel"), trEditorSecond),
        untouched(QStringLiteral("the keyboard beside"), trEditorBeside),
    };
    const QList<JourneyValue> saved{QStringLiteral("4"), QStringLiteral("(no macro)"), QStringLiteral("0"),
                                    QStringLiteral("0")};
    const QList<TrEditorWhile> whiles{
        {QStringLiteral("the editor left, home, the carousel turned to the second Trevel until the save ended"),
         [](Journey &j, DeviceType) {
             trLeaveEditorHome(j);
             ASSERT_TRUE(j.shell().showOnCarousel(DeviceType::S_TrevelKeyboard, trEditorSecond, 50));
         }},
        {QStringLiteral("the editor left, home, the carousel turned to the keyboard beside until the save ended"),
         [](Journey &j, DeviceType beside) {
             trLeaveEditorHome(j);
             ASSERT_TRUE(j.shell().showOnCarousel(beside, 0, 50));
         }},
        {QStringLiteral("the editor left, home, the second Trevel's macro tab opened"),
         [](Journey &j, DeviceType) {
             trLeaveEditorHome(j);
             trOpenMacroTab(j, trEditorSecond);
         }},
        {QStringLiteral("the editor open, the second Trevel unplugged and plugged back"),
         [](Journey &j, DeviceType) {
             j.unplug(trEditorSecond);
             j.idle();
             j.replug(trEditorSecond);
             j.idle();
             trExpectEditorOpen(j);
         }},
        // (A Pavlin plugged takes the hub's keyboard slot.)
        {QStringLiteral("the editor open, the keyboard beside unplugged and plugged back"),
         [](Journey &j, DeviceType) {
             j.unplug(trEditorBeside);
             j.idle();
             j.replug(trEditorBeside);
             j.idle();
             trExpectEditorOpen(j);
         }},
    };
    const QList<std::pair<QString, DeviceType>> besides{{QStringLiteral("norrow-keyboard"), DeviceType::S_NorrowKeyBoard},
                                                        {QStringLiteral("pavlin-keyboard"), DeviceType::PavlinKeyBoard}};
    for (const auto &[emulator, besideKind] : besides) {
        SCOPED_TRACE(emulator.toStdString());
        const JourneyStart start = [emulator](Journey &j) {
            trMacroStart(j);
            ASSERT_NE(trJourneyKeyboard(j), nullptr);
            auto *second = qobject_cast<EmulatedTrevelKeyboard *>(j.plug(QStringLiteral("trevel-keyboard")));
            ASSERT_NE(second, nullptr);
            second->setConfigBlock(trNamedProfile(QStringLiteral("Home")).toBytes());
            EmulatedDevice *beside = j.plug(emulator);
            ASSERT_NE(beside, nullptr);
            if (auto *s = qobject_cast<EmulatedSNorrowKeyboard *>(beside))
                s->setConfigBlock(snJourneyHomeBlock());
            j.idle();
            ASSERT_TRUE(j.backHome());
            trOpenMacroTab(j, 0);
            for (int index = 0; index <= trEditorBeside; ++index)
                j.device(index)->clearRecorded();
        };
        QList<JourneyRow> rows;
        for (const TrEditorWhile &meanwhile : whiles)
            rows.append({QStringLiteral("the editor's save, its erase late; ") + meanwhile.what + QStringLiteral(" (") +
                             emulator + u')',
                         views,
                         {
                             {.what = QStringLiteral("Old given two steps and saved, the erase answered late; ") +
                                      meanwhile.what,
                              .act = [meanwhile, besideKind](Journey &j) {
                                  // The erase's first sending and its next two
                                  // resends answered late: it stays out for
                                  // what the user does meanwhile.
                                  j.fail(trEditorErase, 3, Fault::Late, trBesideLateMs);
                                  const qint64 limit = std::exchange(j.idleLimitMs, 200);
                                  const qint64 turn = std::exchange(j.turnSettleMs, 50);
                                  [&] {
                                      trEditOldAndSave(j);
                                      // (The click's own settling sends it.)
                                      ASSERT_LT(j.device(0)->requestFaultsLeft(trEditorErase), 3) << "the erase is not out";
                                      meanwhile.act(j, besideKind);
                                      // Still out: the slot erased, its record not written again yet.
                                      EXPECT_EQ(trFirstSlotSteps(j, 0), JourneyValue(QStringLiteral("(no macro)")))
                                          << "the save ended before the user's steps did";
                                  }();
                                  j.idleLimitMs = limit;
                                  j.turnSettleMs = turn;
                              },
                              .holdsEach = saved,
                              .faultsMet = {trEditorErase}},
                             {.what = QStringLiteral("the first Trevel's macro tab reopened"),
                              .act = [](Journey &j) {
                                  if (!j.pageAs<RootVC>())
                                      ASSERT_TRUE(j.backHome());
                                  trOpenMacroTab(j, 0);
                              },
                              .holdsEach = saved},
                         }});
        expectJourneys(start, rows);
    }
}

// On the Trevel's macro tab Old is opened in the editor, given two more
// steps and saved, the slot's erase answered (or refused) late; meanwhile
// the user closes the editor with its back, the save running on
// (SNorrowMacroJourneys.h, macroEditorClosedWhileSavingRows()).
TEST(TrevelJourneys, AMacroEditorSaveEndedAfterItsEditorClosedLeavesTheEditorAlone)
{
    const JourneyStart start = [](Journey &j) {
        trMacroStart(j);
        ASSERT_TRUE(trJourneyOpenTab(j, FunctionType::macro));
    };
    // The erase's first sending and its next two resends answered late.
    expectJourneys(start, macroEditorClosedWhileSavingRows<KeyBoardTrevelFunctionVC>(trEditorErase, trBesideLateMs, 3));
}
