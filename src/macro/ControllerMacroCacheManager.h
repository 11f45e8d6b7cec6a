#pragma once

#include "device/GamepadEnums.h"
#include "macro/ControllerMacroDataModel.h"

#include <QList>
#include <QString>

#include <utility>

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

    // The macros of some names as kept now, each with its place in the
    // list: what restore() puts back.
    struct Entries {
        QList<QByteArray> names;
        QList<std::pair<qsizetype, ControllerMacroDataModel>> kept;
    };
    Entries entries(const QList<QByteArray> &names, GamepadMode mode) const;
    // The macros of `before`'s names as `before` held them: one kept since
    // goes, one gone or changed since comes back at its place; the macros
    // of other names stay as they are.
    bool restore(const Entries &before, GamepadMode mode);

    static QString modeName(GamepadMode mode);

private:
    QString m_prefix;
};
