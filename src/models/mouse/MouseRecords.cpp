/*
 * Converts the mouse's setting records to and from JSON and encodes requests as byte packets. A
 * record's fromJson() reads its fields through a MacroJson that remembers a failure, and
 * mouseJsonEnd() settles at the end whether the caller gets the record or the error; errors of
 * nested records gain the key they were found under on the way up. A request starts in one of the
 * RequestType functions, which set the kind and the few fields it needs; buildMouseRequest() reads
 * the same fields back, and makeMousePacket() puts the four header bytes in front.
 */
#include "models/mouse/MouseRecords.h"

#include "macro/MacroJson.h"

#include <QJsonArray>

namespace {

using Kind = RequestType::Kind;

// Low byte first: 1200 is 0x04B0 and goes out as B0 04.
void appendLe16(QByteArray &out, quint16 v)
{
    out.append(char(v & 0xFF));
    out.append(char(v >> 8));
}

QJsonArray mouseNumberList(const QList<quint16> &values)
{
    QJsonArray a;
    for (quint16 v : values)
        a.append(int(v));
    return a;
}

// A list of 16-bit numbers under `key`.
QList<quint16> mouseReadU16List(MacroJson &j, const char *key)
{
    QList<quint16> out;
    const QJsonArray a = j.array(QString::fromLatin1(key));
    // An empty list does not tell a failure from an empty array; the failure stays in j, where
    // mouseJsonEnd() finds it. A failure from an earlier field also ends the read here.
    if (!j.ok())
        return out;
    for (const QJsonValue &v : a) {
        // One bad entry discards the whole list: 65535 is taken, 65536 is not.
        const auto n = JsonNumber::unsignedUpTo(v, 0xFFFF);
        if (!n) {
            j.fail(QStringLiteral("\"%1\" holds a value that is not a 16-bit number").arg(QLatin1String(key)));
            return {};
        }
        out.append(quint16(*n));
    }
    return out;
}

// T needs a static fromJson() that returns a Decoded<T>. As with the number lists, a single bad
// record empties the result and leaves the reason in j, prefixed with the key, as in
// "functionKey": not an object.
template <typename T>
QList<T> mouseReadRecords(MacroJson &j, const char *key)
{
    QList<T> out;
    const QJsonArray a = j.array(QString::fromLatin1(key));
    if (!j.ok())
        return out;
    for (const QJsonValue &v : a) {
        auto r = T::fromJson(v);
        if (!r) {
            j.fail(QStringLiteral("\"%1\": %2").arg(QLatin1String(key), r.error()));
            return {};
        }
        out.append(*r);
    }
    return out;
}

// Has to be the last call of a fromJson(), since the reads before it carry on after a failure and
// leave a half-filled value that must not get out.
template <typename T>
Decoded<T> mouseJsonEnd(const MacroJson &j, T value)
{
    if (!j.ok())
        return std::unexpected(j.error());
    return value;
}

} // namespace

// The header goes out lowest byte first, and only the low five bits of that first byte are kept:
// 0x04030221 becomes 01 02 03 04, followed by the payload.
QByteArray makeMousePacket(quint32 header, const QByteArray &payload)
{
    QByteArray out;
    out.append(char(header & 0x1F));
    out.append(char((header >> 8) & 0xFF));
    out.append(char((header >> 16) & 0xFF));
    out.append(char(header >> 24));
    return out + payload;
}

std::optional<LightEffectMode> lightEffectModeFrom(quint8 raw)
{
    // Relies on reactive being the highest mode and on there being no gaps below it, as any
    // smaller number is cast unchecked against the names.
    if (raw > quint8(LightEffectMode::reactive))
        return std::nullopt;
    return LightEffectMode(raw);
}

// The minor number is padded to two digits, so 1 and 5 give 1.05 while 1 and 12 give 1.12.
QString mouseVersionText(quint8 major, quint8 minor)
{
    return QString::number(major) + (minor >= 10 ? QStringLiteral(".") : QStringLiteral(".0")) + QString::number(minor);
}

// --- JSON forms ----------------------------------------------------------------

QJsonObject DPIConfig::toJson() const
{
    return {{"maxLevel", maxLevel}, {"currentIndex", currentIndex}, {"dpiValues", mouseNumberList(dpiValues)}};
}

Decoded<DPIConfig> DPIConfig::fromJson(const QJsonValue &v)
{
    // toObject() gives an empty object for any other kind of value, so the reader can be set up
    // first and the wrong kind recorded as a failure right after.
    MacroJson j(v.toObject());
    if (!v.isObject())
        j.fail(QStringLiteral("not an object"));
    DPIConfig c;
    // The bounds match the eight bits that the cast leaves.
    c.maxLevel = quint8(j.integer(QStringLiteral("maxLevel"), 0, 0xFF));
    c.currentIndex = quint8(j.integer(QStringLiteral("currentIndex"), 0, 0xFF));
    c.dpiValues = mouseReadU16List(j, "dpiValues");
    return mouseJsonEnd(j, c);
}

QJsonObject XYAxisDPIConfig::toJson() const
{
    return {{"axis", axis}, {"enableMask", enableMask}, {"dpiValues", mouseNumberList(dpiValues)}};
}

Decoded<XYAxisDPIConfig> XYAxisDPIConfig::fromJson(const QJsonValue &v)
{
    MacroJson j(v.toObject());
    if (!v.isObject())
        j.fail(QStringLiteral("not an object"));
    XYAxisDPIConfig c;
    c.axis = quint8(j.integer(QStringLiteral("axis"), 0, 0xFF));
    c.enableMask = quint8(j.integer(QStringLiteral("enableMask"), 0, 0xFF));
    c.dpiValues = mouseReadU16List(j, "dpiValues");
    return mouseJsonEnd(j, c);
}

// Bit i of the mask becomes flag i, for bits 0 to 5: 0x05 appends true, false, true and three
// times false. Bits 6 and 7 are not carried over, and an axis number other than 0 is labelled Y.
XYDPIData XYDPIData::fromAxisConfig(const XYAxisDPIConfig &c)
{
    XYDPIData d;
    d.axis = c.axis == 0 ? QStringLiteral("X") : QStringLiteral("Y");
    for (int i = 0; i < 6; ++i)
        d.enables.append((c.enableMask >> i) & 1);
    d.dpis = c.dpiValues;
    return d;
}

// The way back from fromAxisConfig(): flags true, false, true set bits 0 and 2. The axis label is
// not looked at, so the caller has to pass the number that belongs to it. Flags past the eighth
// are ignored, as the mask has no bit for them.
XYAxisDPIConfig XYDPIData::toAxisConfig(quint8 axisNumber) const
{
    XYAxisDPIConfig c;
    c.axis = axisNumber;
    for (int i = 0; i < enables.size() && i < 8; ++i)
        if (enables[i])
            c.enableMask |= quint8(1u << i);
    c.dpiValues = dpis;
    return c;
}

QJsonObject XYDPIData::toJson() const
{
    QJsonArray flags;
    for (bool b : enables)
        flags.append(b);
    return {{"axis", axis}, {"enables", flags}, {"dpis", mouseNumberList(dpis)}};
}

Decoded<XYDPIData> XYDPIData::fromJson(const QJsonValue &v)
{
    MacroJson j(v.toObject());
    if (!v.isObject())
        j.fail(QStringLiteral("not an object"));
    XYDPIData d;
    d.axis = j.string(QStringLiteral("axis"));
    const QJsonArray flags = j.array(QStringLiteral("enables"));
    // Without this, flags that a new XYDPIData may start with would stay in front of the ones
    // read.
    d.enables.clear();
    for (const QJsonValue &f : flags) {
        if (!f.isBool()) {
            j.fail(QStringLiteral("\"enables\" holds a value that is not a boolean"));
            break;
        }
        d.enables.append(f.toBool());
    }
    d.dpis = mouseReadU16List(j, "dpis");
    return mouseJsonEnd(j, d);
}

QJsonObject MouseFunctionKeyModel::toJson() const
{
    // functionIndex uses all 32 bits unsigned, so it is widened; as a plain int, 0xFFFFFFFF would
    // be stored as -1.
    QJsonObject o{{"isMacro", isMacro}, {"hardwareIndex", hardwareIndex}, {"functionIndex", qint64(functionIndex)}};
    if (!macroName.isEmpty())
        o.insert(QStringLiteral("macroName"), macroName);
    return o;
}

Decoded<MouseFunctionKeyModel> MouseFunctionKeyModel::fromJson(const QJsonValue &v)
{
    MacroJson j(v.toObject());
    if (!v.isObject())
        j.fail(QStringLiteral("not an object"));
    MouseFunctionKeyModel m;
    m.isMacro = j.boolean(QStringLiteral("isMacro"));
    m.hardwareIndex = quint8(j.integer(QStringLiteral("hardwareIndex"), 0, 0xFF));
    m.functionIndex = quint32(j.integer(QStringLiteral("functionIndex"), 0, 0xFFFFFFFFll));
    // The one optional key: toJson() leaves it out when the name is empty, so its absence is no
    // failure and the name stays empty. MouseProfileWriter::macrosFor() then looks the macro up by
    // its button.
    if (j.ok() && v.toObject().contains(QStringLiteral("macroName")))
        m.macroName = j.string(QStringLiteral("macroName"));
    return mouseJsonEnd(j, m);
}

// The mode is the key of an object with a single, empty member, as in {"leftHand": {}}, and
// handModeFromJson() accepts no other shape.
QJsonObject handModeJson(HandMode mode)
{
    return {{mode == HandMode::leftHand ? QStringLiteral("leftHand") : QStringLiteral("rightHand"), QJsonObject()}};
}

Decoded<HandMode> handModeFromJson(const QJsonValue &v)
{
    const QJsonObject o = v.toObject();
    const QString bad = QStringLiteral("Invalid number of keys found, expected one.");
    // The size has to be checked before begin() is used below, as an empty object has no first
    // member.
    if (!v.isObject() || o.size() != 1)
        return std::unexpected(bad);
    const QString key = o.begin().key();
    if (key != QLatin1String("leftHand") && key != QLatin1String("rightHand"))
        return std::unexpected(bad);
    if (!o.begin().value().isObject())
        return std::unexpected(QStringLiteral("\"%1\" is not an object").arg(key));
    return key == QLatin1String("leftHand") ? HandMode::leftHand : HandMode::rightHand;
}

MouseSlotConfig MouseSlotConfig::makeDefault()
{
    MouseSlotConfig c;
    // Pairs of hardware index and function index. The hardware indexes are not continuous, going
    // from 4 to 9, so an entry's place in functionKey is not its button's number.
    const std::pair<quint8, quint32> keys[] = {{0, 1}, {1, 2}, {2, 3}, {3, 5}, {4, 4}, {9, 255}, {10, 255}};
    for (const auto &[hw, fn] : keys)
        c.functionKey.append({false, hw, fn});
    const QList<quint16> dpis{800, 1200, 1600, 2400, 3200, 6400};
    // 0x3F has its six low bits set, one for each of the six values, so both axes start with all
    // of them enabled.
    c.xyAxisDPIConfig = {{0, 0x3F, dpis}, {1, 0x3F, dpis}};
    c.dpiConfig = {5, 0, {250, 500, 1000, 2000, 4000}};
    return c;
}

// The keys have to stay the same as those fromJson() asks for; renaming one means changing both,
// and stored profiles would no longer read.
QJsonObject MouseSlotConfig::toJson() const
{
    QJsonArray keys;
    for (const auto &k : functionKey)
        keys.append(k.toJson());
    QJsonArray axes;
    for (const auto &a : xyAxisDPIConfig)
        axes.append(a.toJson());
    return {{"configName", configName},
            {"handMode", handModeJson(handMode)},
            {"functionKey", keys},
            {"xyAxisDPIConfig", axes},
            {"xyDPIData", xyDPIData.toJson()},
            {"dpiConfig", dpiConfig.toJson()},
            {"mouseReportRateLevel", mouseReportRateLevel},
            {"mouseDpiHz", mouseDpiHz},
            {"mouseLODDistance", mouseLODDistance},
            {"mouseWheelDirection", mouseWheelDirection},
            {"mouseSpeed", mouseSpeed},
            {"mouseMacroKey", mouseMacroKey}};
}

Decoded<MouseSlotConfig> MouseSlotConfig::fromJson(const QJsonValue &v)
{
    MacroJson j(v.toObject());
    if (!v.isObject())
        j.fail(QStringLiteral("not an object"));
    MouseSlotConfig c;
    c.configName = j.string(QStringLiteral("configName"));
    const QJsonValue hand = j.value(QStringLiteral("handMode"));
    // The nested value is decoded only while nothing has failed, so that a missing key is not
    // followed by a second complaint about the value's shape. The same holds for xyDPIData and
    // dpiConfig below.
    if (j.ok()) {
        auto h = handModeFromJson(hand);
        if (h)
            c.handMode = *h;
        else
            j.fail(QStringLiteral("\"handMode\": ") + h.error());
    }
    c.functionKey = mouseReadRecords<MouseFunctionKeyModel>(j, "functionKey");
    c.xyAxisDPIConfig = mouseReadRecords<XYAxisDPIConfig>(j, "xyAxisDPIConfig");
    const QJsonValue xy = j.value(QStringLiteral("xyDPIData"));
    if (j.ok()) {
        auto d = XYDPIData::fromJson(xy);
        if (d)
            c.xyDPIData = *d;
        else
            j.fail(QStringLiteral("\"xyDPIData\": ") + d.error());
    }
    const QJsonValue dpi = j.value(QStringLiteral("dpiConfig"));
    if (j.ok()) {
        auto d = DPIConfig::fromJson(dpi);
        if (d)
            c.dpiConfig = *d;
        else
            j.fail(QStringLiteral("\"dpiConfig\": ") + d.error());
    }
    // These are the limits of a signed 32-bit number, not of each setting: a mouseLODDistance of 7
    // is within them, although buildMouseRequest() encodes only 1 and 2.
    const qint64 lo = std::numeric_limits<qint32>::min();
    const qint64 hi = std::numeric_limits<qint32>::max();
    c.mouseReportRateLevel = j.integer(QStringLiteral("mouseReportRateLevel"), lo, hi);
    c.mouseDpiHz = j.integer(QStringLiteral("mouseDpiHz"), lo, hi);
    c.mouseLODDistance = j.integer(QStringLiteral("mouseLODDistance"), lo, hi);
    c.mouseWheelDirection = j.integer(QStringLiteral("mouseWheelDirection"), lo, hi);
    c.mouseSpeed = j.integer(QStringLiteral("mouseSpeed"), lo, hi);
    c.mouseMacroKey = j.integer(QStringLiteral("mouseMacroKey"), lo, hi);
    return mouseJsonEnd(j, c);
}

// --- Requests --------------------------------------------------------------------

RequestType RequestType::dpiConfig(quint8 maxDpi, quint8 currentIndex, quint16 dpi)
{
    // The fields a, b and value have no fixed meaning; the kind decides it. Whatever is put in
    // them here must be read back the same way in the matching case of buildMouseRequest().
    RequestType r = plain(Kind::mouseDpiConfig);
    r.a = maxDpi;
    r.b = currentIndex;
    r.value = dpi;
    return r;
}
RequestType RequestType::functionKeyConfig(quint8 keyIndex, quint32 functionIndex)
{
    RequestType r = plain(Kind::mouseFunctionKeyConfig);
    r.a = keyIndex;
    r.value = functionIndex;
    return r;
}
RequestType RequestType::reportRateConfig(quint8 currentIndex) { auto r = plain(Kind::mouseReportRateConfig); r.a = currentIndex; return r; }
RequestType RequestType::macroConfig(const MacroConfig &c) { auto r = plain(Kind::mouseMacroConfig); r.macro = c; return r; }
RequestType RequestType::lightEffect(const LightEffectConfig &c) { auto r = plain(Kind::mouseLightEffect); r.light = c; return r; }
RequestType RequestType::wheelDirection(quint8 direction) { auto r = plain(Kind::configMouseWheelDirection); r.a = direction; return r; }
RequestType RequestType::readName(const QByteArray &payload) { auto r = plain(Kind::readDeviceName); r.bytes = payload; return r; }
// The payload is taken as it comes and sent unchanged, so the caller has to lay out its bytes and
// keep it within 60.
RequestType RequestType::configureName(const QByteArray &payload) { auto r = plain(Kind::configureDeviceName); r.bytes = payload; return r; }
RequestType RequestType::lodDistance(quint8 distance) { auto r = plain(Kind::configureLODDistance); r.a = distance; return r; }
RequestType RequestType::heartbeatRequest(HeartbeatType t) { auto r = plain(Kind::mouseHeartbeat); r.heartbeat = t; return r; }
RequestType RequestType::wheelSpeed(quint8 speed) { auto r = plain(Kind::mouseWheelSpeedConfig); r.a = speed; return r; }
RequestType RequestType::handModeConfig(bool isLeftHanded) { auto r = plain(Kind::mouseHandModeConfig); r.flag = isLeftHanded; return r; }
RequestType RequestType::profileConfig(quint8 index) { auto r = plain(Kind::mouseProfileConfig); r.a = index; return r; }
RequestType RequestType::xyAxisDPI(quint8 xy) { auto r = plain(Kind::mouseXYAxisDPI); r.a = xy; return r; }
RequestType RequestType::xyAxisDPIConfig(const XYAxisDPIConfig &c) { auto r = plain(Kind::mouseXYAxisDPIConfig); r.axis = c; return r; }
RequestType RequestType::gameModeConfig(quint8 mode, const QList<GameModeKeyConfig> &keys)
{
    auto r = plain(Kind::mouseGameModeConfig);
    r.a = mode;
    r.gameKeys = keys;
    return r;
}
RequestType RequestType::keyTriggerLevelConfig(quint8 cmd, const QByteArray &levels)
{
    auto r = plain(Kind::mouseKeyTriggerLevelConfig);
    r.a = cmd;
    r.bytes = levels;
    return r;
}
RequestType RequestType::pairConfig(quint32 address) { auto r = plain(Kind::mouse24GPairConfig); r.value = address; return r; }

// Only encodes, sending nothing, so it can also be called to learn what a request looks like.
// Returns nullopt for a value that a case refuses or for a payload that is too long, and callers
// have to expect that wherever the values come from a profile or a user.
std::optional<QByteArray> buildMouseRequest(const RequestType &r)
{
    using namespace MousePacket;
    // The last argument is 4 for requests that change something and 1 for the others. A setting
    // often has the same command both ways: 0x12 with 4 writes the DPI, with 1 it reads it.
    auto h = [](quint8 kind, quint8 group, quint8 cmd, quint8 access) { return header(kind, group, cmd, access); };
    quint32 hd = 0;
    QByteArray p;
    switch (r.kind) {
    case Kind::mouseDpiConfig:
        hd = h(1, 6, 0x12, 4);
        // For a maximum of 5, index 0 and 1600 DPI the payload is 05 00 40 06.
        p.append(char(r.a));
        p.append(char(r.b));
        appendLe16(p, quint16(r.value));
        break;
    case Kind::mouseFunctionKeyConfig:
        hd = h(1, 6, 0x10, 4);
        p.append('\0');
        p.append(char(r.a));
        // The low half goes first, each half low byte first, which makes the whole number
        // little-endian: function 255 on key 9 gives 00 09 FF 00 00 00.
        appendLe16(p, quint16(r.value & 0xFFFF));
        appendLe16(p, quint16(r.value >> 16));
        break;
    case Kind::mouseReportRateConfig:
        hd = h(1, 6, 0x0D, 4);
        p.append('\0');
        p.append(char(r.a));
        break;
    case Kind::mouseMacroConfig:
        // The handle has to fit 16 bits even though four bytes are sent for it.
        if (r.macro.macroHandle >= 0x10000)
            return std::nullopt;
        hd = h(1, 6, 0x0F, 4);
        p.append(char(1));
        p.append(char(r.macro.index));
        // The repeat count and the handle go high byte first, unlike the numbers written by
        // appendLe16(): 300 repeats are 01 2C.
        p.append(char(r.macro.repeatCount >> 8));
        p.append(char(r.macro.repeatCount & 0xFF));
        for (int shift = 24; shift >= 0; shift -= 8)
            p.append(char((r.macro.macroHandle >> shift) & 0xFF));
        break;
    case Kind::mouseLightEffect:
        hd = h(1, 6, 0x11, 4);
        // The order of this list is the order of the bytes in the packet.
        for (quint8 v : {r.light.group, quint8(r.light.mode), r.light.speed, r.light.brightness, r.light.red,
                         r.light.green, r.light.blue})
            p.append(char(v));
        break;
    case Kind::configMouseWheelDirection:
        if (r.a > 1)
            return std::nullopt;
        hd = h(1, 6, 0x23, 4);
        p.append(char(r.a));
        break;
    case Kind::readDeviceName: hd = h(1, 6, 0x1C, 1); p = r.bytes; break;
    case Kind::configureDeviceName: hd = h(1, 6, 0x1C, 4); p = r.bytes; break;
    case Kind::configureLODDistance:
        // Unlike the wheel direction, which takes 0 or 1, the distance counts from 1, so a field
        // left at 0 is refused.
        if (r.a < 1 || r.a > 2)
            return std::nullopt;
        hd = h(1, 6, 0x26, 4);
        p.append(char(r.a));
        break;
    case Kind::mouseHeartbeat: hd = h(6, 1, 0x23, 1); p.append(char(r.heartbeat)); break;
    case Kind::mouseWheelSpeedConfig: hd = h(1, 6, 0x24, 4); p.append(char(r.a)); break;
    case Kind::mouseHandModeConfig: hd = h(1, 6, 0x27, 4); p.append(char(r.flag ? 1 : 0)); break;
    case Kind::mouseProfileConfig: hd = h(1, 6, 0x17, 4); p.append(char(3)); p.append(char(r.a)); break;
    case Kind::mouseXYAxisDPI: hd = h(1, 6, 0x28, 1); p.append(char(r.a)); break;
    case Kind::mouseXYAxisDPIConfig:
        hd = h(1, 6, 0x28, 4);
        p.append(char(r.axis.axis));
        p.append(char(r.axis.enableMask));
        // The number of values is not sent. Six values make a payload of 2 + 12 = 14 bytes; 29 are
        // the most that fit.
        for (quint16 v : r.axis.dpiValues)
            appendLe16(p, v);
        break;
    case Kind::mouseGameModeConfig:
        hd = h(1, 6, 0x2A, 4);
        p.append(char(r.a));
        // Two bytes a key after the mode byte: 29 keys take 59 bytes, while 30 would take 61 and
        // be refused at the end.
        for (const auto &k : r.gameKeys) {
            p.append(char(k.keyIndex));
            p.append(char(k.isBlocked ? 1 : 0));
        }
        break;
    case Kind::mouseKeyTriggerLevelConfig: hd = h(1, 6, 0x2B, 4); p.append(char(r.a)); p += r.bytes; break;
    case Kind::mouse24GPairConfig:
        hd = h(1, 1, 0x30, 4);
        // High byte first, so 0x12345678 goes out as 12 34 56 78.
        for (int shift = 24; shift >= 0; shift -= 8)
            p.append(char((r.value >> shift) & 0xFF));
        break;
    case Kind::mouseReceiverVersion: hd = h(6, 2, 0x03, 1); break;
    case Kind::mouseVersion: hd = h(1, 4, 0x04, 1); break;
    case Kind::mouseActivity: hd = h(6, 3, 0x0A, 1); break;
    case Kind::mouseBattery: hd = h(1, 1, 0x02, 1); break;
    case Kind::mouseChargingStatus: hd = h(1, 2, 0x0A, 1); break;
    case Kind::mouseDpiValue: hd = h(1, 6, 0x12, 1); break;
    case Kind::mouseDeviceSN: hd = h(1, 1, 0x0B, 1); break;
    // The length is given because the bytes begin with zeros, at which a plain C string would end.
    case Kind::mouseFunctionKey: hd = h(1, 6, 0x14, 1); p = QByteArray("\x00\x00\x07", 3); break;
    case Kind::mouseGetKeyConfig: hd = h(1, 6, 0x10, 1); break;
    case Kind::mouseReportRate: hd = h(1, 6, 0x0D, 1); break;
    case Kind::mouseWheelSpeed: hd = h(1, 6, 0x24, 1); break;
    case Kind::mouseHandMode: hd = h(1, 6, 0x27, 1); break;
    case Kind::mouseProfile: hd = 0; break;
    case Kind::mouseFactoryReset: hd = h(1, 1, 0x31, 4); break;
    case Kind::mouseCreateNewConfigFactoryReset: hd = h(1, 1, 0x33, 4); break;
    case Kind::mouseWheelDirection: hd = h(1, 6, 0x23, 1); break;
    case Kind::readLODDistance: hd = h(1, 6, 0x26, 1); break;
    case Kind::mouseLightEffectRead: hd = h(1, 6, 0x11, 1); break;
    case Kind::mouseGameMode: hd = h(1, 6, 0x2A, 1); break;
    case Kind::mouseKeyTriggerLevel: hd = h(1, 6, 0x2B, 1); break;
    case Kind::mouse24GPair: hd = h(1, 6, 0x30, 1); break;
    case Kind::mouseGetType: hd = h(1, 6, 0x25, 1); break;
    }
    // With the four header bytes this keeps a packet to 64 bytes at most. It is checked once here,
    // after the switch, so it also covers the payloads passed in ready-made and a newly added
    // kind. A payload that is too long is refused whole, not cut.
    if (p.size() > 60)
        return std::nullopt;
    return makeMousePacket(hd, p);
}
