#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

// A controller's version reply: bytes 0-1 the version in hundredths (u16
// little-endian), byte 2 the beta number (0 for a release), byte 3 and
// bytes 4-5 (u16 little-endian) passed on to the update pages as read.
struct FirmwareVersion {
    quint16 version = 0;
    quint8 beta = 0;
    quint8 extraByte = 0;
    quint16 extraWord = 0;
    friend bool operator==(const FirmwareVersion &, const FirmwareVersion &) = default;
};

// Nothing for fewer than 6 bytes; further bytes are ignored.
std::optional<FirmwareVersion> parseFirmwareVersion(QByteArrayView reply);

// The update pages' text: the localised "current firmware version" label,
// then "V1.23", then " beta 2" for a beta.
QString firmwareVersionText(const FirmwareVersion &version);
