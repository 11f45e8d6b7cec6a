#include "macro/ProfileStore.h"

#include <QStringList>

namespace ProfileStoreKeys {

namespace {
QStringList &prefixes()
{
    static QStringList list;
    return list;
}
} // namespace

QString key(const QString &prefix, ProfileKeying keying, GamepadMode mode)
{
    if (keying == ProfileKeying::Single)
        return prefix;
    if (keying == ProfileKeying::AllModes)
        return prefix + QStringLiteral("AllConfigs");
    return prefix + QString::number(rawValue(mode));
}

void registerPrefix(const QString &prefix)
{
    if (!prefixes().contains(prefix))
        prefixes().append(prefix);
}

bool isProfileKey(const QString &key)
{
    for (const QString &p : prefixes())
        if (key.startsWith(p))
            return true;
    return false;
}

QString nameBytesText(const QByteArray &name)
{
    QStringList parts;
    for (char c : name)
        parts << QString::number(quint8(c));
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

} // namespace ProfileStoreKeys
