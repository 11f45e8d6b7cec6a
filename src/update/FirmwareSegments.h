#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <expected>
#include <optional>

// The 28-byte header in front of every segment of a firmware file: seven
// unsigned 32-bit little-endian fields.
// The largest firmware file an update page reads (a chosen local file over
// it is refused before it is read).
inline constexpr qint64 maxFirmwareFileBytes = 16 * 1024 * 1024;

struct FIRMWARE_HEADER_T {
    static constexpr qsizetype size = 28;

    quint32 version = 0;    // the first segment's value is what the header save stores
    quint32 desAddress = 0; // destination address in the device's flash
    quint32 desLen = 0;     // length of the segment data after the header
    quint32 pid = 0;        // product id the segment is for
    quint32 reserved1 = 0;
    quint32 revision = 0;
    quint32 reserved2 = 0;

    QByteArray toBytes() const;
    QJsonObject toJson() const;
    static std::optional<FIRMWARE_HEADER_T> fromJson(const QJsonObject &object);
    friend bool operator==(const FIRMWARE_HEADER_T &, const FIRMWARE_HEADER_T &) = default;
};

// The header at `offset` of `data`; none when the offset is negative or fewer
// than 28 bytes remain from it.
std::optional<FIRMWARE_HEADER_T> firmwareHeaderAt(const QByteArray &data, qint64 offset);

// One segment of a firmware file: its header (when known) and its data.
struct FirmwareModel {
    std::optional<FIRMWARE_HEADER_T> header;
    QByteArray bytes;

    // {"header": {...}, "bytes": [numbers]}; "header" only when present.
    QJsonObject toJson() const;
    static std::optional<FirmwareModel> fromJson(const QJsonObject &object);
    friend bool operator==(const FirmwareModel &, const FirmwareModel &) = default;
};

// Why a firmware file could not be split into segments.
struct FirmwareParseError {
    enum class Kind { insufficientData, segmentOutOfBounds };
    Kind kind = Kind::insufficientData;
    // insufficientData: required and available length.
    qint64 required = 0;
    qint64 available = 0;
    // segmentOutOfBounds: where the segment starts, where it would end and
    // the file's length.
    qint64 offset = 0;
    qint64 end = 0;
    qint64 fileLength = 0;

    QString message() const;
    friend bool operator==(const FirmwareParseError &, const FirmwareParseError &) = default;
};

// Splits a firmware file into its segments. Fewer than 28 bytes after the
// last segment are ignored.
std::expected<QList<FirmwareModel>, FirmwareParseError> parseFirmwareSegments(const QByteArray &file);

// Little-endian reads that give none past the end.
std::optional<quint16> readUInt16LE(const QByteArray &data, qint64 offset = 0);
std::optional<quint32> readUInt32LE(const QByteArray &data, qint64 offset = 0);
