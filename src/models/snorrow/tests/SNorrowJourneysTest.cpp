// The SNorrow keyboard as a user works it, through the running shell: its
// key map (the rows: support/KeyMapJourneys.h), the light effect, the
// single effect's brightness and colour, macros bound to a key and taken
// off and deleted.

#include "support/KeyMapJourneys.h"

#include "models/snorrow/SNorrowKBCombineLightView.h"
#include "models/snorrow/SNorrowKBConfigVC.h"
#include "models/snorrow/SNorrowKBLightView.h"
#include "models/snorrow/SNorrowKBMacroLists.h"
#include "models/snorrow/SNorrowKBMacroManager.h"
#include "models/snorrow/SNorrowKBDownView.h"
#include "models/snorrow/SNorrowKBFunctionVC.h"
#include "models/snorrow/SNorrowKBLeftView.h"
#include "models/snorrow/emulator/EmulatedSNorrowKeyboard.h"

#include "device/GlobalTool.h"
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
        KeyboardMappingInfo held;
        held.flag = KeyboardMappingInfo::storedFlag;
        held.profileName = GlobalTool::utf16BigEndianBytes(QStringLiteral("Home"), KeyboardMappingInfo::nameSize);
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

QList<JourneyRow> snEffectRows()
{
    const QList<JourneyView> views{snJourneyEffect};
    return {
        {"change, leave the tab, come back, reopen",
         views,
         {
             {.what = "breathing", .act = [](Journey &j) { snJourneyChooseEffect(j, 6); }, .holds = "6"},
             {.what = "the key tab", .act = [](Journey &j) { snJourneyShowTab(j, FunctionType::key); }},
             {.what = "the light tab again", .act = [](Journey &j) { snJourneyShowTab(j, FunctionType::light); },
              .holds = "6"},
             {.what = "the profiles, the lights opened again",
              .act = [](Journey &j) { ASSERT_TRUE(snJourneyOpenTab(j, FunctionType::light)); }, .holds = "6"},
         }},
        {"two quick changes, both refused",
         views,
         {
             {.what = "breathing, then ripple, refused",
              .act =
                  [](Journey &j) {
                      j.fail(snLightWrite, 4, Fault::Refuse);
                      snJourneyChooseEffect(j, 6);
                      j.scheduler().advance(1);
                      snJourneyChooseEffect(j, 7);
                  },
              .outcome = JourneyOutcome::ToldFailure,
              .holds = "3"},
         }},
        {"refused, then taken",
         views,
         {
             {.what = "breathing, refused",
              .act =
                  [](Journey &j) {
                      j.fail(snLightWrite, 1, Fault::Refuse);
                      snJourneyChooseEffect(j, 6);
                  },
              .outcome = JourneyOutcome::ToldFailure,
              .holds = "3"},
             {.what = "ripple, taken", .act = [](Journey &j) { snJourneyChooseEffect(j, 7); }, .holds = "7"},
         }},
        {"unplugged before the answer",
         views,
         {
             {.what = "breathing, the keyboard leaves before it answers",
              .act =
                  [](Journey &j) {
                      j.fail(snLightWrite, 4, Fault::Silent);
                      snJourneyChooseEffect(j, 6);
                      j.scheduler().advance(1);
                      j.unplug();
                  },
              .outcome = JourneyOutcome::Settled},
             {.what = "plugged again, the lights reopened",
              .act =
                  [](Journey &j) {
                      j.device()->clearFaults();
                      j.replug();
                      j.idle();
                      ASSERT_TRUE(snJourneyOpenTab(j, FunctionType::light));
                  },
              .holds = "3"},
         }},
        {"language switch on the page",
         views,
         {
             {.what = "breathing", .act = [](Journey &j) { snJourneyChooseEffect(j, 6); }, .holds = "6"},
             {.what = "switch to Chinese",
              .act =
                  [](Journey &j) {
                      j.switchLanguage(QStringLiteral("zh-Hans"));
                      SNorrowKBFunctionVC *f = snJourneyPage(j);
                      ASSERT_NE(f, nullptr);
                      EXPECT_EQ(f->topView->selected(), FunctionType::light);
                      SNorrowKBCombineLightView *v = snJourneyEffects(j);
                      ASSERT_NE(v, nullptr);
                      EXPECT_EQ(v->brightnessRow()->leftLb->text(), QStringLiteral("亮度"));
                  },
              .holds = "6"},
             {.what = "switch back",
              .act =
                  [](Journey &j) {
                      j.switchLanguage(QStringLiteral("en"));
                      SNorrowKBFunctionVC *f = snJourneyPage(j);
                      ASSERT_NE(f, nullptr);
                      EXPECT_EQ(f->topView->selected(), FunctionType::light);
                      EXPECT_NE(snJourneyEffects(j)->brightnessRow()->leftLb->text(), QStringLiteral("亮度"));
                  },
              .holds = "6"},
         }},
    };
}

QList<JourneyRow> snSingleRows()
{
    const QList<JourneyView> views{snJourneySingle};
    const QString full = QStringLiteral("255 #ffffff");
    return {
        {"change, leave the tab, come back, reopen",
         views,
         {
             {.what = "blue", .act = [](Journey &j) { snJourneySwatch(j, 2); }, .holds = QStringLiteral("255 #0000ff")},
             // Where the slider's middle falls is the page's measure: the
             // views only have to agree.
             {.what = "half brightness", .act = snJourneyHalfBright},
             {.what = "the key tab", .act = [](Journey &j) { snJourneyShowTab(j, FunctionType::key); }},
             {.what = "the light tab again", .act = [](Journey &j) { snJourneyShowTab(j, FunctionType::light); }},
             {.what = "the profiles, the lights opened again",
              .act = [](Journey &j) { ASSERT_TRUE(snJourneyOpenTab(j, FunctionType::light)); }},
         }},
        {"two quick changes, both refused",
         views,
         {
             {.what = "half brightness, then blue, refused",
              .act =
                  [](Journey &j) {
                      j.fail(snLightWrite, 4, Fault::Refuse);
                      snJourneyHalfBright(j);
                      j.scheduler().advance(1);
                      snJourneySwatch(j, 2);
                  },
              .outcome = JourneyOutcome::ToldFailure,
              .holds = full},
         }},
        {"refused, then taken",
         views,
         {
             {.what = "half brightness, refused",
              .act =
                  [](Journey &j) {
                      j.fail(snLightWrite, 1, Fault::Refuse);
                      snJourneyHalfBright(j);
                  },
              .outcome = JourneyOutcome::ToldFailure,
              .holds = full},
             {.what = "blue, taken", .act = [](Journey &j) { snJourneySwatch(j, 2); },
              .holds = QStringLiteral("255 #0000ff")},
         }},
        {"unplugged before the answer",
         views,
         {
             {.what = "blue, the keyboard leaves before it answers",
              .act =
                  [](Journey &j) {
                      j.fail(snLightWrite, 4, Fault::Silent);
                      snJourneySwatch(j, 2);
                      j.scheduler().advance(1);
                      j.unplug();
                  },
              .outcome = JourneyOutcome::Settled},
             {.what = "plugged again, the lights reopened",
              .act =
                  [](Journey &j) {
                      j.device()->clearFaults();
                      j.replug();
                      j.idle();
                      ASSERT_TRUE(snJourneyOpenTab(j, FunctionType::light));
                  },
              .holds = full},
         }},
        {"language switch on the page",
         views,
         {
             {.what = "blue", .act = [](Journey &j) { snJourneySwatch(j, 2); }, .holds = QStringLiteral("255 #0000ff")},
             {.what = "switch to Chinese", .act = [](Journey &j) { j.switchLanguage(QStringLiteral("zh-Hans")); },
              .holds = QStringLiteral("255 #0000ff")},
             {.what = "switch back", .act = [](Journey &j) { j.switchLanguage(QStringLiteral("en")); },
              .holds = QStringLiteral("255 #0000ff")},
         }},
    };
}

TEST(SNorrowJourneys, LightEffect) { expectJourneys(snJourneyStartOn(FunctionType::light), snEffectRows()); }
TEST(SNorrowJourneys, SingleEffectBrightnessAndColour)
{
    expectJourneys(snJourneyStartOn(FunctionType::light), snSingleRows());
}

} // namespace
