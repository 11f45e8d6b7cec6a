#include "macro/ControllerMacroCacheManager.h"

#include "macro/MacroListStore.h"
#include "macro/ProfileStore.h"
#include "platform/Logging.h"

#include <algorithm>

namespace {

qsizetype indexOfName(const QList<ControllerMacroDataModel> &list, const QByteArray &name)
{
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list.at(i).model.name == name)
            return i;
    return -1;
}

} // namespace

ControllerMacroCacheManager &ControllerMacroCacheManager::shared()
{
    static ControllerMacroCacheManager cache(QStringLiteral("LundenMacro_"));
    return cache;
}

ControllerMacroCacheManager &ControllerMacroCacheManager::sgassin()
{
    static ControllerMacroCacheManager cache(QStringLiteral("SGassinMacro_"));
    return cache;
}

ControllerMacroCacheManager &ControllerMacroCacheManager::plinket()
{
    static ControllerMacroCacheManager cache(QStringLiteral("PlinketMacro_"));
    return cache;
}

ControllerMacroCacheManager &ControllerMacroCacheManager::plinketPro()
{
    static ControllerMacroCacheManager cache(QStringLiteral("PlinketProMacro_"));
    return cache;
}

QString ControllerMacroCacheManager::modeName(GamepadMode mode)
{
    switch (mode) {
    case GamepadMode::switchMode: return QStringLiteral("switchMode");
    case GamepadMode::dinputMode: return QStringLiteral("dinputMode");
    case GamepadMode::macMode: return QStringLiteral("macMode");
    case GamepadMode::xinputMode: return QStringLiteral("xinputMode");
    case GamepadMode::xMode_s: return QStringLiteral("xMode_s");
    case GamepadMode::xMode_w: return QStringLiteral("xMode_w");
    case GamepadMode::unKnown: return QStringLiteral("unKnown");
    case GamepadMode::none: return QStringLiteral("none");
    }
    return QString::number(rawValue(mode));
}

QString ControllerMacroCacheManager::key(GamepadMode mode) const
{
    return m_prefix + QString::number(rawValue(mode));
}

QList<ControllerMacroDataModel> ControllerMacroCacheManager::macros(GamepadMode mode) const
{
    return readMacroList<ControllerMacroDataModel>(key(mode));
}

bool ControllerMacroCacheManager::saveMacros(const QList<ControllerMacroDataModel> &list, GamepadMode mode)
{
    if (!MacroListStore::instance()->writeArray(key(mode), encodeJsonList(list))) {
        debugLog() << "Error encoding objects: settings not written for " + key(mode);
        return false;
    }
    return true;
}

void ControllerMacroCacheManager::addMacro(const ControllerMacroDataModel &macro, GamepadMode mode)
{
    auto list = macros(mode);
    list.append(macro);
    saveMacros(list, mode);
    debugLog() << "Added config for mode " + modeName(mode) + ": " + ProfileStoreKeys::nameBytesText(macro.model.name);
}

bool ControllerMacroCacheManager::updateMacro(const ControllerMacroDataModel &macro, GamepadMode mode)
{
    auto list = macros(mode);
    const qsizetype i = indexOfName(list, macro.model.name);
    if (i < 0)
        return false;
    list[i] = macro;
    const bool saved = saveMacros(list, mode);
    debugLog() << "Updated config for mode " + modeName(mode) + ": " + ProfileStoreKeys::nameBytesText(macro.model.name);
    return saved;
}

bool ControllerMacroCacheManager::containsMacro(const ControllerMacroDataModel &macro, GamepadMode mode) const
{
    return indexOfName(macros(mode), macro.model.name) >= 0;
}

bool ControllerMacroCacheManager::removeMacro(const ControllerMacroDataModel &macro, GamepadMode mode)
{
    auto list = macros(mode);
    const qsizetype i = indexOfName(list, macro.model.name);
    if (i < 0)
        return false;
    list.removeAt(i);
    const bool saved = saveMacros(list, mode);
    debugLog() << "Removed config for mode " + modeName(mode) + ": " + ProfileStoreKeys::nameBytesText(macro.model.name);
    return saved;
}

ControllerMacroCacheManager::Entries ControllerMacroCacheManager::entries(const QList<QByteArray> &names,
                                                                          GamepadMode mode) const
{
    Entries out{names, {}};
    const auto list = macros(mode);
    for (qsizetype i = 0; i < list.size(); ++i)
        if (names.contains(list.at(i).model.name))
            out.kept.append({i, list.at(i)});
    return out;
}

bool ControllerMacroCacheManager::restore(const Entries &before, GamepadMode mode)
{
    auto list = macros(mode);
    list.removeIf([&before](const ControllerMacroDataModel &m) { return before.names.contains(m.model.name); });
    for (const auto &[at, macro] : before.kept)
        list.insert(std::min(at, list.size()), macro);
    const bool saved = saveMacros(list, mode);
    debugLog() << "Put back config for mode " + modeName(mode);
    return saved;
}
