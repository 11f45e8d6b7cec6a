#pragma once

#include "device/KeyboardTarget.h"
#include "macro/MacroDataModel.h"

#include <QString>

#include <functional>

// The keyboard's macro transfers the macro list asks for, each on the
// keyboard and for the key it is given (the keyboard shown and the firmware
// key index selected when the user asked): write
// a macro and bind that key to it, clear the key's binding, and clear it
// and remove the macro from the store. The keyboard
// family supplies the transfers; until one is installed the list reports
// that no keyboard can take them.
//
// Each call ends exactly once through its completion: ok once the keyboard
// has acknowledged the transfer, or not ok with the reason (an error
// reply, the keyboard's removal, no answer in time).
class KeyboardMacroListManager
{
public:
    using Completion = std::function<void(bool ok, const QString &error)>;

    virtual ~KeyboardMacroListManager() = default;

    virtual void enableMacro(const KeyboardTarget &keyboard, const MacroDataModel &macro, int key,
                             Completion completion) = 0;
    virtual void removeMacroBinding(const KeyboardTarget &keyboard, const MacroDataModel &macro, int key,
                                    Completion completion) = 0;
    // Clears `key`'s binding and, once acknowledged, removes `macro` from
    // the store.
    virtual void deleteMacro(const KeyboardTarget &keyboard, const MacroDataModel &macro, int key,
                             Completion completion) = 0;

    // The installed manager (not owned), or nullptr.
    static KeyboardMacroListManager *shared();
    static void setShared(KeyboardMacroListManager *manager);
};
