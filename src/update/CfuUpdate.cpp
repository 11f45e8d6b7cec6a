#include "update/CfuUpdate.h"

#include "platform/AppConfig.h"
#include "platform/HidBackend.h"
#include "platform/HidDescriptor.h"
#include "platform/Logging.h"

CfuDeviceConfiguration CfuDeviceConfiguration::preset()
{
    CfuDeviceConfiguration c;
    c.vendorId = AppConfig::makerVendorId();
    return c;
}

bool CfuDeviceConfiguration::matches(const HidDeviceInfo &info, const QByteArray &descriptor) const
{
    if (info.vendorId != vendorId || info.productId != productId)
        return false;
    if (info.usagePage == usagePage && info.usage == usage)
        return true;
    return HidDescriptor::hasTopLevelCollection(descriptor, usagePage, usage);
}

CfuDeviceConfiguration CfuDeviceConfiguration::withReportIdsFrom(const QByteArray &descriptor) const
{
    using HidDescriptor::ReportKind;
    CfuDeviceConfiguration c = *this;
    const struct {
        quint8 *id;
        ReportKind kind;
        quint16 usage;
    } reports[] = {
        {&c.versionFeatureReportId, ReportKind::Feature, versionFeatureUsage},
        {&c.contentOutputReportId, ReportKind::Output, contentOutputUsage},
        {&c.contentResponseReportId, ReportKind::Input, contentResponseUsage},
        {&c.offerOutputReportId, ReportKind::Output, offerOutputUsage},
        {&c.offerResponseReportId, ReportKind::Input, offerResponseUsage},
    };
    for (const auto &r : reports)
        if (const auto id = HidDescriptor::reportIdOf(descriptor, r.kind, usagePage, r.usage))
            *r.id = *id;
    return c;
}

std::optional<CfuFirmwareImage> CfuFirmwareImage::make(const QByteArray &offer, const QByteArray &content)
{
    if (offer.size() != Cfu::offerSize)
        return std::nullopt;
    return CfuFirmwareImage{offer, content};
}

CfuDeviceManager::CfuDeviceManager(HidBackend *backend, const CfuDeviceConfiguration &config, QObject *parent)
    : QObject(parent), m_backend(backend), m_config(config)
{
}

QList<HidDeviceInfo> CfuDeviceManager::devices() const
{
    QList<HidDeviceInfo> found;
    if (!m_backend)
        return found;
    for (const HidDeviceInfo &info : m_backend->devices())
        if (m_config.matches(info, m_backend->reportDescriptor(info.id)))
            found.append(info);
    return found;
}

CfuUpdate::CfuUpdate(HidBackend *backend, const HidDeviceInfo &device, const CfuDeviceConfiguration &config,
                     QList<CfuImageUpdate> images, QObject *parent)
    : QObject(parent), m_backend(backend), m_device(device), m_config(config), m_images(std::move(images))
{
    m_timer.setSingleShot(true);
    m_timer.setCallback([this] { onTimeout(); });
    if (backend) {
        connect(backend, &HidBackend::inputReport, this, &CfuUpdate::onInput);
        connect(backend, &HidBackend::deviceRemoved, this, [this](qint32 id) {
            if (id == m_device.id && m_running)
                finish(false, QStringLiteral("The device was removed during the update"));
        });
    }
}

void CfuUpdate::start()
{
    if (m_running)
        return;
    m_running = true;
    m_imageIndex = 0;
    m_totalBytes = 0;
    m_doneBytes = 0;
    for (const CfuImageUpdate &u : std::as_const(m_images))
        m_totalBytes += u.image.content.size();
    if (!m_backend)
        return finish(false, QStringLiteral("No HID backend"));
    if (m_images.isEmpty())
        return finish(false, QStringLiteral("No firmware image to offer"));
    m_config = m_config.withReportIdsFrom(m_backend->reportDescriptor(m_device.id));
    debugLog() << "CFU report ids: version" << int(m_config.versionFeatureReportId) << "offer"
               << int(m_config.offerOutputReportId) << int(m_config.offerResponseReportId) << "content"
               << int(m_config.contentOutputReportId) << int(m_config.contentResponseReportId);
    // The version is a feature report: read on the backend's feature line,
    // never holding this thread, and waited for like any answer.
    m_step = Step::Version;
    const quint64 run = ++m_run;
    QPointer<CfuUpdate> self(this);
    m_timer.start(m_config.responseTimeoutMs);
    m_backend->readFeatureReport(m_device.id, m_config.versionFeatureReportId, Cfu::versionReportSize + 1,
                                 [self, run](std::optional<QByteArray> report) {
        if (self && self->m_running && self->m_step == Step::Version && run == self->m_run)
            self->versionRead(report);
    });
}

void CfuUpdate::versionRead(const std::optional<QByteArray> &report)
{
    m_timer.stop();
    if (!report || report->isEmpty())
        return finish(false, QStringLiteral("The device did not give its firmware version"));
    m_version = Cfu::VersionReport::fromBytes(report->mid(1));
    if (!m_version)
        return finish(false, QStringLiteral("The device's firmware version report is malformed"));
    for (const Cfu::ComponentVersion &c : std::as_const(m_version->components))
        debugLog() << "CFU component" << c.componentId << "version" << Qt::hex << c.firmwareVersion;
    m_busyRetries = 0;
    sendOffer();
}

void CfuUpdate::sendOffer()
{
    const CfuImageUpdate &u = m_images.at(m_imageIndex);
    auto offer = Cfu::Offer::fromBytes(u.image.offer);
    if (!offer)
        return finish(false, QStringLiteral("The image's offer is not %1 bytes").arg(Cfu::offerSize));
    offer->flags &= quint8(~(Cfu::offerForceIgnoreVersion | Cfu::offerForceImmediateReset));
    if (u.ignoreVersion)
        offer->flags |= Cfu::offerForceIgnoreVersion;
    if (u.immediateReset)
        offer->flags |= Cfu::offerForceImmediateReset;
    offer->token = hostToken;
    m_step = Step::Offer;
    const QByteArray report = QByteArray(1, char(m_config.offerOutputReportId)) + offer->toBytes();
    if (!writeReport(report, QStringLiteral("The offer could not be sent")))
        return;
    m_timer.start(m_config.responseTimeoutMs);
}

bool CfuUpdate::writeReport(const QByteArray &report, const QString &failure)
{
    // A write the backend makes later and that fails then ends the run as a
    // write refused at once does, unless the run has ended meanwhile.
    QPointer<CfuUpdate> self(this);
    const auto failedLater = [self, run = m_run, failure] {
        if (self && self->m_running && run == self->m_run)
            self->finish(false, failure);
    };
    if (m_backend && m_backend->writeOutputReport(m_device.id, report, failedLater))
        return true;
    finish(false, failure);
    return false;
}

void CfuUpdate::sendContent()
{
    const QByteArray &content = m_images.at(m_imageIndex).image.content;
    Cfu::Content packet;
    const qsizetype length = std::min<qsizetype>(Cfu::contentDataMax, content.size() - m_contentOffset);
    if (m_contentOffset == 0)
        packet.flags |= Cfu::contentFirstBlock;
    if (m_contentOffset + length >= content.size())
        packet.flags |= Cfu::contentLastBlock;
    packet.sequenceNumber = m_sequence;
    packet.address = quint32(m_contentOffset);
    packet.data = content.mid(m_contentOffset, length);
    m_lastLength = length;
    m_step = Step::Content;
    const QByteArray report = QByteArray(1, char(m_config.contentOutputReportId)) + packet.toBytes();
    if (!writeReport(report, QStringLiteral("A content packet could not be sent")))
        return;
    m_timer.start(m_config.responseTimeoutMs);
}

void CfuUpdate::onInput(qint32 id, const QByteArray &data)
{
    if (!m_running || id != m_device.id || data.isEmpty())
        return;
    const quint8 reportId = quint8(data.at(0));
    if (m_step == Step::Offer && reportId == m_config.offerResponseReportId) {
        const auto response = Cfu::OfferResponse::fromBytes(data.mid(1));
        if (response && response->token == hostToken)
            onOfferResponse(*response);
    } else if (m_step == Step::Content && reportId == m_config.contentResponseReportId) {
        const auto response = Cfu::ContentResponse::fromBytes(data.mid(1));
        if (response && response->sequenceNumber == m_sequence)
            onContentResponse(*response);
    }
}

void CfuUpdate::onOfferResponse(const Cfu::OfferResponse &response)
{
    m_timer.stop();
    switch (response.status) {
    case Cfu::OfferStatus::Accept:
        m_contentOffset = 0;
        m_sequence = 0;
        return sendContent();
    case Cfu::OfferStatus::Busy:
        if (m_busyRetries >= m_config.busyRetryLimit)
            return finish(false, QStringLiteral("The device stayed busy"));
        ++m_busyRetries;
        m_step = Step::Idle;
        m_timer.setCallback([this] {
            m_timer.setCallback([this] { onTimeout(); });
            sendOffer();
        });
        m_timer.start(m_config.busyRetryDelayMs);
        return;
    case Cfu::OfferStatus::Skip:
    case Cfu::OfferStatus::Reject:
        return finish(false, QStringLiteral("The device rejected the offer (status %1, reason %2)")
                                 .arg(int(response.status)).arg(response.rejectReason));
    default:
        return finish(false, QStringLiteral("The device answered the offer with status %1").arg(int(response.status)));
    }
}

void CfuUpdate::onContentResponse(const Cfu::ContentResponse &response)
{
    m_timer.stop();
    if (response.status != Cfu::ContentStatus::Success)
        return finish(false, QStringLiteral("The device refused content packet %1 (status %2)")
                                 .arg(response.sequenceNumber).arg(int(response.status)));
    m_contentOffset += m_lastLength;
    m_doneBytes += m_lastLength;
    if (m_totalBytes > 0)
        emit progressChanged(double(m_doneBytes) / double(m_totalBytes));
    ++m_sequence;
    if (m_contentOffset < m_images.at(m_imageIndex).image.content.size())
        return sendContent();
    ++m_imageIndex;
    if (m_imageIndex < m_images.size()) {
        m_busyRetries = 0;
        return sendOffer();
    }
    finish(true, QStringLiteral("update successfully"));
}

void CfuUpdate::onTimeout()
{
    if (!m_running)
        return;
    if (m_step == Step::Version)
        return finish(false, QStringLiteral("The device did not give its firmware version"));
    finish(false, m_step == Step::Offer ? QStringLiteral("No answer to the offer")
                                        : QStringLiteral("No answer to content packet %1").arg(m_sequence));
}

void CfuUpdate::finish(bool success, const QString &message)
{
    if (!m_running)
        return;
    m_running = false;
    m_step = Step::Idle;
    m_timer.stop();
    debugLog() << (success ? "CFU update successful:" : "CFU update failed:") << message;
    emit finished(success, message);
}
