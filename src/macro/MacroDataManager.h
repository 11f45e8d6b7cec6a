#pragma once

#include "macro/MacroDataModel.h"

#include <QList>
#include <QString>

// The user's keyboard and mouse macros: one list per MacroDeviceType, each
// kept whole as JSON in the settings entry "macroKey_<raw value>". Nothing
// is held in memory; every operation reads the list, changes it and writes
// it back whole. Macros are found by name; the first with the name counts.
// Used on the GUI thread only.
class MacroDataManager
{
public:
    static MacroDataManager &shared();

    static QString key(MacroDeviceType type);

    QList<MacroDataModel> macros(MacroDeviceType type) const;
    bool saveMacros(const QList<MacroDataModel> &list, MacroDeviceType type);
    // Empties the bound key codes of every mouse macro.
    void clearMouseKeyBindings();
    // Appends (no check for an existing name: callers check first).
    void addMacro(const MacroDataModel &macro, MacroDeviceType type);
    // Replaces the first macro with the same name; false when none has it.
    bool updateMacro(const MacroDataModel &macro, MacroDeviceType type);
    // Replaces the first macro named `oldName` (the record may be renamed).
    bool updateMacro(const QString &oldName, const MacroDataModel &macro, MacroDeviceType type);
    bool containsMacro(const MacroDataModel &macro, MacroDeviceType type) const;
    bool removeMacro(const MacroDataModel &macro, MacroDeviceType type);
    void clearAll(MacroDeviceType type);
    // Replaces the first macro with the same name by `macro`, whose key
    // codes become the union of the stored and the given codes.
    bool updateMergingKeyCodes(const MacroDataModel &macro, MacroDeviceType type);
    // Unbinds every macro of the list (isOpen false, mapping 0).
    void resetAll(MacroDeviceType type);
    // Replaces each given macro by name, or appends it.
    void mergeMacros(const QList<MacroDataModel> &list, MacroDeviceType type);

private:
    MacroDataManager() = default;
};
