// Every control of the Tamsk and SNorrow function pages refused by the keyboard
// (the table body: KeyboardControlRefusals.h): the page shows what the
// keyboard holds and says the change failed.

#include "models/snorrow/tests/AccessoryKeyJourneys.h"
#include "models/snorrow/tests/KeyboardControlRefusals.h"
#include "models/snorrow/tests/KeyColourJourneys.h"
#include "models/snorrow/tests/SNorrowJourneySteps.h"
#include "models/tamsk/tests/TamskJourneyPlug.h"

#include "models/snorrow/SNorrowKBCombineLightView.h"
#include "models/snorrow/SNorrowKBConfigVC.h"
#include "models/snorrow/SNorrowKBFunctionVC.h"
#include "models/snorrow/SNorrowKBLightView.h"
#include "models/snorrow/emulator/EmulatedSNorrowKeyboard.h"
#include "models/tamsk/STamskConfigVC.h"
#include "models/tamsk/emulator/EmulatedTamsk.h"

#include "emulator/DeviceEmulators.h"
#include "keyboard/KeyboardStores.h"
#include "kit/FunctionBtnView.h"
#include "kit/SelectTableView.h"
#include "keyboard/KeyLayouts.h"
#include "keyboard/views/KeyPanelRules.h"
#include "macro/MacroDataManager.h"
#include "models/snorrow/SNorrowKBDownView.h"
#include "models/snorrow/SNorrowKBLeftView.h"
#include "models/snorrow/SNorrowKBSettingVC.h"
#include "models/snorrow/SNorrowKBSuperKeyExtenseVC.h"
#include "device/ByteReader.h"
#include "device/ByteWriter.h"
#include "keyboard/views/AccessoryTile.h"
#include "keyboard/views/SuperKeyEditor.h"
#include "kit/KImgAndTitleButton.h"
#include "kit/SettingRowViews.h"
#include "support/KeyMapJourneys.h"

#include <QApplication>
#include <QWheelEvent>

namespace {

constexpr quint32 refusalLightWrite = 0xA6; // an effect's record, the current effect

// Null unless the function page is open and its effect controls are really visible.
KeyboardLightEffectView *refusalEffects(Journey &j)
{
    auto *f = j.pageAs<SNorrowKBFunctionVC>();
    if (!f || !f->lightView || !f->lightView->isVisible())
        return nullptr;
    KeyboardLightEffectView *v = f->lightView->lightView();
    return v && v->isVisible() ? v : nullptr;
}

// No value once the keyboard is unplugged, so a view built on this reports nothing instead of
// bytes from a keyboard that is gone.
std::optional<QByteArray> refusalBlock(Journey &j)
{
    auto *k = j.deviceAs<EmulatedSNorrowKeyboard>();
    if (!k || !k->isPlugged())
        return std::nullopt;
    return k->configBlock();
}

// This opener and the Tamsk one below share a signature, so a start can pick either by its `tamsk`
// flag and KeyColourJourney can hold it as `openTab`.
bool refusalOpenSNorrow(Journey &j, FunctionType tab)
{
    return keyboardJourneyOpenTab<SNorrowKBConfigVC>(j, DeviceType::S_NorrowKeyBoard, tab);
}
bool refusalOpenTamsk(Journey &j, FunctionType tab) { return keyboardJourneyOpenTab<STamskConfigVC>(j, DeviceType::S_TamskKB, tab); }

// The keyboard holds "Home", its lighting the single effect (3) in white
// at full brightness, or per-key lighting (its LEDs dark); the macros
// "Free" and "Next" are stored, unbound; the function page is open on
// `tab` (none: the home page is shown). A Tamsk is `tamskOn` (on its
// cable, or behind its adapter).
const QString refusalCable = QStringLiteral("tamsk-keyboard");
const QString refusalAdapter = QStringLiteral("tamsk-adapter");

// Only builds the start; the work happens when the returned function is run on a journey. That is
// why everything is captured by value, `tamskOn` included, which arrives as a reference.
JourneyStart refusalStart(bool tamsk, bool keyColours, std::optional<FunctionType> tab = FunctionType::light,
                          const QString &tamskOn = refusalCable)
{
    return [tamsk, keyColours, tab, tamskOn](Journey &j) {
        // The key, macro and profile stores are shared objects that outlive a journey, so what an
        // earlier row left in them is cleared or overwritten first.
        KeyClass::shared().keyValue.clear();
        KeyClass::shared().macroKeyValue.clear();
        MacroDataManager::shared().saveMacros(
            {unboundJourneyMacro(QStringLiteral("Free")), unboundJourneyMacro(QStringLiteral("Next"))},
            tamsk ? MacroDeviceType::STamskKb : MacroDeviceType::SNorrowPavlinKb);
        KeyboardMappingInfo held;
        if (tamsk) {
            KeyboardProfileStore::sTamsk().saveConfigs({});
            // A fatal failure inside a helper returns from the helper alone; the wrapper makes it
            // end this start as well.
            ASSERT_NO_FATAL_FAILURE(tamskJourneyPlug(j, tamskOn));
            held = STamskConfigVC::newTamskProfile(QStringLiteral("Home"));
            held.enable = 1;
        } else {
            KeyboardProfileStore::sNorrow().saveConfigs({});
            ASSERT_NE(j.plug(QStringLiteral("norrow-keyboard")), nullptr);
            held = SNorrowKBConfigVC::newProfile(QStringLiteral("Home"));
        }
        held.currentColorTheme = 3;
        held.led_custom_enable = keyColours ? 1 : 0;
        held.singleTheme.brightness = 255;
        held.singleTheme.color = SHColorStruct{255, 255, 255};
        // Needs the keyboard plugged above, and comes before the tab is opened, so that the page
        // finds this profile on the keyboard.
        j.deviceAs<EmulatedSNorrowKeyboard>()->setConfigBlock(held.toBytes());
        const KeyColourJourney kc{.openTab = tamsk ? refusalOpenTamsk : refusalOpenSNorrow,
                                  .layout = tamsk ? KeyLayoutTable::Compact : KeyLayoutTable::Default,
                                  .edition = tamsk ? PavlinType::K_TamskKB : PavlinType::K_NorrowKB};
        if (keyColours)
            holdDarkKeyColours(j, kc);
        // Without a tab the start stops at the home page. The settings, accessory and profile
        // starts rely on this: they change the keyboard or the stores further and then open their
        // page from the card.
        if (tab)
            ASSERT_TRUE(kc.openTab(j, *tab));
    };
}

// The per-key editor's controls: a key painted with a swatch (the block's
// erase refused).
QList<KeyboardControlRefusal> keyColourControls(const KeyColourJourney &kc)
{
    // An entry of the table joins the command to be refused, the user's act that sends it, and a
    // view that reads the same value from the page and from the keyboard.
    return {
        {.control = "a key's colour",
         .write = keyColourJourneyErase,
         .writes = 1,
         .change = [kc](Journey &j) { keyColourJourneyPaint(j, kc, 2); },
         .view = keyColourJourneyView(kc)},
    };
}

// A clicked on the key picture, `category` (and `entry` of it) chosen,
// saved.
void refusalAssignA(Journey &j, qint64 category, const QString &entry)
{
    // The function page must be open already, on the key tab; the click selects A and the choice
    // is then made and saved for it.
    auto *f = j.pageAs<SNorrowKBFunctionVC>();
    ASSERT_NE(f, nullptr);
    j.click(f->dwonView->buttonFor(KeyConfig::k_A));
    chooseAndSaveJourneyKey(j, category, entry);
}

// What A does as the key picture and the keyboard's entry of A say.
JourneyView refusalKeyA(KeyLayoutTable layout)
{
    // Both readers give text or no value, so the page's label and the keyboard's bytes can be
    // compared directly.
    return {
        .name = QStringLiteral("what A does"),
        .page = [](Journey &j) -> JourneyValue {
            auto *f = j.pageAs<SNorrowKBFunctionVC>();
            if (!f || !f->dwonView->isVisible())
                return std::nullopt;
            return f->dwonView->tipFor(KeyConfig::k_A).lower;
        },
        .device = [layout](Journey &j) -> JourneyValue {
            const auto block = refusalBlock(j);
            if (!block)
                return std::nullopt;
            // Entries of 12 bytes follow one another from byte 40, so a key with map index 10
            // would be at 40 + 120 = 160. The index comes from the layout, so the caller must pass
            // the one that belongs to the plugged keyboard.
            return keyEntryName(*block, 40 + 12 * qsizetype(keyLayoutInfo(layout, KeyConfig::k_A).mapIndex),
                                QStringLiteral("A"));
        },
    };
}

constexpr quint32 refusalKeyWrite = 0x01;   // a configuration block chunk (a key's entry, a profile)
constexpr quint32 refusalBindWrite = 0xA3;  // a key's macro binding
constexpr quint32 refusalMacroErase = 0x05; // a macro slot's erase
constexpr quint32 refusalRecordWrite = 0x06; // a piece of a macro record

QList<KeyboardControlRefusal> refusalMacroControls(KeyLayoutTable layout)
{
    // The same macro controls serve both keyboards; only the layout, which locates key B's entry,
    // differs.
    return macroTabControls<SNorrowKBFunctionVC>(macroJourneyKeyB(layout), refusalBindWrite, refusalBindWrite,
                                                 refusalMacroErase, refusalRecordWrite);
}

TEST(KeyboardControlRefusals, SNorrowKeyAndMacroTabs)
{
    // The start is made for the tab that the controls are on; controls of another tab would not
    // find their widgets.
    expectJourneys(refusalStart(false, false, FunctionType::key),
                   keyboardControlRefusalRows(keyTabControls(refusalAssignA, refusalKeyWrite, refusalKeyA(KeyLayoutTable::Default))));
    expectJourneys(refusalStart(false, false, FunctionType::macro),
                   keyboardControlRefusalRows(refusalMacroControls(KeyLayoutTable::Default)));
}

TEST(KeyboardControlRefusals, TamskKeyAndMacroTabs)
{
    // The Tamsk goes through the same rows twice, plugged by cable and behind its adapter, and the
    // trace names the one that failed.
    for (const QString &on : {refusalCable, refusalAdapter}) {
        SCOPED_TRACE(on.toStdString());
        expectJourneys(refusalStart(true, false, FunctionType::key, on),
                       keyboardControlRefusalRows(keyTabControls(refusalAssignA, refusalKeyWrite, refusalKeyA(KeyLayoutTable::Compact))));
        expectJourneys(refusalStart(true, false, FunctionType::macro, on),
                       keyboardControlRefusalRows(refusalMacroControls(KeyLayoutTable::Compact)));
    }
}

// --- The settings page -------------------------------------------------------

// The keyboard's profile holds power-off after 20 minutes, the lighting off
// after 10, volume step 1 (and the keyboard keeps what the setting commands
// change there); the settings page opened from the card.
JourneyStart refusalSettingsStart(bool tamsk)
{
    // Built with no tab, so the journey is still on the home page when the card's settings button
    // is pressed.
    const JourneyStart plain = refusalStart(tamsk, false, std::nullopt);
    return [plain, tamsk](Journey &j) {
        plain(j);
        auto *k = j.deviceAs<EmulatedSNorrowKeyboard>();
        // Checked again although the plain start has its own assertions: one that fails in there
        // leaves only that function, and this one would carry on with no keyboard.
        ASSERT_NE(k, nullptr);
        k->setSettingsInBlock(true);
        // The profile set by the plain start is copied, three bytes are changed and the whole is
        // put back, so the rest of it stays. This has to precede opening the page, which shows
        // these values.
        QByteArray block = k->configBlock();
        block[38] = char(20);
        block[39] = char(10);
        block[1481] = char(1);
        k->setConfigBlock(block);
        ASSERT_TRUE(j.openCard(tamsk ? DeviceType::S_TamskKB : DeviceType::S_NorrowKeyBoard, Journey::CardButton::Settings));
        j.idle();
        ASSERT_NE(j.pageAs<SNorrowKBSettingVC>(), nullptr);
    };
}

using SettingRowOf = SelectRowView *SNorrowKBSettingVC::*;

// A setting row's value as the page shows it and as the keyboard's byte
// `at` holds it.
JourneyView refusalSettingView(const QString &name, SettingRowOf row, qsizetype at, bool volume)
{
    return {
        .name = name,
        .page = [row](Journey &j) -> JourneyValue {
            auto *s = j.pageAs<SNorrowKBSettingVC>();
            if (!s)
                return std::nullopt;
            // The row is a pointer to a member, resolved on the page open at this moment, so the
            // view holds no widget that could be gone.
            return (s->*row)->valueButton->valueText();
        },
        .device = [at, volume](Journey &j) -> JourneyValue {
            const auto block = refusalBlock(j);
            // The byte at 1481 needs a block of at least 1482 bytes; a shorter one gives no value
            // instead of a read past its end.
            if (!block || block->size() <= at)
                return std::nullopt;
            // Read as unsigned: a byte of 0xFF becomes 255, where a signed char would give -1.
            const int v = quint8(block->at(at));
            // The raw number is turned into text because the page's side is text as well: a held
            // 20 is compared as minutesText(20).
            return volume ? SNorrowKBSettingVC::volumeText(v) : SNorrowKBSettingVC::minutesText(v);
        },
    };
}

// The row's option list opened, its `option` chosen.
std::function<void(Journey &)> refusalChooseSetting(SettingRowOf row, int option)
{
    // The list exists only after the value button is clicked, so it is fetched after the click and
    // checked for null. `option` counts from 0: 3 is the fourth row.
    return [row, option](Journey &j) {
        auto *s = j.pageAs<SNorrowKBSettingVC>();
        ASSERT_NE(s, nullptr);
        j.click(static_cast<QWidget *>((s->*row)->valueButton));
        SelectionOverlay *list = s->optionList();
        ASSERT_NE(list, nullptr);
        ASSERT_LT(option, list->rows().size());
        j.click(list->rows().at(option));
    };
}

QList<KeyboardControlRefusal> refusalSettingControls()
{
    // The byte a view watches must be the one its command changes: 0x22 goes with 1481, 0x20 with
    // 38 and 0x21 with 39. The chosen option should differ from the value held at the start, or a
    // refused change would look the same as an accepted one.
    return {
        {.control = "the volume step",
         .write = 0x22,
         .change = refusalChooseSetting(&SNorrowKBSettingVC::keyboardRow, 3),
         .view = refusalSettingView(QStringLiteral("volume"), &SNorrowKBSettingVC::keyboardRow, 1481, true)},
        {.control = "the power-off time",
         .write = 0x20,
         .change = refusalChooseSetting(&SNorrowKBSettingVC::autoShutdownRow, 4),
         .view = refusalSettingView(QStringLiteral("power-off"), &SNorrowKBSettingVC::autoShutdownRow, 38, false)},
        {.control = "the lighting-off time",
         .write = 0x21,
         .change = refusalChooseSetting(&SNorrowKBSettingVC::lightsRow, 0),
         .view = refusalSettingView(QStringLiteral("lighting-off"), &SNorrowKBSettingVC::lightsRow, 39, false)},
    };
}

TEST(KeyboardControlRefusals, SNorrowSettingsPage)
{
    expectJourneys(refusalSettingsStart(false), keyboardControlRefusalRows(refusalSettingControls()));
}

// (The settings page is the cable's alone: behind the adapter it does not open.)
TEST(KeyboardControlRefusals, TamskSettingsPage)
{
    expectJourneys(refusalSettingsStart(true), keyboardControlRefusalRows(refusalSettingControls()));
}

// --- The super-accessory page ------------------------------------------------

// The keyboard has the accessories 0x10 and 0x20 paired; the page opened
// from the card's first button.
JourneyStart refusalAccessoriesStart(bool tamsk, const QString &tamskOn = refusalCable)
{
    const JourneyStart plain = refusalStart(tamsk, false, std::nullopt, tamskOn);
    return [plain, tamsk](Journey &j) {
        plain(j);
        auto *k = j.deviceAs<EmulatedSNorrowKeyboard>();
        ASSERT_NE(k, nullptr);
        // Two records, so that after one accessory is chosen for unbinding the other still shows
        // whether the list was left whole.
        k->setQuorlBlock(accessoryJourneyRecord(0x10) + accessoryJourneyRecord(0x20));
        k->setAnswersIndexGroups(true);
        ASSERT_TRUE(j.openCard(tamsk ? DeviceType::S_TamskKB : DeviceType::S_NorrowKeyBoard, Journey::CardButton::Configure));
        j.idle();
        ASSERT_NE(j.pageAs<SNorrowKBSuperKeyExtenseVC>(), nullptr);
    };
}

// The paired accessories as the tiles show them and as the keyboard's block
// holds them, by identifier.
const JourneyView refusalAccessories{
    .name = QStringLiteral("paired accessories"),
    .page = [](Journey &j) -> JourneyValue {
        // Tiles with identifier 0 stand for no accessory and are left out. The rest are joined in
        // hexadecimal, so the start gives "10 20".
        auto *p = j.pageAs<SNorrowKBSuperKeyExtenseVC>();
        if (!p)
            return std::nullopt;
        QStringList ids;
        for (const KCustomSuperKeyTypeView *t : p->keyViews)
            if (t->uuid != 0)
                ids << QString::number(t->uuid, 16);
        return ids.join(u' ');
    },
    .device = [](Journey &j) -> JourneyValue {
        auto *k = j.deviceAs<EmulatedSNorrowKeyboard>();
        if (!k || !k->isPlugged())
            return std::nullopt;
        const QByteArray block = k->quorlBlock();
        QStringList ids;
        // Steps through whole 64-byte records; a shorter remainder at the end is not read.
        for (qsizetype at = 0; at + 64 <= block.size(); at += 64) {
            ByteReader r(QByteArrayView(block).sliced(at, 8));
            // The flag comes first in the record and the identifier after it, so these two reads
            // must stay in this order.
            const quint32 flag = r.u32();
            const quint32 uuid = r.u32();
            // A record counts only with the macro flag and a real identifier; 0, 0xFFFFFFFF and
            // 0xFFFFFF00 are passed over. The order kept is that of the block, so the tiles must
            // be in the same order for both texts to agree.
            if (flag == SNorrowKBMacroManager::macroFlag && uuid != 0 && uuid != 0xFFFFFFFF && uuid != 0xFFFFFF00)
                ids << QString::number(uuid, 16);
        }
        return ids.join(u' ');
    },
};

QList<KeyboardControlRefusal> refusalAccessoryControls()
{
    return {
        {.control = "an accessory unbound",
         .write = 0x15,
         .change =
             [](Journey &j) {
                 auto *p = j.pageAs<SNorrowKBSuperKeyExtenseVC>();
                 ASSERT_NE(p, nullptr);
                 // The manage button comes first, then the tile is selected and the unbind button
                 // pressed.
                 p->managerBtn->clickHandle();
                 // Guards the at(0) below, which must not be called on an empty list.
                 ASSERT_FALSE(p->keyViews.isEmpty());
                 p->keyViews.at(0)->toggleSelection();
                 p->unbindBtn->clickHandle();
                 // Gives the confirmation alert time to appear; the unbinding goes on only once it
                 // is confirmed.
                 j.idle(200);
                 confirmJourneyAlert(j);
             },
         .view = refusalAccessories},
    };
}

TEST(KeyboardControlRefusals, SNorrowAndTamskAccessoryPages)
{
    // The SNorrow keyboard has one way of being plugged here, so it runs once; the Tamsk runs on
    // its cable and behind its adapter.
    expectJourneys(refusalAccessoriesStart(false), keyboardControlRefusalRows(refusalAccessoryControls()));
    for (const QString &on : {refusalCable, refusalAdapter}) {
        SCOPED_TRACE(on.toStdString());
        expectJourneys(refusalAccessoriesStart(true, on), keyboardControlRefusalRows(refusalAccessoryControls()));
    }
}

// --- An accessory key on the key tab -----------------------------------------

constexpr quint32 refusalAccessoryUuid = 0x10;
constexpr quint32 refusalAccessoryKeyWrite = 0x12; // an entry of the accessory block

// The accessory 0x10 (one button, connected) is paired; the key tab open.
JourneyStart refusalAccessoryKeyStart(bool tamsk, const QString &tamskOn = refusalCable)
{
    const JourneyStart plain = refusalStart(tamsk, false, std::nullopt, tamskOn);
    return [plain, tamsk](Journey &j) {
        plain(j);
        auto *k = j.deviceAs<EmulatedSNorrowKeyboard>();
        ASSERT_NE(k, nullptr);
        // Set before the key tab is opened, so that the accessory is already paired when the page
        // builds its key picture.
        k->setQuorlBlock(accessoryJourneyRecord(refusalAccessoryUuid));
        k->setAnswersIndexGroups(true);
        // The two openers have the same type, so the choice between them is made first and the
        // chosen one is then called.
        ASSERT_TRUE((tamsk ? refusalOpenTamsk : refusalOpenSNorrow)(j, FunctionType::key));
    };
}

void refusalAssignAccessoryKey(Journey &j, const QString &entry)
{
    // Fixes the accessory, which leaves the journey and the entry as the parameters, the form
    // accessoryKeyControl is given.
    assignJourneyAccessoryKey(j, refusalAccessoryUuid, entry);
}

const JourneyView refusalAccessoryKey = accessoryJourneyKey(refusalAccessoryUuid);

TEST(KeyboardControlRefusals, SNorrowAndTamskAccessoryKeys)
{
    // Built once and used for all three runs: nothing in these rows depends on the layout or on
    // how the keyboard is plugged. The lambda gives the ordinary key A the entry B, beside the
    // accessory's own key.
    const QList<JourneyRow> rows = keyboardControlRefusalRows(
        {accessoryKeyControl(refusalAssignAccessoryKey, refusalAccessoryKeyWrite, refusalAccessoryKey,
                             [](Journey &j) { refusalAssignA(j, KeyType::alphanumericKeys, QStringLiteral("B")); })});
    expectJourneys(refusalAccessoryKeyStart(false), rows);
    for (const QString &on : {refusalCable, refusalAdapter}) {
        SCOPED_TRACE(on.toStdString());
        expectJourneys(refusalAccessoryKeyStart(true, on), rows);
    }
}

// In the smallest window and the usual one the paired accessory's card is
// brought whole into the key picture with the wheel, no key it leaves in
// view lies under a card, and a click at its button's centre reaches the
// button (not the page behind the picture).
TEST(AccessoryCardOnKeyPicture, WholeAndClickableInShortWindows)
{
    for (const QSize size : {QSize(1024, 640), QSize(1100, 720)}) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
        Scheduler *before = Scheduler::instance();
        VirtualScheduler clock;
        Scheduler::setInstance(&clock);
        {
            // The journey has a block of its own, so it is destroyed while the virtual clock is
            // still alive and installed.
            Journey j(clock, size);
            // The start is run directly here, outside the refusal table, since this test is about
            // geometry and clicks.
            refusalAccessoryKeyStart(false)(j);
            j.idle();
            CustomSuperKeyView *card = accessoryJourneyCard(j, refusalAccessoryUuid);
            ASSERT_NE(card, nullptr);
            SNorrowKBDownView *picture = j.pageAs<SNorrowKBFunctionVC>()->dwonView;
            EXPECT_TRUE(wheelJourneyIntoView(picture, card));
            // The card's rectangle in the picture's coordinates, the same ones that the visible
            // region uses.
            const QRect onPicture(card->mapTo(picture, QPoint(0, 0)), card->size());
            // The visible region leaves out what the surrounding widgets clip, so a card that is
            // partly scrolled away fails even though it lies inside the picture's full rectangle.
            EXPECT_TRUE(picture->visibleRegion().boundingRect().contains(onPicture))
                << "card " << onPicture.y() << "+" << onPicture.height() << ", picture shows "
                << picture->visibleRegion().boundingRect().height();
            QWidget *top = card->window();
            const QPoint centre = card->btn1->mapTo(top, card->btn1->rect().center());
            // childAt on the window gives the topmost widget at that point, so anything lying over
            // the button would be returned in its place.
            EXPECT_EQ(top->childAt(centre), card->btn1) << "the button's centre lies under another widget";
            for (QWidget *key : picture->keyButtons()) {
                const QPoint keyCentre = key->mapTo(picture, key->rect().center());
                // Keys whose centre is outside the picture are skipped, since childAt would find
                // nothing there. For the others the centre must hit the key itself.
                if (picture->rect().contains(keyCentre))
                    EXPECT_EQ(picture->childAt(keyCentre), key) << key->accessibleName().toStdString() << " is covered";
            }
            // The selection flag is cleared first, so that finding it true after the click can
            // only come from what happened since.
            std::get<0>(KSaveKeyData::shared().quorlKeyInfo) = false;
            ASSERT_FALSE(std::get<0>(KSaveKeyData::shared().quorlKeyInfo));
            // Clicks at the point instead of calling the button's handler; a handler call would
            // succeed even with the button covered.
            clickJourneyAtCentre(card->btn1);
            j.idle();
            EXPECT_TRUE(std::get<0>(KSaveKeyData::shared().quorlKeyInfo)) << "the click did not select the key";
        }
        Scheduler::setInstance(before);
    }
}

// --- The profile page ---------------------------------------------------------------

// The stored profile "Game" beside the keyboard's "Home"; the profile page
// opened from the card's second button.
JourneyStart refusalProfilesStart(bool tamsk, const QString &tamskOn = refusalCable)
{
    const JourneyStart plain = refusalStart(tamsk, false, std::nullopt, tamskOn);
    return [plain, tamsk](Journey &j) {
        plain(j);
        if (tamsk) {
            // Stored after the plain start, which empties this store, and before the card is
            // opened, so that the page lists "Game".
            KeyboardProfileStore::sTamsk().saveConfigs({STamskConfigVC::newTamskProfile(QStringLiteral("Game"))});
            ASSERT_TRUE(j.openCard(DeviceType::S_TamskKB, Journey::CardButton::Extra));
        } else {
            KeyboardProfileStore::sNorrow().saveConfigs({SNorrowKBConfigVC::newProfile(QStringLiteral("Game"))});
            ASSERT_TRUE(j.openCard(DeviceType::S_NorrowKeyBoard, Journey::CardButton::Extra));
        }
        j.idle();
        // One check serves both keyboards: the Tamsk's profile page is looked up as
        // SNorrowKBConfigVC too.
        ASSERT_NE(j.pageAs<SNorrowKBConfigVC>(), nullptr);
    };
}

constexpr quint32 refusalNameWrite = 0xA4; // the profile's name field

TEST(KeyboardControlRefusals, SNorrowAndTamskProfilePages)
{
    // The profile controls go by page class, so the template argument has to match the keyboard
    // that the start plugs in.
    expectJourneys(refusalProfilesStart(false),
                   keyboardControlRefusalRows(profilePageControls<SNorrowKBConfigVC>(refusalBlock, refusalKeyWrite, refusalNameWrite)));
    for (const QString &on : {refusalCable, refusalAdapter}) {
        SCOPED_TRACE(on.toStdString());
        expectJourneys(refusalProfilesStart(true, on),
                       keyboardControlRefusalRows(profilePageControls<STamskConfigVC>(refusalBlock, refusalKeyWrite, refusalNameWrite)));
    }
}

TEST(KeyboardControlRefusals, SNorrowLightTab)
{
    // The effect controls need the single effect on the keyboard, so per-key lighting is off in
    // this start; it is on in the next one, for the colour controls.
    expectJourneys(refusalStart(false, false), keyboardControlRefusalRows(keyboardEffectControls(refusalEffects, refusalBlock, refusalLightWrite, true)));
    // Layout and edition keep the struct's defaults here; the Tamsk test below has to name its
    // own.
    const KeyColourJourney kc{.openTab = refusalOpenSNorrow};
    expectJourneys(refusalStart(false, true), keyboardControlRefusalRows(keyColourControls(kc)));
}

TEST(KeyboardControlRefusals, TamskLightTab)
{
    const KeyColourJourney kc{
        .openTab = refusalOpenTamsk, .layout = KeyLayoutTable::Compact, .edition = PavlinType::K_TamskKB};
    for (const QString &on : {refusalCable, refusalAdapter}) {
        SCOPED_TRACE(on.toStdString());
        // For each way of plugging, two separate starts: one with the single effect for the effect
        // controls, one with dark per-key lighting for the painted key.
        expectJourneys(refusalStart(true, false, FunctionType::light, on),
                       keyboardControlRefusalRows(keyboardEffectControls(refusalEffects, refusalBlock, refusalLightWrite, false)));
        expectJourneys(refusalStart(true, true, FunctionType::light, on), keyboardControlRefusalRows(keyColourControls(kc)));
    }
}

} // namespace
