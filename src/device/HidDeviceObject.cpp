#include "device/HidDeviceObject.h"

#include "device/HIDManager.h"
#include "platform/HidBackend.h"
#include "platform/Logging.h"
#include "platform/Scheduler.h"

HidDeviceObject::HidDeviceObject(HidBackend *backend, const HidDeviceInfo &info, HIDManager *hub,
                                 Scheduler *scheduler, QObject *parent)
    : QObject(parent), m_backend(backend), m_info(info), m_hub(hub), m_scheduler(scheduler)
{
}

HidDeviceObject::~HidDeviceObject() = default;

HIDManager *HidDeviceObject::hub() const { return m_hub.data(); }

Scheduler *HidDeviceObject::scheduler() const
{
    return m_scheduler ? m_scheduler : Scheduler::instance();
}

void HidDeviceObject::markRemoved()
{
    if (m_removed)
        return;
    m_removed = true;
    onRemoved();
}

bool HidDeviceObject::writeReport(QByteArray report, int length, const char *dumpPrefix, bool tick)
{
    if (report.size() < length)
        report.append(length - report.size(), '\0');
    else if (report.size() > length)
        report.truncate(length);
    if (dumpPrefix)
        debugLog() << QString::fromUtf8(dumpPrefix) + hexDump(report);
    if (m_removed || !m_backend)
        return false;
    // The next report of this device may be the answer (noted first: a
    // backend may answer before the write returns).
    if (HIDManager *h = hub())
        h->noteRequestWritten(m_info.id);
    if (!m_backend->writeOutputReport(m_info.id, report))
        return false;
    if (tick)
        debugLog() << QStringLiteral("✅");
    return true;
}

bool HidDeviceObject::writeFeature(QByteArray report, int length)
{
    if (report.size() < length)
        report.append(length - report.size(), '\0');
    else if (report.size() > length)
        report.truncate(length);
    debugLog() << QStringLiteral("数据 = ") + hexDump(report);
    if (m_removed || !m_backend)
        return false;
    return m_backend->setFeatureReport(m_info.id, report);
}

std::optional<QByteArray> HidDeviceObject::readFeature(quint8 reportId, int length)
{
    if (m_removed || !m_backend)
        return std::nullopt;
    return m_backend->getFeatureReport(m_info.id, reportId, length);
}
