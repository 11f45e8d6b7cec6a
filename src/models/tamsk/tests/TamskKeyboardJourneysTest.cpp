// The Tamsk keyboard as a user works it, on its cable and behind its
// adapter, through the running shell: key A given another job on the key
// grid, a light effect chosen on the light tab (the rows:
// support/LightJourneys.h), a key's own colour (also written part way: the
// rows of KeyColourJourneys.h); after each step what the page shows and
// what the emulated keyboard holds agree.

#include "support/FiledProfileJourneys.h"
#include "support/KeyMapJourneys.h"
#include "support/KeyboardLightJourneys.h"
#include "support/QuietPageJourneys.h"
#include "models/snorrow/tests/KeyColourJourneys.h"
#include "models/snorrow/tests/SNorrowJourneySteps.h"
#include "models/snorrow/tests/SettingsFiledJourneys.h"
#include "models/snorrow/tests/SNorrowMacroJourneys.h"
#include "models/snorrow/tests/SettingTimeoutJourneys.h"
#include "models/snorrow/tests/SNorrowUnreadJourneys.h"
#include "models/tamsk/tests/TamskJourneyPlug.h"

#include "models/snorrow/SNorrowKBCombineLightView.h"
#include "models/snorrow/SNorrowKBDownView.h"
#include "models/snorrow/SNorrowKBFunctionVC.h"
#include "models/snorrow/SNorrowKBLeftView.h"
#include "models/snorrow/SNorrowKBLightView.h"
#include "models/snorrow/SNorrowKBMacroManager.h"
#include "macro/MacroDataManager.h"
#include "models/snorrow/SNorrowKBMacroLists.h"
#include "models/snorrow/emulator/EmulatedSNorrowKeyboard.h"
#include "models/tamsk/STamskConfigVC.h"
#include "models/tamsk/emulator/EmulatedTamsk.h"
#include "emulator/EmulatedKeyboard.h"

#include "emulator/DeviceEmulators.h"

#include "device/ByteReader.h"
#include "gamepad/views/FunctionTopView.h"
#include "keyboard/KeyCatalogue.h"
#include "keyboard/KeyLayouts.h"
#include "keyboard/KeyboardStores.h"
#include "keyboard/views/KeyPanelRules.h"
#include "kit/BaseVC.h"
#include "kit/FunctionBtnView.h"
#include "kit/KOpenConfigView.h"

#include <QApplication>
#include "kit/KTextButtons.h"
#include "kit/KeyPictureButtons.h"
#include "kit/SelectTableView.h"

namespace {

using Fault = EmulatedDevice::RequestFault;
constexpr quint32 kTamskBlockWrite = 0x01; // a configuration block chunk
constexpr quint32 kTamskLightWrite = 0xA6; // the light record, the effect number

// The keyboard's blocks: the keyboard on its cable, or the adapter that
// serves them for the keyboard behind it.
EmulatedSNorrowKeyboard *tamskJourneyKeyboard(Journey &j) { return j.deviceAs<EmulatedSNorrowKeyboard>(); }
SNorrowKBFunctionVC *tamskJourneyPage(Journey &j) { return j.pageAs<SNorrowKBFunctionVC>(); }

qsizetype tamskKeyEntry(KeyConfig key)
{
    return 40 + 12 * qsizetype(keyLayoutInfo(KeyLayoutTable::Compact, key).mapIndex);
}

// From wherever the user is: the profiles from the card's second button,
// the keyboard's own profile, the tab.
bool tamskOpenTab(Journey &j, FunctionType tab)
{
    return keyboardJourneyOpenTab<STamskConfigVC>(j, DeviceType::S_TamskKB, tab);
}

// Back on the home page: the function page by its back button, the profile
// page (it shows no back button of its own) closed as the window closes it.
void tamskLeaveToHome(Journey &j)
{
    if (tamskJourneyPage(j))
        j.back();
    if (auto *profiles = j.pageAs<STamskConfigVC>())
        profiles->dismiss();
    j.idle();
}

// A tab of the page shown (the user clicks it on the tab bar).
void tamskShowTab(Journey &j, FunctionType tab)
{
    SNorrowKBFunctionVC *f = tamskJourneyPage(j);
    ASSERT_NE(f, nullptr);
    j.click(f->topView->button(tab));
}

// `key` clicked on the key grid, `entry` chosen among the letters, saved.
void tamskAssign(Journey &j, KeyConfig key, const QString &entry)
{
    snJourneyAssign(j, key, entry);
}

void tamskAssignA(Journey &j, const QString &entry) { tamskAssign(j, KeyConfig::k_A, entry); }

SNorrowKBCombineLightView *tamskEffects(Journey &j)
{
    SNorrowKBFunctionVC *f = tamskJourneyPage(j);
    if (!f || !f->lightView || !f->lightView->isVisible())
        return nullptr;
    SNorrowKBCombineLightView *v = f->lightView->lightView();
    return v && v->isVisible() ? v : nullptr;
}

// What `key` does, as the key picture and the keyboard's block say.
JourneyView tamskKeyView(KeyConfig key, const QString &own)
{
    return {
        .name = QStringLiteral("what %1 does").arg(own),
        .page = [key](Journey &j) -> JourneyValue {
            SNorrowKBFunctionVC *f = tamskJourneyPage(j);
            if (!f || !f->dwonView->isVisible())
                return std::nullopt;
            return f->dwonView->tipFor(key).lower;
        },
        .device = [key, own](Journey &j) -> JourneyValue {
            EmulatedSNorrowKeyboard *k = tamskJourneyKeyboard(j);
            if (!k || !k->isPlugged())
                return std::nullopt;
            return keyEntryName(k->configBlock(), tamskKeyEntry(key), own);
        },
    };
}

const JourneyView tamskKeyA = tamskKeyView(KeyConfig::k_A, QStringLiteral("A"));

const KeyColourJourney tamskKeyColours{
    .openTab = tamskOpenTab, .layout = KeyLayoutTable::Compact, .edition = PavlinType::K_TamskKB, .sendings = 6};

// The keyboard holds the profile "Home", its lighting the single effect
// (3), or per-key lighting (its LEDs dark) when `keyColours`.
JourneyStart tamskStartOn(const QString &emulator, FunctionType tab, bool configurationOn = true,
                          bool keyColours = false)
{
    return [emulator, tab, configurationOn, keyColours](Journey &j) {
        KeyboardProfileStore::sTamsk().saveConfigs({});
        KeyClass::shared().keyValue.clear();
        KeyClass::shared().macroKeyValue.clear();
        tamskJourneyPlug(j, emulator);
        KeyboardMappingInfo held = STamskConfigVC::newTamskProfile(QStringLiteral("Home"));
        held.enable = configurationOn ? 1 : 0;
        held.currentColorTheme = 3;
        held.led_custom_enable = keyColours ? 1 : 0;
        tamskJourneyKeyboard(j)->setConfigBlock(held.toBytes());
        if (keyColours)
            holdDarkKeyColours(j, tamskKeyColours);
        ASSERT_TRUE(tamskOpenTab(j, tab));
    };
}

QList<JourneyRow> tamskKeyRows()
{
    const QList<JourneyView> views{tamskKeyA};
    return {
        {"change, leave the tab, come back, reopen",
         views,
         {
             {.what = "A does B", .act = [](Journey &j) { tamskAssignA(j, QStringLiteral("B")); }, .holds = "B"},
             {.what = "the light tab", .act = [](Journey &j) { tamskShowTab(j, FunctionType::light); }},
             {.what = "the key tab again", .act = [](Journey &j) { tamskShowTab(j, FunctionType::key); }, .holds = "B"},
             {.what = "back to the profiles", .act = [](Journey &j) { j.back(); }, .holds = "B"},
             {.what = "home, the keys opened from the card",
              .act =
                  [](Journey &j) {
                      tamskLeaveToHome(j);
                      ASSERT_TRUE(tamskOpenTab(j, FunctionType::key));
                  },
              .holds = "B"},
         }},
        {"two quick changes, both refused",
         views,
         {
             {.what = "A does B, then C, refused",
              .act =
                  [](Journey &j) {
                      j.fail(kTamskBlockWrite, 8, Fault::Refuse);
                      tamskAssignA(j, QStringLiteral("B"));
                      j.scheduler().advance(1);
                      tamskAssignA(j, QStringLiteral("C"));
                  },
              .outcome = JourneyOutcome::ToldFailure,
              .holds = "A"},
         }},
        {"refused, then taken",
         views,
         {
             {.what = "A does B, refused",
              .act =
                  [](Journey &j) {
                      j.fail(kTamskBlockWrite, 4, Fault::Refuse);
                      tamskAssignA(j, QStringLiteral("B"));
                  },
              .outcome = JourneyOutcome::ToldFailure,
              .holds = "A"},
             {.what = "A does C, taken",
              .act =
                  [](Journey &j) {
                      j.fail(kTamskBlockWrite, 0, Fault::Refuse);
                      tamskAssignA(j, QStringLiteral("C"));
                  },
              .holds = "C"},
         }},
        {"unplugged before the answer",
         views,
         {
             {.what = "A does B, the keyboard leaves before it answers",
              .act =
                  [](Journey &j) {
                      j.fail(kTamskBlockWrite, 8, Fault::Silent);
                      tamskAssignA(j, QStringLiteral("B"));
                      j.scheduler().advance(1);
                      j.unplug();
                  },
              .outcome = JourneyOutcome::ToldFailure},
             {.what = "plugged again, the keys reopened",
              .act =
                  [](Journey &j) {
                      j.device()->clearFaults();
                      j.replug();
                      j.idle();
                      ASSERT_TRUE(tamskOpenTab(j, FunctionType::key));
                  },
              .holds = "A"},
         }},
        {"language switch on the page",
         views,
         {
             {.what = "A does B", .act = [](Journey &j) { tamskAssignA(j, QStringLiteral("B")); }, .holds = "B"},
             {.what = "switch to Chinese",
              .act =
                  [](Journey &j) {
                      j.switchLanguage(QStringLiteral("zh-Hans"));
                      SNorrowKBFunctionVC *f = tamskJourneyPage(j);
                      ASSERT_NE(f, nullptr);
                      EXPECT_EQ(f->topView->selected(), FunctionType::key);
                      EXPECT_EQ(f->backBtn->accessibleName(), QStringLiteral("返回"));
                  },
              .holds = "B"},
             {.what = "switch back",
              .act =
                  [](Journey &j) {
                      j.switchLanguage(QStringLiteral("en"));
                      SNorrowKBFunctionVC *f = tamskJourneyPage(j);
                      ASSERT_NE(f, nullptr);
                      EXPECT_NE(f->backBtn->accessibleName(), QStringLiteral("返回"));
                  },
              .holds = "B"},
         }},
    };
}

KeyboardLightEffectView *tamskEffectView(Journey &j) { return tamskEffects(j); }

std::optional<QByteArray> tamskJourneyBlock(Journey &j)
{
    EmulatedSNorrowKeyboard *k = tamskJourneyKeyboard(j);
    if (!k || !k->isPlugged())
        return std::nullopt;
    return k->configBlock();
}

// The effect chosen, breathing (4) then ripple (5), on a keyboard holding
// the single effect (3); the light tab left for home and opened from the
// card again.
LightJourney tamskEffectJourney()
{
    LightJourney l = keyboardLightJourney<SNorrowKBFunctionVC>(
        [](Journey &j, FunctionType tab) {
            tamskLeaveToHome(j);
            return tamskOpenTab(j, tab);
        },
        tamskEffectView, keyboardEffectJourneyView(tamskEffectView, tamskJourneyBlock), kTamskLightWrite, 2);
    l.first = [](Journey &j) { chooseJourneyEffect(j, tamskEffectView(j), 4); };
    l.firstHolds = QStringLiteral("4");
    l.second = [](Journey &j) { chooseJourneyEffect(j, tamskEffectView(j), 5); };
    l.secondHolds = QStringLiteral("5");
    l.held = QStringLiteral("3");
    return l;
}

QList<JourneyRow> tamskEffectRows() { return lightJourneyRows(tamskEffectJourney()); }

const JourneyView tamskKeyB = macroJourneyKeyB(KeyLayoutTable::Compact);

JourneyStart tamskMacroStart(const QString &emulator)
{
    const JourneyStart plain = tamskStartOn(emulator, FunctionType::macro);
    return [plain](Journey &j) {
        MacroDataManager::shared().saveMacros(
            {unboundJourneyMacro(QStringLiteral("Free")), unboundJourneyMacro(QStringLiteral("Next"))},
            MacroDeviceType::STamskKb);
        plain(j);
    };
}

QList<JourneyRow> tamskMacroRows()
{
    const QList<JourneyView> views{tamskKeyB};
    return {
        {"bound, unbound, the page shown again, another bound",
         views,
         {
             {.what = "Free on B", .act = [](Journey &j) { macroJourneyAction(j, QStringLiteral("Free")); },
              .holds = "Free"},
             {.what = "home, the macros opened from the card",
              .act =
                  [](Journey &j) {
                      tamskLeaveToHome(j);
                      ASSERT_TRUE(tamskOpenTab(j, FunctionType::macro));
                  },
              .holds = "Free"},
             {.what = "Free taken off B", .act = [](Journey &j) { macroJourneyAction(j, QStringLiteral("Free")); },
              .holds = "B"},
             {.what = "the macros shown again",
              .act = [](Journey &j) { ASSERT_TRUE(tamskOpenTab(j, FunctionType::macro)); }, .holds = "B"},
             {.what = "Next on B", .act = [](Journey &j) { macroJourneyAction(j, QStringLiteral("Next")); },
              .holds = "Next"},
         }},
        {"bound, refused",
         views,
         {
             {.what = "Free on B, the binding refused",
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
    };
}

// What key A does in the stored profile "Office" (none: not stored).
JourneyValue tamskOfficeA()
{
    for (const KeyboardMappingInfo &p : KeyboardProfileStore::sTamsk().loadConfigs())
        if (STamskConfigVC::nameOf(p) == QStringLiteral("Office")) {
            const auto &e = p.keyboardMappings[size_t(keyLayoutInfo(KeyLayoutTable::Compact, KeyConfig::k_A).mapIndex)];
            if (e.mappingType == 1 && e.mapping >= 0x04 && e.mapping <= 0x1D)
                return QString(QChar(u'A' + int(e.mapping - 0x04)));
            return QStringLiteral("A");
        }
    return std::nullopt;
}

const QList<JourneyRow> tamskStoredRows = {
    {"stored profile changed with no keyboard, then applied",
     {JourneyView{.name = QStringLiteral("what A does in Office"),
                  .page = tamskKeyA.page,
                  .device = tamskKeyA.device,
                  .stored = [](Journey &) { return tamskOfficeA(); }}},
     {
         {.what = "the keyboard leaves", .act = [](Journey &j) { j.unplug(); }},
         {.what = "Office opened, A does B, back to the list",
          .act =
              [](Journey &j) {
                  auto *profiles = j.pageAs<STamskConfigVC>();
                  ASSERT_NE(profiles, nullptr);
                  profiles->handleListTableClick(true, 0, {}, 0);
                  j.idle();
                  ASSERT_NE(tamskJourneyPage(j), nullptr);
                  tamskShowTab(j, FunctionType::key);
                  tamskAssignA(j, QStringLiteral("B"));
                  j.idle();
                  j.back();
              },
          .holds = "B"},
         {.what = "the keyboard back, Office applied",
          .act =
              [](Journey &j) {
                  j.replug();
                  j.idle();
                  auto *profiles = j.pageAs<STamskConfigVC>();
                  ASSERT_NE(profiles, nullptr);
                  profiles->applyListRow(0);
              },
          .holds = "B"},
     },
     QStringLiteral("the Tamsk profile list is reached only from the keyboard's card, which goes with the "
                    "keyboard and closes the list: a stored profile cannot be opened while no keyboard is there")},
};

JourneyStart tamskStoredStart(const QString &emulator)
{
    return [emulator](Journey &j) {
        const JourneyStart plain = tamskStartOn(emulator, FunctionType::key);
        plain(j);
        KeyboardProfileStore::sTamsk().saveConfigs({STamskConfigVC::newTamskProfile(QStringLiteral("Office"))});
        tamskLeaveToHome(j);
        ASSERT_TRUE(j.openCard(DeviceType::S_TamskKB, Journey::CardButton::Extra));
        j.idle();
        ASSERT_NE(j.pageAs<STamskConfigVC>(), nullptr);
    };
}

TEST(TamskKeyboardJourneys, StoredProfileOnTheCable)
{
    expectJourneys(tamskStoredStart(QStringLiteral("tamsk-keyboard")), tamskStoredRows);
}

TEST(TamskKeyboardJourneys, MacrosOnTheCable)
{
    expectJourneys(tamskMacroStart(QStringLiteral("tamsk-keyboard")), tamskMacroRows());
}
TEST(TamskKeyboardJourneys, MacrosBehindTheAdapter)
{
    expectJourneys(tamskMacroStart(QStringLiteral("tamsk-adapter")), tamskMacroRows());
}

// (The Tamsk writes an unanswered packet again every second, five times,
// and waits a second after the last.)
void expectTamskMacroTimeOutJourneys(const QString &emulator)
{
    expectJourneys(tamskMacroStart(emulator),
                   macroTimeOutRows<SNorrowKBFunctionVC>([](Journey &j) { return tamskOpenTab(j, FunctionType::macro); },
                                                         tamskKeyB,
                                                         {.timeoutMs = KeyboardConfigLink::trevelWaitMs,
                                                          .sends = KeyboardConfigLink::trevelResendLimit + 1}));
}
TEST(TamskKeyboardJourneys, AMacroBindingWhoseAnswerTimedOutShowsWhatTheKeyboardHoldsOnTheCable)
{
    expectTamskMacroTimeOutJourneys(QStringLiteral("tamsk-keyboard"));
}
TEST(TamskKeyboardJourneys, AMacroBindingWhoseAnswerTimedOutShowsWhatTheKeyboardHoldsBehindTheAdapter)
{
    expectTamskMacroTimeOutJourneys(QStringLiteral("tamsk-adapter"));
}

// "Free" bound to B on the keyboard's own profile "Home" (its record
// answered on time and late), then the stored "Office" applied: "Home" is
// filed with B running Free, and B is B again on the keyboard.
TEST(TamskKeyboardJourneys, ApplyingAStoredProfileFilesTheMacroBinding)
{
    const JourneyStart start = [](Journey &j) {
        tamskMacroStart(QStringLiteral("tamsk-keyboard"))(j);
        KeyboardProfileStore::sTamsk().saveConfigs({STamskConfigVC::newTamskProfile(QStringLiteral("Office"))});
    };
    const FiledProfileJourney filing{
        .openOwn = [](Journey &j, const FiledProfileSetting &) { ASSERT_TRUE(tamskOpenTab(j, FunctionType::macro)); },
        .applyStored = [](Journey &j) { applyJourneyStoredProfile<STamskConfigVC>(j, QStringLiteral("Office")); },
    };
    expectJourneys(start, filedProfileRows(filing, {macroFiledSetting(
                                                       KeyLayoutTable::Compact,
                                                       filedKeyboardProfile(&KeyboardProfileStore::sTamsk,
                                                                            QStringLiteral("Home")),
                                                       0x06)}));
}

TEST(TamskKeyboardJourneys, MacroOutlivesThePage)
{
    const OutlivingJourney bind = macroOutlivingJourney<SNorrowKBFunctionVC>(
        DeviceType::S_TamskKB, KeyLayoutTable::Compact, 0x06,
        [](Journey &j) { return tamskOpenTab(j, FunctionType::macro); });
    for (const char *emulator : {"tamsk-keyboard", "tamsk-adapter"}) {
        SCOPED_TRACE(emulator);
        expectJourneys(tamskMacroStart(QString::fromLatin1(emulator)), outlivingRows(bind));
    }
}

// As a new user meets it: the keyboard's configuration is not switched on;
// a remap asks for the configuration key, which the user presses.
const QList<JourneyRow> tamskNewUserRows = {
    {"remapped before the configuration key, the tab left and shown again",
     {tamskKeyA},
     {
         {.what = "A does B, the page asks for the configuration key",
          .act =
              [](Journey &j) {
                  tamskAssignA(j, QStringLiteral("B"));
                  j.idle();
                  EXPECT_NE(j.find(QStringLiteral("请按下配置键启用配置")), nullptr);
                  tamskJourneyKeyboard(j)->pressConfigurationKey();
                  // The key pressed, the user confirms the notice.
                  KOpenConfigBase *notice = nullptr;
                  for (QWidget *top : QApplication::topLevelWidgets())
                      for (auto *o : top->findChildren<KOpenConfigBase *>())
                          if (o->isVisible())
                              notice = o;
                  ASSERT_NE(notice, nullptr);
                  j.click(static_cast<QWidget *>(notice->sureBtn));
              },
          .holds = "B"},
         {.what = "the light tab", .act = [](Journey &j) { tamskShowTab(j, FunctionType::light); }},
         {.what = "the key tab again", .act = [](Journey &j) { tamskShowTab(j, FunctionType::key); }, .holds = "B"},
         {.what = "home, the keys opened from the card",
          .act =
              [](Journey &j) {
                  tamskLeaveToHome(j);
                  ASSERT_TRUE(tamskOpenTab(j, FunctionType::key));
              },
          .holds = "B"},
     }},
};

TEST(TamskKeyboardJourneys, ANewUsersRemap)
{
    expectJourneys(tamskStartOn(QStringLiteral("tamsk-keyboard"), FunctionType::key, false), tamskNewUserRows);
}

TEST(TamskKeyboardJourneys, KeyMapOnTheCable)
{
    expectJourneys(tamskStartOn(QStringLiteral("tamsk-keyboard"), FunctionType::key), tamskKeyRows());
}
TEST(TamskKeyboardJourneys, KeyMapBehindTheAdapter)
{
    expectJourneys(tamskStartOn(QStringLiteral("tamsk-adapter"), FunctionType::key), tamskKeyRows());
}

// A saved with B while the keyboard answers late: the save is the
// keyboard's and runs to its end, whatever the user does meanwhile.
const KeyMapJourney tamskKeyMap{
    .openKeys = [](Journey &j) { return tamskOpenTab(j, FunctionType::key); },
    .assignA = tamskAssignA,
    .keyA = tamskKeyA,
    .kind = DeviceType::S_TamskKB,
    .button = Journey::CardButton::Extra,
    .keyWrite = kTamskBlockWrite,
    .assignB = [](Journey &j, const QString &entry) { tamskAssign(j, KeyConfig::k_B, entry); },
    .keyB = tamskKeyView(KeyConfig::k_B, QStringLiteral("B")),
    .home = tamskLeaveToHome,
};
TEST(TamskKeyboardJourneys, KeyMapOutlivesThePageOnTheCable)
{
    expectJourneys(tamskStartOn(QStringLiteral("tamsk-keyboard"), FunctionType::key), keyMapOutlivingRows(tamskKeyMap));
}
TEST(TamskKeyboardJourneys, KeyMapOutlivesThePageBehindTheAdapter)
{
    expectJourneys(tamskStartOn(QStringLiteral("tamsk-adapter"), FunctionType::key), keyMapOutlivingRows(tamskKeyMap));
}
// A Tamsk keyboard plugged beside (`emulator`: on its cable or behind its
// adapter), holding "Home" (and the macros "Free" and "Next", unbound):
// its profile's `tab` opened from its card (the second Tamsk card beside a
// Tamsk), changed with `change`, whose first request is `writeKind`;
// `held` reads what it holds of the setting.
OutlivingBeside tamskBeside(const QString &emulator, FunctionType tab, quint32 writeKind,
                            std::function<void(Journey &)> change,
                            std::function<JourneyValue(EmulatedSNorrowKeyboard &)> held, JourneyValue start,
                            JourneyValue changed)
{
    return emulatedBeside<EmulatedSNorrowKeyboard>(
        emulator, DeviceType::S_TamskKB, Journey::CardButton::Extra,
        [tab](Journey &j) { ASSERT_TRUE(tamskOpenTab(j, tab)); }, writeKind, std::move(change),
        [](EmulatedSNorrowKeyboard &k) {
            KeyboardMappingInfo home = STamskConfigVC::newTamskProfile(QStringLiteral("Home"));
            home.enable = 1;
            home.currentColorTheme = 3;
            k.setConfigBlock(home.toBytes());
            const QList<MacroDataModel> macros = MacroDataManager::shared().macros(MacroDeviceType::STamskKb);
            for (const QString &name : {QStringLiteral("Free"), QStringLiteral("Next")})
                if (std::none_of(macros.begin(), macros.end(), [&name](const MacroDataModel &m) { return m.name == name; }))
                    MacroDataManager::shared().addMacro(unboundJourneyMacro(name), MacroDeviceType::STamskKb);
        },
        std::move(held), std::move(start), std::move(changed));
}

// The Tamsk beside with its A given B on its own key tab.
OutlivingBeside tamskKeyBeside(const QString &emulator)
{
    return tamskBeside(
        emulator, FunctionType::key, kTamskBlockWrite, {},
        [](EmulatedSNorrowKeyboard &k) {
            return keyEntryName(k.configBlock(), tamskKeyEntry(KeyConfig::k_A), QStringLiteral("A"));
        },
        QStringLiteral("A"), QStringLiteral("B"));
}

// The Tamsk beside with ripple (5) chosen on its light tab.
OutlivingBeside tamskLightBeside(const QString &emulator)
{
    return tamskBeside(
        emulator, FunctionType::light, kTamskLightWrite,
        [](Journey &j) { chooseJourneyEffect(j, tamskEffectView(j), 5); },
        [](EmulatedSNorrowKeyboard &k) -> JourneyValue {
            constexpr qsizetype effectAt = 1482;
            const QByteArray block = k.configBlock();
            if (block.size() <= effectAt)
                return std::nullopt;
            return QString::number(quint8(block.at(effectAt)));
        },
        QStringLiteral("3"), QStringLiteral("5"));
}

// The Tamsk beside with "Next" bound to its B on its macro tab (the
// macro's record, 0x06; "Free" is the first keyboard's).
OutlivingBeside tamskMacroBeside(const QString &emulator)
{
    return tamskBeside(
        emulator, FunctionType::macro, 0x06,
        [](Journey &j) { macroJourneyAction<SNorrowKBFunctionVC>(j, QStringLiteral("Next")); },
        [](EmulatedSNorrowKeyboard &k) {
            return macroJourneyKeyHeld(k, KeyLayoutTable::Compact, KeyConfig::k_B, QStringLiteral("B"));
        },
        QStringLiteral("B"), QStringLiteral("Next"));
}

// A saved with B, its answer late, and meanwhile a second Tamsk's (behind
// its adapter, or on its cable beside one behind the adapter) or a
// SNorrow's A given B through its own card: each save ends on its own
// keyboard.
TEST(TamskKeyboardJourneys, KeyMapBesideAnotherKeyboard)
{
    expectJourneys(tamskStartOn(QStringLiteral("tamsk-keyboard"), FunctionType::key),
                   keyMapBesideRows(tamskKeyMap, {tamskKeyBeside(QStringLiteral("tamsk-adapter")), sNorrowKeyBeside()}));
    expectJourneys(tamskStartOn(QStringLiteral("tamsk-adapter"), FunctionType::key),
                   keyMapBesideRows(tamskKeyMap, {tamskKeyBeside(QStringLiteral("tamsk-keyboard")), sNorrowKeyBeside()}));
}

// Breathing chosen, its record answered late, and meanwhile ripple chosen
// on a second Tamsk behind its adapter through its own card: each write
// ends on its own keyboard.
TEST(TamskKeyboardJourneys, LightEffectBesideAnotherTamsk)
{
    expectJourneys(tamskStartOn(QStringLiteral("tamsk-keyboard"), FunctionType::light),
                   lightBesideRows(tamskEffectJourney(), DeviceType::S_TamskKB, QStringLiteral("light effect"),
                                   {tamskLightBeside(QStringLiteral("tamsk-adapter"))}));
}

// "Free" bound to B, its record answered late, and meanwhile "Next" bound
// to the B of a second Tamsk behind its adapter through its own card.
TEST(TamskKeyboardJourneys, MacroBesideAnotherTamsk)
{
    OutlivingJourney o = macroOutlivingJourney<SNorrowKBFunctionVC>(
        DeviceType::S_TamskKB, KeyLayoutTable::Compact, 0x06,
        [](Journey &j) { return tamskOpenTab(j, FunctionType::macro); });
    o.besides = {tamskMacroBeside(QStringLiteral("tamsk-adapter"))};
    o.besideLateMs = keyboardBesideLateMs;
    expectJourneys(tamskMacroStart(QStringLiteral("tamsk-keyboard")), besideRows(o));
}

TEST(TamskKeyboardJourneys, LightEffectOnTheCable)
{
    expectJourneys(tamskStartOn(QStringLiteral("tamsk-keyboard"), FunctionType::light), tamskEffectRows());
}
TEST(TamskKeyboardJourneys, LightEffectBehindTheAdapter)
{
    expectJourneys(tamskStartOn(QStringLiteral("tamsk-adapter"), FunctionType::light), tamskEffectRows());
}

// The light tab's mode is kept across the window's minimising, on the
// cable and behind the adapter.
TEST(TamskKeyboardJourneys, LightModeKeptAcrossMinimise)
{
    for (const char *emulator : {"tamsk-keyboard", "tamsk-adapter"}) {
        SCOPED_TRACE(emulator);
        expectJourneys(tamskStartOn(QString::fromLatin1(emulator), FunctionType::light), sNorrowLightModeAcrossMinimiseRows());
    }
}

// The effect view's tables (the keyboard takes no colours; its effects
// breathing (4) and ripple (5)): its brightness and another effect in
// pairs, its waiting brightness, two effects while the first is out, an
// effect refused after leaving.
TEST(TamskKeyboardJourneys, EffectViewChangesAreNeverLost)
{
    const LightJourney l = keyboardLightJourney<SNorrowKBFunctionVC>(
        tamskOpenTab, tamskEffectView, keyboardEffectJourneyView(tamskEffectView, tamskJourneyBlock), kTamskLightWrite, 2);
    expectJourneys(tamskStartOn(QStringLiteral("tamsk-keyboard"), FunctionType::light),
                   keyboardEffectViewTables(l, tamskEffectView, tamskJourneyBlock, DeviceType::S_TamskKB,
                                            QStringLiteral("effect view"),
                                            {.colours = false, .another = 4, .lateFirst = 5, .home = tamskLeaveToHome}));
}

// The keyboard's own profile "Home" changed on the keyboard, back on the
// profiles, then the stored "Office" applied: "Home" is filed as the
// keyboard held it.
TEST(TamskKeyboardJourneys, ApplyingAStoredProfileFilesWhatTheKeyboardHeld)
{
    const JourneyStart start = [](Journey &j) {
        tamskStartOn(QStringLiteral("tamsk-keyboard"), FunctionType::key)(j);
        KeyboardProfileStore::sTamsk().saveConfigs({STamskConfigVC::newTamskProfile(QStringLiteral("Office"))});
    };
    const FiledProfileJourney filing{
        .openOwn = [](Journey &j, const FiledProfileSetting &s) { ASSERT_TRUE(tamskOpenTab(j, FunctionType(s.tab))); },
        .applyStored = [](Journey &j) { applyJourneyStoredProfile<STamskConfigVC>(j, QStringLiteral("Office")); },
    };
    expectJourneys(start, filedProfileRows(filing, keyboardFiledSettings({
                                                       .assignA = tamskAssignA,
                                                       .keyA = tamskKeyEntry(KeyConfig::k_A),
                                                       .effects = tamskEffectView,
                                                       .filed = filedKeyboardProfile(&KeyboardProfileStore::sTamsk,
                                                                                     QStringLiteral("Home")),
                                                       .colours = false,
                                                       .another = 4,
                                                   })));
}

// The volume step, the power-off and the lighting-off time chosen on the
// settings page (their commands answered on time and late), then the stored
// "Office" applied on the profiles page: "Home" is filed with what the
// keyboard held, and the keyboard keeps its settings (they are the
// keyboard's, not a profile's).
TEST(TamskKeyboardJourneys, ApplyingAStoredProfileFilesTheSettingsTheKeyboardHeld)
{
    const KeyboardMappingInfo office = STamskConfigVC::newTamskProfile(QStringLiteral("Office"));
    const JourneyStart start = [office](Journey &j) {
        tamskStartOn(QStringLiteral("tamsk-keyboard"), FunctionType::key)(j);
        KeyboardProfileStore::sTamsk().saveConfigs({office});
    };
    expectJourneys(start, keyboardSettingsFiledRows<STamskConfigVC>({
                              .kind = DeviceType::S_TamskKB,
                              .office = office,
                              .filed = filedKeyboardProfile(&KeyboardProfileStore::sTamsk, QStringLiteral("Home")),
                              .settingsStay = true,
                          }));

}

void expectTamskKeyColourJourneys(const QString &emulator)
{
    const JourneyStart start = tamskStartOn(emulator, FunctionType::light, true, true);
    expectJourneys(start, lightJourneyRows(keyColourLightJourney(tamskKeyColours)) +
                              keyColourPartWriteRows(tamskKeyColours));
}

// Writes that outlive the page: the effect chosen, a key painted.
TEST(TamskKeyboardJourneys, LightEffectOutlivesThePage)
{
    expectJourneys(tamskStartOn(QStringLiteral("tamsk-keyboard"), FunctionType::light),
                   lightOutlivingRows(tamskEffectJourney(), DeviceType::S_TamskKB, QStringLiteral("light effect")));
}
TEST(TamskKeyboardJourneys, KeyColourOutlivesThePage)
{
    expectJourneys(tamskStartOn(QStringLiteral("tamsk-keyboard"), FunctionType::light, true, true),
                   lightOutlivingRows(keyColourLightJourney(tamskKeyColours), DeviceType::S_TamskKB,
                                      QStringLiteral("key colour")));
}

TEST(TamskKeyboardJourneys, KeyColoursOnTheCable) { expectTamskKeyColourJourneys(QStringLiteral("tamsk-keyboard")); }
TEST(TamskKeyboardJourneys, KeyColoursBehindTheAdapter) { expectTamskKeyColourJourneys(QStringLiteral("tamsk-adapter")); }

// Every page of the keyboard's own profile (per-key lighting on, so the
// light tab shows the per-key editor) shown, relabelled, its tabs,
// reopened: nothing is written.
TEST(TamskKeyboardJourneys, ShowingThePagesWritesNothing)
{
    const auto tab = [](FunctionType t) {
        return [t](Journey &j) {
            auto *f = tamskJourneyPage(j);
            ASSERT_NE(f, nullptr);
            j.click(f->topView->button(t));
            j.idle();
        };
    };
    expectJourneys(tamskStartOn(QStringLiteral("tamsk-keyboard"), FunctionType::light, true, true), quietPageRows({
        {.name = QStringLiteral("profiles"),
         .open = [](Journey &j) {
             ASSERT_TRUE(j.openCard(DeviceType::S_TamskKB, Journey::CardButton::Extra));
             j.idle();
         }},
        {.name = QStringLiteral("the keyboard's profile"),
         .open = [](Journey &j) { ASSERT_TRUE(tamskOpenTab(j, FunctionType::key)); },
         .tabs = {{QStringLiteral("keys"), tab(FunctionType::key)},
                  {QStringLiteral("macros"), tab(FunctionType::macro)},
                  {QStringLiteral("lights"), tab(FunctionType::light)}}},
    }));
}

// The keyboard "Gaming" (its sleep 20, lamp sleep 10 and volume 4 minutes
// and step), "Office" stored: the profiles page whose read was refused
// writes and files nothing until "Read again" read the keyboard, on the
// cable and behind the adapter.
TEST(TamskKeyboardJourneys, TheProfilesWriteNothingBeforeTheKeyboardWasRead)
{
    for (const char *emulator : {"tamsk-keyboard", "tamsk-adapter"}) {
        SCOPED_TRACE(emulator);
        const JourneyStart start = [emulator](Journey &j) {
            KeyboardProfileStore::sTamsk().saveConfigs({STamskConfigVC::newTamskProfile(QStringLiteral("Office"))});
            tamskJourneyPlug(j, QString::fromLatin1(emulator));
            KeyboardMappingInfo gaming = STamskConfigVC::newTamskProfile(QStringLiteral("Gaming"));
            gaming.sleep_time_minute = 20;
            gaming.leds_sleep_time_minute = 10;
            gaming.volumeLv = 4;
            tamskJourneyKeyboard(j)->setConfigBlock(gaming.toBytes());
        };
        const UnreadProfilesPage profiles{
            .open = [](Journey &j) {
                ASSERT_TRUE(j.openCard(DeviceType::S_TamskKB, Journey::CardButton::Extra));
                j.idle();
            },
            .store = &KeyboardProfileStore::sTamsk,
        };
        expectJourneys(start, unreadProfileRows(profiles, unreadProfileControls(STamskConfigVC::tamskFunctionPageClass())));
        expectJourneys(start, refusedProfileRows(profiles, unreadProfileControls(STamskConfigVC::tamskFunctionPageClass())));
        KeyboardMappingInfo gaming = STamskConfigVC::newTamskProfile(QStringLiteral("Gaming"));
        gaming.sleep_time_minute = 20;
        gaming.leds_sleep_time_minute = 10;
        gaming.volumeLv = 4;
        expectJourneys(start, partWrittenProfileRows(profiles, gaming.toBytes(),
                                                     unreadProfileControls(STamskConfigVC::tamskFunctionPageClass())));
    }
}

// The Tamsk's sleep, lamp sleep and volume as the Tamsk holds them.
JourneyView tamskKeptSettings()
{
    return {
        .name = QStringLiteral("the Tamsk's sleep, lamp sleep and volume"),
        .device = [](Journey &j) -> JourneyValue {
            auto *k = j.deviceAs<EmulatedSNorrowKeyboard>(0);
            if (!k)
                return std::nullopt;
            const auto held = KeyboardMappingInfo::fromBytes(k->configBlock());
            if (!held)
                return std::nullopt;
            return QStringLiteral("%1 %2/%3/%4")
                .arg(GlobalTool::utf16BigEndianString(held->profileName).remove(QChar(0)))
                .arg(held->sleep_time_minute)
                .arg(held->leds_sleep_time_minute)
                .arg(held->volumeLv);
        },
    };
}

// A Tamsk holding "Gaming" (20, 10, 4) and beside it another keyboard
// holding 99, 98 and 1: the Tamsk's profiles read, the other keyboard's,
// then the Tamsk's again with their read refused. A profile created then
// writes nothing; once read again, it carries the Tamsk's own settings,
// never the other keyboard's.
TEST(TamskKeyboardJourneys, ANewProfileCarriesTheTamsksOwnSettingsNeverAnotherKeyboards)
{
    struct Beside {
        const char *emulator;
        DeviceType kind;
        Journey::CardButton button;
    };
    const Beside besides[] = {
        {"norrow-keyboard", DeviceType::S_NorrowKeyBoard, Journey::CardButton::Extra},
        {"pavlin-keyboard", DeviceType::PavlinKeyBoard, Journey::CardButton::Configure},
        {"tamsk-adapter", DeviceType::S_TamskKB, Journey::CardButton::Extra},
    };
    for (const Beside &b : besides) {
        SCOPED_TRACE(b.emulator);
        const JourneyStart start = [b](Journey &j) {
            KeyboardProfileStore::sTamsk().saveConfigs({});
            tamskJourneyPlug(j, QStringLiteral("tamsk-keyboard"));
            KeyboardMappingInfo gaming = STamskConfigVC::newTamskProfile(QStringLiteral("Gaming"));
            gaming.sleep_time_minute = 20;
            gaming.leds_sleep_time_minute = 10;
            gaming.volumeLv = 4;
            j.deviceAs<EmulatedSNorrowKeyboard>(0)->setConfigBlock(gaming.toBytes());
            EmulatedDevice *other = j.plug(QString::fromLatin1(b.emulator));
            ASSERT_NE(other, nullptr);
            KeyboardMappingInfo theirs = STamskConfigVC::newTamskProfile(QStringLiteral("Theirs"));
            theirs.sleep_time_minute = 99;
            theirs.leds_sleep_time_minute = 98;
            theirs.volumeLv = 1;
            if (auto *k = qobject_cast<EmulatedSNorrowKeyboard *>(other))
                k->setConfigBlock(theirs.toBytes());
            else if (auto *p = qobject_cast<EmulatedKeyboard *>(other))
                p->setConfigBlock(theirs.toBytes());
        };
        const int other = b.kind == DeviceType::S_TamskKB ? 1 : 0;
        const auto openTamsk = [](Journey &j) {
            ASSERT_TRUE(j.openCard(DeviceType::S_TamskKB, Journey::CardButton::Extra));
            j.idle();
            ASSERT_NE(j.pageAs<STamskConfigVC>(), nullptr);
        };
        const QString kept = QStringLiteral("Gaming 20/10/4");
        expectJourneys(start, {{QStringLiteral("the other keyboard read last, then a Tamsk profile created"),
                                {tamskKeptSettings()},
                                {
            {.what = "the Tamsk's profiles read, home", .act = [openTamsk](Journey &j) {
                 openTamsk(j);
                 tamskLeaveToHome(j);
             }, .holds = kept},
            {.what = "the other keyboard's profiles read, home", .act = [b, other](Journey &j) {
                 ASSERT_TRUE(j.openCard(b.kind, b.button, other));
                 j.idle();
                 ASSERT_TRUE(j.backHome());
                 if (auto *profiles = j.pageAs<STamskConfigVC>())
                     profiles->dismiss();
                 j.idle();
             }, .holds = kept},
            {.what = "the Tamsk's profiles, their read refused", .act = [openTamsk](Journey &j) {
                 j.fail(0x02, 1, Fault::Refuse);
                 openTamsk(j);
             }, .outcome = JourneyOutcome::ToldFailure, .holds = kept, .faultsMet = {0x02}},
            {.what = "a profile created: nothing written", .act = [](Journey &j) {
                 j.pageAs<STamskConfigVC>()->createProfile(QStringLiteral("Work"));
             }, .holds = kept},
            {.what = "read again, a profile created: the Tamsk's settings kept", .act = [](Journey &j) {
                 auto *profiles = j.pageAs<STamskConfigVC>();
                 j.click(profiles->unreadNotice()->readAgainButton());
                 j.idle();
                 profiles->createProfile(QStringLiteral("Work"));
             }, .holds = QStringLiteral("Work 20/10/4")},
        }}});
    }
}

TEST(TamskKeyboardJourneys, ABindNeverTakesTheSlotOfAMacroTheKeyboardRuns)
{
    const UnreadMacroFamily family{
        .layout = KeyLayoutTable::Compact,
        .store = MacroDeviceType::STamskKb,
        .profile = [](const QString &name) { return STamskConfigVC::newTamskProfile(name); },
        .plug = [](Journey &j) { tamskJourneyPlug(j, QStringLiteral("tamsk-keyboard")); },
        .openMacros = [](Journey &j) { return tamskOpenTab(j, FunctionType::macro); },
    };
    expectJourneys(unreadMacroStart(family), unreadMacroRows(family));
}

// The keyboard "Home" keeping its settings in its profile (sleep 20, lamp
// sleep 5, volume 2), on the cable (behind its adapter the card opens no
// settings page), the settings opened when `open`.
JourneyStart tamskSettingsStart(bool open)
{
    return [open](Journey &j) {
        tamskJourneyPlug(j, QStringLiteral("tamsk-keyboard"));
        tamskJourneyKeyboard(j)->setSettingsInBlock(true);
        KeyboardMappingInfo home = STamskConfigVC::newTamskProfile(QStringLiteral("Home"));
        home.sleep_time_minute = 20;
        home.leds_sleep_time_minute = 5;
        home.volumeLv = 2;
        tamskJourneyKeyboard(j)->setConfigBlock(home.toBytes());
        if (!open)
            return;
        ASSERT_TRUE(j.openCard(DeviceType::S_TamskKB, Journey::CardButton::Settings));
        j.idle();
    };
}

TEST(TamskKeyboardJourneys, ASettingWhoseAnswerTimedOutShowsWhatTheKeyboardHolds)
{
    // (The Tamsk writes an unanswered packet again every second, five
    // times, and waits a second after the last.) An SNorrow keyboard beside
    // receives nothing of the writes refused late.
    expectJourneys(tamskSettingsStart(true), settingTimeoutRows({.kind = DeviceType::S_TamskKB,
                                                                 .timeoutMs = KeyboardConfigLink::trevelWaitMs,
                                                                 .sends = KeyboardConfigLink::trevelResendLimit + 1,
                                                                 .beside = QStringLiteral("norrow-keyboard")}));
}

TEST(TamskKeyboardJourneys, TheSettingsWriteNothingBeforeTheKeyboardWasRead)
{
    expectJourneys(tamskSettingsStart(false), unreadSettingRows({.kind = DeviceType::S_TamskKB}));
}

// Key A given B, answered late, the stored "Office" applied from the
// profiles at once: it goes once the profiles' read is in, and "Home" is
// filed with A doing B.
TEST(TamskKeyboardJourneys, AProfileAppliedWhileAKeyWriteIsOutFilesTheChange)
{
    const JourneyStart start = [](Journey &j) {
        KeyboardProfileStore::sTamsk().saveConfigs({STamskConfigVC::newTamskProfile(QStringLiteral("Office"))});
        tamskJourneyPlug(j, QStringLiteral("tamsk-keyboard"));
        j.deviceAs<EmulatedSNorrowKeyboard>()->setConfigBlock(STamskConfigVC::newTamskProfile(QStringLiteral("Home")).toBytes());
    };
    expectJourneys(start, filedWhileKeySaveOutRows<STamskConfigVC>({
                              .openKeys = [](Journey &j) { return tamskOpenTab(j, FunctionType::key); },
                              .assignA = [](Journey &j, const QString &entry) { tamskAssignA(j, entry); },
                              .keyA = tamskKeyEntry(KeyConfig::k_A),
                              .store = &KeyboardProfileStore::sTamsk,
                          }));
}

TEST(TamskKeyboardJourneys, TheFunctionPageWritesNothingBeforeTheKeyboardWasRead)
{
    for (const char *emulator : {"tamsk-keyboard", "tamsk-adapter"}) {
        SCOPED_TRACE(emulator);
        const JourneyStart start = [emulator](Journey &j) {
            tamskJourneyPlug(j, QString::fromLatin1(emulator));
            tamskJourneyKeyboard(j)->setConfigBlock(STamskConfigVC::newTamskProfile(QStringLiteral("Home")).toBytes());
        };
        expectJourneys(start, unreadFunctionRows({
                                  .openTab = [](Journey &j, FunctionType tab) { return tamskOpenTab(j, tab); },
                                  .assignA = tamskAssignA,
                                  .keyA = tamskKeyEntry(KeyConfig::k_A),
                              }));
    }
}

} // namespace

// A keyboard plugged beside while the Tamsk's function page is open (a
// Pavlin takes the hub's keyboard slot): A given B, then an effect chosen,
// go to the Tamsk the page was opened for, on its cable or behind its
// adapter; the one plugged receives nothing.
TEST(TamskKeyboardJourneys, PageStepsAfterAKeyboardArrivesGoToThePagesOwn)
{
    const LightJourney effects = tamskEffectJourney();
    for (const QString &emulator : {QStringLiteral("tamsk-keyboard"), QStringLiteral("tamsk-adapter")}) {
        SCOPED_TRACE(emulator.toStdString());
        const QList<ArrivalCase> cases{
            {QStringLiteral("keys: A given B"), tamskStartOn(emulator, FunctionType::key), tamskKeyA,
             QStringLiteral("A"), [](Journey &j) { tamskAssignA(j, QStringLiteral("B")); }, QStringLiteral("B"),
             kTamskBlockWrite},
            {QStringLiteral("lights: an effect chosen"), tamskStartOn(emulator, FunctionType::light), effects.view,
             effects.held, effects.first, effects.firstHolds, kTamskLightWrite},
        };
        for (const ArrivalCase &c : cases)
            for (const QString &beside : {QStringLiteral("pavlin-keyboard"), QStringLiteral("norrow-keyboard")})
                expectJourneys(c.start, arrivalRows(c, beside));
    }
}
