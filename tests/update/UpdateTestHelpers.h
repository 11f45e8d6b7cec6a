#pragma once

#include "update/FirmwareSegments.h"

#include "emulator/EmulatedHidBackend.h"
#include "platform/Scheduler.h"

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

// The emulated backend, except that its write number `failing` (from 1 on)
// is taken and fails afterwards, as the product's backend reports a write
// its device's line could not make.
class LateWriteFailures : public EmulatedHidBackend
{
public:
    using EmulatedHidBackend::EmulatedHidBackend;
    bool writeOutputReport(qint32 id, const QByteArray &report, WriteFailed failed = {}) override
    {
        if (++writes != failing)
            return EmulatedHidBackend::writeOutputReport(id, report, failed);
        Scheduler::instance()->schedule(0, [failed] {
            if (failed)
                failed();
        });
        return true;
    }
    int failing = 0;
    int writes = 0;
};
