#pragma once

#include "device/KeyboardMapping.h"
#include "macro/MacroDataModel.h"

#include <QList>

#include <functional>

// The order in which the keyboard pages list macros: the macros bound to
// the selected key first, every other pair in stored order.
namespace KeyboardMacroSort {

// Whether `macro` is bound to key `keyCode` (a matrix index) of `config`:
// the first key-mapping entry of kind macro for that key decides, bound
// when its mapping is the macro's. A macro that is not open is never
// bound.
bool isBoundToKey(const MacroDataModel &macro, const KeyboardMappingInfo &config, int keyCode);
// Whether `macro` is bound to key `keyNumber` (from 1) of an accessory; a
// number outside the accessory's entries counts as not bound.
bool isBoundToAccessoryKey(const MacroDataModel &macro, const QUORL_KEYBOARD_MAPPING_INFO &accessory,
                           int keyNumber);
// The same for the key selected now: the accessory key of
// KSaveKeyData::quorlKeyInfo when one is selected, else key `keyCode` of
// the edited profile (currentPavlinKbConfig).
bool isBoundToSelectedKey(const MacroDataModel &macro, int keyCode);

// Whether `keyCode` carries a macro in `config`.
bool keyHasMacro(const KeyboardMappingInfo &config, int keyCode);

// A stable sort: macro a before b exactly when `bound(a)` and not
// `bound(b)`. The given list is not changed.
QList<MacroDataModel> boundFirst(QList<MacroDataModel> macros,
                                 const std::function<bool(const MacroDataModel &)> &bound);

} // namespace KeyboardMacroSort
