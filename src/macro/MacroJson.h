#pragma once

#include "device/JsonReader.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <expected>
#include <limits>

// Strict reading of the stored macro records: every key must be present and
// hold a value of the field's type; an integer must be whole and fit its
// field. The first problem is kept and names the key, so a whole list fails
// to decode with a message saying where.
class MacroJson
{
public:
    explicit MacroJson(const QJsonObject &object, QString where = {})
        : m_object(object), m_where(std::move(where)) {}

    bool ok() const { return m_error.isEmpty(); }
    const QString &error() const { return m_error; }
    void fail(const QString &reason)
    {
        if (m_error.isEmpty())
            m_error = m_where.isEmpty() ? reason : m_where + QStringLiteral(": ") + reason;
    }

    QJsonValue value(const QString &key)
    {
        if (!m_object.contains(key)) {
            fail(QStringLiteral("key \"%1\" missing").arg(key));
            return {};
        }
        return m_object.value(key);
    }

    QString string(const QString &key)
    {
        const QJsonValue v = value(key);
        if (ok() && !v.isString())
            fail(QStringLiteral("\"%1\" is not text").arg(key));
        return v.toString();
    }

    bool boolean(const QString &key)
    {
        const QJsonValue v = value(key);
        if (ok() && !v.isBool())
            fail(QStringLiteral("\"%1\" is not a boolean").arg(key));
        return v.toBool();
    }

    QJsonArray array(const QString &key)
    {
        const QJsonValue v = value(key);
        if (ok() && !v.isArray())
            fail(QStringLiteral("\"%1\" is not a list").arg(key));
        return v.toArray();
    }

    QJsonObject object(const QString &key)
    {
        const QJsonValue v = value(key);
        if (ok() && !v.isObject())
            fail(QStringLiteral("\"%1\" is not an object").arg(key));
        return v.toObject();
    }

    // A whole number within [lo, hi].
    qint64 integer(const QString &key, qint64 lo, qint64 hi)
    {
        const QJsonValue v = value(key);
        if (!ok())
            return 0;
        qint64 out = 0;
        if (!toInteger(v, lo, hi, &out))
            fail(QStringLiteral("\"%1\" is not a whole number from %2 to %3").arg(key).arg(lo).arg(hi));
        return out;
    }

    template <typename T>
    T number(const QString &key)
    {
        return T(integer(key, qint64(std::numeric_limits<T>::min()), qint64(std::numeric_limits<T>::max())));
    }

    // Checked as a double before it is converted (JsonNumber::whole).
    static bool toInteger(const QJsonValue &v, qint64 lo, qint64 hi, qint64 *out)
    {
        const auto n = JsonNumber::whole(v, lo, hi);
        if (!n)
            return false;
        *out = *n;
        return true;
    }

private:
    QJsonObject m_object;
    QString m_where;
    QString m_error;
};

// A JSON list of records, failing on the first element that does not decode
// (the message names the list and the element).
template <typename T>
std::expected<QList<T>, QString> decodeJsonList(const QJsonArray &array, const QString &what)
{
    QList<T> out;
    out.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i) {
        auto item = T::fromJson(array.at(i));
        if (!item)
            return std::unexpected(QStringLiteral("%1[%2]: %3").arg(what).arg(i).arg(item.error()));
        out.append(*item);
    }
    return out;
}

template <typename T>
QJsonArray encodeJsonList(const QList<T> &items)
{
    QJsonArray out;
    for (const T &item : items)
        out.append(item.toJson());
    return out;
}
