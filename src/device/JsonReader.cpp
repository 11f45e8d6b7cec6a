#include "device/JsonReader.h"

#include <cmath>
#include <limits>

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

namespace JsonNumber {

// 2^63 and 2^64: the first doubles past qint64 and quint64 (both exact).
constexpr double kInt64End = 9223372036854775808.0;
constexpr double kUInt64End = 18446744073709551616.0;

std::optional<qint64> whole(const QJsonValue &v, qint64 lo, qint64 hi)
{
    if (!v.isDouble())
        return std::nullopt;
    const double d = v.toDouble();
    if (!std::isfinite(d) || std::floor(d) != d || d < -kInt64End || d >= kInt64End)
        return std::nullopt;
    const qint64 n = qint64(d);
    if (n < lo || n > hi)
        return std::nullopt;
    return n;
}

std::optional<quint64> unsignedUpTo(const QJsonValue &v, quint64 max)
{
    if (!v.isDouble())
        return std::nullopt;
    const double d = v.toDouble();
    if (!std::isfinite(d) || std::floor(d) != d || d < 0 || d >= kUInt64End)
        return std::nullopt;
    const quint64 n = quint64(d);
    if (n > max)
        return std::nullopt;
    return n;
}

std::optional<float> f32(const QJsonValue &v)
{
    if (!v.isDouble())
        return std::nullopt;
    const double d = v.toDouble();
    if (!std::isfinite(d) || std::fabs(d) > double(std::numeric_limits<float>::max()))
        return std::nullopt;
    return float(d);
}

} // namespace JsonNumber

quint64 JsonReader::unsignedValue(const char *key, quint64 max)
{
    const QJsonValue v = value(key);
    if (!ok())
        return 0;
    return unsignedElement(v, key, -1, max);
}

quint64 JsonReader::unsignedElement(const QJsonValue &v, const char *key, qsizetype index, quint64 max)
{
    const auto n = JsonNumber::unsignedUpTo(v, max);
    if (!n) {
        const QString at = index < 0 ? where(key) : QStringLiteral("%1[%2]").arg(where(key)).arg(index);
        fail(QStringLiteral("%1 is not a whole number from 0 to %2").arg(at).arg(max));
        return 0;
    }
    return *n;
}

float JsonReader::f32(const char *key)
{
    const QJsonValue v = value(key);
    if (!ok())
        return 0;
    const auto f = JsonNumber::f32(v);
    if (!f) {
        fail(QStringLiteral("%1 is not a number").arg(where(key)));
        return 0;
    }
    return *f;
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
