#include "models/tamsk/STamskPages.h"

#include "device/KeyboardLightRecords.h"
#include "keyboard/KeyboardRecords.h"
#include "kit/PageFactory.h"
#include "models/snorrow/SNorrowKBFunctionVC.h"
#include "models/snorrow/SNorrowKBMacroLists.h"
#include "models/snorrow/SNorrowKBSettingVC.h"
#include "models/snorrow/SNorrowKBSuperKeyExtenseVC.h"
#include "models/tamsk/TamskDataManagers.h"

SNorrowKBPages STamskPages::pages()
{
    SNorrowKBPages p;
    p.name = QStringLiteral("STamskKB");
    p.functionPage = QStringLiteral("STamskFunctionVC");
    p.settingPage = QStringLiteral("STamskSettingVC");
    p.accessoryPage = QStringLiteral("STamskKBSuperKeyExtenseVC");
    p.data = [](DeviceHub *hub) { return STamskDataManager::of(hub); };
    p.macroKind = MacroDeviceType::STamskKb;
    p.layout = KeyLayoutTable::Compact;
    p.sortedMacros = [] { return SNorrowKbMacroTableView::sortedMacros(MacroDeviceType::STamskKb); };
    p.openConfigImage = QStringLiteral("Tamsk_config_icon");
    p.keepsAccessoryKeyAfterSave = true;
    p.keyboardKeyBindWritesRecordFlag = false;
    // Off, key resonance, starlight, fixed, breathing, ripple; no colours.
    using T = LED_THEME_TYPE;
    p.lightEffects = {int(T::NONE),   int(T::KEY_RESONANCE), int(T::STARLIGHT),
                      int(T::SINGLE), int(T::BREATHING),     int(T::RIPPLE)};
    p.fixedLightColours = true;
    // Per-key colours for every key of its layout (92 LEDs), and its
    // picture in the preset half, where the colour picker would be.
    p.lightEdition = PavlinType::K_TamskKB;
    p.presetKeyboardPicture = true;
    // Its editor records the keyboard's own keys, not the computer's.
    p.macroRecordHint = QStringLiteral("请点击 录制按键，然后按下 Tamsk 键盘上的按键");
    p.macroRecordingHint = QStringLiteral("请按下 Tamsk 键盘上的按键");
    return p;
}

void STamskPages::registerPages()
{
    const SNorrowKBPages p = pages();
    PageFactory::registerPage(p.functionPage, [] { return new SNorrowKBFunctionVC(nullptr, pages()); });
    PageFactory::registerPage(p.settingPage, [] { return new SNorrowKBSettingVC(nullptr, pages()); });
    PageFactory::registerPage(p.accessoryPage, [] { return new SNorrowKBSuperKeyExtenseVC(nullptr, pages()); });
}
