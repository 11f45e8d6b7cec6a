#include "gamepad/LightThemes.h"

#include "gamepad/ConfigCodec.h"

#include "device/ByteWriter.h"
#include "device/JsonReader.h"
#include "device/WireRecord.h"
#include "platform/Localizer.h"

void SixAxisParamsRecord::write(ByteWriter &w) const
{
    w.u32(flag);
    w.u32(keysMap);
    w.u8(triggerMode);
    w.u8(sensitivity);
    w.u8(deadCompensate);
    w.u8(mappingType);
}

SixAxisParamsRecord SixAxisParamsRecord::read(ByteReader &r)
{
    SixAxisParamsRecord s;
    s.flag = r.u32();
    s.keysMap = r.u32();
    s.triggerMode = r.u8();
    s.sensitivity = r.u8();
    s.deadCompensate = r.u8();
    s.mappingType = r.u8();
    return s;
}

QByteArray SixAxisParamsRecord::toBytes() const { return encodeRecord(*this); }

QJsonObject SixAxisParamsRecord::toJson() const
{
    return {{"flag", double(flag)},
            {"keysMap", double(keysMap)},
            {"triggerMode", triggerMode},
            {"sensitivity", sensitivity},
            {"deadCompensate", deadCompensate},
            {"mappingType", mappingType}};
}

Decoded<SixAxisParamsRecord> SixAxisParamsRecord::fromJson(const QJsonObject &o, const QString &path)
{
    JsonReader f(o, path);
    SixAxisParamsRecord s;
    s.flag = f.u32("flag");
    s.keysMap = f.u32("keysMap");
    s.triggerMode = f.u8("triggerMode");
    s.sensitivity = f.u8("sensitivity");
    s.deadCompensate = f.u8("deadCompensate");
    s.mappingType = f.u8("mappingType");
    return f.result(s);
}

void DynamicTheme::write(ByteWriter &w) const
{
    w.u32(flag);
    w.u32(color);
    w.u32(bgColor);
}

DynamicTheme DynamicTheme::read(ByteReader &r)
{
    DynamicTheme t;
    t.flag = r.u32();
    t.color = r.u32();
    t.bgColor = r.u32();
    return t;
}

QByteArray DynamicTheme::toBytes() const { return encodeRecord(*this); }

QJsonObject DynamicTheme::toJson() const
{
    return {{"flag", double(flag)}, {"color", double(color)}, {"bgColor", double(bgColor)}};
}

Decoded<DynamicTheme> DynamicTheme::fromJson(const QJsonObject &o, const QString &path)
{
    JsonReader f(o, path);
    DynamicTheme t;
    t.flag = f.u32("flag");
    t.color = f.u32("color");
    t.bgColor = f.u32("bgColor");
    return f.result(t);
}

void HotwheelTheme::write(ByteWriter &w) const
{
    w.u32(flag);
    w.u32(color);
    w.u32(bgColor);
    w.u8(speed);
    w.u8(palcehold1);
    w.u8(palcehold2);
    w.u8(palcehold3);
}

HotwheelTheme HotwheelTheme::read(ByteReader &r)
{
    HotwheelTheme t;
    t.flag = r.u32();
    t.color = r.u32();
    t.bgColor = r.u32();
    t.speed = r.u8();
    t.palcehold1 = r.u8();
    t.palcehold2 = r.u8();
    t.palcehold3 = r.u8();
    return t;
}

QByteArray HotwheelTheme::toBytes() const { return encodeRecord(*this); }

QJsonObject HotwheelTheme::toJson() const
{
    return {{"flag", double(flag)},      {"color", double(color)}, {"bgColor", double(bgColor)},
            {"speed", speed},            {"palcehold1", palcehold1}, {"palcehold2", palcehold2},
            {"palcehold3", palcehold3}};
}

Decoded<HotwheelTheme> HotwheelTheme::fromJson(const QJsonObject &o, const QString &path)
{
    JsonReader f(o, path);
    HotwheelTheme t;
    t.flag = f.u32("flag");
    t.color = f.u32("color");
    t.bgColor = f.u32("bgColor");
    t.speed = f.u8("speed");
    t.palcehold1 = f.u8("palcehold1");
    t.palcehold2 = f.u8("palcehold2");
    t.palcehold3 = f.u8("palcehold3");
    return f.result(t);
}

void SingleTheme::write(ByteWriter &w) const
{
    w.u32(flag);
    for (quint32 c : color)
        w.u32(c);
}

SingleTheme SingleTheme::read(ByteReader &r)
{
    SingleTheme t;
    t.flag = r.u32();
    for (quint32 &c : t.color)
        c = r.u32();
    return t;
}

QByteArray SingleTheme::toBytes() const { return encodeRecord(*this); }

QJsonObject SingleTheme::toJson() const { return {{"flag", double(flag)}, {"color", jsonNumberArray(color)}}; }

Decoded<SingleTheme> SingleTheme::fromJson(const QJsonObject &o, const QString &path)
{
    JsonReader f(o, path);
    SingleTheme t;
    t.flag = f.u32("flag");
    t.color = f.unsignedArray<quint32, colorCount>("color", 0xFFFFFFFFu);
    return f.result(t);
}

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
