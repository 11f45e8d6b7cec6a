/*
 * Each change reads the stored list of one device type, alters the copy and writes the whole list
 * back through saveMacros(). Since no state is kept between calls, a change shows in the next read
 * as soon as it is written. Methods that look for a macro return without writing when the name
 * isn't found. Those that return a bool otherwise report whether the write succeeded, except
 * containsMacro(), which only reads.
 */
#include "macro/MacroDataManager.h"

#include "macro/MacroListStore.h"
#include "platform/Logging.h"

namespace {

// Compares the exact name, including case, and gives -1 when no macro has it.
qsizetype indexOfMacroName(const QList<MacroDataModel> &list, const QString &name)
{
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list.at(i).name == name)
            return i;
    return -1;
}

QString yesNo(bool on) { return on ? QStringLiteral("true") : QStringLiteral("false"); }

} // namespace

MacroDataManager &MacroDataManager::shared()
{
    static MacroDataManager manager;
    return manager;
}

// The raw value is part of the stored entry's name: type 1 uses "macroKey_1". Renumbering the enum
// would attach stored lists to other types.
QString MacroDataManager::key(MacroDeviceType type)
{
    return QStringLiteral("macroKey_") + QString::number(int(type));
}

QList<MacroDataModel> MacroDataManager::macros(MacroDeviceType type) const
{
    return readMacroList<MacroDataModel>(key(type));
}

// Replaces the whole entry, so the list passed in must also hold the macros that did not change.
bool MacroDataManager::saveMacros(const QList<MacroDataModel> &list, MacroDeviceType type)
{
    if (!MacroListStore::instance()->writeArray(key(type), encodeJsonList(list))) {
        debugLog() << "Error encoding objects for device " + macroDeviceTypeName(type) + ": settings not written";
        return false;
    }
    return true;
}

void MacroDataManager::clearMouseKeyBindings()
{
    auto list = macros(MacroDeviceType::Mouse);
    for (auto &m : list)
        m.macroKeyCode.clear();
    saveMacros(list, MacroDeviceType::Mouse);
}

void MacroDataManager::addMacro(const MacroDataModel &macro, MacroDeviceType type)
{
    auto list = macros(type);
    list.append(macro);
    saveMacros(list, type);
    debugLog() << "Added config for device " + macroDeviceTypeName(type) + ": " + macro.name + ", isOpen: " + yesNo(macro.isOpen);
}

bool MacroDataManager::updateMacro(const MacroDataModel &macro, MacroDeviceType type)
{
    return updateMacro(macro.name, macro, type);
}

// The new record takes the old one's place, so the order of the list is kept.
bool MacroDataManager::updateMacro(const QString &oldName, const MacroDataModel &macro, MacroDeviceType type)
{
    auto list = macros(type);
    const qsizetype i = indexOfMacroName(list, oldName);
    if (i < 0)
        return false;
    list[i] = macro;
    return saveMacros(list, type);
}

// Only the name is compared; steps and settings may differ.
bool MacroDataManager::containsMacro(const MacroDataModel &macro, MacroDeviceType type) const
{
    return indexOfMacroName(macros(type), macro.name) >= 0;
}

bool MacroDataManager::removeMacro(const MacroDataModel &macro, MacroDeviceType type)
{
    auto list = macros(type);
    const qsizetype i = indexOfMacroName(list, macro.name);
    if (i < 0)
        return false;
    // Later macros with the same name stay in the list.
    list.removeAt(i);
    const bool saved = saveMacros(list, type);
    debugLog() << "Removed config for device " + macroDeviceTypeName(type) + ": " + macro.name + ", isOpen: " + yesNo(macro.isOpen);
    return saved;
}

void MacroDataManager::clearAll(MacroDeviceType type)
{
    // Removes the entry itself instead of storing an empty list.
    MacroListStore::instance()->remove(key(type));
    debugLog() << "Cleared data for device " + macroDeviceTypeName(type);
}

bool MacroDataManager::updateMergingKeyCodes(const MacroDataModel &macro, MacroDeviceType type)
{
    auto list = macros(type);
    const qsizetype i = indexOfMacroName(list, macro.name);
    if (i < 0)
        return false;
    // Stored codes come first, then the new ones: {4, 5} merged with {5, 6} gives {4, 5, 6}.
    QList<quint8> codes = list.at(i).macroKeyCode;
    for (quint8 c : macro.macroKeyCode)
        if (!codes.contains(c))
            codes.append(c);
    // A second pass, because the stored codes may already hold duplicates that the loop above does
    // not touch.
    QList<quint8> unique;
    for (quint8 c : codes)
        if (!unique.contains(c))
            unique.append(c);
    // The record goes in first and the merged codes after it; the other way round the assignment
    // would overwrite them.
    list[i] = macro;
    list[i].macroKeyCode = unique;
    return saveMacros(list, type);
}

// The key codes in macroKeyCode are left as they are.
void MacroDataManager::resetAll(MacroDeviceType type)
{
    auto list = macros(type);
    for (auto &m : list) {
        m.isOpen = false;
        m.mapping = 0;
    }
    saveMacros(list, type);
}

void MacroDataManager::mergeMacros(const QList<MacroDataModel> &given, MacroDeviceType type)
{
    auto list = macros(type);
    for (const auto &m : given) {
        // Searches the list as it grows, so of two given macros with the same name the later one
        // replaces the earlier.
        const qsizetype i = indexOfMacroName(list, m.name);
        if (i >= 0)
            list[i] = m;
        else
            list.append(m);
    }
    // One write after the loop stores all changes together.
    saveMacros(list, type);
    debugLog() << "Merged " + QString::number(given.size()) + " objects for device " + macroDeviceTypeName(type);
}
