#include "update/CfuProtocol.h"

#include "device/ByteReader.h"
#include "device/ByteWriter.h"

namespace Cfu {

QByteArray VersionReport::toBytes() const
{
    ByteWriter w(versionReportSize);
    w.u8(quint8(components.size()));
    w.zeros(2);
    w.u8(quint8(protocolRevision & 0x0F));
    for (const ComponentVersion &c : components) {
        w.u32(c.firmwareVersion);
        w.u8(quint8(c.bank & 0x03));
        w.u8(c.componentId);
        w.zeros(2);
    }
    return w.result();
}

std::optional<VersionReport> VersionReport::fromBytes(const QByteArray &bytes)
{
    ByteReader r(bytes);
    VersionReport v;
    const quint8 count = r.u8();
    r.skip(2);
    v.protocolRevision = r.u8() & 0x0F;
    for (int i = 0; i < count; ++i) {
        ComponentVersion c;
        c.firmwareVersion = r.u32();
        c.bank = r.u8() & 0x03;
        c.componentId = r.u8();
        r.skip(2);
        v.components.append(c);
    }
    if (!r.ok() || count == 0)
        return std::nullopt;
    return v;
}

QByteArray Offer::toBytes() const
{
    ByteWriter w(offerSize);
    w.u8(segmentNumber);
    w.u8(flags);
    w.u8(componentId);
    w.u8(token);
    w.u32(firmwareVersion);
    w.u32(vendorSpecific);
    w.u32(miscAndProtocol);
    return w.result();
}

std::optional<Offer> Offer::fromBytes(const QByteArray &bytes)
{
    ByteReader r(bytes);
    Offer o;
    o.segmentNumber = r.u8();
    o.flags = r.u8();
    o.componentId = r.u8();
    o.token = r.u8();
    o.firmwareVersion = r.u32();
    o.vendorSpecific = r.u32();
    o.miscAndProtocol = r.u32();
    if (!r.ok())
        return std::nullopt;
    return o;
}

QByteArray OfferResponse::toBytes() const
{
    ByteWriter w(responseSize);
    w.zeros(3);
    w.u8(token);
    w.zeros(4);
    w.u8(rejectReason);
    w.zeros(3);
    w.u8(quint8(status));
    return w.result();
}

std::optional<OfferResponse> OfferResponse::fromBytes(const QByteArray &bytes)
{
    ByteReader r(bytes);
    OfferResponse o;
    r.skip(3);
    o.token = r.u8();
    r.skip(4);
    o.rejectReason = r.u8();
    r.skip(3);
    o.status = OfferStatus(r.u8());
    r.skip(3); // the record is always whole
    if (!r.ok())
        return std::nullopt;
    return o;
}

QByteArray Content::toBytes() const
{
    ByteWriter w(contentSize);
    w.u8(flags);
    w.u8(quint8(data.size()));
    w.u16(sequenceNumber);
    w.u32(address);
    w.fixedBytes(data.first(std::min<qsizetype>(data.size(), contentDataMax)), contentDataMax);
    return w.result();
}

std::optional<Content> Content::fromBytes(const QByteArray &bytes)
{
    ByteReader r(bytes);
    Content c;
    c.flags = r.u8();
    const quint8 length = r.u8();
    c.sequenceNumber = r.u16();
    c.address = r.u32();
    if (length > contentDataMax)
        r.fail(QStringLiteral("content length %1 over %2").arg(length).arg(contentDataMax));
    c.data = r.bytes(length);
    if (!r.ok())
        return std::nullopt;
    return c;
}

QByteArray ContentResponse::toBytes() const
{
    ByteWriter w(responseSize);
    w.u16(sequenceNumber);
    w.zeros(2);
    w.u8(quint8(status));
    return w.result();
}

std::optional<ContentResponse> ContentResponse::fromBytes(const QByteArray &bytes)
{
    ByteReader r(bytes);
    ContentResponse c;
    c.sequenceNumber = r.u16();
    r.skip(2);
    c.status = ContentStatus(r.u8());
    r.skip(responseSize - 5); // the record is always whole
    if (!r.ok())
        return std::nullopt;
    return c;
}

} // namespace Cfu
