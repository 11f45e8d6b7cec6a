// The SNorrow keyboard as a user works it, through the running shell: its
// key map (the rows: support/KeyMapJourneys.h), the light effect, the
// single effect's brightness and colour, macros bound to a key and taken
// off and deleted.

#include "support/KeyMapJourneys.h"
#include "support/LightJourneys.h"
#include "models/snorrow/tests/SNorrowMacroJourneys.h"

#include "models/snorrow/SNorrowKBCombineLightView.h"
#include "models/snorrow/SNorrowKBConfigVC.h"
#include "models/snorrow/SNorrowKBLightView.h"
#include "models/snorrow/SNorrowKBMacroLists.h"
#include "models/snorrow/SNorrowKBMacroManager.h"
#include "models/snorrow/SNorrowKBDownView.h"
#include "models/snorrow/SNorrowKBFunctionVC.h"
#include "models/snorrow/SNorrowKBLeftView.h"
#include "models/snorrow/emulator/EmulatedSNorrowKeyboard.h"

#include "keyboard/KeyLayouts.h"
#include "keyboard/KeyboardStores.h"
#include "keyboard/views/KeyPanelRules.h"
#include "keyboard/views/LightStats.h"
#include "kit/FunctionBtnView.h"
#include "kit/KImageButtons.h"
#include "kit/KSelectButtons.h"
#include "kit/KSliders.h"
#include "kit/LightRows.h"
#include "macro/MacroDataManager.h"
#include "kit/KeyPictureButtons.h"
#include "kit/SelectTableView.h"

namespace {

constexpr int snJourneyKeyAEntry = 40 + 12 * 12; // the entry of A (firmware index 12)

EmulatedSNorrowKeyboard *snJourneyKeyboard(Journey &j) { return j.deviceAs<EmulatedSNorrowKeyboard>(); }
SNorrowKBFunctionVC *snJourneyPage(Journey &j) { return j.pageAs<SNorrowKBFunctionVC>(); }

bool snJourneyOpenTab(Journey &j, FunctionType tab)
{
    if (snJourneyPage(j))
        j.back();
    auto *profiles = j.pageAs<SNorrowKBConfigVC>();
    if (!profiles) {
        // The card's second button opens the profiles (the first, the super keys).
        if (!j.openCard(DeviceType::S_NorrowKeyBoard, Journey::CardButton::Extra))
            return false;
        j.idle();
        profiles = j.pageAs<SNorrowKBConfigVC>();
    }
    if (!profiles)
        return false;
    profiles->handleCurrentTableClick(true, 0, {}, 0);
    j.idle();
    SNorrowKBFunctionVC *f = snJourneyPage(j);
    if (!f)
        return false;
    j.click(f->topView->button(tab));
    j.idle();
    return true;
}

bool snJourneyOpenKeys(Journey &j) { return snJourneyOpenTab(j, FunctionType::key); }

void snJourneyAssignA(Journey &j, const QString &entry)
{
    SNorrowKBFunctionVC *f = snJourneyPage(j);
    ASSERT_NE(f, nullptr);
    j.click(f->dwonView->buttonFor(KeyConfig::k_A));
    SNorrowKBLeftView *panel = f->leftView;
    const auto pick = [panel](const QString &text) {
        const qsizetype row = panel->selectTb->datas.indexOf(text);
        ASSERT_GE(row, 0) << text.toStdString();
        panel->selectTb->clickHandle(int(row));
    };
    panel->showCategoryList();
    pick(KeyPanelRules::categoryTitle(KeyType::alphanumericKeys));
    panel->showEntryList();
    pick(entry);
    j.click(panel->sureBtn);
}

const KeyMapJourney snJourneyKeys{
    .openKeys = snJourneyOpenKeys,
    .assignA = snJourneyAssignA,
    .refuseKeyWrites = [](Journey &j, bool on) { snJourneyKeyboard(j)->failCommand(0x01, on); },
    .ignoreKeyWrites = [](Journey &j, bool on) { snJourneyKeyboard(j)->ignoreCommand(0x01, on); },
    .functionPage = [](Journey &j) -> KeyboardFunctionPage * { return snJourneyPage(j); },
    .keyA =
        {
            .name = QStringLiteral("what A does"),
            .page = [](Journey &j) -> JourneyValue {
                SNorrowKBFunctionVC *f = snJourneyPage(j);
                if (!f || !f->dwonView->isVisible())
                    return std::nullopt;
                return f->dwonView->tipFor(KeyConfig::k_A).lower;
            },
            .device = [](Journey &j) -> JourneyValue {
                EmulatedSNorrowKeyboard *k = snJourneyKeyboard(j);
                if (!k || !k->isPlugged())
                    return std::nullopt;
                return keyEntryName(k->configBlock(), snJourneyKeyAEntry, QStringLiteral("A"));
            },
        },
    .remapBeside =
        [](Journey &j) {
            snJourneyKeyboard(j)->setConfigBlock(withKeyAssigned(snJourneyKeyboard(j)->configBlock(), snJourneyKeyAEntry, 0x05));
        },
};

// The keyboard holds the profile "Home", its lighting the single effect
// (number 3) at full brightness in white; the page opened on `tab`.
JourneyStart snJourneyStartOn(FunctionType tab)
{
    return [tab](Journey &j) {
        KeyboardProfileStore::sNorrow().saveConfigs({});
        // A program that starts knows no key names yet.
        KeyClass::shared().keyValue.clear();
        KeyClass::shared().macroKeyValue.clear();
        ASSERT_NE(j.plug(QStringLiteral("norrow-keyboard")), nullptr);
        // A keyboard's profile names the key of each entry.
        KeyboardMappingInfo held = SNorrowKBConfigVC::newProfile(QStringLiteral("Home"));
        held.currentColorTheme = 3;
        held.led_custom_enable = 0;
        held.singleTheme.brightness = 255;
        held.singleTheme.color = SHColorStruct{255, 255, 255};
        snJourneyKeyboard(j)->setConfigBlock(held.toBytes());
        ASSERT_TRUE(snJourneyOpenTab(j, tab));
    };
}

const JourneyStart snJourneyStart = snJourneyStartOn(FunctionType::key);

TEST(SNorrowJourneys, KeyMap) { expectJourneys(snJourneyStart, keyMapJourneyRows(snJourneyKeys)); }

// --- Lighting --------------------------------------------------------------

using Fault = EmulatedDevice::RequestFault;
constexpr quint32 snLightWrite = 0xA6; // an effect's record, the current effect
constexpr qsizetype snEffectAt = 1482;
constexpr qsizetype snSingleAt = 1488; // brightness, colour flag, red, green, blue

SNorrowKBCombineLightView *snJourneyEffects(Journey &j)
{
    SNorrowKBFunctionVC *f = snJourneyPage(j);
    if (!f || !f->lightView || !f->lightView->isVisible())
        return nullptr;
    SNorrowKBCombineLightView *v = f->lightView->lightView();
    return v && v->isVisible() ? v : nullptr;
}

void snJourneyShowTab(Journey &j, FunctionType tab)
{
    SNorrowKBFunctionVC *f = snJourneyPage(j);
    ASSERT_NE(f, nullptr);
    j.click(f->topView->button(tab));
}

// The effect list opened and the keyboard's effect `number` taken.
void snJourneyChooseEffect(Journey &j, int number)
{
    SNorrowKBCombineLightView *v = snJourneyEffects(j);
    ASSERT_NE(v, nullptr);
    j.click(static_cast<QWidget *>(v->effectRow()->selectBtn));
    ASSERT_TRUE(v->effectList()->isVisible());
    v->effectList()->clickHandle(number);
}

// The brightness slider pressed at its middle.
void snJourneyHalfBright(Journey &j)
{
    SNorrowKBCombineLightView *v = snJourneyEffects(j);
    ASSERT_NE(v, nullptr);
    j.click(static_cast<QWidget *>(v->brightnessRow()->kSlider));
}

// The preset swatch `index` pressed (2: blue).
void snJourneySwatch(Journey &j, int index)
{
    SNorrowKBCombineLightView *v = snJourneyEffects(j);
    ASSERT_NE(v, nullptr);
    j.click(static_cast<QWidget *>(v->swatches().at(index)));
}

QString snColourText(const SHColorStruct &c) { return QColor(c.r, c.g, c.b).name(); }

const JourneyView snJourneyEffect{
    .name = QStringLiteral("light effect"),
    .page = [](Journey &j) -> JourneyValue {
        SNorrowKBCombineLightView *v = snJourneyEffects(j);
        if (!v)
            return std::nullopt;
        return QString::number(v->numberOfEffect(v->lightStats().lightType));
    },
    .device = [](Journey &j) -> JourneyValue {
        EmulatedSNorrowKeyboard *k = snJourneyKeyboard(j);
        if (!k || !k->isPlugged() || k->configBlock().size() <= snEffectAt)
            return std::nullopt;
        return QString::number(quint8(k->configBlock().at(snEffectAt)));
    },
};

// The single effect's brightness (0-255) and colour.
const JourneyView snJourneySingle{
    .name = QStringLiteral("single effect brightness and colour"),
    .page = [](Journey &j) -> JourneyValue {
        SNorrowKBCombineLightView *v = snJourneyEffects(j);
        if (!v || v->lightStats().lightType != LED_THEME_TYPE::SINGLE || !v->lightStats().color)
            return std::nullopt;
        return QStringLiteral("%1 %2").arg(v->lightStats().brightness).arg(snColourText(*v->lightStats().color));
    },
    .device = [](Journey &j) -> JourneyValue {
        EmulatedSNorrowKeyboard *k = snJourneyKeyboard(j);
        if (!k || !k->isPlugged() || k->configBlock().size() < snSingleAt + 5)
            return std::nullopt;
        const QByteArray b = k->configBlock().mid(snSingleAt, 5);
        return QStringLiteral("%1 %2").arg(quint8(b[0])).arg(snColourText({quint8(b[2]), quint8(b[3]), quint8(b[4])}));
    },
};

// After a language switch on the light tab: still shown and marked, its
// titles in the language chosen.
void snJourneyLightTabIn(Journey &j, bool chinese)
{
    SNorrowKBFunctionVC *f = snJourneyPage(j);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->topView->selected(), FunctionType::light);
    SNorrowKBCombineLightView *v = snJourneyEffects(j);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->effectRow()->leftLb->text() == QStringLiteral("效果"), chinese);
}

LightJourney snLightJourney(JourneyView view)
{
    return {
        .openLights = [](Journey &j) { return snJourneyOpenTab(j, FunctionType::light); },
        .showOtherTab = [](Journey &j) { snJourneyShowTab(j, FunctionType::key); },
        .showLightTab = [](Journey &j) { snJourneyShowTab(j, FunctionType::light); },
        .lightWrite = snLightWrite,
        .writesPerChange = 2,
        .expectLightTabIn = snJourneyLightTabIn,
        .view = std::move(view),
    };
}

// Breathing, then ripple.
LightJourney snEffectJourney()
{
    LightJourney l = snLightJourney(snJourneyEffect);
    l.first = [](Journey &j) { snJourneyChooseEffect(j, 6); };
    l.firstHolds = QStringLiteral("6");
    l.second = [](Journey &j) { snJourneyChooseEffect(j, 7); };
    l.secondHolds = QStringLiteral("7");
    l.held = QStringLiteral("3");
    return l;
}

// Blue, then the brightness slider's middle (where it falls is the page's
// measure: after it the views only have to agree).
LightJourney snSingleJourney()
{
    LightJourney l = snLightJourney(snJourneySingle);
    l.first = [](Journey &j) { snJourneySwatch(j, 2); };
    l.firstHolds = QStringLiteral("255 #0000ff");
    l.second = snJourneyHalfBright;
    l.held = QStringLiteral("255 #ffffff");
    return l;
}

TEST(SNorrowJourneys, LightEffect)
{
    expectJourneys(snJourneyStartOn(FunctionType::light), lightJourneyRows(snEffectJourney()));
}
TEST(SNorrowJourneys, SingleEffectBrightnessAndColour)
{
    expectJourneys(snJourneyStartOn(FunctionType::light), lightJourneyRows(snSingleJourney()));
}

// --- Macros ----------------------------------------------------------------
// (The keyboard's profiles are reached only from its card, which goes with
// the keyboard: a stored profile cannot be opened while no keyboard is
// there, so that row is left out.)

const JourneyView snJourneyKeyB = macroJourneyKeyB(KeyLayoutTable::Default);

JourneyStart snMacroStart()
{
    const JourneyStart plain = snJourneyStartOn(FunctionType::macro);
    return [plain](Journey &j) {
        MacroDataManager::shared().saveMacros(
            {unboundJourneyMacro(QStringLiteral("Free")), unboundJourneyMacro(QStringLiteral("Next"))},
            MacroDeviceType::SNorrowPavlinKb);
        plain(j);
    };
}

const QList<JourneyRow> snMacroRows = {
    {"bound, unbound, the page shown again, another bound",
     {snJourneyKeyB},
     {
         {.what = "Free on B", .act = [](Journey &j) { macroJourneyAction(j, QStringLiteral("Free")); },
          .holds = "Free"},
         {.what = "the profiles, the macros opened again",
          .act = [](Journey &j) { ASSERT_TRUE(snJourneyOpenTab(j, FunctionType::macro)); }, .holds = "Free"},
         {.what = "Free taken off B", .act = [](Journey &j) { macroJourneyAction(j, QStringLiteral("Free")); },
          .holds = "B"},
         {.what = "Next on B", .act = [](Journey &j) { macroJourneyAction(j, QStringLiteral("Next")); },
          .holds = "Next"},
     }},
    {"bound, then deleted, another bound",
     {snJourneyKeyB},
     {
         {.what = "Free on B", .act = [](Journey &j) { macroJourneyAction(j, QStringLiteral("Free")); },
          .holds = "Free"},
         {.what = "Free deleted",
          .act =
              [](Journey &j) {
                  macroJourneyAction(j, QStringLiteral("Free"), 3);
                  confirmJourneyAlert(j);
                  j.idle();
                  EXPECT_FALSE(macroJourneyListed(j, QStringLiteral("Free")));
              },
          .holds = "B"},
         {.what = "the profiles, the macros opened again",
          .act =
              [](Journey &j) {
                  ASSERT_TRUE(snJourneyOpenTab(j, FunctionType::macro));
                  EXPECT_FALSE(macroJourneyListed(j, QStringLiteral("Free")));
              },
          .holds = "B"},
         {.what = "Next on B", .act = [](Journey &j) { macroJourneyAction(j, QStringLiteral("Next")); },
          .holds = "Next"},
     }},
    {"bound, renamed, the page shown again",
     {snJourneyKeyB},
     {
         {.what = "Free on B", .act = [](Journey &j) { macroJourneyAction(j, QStringLiteral("Free")); },
          .holds = "Free"},
         {.what = "Free renamed Gone",
          .act = [](Journey &j) { macroJourneyRename(j, QStringLiteral("Free"), QStringLiteral("Gone")); },
          .holds = "Gone"},
         {.what = "the profiles, the macros opened again",
          .act = [](Journey &j) { ASSERT_TRUE(snJourneyOpenTab(j, FunctionType::macro)); }, .holds = "Gone"},
     }},
    {"bound, refused, then taken",
     {snJourneyKeyB},
     {
         {.what = "Free on B, the macro write refused",
          .act =
              [](Journey &j) {
                  j.fail(0xA3, 1, Fault::Refuse);
                  macroJourneyAction(j, QStringLiteral("Free"));
              },
          .outcome = JourneyOutcome::ToldFailure,
          .holds = "B"},
         {.what = "Free on B again, taken", .act = [](Journey &j) { macroJourneyAction(j, QStringLiteral("Free")); },
          .holds = "Free"},
     }},
    {"bound, then unplugged before the answer",
     {snJourneyKeyB},
     {
         {.what = "Free on B, the keyboard leaves unanswered",
          .act =
              [](Journey &j) {
                  j.fail(0xA3, 8, Fault::Silent);
                  macroJourneyAction(j, QStringLiteral("Free"));
                  j.scheduler().advance(1);
                  j.unplug();
              },
          .outcome = JourneyOutcome::Settled},
         {.what = "plugged again, the macros reopened",
          .act =
              [](Journey &j) {
                  j.device()->clearFaults();
                  j.replug();
                  j.idle();
                  ASSERT_TRUE(snJourneyOpenTab(j, FunctionType::macro));
              },
          .holds = "B"},
     }},
    {"language switch on the macro tab",
     {snJourneyKeyB},
     {
         {.what = "Free on B", .act = [](Journey &j) { macroJourneyAction(j, QStringLiteral("Free")); },
          .holds = "Free"},
         {.what = "switch to Chinese",
          .act =
              [](Journey &j) {
                  j.switchLanguage(QStringLiteral("zh-Hans"));
                  ASSERT_NE(snJourneyPage(j), nullptr);
                  EXPECT_EQ(snJourneyPage(j)->topView->selected(), FunctionType::macro);
              },
          .holds = "Free"},
         {.what = "switch back", .act = [](Journey &j) { j.switchLanguage(QStringLiteral("en")); }, .holds = "Free"},
     }},
};

TEST(SNorrowJourneys, Macros) { expectJourneys(snMacroStart(), snMacroRows); }

} // namespace
