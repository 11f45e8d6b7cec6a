/*
 * Keeps the one shared description of the keyboard edition in use and fills it from a device code.
 * configure() picks a complete row and then copies it over every field, so nothing of the previous
 * edition remains. The layout table is not stored but derived from the type by layoutTableFor().
 */
#include "keyboard/KeyboardEdition.h"

#include "platform/Localizer.h"

KeyBoardType &KeyBoardType::shared()
{
    static KeyBoardType instance;
    return instance;
}

// The member initialisers have already set titleKey to the standard edition, so a title exists
// before the first configure().
KeyBoardType::KeyBoardType() { title = Localizer::instance()->text(titleKey); }

void KeyBoardType::configure(int deviceCode)
{
    struct Edition {
        PavlinType type;
        const char *title;
        const char *image;
        const char *abxy;
    };
    // The standard edition is the starting value and stays for any code without a case: 0 or 1002
    // both give K_Xbox.
    Edition e{PavlinType::K_Xbox, "Pavlin Tarvo 机械键盘（Xbox 版）", "pavlin_kb_main", "pavlinabxy"};
    switch (deviceCode) {
    case 3:
        e = {PavlinType::K_Special1, "Pavlin Tarvo 机械键盘（特别版）", "pavlin_kb_special1", "pavlin_special1_abxy"};
        break;
    case 4:
        e = {PavlinType::K_Special2, "Pavlin Tarvo 机械键盘（特别版二）", "pavlin_kb_special2",
             "pavlin_special2_abxy"};
        break;
    case 5:
        e = {PavlinType::K_Blue, "Pavlin Tarvo 机械键盘（蓝透）", "kb_blue", "kb_blue_abxy"};
        break;
    case 6:
        e = {PavlinType::K_France, "Pavlin Tarvo 机械键盘（Xbox-FR 版）", "france", "pavlinabxy"};
        break;
    case 7:
        e = {PavlinType::K_Spain, "Pavlin Tarvo 机械键盘（Xbox-ES 版）", "spanlish", "pavlinabxy"};
        break;
    case ukDeviceCode:
        e = {PavlinType::K_UK, "Pavlin Tarvo 机械键盘（Xbox-UK 版）", "pavlin_kb_uk", "pavlinabxy"};
        break;
    case germanDeviceCode:
        e = {PavlinType::K_Germany, "Pavlin Tarvo 机械键盘（Xbox-DE 版）", "pavlin_kb_de", "pavlinabxy"};
        break;
    case tamskDeviceCode:
        e = {PavlinType::K_TamskKB, "Tamsk KeyBoard", "TamskKB_Main", "pavlinabxy"};
        break;
    case norrowDeviceCodeBase:
        e = {PavlinType::K_NorrowKB, "SNorrow 68 键键盘（周年纪念版）", "norrowkb_Main", "pavlinabxy"};
        break;
    case norrowDeviceCodeBase + 1:
        e = {PavlinType::K_NorrowKB, "SNorrow 68 键键盘（周年纪念版二）", "norrowkb_Main2", "pavlinabxy"};
        break;
    default:
        break;
    }
    type = e.type;
    titleKey = QString::fromUtf8(e.title);
    // Looked up from the new key, so titleKey must be assigned first. The text is the one the
    // localiser gives at this moment.
    title = Localizer::instance()->text(titleKey);
    imgName = QString::fromUtf8(e.image);
    abxyImg = QString::fromUtf8(e.abxy);
}

// Colour and special editions share the standard table; a new edition with its own layout needs a
// case here, or it silently gets the standard one.
KeyLayoutTable layoutTableFor(PavlinType type)
{
    switch (type) {
    case PavlinType::K_UK: return KeyLayoutTable::UK;
    case PavlinType::K_Germany: return KeyLayoutTable::German;
    case PavlinType::K_France: return KeyLayoutTable::French;
    case PavlinType::K_Spain: return KeyLayoutTable::Spanish;
    default: return KeyLayoutTable::Standard;
    }
}
