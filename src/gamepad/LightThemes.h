#pragma once

#include "device/ByteReader.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <array>
#include <optional>

class ByteWriter;

// Gyroscope settings of one slot: 12 bytes.
struct SixAxisParamsRecord {
    static constexpr qsizetype size = 12;
    quint32 flag = 0;
    quint32 keysMap = 0; // KeyMap bit mask of the key that enables the gyroscope
    quint8 triggerMode = 0;
    quint8 sensitivity = 0;
    quint8 deadCompensate = 0;
    quint8 mappingType = 0;

    void write(ByteWriter &w) const;
    static SixAxisParamsRecord read(ByteReader &r);
    QByteArray toBytes() const;
    QJsonObject toJson() const;
    static Decoded<SixAxisParamsRecord> fromJson(const QJsonObject &o, const QString &path = {});
    friend bool operator==(const SixAxisParamsRecord &, const SixAxisParamsRecord &) = default;
};

// Light mode "dynamic" (chasing light): 12 bytes. Colours are 0xAARRGGBB.
struct DynamicTheme {
    static constexpr qsizetype size = 12;
    quint32 flag = 0;
    quint32 color = 0;
    quint32 bgColor = 0;

    void write(ByteWriter &w) const;
    static DynamicTheme read(ByteReader &r);
    QByteArray toBytes() const;
    QJsonObject toJson() const;
    static Decoded<DynamicTheme> fromJson(const QJsonObject &o, const QString &path = {});
    friend bool operator==(const DynamicTheme &, const DynamicTheme &) = default;
};

// Light mode "hotwheel": 16 bytes. The placeholder names are the stored
// JSON keys and keep their spelling.
struct HotwheelTheme {
    static constexpr qsizetype size = 16;
    quint32 flag = 0;
    quint32 color = 0;
    quint32 bgColor = 0;
    quint8 speed = 0;
    quint8 palcehold1 = 0;
    quint8 palcehold2 = 0;
    quint8 palcehold3 = 0;

    void write(ByteWriter &w) const;
    static HotwheelTheme read(ByteReader &r);
    QByteArray toBytes() const;
    QJsonObject toJson() const;
    static Decoded<HotwheelTheme> fromJson(const QJsonObject &o, const QString &path = {});
    friend bool operator==(const HotwheelTheme &, const HotwheelTheme &) = default;
};

// Light mode "solid": one colour per light segment, 24 segments (two rings
// of 12) in the configuration blocks: 100 bytes.
struct SingleTheme {
    static constexpr qsizetype colorCount = 24;
    static constexpr qsizetype size = 4 + 4 * colorCount;
    quint32 flag = 0;
    std::array<quint32, colorCount> color{};

    void write(ByteWriter &w) const;
    static SingleTheme read(ByteReader &r);
    QByteArray toBytes() const;
    QJsonObject toJson() const;
    static Decoded<SingleTheme> fromJson(const QJsonObject &o, const QString &path = {});
    friend bool operator==(const SingleTheme &, const SingleTheme &) = default;
};

// The light themes a new slot ships with, each flagged with `tag`.
template <typename Slot>
void fillShippedThemes(Slot &s, quint32 tag)
{
    s.dynamic = DynamicTheme{tag, 0x00260032, 0x00084E50};
    s.hotwheel = HotwheelTheme{tag, 0x00CC6200, 0x00CC0000, 8, 0, 0, 0};
    s.single.flag = tag;
    s.single.color.fill(0x007E3200);
}

// Light mode of the rings; the code is the case position.
enum class RGBType : quint8 { none = 0, powerOn, dynamic, hotwheel, solid, off, max };

std::optional<RGBType> rgbTypeFromRaw(int raw);
// The string-table key of the mode's title ("关闭" for off and max alike).
QString rgbTypeTitleKey(RGBType type);
// The localised title.
QString rgbTypeTitle(RGBType type);
