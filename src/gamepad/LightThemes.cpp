#include "gamepad/LightThemes.h"

#include "platform/Localizer.h"

std::optional<RGBType> rgbTypeFromRaw(int raw)
{
    if (raw < 0 || raw > int(RGBType::max))
        return std::nullopt;
    return RGBType(raw);
}

QString rgbTypeTitleKey(RGBType type)
{
    switch (type) {
    case RGBType::none:
        return QStringLiteral("空");
    case RGBType::powerOn:
        return QStringLiteral("开机");
    case RGBType::dynamic:
        return QStringLiteral("追光");
    case RGBType::hotwheel:
        return QStringLiteral("风火轮");
    case RGBType::solid:
        return QStringLiteral("固定");
    case RGBType::off:
    case RGBType::max:
        break;
    }
    return QStringLiteral("关闭");
}

QString rgbTypeTitle(RGBType type) { return L(rgbTypeTitleKey(type)); }
