#pragma once

#include "update/FirmwareSegments.h"

#include <QByteArray>
#include <QRandomGenerator>

// A segment header followed by `data`.
inline QByteArray segmentBytes(const QByteArray &data, quint32 version = 0x0102, quint32 pid = 0x1234,
                               std::optional<quint32> desLen = std::nullopt)
{
    FIRMWARE_HEADER_T h;
    h.version = version;
    h.desAddress = 0x08004000;
    h.desLen = desLen.value_or(quint32(data.size()));
    h.pid = pid;
    h.revision = 1;
    return h.toBytes() + data;
}

// Reproducible bytes that are not all alike.
inline QByteArray patternBytes(qsizetype n, quint32 seed = 7)
{
    QRandomGenerator gen(seed);
    QByteArray out(n, '\0');
    for (qsizetype i = 0; i < n; ++i)
        out[i] = char(gen.bounded(256));
    return out;
}
