/*
 * Checks raw numbers against the lighting enums and turns the lighting and combo records into
 * bytes and back. Each write and its read take the fields in one fixed order with no tags between
 * them, so a field moved or resized in one has to change in the other too. ComboConfig leaves its
 * entries to ComboContent.
 */
#include "gamepad/PlinketProRecords.h"

#include "gamepad/ConfigCodec.h"

#include "device/ByteWriter.h"
#include "device/WireRecord.h"

std::optional<RGBMode> rgbModeFromRaw(int raw)
{
    if (raw < 0 || raw > int(RGBMode::none))
        return std::nullopt;
    return RGBMode(raw);
}

std::optional<RGBModeFrequencyIdx> rgbModeFrequencyIdxFromRaw(int raw)
{
    // The count passes too: 4 gives max, which is no index into lightfrequency, and 5 gives no
    // value.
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
    // none is 255, far above max at 13, so it is let through before the range test would drop it.
    if (raw == int(RGBKeyIdx::none))
        return RGBKeyIdx::none;
    if (raw < 0 || raw > int(RGBKeyIdx::max))
        return std::nullopt;
    return RGBKeyIdx(raw);
}

void AW20144S_RGB_Config::write(ByteWriter &w) const
{
    w.u32(flag);
    w.u8(lightmode);
    // Row r, key k lies at byte 5 + 13r + k: breath (2) and a (6) give 37.
    for (const auto &row : lightbrightness)
        for (quint8 b : row)
            w.u8(b);
    for (const auto &row : lightcolor)
        for (const KRGBColor &c : row) {
            w.u8(c.r);
            w.u8(c.g);
            w.u8(c.b);
        }
    for (quint8 f : lightfrequency)
        w.u8(f);
    for (quint8 m : modelightbrightness)
        w.u8(m);
    w.u8(reserve);
}

AW20144S_RGB_Config AW20144S_RGB_Config::read(ByteReader &r)
{
    AW20144S_RGB_Config c;
    c.flag = r.u32();
    // Kept as read, not passed through rgbModeFromRaw: a mode of 9 stays in the record and is
    // written back.
    c.lightmode = r.u8();
    for (auto &row : c.lightbrightness)
        for (quint8 &b : row)
            b = r.u8();
    for (auto &row : c.lightcolor)
        for (KRGBColor &k : row) {
            k.r = r.u8();
            k.g = r.u8();
            k.b = r.u8();
        }
    for (quint8 &f : c.lightfrequency)
        f = r.u8();
    for (quint8 &m : c.modelightbrightness)
        m = r.u8();
    c.reserve = r.u8();
    return c;
}

void AW20144S_RGB_Config::append(QByteArray &out) const { out.append(encodeRecord(*this)); }

void ComboContent::write(ByteWriter &w) const
{
    w.u32(flag);
    w.u32(triggerPhysicalkey);
    for (quint32 m : comboKeymask)
        w.u32(m);
}

ComboContent ComboContent::read(ByteReader &r)
{
    ComboContent c;
    c.flag = r.u32();
    c.triggerPhysicalkey = r.u32();
    for (quint32 &m : c.comboKeymask)
        m = r.u32();
    return c;
}

void ComboConfig::write(ByteWriter &w) const
{
    w.u32(flag);
    // Entry i starts at 4 + 32i, so the last one takes bytes 132 to 163.
    for (const ComboContent &c : comboInfo)
        c.write(w);
}

ComboConfig ComboConfig::read(ByteReader &r)
{
    ComboConfig c;
    c.flag = r.u32();
    for (ComboContent &k : c.comboInfo)
        k = ComboContent::read(r);
    return c;
}

void ComboConfig::append(QByteArray &out) const { out.append(encodeRecord(*this)); }
