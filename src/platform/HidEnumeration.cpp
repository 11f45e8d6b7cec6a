/*
 * Compares one enumeration pass with the paths already known, and words the message for a node the
 * user may not open. The diff finds the models with a vendor page, picks one entry per path, then
 * checks picked against known paths both ways. The caller keeps the known set up to date.
 */
#include "platform/HidEnumeration.h"

#include <QHash>

namespace {

bool isVendorPage(quint16 usagePage) { return usagePage >= 0xFF00; }

} // namespace

EnumerationDiff diffEnumeration(const QSet<QString> &known, const QList<EnumeratedHid> &current,
                                const HidMatchingList &matching)
{
    // Models that expose a vendor-defined collection speak their
    // configuration and key reports there; their other interfaces (keyboard,
    // mouse, gamepad input at full rate) are left closed.
    QSet<quint32> vendorModels;
    // A pass of its own, because a model's vendor node may be listed after the nodes it rules out.
    for (const EnumeratedHid &e : current)
        if (isVendorPage(e.usagePage) && matchesList(matching, e.vendorId, e.productId))
            vendorModels.insert((quint32(e.vendorId) << 16) | e.productId);

    EnumerationDiff diff;
    QList<EnumeratedHid> chosen; // one entry per path, in enumeration order
    QHash<QString, qsizetype> index;
    for (const EnumeratedHid &e : current) {
        if (!matchesList(matching, e.vendorId, e.productId))
            continue;
        const bool vendorModel = vendorModels.contains((quint32(e.vendorId) << 16) | e.productId);
        if (vendorModel && !isVendorPage(e.usagePage))
            continue;
        if (!index.contains(e.path)) {
            index.insert(e.path, chosen.size());
            chosen.append(e);
        }
    }
    for (const EnumeratedHid &e : std::as_const(chosen))
        if (!known.contains(e.path))
            diff.arrived.append(e);
    // Checked against the chosen paths: a known node still plugged in also counts as removed once
    // its model shows a vendor page and it has none.
    for (const QString &path : known)
        if (!index.contains(path))
            diff.removed.append(path);
    std::sort(diff.removed.begin(), diff.removed.end());
    return diff;
}

QString hidPermissionMessage(const QString &productName, const QString &path)
{
    const QString name = productName.isEmpty() ? QStringLiteral("A Kestrune device") : productName;
    // Both values go in by one arg() call, so a %2 inside a product name stays as it is.
    return QStringLiteral("%1 (%2) cannot be opened: permission denied. Install the udev rule "
                          "\"70-tallowin.rules\" from the packaging folder into /etc/udev/rules.d, run "
                          "\"sudo udevadm control --reload && sudo udevadm trigger\", then plug the device in again.")
        .arg(name, path);
}
