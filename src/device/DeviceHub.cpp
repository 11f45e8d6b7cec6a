#include "device/DeviceHub.h"

#include "platform/HidBackend.h"
#include "platform/Scheduler.h"

namespace {

QPointer<DeviceHub> g_sharedHub;

} // namespace

DeviceHub::DeviceHub(HidBackend *backend, Scheduler *scheduler, QObject *parent)
    : QObject(parent)
    , m_backend(backend)
    , m_scheduler(scheduler)
{
}

DeviceHub::~DeviceHub()
{
    if (g_sharedHub == this)
        g_sharedHub.clear();
}

DeviceHub *DeviceHub::shared() { return g_sharedHub.data(); }
void DeviceHub::setSharedHub(DeviceHub *hub) { g_sharedHub = hub; }

HidBackend *DeviceHub::backend() const { return m_backend.data(); }

Scheduler *DeviceHub::scheduler() const { return m_scheduler ? m_scheduler : Scheduler::instance(); }

void DeviceHub::registerDataManager(DataManagerFamily family, InputReportHandler handler)
{
    m_dataManagers.insert(int(family), std::move(handler));
}

void DeviceHub::unregisterDataManager(DataManagerFamily family) { m_dataManagers.remove(int(family)); }

bool DeviceHub::deliverToDataManager(DataManagerFamily family, const QByteArray &report) const
{
    const auto it = m_dataManagers.constFind(int(family));
    if (it == m_dataManagers.cend() || !*it)
        return false;
    const InputReportHandler keep = *it;
    keep(report);
    return true;
}
