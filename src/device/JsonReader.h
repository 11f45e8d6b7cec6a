#pragma once

#include "device/ByteReader.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <array>
#include <optional>

// A stored or received JSON number as a number of the type it is to fill.
// The double is checked first (finite, whole where a whole number is
// wanted, within the target's range) and converted only then: converting
// an out-of-range double is undefined, so a huge value would otherwise
// become any number at all. Anything else gives nothing.
namespace JsonNumber {
std::optional<qint64> whole(const QJsonValue &v, qint64 lo, qint64 hi);
std::optional<quint64> unsignedUpTo(const QJsonValue &v, quint64 max);
std::optional<float> f32(const QJsonValue &v);
} // namespace JsonNumber

// Strict reader of the records' JSON forms: every key must be present with
// a value of its type and range, and every array must hold exactly its
// count. The first problem is kept (with the key's path) and the whole
// record is refused; nothing is guessed or filled in.
class JsonReader
{
public:
    explicit JsonReader(const QJsonObject &object, QString path = {})
        : m_object(object), m_path(std::move(path)) {}

    bool ok() const { return m_error.isEmpty(); }
    const QString &error() const { return m_error; }
    void fail(const QString &reason);

    quint8 u8(const char *key) { return quint8(unsignedValue(key, 0xFF)); }
    quint16 u16(const char *key) { return quint16(unsignedValue(key, 0xFFFF)); }
    quint32 u32(const char *key) { return quint32(unsignedValue(key, 0xFFFFFFFFu)); }
    // A whole number from 0 to `max`.
    quint64 unsignedIn(const char *key, quint64 max) { return unsignedValue(key, max); }
    float f32(const char *key);
    // An array of byte values (0-255) of any length.
    QByteArray bytes(const char *key);
    // An array of exactly `count` items of any kind (of any length when
    // `count` is negative), its items left to the caller.
    QJsonArray array(const char *key, qsizetype count = -1);

    // An array of exactly N unsigned values of at most `max` each.
    template <typename T, std::size_t N>
    std::array<T, N> unsignedArray(const char *key, quint64 max)
    {
        std::array<T, N> out{};
        const QJsonArray items = array(key, qsizetype(N));
        for (qsizetype i = 0; i < items.size() && ok(); ++i)
            out[i] = T(unsignedElement(items.at(i), key, i, max));
        return out;
    }

    template <std::size_t N>
    std::array<float, N> floatArray(const char *key)
    {
        std::array<float, N> out{};
        const QJsonArray items = array(key, qsizetype(N));
        for (qsizetype i = 0; i < items.size() && ok(); ++i) {
            const auto f = JsonNumber::f32(items.at(i));
            if (!f) {
                fail(QStringLiteral("%1[%2] is not a number").arg(where(key)).arg(i));
                break;
            }
            out[i] = *f;
        }
        return out;
    }

    // A nested record: `decode(object, path)` gives Decoded<T>.
    template <typename T, typename Decode>
    T record(const char *key, Decode decode)
    {
        const QJsonValue v = value(key);
        if (!ok())
            return T{};
        if (!v.isObject()) {
            fail(QStringLiteral("%1 is not an object").arg(where(key)));
            return T{};
        }
        return take(decode(v.toObject(), where(key)));
    }

    // An array of exactly N nested records.
    template <typename T, std::size_t N, typename Decode>
    std::array<T, N> recordArray(const char *key, Decode decode)
    {
        std::array<T, N> out{};
        const QJsonArray items = array(key, qsizetype(N));
        for (qsizetype i = 0; i < items.size() && ok(); ++i) {
            const QString path = QStringLiteral("%1[%2]").arg(where(key)).arg(i);
            if (!items.at(i).isObject()) {
                fail(path + QStringLiteral(" is not an object"));
                break;
            }
            out[i] = take(decode(items.at(i).toObject(), path));
        }
        return out;
    }

    template <typename T>
    Decoded<T> result(T value) const
    {
        if (!ok())
            return std::unexpected(m_error);
        return value;
    }

    const QString &path() const { return m_path; }

private:
    QJsonValue value(const char *key);
    quint64 unsignedValue(const char *key, quint64 max);
    quint64 unsignedElement(const QJsonValue &v, const char *key, qsizetype index, quint64 max);
    QString where(const char *key) const;

    template <typename T>
    T take(Decoded<T> decoded)
    {
        if (!decoded) {
            fail(decoded.error());
            return T{};
        }
        return std::move(*decoded);
    }

    QJsonObject m_object;
    QString m_path;
    QString m_error;
};

// Writing side: arrays of numbers.
template <typename Container>
QJsonArray jsonNumberArray(const Container &values)
{
    QJsonArray out;
    for (const auto &v : values)
        out.append(double(v));
    return out;
}
QJsonArray jsonByteArray(const QByteArray &bytes);
