// The Pavlin keyboard as a user works it, through the running shell: its
// key map (the rows: support/KeyMapJourneys.h), the light effect and the
// single effect's brightness and colour (support/LightJourneys.h), macros
// bound to a key, renamed, taken off and deleted (the rows the keyboards
// share, SNorrowMacroJourneys.h).

#include "support/FiledProfileJourneys.h"
#include "support/KeyMapJourneys.h"
#include "support/OutlivingJourneys.h"
#include "support/KeyboardLightJourneys.h"
#include "support/QuietPageJourneys.h"
#include "support/UnreadPageJourneys.h"

#include "kit/KTextButtons.h"
#include "kit/UnreadNotice.h"
#include "models/snorrow/tests/SNorrowMacroJourneys.h"
#include "models/snorrow/tests/SNorrowJourneySteps.h"
#include "models/pavlin_keyboard/tests/PavlinJourneySteps.h"

#include "models/pavlin_keyboard/FunctionDownView.h"
#include "models/pavlin_keyboard/FunctionLightView.h"
#include "models/pavlin_keyboard/PavlinMacroManager.h"
#include "keyboard/views/KeyboardLightView.h"
#include "keyboard/KeyboardRecords.h"
#include "keyboard/views/LightKeyGrid.h"
#include "keyboard/views/KeyboardLightViewParts.h"
#include "kit/KTextButtons.h"
#include "models/pavlin_keyboard/PavlinConfigVC.h"
#include "models/pavlin_keyboard/PavlinFunctionVC.h"
#include "models/pavlin_keyboard/emulator/EmulatedPavlinKeyboard.h"

#include "device/ByteReader.h"
#include "device/GlobalTool.h"
#include "keyboard/KeyboardStores.h"
#include "keyboard/KeyLayouts.h"
#include "keyboard/views/KeyPanelRules.h"
#include "keyboard/views/KeyboardLeftPanel.h"
#include "kit/FunctionBtnView.h"
#include "kit/SelectTableView.h"
#include "macro/MacroDataManager.h"

#include <QColor>
#include <QTest>

namespace {

// What `key` does, as the key picture and the keyboard's block say.
JourneyView pvJourneyKeyView(KeyConfig key, const QString &own)
{
    return {
        .name = QStringLiteral("what %1 does").arg(own),
        .page = [key](Journey &j) -> JourneyValue {
            PavlinFunctionVC *f = pvJourneyPage(j);
            if (!f || !f->dwonView->isVisible())
                return std::nullopt;
            return f->dwonView->tipFor(key).lower;
        },
        .device = [key, own](Journey &j) -> JourneyValue {
            EmulatedPavlinFlashKeyboard *k = pvJourneyKeyboard(j);
            if (!k || !k->isPlugged())
                return std::nullopt;
            return keyEntryName(k->configBlock(), pvJourneyKeyEntry(key), own);
        },
    };
}

const KeyMapJourney pvJourneyKeys{
    .openKeys = pvJourneyOpenKeys,
    .assignA = pvJourneyAssignA,
    .refuseKeyWrites = [](Journey &j, bool on) { pvJourneyKeyboard(j)->failCommand(0xA0, on); },
    .functionPage = [](Journey &j) -> KeyboardFunctionPage * { return pvJourneyPage(j); },
    .keyA = pvJourneyKeyView(KeyConfig::k_A, QStringLiteral("A")),
    .remapBeside =
        [](Journey &j) {
            pvJourneyKeyboard(j)->setConfigBlock(withKeyAssigned(pvJourneyKeyboard(j)->configBlock(), pvJourneyKeyAEntry(), 0x05));
        },
    .kind = DeviceType::PavlinKeyBoard,
    .keyWrite = 0xA0,
    .assignB = [](Journey &j, const QString &entry) { pvJourneyAssign(j, KeyConfig::k_B, entry); },
    .keyB = pvJourneyKeyView(KeyConfig::k_B, QStringLiteral("B")),
    .otherTab =
        [](Journey &j) {
            if (PavlinFunctionVC *f = pvJourneyPage(j))
                j.click(f->topView->button(FunctionType::light));
        },
};

void pvHoldDarkKeyColours(Journey &j);

// The keyboard holds the profile "Home" with its configuration switched on
// (with it off a remap asks for the configuration key, and that notice
// covers the page until answered), its lighting the single effect (3) at
// full brightness in white, or per-key lighting (its LEDs dark) when
// `keyColours`; the page opened on `tab`.
JourneyStart pvJourneyStartOn(FunctionType tab, bool keyColours = false, bool open = true)
{
    return [tab, keyColours, open](Journey &j) {
        KeyboardProfileStore::pavlin().saveConfigs({});
        KeyClass::shared().keyValue.clear();
        KeyClass::shared().macroKeyValue.clear();
        ASSERT_NE(j.plug(QStringLiteral("pavlin-keyboard")), nullptr);
        pvJourneyKeyboard(j)->setConfigBlock(pvJourneyHomeBlock(keyColours));
        if (keyColours)
            pvHoldDarkKeyColours(j);
        if (!open)
            return;
        ASSERT_TRUE(pvJourneyOpenTab(j, tab));
        if (keyColours && tab == FunctionType::light && !pvJourneyPage(j)->lightView->isCustomMode()) {
            // The per-key editor, from the effects' custom tab.
            j.click(static_cast<QWidget *>(pvJourneyPage(j)->lightView->lightView()->customTab()));
            j.idle();
            ASSERT_TRUE(pvJourneyPage(j)->lightView->isCustomMode());
        }
    };
}

const JourneyStart pvJourneyStart = pvJourneyStartOn(FunctionType::key);

TEST(PavlinJourneys, KeyMap) { expectJourneys(pvJourneyStart, keyMapJourneyRows(pvJourneyKeys)); }

// A saved with B while the keyboard answers late: the save is the
// keyboard's and runs to its end, whatever the user does meanwhile.
TEST(PavlinJourneys, KeyMapOutlivesThePage) { expectJourneys(pvJourneyStart, keyMapOutlivingRows(pvJourneyKeys)); }

// A saved with B, its answer late, and meanwhile a SNorrow's A given B
// through its own card: each save ends on its own keyboard.
TEST(PavlinJourneys, KeyMapBesideASNorrow)
{
    expectJourneys(pvJourneyStart,
                   keyMapBesideRows(pvJourneyKeys, {sNorrowKeyBeside([](Journey &j) { snJourneyAssignA(j, QStringLiteral("B")); })}));
}

// --- Lighting --------------------------------------------------------------

constexpr quint32 pvLightWrite = 0xA6; // an effect's record, the current effect

std::optional<QByteArray> pvJourneyBlock(Journey &j)
{
    EmulatedPavlinFlashKeyboard *k = pvJourneyKeyboard(j);
    if (!k || !k->isPlugged())
        return std::nullopt;
    return k->configBlock();
}

LightJourney pvLightJourney(JourneyView view)
{
    return keyboardLightJourney<PavlinFunctionVC>(pvJourneyOpenTab, pvJourneyEffects, std::move(view), pvLightWrite, 2);
}

TEST(PavlinJourneys, LightEffect)
{
    expectJourneys(pvJourneyStartOn(FunctionType::light), lightJourneyRows(effectChoiceJourney(
        pvLightJourney(keyboardEffectJourneyView(pvJourneyEffects, pvJourneyBlock)), pvJourneyEffects)));
}
// The effect chosen as a write that outlives the page.
TEST(PavlinJourneys, LightEffectOutlivesThePage)
{
    expectJourneys(pvJourneyStartOn(FunctionType::light),
                   lightOutlivingRows(effectChoiceJourney(pvLightJourney(keyboardEffectJourneyView(pvJourneyEffects,
                                                                                                   pvJourneyBlock)),
                                                          pvJourneyEffects),
                                      DeviceType::PavlinKeyBoard, QStringLiteral("light effect")));
}
// Breathing chosen, its record answered late, and meanwhile a SNorrow's
// effect chosen through its own card.
TEST(PavlinJourneys, LightEffectBesideASNorrow)
{
    expectJourneys(pvJourneyStartOn(FunctionType::light),
                   lightBesideRows(effectChoiceJourney(pvLightJourney(keyboardEffectJourneyView(pvJourneyEffects,
                                                                                                pvJourneyBlock)),
                                                       pvJourneyEffects),
                                   DeviceType::PavlinKeyBoard, QStringLiteral("light effect"),
                                   {sNorrowLightBeside([](Journey &j) {
                                       chooseJourneyEffect(j, snJourneyEffectView(j), 6);
                                   })}));
}
// An effect chosen, its record unanswered in time: the outcome is unknown,
// so the record's bytes are read back. Answered after its time-out (the
// keyboard took it): nothing is told and the page shows it. Never taken:
// the page shows what the keyboard holds, and that is told.
TEST(PavlinJourneys, AnEffectUnansweredInTimeIsReadBack)
{
    using Fault = EmulatedDevice::RequestFault;
    const JourneyView effect = keyboardEffectJourneyView(pvJourneyEffects, pvJourneyBlock);
    const auto reopen = [](Journey &j) { ASSERT_TRUE(pvJourneyOpenTab(j, FunctionType::light)); };
    QList<JourneyRow> rows;
    for (const auto &[what, fault, outcome, holds] :
         QList<std::tuple<QString, Fault, JourneyOutcome, QString>>{
             {QStringLiteral("answered after its time-out"), Fault::Late, JourneyOutcome::Agree, QStringLiteral("6")},
             {QStringLiteral("never taken"), Fault::Silent, JourneyOutcome::ToldFailure, QStringLiteral("3")}})
        rows.append({QStringLiteral("an effect's record ") + what, {effect}, {
            {.what = "breathing chosen, its record " + what,
             .act = [fault](Journey &j) {
                 j.fail(pvLightWrite, 1, fault, 3500);
                 chooseJourneyEffect(j, pvJourneyEffects(j), 6);
             },
             .outcome = outcome, .holds = holds, .toldOnce = outcome == JourneyOutcome::ToldFailure,
             .faultsMet = {pvLightWrite}},
            {.what = "the light tab opened again", .act = reopen, .holds = holds},
        }});
    expectJourneys(pvJourneyStartOn(FunctionType::light), rows);
}

// The effect view's tables: its settings in pairs, its waiting brightness,
// two effects while the first is out, an effect refused after leaving.
TEST(PavlinJourneys, EffectViewChangesAreNeverLost)
{
    expectJourneys(pvJourneyStartOn(FunctionType::light),
                   keyboardEffectViewTables(pvLightJourney(keyboardEffectJourneyView(pvJourneyEffects, pvJourneyBlock)),
                                            pvJourneyEffects, pvJourneyBlock, DeviceType::PavlinKeyBoard,
                                            QStringLiteral("effect view")));
}
// The light tab's two modes: the per-key colours, then the effects again
// (each switch writes the per-key flag; showing the effects again sends the
// effect's record once more).
TEST(PavlinJourneys, LightModes)
{
    const JourneyView effect = keyboardEffectJourneyView(pvJourneyEffects, pvJourneyBlock);
    const QList<JourneyRow> rows = {
        {"per-key colours, then the effects again",
         {effect},
         {
             {.what = "the per-key tab, then the preset tab",
              .act =
                  [](Journey &j) {
                      PavlinFunctionVC *f = pvJourneyPage(j);
                      ASSERT_NE(f, nullptr);
                      j.click(static_cast<QWidget *>(f->lightView->lightView()->customTab()));
                      j.idle();
                      ASSERT_TRUE(f->lightView->isCustomMode());
                      j.click(static_cast<QWidget *>(f->lightView->singlelightView()->presetTab()));
                  },
              .holds = "3"},
         }},
    };
    expectJourneys(pvJourneyStartOn(FunctionType::light), rows);
}

// A swatch on key reaction sets the colour the keyboard lights the keys
// pressed in; the page shows what the keyboard holds.
TEST(PavlinJourneys, KeyReactionSwatchSetsTheEchoColour)
{
    expectJourneys(pvJourneyStartOn(FunctionType::light),
                   keyReactionSwatchRows(pvLightJourney(keyboardEffectJourneyView(pvJourneyEffects, pvJourneyBlock)), pvJourneyEffects,
                                         pvJourneyBlock));
}
// The per-key colours, the window minimised and restored: the light tab
// keeps its mode (and looks as it did).
TEST(PavlinJourneys, LightModeKeptAcrossMinimise)
{
    const JourneyView mode{
        .name = QStringLiteral("light mode"),
        .page = [](Journey &j) -> JourneyValue {
            PavlinFunctionVC *f = pvJourneyPage(j);
            if (!f || !f->lightView || !f->lightView->isVisible())
                return std::nullopt;
            return f->lightView->isCustomMode() ? QStringLiteral("custom") : QStringLiteral("preset");
        },
    };
    const JourneyStep perKey{.what = "the per-key tab",
                             .act =
                                 [](Journey &j) {
                                     PavlinFunctionVC *f = pvJourneyPage(j);
                                     ASSERT_NE(f, nullptr);
                                     j.click(static_cast<QWidget *>(f->lightView->lightView()->customTab()));
                                 },
                             .holds = "custom"};
    const QList<JourneyRow> rows = {acrossMinimiseRow(QStringLiteral("the light mode across minimise"), {mode}, {perKey})};
    expectJourneys(pvJourneyStartOn(FunctionType::light), rows);
}

TEST(PavlinJourneys, SingleEffectBrightnessAndColour)
{
    expectJourneys(pvJourneyStartOn(FunctionType::light), lightJourneyRows(singleEffectJourney(
        pvLightJourney(singleEffectJourneyView(pvJourneyEffects, pvJourneyBlock)), pvJourneyEffects)));
}

// --- The keyboard's profile filed ------------------------------------------

// The keyboard's own profile "Home" changed on the keyboard, back on the
// profiles, then the stored "Office" applied (or, with the change's answer
// late, at once "Office" applied or "Fresh" created): "Home" is filed as
// the keyboard held it, the change included.
TEST(PavlinJourneys, ApplyingAStoredProfileFilesWhatTheKeyboardHeld)
{
    const JourneyStart start = [](Journey &j) {
        pvJourneyStartOn(FunctionType::key)(j);
        KeyboardMappingInfo office = KeyboardMappingInfo::defaultConfig();
        office.flag = KeyboardMappingInfo::storedFlag;
        office.profileName = GlobalTool::utf16BigEndianBytes(QStringLiteral("Office"), KeyboardMappingInfo::nameSize);
        KeyboardProfileStore::pavlin().saveConfigs({office});
    };
    const FiledProfileJourney filing{
        .openOwn = [](Journey &j, const FiledProfileSetting &s) { ASSERT_TRUE(pvJourneyOpenTab(j, FunctionType(s.tab))); },
        .applyStored = [](Journey &j) { applyJourneyStoredProfile<PavlinConfigVC>(j, QStringLiteral("Office")); },
        .applyStoredAtOnce = [](Journey &j) { applyJourneyStoredProfileAtOnce<PavlinConfigVC>(j, QStringLiteral("Office")); },
        .createAtOnce = [](Journey &j) { createJourneyProfileAtOnce<PavlinConfigVC>(j, QStringLiteral("Fresh")); },
    };
    expectJourneys(start, filedProfileRows(filing, keyboardFiledSettings({
                                                       .assignA = pvJourneyAssignA,
                                                       .keyA = pvJourneyKeyAEntry(),
                                                       .effects = pvJourneyEffects,
                                                       .filed = filedKeyboardProfile(&KeyboardProfileStore::pavlin,
                                                                                     QStringLiteral("Home")),
                                                       .keyWrite = 0xA0,
                                                       .lightWrite = pvLightWrite,
                                                   })));
}

// --- Per-key colours ------------------------------------------------------
// The profile has per-key lighting on, the keyboard's colour block every LED
// dark; A painted blue on the per-key editor goes out as key reports off,
// per-key lighting on (0xA8), the block's erase and the block in chunks.

constexpr quint32 pvKeyColourWrite = 0xA8;

KeyboardLightView *pvKeyColourEditor(Journey &j)
{
    PavlinFunctionVC *f = pvJourneyPage(j);
    if (!f || !f->lightView || !f->lightView->isVisible() || !f->lightView->isCustomMode())
        return nullptr;
    KeyboardLightView *v = f->lightView->singlelightView();
    return v && v->isVisible() ? v : nullptr;
}

// The LED of `key` on the connected keyboard's edition.
int pvKeyColourLed(KeyConfig key) { return keyLayoutInfo(KeyboardLeftPanel::currentLayoutTable(), key).position; }

// `key`'s colour as the per-key editor's grid and the keyboard's colour
// block say.
JourneyView pvKeyColourOf(KeyConfig key, const QString &name)
{
    return {
        .name = name + QStringLiteral("'s colour"),
        .page = [key](Journey &j) -> JourneyValue {
            KeyboardLightView *v = pvKeyColourEditor(j);
            // A page that does not know the keyboard's block shows no colour.
            if (!v || v->blockUnknown())
                return std::nullopt;
            return v->grid()->keyColor(key).name();
        },
        .device = [key](Journey &j) -> JourneyValue {
            EmulatedPavlinFlashKeyboard *k = pvJourneyKeyboard(j);
            if (!k || !k->isPlugged())
                return std::nullopt;
            const QByteArray c = k->colourBlock().mid(9 + 3 * pvKeyColourLed(key), 3);
            if (c.size() < 3)
                return std::nullopt;
            return QColor(quint8(c[0]), quint8(c[1]), quint8(c[2])).name();
        },
    };
}

// `key` alone chosen on the key grid, then swatch `index` pressed.
void pvKeyColourPaint(Journey &j, KeyConfig key, int index)
{
    KeyboardLightView *v = pvKeyColourEditor(j);
    ASSERT_NE(v, nullptr);
    if (v->grid()->chosenKeys() != QList<KeyConfig>{key}) {
        for (KeyConfig chosen : v->grid()->chosenKeys())
            QTest::mouseClick(v->grid(), Qt::LeftButton, {}, v->grid()->keyRect(chosen).center().toPoint());
        QTest::mouseClick(v->grid(), Qt::LeftButton, {}, v->grid()->keyRect(key).center().toPoint());
        j.idle();
        ASSERT_EQ(v->grid()->chosenKeys(), QList<KeyConfig>{key});
    }
    j.click(static_cast<QWidget *>(v->swatches().at(index)));
}

LightJourney pvKeyColourJourney(KeyConfig key, const QString &name, int swatch)
{
    return {
        .openLights = [](Journey &j) { return pvJourneyOpenTab(j, FunctionType::light); },
        .first = [key, swatch](Journey &j) { pvKeyColourPaint(j, key, swatch); },
        .firstHolds = QColor(KeyboardLightParts::swatchColours().at(swatch)).name(),
        .held = QStringLiteral("#000000"),
        .lightWrite = pvKeyColourWrite,
        .view = pvKeyColourOf(key, name),
    };
}

// The keyboard's colour block: every LED dark, steady at 200.
void pvHoldDarkKeyColours(Journey &j)
{
    const PavlinType edition = KeyBoardType::shared().type;
    LEDCustomTheme theme;
    theme.brightness = 200;
    theme.colorFlag = 1;
    theme.type = 1;
    theme.color = QByteArray(3 * LEDCustomTheme::colourKeyCount(edition), '\0');
    theme.isDone = 1;
    pvJourneyKeyboard(j)->setColourBlock(theme.toBytes(edition));
}

// A painted while the keyboard answers late: the write is the keyboard's
// (KeyColourWrite on the hub) and runs to its end, whatever the user does
// meanwhile.
TEST(PavlinJourneys, KeyColourOutlivesThePage)
{
    expectJourneys(pvJourneyStartOn(FunctionType::light, true),
                   lightOutlivingRows(pvKeyColourJourney(KeyConfig::k_A, QStringLiteral("A"), 2), DeviceType::PavlinKeyBoard,
                                      QStringLiteral("key colour"), pvKeyColourJourney(KeyConfig::k_B, QStringLiteral("B"), 0)));
}

// A painted blue, a chunk of its block refused and the read-back refused
// too: the page no longer knows the block it writes whole. B painted then
// reads the block first; refused again, nothing is written (every other
// key's colour stays) and the read's failure is told once; answered, B is
// painted over what the keyboard holds.
TEST(PavlinJourneys, NoKeyColourWrittenOverAnUnreadBlock)
{
    using Fault = EmulatedDevice::RequestFault;
    constexpr quint32 pvColourRead = 0x0F, pvColourChunk = 0x0E;
    const JourneyView written{
        .name = QStringLiteral("requests that change the keyboard"),
        .device = [](Journey &j) -> JourneyValue {
            EmulatedPavlinFlashKeyboard *k = pvJourneyKeyboard(j);
            return k ? JourneyValue(QString::number(k->stateChangingRequests())) : std::nullopt;
        },
    };
    const QString blue = QColor(KeyboardLightParts::swatchColours().at(2)).name();
    const QList<JourneyView> views{pvKeyColourOf(KeyConfig::k_B, QStringLiteral("B")), written};
    expectJourneys(pvJourneyStartOn(FunctionType::light, true), {
        {"the block unknown after a failed write, then B painted", views, {
            {.what = "A painted blue, a chunk refused, the read-back refused too",
             .act = [](Journey &j) {
                 j.fail(pvColourChunk, 1, Fault::Refuse);
                 j.fail(pvColourRead, 1, Fault::Refuse);
                 pvKeyColourPaint(j, KeyConfig::k_A, 2);
             },
             .outcome = JourneyOutcome::ToldFailure, .holdsEach = {QStringLiteral("#000000"), std::nullopt},
             .faultsMet = {pvColourChunk, pvColourRead}},
            {.what = "B painted blue, the read before it refused too",
             .act = [](Journey &j) {
                 pvJourneyKeyboard(j)->clearRecorded();
                 j.fail(pvColourRead, 1, Fault::Refuse);
                 pvKeyColourPaint(j, KeyConfig::k_B, 2);
             },
             .outcome = JourneyOutcome::ToldFailure, .holdsEach = {QStringLiteral("#000000"), QStringLiteral("0")},
             .toldOnce = true, .faultsMet = {pvColourRead}},
            {.what = "B painted blue again, the keyboard answering",
             .act = [](Journey &j) { pvKeyColourPaint(j, KeyConfig::k_B, 2); },
             .holdsEach = {blue, std::nullopt}},
        }},
    });
}

// A painted blue, the keyboard refusing a chunk of the colour block after
// its erase (the first, a middle one, the last): the block the keyboard
// held (every LED dark) is written back, the refusal is told once, and the
// editor shows what the keyboard holds: A dark, and B, never painted, dark.
TEST(PavlinJourneys, AKeyColourWriteCutShortPutsBackTheColours)
{
    using Fault = EmulatedDevice::RequestFault;
    constexpr quint32 pvColourChunk = 0x0E;
    const int chunks = int((LEDCustomTheme::blockSize(PavlinType::K_UK) + 53) / 54);
    QList<JourneyRow> rows;
    for (const auto &[what, refused] : QList<std::pair<QString, int>>{
             {QStringLiteral("the first"), 1}, {QStringLiteral("a middle"), chunks / 2}, {QStringLiteral("the last"), chunks}})
        rows.append({QStringLiteral("A painted, ") + what + QStringLiteral(" chunk refused"),
                     {pvKeyColourOf(KeyConfig::k_A, QStringLiteral("A")), pvKeyColourOf(KeyConfig::k_B, QStringLiteral("B"))},
                     {{.what = "A painted blue, " + what + " chunk of its block refused",
                       .act = [refused](Journey &j) {
                           if (refused > 1) {
                               j.fail(pvColourChunk, refused - 1, Fault::Late, 0);
                               j.thenFail(pvColourChunk, 1, Fault::Refuse);
                           } else {
                               j.fail(pvColourChunk, 1, Fault::Refuse);
                           }
                           pvKeyColourPaint(j, KeyConfig::k_A, 2);
                       },
                       .outcome = JourneyOutcome::ToldFailure,
                       .holdsEach = {QStringLiteral("#000000"), QStringLiteral("#000000")},
                       .toldOnce = true,
                       .faultsMet = {pvColourChunk}}}});
    expectJourneys(pvJourneyStartOn(FunctionType::light, true), rows);
}

// --- Macros ----------------------------------------------------------------
// (The keyboard's profiles are reached only from its card, which goes with
// the keyboard: a stored profile cannot be opened while no keyboard is
// there, so that row is left out.)

// What B does: the name of the macro it runs (its record in the macro
// flash), else "B".
// What B does in the configuration block `block`, over the macros the
// keyboard's flash holds.
JourneyValue pvKeyBIn(Journey &j, const QByteArray &block)
{
    EmulatedPavlinFlashKeyboard *k = pvJourneyKeyboard(j);
    if (!k)
        return std::nullopt;
    const auto mapping = macroOfKeyB(block, KeyLayoutTable::Standard);
    if (!mapping)
        return std::nullopt;
    if (!*mapping)
        return QStringLiteral("B");
    const auto m = PavlinMacroManager::parseMacroRecord(
        k->flash(**mapping, int(EmulatedPavlinFlashKeyboard::kSectorSize)), **mapping);
    return m ? m->name : QStringLiteral("(no macro at %1)").arg(**mapping);
}

// A SNorrow beside the Pavlin, its keys red. The Pavlin's per-key editor
// opened, and before its read (0.2 s later) or while it waits, the user
// gone home and the carousel turned to the SNorrow, or a SNorrow plugged
// meanwhile; then the Pavlin's editor again and B painted. The block each
// editor reads is the Pavlin's, B goes to the Pavlin, and the SNorrow is
// sent nothing that changes it.
TEST(PavlinBesideJourneys, ThePerKeyEditorReadsAndPaintsItsOwnKeyboard)
{
    const auto sNorrow = [](Journey &j) { return j.deviceAs<EmulatedSNorrowKeyboard>(1); };
    const auto redKeys = [sNorrow](Journey &j) {
        const PavlinType edition = KeyBoardType::shared().type;
        LEDCustomTheme red;
        red.brightness = 200;
        red.colorFlag = 1;
        red.type = 1;
        red.isDone = 1;
        for (int i = 0; i < LEDCustomTheme::colourKeyCount(edition); ++i)
            red.color += QByteArray::fromHex("ff0000");
        sNorrow(j)->setColourBlock(red.toBytes(edition));
        sNorrow(j)->clearRecorded();
    };
    const JourneyView untouched{
        .name = QStringLiteral("requests that change the SNorrow"),
        .device = [sNorrow](Journey &j) -> JourneyValue {
            EmulatedSNorrowKeyboard *k = sNorrow(j);
            return k ? std::optional(QString::number(k->stateChangingRequests())) : std::nullopt;
        },
    };
    // The function page on its keys; the light tab (its per-key editor)
    // opened, the user not waiting for its read.
    const auto openEditor = [](Journey &j) {
        ASSERT_TRUE(pvJourneyOpenTab(j, FunctionType::key));
        const qint64 limit = std::exchange(j.idleLimitMs, 20);
        j.click(pvJourneyPage(j)->topView->button(FunctionType::light));
        j.idleLimitMs = limit;
        ASSERT_NE(pvKeyColourEditor(j), nullptr);
    };
    const QString dark = QStringLiteral("#000000");
    const QString blue = QColor(KeyboardLightParts::swatchColours().at(2)).name();
    const QList<JourneyView> views{pvKeyColourOf(KeyConfig::k_A, QStringLiteral("A")),
                                   pvKeyColourOf(KeyConfig::k_B, QStringLiteral("B")), untouched};
    const JourneyStep paintB{.what = "B painted blue",
                             .act = [](Journey &j) { pvKeyColourPaint(j, KeyConfig::k_B, 2); },
                             .holdsEach = {dark, blue, QStringLiteral("0")}};
    const JourneyStart start = [redKeys](Journey &j) {
        pvJourneyStartOn(FunctionType::key, true, false)(j);
        ASSERT_NE(j.plug(QStringLiteral("norrow-keyboard")), nullptr);
        redKeys(j);
        j.idle();
    };
    const auto turned = [openEditor, dark](bool late) {
        return JourneyStep{
            .what = late ? QStringLiteral("the editor opened, its key-report switch answered late; home, the "
                                          "carousel turned to the SNorrow; the Pavlin's editor again")
                         : QStringLiteral("the editor opened; at once home, the carousel turned to the SNorrow; "
                                          "the Pavlin's editor again"),
            .act = [openEditor, late](Journey &j) {
                if (late)
                    j.fail(0x08, 1, EmulatedDevice::RequestFault::Late, 2500);
                openEditor(j);
                ASSERT_TRUE(j.backHome());
                ASSERT_TRUE(j.shell().showOnCarousel(DeviceType::S_NorrowKeyBoard, 0, 50));
                j.shell().settle(3000);
                ASSERT_TRUE(j.shell().showOnCarousel(DeviceType::PavlinKeyBoard, 0, 50));
                openEditor(j);
                j.idle();
            },
            .holdsEach = {dark, dark, QStringLiteral("0")},
        };
    };
    expectJourneys(start, {
        {"the carousel turned to the SNorrow before the editor's read", views, {turned(false), paintB}},
        {"the carousel turned to the SNorrow while the editor's read waits", views, {turned(true), paintB}},
    });
}

std::optional<QByteArray> pvHeldBlock(Journey &j)
{
    EmulatedPavlinFlashKeyboard *k = pvJourneyKeyboard(j);
    if (!k || !k->isPlugged())
        return std::nullopt;
    return k->configBlock();
}

const JourneyView pvJourneyKeyB{
    .name = QStringLiteral("what B does"),
    .page = [](Journey &j) -> JourneyValue {
        PavlinFunctionVC *f = pvJourneyPage(j);
        if (!f || !f->dwonView->isVisible())
            return std::nullopt;
        return f->dwonView->tipFor(KeyConfig::k_B).lower;
    },
    .device = [](Journey &j) -> JourneyValue {
        const std::optional<QByteArray> block = pvHeldBlock(j);
        return block ? pvKeyBIn(j, *block) : std::nullopt;
    },
};

JourneyStart pvMacroStart()
{
    const JourneyStart plain = pvJourneyStartOn(FunctionType::macro);
    return [plain](Journey &j) {
        MacroDataManager::shared().saveMacros(
            {unboundJourneyMacro(QStringLiteral("Free")), unboundJourneyMacro(QStringLiteral("Next"))},
            MacroDeviceType::PavlinKb);
        plain(j);
    };
}

// A macro binding erases a sector (0x05), writes the record (0x06) and
// assigns the key (0xA3); the rows refuse or silence the record's write.
TEST(PavlinJourneys, Macros)
{
    expectJourneys(pvMacroStart(), macroJourneyRows<PavlinFunctionVC>(
                                       [](Journey &j) { return pvJourneyOpenTab(j, FunctionType::macro); },
                                       pvJourneyKeyB, 0x06, 0x06));
}

// "Free" bound to B on the keyboard's own profile "Home" (its record
// answered on time and late), then the stored "Office" applied: "Home" is
// filed with B running Free, and B is B again on the keyboard.
TEST(PavlinJourneys, ApplyingAStoredProfileFilesTheMacroBinding)
{
    const JourneyStart start = [](Journey &j) {
        pvMacroStart()(j);
        KeyboardMappingInfo office = KeyboardMappingInfo::defaultConfig();
        office.flag = KeyboardMappingInfo::storedFlag;
        office.profileName = GlobalTool::utf16BigEndianBytes(QStringLiteral("Office"), KeyboardMappingInfo::nameSize);
        KeyboardProfileStore::pavlin().saveConfigs({office});
    };
    const FiledProfileJourney filing{
        .openOwn = [](Journey &j, const FiledProfileSetting &) { ASSERT_TRUE(pvJourneyOpenTab(j, FunctionType::macro)); },
        .applyStored = [](Journey &j) { applyJourneyStoredProfile<PavlinConfigVC>(j, QStringLiteral("Office")); },
        .applyStoredAtOnce = [](Journey &j) { applyJourneyStoredProfileAtOnce<PavlinConfigVC>(j, QStringLiteral("Office")); },
        .createAtOnce = [](Journey &j) { createJourneyProfileAtOnce<PavlinConfigVC>(j, QStringLiteral("Fresh")); },
    };
    expectJourneys(start, filedProfileRows(filing, {macroFiledSetting<PavlinFunctionVC>(
                                                       pvKeyBIn, pvHeldBlock,
                                                       filedKeyboardProfile(&KeyboardProfileStore::pavlin,
                                                                            QStringLiteral("Home")),
                                                       0x06)}));
}

// What C does: the name of the macro it runs, else "C".
const JourneyView pvJourneyKeyC{
    .name = QStringLiteral("what C does"),
    .page = [](Journey &j) -> JourneyValue {
        PavlinFunctionVC *f = pvJourneyPage(j);
        if (!f || !f->dwonView->isVisible())
            return std::nullopt;
        return f->dwonView->tipFor(KeyConfig::k_C).lower;
    },
    .device = [](Journey &j) { return pvJourneyMacroOn(j, KeyConfig::k_C, QStringLiteral("C")); },
};

// C clicked on the key picture, then "Next"'s row bound to it.
void pvJourneyBindNextToC(Journey &j)
{
    PavlinFunctionVC *f = pvJourneyPage(j);
    ASSERT_NE(f, nullptr);
    j.click(f->dwonView->buttonFor(KeyConfig::k_C));
    const QList<MacroDataModel> shown = f->leftView->macroTb->macroDatas();
    for (int i = 0; i < shown.size(); ++i)
        if (shown[i].name == QStringLiteral("Next"))
            return f->leftView->handleMacroAction(i, 0);
    ADD_FAILURE() << "no macro Next listed";
}

// "Free" bound to B while the keyboard answers the record's write late:
// the binding (key reports off, the record, the assignment, key reports
// on) is the keyboard's and runs to its end, whatever the user does
// meanwhile ("Next" bound to C among it: it goes out after the first).
OutlivingJourney pvMacroBindJourney()
{
    const auto openMacros = [](Journey &j) { return pvJourneyOpenTab(j, FunctionType::macro); };
    return {
        .name = QStringLiteral("macro"),
        .kind = DeviceType::PavlinKeyBoard,
        .first = {.view = pvJourneyKeyB,
                  .start = QStringLiteral("B"),
                  .changed = QStringLiteral("Free"),
                  .change = [](Journey &j) { macroJourneyAction<PavlinFunctionVC>(j, QStringLiteral("Free")); },
                  .writeKind = 0x06,
                  // The record (a 64-byte header, 4 bytes a step) in 54-byte chunks.
                  .requestsPerWrite = 2},
        // "Next" bound to C meanwhile.
        .second = OutlivingSetting{.view = pvJourneyKeyC,
                                   .start = QStringLiteral("C"),
                                   .changed = QStringLiteral("Next"),
                                   .change = pvJourneyBindNextToC,
                                   .writeKind = 0x06,
                                   .requestsPerWrite = 2},
        .reopen = [openMacros](Journey &j) { ASSERT_TRUE(openMacros(j)); },
        .reopensFromHome = true,
    };
}

TEST(PavlinJourneys, MacroOutlivesThePage) { expectJourneys(pvMacroStart(), outlivingRows(pvMacroBindJourney())); }

// "Free" bound to B, its record answered late, and meanwhile "Next" bound
// to a SNorrow's B through its own card.
TEST(PavlinJourneys, MacroBesideASNorrow)
{
    OutlivingJourney o = pvMacroBindJourney();
    o.besides = {sNorrowMacroBeside()};
    o.besideLateMs = keyboardBesideLateMs;
    expectJourneys(pvMacroStart(), besideRows(o));
}

} // namespace

// --- Profiles --------------------------------------------------------------
// The keyboard holds "Home", the computer keeps "Game"; applying "Game"
// files "Home" and writes "Game" as the whole block (0x01 in 54-byte
// chunks), after which "Game" leaves the list.

namespace {

QString pvProfileName(const KeyboardMappingInfo &p) { return KeyboardMappingProfilePage::nameOf(p); }

KeyboardMappingInfo pvNamedProfile(const QString &name)
{
    KeyboardMappingInfo p;
    p.flag = KeyboardMappingInfo::storedFlag;
    p.profileName = GlobalTool::utf16BigEndianBytes(name, KeyboardMappingInfo::nameSize);
    p.enable = 1;
    for (qsizetype i = 0; i < qsizetype(p.keyboardMappings.size()); ++i)
        p.keyboardMappings[i].keyCode = quint32(i);
    // The two differ in the block's last chunk too: a write cut short
    // shows.
    if (name == QStringLiteral("Game"))
        p.keyboardMappings.back().mapping = 0x05;
    return p;
}

// The profile the page creates: the default one named "Fresh".
QString pvCreatedName() { return QStringLiteral("Fresh"); }
KeyboardMappingInfo pvCreatedProfile()
{
    KeyboardMappingInfo p = KeyboardMappingProfilePage::withName(KeyboardMappingInfo::defaultConfig(), pvCreatedName());
    p.flag = KeyboardMappingInfo::storedFlag;
    return p;
}

// Which profile a block is, whole (not only its name; the volume level
// is the keyboard's own): "Home", "Game", "Fresh" or "(blank)".
QString pvProfileOf(const QByteArray &block)
{
    const auto decoded = KeyboardMappingInfo::fromBytes(block);
    if (!decoded)
        return QStringLiteral("(no profile)");
    // The blank profile carries the empty slot's word in the language shown
    // when it was written: after a language switch it is still the blank one.
    const auto levelled = [](KeyboardMappingInfo p) {
        p.volumeLv = 0;
        if (shownProfileName(pvProfileName(p)) == emptyProfileWord())
            p = KeyboardMappingProfilePage::withName(p, emptyProfileWord());
        return p.toBytes();
    };
    for (const QString &name : {QStringLiteral("Home"), QStringLiteral("Game")})
        if (levelled(*decoded) == levelled(pvNamedProfile(name)))
            return name;
    if (levelled(*decoded) == levelled(pvCreatedProfile()))
        return pvCreatedName();
    if (levelled(*decoded) == levelled(PavlinConfigVC::blankProfile()))
        return QStringLiteral("(blank)");
    return QStringLiteral("(a block half written)");
}

// The keyboard's profile: the profile page's top row, the keyboard's
// block (whole), and the store (of "Home" and "Game", the one it does not list).
const JourneyView pvJourneyProfile{
    .name = QStringLiteral("the keyboard's profile"),
    .page = [](Journey &j) -> JourneyValue {
        auto *p = j.pageAs<PavlinConfigVC>();
        if (!p || p->isReading() || p->currentRows.isEmpty())
            return std::nullopt;
        const KeyboardMappingInfo &row = p->currentRows.first();
        if (pvProfileName(row) != emptyProfileWord())
            return pvProfileOf(row.toBytes());
        // The placeholder: the blank profile, or a block an unplug cut
        // short (the page can show no more of it).
        EmulatedPavlinFlashKeyboard *k = pvJourneyKeyboard(j);
        if (k && k->isPlugged() && pvProfileOf(k->configBlock()) == QStringLiteral("(a block half written)"))
            return pvProfileOf(k->configBlock());
        return QStringLiteral("(blank)");
    },
    .device = [](Journey &j) -> JourneyValue {
        EmulatedPavlinFlashKeyboard *k = pvJourneyKeyboard(j);
        if (!k || !k->isPlugged())
            return std::nullopt;
        return pvProfileOf(k->configBlock());
    },
    .stored = [](Journey &) -> JourneyValue {
        QSet<QString> listed;
        for (const KeyboardMappingInfo &p : KeyboardProfileStore::pavlin().loadConfigs())
            listed.insert(pvProfileName(p));
        const bool home = listed.contains(QStringLiteral("Home")), game = listed.contains(QStringLiteral("Game"));
        if (home == game)
            return std::nullopt;
        return home ? QStringLiteral("Game") : QStringLiteral("Home");
    },
};

JourneyStart pvProfileStart()
{
    return [](Journey &j) {
        KeyboardProfileStore::pavlin().saveConfigs({pvNamedProfile(QStringLiteral("Game"))});
        ASSERT_NE(j.plug(QStringLiteral("pavlin-keyboard")), nullptr);
        pvJourneyKeyboard(j)->setConfigBlock(pvNamedProfile(QStringLiteral("Home")).toBytes());
        ASSERT_TRUE(j.openCard(DeviceType::PavlinKeyBoard, Journey::CardButton::Configure));
        j.idle();
        ASSERT_NE(j.pageAs<PavlinConfigVC>(), nullptr);
    };
}

// The keyboard's profile removed (filed into the list, the blank profile
// written): no overlay covers the page meanwhile.
void pvRemoveHome(Journey &j)
{
    auto *p = j.pageAs<PavlinConfigVC>();
    ASSERT_NE(p, nullptr);
    p->handleCurrentMenu(2);
}

void pvApplyGame(Journey &j)
{
    auto *p = j.pageAs<PavlinConfigVC>();
    ASSERT_NE(p, nullptr);
    for (int row = 0; row < p->listRows.size(); ++row)
        if (pvProfileName(p->listRows.at(row)) == QStringLiteral("Game"))
            return p->handleListMenu(0, row);
    ADD_FAILURE() << "no stored profile Game listed";
}

void pvCreateFresh(Journey &j)
{
    auto *p = j.pageAs<PavlinConfigVC>();
    ASSERT_NE(p, nullptr);
    p->createProfile(pvCreatedName());
}

// A profile applied or created: the whole block written (1532 bytes in
// 54-byte chunks) under the page's cover, which goes when the write ends.
OutlivingJourney pvProfileJourney(const QString &name, const QString &changed, std::function<void(Journey &)> change)
{
    return {
        .name = name,
        .kind = DeviceType::PavlinKeyBoard,
        .first = {.view = pvJourneyProfile,
                  .start = QStringLiteral("Home"),
                  .changed = changed,
                  .change = std::move(change),
                  .writeKind = 0x01,
                  .requestsPerWrite = 29},
        .reopen = [](Journey &j) { j.idle(); },
        .leave = [](Journey &j) { ASSERT_TRUE(j.backHome()); },
    };
}

// Every page of the keyboard's own profile (per-key lighting on) shown,
// relabelled, its tabs, reopened: nothing is written.
TEST(PavlinJourneys, ShowingThePagesWritesNothing)
{
    const auto tab = [](FunctionType t) {
        return [t](Journey &j) {
            auto *f = pvJourneyPage(j);
            ASSERT_NE(f, nullptr);
            j.click(f->topView->button(t));
            j.idle();
        };
    };
    expectJourneys(pvJourneyStartOn(FunctionType::light, true, false), quietPageRows({
        {.name = QStringLiteral("profiles"),
         .open = [](Journey &j) {
             ASSERT_TRUE(j.openCard(DeviceType::PavlinKeyBoard, Journey::CardButton::Configure));
             j.idle();
         }},
        {.name = QStringLiteral("the keyboard's profile"),
         .open = [](Journey &j) { ASSERT_TRUE(pvJourneyOpenTab(j, FunctionType::key)); },
         .tabs = {{QStringLiteral("keys"), tab(FunctionType::key)},
                  {QStringLiteral("macros"), tab(FunctionType::macro)},
                  {QStringLiteral("volume"), tab(FunctionType::volume)},
                  {QStringLiteral("lights"), tab(FunctionType::light)}}},
    }));
}

} // namespace

// The keyboard's profile removed while the keyboard answers late: the
// blank block's write is the keyboard's (PavlinProfileWrites on the hub)
// and runs to its end whatever the user does meanwhile.
TEST(PavlinJourneys, ProfileOutlivesThePage)
{
    const OutlivingJourney remove{
        .name = QStringLiteral("profile"),
        .kind = DeviceType::PavlinKeyBoard,
        .first = {.view = pvJourneyProfile,
                  .start = QStringLiteral("Home"),
                  .changed = QStringLiteral("(blank)"),
                  .change = pvRemoveHome,
                  .writeKind = 0x01,
                  // 1532 bytes in 54-byte chunks.
                  .requestsPerWrite = 29},
        .reopen = [](Journey &j) { j.idle(); },
        // The profile page leads back to the home page.
        .leave = [](Journey &j) { ASSERT_TRUE(j.backHome()); },
    };
    expectJourneys(pvProfileStart(), outlivingRows(remove));
}

// A stored profile applied, and a profile created, while the keyboard
// answers late, refuses, never answers, is unplugged or the language is
// switched: the page covers itself while the block is written, the write
// runs to its end (the keyboard's answer, its refusal, the time-out or the
// unplug) and the cover goes then; the page, the keyboard and the store
// agree.
TEST(PavlinJourneys, ProfileApplyAndCreate)
{
    for (const OutlivingJourney &o : {pvProfileJourney(QStringLiteral("apply"), QStringLiteral("Game"), pvApplyGame),
                                      pvProfileJourney(QStringLiteral("create"), pvCreatedName(), pvCreateFresh)}) {
        SCOPED_TRACE(o.name.toStdString());
        QList<JourneyRow> rows = answeredRows(o);
        rows += outlivingRows(o);
        expectJourneys(pvProfileStart(), rows);
    }
}

// The keyboard's profile read again on coming back from its function page,
// refused: the page shows "Home" as it read it before, but no longer knows
// what the keyboard holds. Each control that would write over it reads
// again first and writes only once that read succeeded: refused again,
// nothing is written, nothing filed, the read's failure told once.
TEST(PavlinJourneys, NothingWrittenOverAnUnreadProfile)
{
    const auto profiles = [](Journey &j) -> PavlinConfigVC * { return j.pageAs<PavlinConfigVC>(); };
    const UnreadPage page{
        .view = pvJourneyProfile,
        .start = QStringLiteral("Home"),
        .readKind = 0x02,
        .reopen = [profiles](Journey &j) {
            PavlinConfigVC *p = profiles(j);
            ASSERT_NE(p, nullptr);
            p->handleCurrentTableClick(true, 0, {}, 0);
            j.idle();
            ASSERT_NE(pvJourneyPage(j), nullptr);
            j.back();
        },
        .readAgain = [profiles](Journey &j) {
            PavlinConfigVC *p = profiles(j);
            ASSERT_NE(p, nullptr);
            KTitleButton *readAgain = p->unreadNotice()->readAgainButton();
            ASSERT_TRUE(readAgain->isVisible()) << "no \"Read again\" by the unread profile";
            // Drawn inside the window, by the profile's row, not over it.
            QWidget *window = p->window();
            const QRect at(readAgain->mapTo(window, QPoint(0, 0)), readAgain->size());
            const QRect row(p->currentTbView->mapTo(window, QPoint(0, 0)), p->currentTbView->size());
            EXPECT_TRUE(window->rect().contains(at));
            EXPECT_FALSE(at.intersects(row));
            readAgain->hide();
            const QImage without = window->grab(at).toImage();
            readAgain->show();
            EXPECT_NE(window->grab(at).toImage(), without) << "\"Read again\" is not drawn";
            j.pressOn(QStringLiteral("readAgainButton"), Qt::Key_Space);
        },
    };
    const auto menu = [profiles](int index) {
        return [profiles, index](Journey &j) {
            PavlinConfigVC *p = profiles(j);
            ASSERT_NE(p, nullptr);
            p->handleCurrentMenu(index);
        };
    };
    expectJourneys(pvProfileStart(), unreadPageRows(page, {
        {QStringLiteral("Game applied"), pvApplyGame, QStringLiteral("Game")},
        {QStringLiteral("a profile created"), pvCreateFresh, pvCreatedName()},
        {QStringLiteral("the keyboard's profile removed"), menu(2), QStringLiteral("(blank)")},
    }));
}

// A profile write the keyboard refuses: the refusal is told, once, and the
// page shows what the keyboard holds ("Home"), read back; with the read-back
// refused too, the rows from before the write (the read's failure is not
// told over the refusal).
TEST(PavlinJourneys, ARefusedProfileWriteShowsWhatTheKeyboardHolds)
{
    expectJourneys(pvProfileStart(), refusedWriteRows(pvJourneyProfile, {
        {QStringLiteral("Game applied"), pvApplyGame, {}},
        {QStringLiteral("a profile created"), pvCreateFresh, {}},
        {QStringLiteral("the keyboard's profile removed"), pvRemoveHome, {}},
    }, 0x01, 0x02, QStringLiteral("Home")));
}

// A profile created: its block, then the custom light area's erase and its
// cleared theme. The theme refused after the erase (its first chunk, or a
// later one): the area the keyboard held is written back and the refusal
// is told once.
TEST(PavlinJourneys, ACreatedProfilesLightAreaCutShortIsPutBack)
{
    using Fault = EmulatedDevice::RequestFault;
    const auto area = [](EmulatedPavlinFlashKeyboard &k) {
        LEDCustomTheme theme;
        theme.brightness = 200;
        theme.colorFlag = 1;
        theme.type = 1;
        theme.color = QByteArray(3 * LEDCustomTheme::colourKeyCount(KeyBoardType::shared().type), '\x22');
        theme.isDone = 1;
        k.setColourBlock(theme.toBytes(KeyBoardType::shared().type));
    };
    const JourneyStart start = [area](Journey &j) {
        pvProfileStart()(j);
        area(*pvJourneyKeyboard(j));
    };
    const JourneyView lightArea{
        .name = QStringLiteral("the keyboard's light area"),
        .device = [](Journey &j) -> JourneyValue {
            EmulatedPavlinFlashKeyboard *k = pvJourneyKeyboard(j);
            if (!k || !k->isPlugged())
                return std::nullopt;
            const QByteArray c = k->colourBlock();
            if (c.size() < 12)
                return std::nullopt;
            return QString::fromLatin1(c.mid(9, 3).toHex());
        },
    };
    QList<JourneyRow> rows;
    for (const int refused : {1, 3})
        rows.append({QStringLiteral("a profile created, chunk %1 of its cleared light area refused").arg(refused),
                     {lightArea}, {
            {.what = "a profile created, a chunk of its light area refused",
             .act = [refused](Journey &j) {
                 if (refused > 1) {
                     j.fail(0x0E, refused - 1, Fault::Late, 0);
                     j.thenFail(0x0E, 1, Fault::Refuse);
                 } else {
                     j.fail(0x0E, 1, Fault::Refuse);
                 }
                 pvCreateFresh(j);
             },
             .outcome = JourneyOutcome::ToldFailure, .holds = QStringLiteral("222222"), .toldOnce = true,
             .faultsMet = {0x0E}},
        }});
    expectJourneys(start, rows);
}

// The keyboard's key C runs the macro "Old" from its first sector; the
// computer keeps "Free" and "Next" only. The macro tab's read of the bound
// macros refused: the page does not know what the keyboard's keys run.
// "Free" bound to B reads them first; refused again, nothing is written
// and the read's failure is told once; answered, Free is bound to B in a
// free sector and C keeps Old.
TEST(PavlinJourneys, NoMacroWrittenOverUnreadMacros)
{
    using Fault = EmulatedDevice::RequestFault;
    constexpr quint32 pvMacroRead = 0x07;
    const auto keyIn = [](KeyConfig key, const QString &own) {
        return JourneyView{.name = QStringLiteral("what %1 runs").arg(own),
                           .device = [key, own](Journey &j) { return pvJourneyMacroOn(j, key, own); }};
    };
    const JourneyView written{
        .name = QStringLiteral("requests that change the keyboard"),
        .device = [](Journey &j) -> JourneyValue {
            EmulatedPavlinFlashKeyboard *k = pvJourneyKeyboard(j);
            return k ? JourneyValue(QString::number(k->stateChangingRequests())) : std::nullopt;
        },
    };
    const JourneyStart start = [](Journey &j) {
        pvMacroStart()(j);
        // From the profile page: C bound to Old, the profile read again.
        ASSERT_TRUE(j.backHome());
        EmulatedPavlinFlashKeyboard *k = pvJourneyKeyboard(j);
        KeyboardMappingInfo held = *KeyboardMappingInfo::fromBytes(pvJourneyHomeBlock());
        const qsizetype c = (pvJourneyKeyEntry(KeyConfig::k_C) - 40) / 12;
        held.keyboardMappings[std::size_t(c)].mapping = 0;
        held.keyboardMappings[std::size_t(c)].mappingType = 4;
        k->setConfigBlock(held.toBytes());
        k->setFlash(0, PavlinMacroManager::encodeMacroRecord(unboundJourneyMacro(QStringLiteral("Old")), MacroLoopSettings{},
                                                              quint8(c)));
        k->clearRecorded();
    };
    const QList<JourneyView> views{keyIn(KeyConfig::k_C, QStringLiteral("C")), keyIn(KeyConfig::k_B, QStringLiteral("B")),
                                   written};
    expectJourneys(start, {
        {"the bound macros unread, then Free bound to B", views, {
            {.what = "the macro tab opened, the bound macros' read refused",
             .act = [](Journey &j) {
                 j.fail(pvMacroRead, 1, Fault::Refuse);
                 ASSERT_TRUE(pvJourneyOpenTab(j, FunctionType::macro));
             },
             .outcome = JourneyOutcome::ToldFailure,
             .holdsEach = {QStringLiteral("Old"), QStringLiteral("B"), QStringLiteral("0")},
             .faultsMet = {pvMacroRead}},
            {.what = "Free bound to B, the read before it refused too",
             .act = [](Journey &j) {
                 j.fail(pvMacroRead, 1, Fault::Refuse);
                 macroJourneyAction<PavlinFunctionVC>(j, QStringLiteral("Free"));
             },
             .outcome = JourneyOutcome::ToldFailure,
             .holdsEach = {QStringLiteral("Old"), QStringLiteral("B"), QStringLiteral("0")},
             .toldOnce = true, .faultsMet = {pvMacroRead}},
            {.what = "Free bound to B again, the keyboard answering",
             .act = [](Journey &j) { macroJourneyAction<PavlinFunctionVC>(j, QStringLiteral("Free")); },
             .holdsEach = {QStringLiteral("Old"), QStringLiteral("Free"), std::nullopt}},
        }},
    });
}
