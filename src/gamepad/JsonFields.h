#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <cmath>
#include <limits>
#include <optional>

// Strict reading of JSON objects for the stored configuration records:
// every key is required and must hold a value of its type and range; the
// first missing or bad key is recorded and the whole record is refused.
class JsonFields
{
public:
    explicit JsonFields(const QJsonObject &object) : m_object(object) {}

    bool ok() const { return m_error.isEmpty(); }
    const QString &error() const { return m_error; }
    void fail(const QString &reason)
    {
        if (m_error.isEmpty())
            m_error = reason;
    }

    // An unsigned integer of at most `max`.
    quint64 uint(const char *key, quint64 max)
    {
        const QJsonValue v = value(key);
        if (!v.isDouble()) {
            missing(key);
            return 0;
        }
        const double d = v.toDouble();
        if (d < 0 || d > double(max) || std::floor(d) != d) {
            fail(QStringLiteral("key \"%1\" out of range").arg(QLatin1String(key)));
            return 0;
        }
        return quint64(d);
    }
    quint8 u8(const char *key) { return quint8(uint(key, 0xFF)); }
    quint16 u16(const char *key) { return quint16(uint(key, 0xFFFF)); }
    quint32 u32(const char *key) { return quint32(uint(key, 0xFFFFFFFFu)); }

    float f32(const char *key)
    {
        const QJsonValue v = value(key);
        if (!v.isDouble()) {
            missing(key);
            return 0;
        }
        return float(v.toDouble());
    }

    QJsonObject object(const char *key)
    {
        const QJsonValue v = value(key);
        if (!v.isObject())
            missing(key);
        return v.toObject();
    }

    QJsonArray array(const char *key)
    {
        const QJsonValue v = value(key);
        if (!v.isArray())
            missing(key);
        return v.toArray();
    }

    // An array of unsigned integers of at most `max` each.
    QList<quint64> uints(const char *key, quint64 max)
    {
        QList<quint64> out;
        for (const QJsonValue &v : array(key)) {
            const double d = v.toDouble(-1);
            if (!v.isDouble() || d < 0 || d > double(max) || std::floor(d) != d) {
                fail(QStringLiteral("key \"%1\" holds a bad element").arg(QLatin1String(key)));
                return {};
            }
            out.append(quint64(d));
        }
        return out;
    }

    // A nested record decoded by `Decode(const QJsonObject&) -> Decoded<T>`.
    template <typename T, typename Decode>
    T nested(const char *key, Decode decode)
    {
        const QJsonObject o = object(key);
        if (!ok())
            return T{};
        auto r = decode(o);
        if (!r) {
            fail(QStringLiteral("%1: %2").arg(QLatin1String(key), r.error()));
            return T{};
        }
        return *r;
    }

    template <typename T, typename Decode>
    QList<T> nestedList(const char *key, Decode decode)
    {
        QList<T> out;
        for (const QJsonValue &v : array(key)) {
            if (!v.isObject()) {
                fail(QStringLiteral("key \"%1\" holds a bad element").arg(QLatin1String(key)));
                return {};
            }
            auto r = decode(v.toObject());
            if (!r) {
                fail(QStringLiteral("%1: %2").arg(QLatin1String(key), r.error()));
                return {};
            }
            out.append(*r);
        }
        return out;
    }

private:
    QJsonValue value(const char *key) const { return m_object.value(QLatin1String(key)); }
    void missing(const char *key)
    {
        fail(QStringLiteral("key \"%1\" missing or of the wrong type").arg(QLatin1String(key)));
    }

    QJsonObject m_object;
    QString m_error;
};

template <typename Container>
QJsonArray toJsonArray(const Container &values)
{
    QJsonArray a;
    for (const auto &v : values)
        a.append(double(v));
    return a;
}
