#include "update/FirmwareSegments.h"

#include "device/ByteReader.h"
#include "device/ByteWriter.h"
#include "device/JsonReader.h"

#include <QJsonArray>
#include <array>

namespace {
const char *const kHeaderKeys[] = {"version", "desAddress", "desLen", "pid", "reserved1", "revision", "reserved2"};

template <typename Header>
auto headerFields(Header &h)
{
    return std::array{&h.version, &h.desAddress, &h.desLen, &h.pid, &h.reserved1, &h.revision, &h.reserved2};
}
} // namespace

QByteArray FIRMWARE_HEADER_T::toBytes() const
{
    ByteWriter w(size);
    for (const quint32 *field : headerFields(*this))
        w.u32(*field);
    return w.result();
}

QJsonObject FIRMWARE_HEADER_T::toJson() const
{
    QJsonObject o;
    const auto fields = headerFields(*this);
    for (size_t i = 0; i < fields.size(); ++i)
        o.insert(QLatin1String(kHeaderKeys[i]), double(*fields[i]));
    return o;
}

std::optional<FIRMWARE_HEADER_T> FIRMWARE_HEADER_T::fromJson(const QJsonObject &object)
{
    FIRMWARE_HEADER_T h;
    const auto fields = headerFields(h);
    for (size_t i = 0; i < fields.size(); ++i) {
        const QJsonValue v = object.value(QLatin1String(kHeaderKeys[i]));
        const auto n = JsonNumber::unsignedUpTo(v, 0xFFFFFFFFu);
        if (!n)
            return std::nullopt;
        *fields[i] = quint32(*n);
    }
    return h;
}

std::optional<FIRMWARE_HEADER_T> firmwareHeaderAt(const QByteArray &data, qint64 offset)
{
    if (offset < 0 || offset > data.size() || data.size() - offset < FIRMWARE_HEADER_T::size)
        return std::nullopt;
    ByteReader r(QByteArrayView(data).sliced(offset, FIRMWARE_HEADER_T::size));
    FIRMWARE_HEADER_T h;
    for (quint32 *field : headerFields(h))
        *field = r.u32();
    if (!r.ok())
        return std::nullopt;
    return h;
}

QJsonObject FirmwareModel::toJson() const
{
    QJsonObject o;
    if (header)
        o.insert(QStringLiteral("header"), header->toJson());
    QJsonArray array;
    for (const char c : bytes)
        array.append(int(quint8(c)));
    o.insert(QStringLiteral("bytes"), array);
    return o;
}

std::optional<FirmwareModel> FirmwareModel::fromJson(const QJsonObject &object)
{
    FirmwareModel m;
    const QJsonValue header = object.value(QStringLiteral("header"));
    if (!header.isUndefined() && !header.isNull()) {
        if (!header.isObject())
            return std::nullopt;
        m.header = FIRMWARE_HEADER_T::fromJson(header.toObject());
        if (!m.header)
            return std::nullopt;
    }
    const QJsonValue bytes = object.value(QStringLiteral("bytes"));
    if (!bytes.isArray())
        return std::nullopt;
    for (const QJsonValue v : bytes.toArray()) {
        const auto n = JsonNumber::unsignedUpTo(v, 0xFF);
        if (!n)
            return std::nullopt;
        m.bytes.append(char(*n));
    }
    return m;
}

QString FirmwareParseError::message() const
{
    if (kind == Kind::insufficientData)
        return QStringLiteral("insufficientData(required: %1, available: %2)").arg(required).arg(available);
    return QStringLiteral("segmentOutOfBounds(offset: %1, end: %2, fileLength: %3)").arg(offset).arg(end).arg(fileLength);
}

std::expected<QList<FirmwareModel>, FirmwareParseError> parseFirmwareSegments(const QByteArray &file)
{
    const qint64 length = file.size();
    if (length < FIRMWARE_HEADER_T::size) {
        FirmwareParseError e;
        e.kind = FirmwareParseError::Kind::insufficientData;
        e.required = FIRMWARE_HEADER_T::size;
        e.available = length;
        return std::unexpected(e);
    }
    QList<FirmwareModel> segments;
    qint64 offset = 0;
    while (length - offset >= FIRMWARE_HEADER_T::size) {
        const auto header = firmwareHeaderAt(file, offset);
        // 64-bit arithmetic: a desLen near 2^32 cannot wrap around.
        const qint64 end = offset + FIRMWARE_HEADER_T::size + qint64(header->desLen);
        if (end > length) {
            FirmwareParseError e;
            e.kind = FirmwareParseError::Kind::segmentOutOfBounds;
            e.offset = offset;
            e.end = end;
            e.fileLength = length;
            return std::unexpected(e);
        }
        segments.append(FirmwareModel{header, file.mid(offset + FIRMWARE_HEADER_T::size, end - offset - FIRMWARE_HEADER_T::size)});
        offset = end;
    }
    return segments;
}

std::optional<quint16> readUInt16LE(const QByteArray &data, qint64 offset)
{
    if (offset < 0 || offset > data.size() || data.size() - offset < 2)
        return std::nullopt;
    ByteReader r(QByteArrayView(data).sliced(offset));
    return r.u16();
}

std::optional<quint32> readUInt32LE(const QByteArray &data, qint64 offset)
{
    if (offset < 0 || offset > data.size() || data.size() - offset < 4)
        return std::nullopt;
    ByteReader r(QByteArrayView(data).sliced(offset));
    return r.u32();
}
