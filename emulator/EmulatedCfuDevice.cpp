/*
 * Acts as the device side of a CFU transfer and keeps all it receives for inspection. The version
 * is read as a feature report; offers and content packets arrive as output reports, told apart by
 * their first byte, and get one reply each unless the chosen behaviour stalls. An accepted offer
 * empties the image, content packets fill it by address, and the packet flagged as last decides
 * completion. The lists of received offers and packets double as the counters that time the busy,
 * stall and error behaviours.
 */
#include "emulator/EmulatedCfuDevice.h"

#include "device/GlobalTool.h"

EmulatedCfuDevice::EmulatedCfuDevice(const HidDeviceInfo &info, QObject *parent) : EmulatedDevice(info, parent) {}

QByteArray EmulatedCfuDevice::cfuReportDescriptor() const
{
    // Main item prefixes: 0x81 input, 0x91 output, 0xB1 feature (data,
    // variable, absolute: 0x02).
    const auto report = [](quint8 id, quint8 usage, int count, quint8 main) {
        // Report id, usage, report count, then the main item. The count has one byte, and it
        // counts bytes because the 8-bit report size set below stays in force for all five
        // reports.
        const char item[] = {char(0x85), char(id), char(0x09), char(usage), char(0x95), char(count), char(main), 0x02};
        return QByteArray(item, sizeof item);
    };
    QByteArray d = QByteArray::fromHex("060BFF" "0A0401" "A101" "1500" "26FF00" "7508");
    d += report(versionReportId, 0x62, Cfu::versionReportSize, 0xB1);
    d += report(contentReportId, 0x61, Cfu::contentSize, 0x91);
    d += report(contentResponseReportId, 0x66, Cfu::responseSize, 0x81);
    d += report(offerReportId, 0x8E, Cfu::offerSize, 0x91);
    d += report(offerResponseReportId, 0x8A, Cfu::responseSize, 0x81);
    d += char(0xC0);
    return d;
}

std::optional<QByteArray> EmulatedCfuDevice::handleGetFeature(quint8 reportId, int length)
{
    if (reportId != versionReportId)
        return std::nullopt;
    Cfu::VersionReport v;
    v.components.append(Cfu::ComponentVersion{m_version, 0, 1});
    // The id byte counts towards length, so a length of 5 yields the id and at most four bytes of
    // the version report.
    return (QByteArray(1, char(reportId)) + v.toBytes()).left(length);
}

void EmulatedCfuDevice::handleOutputReport(const QByteArray &report)
{
    if (report.isEmpty())
        return;
    const quint8 id = quint8(report[0]);
    if (id == offerReportId) {
        const auto offer = Cfu::Offer::fromBytes(report.mid(1));
        if (!offer)
            return;
        // Logged before the behaviour is applied: a stalled offer still shows in offers(), and
        // BusyOnce sees a size of 1 for the first offer and 2 for the next, which it accepts.
        m_offers.append(*offer);
        Cfu::OfferResponse response;
        response.token = offer->token;
        switch (m_behaviour) {
        case Behaviour::StallOffer:
            return;
        case Behaviour::Reject:
            response.status = Cfu::OfferStatus::Reject;
            response.rejectReason = 0x00; // old firmware
            break;
        case Behaviour::BusyOnce:
            response.status = m_offers.size() == 1 ? Cfu::OfferStatus::Busy : Cfu::OfferStatus::Accept;
            break;
        default:
            response.status = Cfu::OfferStatus::Accept;
            break;
        }
        // A rejected or busy offer leaves the previous image and its completed state in place.
        if (response.status == Cfu::OfferStatus::Accept) {
            m_image.clear();
            m_completed = false;
        }
        reply(QByteArray(1, char(offerResponseReportId)) + response.toBytes());
    } else if (id == contentReportId) {
        const auto content = Cfu::Content::fromBytes(report.mid(1));
        if (!content)
            return;
        m_content.append(*content);
        // Zero-based and counted since setBehaviour(), not since the last offer. With a stall
        // value of 3, StallContent answers packets 0 to 2 and then falls silent; FailContent fails
        // only packet 3, whose data is not stored.
        const int index = int(m_content.size()) - 1;
        if (m_behaviour == Behaviour::StallContent && index >= m_stallAfter)
            return;
        Cfu::ContentResponse response;
        response.sequenceNumber = content->sequenceNumber;
        if (m_behaviour == Behaviour::FailContent && index == m_stallAfter) {
            response.status = Cfu::ContentStatus::ErrorWrite;
        } else {
            const qsizetype end = qsizetype(content->address) + content->data.size();
            // Packets may arrive in any order; a gap before the address is filled with zeros.
            if (m_image.size() < end)
                m_image.resize(end, '\0');
            m_image.replace(content->address, content->data.size(), content->data);
            if (content->flags & Cfu::contentLastBlock) {
                // The size test must come first, since first() needs a non-negative length. The
                // CRC is expected low byte first: 0x1234 ends the image as 34 12.
                const bool signed_ = m_image.size() >= 2
                                     && GlobalTool::littleEndianBytes(GlobalTool::crc16Modbus(m_image.first(m_image.size() - 2))).left(2)
                                            == m_image.right(2);
                if (m_imageCheck && !signed_) {
                    response.status = Cfu::ContentStatus::ErrorSignature;
                    m_image.clear();
                } else {
                    m_completed = true;
                }
            }
        }
        // Sent last, so image() and completed() already reflect the packet when the reply goes
        // out.
        reply(QByteArray(1, char(contentResponseReportId)) + response.toBytes());
    }
}
