#include "device/HidDeviceObject.h"

#include "device/HIDManager.h"
#include "platform/HidBackend.h"
#include "platform/Logging.h"
#include "platform/Scheduler.h"

HidDeviceObject::HidDeviceObject(HidBackend *backend, const HidDeviceInfo &info, DeviceHub *hub,
                                 Scheduler *scheduler, QObject *parent)
    : QObject(parent), m_backend(backend), m_info(info), m_hub(hub), m_scheduler(scheduler)
{
}

HidDeviceObject::~HidDeviceObject() = default;

DeviceHub *HidDeviceObject::hub() const { return m_hub.data(); }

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
    for (const FeatureWait &wait : std::exchange(m_featureWaits, {}))
        if (auto ending = std::exchange(*wait, {}))
            ending(std::nullopt);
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
    if (DeviceHub *h = hub())
        static_cast<HIDManager *>(h)->noteRequestWritten(m_info.id);
    const quint64 write = ++m_writes;
    QPointer<HidDeviceObject> self(this);
    const auto failedLater = [self, write] {
        if (!self || self->m_removed)
            return;
        debugLog() << QStringLiteral("写入失败");
        self->onWriteFailed(write);
        emit self->writeFailed();
    };
    if (!m_backend->writeOutputReport(m_info.id, report, failedLater))
        return false;
    reportHandedOver(report);
    if (tick)
        debugLog() << QStringLiteral("✅");
    return true;
}

void HidDeviceObject::exchangeFeature(const QByteArray &report, quint8 reportId, int length, int timeoutMs,
                                      HidBackend::FeatureAnswer done)
{
    // One slot for the ways the exchange ends (answer, time-out, removal):
    // the first empties it, the others find it empty.
    auto wait = std::make_shared<HidBackend::FeatureAnswer>(done ? std::move(done)
                                                                 : [](std::optional<QByteArray>) {});
    QPointer<HidDeviceObject> self(this);
    const auto finish = [wait, self](std::optional<QByteArray> answer) {
        auto ending = std::exchange(*wait, {});
        if (self)
            self->m_featureWaits.removeAll(wait);
        if (ending)
            ending(std::move(answer));
    };
    if (m_removed || !m_backend) {
        scheduler()->schedule(0, [finish] { finish(std::nullopt); });
        return;
    }
    m_featureWaits.append(wait);
    // The time-out runs even when this object has gone meanwhile.
    if (timeoutMs > 0)
        scheduler()->schedule(timeoutMs, [finish, wait] {
            if (*wait) {
                debugLog() << QStringLiteral("特征报告无应答");
                finish(std::nullopt);
            }
        });
    m_backend->exchangeFeatureReport(m_info.id, report, reportId, length, finish);
}
