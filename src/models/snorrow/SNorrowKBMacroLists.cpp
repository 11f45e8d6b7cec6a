/*
 * Puts the macros that the selected key runs at the head of the SNorrow list. The base view and
 * the sort are given the same test, isBoundToSelectedKey, so the highlighted rows and the leading
 * rows agree.
 */
#include "models/snorrow/SNorrowKBMacroLists.h"

#include "device/KData.h"
#include "keyboard/views/KeyboardCallbacks.h"
#include "keyboard/views/KeyboardMacroSort.h"
#include "macro/MacroDataManager.h"

namespace {
constexpr quint32 mappingMacro = 4;
}

SNorrowKbMacroTableView::SNorrowKbMacroTableView(QWidget *parent) : MacroTableView(parent)
{
    type = MacroDeviceType::SNorrowPavlinKb;
    isMacroBound = &SNorrowKbMacroTableView::isBoundToSelectedKey;
}

bool SNorrowKbMacroTableView::isBoundToSelectedKey(const MacroDataModel &macro)
{
    if (!macro.isOpen)
        return false;
    const auto &[accessory, record, keyNumber, info] = KSaveKeyData::shared().quorlKeyInfo;
    Q_UNUSED(record);
    if (accessory) {
        if (keyNumber < 1 || keyNumber > int(info.keyboard_mappings.size()))
            return false;
        // Key numbers count from 1 and the mappings from 0, so key 1 reads entry 0; the range test
        // above keeps this index in bounds.
        const KeyboardMapping &b = info.keyboard_mappings[keyNumber - 1];
        return b.mappingType == mappingMacro && qint64(b.mapping) == macro.mapping;
    }
    const quint32 usage = quint32(KData::shared().realKeyCode);
    // The first macro binding with the key's usage decides, even when it runs another slot.
    for (const KeyboardMapping &b : KSaveKeyData::shared().currentPavlinKbConfig.keyboardMappings)
        if (b.mappingType == mappingMacro && b.keyCode == usage)
            return qint64(b.mapping) == macro.mapping;
    return false;
}

QList<MacroDataModel> SNorrowKbMacroTableView::sortedMacros()
{
    return sortedMacros(MacroDeviceType::SNorrowPavlinKb);
}

QList<MacroDataModel> SNorrowKbMacroTableView::sortedMacros(MacroDeviceType kind)
{
    return KeyboardMacroSort::boundFirst(MacroDataManager::shared().macros(kind),
                                         &SNorrowKbMacroTableView::isBoundToSelectedKey);
}

void SNorrowKbMacroTableView::reloadMacros(MacroDeviceType deviceType)
{
    MacroTableView::reloadMacros(deviceType);
    // Refreshed after the base reload, so the picture follows the new list.
    KeyboardCallbacks::call(KeyboardCallbacks::refreshKeyPicture);
}
