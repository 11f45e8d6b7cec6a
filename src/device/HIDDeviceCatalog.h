#pragma once

#include "platform/HidDeviceInfo.h"

#include <QList>
#include <QString>

#include <optional>

// Every USB device (vendor id, product id) the application talks to, in
// groups. Start-up turns it into the HID monitor's matching list, so a
// device missing from that list is never reported.
//
// Groups flagged hidden stay out of the matching list unless the build
// enables TALLOWIN_SHOW_HIDDEN_DEVICES.
namespace HIDDeviceCatalog {

struct Device {
    int vendorId = 0;
    int productId = 0;
    QString name; // free label, read by no code
    // Unset: the entry takes its group's flag.
    std::optional<bool> hiddenInRelease;
};

struct Series {
    QString name; // free label, read by no code
    bool hiddenInRelease = false;
    QList<Device> devices;
};

#ifdef TALLOWIN_SHOW_HIDDEN_DEVICES
inline constexpr bool showHiddenDevices = true;
#else
inline constexpr bool showHiddenDevices = false;
#endif

// The 19 groups, built once on first use (with the maker vendor id of the
// configuration at that moment).
const QList<Series> &allSeries();

// True when the entry is left out of a release matching list.
bool isHidden(const Series &series, const Device &device);

// The (vendor id, product id) pairs of every entry that is not hidden, in
// catalogue order, duplicates kept. With `includeHidden` every entry.
HidMatchingList monitorMatchingList(bool includeHidden = showHiddenDevices);
// Same as monitorMatchingList().
inline HidMatchingList matchingList() { return monitorMatchingList(); }

} // namespace HIDDeviceCatalog
