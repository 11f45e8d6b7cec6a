/*
 * Turns raw numbers into the lighting enums with a range check before each cast, so a number past
 * the last enumerator ends as an empty optional.
 */
#include "models/plinket_pro/PlinketProRecords.h"


std::optional<RGBMode> rgbModeFromRaw(int raw)
{
    if (raw < 0 || raw > int(RGBMode::none))
        return std::nullopt;
    return RGBMode(raw);
}

std::optional<RGBModeFrequencyIdx> rgbModeFrequencyIdxFromRaw(int raw)
{
    if (raw < 0 || raw > int(RGBModeFrequencyIdx::max))
        return std::nullopt;
    return RGBModeFrequencyIdx(raw);
}

std::optional<RGBModeBrightnessMaximum> rgbModeBrightnessMaximumFromRaw(int raw)
{
    if (raw < 0 || raw > int(RGBModeBrightnessMaximum::max))
        return std::nullopt;
    return RGBModeBrightnessMaximum(raw);
}

std::optional<RGBKeyIdx> rgbKeyIdxFromRaw(int raw)
{
    // none is 255, above max, so it is let through before the range check; 13 still gives max, 14
    // gives no value.
    if (raw == int(RGBKeyIdx::none))
        return RGBKeyIdx::none;
    if (raw < 0 || raw > int(RGBKeyIdx::max))
        return std::nullopt;
    return RGBKeyIdx(raw);
}
