#include "gamepad/ControllerKeyCatalogue.h"

QList<QPointF> KeyConfigInfo::linePoints() const
{
    QList<QPointF> out;
    for (const QPointF &p : {k1, k2, k3, k4})
        if (!p.isNull())
            out.append(p);
    return out;
}

std::optional<int> ControllerKeyCatalogue::keyProducing(KeyMap function, GamepadMode platform) const
{
    if (!keyConfig)
        return std::nullopt;
    for (int key = 0; key < keyCount; ++key)
        if (keyConfig(key, platform).keyMap == function)
            return key;
    return std::nullopt;
}

std::optional<int> ControllerKeyCatalogue::mapKeyIndex(KeyMap function, GamepadMode platform) const
{
    if (!defaultKeys)
        return std::nullopt;
    if (positionAlias)
        function = positionAlias(function);
    const DefaultKeys keys = defaultKeys(platform);
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (keys[i] == quint32(rawValue(function)))
            return int(i);
    return std::nullopt;
}

std::optional<int> ControllerKeyCatalogue::keyNamed(const QString &name) const
{
    if (!keyName)
        return std::nullopt;
    for (int key = 0; key < keyCount; ++key)
        if (keyName(key) == name)
            return key;
    return std::nullopt;
}
