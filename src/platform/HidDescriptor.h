#pragma once

#include <QByteArray>

// Reads what the program needs from a HID report descriptor.
namespace HidDescriptor {

// The size in bytes of the device's largest input report, report id byte
// included when the device numbers its reports (the convention of the
// device tables, which compare it with 0, 31 and 64). 0 when the
// descriptor declares no input report. A truncated or malformed descriptor
// gives the size of what could be read; it never reads past the end.
int largestInputReportSize(const QByteArray &descriptor);

} // namespace HidDescriptor
