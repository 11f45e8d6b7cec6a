#include "models/trevel/KeyboardTrevelRecords.h"

namespace {

QByteArray fitted(const QByteArray &bytes, qsizetype width)
{
    return bytes.left(width).leftJustified(width, '\0');
}

} // namespace

std::optional<LEDThemeType> trevelThemeFromRaw(quint8 raw)
{
    if (raw > quint8(LEDThemeType::max))
        return std::nullopt;
    return LEDThemeType(raw);
}

void KeyboardTrevelMappingInfo::write(ByteWriter &w) const
{
    KeyboardTrevelMappingInfo out = *this;
    out.profileName = fitted(profileName, nameSize);
    out.reserve = fitted(reserve, 3);
    Wire::write(w, out);
}

KeyboardTrevelMappingInfo KeyboardTrevelMappingInfo::read(ByteReader &r)
{
    KeyboardTrevelMappingInfo info = Wire::read<KeyboardTrevelMappingInfo>(r);
    for (KeyboardMapping &m : info.keyboardMappings) {
        m.keyCode &= 0xFF;
        if (m.mappingType > 6)
            m.mappingType = 0;
    }
    return info;
}

void LEDTrevelCustomTheme::write(ByteWriter &w) const
{
    LEDTrevelCustomTheme out = *this;
    out.color = fitted(color, colourSize);
    Wire::write(w, out);
}
