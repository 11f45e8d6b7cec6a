#pragma once

// The user's steps on a SNorrow keyboard's pages that its journeys share
// with the journeys of a keyboard plugged beside one: its profile's tabs
// opened, a key assigned, the effect view on show, and the SNorrow as the
// keyboard beside another (OutlivingBeside).

#include "support/KeyMapJourneys.h"
#include "support/KeyboardLightJourneys.h"
#include "models/snorrow/tests/SNorrowMacroJourneys.h"

#include "models/snorrow/SNorrowKBCombineLightView.h"
#include "models/snorrow/SNorrowKBConfigVC.h"
#include "models/snorrow/SNorrowKBDownView.h"
#include "models/snorrow/SNorrowKBFunctionVC.h"
#include "models/snorrow/SNorrowKBLeftView.h"
#include "models/snorrow/SNorrowKBLightView.h"
#include "models/snorrow/SNorrowKBSingleLightView.h"
#include "models/snorrow/emulator/EmulatedSNorrowKeyboard.h"

#include "keyboard/views/KeyPanelRules.h"
#include "macro/MacroDataManager.h"
#include "kit/SelectTableView.h"

#include <gtest/gtest.h>

inline constexpr int snJourneyKeyAEntry = 40 + 12 * 12; // the entry of A (firmware index 12)
inline constexpr int snJourneyKeyBEntry = 40 + 12 * 13; // the entry of B (firmware index 13)

inline EmulatedSNorrowKeyboard *snJourneyKeyboard(Journey &j) { return j.deviceAs<EmulatedSNorrowKeyboard>(); }
inline SNorrowKBFunctionVC *snJourneyPage(Journey &j) { return j.pageAs<SNorrowKBFunctionVC>(); }

// From wherever the user is: the keyboard's profiles (`Profiles`, from its
// card's second button; the first opens the super keys), its own profile,
// the tab. Every keyboard of the family's pages is reached this way.
template <class Profiles> bool keyboardJourneyOpenTab(Journey &j, DeviceType kind, FunctionType tab)
{
    if (snJourneyPage(j))
        j.back();
    auto *profiles = j.pageAs<Profiles>();
    if (!profiles) {
        if (!j.openCard(kind, Journey::CardButton::Extra))
            return false;
        j.idle();
        profiles = j.pageAs<Profiles>();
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

inline bool snJourneyOpenTab(Journey &j, FunctionType tab)
{
    return keyboardJourneyOpenTab<SNorrowKBConfigVC>(j, DeviceType::S_NorrowKeyBoard, tab);
}

inline bool snJourneyOpenKeys(Journey &j) { return snJourneyOpenTab(j, FunctionType::key); }

inline void snJourneyAssign(Journey &j, KeyConfig key, const QString &entry)
{
    SNorrowKBFunctionVC *f = snJourneyPage(j);
    ASSERT_NE(f, nullptr);
    assignLetterOnKeyPanel(j, f->dwonView, f->leftView, key, entry);
}

inline void snJourneyAssignA(Journey &j, const QString &entry) { snJourneyAssign(j, KeyConfig::k_A, entry); }

// The light tab's `editor` when it is the one on show.
template <class View> View *snJourneyEditor(Journey &j, View *(SNorrowKBLightView::*editor)() const)
{
    SNorrowKBFunctionVC *f = snJourneyPage(j);
    if (!f || !f->lightView || !f->lightView->isVisible())
        return nullptr;
    View *v = (f->lightView->*editor)();
    return v && v->isVisible() ? v : nullptr;
}

inline SNorrowKBCombineLightView *snJourneyEffects(Journey &j) { return snJourneyEditor(j, &SNorrowKBLightView::lightView); }

inline KeyboardLightEffectView *snJourneyEffectView(Journey &j) { return snJourneyEffects(j); }


// The profile "Home" a SNorrow of the journeys holds: its lighting the
// single effect (3) at full brightness in white.
inline QByteArray snJourneyHomeBlock()
{
    KeyboardMappingInfo held = SNorrowKBConfigVC::newProfile(QStringLiteral("Home"));
    held.currentColorTheme = 3;
    held.led_custom_enable = 0;
    held.singleTheme.brightness = 255;
    held.singleTheme.color = SHColorStruct{255, 255, 255};
    return held.toBytes();
}

// A SNorrow plugged beside the journey's keyboard, holding "Home" (and the
// macros "Free" and "Next", unbound): its profile's `tab` opened from its
// card (the second SNorrow card beside a SNorrow), changed with `change`
// (none: as the journey's first setting), whose first request is
// `writeKind`; `held` reads what it holds of the setting.
inline OutlivingBeside sNorrowBeside(FunctionType tab, quint32 writeKind,
                                     std::function<JourneyValue(const QByteArray &block, EmulatedSNorrowKeyboard &)> held,
                                     JourneyValue start, JourneyValue changed,
                                     std::function<void(Journey &)> change = {})
{
    return emulatedBeside<EmulatedSNorrowKeyboard>(
        QStringLiteral("norrow-keyboard"), DeviceType::S_NorrowKeyBoard, Journey::CardButton::Extra,
        [tab](Journey &j) { ASSERT_TRUE(snJourneyOpenTab(j, tab)); }, writeKind, std::move(change),
        [](EmulatedSNorrowKeyboard &k) {
            k.setConfigBlock(snJourneyHomeBlock());
            const QList<MacroDataModel> macros = MacroDataManager::shared().macros(MacroDeviceType::SNorrowPavlinKb);
            for (const QString &name : {QStringLiteral("Free"), QStringLiteral("Next")})
                if (std::none_of(macros.begin(), macros.end(), [&name](const MacroDataModel &m) { return m.name == name; }))
                    MacroDataManager::shared().addMacro(unboundJourneyMacro(name), MacroDeviceType::SNorrowPavlinKb);
        },
        [held](EmulatedSNorrowKeyboard &k) { return held(k.configBlock(), k); }, std::move(start), std::move(changed));
}

// The SNorrow beside with its A given B on the key tab (a key save, 0x01).
inline OutlivingBeside sNorrowKeyBeside(std::function<void(Journey &)> change = {})
{
    return sNorrowBeside(
        FunctionType::key, 0x01,
        [](const QByteArray &block, EmulatedSNorrowKeyboard &) {
            return keyEntryName(block, snJourneyKeyAEntry, QStringLiteral("A"));
        },
        QStringLiteral("A"), QStringLiteral("B"), std::move(change));
}

// The SNorrow beside with breathing (6) chosen on the light tab (the
// effect's record, 0xA6).
inline OutlivingBeside sNorrowLightBeside(std::function<void(Journey &)> change = {})
{
    return sNorrowBeside(
        FunctionType::light, 0xA6,
        [](const QByteArray &block, EmulatedSNorrowKeyboard &) -> JourneyValue {
            constexpr qsizetype effectAt = 1482;
            if (block.size() <= effectAt)
                return std::nullopt;
            return QString::number(quint8(block.at(effectAt)));
        },
        QStringLiteral("3"), QStringLiteral("6"), std::move(change));
}

// The SNorrow beside with "Next" bound to its B on the macro tab (the
// macro's record, 0x06; "Free" is the first keyboard's).
inline OutlivingBeside sNorrowMacroBeside()
{
    return sNorrowBeside(
        FunctionType::macro, 0x06,
        [](const QByteArray &, EmulatedSNorrowKeyboard &k) {
            return macroJourneyKeyHeld(k, KeyLayoutTable::Default, KeyConfig::k_B, QStringLiteral("B"));
        },
        QStringLiteral("B"), QStringLiteral("Next"),
        [](Journey &j) { macroJourneyAction<SNorrowKBFunctionVC>(j, QStringLiteral("Next")); });
}

// The light tab's mode as the tab shows it: the effects or the per-key
// colours (the keyboard's per-key switch follows only once a colour of
// its own is shown or written).
inline JourneyView sNorrowLightModeView()
{
    return {
        .name = QStringLiteral("light mode"),
        .page = [](Journey &j) -> JourneyValue {
            SNorrowKBFunctionVC *f = snJourneyPage(j);
            if (!f || !f->lightView || !f->lightView->isVisible())
                return std::nullopt;
            return f->lightView->shownEditor() == f->lightView->singlelightView() ? QStringLiteral("custom")
                                                                                   : QStringLiteral("preset");
        },
    };
}

// On the light tab: the custom tab, the window minimised and restored, the
// preset tab, minimised and restored again: each mode is kept, and the
// window restored looks as it did.
inline QList<JourneyRow> sNorrowLightModeAcrossMinimiseRows()
{
    const auto modeTab = [](bool custom) {
        return [custom](Journey &j) {
            SNorrowKBFunctionVC *f = snJourneyPage(j);
            ASSERT_NE(f, nullptr);
            j.click(custom ? static_cast<QWidget *>(f->lightView->lightView()->customTab())
                           : static_cast<QWidget *>(f->lightView->singlelightView()->presetTab()));
        };
    };
    return {acrossMinimiseRow(QStringLiteral("the light mode across minimise"), {sNorrowLightModeView()},
                              {{.what = "the custom tab", .act = modeTab(true), .holds = "custom"},
                               {.what = "the preset tab", .act = modeTab(false), .holds = "preset"}})};
}

// A keyboard plugged beside while the first's page is open (the hub then
// speaks to the one plugged: a Pavlin takes its keyboard slot): the page's
// steps after it (a read again, a setting, a key, a light) go to the
// keyboard the page was opened for, and the one plugged receives nothing
// that changes it. One row for `c` with `beside` plugged.
struct ArrivalCase {
    QString name;
    JourneyStart start;  // the first keyboard plugged, its page opened
    JourneyView view;
    JourneyValue held;   // the view once the page is open
    std::function<void(Journey &)> change;
    JourneyValue changed;
    // The request the change begins with (0: none named): with it, a second
    // row makes the change with that request answered late and plugs the
    // keyboard beside while it is out.
    quint32 writeKind = 0;
};

inline QList<JourneyRow> arrivalRows(const ArrivalCase &c, const QString &beside)
{
    using Fault = EmulatedDevice::RequestFault;
    QList<JourneyRow> rows;
    if (c.writeKind)
        rows.append({c.name + QStringLiteral(" answered late, a keyboard plugged beside meanwhile (") + beside + u')',
                     {c.view}, {
            {.what = "the page open", .act = [](Journey &) {}, .holds = c.held},
            {.what = "the change made, its answer late; a keyboard plugged beside while it is out",
             .act = [c, beside](Journey &j) {
                 j.fail(c.writeKind, 1, Fault::Late, 2000);
                 c.change(j);
                 ASSERT_NE(j.plug(beside), nullptr);
                 EmulatedDevice *other = j.device(1);
                 ASSERT_NE(other, nullptr);
                 other->clearRecorded();
                 j.shell().settle(4000);
                 EXPECT_EQ(other->stateChangingRequests(), 0) << "the keyboard plugged beside received a write";
             },
             .holds = c.changed, .faultsMet = {c.writeKind}},
        }});
    return rows + QList<JourneyRow>{{c.name + QStringLiteral(", a keyboard plugged beside (") + beside + u')', {c.view}, {
        {.what = "the page open", .act = [](Journey &) {}, .holds = c.held},
        {.what = "a keyboard plugged beside, then the change made on the page",
         .act = [c, beside](Journey &j) {
             ASSERT_NE(j.plug(beside), nullptr);
             j.idle();
             EmulatedDevice *other = j.device(1);
             ASSERT_NE(other, nullptr);
             other->clearRecorded();
             c.change(j);
             j.idle();
             EXPECT_EQ(other->stateChangingRequests(), 0) << "the keyboard plugged beside received a write";
         },
         .holds = c.changed},
    }}};
}
