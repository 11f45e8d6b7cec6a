// The SNorrow keyboard as a user works it, through the running shell: its
// key map (the rows: support/KeyMapJourneys.h), the light effect, the
// single effect's brightness and colour, a key's own colour, macros bound
// to a key and taken off and deleted.

#include "support/KeyMapJourneys.h"
#include "support/KeyboardLightJourneys.h"
#include "models/snorrow/tests/SNorrowMacroJourneys.h"

#include "models/snorrow/SNorrowKBCombineLightView.h"
#include "models/snorrow/SNorrowKBConfigVC.h"
#include "models/snorrow/SNorrowKBLightKBDownView.h"
#include "models/snorrow/SNorrowKBLightView.h"
#include "models/snorrow/SNorrowKBSingleLightView.h"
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
#include "kit/FunctionBtnView.h"
#include "kit/KImageButtons.h"
#include "kit/KSelectButtons.h"
#include "kit/KSliders.h"
#include "kit/LightRows.h"
#include "macro/MacroDataManager.h"
#include "kit/KeyPictureButtons.h"
#include "kit/SelectTableView.h"

#include <QTest>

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

constexpr quint32 snLightWrite = 0xA6; // an effect's record, the current effect

// The light tab's `editor` when it is the one on show.
template <class View> View *snJourneyEditor(Journey &j, View *(SNorrowKBLightView::*editor)() const)
{
    SNorrowKBFunctionVC *f = snJourneyPage(j);
    if (!f || !f->lightView || !f->lightView->isVisible())
        return nullptr;
    View *v = (f->lightView->*editor)();
    return v && v->isVisible() ? v : nullptr;
}

SNorrowKBCombineLightView *snJourneyEffects(Journey &j) { return snJourneyEditor(j, &SNorrowKBLightView::lightView); }

KeyboardLightEffectView *snJourneyEffectView(Journey &j) { return snJourneyEffects(j); }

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
TEST(SNorrowJourneys, SingleEffectBrightnessAndColour)
{
    expectJourneys(snJourneyStartOn(FunctionType::light), lightJourneyRows(singleEffectJourney(
        snLightJourney(singleEffectJourneyView(snJourneyEffectView, snJourneyBlock)), snJourneyEffectView)));
}

// --- Per-key colours ------------------------------------------------------
// The keyboard's profile has per-key lighting on; its colour block (flag 1)
// holds every LED dark. A change is the key at LED 20 chosen on the grid,
// then a swatch pressed; the write goes out as key reports off, per-key
// lighting on, the block's erase (0x0D), the block in five 0x0E chunks, key
// reports on. The rows refuse or silence the erase, so a keyboard that
// refuses keeps its block.

constexpr int snKeyLed = 20;
constexpr qsizetype snColourAt = 9; // the LED colours in the colour block
constexpr quint32 snColourErase = 0x0D;

SNorrowKBSingleLightView *snJourneyKeyColours(Journey &j)
{
    return snJourneyEditor(j, &SNorrowKBLightView::singlelightView);
}

std::optional<KeyConfig> snJourneyLitKey(const SNorrowKBSingleLightView *v)
{
    for (KeyConfig k : v->keyGrid()->keys())
        if (keyLayoutInfo(KeyLayoutTable::Default, k).position == snKeyLed)
            return k;
    return std::nullopt;
}

const JourneyView snJourneyKeyColour{
    .name = QStringLiteral("the key's colour"),
    .page = [](Journey &j) -> JourneyValue {
        SNorrowKBSingleLightView *v = snJourneyKeyColours(j);
        // A page that does not know the keyboard's block shows no colour.
        if (!v || v->blockUnknown())
            return std::nullopt;
        const auto key = snJourneyLitKey(v);
        if (!key)
            return QStringLiteral("(no key at LED %1)").arg(snKeyLed);
        return v->keyGrid()->keyColorText(*key);
    },
    .device = [](Journey &j) -> JourneyValue {
        EmulatedSNorrowKeyboard *k = snJourneyKeyboard(j);
        if (!k || !k->isPlugged())
            return std::nullopt;
        const QByteArray c = k->colourBlock().mid(snColourAt + 3 * snKeyLed, 3);
        if (c.size() < 3)
            return std::nullopt;
        return QColor(quint8(c[0]), quint8(c[1]), quint8(c[2])).name();
    },
};

// The key chosen (when it is not yet), then swatch `index` pressed.
void snJourneyPaintKey(Journey &j, int index)
{
    SNorrowKBSingleLightView *v = snJourneyKeyColours(j);
    ASSERT_NE(v, nullptr);
    const auto key = snJourneyLitKey(v);
    ASSERT_TRUE(key.has_value());
    if (!v->keyGrid()->chosenKeys().contains(*key)) {
        QTest::mouseClick(v->keyGrid(), Qt::LeftButton, {}, v->keyGrid()->keyRect(*key).center().toPoint());
        j.idle();
    }
    j.click(static_cast<QWidget *>(v->swatches().at(index)));
}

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
        LEDCustomTheme theme;
        theme.brightness = 200;
        theme.colorFlag = 1;
        theme.type = 1;
        theme.color = QByteArray(3 * 72, '\0');
        theme.isDone = 1;
        snJourneyKeyboard(j)->setColourBlock(theme.toBytes(PavlinType::K_NorrowKB));
        ASSERT_TRUE(snJourneyOpenTab(j, FunctionType::light));
        ASSERT_NE(snJourneyKeyColours(j), nullptr) << "the per-key editor is not shown";
    };
}

LightJourney snKeyColourJourney()
{
    const auto showTab = [](FunctionType tab) {
        return [tab](Journey &j) {
            SNorrowKBFunctionVC *f = snJourneyPage(j);
            ASSERT_NE(f, nullptr);
            j.click(f->topView->button(tab));
        };
    };
    const LightJourney l{
        .openLights = [](Journey &j) { return snJourneyOpenTab(j, FunctionType::light); },
        .showOtherTab = showTab(FunctionType::key),
        .showLightTab = showTab(FunctionType::light),
        .first = [](Journey &j) { snJourneyPaintKey(j, 2); },
        .firstHolds = QColor(KeyboardLightParts::swatchColours().at(2)).name(),
        .second = [](Journey &j) { snJourneyPaintKey(j, 0); },
        .secondHolds = QColor(KeyboardLightParts::swatchColours().at(0)).name(),
        .held = QStringLiteral("#000000"),
        .lightWrite = snColourErase,
        .writesPerChange = 1,
        .expectLightTabIn =
            [](Journey &j, bool chinese) {
                SNorrowKBFunctionVC *f = snJourneyPage(j);
                ASSERT_NE(f, nullptr);
                EXPECT_EQ(f->topView->selected(), FunctionType::light);
                SNorrowKBSingleLightView *v = snJourneyKeyColours(j);
                ASSERT_NE(v, nullptr);
                EXPECT_EQ(v->effectRow()->leftLb->text() == QStringLiteral("效果"), chinese);
            },
        .view = snJourneyKeyColour,
    };
    return l;
}

TEST(SNorrowJourneys, KeyColours)
{
    expectJourneys(snKeyColourStart(), lightJourneyRows(snKeyColourJourney()));
}

// A write the keyboard fails part way: it took the erase, so its block is
// erased (0xFF) but for the chunks it took before. The key at LED 20 lies
// in the block's second chunk (bytes 54-107).

constexpr quint32 snColourChunk = 0x0E;
constexpr quint32 snColourRead = 0x0F;

// The colour block's chunk at `offset` meets `fault`; the erase and the
// chunks before it are taken.
void snFailColourChunkAt(Journey &j, quint32 offset, EmulatedDevice::RequestFault fault)
{
    EmulatedSNorrowKeyboard *k = snJourneyKeyboard(j);
    auto armed = std::make_shared<bool>(true);
    k->onOutput = [k, offset, fault, armed](const QByteArray &report) {
        const auto p = k->packetOf(report);
        if (*armed && p && p->cmd == snColourChunk && p->offset == offset) {
            *armed = false;
            k->failRequests(snColourChunk, 1, fault);
        }
    };
}

QList<JourneyRow> snPartlyWrittenRows()
{
    using Fault = EmulatedDevice::RequestFault;
    const QList<JourneyView> views{snJourneyKeyColour};
    const QString erased = QStringLiteral("#ffffff");
    const QString red = QColor(KeyboardLightParts::swatchColours().at(0)).name();
    const QString blue = QColor(KeyboardLightParts::swatchColours().at(2)).name();
    const auto paintBlueFailingAt = [](quint32 offset, Fault fault) {
        return [offset, fault](Journey &j) {
            snFailColourChunkAt(j, offset, fault);
            snJourneyPaintKey(j, 2);
        };
    };
    const JourneyStep paintedRed{.what = "the key painted red, taken",
                                 .act = [](Journey &j) { snJourneyPaintKey(j, 0); },
                                 .holds = red};
    QList<JourneyRow> rows;
    // The second chunk refused leaves the block's settings and first LEDs
    // written; the first refused leaves it all erased, no theme in it.
    for (const auto &[chunk, offset] : {std::pair{"second", 54u}, std::pair{"first", 0u}})
        rows.append({QStringLiteral("the erase taken, the %1 chunk refused").arg(QLatin1String(chunk)),
                     views,
                     {
                         {.what = QStringLiteral("the key painted blue, the block's %1 chunk refused").arg(QLatin1String(chunk)),
                          .act = paintBlueFailingAt(offset, Fault::Refuse),
                          .outcome = JourneyOutcome::ToldFailure,
                          .holds = erased},
                         paintedRed,
                     }});
    return rows + QList<JourneyRow>{
        {"a chunk refused, then the read-back refused",
         views,
         {
             {.what = "the key painted blue, a chunk and the block's read refused",
              .act =
                  [paintBlueFailingAt](Journey &j) {
                      j.fail(snColourRead, 1, Fault::Refuse);
                      paintBlueFailingAt(54, Fault::Refuse)(j);
                  },
              .outcome = JourneyOutcome::ToldFailure,
              .holds = erased},
             paintedRed,
         }},
        {"the light tab left while the erase is answered",
         views,
         {
             {.what = "the key painted blue, the key tab shown before the erase's answer",
              .act =
                  [](Journey &j) {
                      j.fail(snColourErase, 1, Fault::Late, 300);
                      snJourneyPaintKey(j, 2);
                      j.scheduler().advance(100);
                      SNorrowKBFunctionVC *f = snJourneyPage(j);
                      ASSERT_NE(f, nullptr);
                      j.click(f->topView->button(FunctionType::key));
                  },
              .holds = blue},
             {.what = "the light tab again",
              .act =
                  [](Journey &j) {
                      SNorrowKBFunctionVC *f = snJourneyPage(j);
                      ASSERT_NE(f, nullptr);
                      j.click(f->topView->button(FunctionType::light));
                  },
              .holds = blue},
         }},
        {"unplugged after the erase",
         views,
         {
             {.what = "the key painted blue, the keyboard leaves at the second chunk",
              .act = paintBlueFailingAt(54, Fault::Unplug),
              .outcome = JourneyOutcome::Settled},
             {.what = "plugged again, the lights reopened",
              .act =
                  [](Journey &j) {
                      j.device()->clearFaults();
                      j.replug();
                      j.idle();
                      ASSERT_TRUE(snJourneyOpenTab(j, FunctionType::light));
                  },
              .holds = erased},
         }},
    };
}

TEST(SNorrowJourneys, KeyColoursWrittenPartWay) { expectJourneys(snKeyColourStart(), snPartlyWrittenRows()); }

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
                                       snJourneyKeyB, 0xA3));
}

} // namespace
