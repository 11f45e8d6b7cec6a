/*
 * Converts macros and their steps to JSON and back, and turns recorded steps into key units with
 * their delays. Decoding reads the fields through a MacroJson reader, which keeps an error until
 * ok() is asked, and then checks that numbers name real enum values. An error in a step, a key
 * code or the execution mode is passed upwards, so the macro is refused as a whole instead of
 * being loaded in part. The field names have to stay the same in toJson() and fromJson().
 */
#include "macro/MacroDataModel.h"

#include "macro/MacroJson.h"

namespace {

// Whole numbers a JSON number holds exactly.
constexpr qint64 kMaxExact = qint64(1) << 53;

} // namespace

// The raw values have gaps, so each is matched by itself. An unknown number gives no value rather
// than an enum outside its range.
std::optional<KeyStatusEnum> keyStatusFromRaw(int raw)
{
    switch (raw) {
    case 0x81: return KeyStatusEnum::KeyDown;
    case 0x01: return KeyStatusEnum::KeyUp;
    case 0x0F: return KeyStatusEnum::KeyTime;
    default: return std::nullopt;
    }
}

std::optional<PavlinKeyStatusEnum> pavlinKeyStatusFromRaw(int raw)
{
    // These values are consecutive, so a range check is enough; 0 is refused.
    if (raw >= 1 && raw <= 3)
        return PavlinKeyStatusEnum(raw);
    return std::nullopt;
}

// Indexed by the enum's value when writing and turned back into it when reading, so the order must
// follow the enum. The names are part of the stored form, and a changed name would make macros
// stored earlier fail to decode.
static const char *const kExecuteNames[] = {"single", "repeatNub", "multi"};

// The mode is the key of an object that holds an empty object: repeatNub is written as
// {"repeatNub": {}}.
QJsonObject macroExecuteToJson(MacroExecuteEnum mode)
{
    return QJsonObject{{QLatin1String(kExecuteNames[int(mode)]), QJsonObject{}}};
}

MacroDecoded<MacroExecuteEnum> macroExecuteFromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::unexpected(QStringLiteral("execution mode is not an object"));
    const QJsonObject o = value.toObject();
    // The key itself carries the mode, so none or several would leave it undecided.
    if (o.size() != 1)
        return std::unexpected(QStringLiteral("Invalid number of keys found, expected one."));
    const QString key = o.begin().key();
    for (int i = 0; i < 3; ++i) {
        if (key == QLatin1String(kExecuteNames[i])) {
            // {"single": 1} is refused, while anything inside the inner object is ignored.
            if (!o.begin().value().isObject())
                return std::unexpected(QStringLiteral("execution mode \"%1\" does not hold an object").arg(key));
            return MacroExecuteEnum(i);
        }
    }
    return std::unexpected(QStringLiteral("unknown execution mode \"%1\"").arg(key));
}

// Any row other than 0 and 1 counts as multi, negative ones included.
MacroExecuteEnum macroExecuteFromRow(int row)
{
    if (row == 0)
        return MacroExecuteEnum::single;
    if (row == 1)
        return MacroExecuteEnum::repeatNub;
    return MacroExecuteEnum::multi;
}

// The bound 6 appears again in allMacroDeviceTypes() and macroDeviceTypeName(), next to its table
// of names. A new type has to be added in all of them.
std::optional<MacroDeviceType> macroDeviceTypeFromRaw(int raw)
{
    if (raw >= 0 && raw <= 6)
        return MacroDeviceType(raw);
    return std::nullopt;
}

QList<MacroDeviceType> allMacroDeviceTypes()
{
    QList<MacroDeviceType> out;
    for (int i = 0; i <= 6; ++i)
        out.append(MacroDeviceType(i));
    return out;
}

QString macroDeviceTypeName(MacroDeviceType type)
{
    static const char *const names[] = {"PavlinKb", "Mouse", "Lunden", "Plinket",
                                        "SNorrowPavlinKb", "STamskKb", "STamskMouse"};
    const int i = int(type);
    // A value outside the table is still printable: 9 gives "MacroDeviceType(9)".
    return (i >= 0 && i <= 6) ? QLatin1String(names[i]) : QStringLiteral("MacroDeviceType(%1)").arg(i);
}

QJsonObject ClickKeyModel::toJson() const
{
    return {{QStringLiteral("type"), int(type)}, {QStringLiteral("name"), name}, {QStringLiteral("index"), int(index)}};
}

MacroDecoded<ClickKeyModel> ClickKeyModel::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::unexpected(QStringLiteral("step is not an object"));
    MacroJson j(value.toObject());
    ClickKeyModel m;
    const int raw = j.number<quint8>(QStringLiteral("type"));
    m.name = j.string(QStringLiteral("name"));
    m.index = j.number<quint8>(QStringLiteral("index"));
    // The kind is checked only when all fields could be read, so that an earlier error is not
    // followed by one about a number that was never there. A type of 129 (0x81) is a press, while
    // 2 is an error.
    if (j.ok()) {
        if (auto t = keyStatusFromRaw(raw))
            m.type = *t;
        else
            j.fail(QStringLiteral("\"type\" %1 is not a step kind").arg(raw));
    }
    if (!j.ok())
        return std::unexpected(j.error());
    return m;
}

QJsonObject PavlinMacroKeyModel::toJson() const
{
    QJsonObject o{{QStringLiteral("keyState"), int(keyState)},
                  {QStringLiteral("keyCode"), int(keyCode)},
                  {QStringLiteral("timer"), int(timer)},
                  {QStringLiteral("name"), name}};
    // Written only for a key that is not a keyboard key: the steps stored
    // before keep their form.
    if (!isKeyboardKey()) {
        o.insert(QStringLiteral("keyAttribute"), int(keyAttribute));
        o.insert(QStringLiteral("keyUsage"), int(keyUsage));
    }
    return o;
}

MacroDecoded<PavlinMacroKeyModel> PavlinMacroKeyModel::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::unexpected(QStringLiteral("step is not an object"));
    MacroJson j(value.toObject());
    PavlinMacroKeyModel m;
    const int raw = j.number<quint8>(QStringLiteral("keyState"));
    m.keyCode = j.number<quint8>(QStringLiteral("keyCode"));
    m.timer = j.number<quint16>(QStringLiteral("timer"));
    m.name = j.string(QStringLiteral("name"));
    if (j.ok()) {
        if (auto s = pavlinKeyStatusFromRaw(raw))
            m.keyState = *s;
        else
            j.fail(QStringLiteral("\"keyState\" %1 is not a step kind").arg(raw));
    }
    const QJsonObject o = value.toObject();
    // Keyboard steps are stored without these two fields, and the model then keeps its defaults.
    // If either one is present, both are read.
    if (j.ok() && (o.contains(QStringLiteral("keyAttribute")) || o.contains(QStringLiteral("keyUsage")))) {
        // The limits 0 to 7 keep the cast to KeyAttributeType within the accepted values.
        const int attribute = int(j.integer(QStringLiteral("keyAttribute"), 0, 7));
        m.keyUsage = j.number<quint16>(QStringLiteral("keyUsage"));
        m.keyAttribute = KeyAttributeType(attribute);
    }
    if (!j.ok())
        return std::unexpected(j.error());
    return m;
}

// Accepts one optional sign followed by ASCII digits and nothing else, so "-12" gives -12, while "
// 12" and "1.5" give no value.
std::optional<qint64> parseSignedDecimal(const QString &text)
{
    qsizetype i = 0;
    bool negative = false;
    if (!text.isEmpty() && (text.front() == QLatin1Char('+') || text.front() == QLatin1Char('-'))) {
        negative = text.front() == QLatin1Char('-');
        i = 1;
    }
    // Catches both an empty text and a sign alone.
    if (i >= text.size())
        return std::nullopt;
    qint64 v = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        // Held at 2^40 after each digit, so the next multiplication by 10 can't overflow however
        // long the text is. The cap lies far above 65535, so delayTextToU16() still sees such a
        // number as too large.
        v = std::min<qint64>(v * 10 + (c.unicode() - '0'), qint64(1) << 40);
    }
    return negative ? -v : v;
}

// Anything that doesn't fit becomes 0 and is not cut to the limit: "30" gives 30, while "70000",
// "-5" and "abc" all give 0.
quint16 delayTextToU16(const QString &text)
{
    const auto v = parseSignedDecimal(text);
    return (v && *v >= 0 && *v <= 65535) ? quint16(*v) : 0;
}

// Presses and releases each add one unit; a delay adds none and sets the time of the unit before
// it. Press, delay "30", release therefore gives two units, the first with a keyTime of 30.
QList<MacroKeyUnit> PavlinMacroKeyModel::keyUnits(const QList<PavlinMacroKeyModel> &steps)
{
    QList<MacroKeyUnit> out;
    for (const PavlinMacroKeyModel &s : steps) {
        switch (s.keyState) {
        case PavlinKeyStatusEnum::KeyDown:
        case PavlinKeyStatusEnum::KeyUp:
            out.append({s.keyAttribute, s.keyState == PavlinKeyStatusEnum::KeyDown,
                        s.isKeyboardKey() ? quint16(s.keyCode) : s.keyUsage, s.timer});
            break;
        case PavlinKeyStatusEnum::KeyTime:
            // A delay at the start has no unit to belong to and is dropped. Of several delays in a
            // row the last one counts, as each overwrites the time before it.
            if (!out.isEmpty())
                out.last().keyTime = delayTextToU16(s.name);
            break;
        }
    }
    return out;
}

// The large integers go out as doubles, which are exact up to 2^53; fromJson() accepts the same
// range.
QJsonObject MacroDataModel::toJson() const
{
    QJsonArray codes;
    for (quint8 c : macroKeyCode)
        codes.append(int(c));
    return {{QStringLiteral("name"), name},
            {QStringLiteral("macroKeyCode"), codes},
            {QStringLiteral("isOpen"), isOpen},
            {QStringLiteral("datas"), encodeJsonList(datas)},
            {QStringLiteral("pavlinDatas"), encodeJsonList(pavlinDatas)},
            {QStringLiteral("timeGap"), timeGap},
            {QStringLiteral("countForloop"), countForloop},
            {QStringLiteral("doCountType"), macroExecuteToJson(doCountType)},
            {QStringLiteral("unifyTime"), double(unifyTime)},
            {QStringLiteral("isMove"), isMove},
            {QStringLiteral("macroRepeatType"), double(macroRepeatType)},
            {QStringLiteral("mapping"), double(mapping)}};
}

// Reads all the outer fields first and checks once for errors. The lists and the mode are decoded
// only after that, so they work on values known to be present and of the right JSON type where the
// reader checks it.
MacroDecoded<MacroDataModel> MacroDataModel::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::unexpected(QStringLiteral("macro is not an object"));
    MacroJson j(value.toObject());
    MacroDataModel m;
    m.name = j.string(QStringLiteral("name"));
    const QJsonArray codes = j.array(QStringLiteral("macroKeyCode"));
    m.isOpen = j.boolean(QStringLiteral("isOpen"));
    const QJsonArray datas = j.array(QStringLiteral("datas"));
    const QJsonArray pavlin = j.array(QStringLiteral("pavlinDatas"));
    m.timeGap = j.string(QStringLiteral("timeGap"));
    m.countForloop = j.string(QStringLiteral("countForloop"));
    // Taken as a raw value, because macroExecuteFromJson() does its own checks on the object
    // further down.
    const QJsonValue mode = j.value(QStringLiteral("doCountType"));
    m.unifyTime = j.integer(QStringLiteral("unifyTime"), -kMaxExact, kMaxExact);
    m.isMove = j.boolean(QStringLiteral("isMove"));
    m.macroRepeatType = j.integer(QStringLiteral("macroRepeatType"), -kMaxExact, kMaxExact);
    m.mapping = j.integer(QStringLiteral("mapping"), -kMaxExact, kMaxExact);
    if (!j.ok())
        return std::unexpected(j.error());
    for (const QJsonValue &c : codes) {
        qint64 v = 0;
        // The range is checked before the cast to quint8, which would otherwise turn 256 into 0.
        // One bad code refuses the whole macro.
        if (!MacroJson::toInteger(c, 0, 255, &v))
            return std::unexpected(QStringLiteral("\"macroKeyCode\" holds a value that is not a byte"));
        m.macroKeyCode.append(quint8(v));
    }
    auto d = decodeJsonList<ClickKeyModel>(datas, QStringLiteral("datas"));
    if (!d)
        return std::unexpected(d.error());
    m.datas = *d;
    auto p = decodeJsonList<PavlinMacroKeyModel>(pavlin, QStringLiteral("pavlinDatas"));
    if (!p)
        return std::unexpected(p.error());
    m.pavlinDatas = *p;
    auto e = macroExecuteFromJson(mode);
    // The field's name is put in front because the mode's own message does not say where in the
    // macro it was found.
    if (!e)
        return std::unexpected(QStringLiteral("\"doCountType\": ") + e.error());
    m.doCountType = *e;
    return m;
}
