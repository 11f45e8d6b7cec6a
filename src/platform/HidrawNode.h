#pragma once

#include <QByteArray>
#include <QString>

// What the backend asks of a hidraw node beside hidapi: its report
// descriptor (the HIDIOCGRDESC ioctl), empty when it cannot be read. The
// tests' hidapi stand-in gives its emulated nodes' descriptors instead.
QByteArray hidrawReportDescriptor(const QString &path);
