#pragma once

#include "device/GamepadSlotConfig.h"
#include "device/RecordMacroFunRecord.h"

#include <QList>
#include <QStringList>

// A configured Switch profile named `name`, told apart by its left stick's
// start value.
inline GamepadSlotConfig testProfile(const QString &name, quint8 stickStart = 17)
{
    GamepadSlotConfig p = GamepadSlotConfig::defaultConfig(GamepadMode::switchMode);
    p.flag = recordTag;
    p.fileName = ConfigFileName::fromText(name);
    p.joystick.range[0].startValue = stickStart;
    return p;
}

inline QStringList profileNames(const QList<GamepadSlotConfig> &list)
{
    QStringList out;
    for (const GamepadSlotConfig &p : list)
        out << p.fileName.text();
    return out;
}
