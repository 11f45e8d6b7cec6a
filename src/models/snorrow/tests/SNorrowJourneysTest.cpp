// The SNorrow keyboard as a user works it, through the running shell: its
// key map (the rows: support/KeyMapJourneys.h), the light effect, the
// single effect's brightness and colour, a key's own colour (also written
// part way), macros bound to a key and taken off and deleted.

#include "support/FiledProfileJourneys.h"
#include "support/KeyMapJourneys.h"
#include "support/OutlivingJourneys.h"
#include "support/QuietPageJourneys.h"
#include "support/KeyboardLightJourneys.h"
#include "models/snorrow/tests/AccessoryKeyJourneys.h"
#include "models/snorrow/tests/KeyColourJourneys.h"
#include "models/snorrow/tests/SNorrowMacroJourneys.h"
#include "models/snorrow/tests/SNorrowJourneySteps.h"
#include "models/snorrow/tests/SettingsFiledJourneys.h"
#include "models/snorrow/tests/SettingTimeoutJourneys.h"
#include "models/snorrow/tests/SNorrowUnreadJourneys.h"
#include "models/pavlin_keyboard/tests/PavlinJourneySteps.h"

#include "models/snorrow/SNorrowKBCombineLightView.h"
#include "models/snorrow/SNorrowKBConfigVC.h"
#include "models/snorrow/SNorrowKBLightKBDownView.h"
#include "models/snorrow/SNorrowKBLightView.h"
#include "models/snorrow/SNorrowKBSettingVC.h"
#include "models/snorrow/SNorrowKBSingleLightView.h"
#include "models/snorrow/SNorrowKBSuperKeyExtenseVC.h"
#include "models/snorrow/SNorrowKBUpdateVC.h"
#include "support/TestSupport.h"
#include "models/snorrow/SNorrowKBMacroLists.h"
#include "models/snorrow/SNorrowKBMacroManager.h"
#include "models/snorrow/SNorrowKBDownView.h"
#include "models/snorrow/SNorrowKBFunctionVC.h"
#include "models/snorrow/SNorrowKBLeftView.h"
#include "models/snorrow/emulator/EmulatedSNorrowKeyboard.h"

#include "keyboard/KeyLayouts.h"
#include "keyboard/KeyboardStores.h"
#include "keyboard/views/KeyPanelRules.h"
#include "keyboard/views/KeyboardLightViewParts.h"
#include "keyboard/views/LightStats.h"
#include "keyboard/views/AccessoryTile.h"
#include "kit/FunctionBtnView.h"
#include "kit/KCustomAlertView.h"
#include "kit/KImgAndTitleButton.h"
#include "kit/KImageButtons.h"
#include "kit/KSelectButtons.h"
#include "kit/KSliders.h"
#include "kit/LightRows.h"
#include "macro/MacroDataManager.h"
#include "kit/KeyPictureButtons.h"
#include "kit/SelectTableView.h"
#include "kit/SettingRowViews.h"

#include <QTest>

namespace {

// What `key` (its entry at `entry` of the block) does, as the key picture
// and the block of SNorrow `device` (the first unless told) say.
JourneyView snJourneyKeyView(KeyConfig key, int entry, const QString &own, int device = 0)
{
    return {
        .name = device == 0 ? QStringLiteral("what %1 does").arg(own)
                            : QStringLiteral("what SNorrow %1's %2 does").arg(device + 1).arg(own),
        .page = [key](Journey &j) -> JourneyValue {
            SNorrowKBFunctionVC *f = snJourneyPage(j);
            if (!f || !f->dwonView->isVisible())
                return std::nullopt;
            return f->dwonView->tipFor(key).lower;
        },
        .device = [entry, own, device](Journey &j) -> JourneyValue {
            auto *k = j.deviceAs<EmulatedSNorrowKeyboard>(device);
            if (!k || !k->isPlugged())
                return std::nullopt;
            return keyEntryName(k->configBlock(), entry, own);
        },
    };
}

const KeyMapJourney snJourneyKeys{
    .openKeys = snJourneyOpenKeys,
    .assignA = snJourneyAssignA,
    .refuseKeyWrites = [](Journey &j, bool on) { snJourneyKeyboard(j)->failCommand(0x01, on); },
    .functionPage = [](Journey &j) -> KeyboardFunctionPage * { return snJourneyPage(j); },
    .keyA = snJourneyKeyView(KeyConfig::k_A, snJourneyKeyAEntry, QStringLiteral("A")),
    .remapBeside =
        [](Journey &j) {
            snJourneyKeyboard(j)->setConfigBlock(withKeyAssigned(snJourneyKeyboard(j)->configBlock(), snJourneyKeyAEntry, 0x05));
        },
    .kind = DeviceType::S_NorrowKeyBoard,
    .button = Journey::CardButton::Extra,
    .keyWrite = 0x01,
    .assignB = [](Journey &j, const QString &entry) { snJourneyAssign(j, KeyConfig::k_B, entry); },
    .keyB = snJourneyKeyView(KeyConfig::k_B, snJourneyKeyBEntry, QStringLiteral("B")),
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
        snJourneyKeyboard(j)->setConfigBlock(snJourneyHomeBlock());
        ASSERT_TRUE(snJourneyOpenTab(j, tab));
    };
}

const JourneyStart snJourneyStart = snJourneyStartOn(FunctionType::key);

TEST(SNorrowJourneys, KeyMap) { expectJourneys(snJourneyStart, keyMapJourneyRows(snJourneyKeys)); }

// A saved with B while the keyboard answers late: the save is the
// keyboard's and runs to its end, whatever the user does meanwhile.
TEST(SNorrowJourneys, KeyMapOutlivesThePage) { expectJourneys(snJourneyStart, keyMapOutlivingRows(snJourneyKeys)); }

// A saved with B, its answer late, and meanwhile a second SNorrow's (or a
// Pavlin's) A given B through its own card: each save ends on its own
// keyboard.
TEST(SNorrowJourneys, KeyMapBesideAnotherKeyboard)
{
    expectJourneys(snJourneyStart, keyMapBesideRows(snJourneyKeys, {sNorrowKeyBeside(), pavlinKeyBeside()}));
}

// --- An accessory key ------------------------------------------------------

constexpr quint32 snJourneyAccessory = 0x10; // a one-button accessory, paired and connected

// The key tab of "Home" on a SNorrow with the accessory paired.
const JourneyStart snAccessoryKeyStart = [](Journey &j) {
    KeyboardProfileStore::sNorrow().saveConfigs({});
    KeyClass::shared().keyValue.clear();
    KeyClass::shared().macroKeyValue.clear();
    ASSERT_NE(j.plug(QStringLiteral("norrow-keyboard")), nullptr);
    snJourneyKeyboard(j)->setConfigBlock(snJourneyHomeBlock());
    snJourneyKeyboard(j)->setQuorlBlock(accessoryJourneyRecord(snJourneyAccessory));
    snJourneyKeyboard(j)->setAnswersIndexGroups(true);
    ASSERT_TRUE(snJourneyOpenKeys(j));
};

// The accessory's button given B and saved (its entry of the accessory
// block, 0x12), its answer late (refused late, never answered), and
// meanwhile a second SNorrow's (or a Pavlin's) A given B through its own
// card: each save ends on its own keyboard.
TEST(SNorrowJourneys, AccessoryKeyBesideAnotherKeyboard)
{
    OutlivingJourney o{
        .name = QStringLiteral("accessory key"),
        .kind = DeviceType::S_NorrowKeyBoard,
        .first = {.view = accessoryJourneyKey(snJourneyAccessory),
                  .start = QStringLiteral("1"),
                  .changed = QStringLiteral("B"),
                  .change = [](Journey &j) { assignJourneyAccessoryKey(j, snJourneyAccessory, QStringLiteral("B")); },
                  .writeKind = 0x12},
        .reopen = [](Journey &j) { ASSERT_TRUE(snJourneyOpenKeys(j)); },
        .reopensFromHome = true,
        .besides = {sNorrowKeyBeside([](Journey &j) { snJourneyAssignA(j, QStringLiteral("B")); }), pavlinKeyBeside()},
        .besideLateMs = keyboardBesideLateMs,
    };
    expectJourneys(snAccessoryKeyStart, besideRows(o));
}

// --- An accessory unbound --------------------------------------------------

// Whether the accessory is paired: its tile on the super-accessory page
// shown, and its record in the keyboard's Quorl key block.
const JourneyView snAccessoryPaired{
    .name = QStringLiteral("accessory paired"),
    .page = [](Journey &j) -> JourneyValue {
        auto *page = j.pageAs<SNorrowKBSuperKeyExtenseVC>();
        if (!page)
            return std::nullopt;
        const bool shown = std::any_of(page->keyViews.begin(), page->keyViews.end(),
                                       [](const KCustomSuperKeyTypeView *t) { return t->uuid == snJourneyAccessory; });
        return shown ? QStringLiteral("paired") : QStringLiteral("unpaired");
    },
    .device = [](Journey &j) -> JourneyValue {
        EmulatedSNorrowKeyboard *k = snJourneyKeyboard(j);
        if (!k)
            return std::nullopt;
        const QByteArray block = k->quorlBlock();
        const qsizetype size = accessoryJourneyRecord(snJourneyAccessory).size();
        for (qsizetype at = 0; at + size <= block.size(); at += size)
            if (ByteReader(QByteArrayView(block).sliced(at + 4, 4)).u32() == snJourneyAccessory)
                return QStringLiteral("paired");
        return QStringLiteral("unpaired");
    },
};

// The accessory selected in manage mode, unbound and the question
// confirmed.
void snJourneyUnbindAccessory(Journey &j)
{
    auto *page = j.pageAs<SNorrowKBSuperKeyExtenseVC>();
    ASSERT_NE(page, nullptr) << "no super-accessory page shown";
    page->managerBtn->clickHandle();
    for (KCustomSuperKeyTypeView *t : page->keyViews)
        if (t->uuid == snJourneyAccessory)
            t->toggleSelection();
    page->unbindBtn->clickHandle();
    j.idle();
    auto *alert = page->findChild<KCustomAlertView *>();
    ASSERT_NE(alert, nullptr) << "the unbind button asked nothing";
    alert->confirmAction();
}

// The accessory unbound on the super-accessory page (0x15), its answer
// late (refused late, never answered), and meanwhile a second SNorrow's
// (or a Pavlin's) A given B through its own card: each ends on its own
// keyboard.
TEST(SNorrowJourneys, AccessoryUnbindingBesideAnotherKeyboard)
{
    OutlivingJourney o{
        .name = QStringLiteral("accessory unbinding"),
        .kind = DeviceType::S_NorrowKeyBoard,
        .first = {.view = snAccessoryPaired,
                  .start = QStringLiteral("paired"),
                  .changed = QStringLiteral("unpaired"),
                  .change = snJourneyUnbindAccessory,
                  .writeKind = 0x15},
        .reopen = [](Journey &) {},
        .besides = {sNorrowKeyBeside([](Journey &j) { snJourneyAssignA(j, QStringLiteral("B")); }), pavlinKeyBeside()},
        .besideLateMs = keyboardBesideLateMs,
    };
    expectJourneys(
        [](Journey &j) {
            ASSERT_NE(j.plug(QStringLiteral("norrow-keyboard")), nullptr);
            snJourneyKeyboard(j)->setConfigBlock(snJourneyHomeBlock());
            snJourneyKeyboard(j)->setQuorlBlock(accessoryJourneyRecord(snJourneyAccessory));
            snJourneyKeyboard(j)->setAnswersIndexGroups(true);
            ASSERT_TRUE(j.openCard(DeviceType::S_NorrowKeyBoard));
            j.idle();
            ASSERT_NE(j.pageAs<SNorrowKBSuperKeyExtenseVC>(), nullptr);
        },
        besideRows(o));
}

// --- Lighting --------------------------------------------------------------

constexpr quint32 snLightWrite = 0xA6; // an effect's record, the current effect

std::optional<QByteArray> snJourneyBlock(Journey &j)
{
    EmulatedSNorrowKeyboard *k = snJourneyKeyboard(j);
    if (!k || !k->isPlugged())
        return std::nullopt;
    return k->configBlock();
}

LightJourney snLightJourney(JourneyView view)
{
    return keyboardLightJourney<SNorrowKBFunctionVC>(snJourneyOpenTab, snJourneyEffectView, std::move(view),
                                                     snLightWrite, 2);
}

TEST(SNorrowJourneys, LightEffect)
{
    expectJourneys(snJourneyStartOn(FunctionType::light), lightJourneyRows(effectChoiceJourney(
        snLightJourney(keyboardEffectJourneyView(snJourneyEffectView, snJourneyBlock)), snJourneyEffectView)));
}
// A swatch on key reaction sets the colour the keyboard lights the keys
// pressed in; the page shows what the keyboard holds.
TEST(SNorrowJourneys, KeyReactionSwatchSetsTheEchoColour)
{
    expectJourneys(snJourneyStartOn(FunctionType::light),
                   keyReactionSwatchRows(snLightJourney(keyboardEffectJourneyView(snJourneyEffectView, snJourneyBlock)), snJourneyEffectView,
                                         snJourneyBlock));
}
TEST(SNorrowJourneys, SingleEffectBrightnessAndColour)
{
    expectJourneys(snJourneyStartOn(FunctionType::light), lightJourneyRows(singleEffectJourney(
        snLightJourney(singleEffectJourneyView(snJourneyEffectView, snJourneyBlock)), snJourneyEffectView)));
}

// The light tab's mode is kept across the window's minimising.
TEST(SNorrowJourneys, LightModeKeptAcrossMinimise)
{
    expectJourneys(snJourneyStartOn(FunctionType::light), sNorrowLightModeAcrossMinimiseRows());
}

// The effect view's tables: its settings in pairs, its waiting brightness,
// two effects while the first is out, an effect refused after leaving.
TEST(SNorrowJourneys, EffectViewChangesAreNeverLost)
{
    expectJourneys(snJourneyStartOn(FunctionType::light),
                   keyboardEffectViewTables(snLightJourney(keyboardEffectJourneyView(snJourneyEffectView, snJourneyBlock)),
                                            snJourneyEffectView, snJourneyBlock, DeviceType::S_NorrowKeyBoard,
                                            QStringLiteral("effect view")));
}

// --- The keyboard's profile filed ------------------------------------------

// The keyboard's own profile "Home" changed on the keyboard, back on the
// profiles, then the stored "Office" applied: "Home" is filed as the
// keyboard held it.
TEST(SNorrowJourneys, ApplyingAStoredProfileFilesWhatTheKeyboardHeld)
{
    const JourneyStart start = [](Journey &j) {
        snJourneyStartOn(FunctionType::key)(j);
        KeyboardProfileStore::sNorrow().saveConfigs({SNorrowKBConfigVC::newProfile(QStringLiteral("Office"))});
    };
    const FiledProfileJourney filing{
        .openOwn = [](Journey &j, const FiledProfileSetting &s) { ASSERT_TRUE(snJourneyOpenTab(j, FunctionType(s.tab))); },
        .applyStored = [](Journey &j) { applyJourneyStoredProfile<SNorrowKBConfigVC>(j, QStringLiteral("Office")); },
    };
    expectJourneys(start, filedProfileRows(filing, keyboardFiledSettings({
                                                       .assignA = snJourneyAssignA,
                                                       .keyA = snJourneyKeyAEntry,
                                                       .effects = snJourneyEffectView,
                                                       .filed = filedKeyboardProfile(&KeyboardProfileStore::sNorrow,
                                                                                     QStringLiteral("Home")),
                                                   })));
}

// --- Per-key colours ------------------------------------------------------
// (The rows: KeyColourJourneys.h.)

const KeyColourJourney snKeyColours{.openTab = snJourneyOpenTab};

JourneyStart snKeyColourStart()
{
    return [](Journey &j) {
        KeyboardProfileStore::sNorrow().saveConfigs({});
        KeyClass::shared().keyValue.clear();
        KeyClass::shared().macroKeyValue.clear();
        ASSERT_NE(j.plug(QStringLiteral("norrow-keyboard")), nullptr);
        KeyboardMappingInfo held = SNorrowKBConfigVC::newProfile(QStringLiteral("Home"));
        held.led_custom_enable = 1;
        snJourneyKeyboard(j)->setConfigBlock(held.toBytes());
        holdDarkKeyColours(j, snKeyColours);
        ASSERT_TRUE(snJourneyOpenTab(j, FunctionType::light));
        ASSERT_NE(keyColourJourneyEditor(j), nullptr) << "the per-key editor is not shown";
    };
}

TEST(SNorrowJourneys, KeyColours)
{
    expectJourneys(snKeyColourStart(), lightJourneyRows(keyColourLightJourney(snKeyColours)));
}

TEST(SNorrowJourneys, KeyColoursWrittenPartWay)
{
    expectJourneys(snKeyColourStart(), keyColourPartWriteRows(snKeyColours));
}

// Writes that outlive the page: the effect chosen, a key painted.
TEST(SNorrowJourneys, LightEffectOutlivesThePage)
{
    expectJourneys(snJourneyStartOn(FunctionType::light),
                   lightOutlivingRows(effectChoiceJourney(snLightJourney(keyboardEffectJourneyView(snJourneyEffectView,
                                                                                                   snJourneyBlock)),
                                                          snJourneyEffectView),
                                      DeviceType::S_NorrowKeyBoard, QStringLiteral("light effect")));
}
// Breathing chosen, its record answered late, and meanwhile a second
// SNorrow's (or a Pavlin's) effect chosen through its own card.
TEST(SNorrowJourneys, LightEffectBesideAnotherKeyboard)
{
    expectJourneys(snJourneyStartOn(FunctionType::light),
                   lightBesideRows(effectChoiceJourney(snLightJourney(keyboardEffectJourneyView(snJourneyEffectView,
                                                                                                snJourneyBlock)),
                                                       snJourneyEffectView),
                                   DeviceType::S_NorrowKeyBoard, QStringLiteral("light effect"),
                                   {sNorrowLightBeside(), pavlinLightBeside()}));
}
TEST(SNorrowJourneys, KeyColourOutlivesThePage)
{
    expectJourneys(snKeyColourStart(), lightOutlivingRows(keyColourLightJourney(snKeyColours),
                                                          DeviceType::S_NorrowKeyBoard, QStringLiteral("key colour")));
}
// A key painted, its colour block's erase answered late (refused late,
// never answered), and meanwhile a second SNorrow's (or a Pavlin's) effect
// chosen through its own card: each write ends on its own keyboard.
TEST(SNorrowJourneys, KeyColourBesideAnotherKeyboard)
{
    expectJourneys(snKeyColourStart(),
                   lightBesideRows(keyColourLightJourney(snKeyColours), DeviceType::S_NorrowKeyBoard,
                                   QStringLiteral("key colour"),
                                   {sNorrowLightBeside([](Journey &j) { chooseJourneyEffect(j, snJourneyEffectView(j), 6); }),
                                    pavlinLightBeside()}));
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

TEST(SNorrowJourneys, Macros)
{
    expectJourneys(snMacroStart(), macroJourneyRows<SNorrowKBFunctionVC>(
                                       [](Journey &j) { return snJourneyOpenTab(j, FunctionType::macro); },
                                       snJourneyKeyB, 0xA3, 0x05));
}

TEST(SNorrowJourneys, AMacroBindingWhoseAnswerTimedOutShowsWhatTheKeyboardHolds)
{
    expectJourneys(snMacroStart(), macroTimeOutRows<SNorrowKBFunctionVC>(
                                       [](Journey &j) { return snJourneyOpenTab(j, FunctionType::macro); },
                                       snJourneyKeyB));
}

// "Free" bound to B on the keyboard's own profile "Home" (its record
// answered on time and late), then the stored "Office" applied: "Home" is
// filed with B running Free, and B is B again on the keyboard.
TEST(SNorrowJourneys, ApplyingAStoredProfileFilesTheMacroBinding)
{
    const JourneyStart start = [](Journey &j) {
        snMacroStart()(j);
        KeyboardProfileStore::sNorrow().saveConfigs({SNorrowKBConfigVC::newProfile(QStringLiteral("Office"))});
    };
    const auto openMacros = [](Journey &j) { return snJourneyOpenTab(j, FunctionType::macro); };
    const FiledProfileJourney filing{
        .openOwn = [openMacros](Journey &j, const FiledProfileSetting &) { ASSERT_TRUE(openMacros(j)); },
        .applyStored = [](Journey &j) { applyJourneyStoredProfile<SNorrowKBConfigVC>(j, QStringLiteral("Office")); },
    };
    expectJourneys(start, filedProfileRows(filing, {macroFiledSetting(
                                                       KeyLayoutTable::Default,
                                                       filedKeyboardProfile(&KeyboardProfileStore::sNorrow,
                                                                            QStringLiteral("Home")),
                                                       0x06)}));
}

TEST(SNorrowJourneys, MacroOutlivesThePage)
{
    expectJourneys(snMacroStart(), outlivingRows(macroOutlivingJourney<SNorrowKBFunctionVC>(
                                       DeviceType::S_NorrowKeyBoard, KeyLayoutTable::Default, 0x06,
                                       [](Journey &j) { return snJourneyOpenTab(j, FunctionType::macro); })));
}

// "Free" bound to B, its record answered late, and meanwhile "Next" bound
// to a second SNorrow's B through its own card.
TEST(SNorrowJourneys, MacroBesideASecondSNorrow)
{
    OutlivingJourney o = macroOutlivingJourney<SNorrowKBFunctionVC>(
        DeviceType::S_NorrowKeyBoard, KeyLayoutTable::Default, 0x06,
        [](Journey &j) { return snJourneyOpenTab(j, FunctionType::macro); });
    o.besides = {sNorrowMacroBeside()};
    o.besideLateMs = keyboardBesideLateMs;
    expectJourneys(snMacroStart(), besideRows(o));
}

// --- The settings page ----------------------------------------------------------

constexpr qsizetype snJourneyVolumeAt = 1481; // the volume step in the profile block

// The volume step as the settings page shows it and as the keyboard holds it.
const JourneyView snJourneyVolume{
    .name = QStringLiteral("the volume step"),
    .page = [](Journey &j) -> JourneyValue {
        auto *p = j.pageAs<SNorrowKBSettingVC>();
        if (!p || !p->keyboardRow->isVisible())
            return std::nullopt;
        return p->keyboardRow->valueButton->valueText();
    },
    .device = [](Journey &j) -> JourneyValue {
        EmulatedSNorrowKeyboard *k = snJourneyKeyboard(j);
        if (!k || !k->isPlugged())
            return std::nullopt;
        return SNorrowKBSettingVC::volumeText(quint8(k->configBlock().at(snJourneyVolumeAt)));
    },
};

// "Home", its volume step 2.
QByteArray snJourneySettingsBlock()
{
    QByteArray block = snJourneyHomeBlock();
    block[snJourneyVolumeAt] = 2;
    return block;
}

// The volume step 4 chosen from the row's list.
void snJourneyChooseVolume4(Journey &j)
{
    auto *p = j.pageAs<SNorrowKBSettingVC>();
    ASSERT_NE(p, nullptr);
    QTest::keyClick(p->keyboardRow->valueButton, Qt::Key_Space);
    SelectionOverlay *list = p->optionList();
    ASSERT_NE(list, nullptr);
    ASSERT_GT(list->rows().size(), 3);
    j.click(list->rows().at(3));
}

// The volume step chosen, its answer late (refused late, never answered),
// and meanwhile a second SNorrow's chosen through its own card's settings:
// each ends on its own keyboard, a failure told once.
TEST(SNorrowJourneys, SettingsBesideASecondSNorrow)
{
    const JourneyStart start = [](Journey &j) {
        KeyboardProfileStore::sNorrow().saveConfigs({});
        ASSERT_NE(j.plug(QStringLiteral("norrow-keyboard")), nullptr);
        // (The keyboard keeps its settings in its profile, where the page
        // reads them.)
        snJourneyKeyboard(j)->setSettingsInBlock(true);
        snJourneyKeyboard(j)->setConfigBlock(snJourneySettingsBlock());
        ASSERT_TRUE(j.openCard(DeviceType::S_NorrowKeyBoard, Journey::CardButton::Settings));
        j.idle();
    };
    const JourneyValue held = SNorrowKBSettingVC::volumeText(2), chosen = SNorrowKBSettingVC::volumeText(4);
    OutlivingJourney o{
        .name = QStringLiteral("settings"),
        .kind = DeviceType::S_NorrowKeyBoard,
        .first = {.view = snJourneyVolume, .start = held, .changed = chosen, .change = snJourneyChooseVolume4,
                  .writeKind = 0x22},
        .reopen = [](Journey &) {},
        .button = Journey::CardButton::Settings,
    };
    o.besides = {emulatedBeside<EmulatedSNorrowKeyboard>(
        QStringLiteral("norrow-keyboard"), DeviceType::S_NorrowKeyBoard, Journey::CardButton::Settings,
        [](Journey &) {}, 0x22, snJourneyChooseVolume4,
        [](EmulatedSNorrowKeyboard &k) {
            k.setSettingsInBlock(true);
            k.setConfigBlock(snJourneySettingsBlock());
        },
        [](EmulatedSNorrowKeyboard &k) -> JourneyValue {
            return SNorrowKBSettingVC::volumeText(quint8(k.configBlock().at(snJourneyVolumeAt)));
        },
        held, chosen)};
    o.besideLateMs = keyboardBesideLateMs;
    expectJourneys(start, besideRows(o));
}

// The power-off time as the settings page shows it and as the keyboard
// holds it.
const JourneyView snJourneyPowerOff{
    .name = QStringLiteral("the power-off time"),
    .page = [](Journey &j) -> JourneyValue {
        auto *p = j.pageAs<SNorrowKBSettingVC>();
        if (!p || !p->autoShutdownRow->isVisible())
            return std::nullopt;
        return p->autoShutdownRow->valueButton->valueText();
    },
    .device = [](Journey &j) -> JourneyValue {
        EmulatedSNorrowKeyboard *k = snJourneyKeyboard(j);
        if (!k || !k->isPlugged())
            return std::nullopt;
        return SNorrowKBSettingVC::minutesText(quint8(k->configBlock().at(38)));
    },
};

// 30 minutes chosen from the power-off row's list.
void snJourneyChoosePowerOff30(Journey &j)
{
    auto *p = j.pageAs<SNorrowKBSettingVC>();
    ASSERT_NE(p, nullptr);
    QTest::keyClick(p->autoShutdownRow->valueButton, Qt::Key_Space);
    SelectionOverlay *list = p->optionList();
    ASSERT_NE(list, nullptr);
    ASSERT_GT(list->rows().size(), 5);
    j.click(list->rows().at(5));
}

// The settings page's two settings, the volume step and the power-off time.
OutlivingJourney snJourneyTwoSettings()
{
    return {
        .name = QStringLiteral("settings"),
        .kind = DeviceType::S_NorrowKeyBoard,
        .first = {.view = snJourneyVolume, .start = SNorrowKBSettingVC::volumeText(2),
                  .changed = SNorrowKBSettingVC::volumeText(4), .change = snJourneyChooseVolume4, .writeKind = 0x22},
        .second = OutlivingSetting{.view = snJourneyPowerOff, .start = SNorrowKBSettingVC::minutesText(20),
                                   .changed = SNorrowKBSettingVC::minutesText(30),
                                   .change = snJourneyChoosePowerOff30, .writeKind = 0x20},
        .reopen = [](Journey &) {},
        .button = Journey::CardButton::Settings,
    };
}

// The volume step chosen, answered late, the power-off time chosen behind
// it, and the carousel turned to a keyboard beside (or the first unplugged)
// while it waits: both go to the first keyboard, the one beside receives
// nothing.
TEST(SNorrowJourneys, SettingsQueuedWhileAnotherKeyboardShows)
{
    const JourneyStart start = [](Journey &j) {
        KeyboardProfileStore::sNorrow().saveConfigs({});
        ASSERT_NE(j.plug(QStringLiteral("norrow-keyboard")), nullptr);
        snJourneyKeyboard(j)->setSettingsInBlock(true);
        QByteArray block = snJourneySettingsBlock();
        block[38] = 20;
        block[39] = 5;
        snJourneyKeyboard(j)->setConfigBlock(block);
        ASSERT_TRUE(j.openCard(DeviceType::S_NorrowKeyBoard, Journey::CardButton::Settings));
        j.idle();
    };
    for (const QString &beside : {QStringLiteral("pavlin-keyboard"), QStringLiteral("norrow-keyboard")}) {
        SCOPED_TRACE(beside.toStdString());
        OutlivingJourney o = snJourneyTwoSettings();
        o.queuedBeside = beside;
        expectJourneys(start, queuedBesideRows(o));
    }
}

// A given B, answered late, B given C behind it, the carousel turned to a
// keyboard beside (or the first unplugged) while it waits.
TEST(SNorrowJourneys, KeySavesQueuedWhileAnotherKeyboardShows)
{
    for (const QString &beside : {QStringLiteral("pavlin-keyboard"), QStringLiteral("norrow-keyboard")}) {
        SCOPED_TRACE(beside.toStdString());
        OutlivingJourney o = keyMapOutlivingJourney(snJourneyKeys);
        o.queuedBeside = beside;
        expectJourneys(snJourneyStart, queuedBesideRows(o));
    }
}

// A keyboard plugged beside while the page is open (the rows:
// SNorrowJourneySteps.h, arrivalRows()).
TEST(SNorrowJourneys, PageStepsAfterAKeyboardArrivesGoToThePagesOwn)
{
    using Fault = EmulatedDevice::RequestFault;
    const auto settingsOpen = [](bool readRefused) -> JourneyStart {
        return [readRefused](Journey &j) {
            KeyboardProfileStore::sNorrow().saveConfigs({});
            ASSERT_NE(j.plug(QStringLiteral("norrow-keyboard")), nullptr);
            snJourneyKeyboard(j)->setSettingsInBlock(true);
            snJourneyKeyboard(j)->setConfigBlock(snJourneySettingsBlock());
            if (readRefused)
                j.fail(0x02, 1, Fault::Refuse);
            ASSERT_TRUE(j.openCard(DeviceType::S_NorrowKeyBoard, Journey::CardButton::Settings));
            j.idle();
        };
    };
    const JourneyView effect = keyboardEffectJourneyView(snJourneyEffectView, snJourneyBlock);
    const LightJourney colours = keyColourLightJourney(snKeyColours);
    const QList<ArrivalCase> cases{
        {QStringLiteral("settings: the volume chosen"), settingsOpen(false), snJourneyVolume,
         SNorrowKBSettingVC::volumeText(2), snJourneyChooseVolume4, SNorrowKBSettingVC::volumeText(4)},
        {QStringLiteral("settings: their read refused, read again, the volume chosen"), settingsOpen(true),
         {.name = snJourneyVolume.name, .device = snJourneyVolume.device}, SNorrowKBSettingVC::volumeText(2),
         [](Journey &j) {
             auto *p = j.pageAs<SNorrowKBSettingVC>();
             ASSERT_NE(p, nullptr);
             j.click(p->unreadNotice()->readAgainButton());
             j.idle();
             snJourneyChooseVolume4(j);
         },
         SNorrowKBSettingVC::volumeText(4)},
        {QStringLiteral("keys: A given B"), snJourneyStart, snJourneyKeys.keyA, QStringLiteral("A"),
         [](Journey &j) { snJourneyAssignA(j, QStringLiteral("B")); }, QStringLiteral("B"), snJourneyKeys.keyWrite},
        {QStringLiteral("lights: breathing chosen"), snJourneyStartOn(FunctionType::light), effect, QStringLiteral("3"),
         [](Journey &j) { chooseJourneyEffect(j, snJourneyEffectView(j), 6); }, QStringLiteral("6"), snLightWrite},
        {QStringLiteral("per-key colours: a key painted"), snKeyColourStart(), colours.view, colours.held,
         colours.first, colours.firstHolds},
        {QStringLiteral("macros: Free bound to B"), snMacroStart(), snJourneyKeyB, QStringLiteral("B"),
         [](Journey &j) { macroJourneyAction(j, QStringLiteral("Free")); }, QStringLiteral("Free"), 0x06},
    };
    for (const ArrivalCase &c : cases)
        for (const QString &beside : {QStringLiteral("norrow-keyboard"), QStringLiteral("pavlin-keyboard")})
            expectJourneys(c.start, arrivalRows(c, beside));
}

// --- The firmware page's version query ----------------------------------------

// A write of the keyboard still out (its answer late) when the user goes
// home and opens the firmware page: the version query should wait for it on the
// keyboard's line, goes out once the write has been answered, and shows the
// version; the write ends as answered, nothing is told.
class SNorrowVersionQuery : public VirtualTimeTest
{
};

TEST_F(SNorrowVersionQuery, WaitsForTheKeyboardsWriteStillOut)
{
    struct Case {
        const char *what;
        FunctionType tab;
        quint32 write;
        std::function<void(Journey &)> change;
        std::function<JourneyValue(Journey &)> held;
        QString holds;
    };
    const JourneyView effect = keyboardEffectJourneyView(snJourneyEffectView, snJourneyBlock);
    const JourneyView keyA = snJourneyKeyView(KeyConfig::k_A, snJourneyKeyAEntry, QStringLiteral("A"));
    const QList<Case> cases = {
        {"a key save", FunctionType::key, 0x01, [](Journey &j) { snJourneyAssignA(j, QStringLiteral("B")); },
         keyA.device, QStringLiteral("B")},
        // Its key reports switched off first, that answer late: the query's
        // own switch waits too, and takes none of the save's answers.
        {"a key save's first switch", FunctionType::key, 0x08,
         [](Journey &j) { snJourneyAssignA(j, QStringLiteral("B")); }, keyA.device, QStringLiteral("B")},
        {"a light record", FunctionType::light, snLightWrite,
         [](Journey &j) { chooseJourneyEffect(j, snJourneyEffectView(j), 6); }, effect.device, QStringLiteral("6")},
    };
    const auto isQuery = [](const QByteArray &r) {
        return r.startsWith(QByteArray::fromHex("810521")) || r.startsWith(QByteArray::fromHex("00810521"));
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Journey j(scheduler);
        snJourneyStartOn(c.tab)(j);
        EmulatedSNorrowKeyboard *k = snJourneyKeyboard(j);
        ASSERT_NE(k, nullptr);
        j.fail(c.write, 1, EmulatedDevice::RequestFault::Late, 1500);
        c.change(j);
        for (qint64 waited = 0; k->requestFaultsLeft(c.write) > 0 && waited < 1000; waited += 50)
            j.shell().settle(50);
        ASSERT_EQ(k->requestFaultsLeft(c.write), 0) << "the write went out";
        // The user does not wait for the answer: the carousel is not left
        // to settle either.
        j.idleLimitMs = 100;
        j.turnSettleMs = 50;
        ASSERT_TRUE(j.backHome());
        const qsizetype before = k->outputReports().size();
        ASSERT_TRUE(j.openCard(DeviceType::S_NorrowKeyBoard, Journey::CardButton::Firmware));
        // (Well before the write's answer.)
        j.shell().settle(50);
        auto *page = j.pageAs<SNorrowKBUpdateVC>();
        ASSERT_NE(page, nullptr);
        const QList<QByteArray> early = k->outputReports().mid(before);
        EXPECT_TRUE(std::none_of(early.begin(), early.end(), isQuery)) << "the query went out before the write's answer";
        j.idleLimitMs = 20000;
        j.idle();
        const QList<QByteArray> all = k->outputReports().mid(before);
        EXPECT_TRUE(std::any_of(all.begin(), all.end(), isQuery)) << "the query went out after the write's answer";
        EXPECT_TRUE(page->detailLb->text().startsWith(L(QStringLiteral("当前固件版本")))) << page->detailLb->text().toStdString();
        EXPECT_EQ(c.held(j), JourneyValue(c.holds));
        EXPECT_EQ(j.takeMessages(), QStringList{});
    }
}

// --- Nothing written unasked -------------------------------------------------

// Every page of the keyboard's own profile (per-key lighting on, so the
// light tab shows the per-key editor) shown, relabelled, its tabs, reopened:
// nothing is written.
TEST(SNorrowJourneys, ShowingThePagesWritesNothing)
{
    const JourneyStart start = [](Journey &j) {
        KeyboardProfileStore::sNorrow().saveConfigs({});
        ASSERT_NE(j.plug(QStringLiteral("norrow-keyboard")), nullptr);
        KeyboardMappingInfo held = SNorrowKBConfigVC::newProfile(QStringLiteral("Home"));
        held.led_custom_enable = 1;
        snJourneyKeyboard(j)->setConfigBlock(held.toBytes());
        holdDarkKeyColours(j, snKeyColours);
    };
    const auto tab = [](FunctionType t) { return [t](Journey &j) { keyColourJourneyShowTab(j, t); }; };
    expectJourneys(start, quietPageRows({
        {.name = QStringLiteral("super keys"),
         .open = [](Journey &j) {
             ASSERT_TRUE(j.openCard(DeviceType::S_NorrowKeyBoard, Journey::CardButton::Configure));
             j.idle();
         }},
        {.name = QStringLiteral("profiles"),
         .open = [](Journey &j) {
             ASSERT_TRUE(j.openCard(DeviceType::S_NorrowKeyBoard, Journey::CardButton::Extra));
             j.idle();
         }},
        {.name = QStringLiteral("the keyboard's profile"),
         .open = [](Journey &j) { ASSERT_TRUE(snJourneyOpenTab(j, FunctionType::key)); },
         .tabs = {{QStringLiteral("keys"), tab(FunctionType::key)},
                  {QStringLiteral("macros"), tab(FunctionType::macro)},
                  {QStringLiteral("lights"), tab(FunctionType::light)}}},
    }));
}

} // namespace

// The volume step, the power-off and the lighting-off time chosen on the
// settings page (their commands answered on time and late), then the stored
// "Office" applied on the profiles page: "Home" is filed with what the
// keyboard held, and the keyboard holds Office's.
TEST(SNorrowJourneys, ApplyingAStoredProfileFilesTheSettingsTheKeyboardHeld)
{
    KeyboardMappingInfo office = SNorrowKBConfigVC::newProfile(QStringLiteral("Office"));
    const JourneyStart start = [office](Journey &j) {
        KeyboardProfileStore::sNorrow().saveConfigs({office});
        ASSERT_NE(j.plug(QStringLiteral("norrow-keyboard")), nullptr);
        // The keyboard keeps its settings in its profile.
        snJourneyKeyboard(j)->setSettingsInBlock(true);
        snJourneyKeyboard(j)->setConfigBlock(snJourneyHomeBlock());
    };
    expectJourneys(start, keyboardSettingsFiledRows<SNorrowKBConfigVC>({
                              .kind = DeviceType::S_NorrowKeyBoard,
                              .office = office,
                              .filed = filedKeyboardProfile(&KeyboardProfileStore::sNorrow, QStringLiteral("Home")),
                          }));

}

// The keyboard "Gaming", "Office" stored: the profiles page whose read was
// refused writes and files nothing until "Read again" read the keyboard.
TEST(SNorrowJourneys, TheProfilesWriteNothingBeforeTheKeyboardWasRead)
{
    const JourneyStart start = [](Journey &j) {
        KeyboardProfileStore::sNorrow().saveConfigs({SNorrowKBConfigVC::newProfile(QStringLiteral("Office"))});
        ASSERT_NE(j.plug(QStringLiteral("norrow-keyboard")), nullptr);
        snJourneyKeyboard(j)->setConfigBlock(SNorrowKBConfigVC::newProfile(QStringLiteral("Gaming")).toBytes());
    };
    const UnreadProfilesPage profiles{
        .open = [](Journey &j) {
            ASSERT_TRUE(j.openCard(DeviceType::S_NorrowKeyBoard, Journey::CardButton::Extra));
            j.idle();
        },
        .store = &KeyboardProfileStore::sNorrow,
    };
    expectJourneys(start, unreadProfileRows(profiles, unreadProfileControls(SNorrowKBConfigVC::functionPageClass())));
    // A write refused, alone or with the read after it: the rows show what
    // the keyboard holds, the refusal told.
    expectJourneys(start, refusedProfileRows(profiles, unreadProfileControls(SNorrowKBConfigVC::functionPageClass())));
    // A write refused part way: the block the keyboard held goes back.
    expectJourneys(start, partWrittenProfileRows(profiles, SNorrowKBConfigVC::newProfile(QStringLiteral("Gaming")).toBytes(),
                                                 unreadProfileControls(SNorrowKBConfigVC::functionPageClass())));
}

// The SNorrow's macros for the journeys of its keyboard's macros unread.
UnreadMacroFamily snJourneyUnreadMacros()
{
    return {
        .layout = KeyLayoutTable::Default,
        .store = MacroDeviceType::SNorrowPavlinKb,
        .profile = [](const QString &name) { return SNorrowKBConfigVC::newProfile(name); },
        .plug = [](Journey &j) { ASSERT_NE(j.plug(QStringLiteral("norrow-keyboard")), nullptr); },
        .openMacros = [](Journey &j) { return snJourneyOpenTab(j, FunctionType::macro); },
    };
}

TEST(SNorrowJourneys, ABindNeverTakesTheSlotOfAMacroTheKeyboardRuns)
{
    const UnreadMacroFamily family = snJourneyUnreadMacros();
    expectJourneys(unreadMacroStart(family), unreadMacroRows(family));
}

// The keyboard's key C runs "Old" from its first slot; on its own page's
// macro tab Old is opened in the editor, given two more steps and saved,
// the slot's erase late (or refused), and the editor closed meanwhile
// (SNorrowMacroJourneys.h, macroEditorClosedWhileSavingRows()).
TEST(SNorrowJourneys, AMacroEditorSaveEndedAfterItsEditorClosedLeavesTheEditorAlone)
{
    constexpr quint32 snSlotErase = 0x05;
    const JourneyStart start = [](Journey &j) {
        unreadMacroStart(snJourneyUnreadMacros())(j);
        ASSERT_TRUE(snJourneyOpenTab(j, FunctionType::macro));
    };
    // (Answered late once, the erase is not sent again.)
    expectJourneys(start, macroEditorClosedWhileSavingRows<SNorrowKBFunctionVC>(snSlotErase, keyboardBesideLateMs, 1));
}

// The volume step, the power-off and the lighting-off time chosen with
// their answers after the time-out, never, or late with the read after it
// refused: the row shows what the keyboard holds (read again), and says so
// when that read failed too.
// The keyboard "Home" keeping its settings in its profile (power-off 20,
// lighting-off 5, volume 2), the settings opened when `open`.
JourneyStart snJourneySettingsStart(bool open)
{
    return [open](Journey &j) {
        ASSERT_NE(j.plug(QStringLiteral("norrow-keyboard")), nullptr);
        snJourneyKeyboard(j)->setSettingsInBlock(true);
        QByteArray block = snJourneyHomeBlock();
        block[38] = 20;
        block[39] = 5;
        block[1481] = 2;
        snJourneyKeyboard(j)->setConfigBlock(block);
        if (!open)
            return;
        ASSERT_TRUE(j.openCard(DeviceType::S_NorrowKeyBoard, Journey::CardButton::Settings));
        j.idle();
    };
}

TEST(SNorrowJourneys, ASettingWhoseAnswerTimedOutShowsWhatTheKeyboardHolds)
{
    expectJourneys(snJourneySettingsStart(true), settingTimeoutRows({.kind = DeviceType::S_NorrowKeyBoard}));
}

TEST(SNorrowJourneys, TheSettingsWriteNothingBeforeTheKeyboardWasRead)
{
    expectJourneys(snJourneySettingsStart(false), unreadSettingRows({.kind = DeviceType::S_NorrowKeyBoard}));
}

// Key A given B, answered late, the stored "Office" applied from the
// profiles at once: it goes once the profiles' read is in, and "Home" is
// filed with A doing B.
TEST(SNorrowJourneys, AProfileAppliedWhileAKeyWriteIsOutFilesTheChange)
{
    const JourneyStart start = [](Journey &j) {
        KeyboardProfileStore::sNorrow().saveConfigs({SNorrowKBConfigVC::newProfile(QStringLiteral("Office"))});
        ASSERT_NE(j.plug(QStringLiteral("norrow-keyboard")), nullptr);
        j.deviceAs<EmulatedSNorrowKeyboard>()->setConfigBlock(snJourneyHomeBlock());
    };
    expectJourneys(start, filedWhileKeySaveOutRows<SNorrowKBConfigVC>({
                              .openKeys = [](Journey &j) { return snJourneyOpenKeys(j); },
                              .assignA = [](Journey &j, const QString &entry) { snJourneyAssignA(j, entry); },
                              .keyA = snJourneyKeyAEntry,
                              .store = &KeyboardProfileStore::sNorrow,
                          }));
}

TEST(SNorrowJourneys, TheFunctionPageWritesNothingBeforeTheKeyboardWasRead)
{
    const JourneyStart start = [](Journey &j) {
        ASSERT_NE(j.plug(QStringLiteral("norrow-keyboard")), nullptr);
        snJourneyKeyboard(j)->setConfigBlock(snJourneyHomeBlock());
    };
    expectJourneys(start, unreadFunctionRows({
                              .openTab = [](Journey &j, FunctionType tab) { return snJourneyOpenTab(j, tab); },
                              .assignA = snJourneyAssignA,
                              .keyA = snJourneyKeyAEntry,
                          }));
}

// The first SNorrow's page left at once for the second's profiles (its
// card's second button, the carousel turned quickly); null when they are
// not shown.
SNorrowKBConfigVC *snJourneyToTheSecondsProfiles(Journey &j)
{
    j.back();
    if (!j.backHome())
        return nullptr;
    j.turnSettleMs = 30;
    if (!j.openCard(DeviceType::S_NorrowKeyBoard, Journey::CardButton::Extra, 1))
        return nullptr;
    j.shell().settle(100);
    return j.pageAs<SNorrowKBConfigVC>();
}

// Two SNorrows: on the first, key C runs "Old" from slot 0. Its macro tab
// read, "Next" bound to D with its record answered late and "Free" bound
// to B behind it; meanwhile the second SNorrow's macro tab is read (the
// store then counts no macro of the first as bound). The first's binds go
// into slots of their own, never into the slot its C runs.
TEST(SNorrowJourneys, ASecondSNorrowReadMeanwhileLeavesTheFirstsSlotsAlone)
{
    const UnreadMacroFamily family = snJourneyUnreadMacros();
    const JourneyStart start = [family](Journey &j) {
        unreadMacroStart(family)(j);
        auto *second = qobject_cast<EmulatedSNorrowKeyboard *>(j.plug(QStringLiteral("norrow-keyboard")));
        ASSERT_NE(second, nullptr);
        second->setConfigBlock(SNorrowKBConfigVC::newProfile(QStringLiteral("Beside")).toBytes());
    };
    const QList<JourneyView> views{unreadKeyHeld(family.layout, KeyConfig::k_B, QStringLiteral("B")),
                                   unreadKeyHeld(family.layout, KeyConfig::k_C, QStringLiteral("C")),
                                   unreadKeyHeld(family.layout, KeyConfig::k_D, QStringLiteral("D"))};
    expectJourneys(start, {{QStringLiteral("the first's binds wait while the second is read"), views, {
        {.what = "the first's macro tab", .act = [family](Journey &j) { ASSERT_TRUE(family.openMacros(j)); },
         .holdsEach = {QStringLiteral("B"), QStringLiteral("Old"), QStringLiteral("D")}},
        {.what = "Next on D answered late, Free on B behind it; at once the second's macro tab read",
         .act = [](Journey &j) {
             j.fail(0x06, 2, EmulatedDevice::RequestFault::Late, 1500);
             macroJourneyActionOn<SNorrowKBFunctionVC>(j, KeyConfig::k_D, QStringLiteral("Next"));
             macroJourneyAction<SNorrowKBFunctionVC>(j, QStringLiteral("Free"));
             auto *profiles = snJourneyToTheSecondsProfiles(j);
             ASSERT_NE(profiles, nullptr);
             profiles->handleCurrentTableClick(true, 0, {}, 0);
             j.shell().settle(300);
             auto *second = j.pageAs<SNorrowKBFunctionVC>();
             ASSERT_NE(second, nullptr);
             j.click(second->topView->button(FunctionType::macro));
         },
         .holdsEach = {QStringLiteral("Free"), QStringLiteral("Old"), QStringLiteral("Next")},
         .faultsMet = {0x06}},
    }}});
}

// Two SNorrows. On the first, A given B (a key save) or Free bound to B
// (a macro), its write answered late; meanwhile the second's profile page
// read and its own profile's keys opened. When the first's write ends, the
// second's page still shows (and its profile still holds) the second's own
// keys: the first's change is the first's alone.
TEST(SNorrowJourneys, AFirstSNorrowsLateWriteStaysOffTheSecondsPage)
{
    const UnreadMacroFamily family = snJourneyUnreadMacros();
    const JourneyStart start = [family](Journey &j) {
        unreadMacroStart(family)(j);
        KeyboardProfileStore::sNorrow().saveConfigs({SNorrowKBConfigVC::newProfile(QStringLiteral("Office"))});
        auto *second = qobject_cast<EmulatedSNorrowKeyboard *>(j.plug(QStringLiteral("norrow-keyboard")));
        ASSERT_NE(second, nullptr);
        second->setConfigBlock(SNorrowKBConfigVC::newProfile(QStringLiteral("Beside")).toBytes());
        j.idle();
    };
    // Key `key` of the stored profile Office, as filed.
    const auto officeKey = [](int entry, const QString &own) {
        return JourneyView{
            .name = QStringLiteral("what %1 does in the stored Office").arg(own),
            .stored = [entry, own](Journey &) -> JourneyValue {
                for (const KeyboardMappingInfo &p : KeyboardProfileStore::sNorrow().loadConfigs())
                    if (GlobalTool::utf16BigEndianString(p.profileName).remove(QChar(0)) == QStringLiteral("Office"))
                        return keyEntryName(p.toBytes(), entry, own);
                return std::nullopt;
            },
        };
    };
    const auto secondKey = [](KeyConfig key, int entry, const QString &own) {
        return snJourneyKeyView(key, entry, own, 1);
    };
    const JourneyView firstA{
        .name = QStringLiteral("what the first's A does"),
        .device = [](Journey &j) -> JourneyValue {
            EmulatedSNorrowKeyboard *k = snJourneyKeyboard(j);
            return k ? keyEntryName(k->configBlock(), snJourneyKeyAEntry, QStringLiteral("A")) : std::nullopt;
        },
    };
    const JourneyView firstB = unreadKeyHeld(family.layout, KeyConfig::k_B, QStringLiteral("B"));
    // The first's page left at once, the second's keys opened; the first's
    // write ends meanwhile.
    const auto toTheSecondsKeys = [](Journey &j, bool office = false) {
        auto *profiles = snJourneyToTheSecondsProfiles(j);
        ASSERT_NE(profiles, nullptr);
        if (office)
            profiles->handleListTableClick(true, 0, {}, 0);
        else
            profiles->handleCurrentTableClick(true, 0, {}, 0);
        j.shell().settle(300);
        auto *second = j.pageAs<SNorrowKBFunctionVC>();
        ASSERT_NE(second, nullptr);
        j.click(second->topView->button(FunctionType::key));
        j.shell().settle(3000);
        // Office, edited on the computer, is filed as its page leaves it.
        if (office) {
            j.back();
            j.idle();
        }
    };
    expectJourneys(start, {
        {QStringLiteral("a key save ends while the second's keys are shown"),
         {firstA, secondKey(KeyConfig::k_A, snJourneyKeyAEntry, QStringLiteral("A"))}, {
             {.what = "the first's A given B, answered late; at once the second's keys",
              .act = [toTheSecondsKeys](Journey &j) {
                  ASSERT_TRUE(snJourneyOpenKeys(j));
                  j.fail(0x01, 1, EmulatedDevice::RequestFault::Late, 1500);
                  snJourneyAssignA(j, QStringLiteral("B"));
                  toTheSecondsKeys(j);
              },
              .holdsEach = {QStringLiteral("B"), QStringLiteral("A")},
              .faultsMet = {0x01}},
         }},
        {QStringLiteral("a macro bind ends while the second's keys are shown"),
         {firstB, secondKey(KeyConfig::k_B, snJourneyKeyBEntry, QStringLiteral("B"))}, {
             {.what = "the first's macro tab", .act = [family](Journey &j) { ASSERT_TRUE(family.openMacros(j)); },
              .holdsEach = {QStringLiteral("B"), std::nullopt}},
             {.what = "Free on the first's B, answered late; at once the second's keys",
              .act = [toTheSecondsKeys](Journey &j) {
                  j.fail(0x06, 2, EmulatedDevice::RequestFault::Late, 1500);
                  macroJourneyAction<SNorrowKBFunctionVC>(j, QStringLiteral("Free"));
                  toTheSecondsKeys(j);
              },
              .holdsEach = {QStringLiteral("Free"), QStringLiteral("B")},
              .faultsMet = {0x06}},
         }},
        {QStringLiteral("a key save ends while the second edits a stored profile"),
         {firstA, officeKey(snJourneyKeyAEntry, QStringLiteral("A"))}, {
             {.what = "the first's A given B, answered late; at once the second's Office, left",
              .act = [toTheSecondsKeys](Journey &j) {
                  ASSERT_TRUE(snJourneyOpenKeys(j));
                  j.fail(0x01, 1, EmulatedDevice::RequestFault::Late, 1500);
                  snJourneyAssignA(j, QStringLiteral("B"));
                  toTheSecondsKeys(j, true);
              },
              .holdsEach = {QStringLiteral("B"), QStringLiteral("A")},
              .faultsMet = {0x01}},
         }},
        {QStringLiteral("a macro bind ends while the second edits a stored profile"),
         {firstB, officeKey(snJourneyKeyBEntry, QStringLiteral("B"))}, {
             {.what = "the first's macro tab", .act = [family](Journey &j) { ASSERT_TRUE(family.openMacros(j)); },
              .holdsEach = {QStringLiteral("B"), QStringLiteral("B")}},
             {.what = "Free on the first's B, answered late; at once the second's Office, left",
              .act = [toTheSecondsKeys](Journey &j) {
                  j.fail(0x06, 2, EmulatedDevice::RequestFault::Late, 1500);
                  macroJourneyAction<SNorrowKBFunctionVC>(j, QStringLiteral("Free"));
                  toTheSecondsKeys(j, true);
              },
              .holdsEach = {QStringLiteral("Free"), QStringLiteral("B")},
              .faultsMet = {0x06}},
         }},
    });
}
