#pragma once

#include "device/GamepadEnums.h"
#include "macro/LundenMacroDataModel.h"

#include <QList>
#include <QString>

// Local copies of controller macros: one list per controller mode, kept
// whole as JSON in the settings entry "<prefix><mode code>" (for example
// "LundenMacro_3"). Macros match by their name bytes (same length, same
// bytes); the first match counts. The Lunden cache and its twins of other
// controller families differ only in the prefix.
class LundenMacroCacheManager
{
public:
    explicit LundenMacroCacheManager(QString prefix) : m_prefix(std::move(prefix)) {}

    // The Lunden and Corvat controllers' cache ("LundenMacro_").
    static LundenMacroCacheManager &shared();
    // The twins: "SGassinMacro_", "PlinketMacro_", "PlinketProMacro_".
    static LundenMacroCacheManager &sgassin();
    static LundenMacroCacheManager &plinket();
    static LundenMacroCacheManager &plinketPro();

    const QString &prefix() const { return m_prefix; }
    QString key(GamepadMode mode) const;

    QList<LundenMacroDataModel> macros(GamepadMode mode) const;
    bool saveMacros(const QList<LundenMacroDataModel> &list, GamepadMode mode);
    void addMacro(const LundenMacroDataModel &macro, GamepadMode mode);
    bool updateMacro(const LundenMacroDataModel &macro, GamepadMode mode);
    bool containsMacro(const LundenMacroDataModel &macro, GamepadMode mode) const;
    bool removeMacro(const LundenMacroDataModel &macro, GamepadMode mode);

    static QString modeName(GamepadMode mode);

private:
    QString m_prefix;
};
