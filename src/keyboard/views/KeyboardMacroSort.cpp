#include "keyboard/views/KeyboardMacroSort.h"

#include "device/KData.h"

#include <algorithm>

namespace KeyboardMacroSort {

namespace {
constexpr quint32 macroKind = quint32(KeyboardMappingType::mappingMacro);
}

bool isBoundToKey(const MacroDataModel &macro, const KeyboardMappingInfo &config, int keyCode)
{
    if (!macro.isOpen || keyCode < 0)
        return false;
    for (const KeyboardMapping &m : config.keyboardMappings)
        if (m.mappingType == macroKind && m.keyCode == quint32(keyCode))
            return qint64(m.mapping) == macro.mapping;
    return false;
}

bool isBoundToAccessoryKey(const MacroDataModel &macro, const QUORL_KEYBOARD_MAPPING_INFO &accessory, int keyNumber)
{
    if (!macro.isOpen || keyNumber < 1 || keyNumber > int(accessory.keyboard_mappings.size()))
        return false;
    const KeyboardMapping &m = accessory.keyboard_mappings[size_t(keyNumber - 1)];
    return m.mappingType == macroKind && qint64(m.mapping) == macro.mapping;
}

bool isBoundToSelectedKey(const MacroDataModel &macro, int keyCode)
{
    const KSaveKeyData &d = KSaveKeyData::shared();
    const auto &[accessorySelected, accessoryIndex, keyNumber, accessory] = d.quorlKeyInfo;
    Q_UNUSED(accessoryIndex);
    if (accessorySelected)
        return isBoundToAccessoryKey(macro, accessory, keyNumber);
    return isBoundToKey(macro, d.currentPavlinKbConfig, keyCode);
}

bool keyHasMacro(const KeyboardMappingInfo &config, int keyCode)
{
    return std::ranges::any_of(config.keyboardMappings, [keyCode](const KeyboardMapping &m) {
        return m.mappingType == macroKind && keyCode >= 0 && m.keyCode == quint32(keyCode);
    });
}

QList<MacroDataModel> boundFirst(QList<MacroDataModel> macros,
                                 const std::function<bool(const MacroDataModel &)> &bound)
{
    if (!bound)
        return macros;
    std::stable_partition(macros.begin(), macros.end(), [&](const MacroDataModel &m) { return bound(m); });
    return macros;
}

} // namespace KeyboardMacroSort
