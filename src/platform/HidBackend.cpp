#include "platform/HidBackend.h"

std::optional<HidDeviceInfo> HidBackend::device(qint32 id) const
{
    for (const HidDeviceInfo &d : devices())
        if (d.id == id)
            return d;
    return std::nullopt;
}
