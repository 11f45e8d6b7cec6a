#include "device/RecordMacroFunRecord.h"

#include "device/GlobalTool.h"
#include "device/JsonReader.h"
#include "device/WireRecord.h"

#include "platform/Logging.h"

#include <QJsonArray>

// ---- RecordContent ----

QByteArray RecordContent::toBytes() const { return encodeRecord(*this); }

void RecordContent::write(ByteWriter &w) const
{
    w.u16(msTimes);
    w.u16(keys);
    w.u16(triggerValue);
    w.u16(leftJoy);
    w.u16(rightJoy);
}

RecordContent RecordContent::read(ByteReader &r)
{
    RecordContent c;
    c.msTimes = r.u16();
    c.keys = r.u16();
    c.triggerValue = r.u16();
    c.leftJoy = r.u16();
    c.rightJoy = r.u16();
    return c;
}

Decoded<RecordContent> RecordContent::fromBytes(QByteArrayView bytes)
{
    auto decoded = decodeRecord<RecordContent>(bytes);
    if (!decoded)
        debugLog() << "Insufficient bytes to create RecordContent";
    return decoded;
}

QList<RecordContent> RecordContent::records(QByteArrayView bytes)
{
    QList<RecordContent> steps;
    steps.reserve(bytes.size() / size);
    for (qsizetype at = 0; at < bytes.size(); at += size) {
        if (const auto step = fromBytes(bytes.sliced(at, qMin(size, bytes.size() - at))))
            steps.append(*step);
    }
    return steps;
}

QJsonObject RecordContent::toJson() const
{
    return {{QStringLiteral("msTimes"), msTimes},
            {QStringLiteral("keys"), keys},
            {QStringLiteral("triggerValue"), triggerValue},
            {QStringLiteral("leftJoy"), leftJoy},
            {QStringLiteral("rightJoy"), rightJoy}};
}

Decoded<RecordContent> RecordContent::fromJson(const QJsonObject &object, const QString &path)
{
    JsonReader j(object, path);
    RecordContent c;
    c.msTimes = j.u16("msTimes");
    c.keys = j.u16("keys");
    c.triggerValue = j.u16("triggerValue");
    c.leftJoy = j.u16("leftJoy");
    c.rightJoy = j.u16("rightJoy");
    return j.result(c);
}

// ---- RecordMacroContent ----

QString RecordMacroContent::nameText() const { return GlobalTool::stringFromUTF16BEBytes(name); }

void RecordMacroContent::setNameText(const QString &text)
{
    name = GlobalTool::utf16BigEndianField(text, nameSize);
}

QByteArray RecordMacroContent::toBytes() const { return encodeRecord(*this); }

void RecordMacroContent::write(ByteWriter &w) const
{
    w.fixedBytes(name, nameSize);
    w.u8(gamepadMode);
    w.u8(specialFlag);
    w.u16(maxSteps);
    w.u16(offset);
    w.u8(placehold1);
    w.u8(placehold2);
    w.u32(keyMap);
    w.u32(cyclesNum);
    w.u32(intervalMs);
}

RecordMacroContent RecordMacroContent::read(ByteReader &r)
{
    RecordMacroContent c;
    c.name = r.bytes(nameSize);
    c.gamepadMode = r.u8();
    c.specialFlag = r.u8();
    c.maxSteps = r.u16();
    c.offset = r.u16();
    c.placehold1 = r.u8();
    c.placehold2 = r.u8();
    c.keyMap = r.u32();
    c.cyclesNum = r.u32();
    c.intervalMs = r.u32();
    return c;
}

Decoded<RecordMacroContent> RecordMacroContent::fromBytes(QByteArrayView bytes)
{
    return decodeRecord<RecordMacroContent>(bytes);
}

QJsonObject RecordMacroContent::toJson() const
{
    return {{QStringLiteral("name"), jsonByteArray(name)},
            {QStringLiteral("gamepadMode"), gamepadMode},
            {QStringLiteral("specialFlag"), specialFlag},
            {QStringLiteral("maxSteps"), maxSteps},
            {QStringLiteral("offset"), offset},
            {QStringLiteral("placehold1"), placehold1},
            {QStringLiteral("placehold2"), placehold2},
            {QStringLiteral("keyMap"), double(keyMap)},
            {QStringLiteral("cyclesNum"), double(cyclesNum)},
            {QStringLiteral("intervalMs"), double(intervalMs)}};
}

Decoded<RecordMacroContent> RecordMacroContent::fromJson(const QJsonObject &object, const QString &path)
{
    JsonReader j(object, path);
    RecordMacroContent c;
    c.name = j.bytes("name");
    c.gamepadMode = j.u8("gamepadMode");
    c.specialFlag = j.u8("specialFlag");
    c.maxSteps = j.u16("maxSteps");
    c.offset = j.u16("offset");
    c.placehold1 = j.u8("placehold1");
    c.placehold2 = j.u8("placehold2");
    c.keyMap = j.u32("keyMap");
    c.cyclesNum = j.u32("cyclesNum");
    c.intervalMs = j.u32("intervalMs");
    return j.result(c);
}

// ---- RecordMacroFunRecord ----

RecordMacroFunRecord RecordMacroFunRecord::defaultRecord()
{
    RecordMacroFunRecord r;
    r.flag = recordTag;
    return r;
}

QByteArray RecordMacroFunRecord::toBytes() const { return encodeRecord(*this); }

void RecordMacroFunRecord::write(ByteWriter &w) const
{
    w.u32(flag);
    w.u8(totalCnt);
    w.u8(placehold1);
    w.u8(placehold2);
    w.u8(placehold3);
    for (const RecordMacroContent &entry : record)
        entry.write(w);
}

RecordMacroFunRecord RecordMacroFunRecord::read(ByteReader &r)
{
    RecordMacroFunRecord f;
    f.flag = r.u32();
    f.totalCnt = r.u8();
    f.placehold1 = r.u8();
    f.placehold2 = r.u8();
    f.placehold3 = r.u8();
    for (RecordMacroContent &entry : f.record)
        entry = RecordMacroContent::read(r);
    return f;
}

Decoded<RecordMacroFunRecord> RecordMacroFunRecord::fromBytes(QByteArrayView bytes)
{
    return decodeRecord<RecordMacroFunRecord>(bytes);
}

QJsonObject RecordMacroFunRecord::toJson() const
{
    QJsonArray entries;
    for (const RecordMacroContent &entry : record)
        entries.append(entry.toJson());
    return {{QStringLiteral("flag"), double(flag)},
            {QStringLiteral("totalCnt"), totalCnt},
            {QStringLiteral("placehold1"), placehold1},
            {QStringLiteral("placehold2"), placehold2},
            {QStringLiteral("placehold3"), placehold3},
            {QStringLiteral("record"), entries}};
}

Decoded<RecordMacroFunRecord> RecordMacroFunRecord::fromJson(const QJsonObject &object, const QString &path)
{
    JsonReader j(object, path);
    RecordMacroFunRecord f;
    f.flag = j.u32("flag");
    f.totalCnt = j.u8("totalCnt");
    f.placehold1 = j.u8("placehold1");
    f.placehold2 = j.u8("placehold2");
    f.placehold3 = j.u8("placehold3");
    f.record = j.recordArray<RecordMacroContent, entryCount>("record", RecordMacroContent::fromJson);
    return j.result(f);
}
