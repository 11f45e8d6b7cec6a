#include "platform/HidEnumeration.h"

EnumerationDiff diffEnumeration(const QSet<QString> &known, const QList<EnumeratedHid> &current,
                                const HidMatchingList &matching)
{
    EnumerationDiff diff;
    QSet<QString> seen;
    for (const EnumeratedHid &e : current) {
        if (!matchesList(matching, e.vendorId, e.productId) || seen.contains(e.path))
            continue;
        seen.insert(e.path);
        if (!known.contains(e.path))
            diff.arrived.append(e);
    }
    for (const QString &path : known)
        if (!seen.contains(path))
            diff.removed.append(path);
    std::sort(diff.removed.begin(), diff.removed.end());
    return diff;
}

QString hidPermissionMessage(const QString &productName, const QString &path)
{
    const QString name = productName.isEmpty() ? QStringLiteral("A Kestrune device") : productName;
    return QStringLiteral("%1 (%2) cannot be opened: permission denied. Install the udev rule "
                          "\"70-tallowin.rules\" from the packaging folder into /etc/udev/rules.d, run "
                          "\"sudo udevadm control --reload && sudo udevadm trigger\", then plug the device in again.")
        .arg(name, path);
}
