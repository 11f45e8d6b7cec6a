#include "update/FirmwareRecords.h"

#include "device/JsonReader.h"

#include <QJsonArray>
#include <QJsonValue>
#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

// Reads the fields of one object, remembering the first type mismatch.
class FieldReader
{
public:
    explicit FieldReader(const QJsonObject &object) : m_object(object) {}

    std::optional<QString> text(const char *key)
    {
        const QJsonValue v = m_object.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull())
            return std::nullopt;
        if (!v.isString()) {
            mismatch(key, "text");
            return std::nullopt;
        }
        return v.toString();
    }

    qint64 integer(const char *key)
    {
        const QJsonValue v = m_object.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull())
            return 0;
        // JSON numbers arrive as doubles; only whole values that a double
        // holds exactly (up to 2^53) are integers.
        const auto n = JsonNumber::whole(v, -(qint64(1) << 53), qint64(1) << 53);
        if (!n) {
            mismatch(key, "integer");
            return 0;
        }
        return *n;
    }

    bool boolean(const char *key)
    {
        const QJsonValue v = m_object.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull())
            return false;
        if (!v.isBool()) {
            mismatch(key, "Boolean");
            return false;
        }
        return v.toBool();
    }

    QJsonValue raw(const char *key) const { return m_object.value(QLatin1String(key)); }
    void mismatch(const char *key, const char *expected)
    {
        if (m_error.isEmpty())
            m_error = QStringLiteral("\"%1\" is not %2").arg(QLatin1String(key), QLatin1String(expected));
    }
    const QString &error() const { return m_error; }

private:
    const QJsonObject &m_object;
    QString m_error;
};

void putText(QJsonObject &o, const char *key, const std::optional<QString> &v)
{
    if (v)
        o.insert(QLatin1String(key), *v);
}

} // namespace

std::optional<double> parseWholeDecimal(const QString &text)
{
    const QByteArray bytes = text.toLatin1();
    if (bytes.isEmpty() || text.size() != bytes.size())
        return std::nullopt;
    const char *first = bytes.constData();
    const char *last = first + bytes.size();
    if (*first == '+')
        ++first;
    double value = 0;
    const auto [end, ec] = std::from_chars(first, last, value, std::chars_format::general);
    if (ec != std::errc() || end != last || first == last || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::expected<FirmwareListModel, QString> FirmwareListModel::fromJson(const QJsonObject &object)
{
    FieldReader r(object);
    FirmwareListModel m;
    m.createdAt = r.text("created_at");
    m.fileName = r.text("fileName");
    m.firmwareType = r.integer("firmware_type");
    m.firmwareKey = r.text("firmware_key");
    m.fileVersion = r.text("file_version");
    m.icVersion = r.text("ic_version");
    m.fileSize = r.integer("fileSize");
    m.fileURL = r.text("fileURL");
    m.exists = r.boolean("exists");
    m.readme = r.text("readme");
    m.readmeEn = r.text("readme_en");
    m.beta = r.integer("beta");
    m.md5 = r.text("md5");
    m.update_type = r.integer("update_type");
    if (!r.error().isEmpty())
        return std::unexpected(r.error());
    return m;
}

QJsonObject FirmwareListModel::toJson() const
{
    QJsonObject o;
    putText(o, "created_at", createdAt);
    putText(o, "fileName", fileName);
    o.insert(QStringLiteral("firmware_type"), double(firmwareType));
    putText(o, "firmware_key", firmwareKey);
    putText(o, "file_version", fileVersion);
    putText(o, "ic_version", icVersion);
    o.insert(QStringLiteral("fileSize"), double(fileSize));
    putText(o, "fileURL", fileURL);
    o.insert(QStringLiteral("exists"), exists);
    putText(o, "readme", readme);
    putText(o, "readme_en", readmeEn);
    o.insert(QStringLiteral("beta"), double(beta));
    putText(o, "md5", md5);
    o.insert(QStringLiteral("update_type"), double(update_type));
    return o;
}

double FirmwareListModel::fileVersionNumber() const
{
    if (!fileVersion)
        return 0;
    return parseWholeDecimal(*fileVersion).value_or(0.0);
}

QString FirmwareListModel::formattedFileVersion(int decimalPlaces) const
{
    return QString::asprintf("%.*f", std::clamp(decimalPlaces, 0, 17), fileVersionNumber());
}

std::expected<UpdateModel, QString> UpdateModel::fromJson(const QJsonObject &object)
{
    FieldReader r(object);
    UpdateModel m;
    m.code = r.integer("code");
    m.message = r.text("message");
    const QJsonValue data = r.raw("data");
    if (!data.isUndefined() && !data.isNull()) {
        if (!data.isArray())
            return std::unexpected(QStringLiteral("\"data\" is not a list"));
        QList<FirmwareListModel> list;
        const QJsonArray array = data.toArray();
        for (qsizetype i = 0; i < array.size(); ++i) {
            if (!array.at(i).isObject())
                return std::unexpected(QStringLiteral("entry %1 of \"data\" is not an object").arg(i));
            auto entry = FirmwareListModel::fromJson(array.at(i).toObject());
            if (!entry)
                return std::unexpected(QStringLiteral("entry %1 of \"data\": %2").arg(i).arg(entry.error()));
            list.append(*entry);
        }
        m.data = list;
    }
    if (!r.error().isEmpty())
        return std::unexpected(r.error());
    return m;
}

QJsonObject UpdateModel::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("code"), double(code));
    putText(o, "message", message);
    if (data) {
        QJsonArray array;
        for (const FirmwareListModel &entry : *data)
            array.append(entry.toJson());
        o.insert(QStringLiteral("data"), array);
    }
    return o;
}

void sortFirmwareListNewestFirst(QList<FirmwareListModel> &list)
{
    std::stable_sort(list.begin(), list.end(), [](const FirmwareListModel &a, const FirmwareListModel &b) {
        if (a.createdAt && b.createdAt)
            return *a.createdAt > *b.createdAt;
        return a.createdAt.has_value() && !b.createdAt.has_value();
    });
}
