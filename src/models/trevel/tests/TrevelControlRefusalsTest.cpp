// The Trevel function page's controls refused by the keyboard (the table
// body: KeyboardControlRefusals.h): the page shows what the keyboard holds
// and says the change failed.

#include "models/snorrow/tests/KeyboardControlRefusals.h"

#include "models/trevel/KeyBoardTrevelConfigManager.h"
#include "models/trevel/KeyBoardTrevelConfigVC.h"
#include "models/trevel/KeyBoardTrevelFunctionVC.h"
#include "models/trevel/STrevelKbLightView.h"
#include "models/trevel/STrevelLightPanels.h"
#include "models/trevel/STrevelLightSliders.h"
#include "models/trevel/emulator/EmulatedTrevelKeyboard.h"

#include "models/trevel/STrevelKbLeftView.h"
#include "models/snorrow/SNorrowKBMacroManager.h"
#include "support/KeyMapJourneys.h"

#include "device/GlobalTool.h"
#include "keyboard/KeyLayouts.h"
#include "keyboard/views/KeyPanelRules.h"
#include "keyboard/views/STrevelKbDownView.h"
#include "kit/KeyPictureButtons.h"
#include "kit/SelectTableView.h"
#include "macro/MacroDataManager.h"
#include "kit/ConfigTableView.h"
#include "kit/FunctionBtnView.h"

#include <QLineEdit>
#include <QTest>

namespace {

// Gives null when the current page is not the function page or its light view is hidden. The views
// below then report no value, and the change steps stop at their assertion, so neither reads a
// panel the user could not see.
STrevelKbLightView *trRefusalLights(Journey &j)
{
    auto *f = j.pageAs<KeyBoardTrevelFunctionVC>();
    return f && f->lightView && f->lightView->isVisible() ? f->lightView : nullptr;
}

using TrevelRefusalRowOf = STrevelSliderWithNumber *(*)(STrevelLightRightPanel *);

// A number of the right-hand card as its field shows it and as the
// keyboard's light block holds it at `at`.
JourneyView trRefusalNumberView(const QString &name, TrevelRefusalRowOf row, qsizetype at)
{
    // The row is passed as a function that finds it in the panel, not as a widget pointer, so page
    // looks it up again at each call and holds nothing that dies with a page. Both lambdas capture
    // by value because they are called after this function has returned.
    return {
        .name = name,
        .page = [row](Journey &j) -> JourneyValue {
            STrevelKbLightView *v = trRefusalLights(j);
            if (!v)
                return std::nullopt;
            // The field's text is taken as it stands, so it has to match the decimal text made
            // from the device byte below: a byte of 0x64 and a field reading "100" agree.
            return row(v->rightPanel())->numberField->text();
        },
        .device = [at](Journey &j) -> JourneyValue {
            auto *k = j.deviceAs<EmulatedTrevelKeyboard>();
            // The block must be longer than `at` before at() may read it: offset 1486 needs at
            // least 1487 bytes. A missing, unplugged or too short block counts as no value, not as
            // zero.
            if (!k || !k->isPlugged() || k->configBlock().size() <= at)
                return std::nullopt;
            // The cast to quint8 matters because a QByteArray element is a char, which may be
            // signed: a byte of 0xC8 would otherwise print as -56 and not 200.
            return QString::number(quint8(k->configBlock().at(at)));
        },
    };
}

TEST(KeyboardControlRefusals, TrevelLightTab)
{
    // The order counts here: the keyboard is plugged before deviceAs can find it, and its block is
    // set before the card is opened, so the pages start from these values. An ASSERT that fails
    // inside the lambda returns from the lambda.
    const JourneyStart start = [](Journey &j) {
        // The profile store is a shared object that outlives a journey, so it is emptied first and
        // no profile saved earlier appears beside the keyboard's own.
        KeyBoardTrevelConfigManager::shared().saveConfigs({});
        j.shell().showHiddenDevices();
        ASSERT_NE(j.plug(QStringLiteral("trevel-keyboard")), nullptr);
        KeyboardTrevelMappingInfo held;
        held.flag = KeyboardTrevelMappingInfo::storedFlag;
        held.profileName = GlobalTool::utf16BigEndianBytes(QStringLiteral("Home"), KeyboardTrevelMappingInfo::nameSize);
        held.theme = 1;
        held.color = {255, 255, 255};
        // Brightness and speed both start at a known 100, so a number that moved and was not put
        // back shows up in the field as well as in the byte.
        held.brightness = 100;
        held.speed = 100;
        held.ledCustomEnable = 0;
        j.deviceAs<EmulatedTrevelKeyboard>()->setConfigBlock(held.toBytes());
        ASSERT_TRUE(j.openCard(DeviceType::S_TrevelKeyboard, Journey::CardButton::Configure));
        j.idle();
        auto *profiles = j.pageAs<KeyBoardTrevelConfigVC>();
        ASSERT_NE(profiles, nullptr);
        // Row 0 of the current list is the profile the keyboard itself holds. Opening that one,
        // and not a stored profile, is what makes a change on the light tab go out to the
        // keyboard.
        profiles->currentTbView->leftCell(0)->clickHandle();
        j.idle();
        auto *f = j.pageAs<KeyBoardTrevelFunctionVC>();
        ASSERT_NE(f, nullptr);
        j.click(f->topView->button(FunctionType::light));
        j.idle();
        // The views and the change steps all go through trRefusalLights, so the start is complete
        // only once that finds a visible light tab.
        ASSERT_NE(trRefusalLights(j), nullptr);
    };
    constexpr quint32 lightWrite = 0x01; // the light block is a data write at 1482
    // Offsets count from the start of the configuration block: with the light block at 1482,
    // brightness is its byte 4 (1486) and speed its byte 5 (1487).
    constexpr qsizetype brightnessAt = 1486;
    constexpr qsizetype speedAt = 1487;
    // These lambdas capture nothing, which is what lets them convert to the plain function pointer
    // TrevelRefusalRowOf.
    const TrevelRefusalRowOf brightness = [](STrevelLightRightPanel *p) { return p->brightnessSlider(); };
    const TrevelRefusalRowOf speed = [](STrevelLightRightPanel *p) { return p->speedSlider(); };
    // Builds the change step for a row. The light view is looked up when the step runs, not when
    // the table is built, because no page is open yet at that point.
    const auto slider = [](TrevelRefusalRowOf row) {
        return [row](Journey &j) {
            STrevelKbLightView *v = trRefusalLights(j);
            ASSERT_NE(v, nullptr);
            j.click(static_cast<QWidget *>(row(v->rightPanel())->slider));
        };
    };
    // The same step for the row's stepper. Slider and stepper feed one number, so both are checked
    // through the same view.
    const auto stepper = [](TrevelRefusalRowOf row) {
        return [row](Journey &j) {
            STrevelKbLightView *v = trRefusalLights(j);
            ASSERT_NE(v, nullptr);
            j.click(static_cast<QWidget *>(row(v->rightPanel())->stepper));
        };
    };
    const JourneyView brightnessView = trRefusalNumberView(QStringLiteral("brightness"), brightness, brightnessAt);
    const JourneyView speedView = trRefusalNumberView(QStringLiteral("speed"), speed, speedAt);
    // Two controls for each of two numbers give four rows. After a refused write, the view of the
    // row's number has to show the same value on the page and in the keyboard's block.
    expectJourneys(start, keyboardControlRefusalRows({
                              {.control = "the brightness slider", .write = lightWrite, .writes = 4,
                               .change = slider(brightness), .view = brightnessView},
                              {.control = "the brightness stepper", .write = lightWrite, .writes = 4,
                               .change = stepper(brightness), .view = brightnessView},
                              {.control = "the speed slider", .write = lightWrite, .writes = 4,
                               .change = slider(speed), .view = speedView},
                              {.control = "the speed stepper", .write = lightWrite, .writes = 4,
                               .change = stepper(speed), .view = speedView},
                          }));
}

// The keyboard holds the profile "Home" (each entry naming its key, as the
// keyboard's own block does); the macros "Free" and "Next" are stored,
// unbound; the function page open on `tab` (none: the profile page is
// shown, the profile "Game" stored beside the keyboard's).
JourneyStart trRefusalStart(std::optional<FunctionType> tab)
{
    // `tab` is captured by value because the start is run after trRefusalStart has returned.
    return [tab](Journey &j) {
        // With a tab the store is empty and the keyboard's profile stands alone. Without one,
        // "Game" is stored too, which gives the profile page a second profile to work on.
        KeyBoardTrevelConfigManager::shared().saveConfigs(
            tab ? QList<KeyboardTrevelMappingInfo>{}
                : QList<KeyboardTrevelMappingInfo>{KeyBoardTrevelConfigVC::newProfile(QStringLiteral("Game"))});
        // The key names and macro names are kept in a shared object, and a name left from an
        // earlier journey would show up on the key picture as if it belonged to this one.
        KeyClass::shared().keyValue.clear();
        KeyClass::shared().macroKeyValue.clear();
        // The Trevel pages keep their macros under this shared device type. Both macros start
        // unbound, so a binding seen later was made by the journey itself.
        MacroDataManager::shared().saveMacros(
            {unboundJourneyMacro(QStringLiteral("Free")), unboundJourneyMacro(QStringLiteral("Next"))},
            MacroDeviceType::SNorrowPavlinKb);
        j.shell().showHiddenDevices();
        ASSERT_NE(j.plug(QStringLiteral("trevel-keyboard")), nullptr);
        j.deviceAs<EmulatedTrevelKeyboard>()->setConfigBlock(
            KeyBoardTrevelConfigVC::newProfile(QStringLiteral("Home")).toBytes());
        ASSERT_TRUE(j.openCard(DeviceType::S_TrevelKeyboard, Journey::CardButton::Configure));
        j.idle();
        auto *profiles = j.pageAs<KeyBoardTrevelConfigVC>();
        ASSERT_NE(profiles, nullptr);
        // Returning here leaves the profile page in front, which is the starting point of the
        // profile page's own controls.
        if (!tab)
            return;
        profiles->currentTbView->leftCell(0)->clickHandle();
        j.idle();
        auto *f = j.pageAs<KeyBoardTrevelFunctionVC>();
        ASSERT_NE(f, nullptr);
        // `tab` holds a value from here on, since the empty case has returned above.
        j.click(f->topView->button(*tab));
        j.idle();
    };
}

// A clicked on the key picture, `category` (and `entry` of it) chosen,
// saved.
void trRefusalAssignA(Journey &j, qint64 category, const QString &entry)
{
    auto *f = j.pageAs<KeyBoardTrevelFunctionVC>();
    ASSERT_NE(f, nullptr);
    // The key is picked before the panel is used, because the panel assigns to the key picked
    // last.
    j.click(f->dwonView->buttonFor(KeyConfig::k_A));
    chooseOnKeyPanel(j, f->leftView, category, entry);
}

// What `key` does as the key picture says and as the keyboard's entry of it
// says (a macro by its record's name in the macro area).
JourneyView trRefusalKeyView(KeyConfig key, const QString &own)
{
    // `own` serves twice: it names the view in a failure message, and it is passed to keyEntryName
    // below as the key's own name.
    return {
        .name = QStringLiteral("what %1 does").arg(own),
        .page = [key](Journey &j) -> JourneyValue {
            auto *f = j.pageAs<KeyBoardTrevelFunctionVC>();
            if (!f || !f->dwonView->isVisible())
                return std::nullopt;
            // The lower line of the key's tooltip is what the picture says the key does, so it is
            // compared with the text worked out from the keyboard's bytes.
            return f->dwonView->tipFor(key).lower;
        },
        .device = [key, own](Journey &j) -> JourneyValue {
            auto *k = j.deviceAs<EmulatedTrevelKeyboard>();
            if (!k || !k->isPlugged())
                return std::nullopt;
            const QByteArray block = k->configBlock();
            // Only key B takes part in the macro rows. The result has two levels: an empty outer
            // one means the entry gave no answer and ends as no value, while an empty inner one
            // means that no macro is bound and falls through to the plain entry below.
            if (key == KeyConfig::k_B) {
                const auto mapping = macroOfKeyB(block, KeyLayoutTable::Default);
                if (!mapping)
                    return std::nullopt;
                if (*mapping) {
                    // The doubled dereference gives the macro's address in the macro area. One
                    // slot's worth of bytes is cut out there and decoded, and a slot that does not
                    // decode is reported by its address, so a binding to an empty slot is not
                    // taken for an unbound key.
                    const auto m = SNorrowKBMacroManager::decodeMacroRecord(
                        k->macroArea().mid(qsizetype(**mapping), EmulatedSNorrowKeyboard::macroSlotSize), **mapping);
                    return m ? m->name : QStringLiteral("(no macro in slot %1)").arg(**mapping);
                }
            }
            // Key entries start at byte 40 and take 12 bytes each, in matrix order. Key A has
            // matrix position 12, so its entry is at 40 + 12 * 12 = 184.
            return keyEntryName(block, 40 + 12 * qsizetype(keyLayoutInfo(KeyLayoutTable::Default, key).mapIndex), own);
        },
    };
}

constexpr quint32 trKeyWrite = 0x01;   // a configuration block chunk: the key's entry
constexpr quint32 trBindWrite = 0xA3;  // a key's macro binding
constexpr quint32 trMacroErase = 0x05; // a macro slot's erase

TEST(KeyboardControlRefusals, TrevelKeyAndMacroTabs)
{
    // The two tabs run as separate sets with separate starts: the key rows change key A and are
    // judged by it, while the macro rows bind key B.
    expectJourneys(trRefusalStart(FunctionType::key),
                   keyboardControlRefusalRows(
                       keyTabControls(trRefusalAssignA, trKeyWrite, trRefusalKeyView(KeyConfig::k_A, QStringLiteral("A")))));
    expectJourneys(trRefusalStart(FunctionType::macro),
                   keyboardControlRefusalRows(macroTabControls<KeyBoardTrevelFunctionVC>(
                       trRefusalKeyView(KeyConfig::k_B, QStringLiteral("B")), trBindWrite, trBindWrite, trMacroErase, 0x06)));
}

std::optional<QByteArray> trRefusalBlock(Journey &j)
{
    // The profile page is judged by the whole block and not by one entry, as applying or renaming
    // a profile may change more of it than a single key.
    auto *k = j.deviceAs<EmulatedTrevelKeyboard>();
    if (!k || !k->isPlugged())
        return std::nullopt;
    return k->configBlock();
}

// Removing or deleting the keyboard's profile on this page tells the
// keyboard nothing: only applying and renaming write.
TEST(KeyboardControlRefusals, TrevelProfilePage)
{
    expectJourneys(trRefusalStart(std::nullopt),
                   keyboardControlRefusalRows(
                       profilePageControls<KeyBoardTrevelConfigVC>(trRefusalBlock, trKeyWrite, 0xA4, false)));
}

// A brightness step still waiting for the user's pause when the user goes
// Back is written then, not dropped: the keyboard holds it, and the light
// tab opened again shows it.
TEST(TrevelLightWrites, HeldBackBrightnessIsWrittenOnBack)
{
    // This case drives its own scheduler and journey and not the refusal table, because nothing is
    // refused here: the question is when the write goes out.
    VirtualScheduler scheduler;
    Journey j(scheduler);
    KeyBoardTrevelConfigManager::shared().saveConfigs({});
    j.shell().showHiddenDevices();
    ASSERT_NE(j.plug(QStringLiteral("trevel-keyboard")), nullptr);
    KeyboardTrevelMappingInfo held;
    held.flag = KeyboardTrevelMappingInfo::storedFlag;
    held.profileName = GlobalTool::utf16BigEndianBytes(QStringLiteral("Home"), KeyboardTrevelMappingInfo::nameSize);
    held.theme = 1;
    held.brightness = 100;
    held.speed = 100;
    // The pointer is kept for the whole test, as the keyboard stays plugged while its pages are
    // closed and opened again.
    auto *keyboard = j.deviceAs<EmulatedTrevelKeyboard>();
    keyboard->setConfigBlock(held.toBytes());
    // Used twice, before the change and after Back, so the second look at the number goes through
    // a newly opened page and not through widgets that still remember it.
    const auto openLights = [&j] {
        ASSERT_TRUE(j.openCard(DeviceType::S_TrevelKeyboard, Journey::CardButton::Configure));
        j.idle();
        auto *profiles = j.pageAs<KeyBoardTrevelConfigVC>();
        ASSERT_NE(profiles, nullptr);
        profiles->currentTbView->leftCell(0)->clickHandle();
        j.idle();
        auto *f = j.pageAs<KeyBoardTrevelFunctionVC>();
        ASSERT_NE(f, nullptr);
        j.click(f->topView->button(FunctionType::light));
        j.idle();
        ASSERT_NE(trRefusalLights(j), nullptr);
    };
    openLights();
    STrevelSliderWithNumber *row = trRefusalLights(j)->rightPanel()->brightnessSlider();
    // The slider stepped down from the keyboard, Back before the pause ends.
    row->slider->setFocus();
    // One key press moves the number without any further input that could count as the end of the
    // change, so the step is still held back when Back follows.
    QTest::keyClick(row->slider, Qt::Key_Home);
    // The text is copied out now because `row` belongs to the page that Back closes. It is not
    // used again after that.
    const QString shown = row->numberField->text();
    // If the key press had changed nothing, the comparisons below would find 100 on both sides and
    // pass without proving a write.
    ASSERT_NE(shown, QStringLiteral("100"));
    j.back();
    j.idle();
    // Read before the light tab is opened again, so the byte can only have come from the write
    // made on the way back.
    EXPECT_EQ(QString::number(quint8(keyboard->configBlock().at(1486))), shown);
    // Back leads to the profile page. It has to be closed as well, since openLights starts again
    // from the keyboard's card.
    if (auto *profiles = j.pageAs<KeyBoardTrevelConfigVC>())
        profiles->dismiss();
    j.idle();
    openLights();
    EXPECT_EQ(trRefusalLights(j)->rightPanel()->brightnessSlider()->numberField->text(), shown);
}

} // namespace
