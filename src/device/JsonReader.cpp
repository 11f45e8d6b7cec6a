#include "device/JsonReader.h"

#include <cmath>

void JsonReader::fail(const QString &reason)
{
    if (m_error.isEmpty())
        m_error = reason.isEmpty() ? QStringLiteral("record does not decode") : reason;
}

QString JsonReader::where(const char *key) const
{
    const QString k = QLatin1String(key);
    return m_path.isEmpty() ? k : m_path + QLatin1Char('.') + k;
}

QJsonValue JsonReader::value(const char *key)
{
    if (!ok())
        return {};
    const auto it = m_object.constFind(QLatin1String(key));
    if (it == m_object.constEnd()) {
        fail(QStringLiteral("%1 is missing").arg(where(key)));
        return {};
    }
    return *it;
}

QJsonArray JsonReader::array(const char *key, qsizetype count)
{
    const QJsonValue v = value(key);
    if (!ok())
        return {};
    if (!v.isArray()) {
        fail(QStringLiteral("%1 is not an array").arg(where(key)));
        return {};
    }
    const QJsonArray items = v.toArray();
    if (count >= 0 && items.size() != count) {
        fail(QStringLiteral("%1 holds %2 element(s) where %3 are required").arg(where(key)).arg(items.size()).arg(count));
        return {};
    }
    return items;
}

static bool wholeInRange(const QJsonValue &v, quint64 max)
{
    if (!v.isDouble())
        return false;
    const double d = v.toDouble();
    return d >= 0 && d <= double(max) && std::floor(d) == d;
}

quint64 JsonReader::unsignedValue(const char *key, quint64 max)
{
    const QJsonValue v = value(key);
    if (!ok())
        return 0;
    if (!wholeInRange(v, max)) {
        fail(QStringLiteral("%1 is not a whole number from 0 to %2").arg(where(key)).arg(max));
        return 0;
    }
    return quint64(v.toDouble());
}

quint64 JsonReader::unsignedElement(const QJsonValue &v, const char *key, qsizetype index, quint64 max)
{
    if (!wholeInRange(v, max)) {
        fail(QStringLiteral("%1[%2] is not a whole number from 0 to %3").arg(where(key)).arg(index).arg(max));
        return 0;
    }
    return quint64(v.toDouble());
}

float JsonReader::f32(const char *key)
{
    const QJsonValue v = value(key);
    if (!ok())
        return 0;
    if (!v.isDouble()) {
        fail(QStringLiteral("%1 is not a number").arg(where(key)));
        return 0;
    }
    return float(v.toDouble());
}

QByteArray JsonReader::bytes(const char *key)
{
    const QJsonArray items = array(key, -1);
    QByteArray out;
    out.reserve(items.size());
    for (qsizetype i = 0; i < items.size() && ok(); ++i)
        out.append(char(unsignedElement(items.at(i), key, i, 0xFF)));
    return ok() ? out : QByteArray();
}

QJsonArray jsonByteArray(const QByteArray &bytes)
{
    QJsonArray out;
    for (char c : bytes)
        out.append(int(quint8(c)));
    return out;
}
