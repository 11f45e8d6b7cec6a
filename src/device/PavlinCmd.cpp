#include "device/PavlinCmd.h"

#include "device/EnumCases.h"

std::optional<PavlinCmd> pavlinCmdFromRaw(qint64 raw)
{
    return enumFromRaw(knownPavlinCmds, raw);
}
