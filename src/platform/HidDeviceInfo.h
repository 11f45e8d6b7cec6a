#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QString>

// The monitor's description of one HID device. `id` is unique per arrival:
// a device that is unplugged and plugged again gets a new one.
struct HidDeviceInfo {
    qint32 id = 0;
    quint16 vendorId = 0;
    quint16 productId = 0;
    int reportSize = 0;      // largest input report, without the report id
    QString systemHandle;    // hidraw path, or the emulator's name
    QString productName;
    quint16 usagePage = 0;
    quint16 usage = 0;
    QString serialNumber;
};
Q_DECLARE_METATYPE(HidDeviceInfo)

// One (vendor id, product id) pair of the monitor's matching list.
struct HidMatch {
    quint16 vendorId = 0;
    quint16 productId = 0;
    friend bool operator==(const HidMatch &, const HidMatch &) = default;
};

using HidMatchingList = QList<HidMatch>;

inline bool matchesList(const HidMatchingList &list, quint16 vid, quint16 pid)
{
    for (const HidMatch &m : list)
        if (m.vendorId == vid && m.productId == pid)
            return true;
    return false;
}
