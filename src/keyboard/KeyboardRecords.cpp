/*
 * Converts the per-key light theme between its struct, the keyboard's byte block and JSON, and
 * range-checks raw effect numbers. The edition decides how many colour bytes a block holds, so
 * writing for an edition first sizes the colours and then goes through the plain toBytes(). JSON
 * keeps the colours at whatever length they have.
 */
#include "keyboard/KeyboardRecords.h"

#include "device/ByteWriter.h"

#include <QJsonArray>

std::optional<LED_THEME_TYPE> ledThemeTypeFromRaw(int raw)
{
    if (raw < 0 || raw > int(LED_THEME_TYPE::RIPPLE))
        return std::nullopt;
    return LED_THEME_TYPE(raw);
}

// Numbers differ between the families from 4 on: 4 is BREATHING here but LOOP in LED_THEME_TYPE,
// and 6 is refused here but accepted there. Decode a raw value with its own family's function.
std::optional<Tamsk_LED_THEME_TYPE> tamskLedThemeTypeFromRaw(int raw)
{
    if (raw < 0 || raw > int(Tamsk_LED_THEME_TYPE::RIPPLE))
        return std::nullopt;
    return Tamsk_LED_THEME_TYPE(raw);
}

int LEDCustomTheme::colourKeyCount(PavlinType edition)
{
    switch (edition) {
    case PavlinType::K_Xbox: return 91;
    case PavlinType::K_NorrowKB: return 72;
    default: return 92;
    }
}

QByteArray LEDCustomTheme::toBytes(PavlinType edition) const
{
    LEDCustomTheme sized = *this;
    const qsizetype colours = 3 * colourKeyCount(edition);
    // The fixed length keeps isDone in place. For K_NorrowKB it is 216 bytes: 276 colour bytes
    // lose their last 60, 30 gain 186 zeros, and isDone lands at offset 225 either way.
    sized.color = color.left(colours).leftJustified(colours, '\0');
    return sized.toBytes();
}

QByteArray LEDCustomTheme::toBytes() const
{
    ByteWriter w;
    // This is the wire order; fromBytes() lists the same fields in the same order, so change both
    // together.
    for (quint8 b : {brightness, colorFlag, type, speed, number, reserve1, reserve2, reserve3, reserve4})
        w.u8(b);
    w.bytes(color);
    w.u8(isDone);
    return w.result();
}

Decoded<LEDCustomTheme> LEDCustomTheme::fromBytes(QByteArrayView block, PavlinType edition)
{
    ByteReader r(block);
    LEDCustomTheme t;
    for (quint8 *b : {&t.brightness, &t.colorFlag, &t.type, &t.speed, &t.number, &t.reserve1, &t.reserve2,
                      &t.reserve3, &t.reserve4})
        *b = r.u8();
    t.color = r.bytes(3 * colourKeyCount(edition));
    t.isDone = r.u8();
    return r.result(std::move(t));
}

QJsonObject LEDCustomTheme::toJson() const
{
    return {{QStringLiteral("brightness"), brightness}, {QStringLiteral("colorFlag"), colorFlag},
            {QStringLiteral("type"), type},             {QStringLiteral("speed"), speed},
            {QStringLiteral("number"), number},         {QStringLiteral("reserve1"), reserve1},
            {QStringLiteral("reserve2"), reserve2},     {QStringLiteral("reserve3"), reserve3},
            {QStringLiteral("reserve4"), reserve4},     {QStringLiteral("color"), jsonByteArray(color)},
            {QStringLiteral("isDone"), isDone}};
}

Decoded<LEDCustomTheme> LEDCustomTheme::fromJson(const QJsonObject &object, const QString &path)
{
    JsonReader j(object, path);
    LEDCustomTheme t;
    t.brightness = j.u8("brightness");
    t.colorFlag = j.u8("colorFlag");
    t.type = j.u8("type");
    t.speed = j.u8("speed");
    t.number = j.u8("number");
    t.reserve1 = j.u8("reserve1");
    t.reserve2 = j.u8("reserve2");
    t.reserve3 = j.u8("reserve3");
    t.reserve4 = j.u8("reserve4");
    t.color = j.bytes("color");
    t.isDone = j.u8("isDone");
    return j.result(std::move(t));
}

QList<int> KeyboardMacrosInfo::macroKeyBits() const
{
    QList<int> out;
    for (int bit = 0; bit < 8; ++bit)
        if (macroKeyCode & (1u << bit))
            out.append(bit);
    return out;
}
