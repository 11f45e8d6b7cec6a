#pragma once

#include "device/WireRecord.h"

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

    static constexpr auto fields = std::tuple{Wire::field("version", &FirmwareVersion::version),
                                              Wire::field("beta", &FirmwareVersion::beta).at(2),
                                              Wire::field("extraByte", &FirmwareVersion::extraByte).at(3),
                                              Wire::field("extraWord", &FirmwareVersion::extraWord).at(4)};
    static constexpr qsizetype size = 6;
    static_assert(Wire::checkLayout(fields, size));
    TALLOWIN_WIRE_RECORD(FirmwareVersion)
    TALLOWIN_WIRE_DECODE(FirmwareVersion)
};

// Nothing for fewer than 6 bytes; further bytes are ignored.
std::optional<FirmwareVersion> parseFirmwareVersion(QByteArrayView reply);

// The update pages' text: the localised "current firmware version" label,
// then "V1.23", then " beta 2" for a beta.
QString firmwareVersionText(const FirmwareVersion &version);
