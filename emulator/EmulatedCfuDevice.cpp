#include "emulator/EmulatedCfuDevice.h"

EmulatedCfuDevice::EmulatedCfuDevice(const HidDeviceInfo &info, QObject *parent) : EmulatedDevice(info, parent) {}

std::optional<QByteArray> EmulatedCfuDevice::handleGetFeature(quint8 reportId, int length)
{
    if (reportId != versionReportId)
        return std::nullopt;
    Cfu::VersionReport v;
    v.components.append(Cfu::ComponentVersion{m_version, 0, 1});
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
        const int index = int(m_content.size()) - 1;
        if (m_behaviour == Behaviour::StallContent && index >= m_stallAfter)
            return;
        Cfu::ContentResponse response;
        response.sequenceNumber = content->sequenceNumber;
        if (m_behaviour == Behaviour::FailContent && index == m_stallAfter) {
            response.status = Cfu::ContentStatus::ErrorWrite;
        } else {
            const qsizetype end = qsizetype(content->address) + content->data.size();
            if (m_image.size() < end)
                m_image.resize(end, '\0');
            m_image.replace(content->address, content->data.size(), content->data);
            if (content->flags & Cfu::contentLastBlock)
                m_completed = true;
        }
        reply(QByteArray(1, char(contentResponseReportId)) + response.toBytes());
    }
}
