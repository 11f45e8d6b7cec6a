#pragma once

#include <QByteArray>
#include <QList>
#include <optional>

// Records of the Component Firmware Update (CFU) protocol over HID, as the
// host and the emulated device both read and write them. Every record is the
// report's bytes after the report id.
namespace Cfu {

inline constexpr int offerSize = 16;
inline constexpr int responseSize = 16;
inline constexpr int contentSize = 60;
inline constexpr int contentDataMax = 52;
inline constexpr int versionReportSize = 60;

// Offer byte 1 flags.
inline constexpr quint8 offerForceIgnoreVersion = 0x80;
inline constexpr quint8 offerForceImmediateReset = 0x40;
// Content byte 0 flags.
inline constexpr quint8 contentFirstBlock = 0x80;
inline constexpr quint8 contentLastBlock = 0x40;

enum class OfferStatus : quint8 { Skip = 0x00, Accept = 0x01, Reject = 0x02, Busy = 0x03, CommandReady = 0x04, NotSupported = 0xFF };
enum class ContentStatus : quint8 {
    Success = 0x00, ErrorPrepare = 0x01, ErrorWrite = 0x02, ErrorComplete = 0x03, ErrorVerify = 0x04,
    ErrorCrc = 0x05, ErrorSignature = 0x06, ErrorVersion = 0x07, SwapPending = 0x08, ErrorInvalidAddress = 0x09,
    ErrorNoOffer = 0x0A, ErrorInvalid = 0x0B,
};

// GET_FIRMWARE_VERSION feature report.
struct ComponentVersion {
    quint32 firmwareVersion = 0;
    quint8 bank = 0;
    quint8 componentId = 0;
};
struct VersionReport {
    quint8 protocolRevision = 2;
    QList<ComponentVersion> components;

    QByteArray toBytes() const; // versionReportSize bytes
    static std::optional<VersionReport> fromBytes(const QByteArray &bytes);
};

// The offer as the host sends it: the image's 16 offer bytes with the
// host's flags and token.
struct Offer {
    quint8 segmentNumber = 0;
    quint8 flags = 0;
    quint8 componentId = 0;
    quint8 token = 0;
    quint32 firmwareVersion = 0;
    quint32 vendorSpecific = 0;
    quint32 miscAndProtocol = 0;

    QByteArray toBytes() const;
    static std::optional<Offer> fromBytes(const QByteArray &bytes);
};

struct OfferResponse {
    quint8 token = 0;
    quint8 rejectReason = 0;
    OfferStatus status = OfferStatus::Skip;

    QByteArray toBytes() const;
    static std::optional<OfferResponse> fromBytes(const QByteArray &bytes);
};

struct Content {
    quint8 flags = 0;
    quint16 sequenceNumber = 0;
    quint32 address = 0;
    QByteArray data; // at most contentDataMax bytes

    QByteArray toBytes() const; // contentSize bytes
    static std::optional<Content> fromBytes(const QByteArray &bytes);
};

struct ContentResponse {
    quint16 sequenceNumber = 0;
    ContentStatus status = ContentStatus::Success;

    QByteArray toBytes() const;
    static std::optional<ContentResponse> fromBytes(const QByteArray &bytes);
};

} // namespace Cfu
