/*
 * Converts the mouse's settings, button mappings and status values between three forms: records in
 * memory, JSON files and the byte payloads of the mouse's replies. A file comes in through
 * readFile, has its JSON and type checked by quessaFileObject, and is then read field by field by
 * QuessaJsonFields, which keeps the first problem; going out, the records become JSON objects that
 * are stamped with a type and saved whole. The codecs at the end are independent functions that
 * check a payload's length before indexing it, and many return an empty optional when it is too
 * short. Nothing here keeps state between calls apart from constant tables built on first use, so
 * order matters only within one reading.
 */
#include "models/quessa_mouse/QuessaMouseRecords.h"

#include "models/quessa_mouse/QuessaMouseDataManager.h"

#include "device/JsonReader.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QStringDecoder>

// --- Records -------------------------------------------------------------------------

QList<QuessaMouseDPIStage> quessaDefaultDPIStages()
{
    static const QList<QuessaMouseDPIStage> stages = {
        {800, 800, true}, {1200, 1200, true}, {1600, 1600, true},
        {2400, 2400, true}, {3200, 3200, true}, {6400, 6400, true},
    };
    return stages;
}

// Characters other than letters and digits are stripped from both ends, so "#E4C52E" and " e4c52e;
// " give the same colour. What is left has to be three or six characters that parse as
// hexadecimal, otherwise there is no colour.
std::optional<QuessaMouseStageColor> quessaColorFromText(const QString &text)
{
    qsizetype from = 0, to = text.size();
    while (from < to && !text.at(from).isLetterOrNumber())
        ++from;
    while (to > from && !text.at(to - 1).isLetterOrNumber())
        --to;
    QString hex = text.mid(from, to - from);
    // The short form doubles each digit: "#1AF" becomes "11AAFF", which gives red 0x11, green 0xAA
    // and blue 0xFF.
    if (hex.size() == 3)
        hex = QString(hex.at(0)) + hex.at(0) + hex.at(1) + hex.at(1) + hex.at(2) + hex.at(2);
    if (hex.size() != 6)
        return std::nullopt;
    bool ok = false;
    const uint v = hex.toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    // Each cast keeps only the low byte of the shifted value, so no masks are needed.
    return QuessaMouseStageColor{quint8(v >> 16), quint8(v >> 8), quint8(v)};
}

QList<QuessaMouseStageColor> quessaDefaultStageColors()
{
    static const QList<QuessaMouseStageColor> colors = [] {
        QList<QuessaMouseStageColor> out;
        // A text that did not parse would be left out without notice, shortening the list and
        // moving the later colours up one stage.
        for (const char *t : {"#E4C52E", "#159447", "#C85A28", "#C62A70", "#217EC0", "#9C259C"})
            if (const auto c = quessaColorFromText(QString::fromLatin1(t)))
                out << *c;
        return out;
    }();
    return colors;
}

// The DPI members go back to their defaults instead of being removed, because fromJson refuses an
// object with a missing key. encodeGlobalSettings writes this copy, so a global settings file
// carries default DPI values and not those of the mouse.
QuessaMouseDeviceSettings QuessaMouseDeviceSettings::globalSettingsRecord() const
{
    QuessaMouseDeviceSettings copy = *this;
    const QuessaMouseDeviceSettings defaults;
    copy.dpiStages = defaults.dpiStages;
    copy.dpiActiveStage = defaults.dpiActiveStage;
    copy.dpiXYSync = defaults.dpiXYSync;
    copy.dpiStageColors = defaults.dpiStageColors;
    return copy;
}

// The key names and value kinds have to match fromJson, which treats a missing key as an error: a
// field added there but not here would make newly written files unreadable. Stages and colours are
// written in list order, and their position is the only thing that numbers them.
QJsonObject QuessaMouseDeviceSettings::toJson() const
{
    QJsonArray stages;
    for (const QuessaMouseDPIStage &s : dpiStages)
        stages.append(QJsonObject{{"x", s.x}, {"y", s.y}, {"enabled", s.enabled}});
    QJsonArray colors;
    for (const QuessaMouseStageColor &c : dpiStageColors)
        colors.append(QJsonObject{{"r", c.r}, {"g", c.g}, {"b", c.b}});
    return QJsonObject{
        {"profileID", profileID},
        {"profileName", profileName},
        {"sleepSeconds", sleepSeconds},
        {"batteryLowPower", batteryLowPower},
        {"chargingIndicator", chargingIndicator},
        {"debounceMS", debounceMS},
        {"scrollSpeed", scrollSpeed},
        {"scrollDirection", scrollDirection},
        {"leftRightSwitch", leftRightSwitch},
        {"pollingRate", pollingRate},
        {"lod", lod},
        {"angleSnap", angleSnap},
        {"motionSync", motionSync},
        {"rippleControl", rippleControl},
        {"hpMode", hpMode},
        {"dpiStages", stages},
        {"dpiActiveStage", dpiActiveStage},
        {"dpiXYSync", dpiXYSync},
        {"dpiStageColors", colors},
    };
}

namespace {

// Strict members of the settings' JSON form: present, of their kind and
// within their field's width; the first problem is kept.
class QuessaJsonFields
{
public:
    // The path serves only the error texts; an empty one means keys are named without a prefix.
    // Once a problem is recorded, the readers return zero, false or empty values, so a caller can
    // read a whole record and check ok() once at the end.
    QuessaJsonFields(const QJsonObject &o, QString path) : m_o(o), m_path(std::move(path)) {}
    bool ok() const { return m_error.isEmpty(); }
    const QString &error() const { return m_error; }

    // The result is at most `max`, which lets callers cast it to the field's width without losing
    // bits. A 0 may also mean failure, so it counts only while ok() holds.
    quint64 number(const char *key, quint64 max)
    {
        const QJsonValue v = member(key);
        if (!ok())
            return 0;
        const auto n = JsonNumber::unsignedUpTo(v, max);
        if (!n)
            fail(QStringLiteral("%1 is not a whole number from 0 to %2").arg(where(key)).arg(max));
        return n.value_or(0);
    }
    bool boolean(const char *key)
    {
        const QJsonValue v = member(key);
        if (ok() && !v.isBool())
            fail(where(key) + QStringLiteral(" is not true or false"));
        return v.toBool();
    }
    QString text(const char *key)
    {
        const QJsonValue v = member(key);
        if (ok() && !v.isString())
            fail(where(key) + QStringLiteral(" is not a text"));
        return v.toString();
    }
    QJsonArray array(const char *key)
    {
        const QJsonValue v = member(key);
        if (ok() && !v.isArray())
            fail(where(key) + QStringLiteral(" is not an array"));
        return v.toArray();
    }
    // The objects of an array, each read by `read`.
    template <typename T, typename Read>
    QList<T> objects(const char *key, Read read)
    {
        // Reading stops at the first bad item. The item being read is still appended, so the list
        // is usable only when ok() holds afterwards.
        QList<T> out;
        const QJsonArray items = array(key);
        for (qsizetype i = 0; i < items.size() && ok(); ++i) {
            if (!items.at(i).isObject()) {
                fail(QStringLiteral("%1[%2] is not an object").arg(where(key)).arg(i));
                break;
            }
            // Each item gets its own reader with its position in the path, so an error can read
            // "settings.dpiStages[2].x is missing".
            QuessaJsonFields inner(items.at(i).toObject(), QStringLiteral("%1[%2]").arg(where(key)).arg(i));
            out << read(inner);
            // The inner reader's error has to be copied out, or a bad item would go unnoticed and
            // the loop would carry on.
            if (!inner.ok())
                fail(inner.error());
        }
        return out;
    }
    void fail(const QString &reason)
    {
        // Later reasons are dropped, so the text names the first problem in reading order. An
        // empty reason would leave ok() true.
        if (m_error.isEmpty())
            m_error = reason;
    }

private:
    QJsonValue member(const char *key)
    {
        if (!ok())
            return {};
        // Looking for the key itself tells an absent member from one stored as null; the latter
        // goes on to fail the caller's check of its kind.
        const auto it = m_o.constFind(QLatin1String(key));
        if (it == m_o.constEnd()) {
            fail(where(key) + QStringLiteral(" is missing"));
            return {};
        }
        return *it;
    }
    QString where(const char *key) const
    {
        return m_path.isEmpty() ? QString::fromLatin1(key) : m_path + QLatin1Char('.') + QLatin1String(key);
    }
    QJsonObject m_o;
    QString m_path;
    QString m_error;
};

} // namespace

// Each limit equals the width of its field, so the casts lose nothing. Keys that are not asked for
// are ignored, which is what lets decodeGlobalSettings pass the whole file object with its "type"
// and "version" still inside.
Decoded<QuessaMouseDeviceSettings> QuessaMouseDeviceSettings::fromJson(const QJsonObject &object, const QString &path)
{
    QuessaJsonFields f(object, path);
    QuessaMouseDeviceSettings s;
    s.profileID = quint8(f.number("profileID", 0xFF));
    s.profileName = f.text("profileName");
    s.sleepSeconds = quint16(f.number("sleepSeconds", 0xFFFF));
    s.batteryLowPower = quint8(f.number("batteryLowPower", 0xFF));
    s.chargingIndicator = f.boolean("chargingIndicator");
    s.debounceMS = quint16(f.number("debounceMS", 0xFFFF));
    s.scrollSpeed = quint8(f.number("scrollSpeed", 0xFF));
    s.scrollDirection = quint8(f.number("scrollDirection", 0xFF));
    s.leftRightSwitch = f.boolean("leftRightSwitch");
    s.pollingRate = quint8(f.number("pollingRate", 0xFF));
    s.lod = quint8(f.number("lod", 0xFF));
    s.angleSnap = f.boolean("angleSnap");
    s.motionSync = f.boolean("motionSync");
    s.rippleControl = f.boolean("rippleControl");
    s.hpMode = f.boolean("hpMode");
    s.dpiStages = f.objects<QuessaMouseDPIStage>("dpiStages", [](QuessaJsonFields &e) {
        QuessaMouseDPIStage st;
        st.x = quint16(e.number("x", 0xFFFF));
        st.y = quint16(e.number("y", 0xFFFF));
        st.enabled = e.boolean("enabled");
        return st;
    });
    s.dpiActiveStage = quint8(f.number("dpiActiveStage", 0xFF));
    s.dpiXYSync = f.boolean("dpiXYSync");
    s.dpiStageColors = f.objects<QuessaMouseStageColor>("dpiStageColors", [](QuessaJsonFields &e) {
        QuessaMouseStageColor c;
        c.r = quint8(e.number("r", 0xFF));
        c.g = quint8(e.number("g", 0xFF));
        c.b = quint8(e.number("b", 0xFF));
        return c;
    });
    if (!f.ok())
        return std::unexpected(f.error());
    return s;
}

// --- Files ----------------------------------------------------------------------------

namespace QuessaMouseFiles {

// The limits in this text and in tooManyParamsText are written out as words. They have to be
// changed together with the cap given to readFile and with maxMappingParams.
QString tooLargeText() { return QStringLiteral("文件超过 1 MB，未读取"); }
QString unreadableText() { return QStringLiteral("无法读取文件"); }
QString malformedText() { return QStringLiteral("文件不是有效的鼠标配置文件"); }
QString wrongTypeText() { return QStringLiteral("文件类型不符"); }
QString tooManyParamsText() { return QStringLiteral("按键映射参数超过 53 字节"); }
QString unknownButtonText() { return QStringLiteral("文件中有未知按键"); }
QString writeFailedText() { return QStringLiteral("无法写入文件"); }

namespace {

// The object is taken by value, so the caller's copy stays as it was, and a "type" or "version"
// already in it is replaced. quessaFileObject compares only the type, so a different version
// number alone does not stop a file from being read.
QByteArray quessaFileBytes(QJsonObject object, const char *type, int version)
{
    object.insert(QStringLiteral("type"), QString::fromLatin1(type));
    object.insert(QStringLiteral("version"), version);
    // QJsonObject keeps its keys sorted, so every object is written sorted.
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

// A missing type, or one that is not a text, counts as a malformed file; only a text that differs
// from `type` gives the wrong-type message. The members below the top level are left to the
// caller.
std::expected<QJsonObject, QString> quessaFileObject(const QByteArray &file, const char *type)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(file, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::unexpected(malformedText());
    const QJsonObject o = doc.object();
    const QJsonValue t = o.value(QStringLiteral("type"));
    if (!t.isString())
        return std::unexpected(malformedText());
    if (t.toString() != QLatin1String(type))
        return std::unexpected(wrongTypeText());
    return o;
}

} // namespace

std::optional<QByteArray> encodeGlobalSettings(const QuessaMouseDeviceSettings &settings)
{
    // The settings' fields sit at the top level beside the type and version, while a profile nests
    // them under "settings"; decodeGlobalSettings relies on this.
    return quessaFileBytes(settings.globalSettingsRecord().toJson(), globalSettingsType, 2);
}

std::optional<QByteArray> encodeProfile(const QuessaMouseProfileSnapshot &snapshot)
{
    QJsonArray mappings;
    for (const QuessaMouseButtonMapping &m : snapshot.buttonMappings) {
        QJsonArray params;
        // Plain char may be signed: without the cast a byte 0xFF could be written as -1, which
        // decodeProfile would refuse.
        for (char b : m.params)
            params.append(quint8(b));
        mappings.append(QJsonObject{{"buttonID", m.buttonID}, {"functionID", m.functionID}, {"params", params}});
    }
    return quessaFileBytes(QJsonObject{{"settings", snapshot.settings.toJson()}, {"buttonMappings", mappings}},
                           profileType, 1);
}

std::expected<QuessaMouseDeviceSettings, QString> decodeGlobalSettings(const QByteArray &file)
{
    const auto object = quessaFileObject(file, globalSettingsType);
    if (!object)
        return std::unexpected(object.error());
    const auto settings = QuessaMouseDeviceSettings::fromJson(*object);
    // The detailed reason from fromJson, with its path, is replaced here by the general text.
    if (!settings)
        return std::unexpected(malformedText());
    return *settings;
}

// The result is all or nothing: one bad mapping refuses the whole profile. Mappings keep the
// file's order, and two entries for the same button are both kept.
std::expected<QuessaMouseProfileSnapshot, QString> decodeProfile(const QByteArray &file)
{
    const auto object = quessaFileObject(file, profileType);
    if (!object)
        return std::unexpected(object.error());
    const QJsonValue settingsValue = object->value(QStringLiteral("settings"));
    if (!settingsValue.isObject())
        return std::unexpected(malformedText());
    const auto settings = QuessaMouseDeviceSettings::fromJson(settingsValue.toObject(), QStringLiteral("settings"));
    if (!settings)
        return std::unexpected(malformedText());
    QuessaJsonFields f(*object, {});
    // These two conditions have messages of their own, so they are noted in flags instead of going
    // through fail(), whose outcome is reported as a malformed file.
    bool tooLong = false, unknown = false;
    const QList<QuessaMouseButtonMapping> mappings =
        f.objects<QuessaMouseButtonMapping>("buttonMappings", [&](QuessaJsonFields &e) {
            QuessaMouseButtonMapping m;
            m.buttonID = quint8(e.number("buttonID", 0xFF));
            m.functionID = quint8(e.number("functionID", 0xFF));
            const QJsonArray params = e.array("params");
            for (qsizetype i = 0; i < params.size() && e.ok(); ++i) {
                const auto b = JsonNumber::unsignedUpTo(params.at(i), 0xFF);
                if (!b)
                    e.fail(QStringLiteral("params[%1] is not a byte").arg(i));
                // After a bad value a 0 is appended, but the loop then ends and the failed reader
                // makes the whole result be discarded.
                m.params.append(char(b.value_or(0)));
            }
            if (e.ok() && m.params.size() > maxMappingParams)
                tooLong = true;
            // Button 0 is refused separately, whatever isMouseButtonCode says of it.
            if (e.ok() && (!isMouseButtonCode(m.buttonID) || m.buttonID == 0))
                unknown = true;
            return m;
        });
    // Malformed content comes first: if one entry has too many parameters and a later one lacks
    // its functionID, the file is reported as malformed, not as too long.
    if (!f.ok())
        return std::unexpected(malformedText());
    if (tooLong)
        return std::unexpected(tooManyParamsText());
    if (unknown)
        return std::unexpected(unknownButtonText());
    return QuessaMouseProfileSnapshot{*settings, mappings};
}

std::expected<QByteArray, QString> readFile(const QString &path, qint64 cap)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::unexpected(unreadableText());
    // Never more than the cap is read, whatever the file says of its size.
    const QByteArray data = file.read(cap + 1);
    // One byte beyond the cap was asked for, so a file of exactly `cap` bytes passes and a longer
    // one shows itself by the extra byte.
    if (data.size() > cap)
        return std::unexpected(tooLargeText());
    // A failed read can return empty data just as an empty file does; only the error state tells
    // them apart. An empty file is returned as empty data.
    if (file.error() != QFileDevice::NoError)
        return std::unexpected(unreadableText());
    return data;
}

std::expected<void, QString> writeFile(const QString &path, const QByteArray &data)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit. If opening,
    // writing or committing fails, or the write is short, the previous file at `path` stays in
    // place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        return std::unexpected(writeFailedText());
    return {};
}

} // namespace QuessaMouseFiles

// --- Codecs -------------------------------------------------------------------------

namespace QuessaCodec {

// Returns the function ID and its parameter bytes. Kind 1 sends b0 first, whereas kinds 2 to 5
// send b1 first: kind 2 with b0 = 0x04 and b1 = 0x01 gives function 5 with the bytes 01 04.
std::pair<quint8, QByteArray> encodeAssignment(const QuessaMouseAssignment &a)
{
    const auto bytes = [](std::initializer_list<quint8> list) {
        QByteArray out;
        for (quint8 b : list)
            out.append(char(b));
        return out;
    };
    switch (a.kind) {
    case 0: return {1, bytes({a.b0})};
    case 1: return {4, bytes({a.b0, a.b1})};
    case 2: return {5, bytes({a.b1, a.b0})};
    // The third byte is at least 1: a b2 of 0 or 1 is sent as 1, and larger values go unchanged.
    case 3: return {16, bytes({a.b1, a.b0, quint8(a.b2 >= 2 ? a.b2 : 1)})};
    case 4: return {17, bytes({a.b1, a.b0})};
    case 5: return {18, bytes({a.b1, a.b0})};
    // Any other kind is told apart by its selector alone, and an unlisted selector gives function
    // 0 without parameters.
    default:
        switch (a.selector) {
        case 1: return {7, bytes({1})};
        case 2: return {8, bytes({1})};
        case 3: return {6, bytes({1})};
        case 4: return {9, bytes({1})};
        default: return {0, {}};
        }
    }
}

// The first byte is skipped in both layouts. Three bytes hold the word in bytes 1 and 2, low byte
// first; longer replies take its high part from byte 3. For example, 01 05 00 02 02 11 22 33 gives
// the word 5 + 256 * 2 = 517, a declared count of 2 and the parameters 11 22.
std::optional<QuessaMappingReply> decodeMappingReply(const QByteArray &p)
{
    const auto at = [&](qsizetype i) { return quint8(p.at(i)); };
    if (p.size() <= 2)
        return std::nullopt;
    QuessaMappingReply r;
    if (p.size() == 3) {
        r.word = quint16(at(1) + 256 * at(2));
        return r;
    }
    r.word = quint16(at(1) + 256 * at(3));
    if (p.size() >= 5) {
        r.declaredCount = at(4);
        // The declared count cuts off trailing bytes, and the payload's real length guards against
        // a count that is too large. In a truncated reply declaredCount therefore exceeds
        // params.size().
        r.params = p.mid(5, std::min<qsizetype>(p.size() - 5, r.declaredCount));
    }
    return r;
}

// For buttons other than dpiLoopUp, default means function 1 with no parameters, a first byte of 0
// or the button's own code. The dpiLoopUp button instead accepts functions 6 to 9 with any
// parameters, or function 1 with 2, 6 or 7 parameter bytes.
bool isDefaultMapping(quint8 button, quint8 functionID, const QByteArray &params)
{
    if (button == quint8(MouseButtonID::dpiLoopUp))
        return (functionID >= 6 && functionID <= 9)
               || (functionID == 1 && (params.size() == 2 || params.size() == 6 || params.size() == 7));
    return functionID == 1 && (params.isEmpty() || params.at(0) == '\0' || quint8(params.at(0)) == button);
}

// Function 4 with the bytes 1A 00 becomes "04-1A-00": the function ID comes first, then each
// parameter as two upper-case digits. decodeCacheEntry reads this form back.
QString encodeCacheEntry(quint8 functionID, const QByteArray &params)
{
    QStringList parts{QStringLiteral("%1").arg(functionID, 2, 16, QLatin1Char('0')).toUpper()};
    for (char b : params)
        parts << QStringLiteral("%1").arg(quint8(b), 2, 16, QLatin1Char('0')).toUpper();
    return parts.join(QLatin1Char('-'));
}

// Reading is lenient: a leading plus is dropped, and pieces that are too long or not hexadecimal
// are skipped. "+4-1A-zz" gives function 4 with the single parameter 1A. The first byte that
// parses is the function ID, and a text without any gives no entry.
std::optional<std::pair<quint8, QByteArray>> decodeCacheEntry(const QString &text)
{
    QByteArray bytes;
    for (QString piece : text.split(QLatin1Char('-'), Qt::SkipEmptyParts)) {
        if (piece.startsWith(QLatin1Char('+')))
            piece.remove(0, 1);
        if (piece.isEmpty() || piece.size() > 2)
            continue;
        bool ok = false;
        const uint v = piece.toUInt(&ok, 16);
        if (ok && v <= 0xFF)
            bytes.append(char(v));
    }
    if (bytes.isEmpty())
        return std::nullopt;
    return std::pair<quint8, QByteArray>{quint8(bytes.at(0)), bytes.mid(1)};
}

std::optional<quint32> decodeButtonBits(const QByteArray &payload)
{
    QByteArray p = payload;
    // A leading 0x04 is dropped only when more than four bytes are present; in a payload of four
    // or fewer it is part of the mask.
    if (p.size() > 4 && p.at(0) == 0x04)
        p.remove(0, 1);
    if (p.isEmpty())
        return std::nullopt;
    quint32 mask = 0;
    for (qsizetype i = 0; i < p.size() && i < 4; ++i)
        mask |= quint32(quint8(p.at(i))) << (8 * i);
    return mask;
}

// Byte 0 is skipped and both values have their high byte first: 00 02 03 20 03 20 is stage 2 at
// 800/800.
std::optional<DPIReport> decodeDPIReport(const QByteArray &p)
{
    if (p.size() < 6)
        return std::nullopt;
    DPIReport out;
    out.stage = quint8(p.at(1));
    out.x = quint16((quint8(p.at(2)) << 8) | quint8(p.at(3)));
    out.y = quint16((quint8(p.at(4)) << 8) | quint8(p.at(5)));
    return out;
}

QList<quint16> decodeMacroIDList(const QByteArray &p)
{
    QList<quint16> ids;
    if (p.size() <= 3)
        return ids;
    // IDs start at byte 2, high byte first. The i + 1 check drops an odd last byte, and zero
    // entries are skipped: 00 02 00 05 00 00 01 00 gives 5 and 256.
    for (qsizetype i = 2; i + 1 < p.size(); i += 2) {
        const quint16 id = quint16((quint8(p.at(i)) << 8) | quint8(p.at(i + 1)));
        if (id != 0)
            ids << id;
    }
    return ids;
}

std::optional<QList<QuessaMouseDPIStage>> decodeDPIStageTable(const QByteArray &payload)
{
    // With the profile and count in front (26 bytes or more) the table
    // starts at byte 2, else at byte 0.
    const qsizetype start = payload.size() >= QuessaDPITableWire::size ? 2 : 0;
    const auto table = QuessaDPIStagesWire::fromBytes(QByteArrayView(payload).sliced(start));
    if (!table)
        return std::nullopt;
    QList<QuessaMouseDPIStage> stages;
    for (const QuessaDPIStagePair &p : table->stages) {
        // Whether a stage is on is decided from the values received, before zeros are replaced.
        // 0/0 becomes a disabled 1600/1600, while 800/0 stays enabled as 800/1600.
        const bool enabled = p.x != 0 || p.y != 0;
        stages << QuessaMouseDPIStage{quint16(p.x == 0 ? 1600 : p.x), quint16(p.y == 0 ? 1600 : p.y), enabled};
    }
    return stages;
}

std::optional<QList<QuessaMouseStageColor>> decodeStageColors(const QByteArray &payload)
{
    if (payload.size() < QuessaStageColorsWire::size)
        return std::nullopt;
    // A payload of exactly the table's size starts with the colours; a longer one has a byte in
    // front that is skipped.
    const qsizetype start = payload.size() >= QuessaStageColorsWire::size + 1 ? 1 : 0;
    const auto table = QuessaStageColorsWire::fromBytes(QByteArrayView(payload).sliced(start));
    if (!table)
        return std::nullopt;
    QList<QuessaMouseStageColor> colors;
    for (const QuessaRgbWire &c : table->colors)
        colors << QuessaMouseStageColor{c.r, c.g, c.b};
    return colors;
}

// A disabled stage becomes 0/0, the form decodeDPIStageTable reads as off. Its own values are lost
// on that path: a disabled 3200/3200 comes back as a disabled 1600/1600.
QList<std::pair<quint16, quint16>> stagePairs(const QList<QuessaMouseDPIStage> &stages)
{
    QList<std::pair<quint16, quint16>> pairs;
    for (const QuessaMouseDPIStage &s : stages)
        pairs << (s.enabled ? std::pair<quint16, quint16>{s.x, s.y} : std::pair<quint16, quint16>{0, 0});
    return pairs;
}

QString describeDPIStages(const QList<QuessaMouseDPIStage> &stages)
{
    QStringList parts;
    for (const QuessaMouseDPIStage &s : stages)
        parts << (s.enabled ? QStringLiteral("%1/%2").arg(s.x).arg(s.y) : QStringLiteral("off"));
    return parts.join(QLatin1Char(','));
}

// A lone byte is the value itself; in a longer payload byte 0 is skipped and byte 1 is taken.
std::optional<quint8> decodeByte(const QByteArray &p)
{
    if (p.isEmpty())
        return std::nullopt;
    return quint8(p.size() == 1 ? p.at(0) : p.at(1));
}

// Two bytes are the value itself; with more, byte 0 is skipped. The high byte comes first in both
// cases.
std::optional<quint16> decodeU16(const QByteArray &p)
{
    if (p.size() < 2)
        return std::nullopt;
    const qsizetype at = p.size() == 2 ? 0 : 1;
    return quint16((quint8(p.at(at)) << 8) | quint8(p.at(at + 1)));
}

std::optional<quint16> decodeDebounce(const QByteArray &p)
{
    if (p.size() < 3)
        return std::nullopt;
    const quint16 v = quint16((quint8(p.at(1)) << 8) | quint8(p.at(2)));
    // A value above 200 makes the last two bytes the second candidate, used only if they hold 200
    // or less: 00 01 00 00 05 first reads 256 and then gives 5. If both are above 200 the first is
    // returned, so the result is not limited to 200.
    if (v > 200) {
        const quint16 last = quint16((quint8(p.at(p.size() - 2)) << 8) | quint8(p.at(p.size() - 1)));
        if (last <= 200)
            return last;
    }
    return v;
}

std::optional<QString> decodeProfileName(const QByteArray &p)
{
    if (p.size() <= 3)
        return std::nullopt;
    // Byte 1 is the name's length in bytes, not characters, limited to what actually arrived. 01
    // 04 41 00 42 00 gives "AB", and a declared length of 0 gives an empty name, not a failure.
    const qsizetype length = std::min<qsizetype>(p.size() - 2, quint8(p.at(1)));
    QByteArray bytes = p.mid(2, length);
    // UTF-16 units take two bytes, so an odd last byte is dropped before decoding.
    if (bytes.size() % 2)
        bytes.chop(1);
    QStringDecoder decoder(QStringDecoder::Utf16LE);
    QString text = decoder.decode(bytes);
    // The error state is meaningful only after the assignment above has run the conversion.
    if (decoder.hasError())
        return std::nullopt;
    // Control characters (the zero padding among them) are trimmed.
    qsizetype from = 0, to = text.size();
    while (from < to && text.at(from).category() == QChar::Other_Control)
        ++from;
    while (to > from && text.at(to - 1).category() == QChar::Other_Control)
        --to;
    return text.mid(from, to - from);
}

std::optional<Battery> decodeBattery(const QByteArray &p)
{
    if (p.isEmpty())
        return std::nullopt;
    if (p.size() == 1)
        return Battery{std::min<int>(quint8(p.at(0)), 100), false};
    const int b0 = quint8(p.at(0)), b1 = quint8(p.at(1));
    // A second byte above 100 cannot be a percentage, so the first one is taken as the level,
    // capped at 100, and the flag is set: 4B FF gives 75 and true. Otherwise the second byte is
    // the level and a nonzero first byte sets the flag: 01 50 gives 80 and true.
    if (b1 > 100)
        return Battery{std::min(b0, 100), true};
    return Battery{b1, b0 != 0};
}

// The list runs from the slowest rate to the fastest, while the codes fall from 0x08 to 0x01.
// pollingRateHz also knows faster codes that have no option here.
const QList<RateOption> &pollingRateOptions()
{
    static const QList<RateOption> options = {
        {"125 Hz", 0x08, 125}, {"250 Hz", 0x04, 250}, {"500 Hz", 0x02, 500}, {"1000 Hz", 0x01, 1000}};
    return options;
}

std::optional<int> pollingRateHz(quint8 code)
{
    switch (code) {
    case 0x01: return 1000;
    case 0x02: return 500;
    case 0x04: return 250;
    case 0x08: return 125;
    case 0x20: return 2000;
    case 0x40: return 4000;
    case 0x80: return 8000;
    default: return std::nullopt;
    }
}

QString pollingRateText(quint8 code)
{
    if (const auto hz = pollingRateHz(code))
        return QStringLiteral("%1Hz").arg(*hz);
    // toUpper also raises the prefix, so it is put back in lower case: code 0x0A is shown as
    // "0x0A".
    return QStringLiteral("0x%1").arg(code, 2, 16, QLatin1Char('0')).toUpper().replace(QLatin1String("0X"), QLatin1String("0x"));
}

// A code without its own option gets the nearest rate: 0x40 is 4000 Hz, which is 3000 away from
// the 1000 Hz option and further from the others, so index 3 is returned. A code whose rate is
// unknown gives no index.
std::optional<int> pollingRateOptionIndex(quint8 code)
{
    const QList<RateOption> &options = pollingRateOptions();
    for (int i = 0; i < options.size(); ++i)
        if (options.at(i).code == code)
            return i;
    const auto hz = pollingRateHz(code);
    if (!hz)
        return std::nullopt;
    int best = 0;
    for (int i = 1; i < options.size(); ++i)
        if (std::abs(options.at(i).hz - *hz) < std::abs(options.at(best).hz - *hz))
            best = i;
    return best;
}

} // namespace QuessaCodec
