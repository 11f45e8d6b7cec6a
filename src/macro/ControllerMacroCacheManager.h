#pragma once

#include "device/GamepadEnums.h"
#include "macro/ControllerMacroDataModel.h"

#include <QList>
#include <QString>

// Local copies of controller macros: one list per controller mode, kept
// whole as JSON in the settings entry "<prefix><mode code>" (for example
// "LundenMacro_3"). Macros match by their name bytes (same length, same
// bytes); the first match counts. The Lunden cache and its twins of other
// controller families differ only in the prefix.
class ControllerMacroCacheManager
{
public:
    explicit ControllerMacroCacheManager(QString prefix) : m_prefix(std::move(prefix)) {}

    // The Lunden and Corvat controllers' cache ("LundenMacro_").
    static ControllerMacroCacheManager &shared();
    // The twins: "SGassinMacro_", "PlinketMacro_", "PlinketProMacro_".
    static ControllerMacroCacheManager &sgassin();
    static ControllerMacroCacheManager &plinket();
    static ControllerMacroCacheManager &plinketPro();

    const QString &prefix() const { return m_prefix; }
    QString key(GamepadMode mode) const;

    QList<ControllerMacroDataModel> macros(GamepadMode mode) const;
    bool saveMacros(const QList<ControllerMacroDataModel> &list, GamepadMode mode);
    void addMacro(const ControllerMacroDataModel &macro, GamepadMode mode);
    bool updateMacro(const ControllerMacroDataModel &macro, GamepadMode mode);
    bool containsMacro(const ControllerMacroDataModel &macro, GamepadMode mode) const;
    bool removeMacro(const ControllerMacroDataModel &macro, GamepadMode mode);

    static QString modeName(GamepadMode mode);

private:
    QString m_prefix;
};
