#pragma once

#include "platform/HidDeviceInfo.h"

#include <QList>
#include <QSet>
#include <QMetaType>
#include <QString>

// One node of the system's HID enumeration.
struct EnumeratedHid {
    QString path;
    quint16 vendorId = 0;
    quint16 productId = 0;
    QString productName;
    QString serialNumber;
    quint16 usagePage = 0;
    quint16 usage = 0;
};

Q_DECLARE_METATYPE(EnumeratedHid)

struct EnumerationDiff {
    QList<EnumeratedHid> arrived; // on the matching list, not known before
    QList<QString> removed;       // known before, gone now
};

// Compares one enumeration pass with the paths known from the last one.
// Only devices on the matching list are considered. Where a model (vendor
// id, product id) exposes a collection on a vendor-defined usage page
// (0xFF00 and up), only the nodes with such a collection are taken: they
// carry its configuration and key reports, the others only its input. A
// path listed several times (one entry per top-level collection) counts
// once; the first entry taken wins.
EnumerationDiff diffEnumeration(const QSet<QString> &known, const QList<EnumeratedHid> &current,
                                const HidMatchingList &matching);

// The message shown when a supported device cannot be opened for lack of
// permission.
QString hidPermissionMessage(const QString &productName, const QString &path);
