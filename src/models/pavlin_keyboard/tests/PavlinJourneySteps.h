#pragma once

// The user's steps on a Pavlin keyboard's pages that its journeys share
// with the journeys of a keyboard plugged beside one: its profile's tabs
// opened, a key assigned, the effect view on show, and the Pavlin as the
// keyboard beside another (OutlivingBeside).

#include "support/KeyMapJourneys.h"
#include "support/KeyboardLightJourneys.h"
#include "models/snorrow/tests/SNorrowMacroJourneys.h"

#include "models/pavlin_keyboard/FunctionDownView.h"
#include "models/pavlin_keyboard/FunctionLightView.h"
#include "models/pavlin_keyboard/PavlinConfigVC.h"
#include "models/pavlin_keyboard/PavlinFunctionVC.h"
#include "models/pavlin_keyboard/PavlinMacroManager.h"
#include "models/pavlin_keyboard/emulator/EmulatedPavlinKeyboard.h"

#include "device/GlobalTool.h"
#include "keyboard/KeyLayouts.h"
#include "keyboard/KeyboardRecords.h"
#include "keyboard/views/KeyPanelRules.h"
#include "keyboard/views/KeyboardLeftPanel.h"
#include "keyboard/views/KeyboardLightView.h"
#include "kit/SelectTableView.h"

#include <gtest/gtest.h>

inline EmulatedPavlinFlashKeyboard *pvJourneyKeyboard(Journey &j) { return j.deviceAs<EmulatedPavlinFlashKeyboard>(); }
inline PavlinFunctionVC *pvJourneyPage(Journey &j) { return j.pageAs<PavlinFunctionVC>(); }
// The entry of a key in the configuration block (40 + 12 per firmware index).
inline qsizetype pvJourneyKeyEntry(KeyConfig key) { return 40 + 12 * qsizetype(keyInfoForIndex(key).mapIndex); }
inline qsizetype pvJourneyKeyAEntry() { return pvJourneyKeyEntry(KeyConfig::k_A); }

// What `key` does on the journey's Pavlin: the name of the macro it runs
// (its record in the macro flash), else `own`.
inline JourneyValue pvJourneyMacroOn(Journey &j, KeyConfig key, const QString &own)
{
    EmulatedPavlinFlashKeyboard *k = pvJourneyKeyboard(j);
    if (!k || !k->isPlugged())
        return std::nullopt;
    const auto mapping = macroOfKey(k->configBlock(), KeyLayoutTable::Standard, key);
    if (!mapping)
        return std::nullopt;
    if (!*mapping)
        return own;
    const auto m = PavlinMacroManager::parseMacroRecord(
        k->flash(**mapping, int(EmulatedPavlinFlashKeyboard::kSectorSize)), **mapping);
    return m ? m->name : QStringLiteral("(no macro at %1)").arg(**mapping);
}

inline bool pvJourneyOpenTab(Journey &j, FunctionType tab)
{
    // Back on the profiles, the keyboard's profile is read again: the list
    // is covered until it is in.
    if (pvJourneyPage(j)) {
        j.back();
        j.idle();
    }
    auto *profiles = j.pageAs<PavlinConfigVC>();
    if (!profiles) {
        if (!j.openCard(DeviceType::PavlinKeyBoard, Journey::CardButton::Configure)) {
            ADD_FAILURE() << "no card";
            return false;
        }
        j.idle();
        profiles = j.pageAs<PavlinConfigVC>();
    }
    if (!profiles) {
        ADD_FAILURE() << "no profiles " << (j.page() ? j.page()->metaObject()->className() : "none");
        return false;
    }
    profiles->handleCurrentTableClick(true, 0, {}, 0);
    j.idle();
    PavlinFunctionVC *f = pvJourneyPage(j);
    if (!f) {
        ADD_FAILURE() << "no function page " << (j.page() ? j.page()->metaObject()->className() : "none") << " reading " << profiles->isReading() << " rows " << profiles->currentRows.size();
        return false;
    }
    j.click(f->topView->button(tab));
    j.idle();
    return true;
}

inline bool pvJourneyOpenKeys(Journey &j) { return pvJourneyOpenTab(j, FunctionType::key); }

inline void pvJourneyAssign(Journey &j, KeyConfig key, const QString &entry)
{
    PavlinFunctionVC *f = pvJourneyPage(j);
    ASSERT_NE(f, nullptr);
    j.click(f->dwonView->buttonFor(key));
    KeyboardLeftPanel *panel = f->leftView;
    const auto pick = [panel](const QString &text) {
        const qsizetype row = panel->selectTb->datas.indexOf(text);
        ASSERT_GE(row, 0) << text.toStdString();
        panel->selectTb->clickHandle(int(row));
    };
    panel->openCategoryList();
    pick(KeyPanelRules::categoryTitle(KeyType::alphanumericKeys));
    panel->openValueList();
    pick(entry);
    j.click(panel->sureBtn);
}

inline void pvJourneyAssignA(Journey &j, const QString &entry) { pvJourneyAssign(j, KeyConfig::k_A, entry); }

inline KeyboardLightEffectView *pvJourneyEffects(Journey &j)
{
    PavlinFunctionVC *f = pvJourneyPage(j);
    if (!f || !f->lightView || !f->lightView->isVisible())
        return nullptr;
    KeyboardLightEffectView *v = f->lightView->lightView();
    return v && v->isVisible() ? v : nullptr;
}


// The profile "Home" a Pavlin of the journeys holds, its configuration
// switched on (with it off a remap asks for the configuration key, and
// that notice covers the page until answered), its lighting the single
// effect (3) at full brightness in white, or per-key lighting when
// `keyColours`.
inline QByteArray pvJourneyHomeBlock(bool keyColours = false)
{
    KeyboardMappingInfo held;
    held.flag = KeyboardMappingInfo::storedFlag;
    held.profileName = GlobalTool::utf16BigEndianBytes(QStringLiteral("Home"), KeyboardMappingInfo::nameSize);
    held.enable = 1;
    held.currentColorTheme = 3;
    held.led_custom_enable = keyColours ? 1 : 0;
    held.singleTheme.brightness = 255;
    held.singleTheme.color = SHColorStruct{255, 255, 255};
    // Each key's entry names its key, as the keyboard's own block does.
    for (qsizetype i = 0; i < qsizetype(held.keyboardMappings.size()); ++i)
        held.keyboardMappings[i].keyCode = quint32(i);
    return held.toBytes();
}

// A Pavlin plugged beside the journey's keyboard, holding "Home": its
// profile's `tab` opened from its card, changed with `change`, whose first
// request is `writeKind`; `held` reads what it holds of the setting.
inline OutlivingBeside pavlinBeside(FunctionType tab, quint32 writeKind, std::function<void(Journey &)> change,
                                    std::function<JourneyValue(const QByteArray &block)> held, JourneyValue start,
                                    JourneyValue changed)
{
    return emulatedBeside<EmulatedPavlinFlashKeyboard>(
        QStringLiteral("pavlin-keyboard"), DeviceType::PavlinKeyBoard, Journey::CardButton::Configure,
        [tab](Journey &j) { ASSERT_TRUE(pvJourneyOpenTab(j, tab)); }, writeKind, std::move(change),
        [](EmulatedPavlinFlashKeyboard &k) { k.setConfigBlock(pvJourneyHomeBlock()); },
        [held](EmulatedPavlinFlashKeyboard &k) { return held(k.configBlock()); }, std::move(start),
        std::move(changed));
}

// The Pavlin beside with its A given B on the key tab (a key save, 0xA0).
inline OutlivingBeside pavlinKeyBeside()
{
    return pavlinBeside(
        FunctionType::key, 0xA0, [](Journey &j) { pvJourneyAssignA(j, QStringLiteral("B")); },
        [](const QByteArray &block) { return keyEntryName(block, pvJourneyKeyAEntry(), QStringLiteral("A")); },
        QStringLiteral("A"), QStringLiteral("B"));
}

// The Pavlin beside with breathing (6) chosen on the light tab (the
// effect's record, 0xA6).
inline OutlivingBeside pavlinLightBeside()
{
    return pavlinBeside(
        FunctionType::light, 0xA6, [](Journey &j) { chooseJourneyEffect(j, pvJourneyEffects(j), 6); },
        [](const QByteArray &block) -> JourneyValue {
            constexpr qsizetype effectAt = 1482;
            if (block.size() <= effectAt)
                return std::nullopt;
            return QString::number(quint8(block.at(effectAt)));
        },
        QStringLiteral("3"), QStringLiteral("6"));
}
