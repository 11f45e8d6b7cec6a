/*
 * Keeps the plugged devices and shows the program those that match while the backend is started,
 * each under an id given when it is plugged. Calls from the program look their device up by that
 * id and write to it at once, while arrivals, removals and input reports go out as scheduler
 * tasks. m_reported is the shared gate: start() and plug() fill it, stop() and unplug() empty it,
 * and find() and queued input reports check it. A feature exchange mixes both ways, writing at
 * once and reading later.
 */
#include "emulator/EmulatedHidBackend.h"

#include "emulator/EmulatedDevice.h"
#include "platform/Scheduler.h"

#include <utility>

EmulatedHidBackend::EmulatedHidBackend(Scheduler *scheduler, QObject *parent)
    : HidBackend(parent), m_scheduler(scheduler)
{
}

EmulatedHidBackend::~EmulatedHidBackend()
{
    // Devices are not owned and may outlive the backend, so their back pointers are cleared;
    // otherwise isPlugged() would stay true and a later plug() elsewhere would call into a
    // destroyed backend.
    for (const auto &d : std::as_const(m_plugged))
        if (d)
            d->m_backend = nullptr;
}

Scheduler *EmulatedHidBackend::scheduler() const
{
    return m_scheduler ? m_scheduler : Scheduler::instance();
}

bool EmulatedHidBackend::reported(const EmulatedDevice *d) const
{
    return d && m_reported.contains(d->m_info.id);
}

void EmulatedHidBackend::start()
{
    if (m_started)
        return;
    m_started = true;
    for (const auto &d : std::as_const(m_plugged))
        if (d && matches(d->m_info)) {
            // Listed before the signal is queued, so devices() and find() already know the id when
            // deviceArrived is emitted.
            m_reported.append(d->m_info.id);
            const HidDeviceInfo info = d->m_info;
            scheduler()->schedule(0, [this, info] { emit deviceArrived(info); }, this);
        }
}

void EmulatedHidBackend::stop()
{
    m_started = false;
    // No deviceRemoved is emitted here. Input reports that fall due while the list is empty are
    // discarded, and a later start() announces the devices still plugged under their old ids.
    m_reported.clear();
}

void EmulatedHidBackend::plug(EmulatedDevice *device)
{
    if (!device || m_plugged.contains(device))
        return;
    if (device->m_backend)
        device->m_backend->unplug(device);
    // A fresh id for each plugging keeps tasks queued under the previous id from being taken for
    // the device's new presence.
    device->m_info.id = m_nextId++;
    device->m_backend = this;
    device->poweredUp();
    m_plugged.append(device);
    if (m_started && matches(device->m_info)) {
        m_reported.append(device->m_info.id);
        const HidDeviceInfo info = device->m_info;
        scheduler()->schedule(0, [this, info] { emit deviceArrived(info); }, this);
    }
}

void EmulatedHidBackend::unplug(EmulatedDevice *device)
{
    if (!device || device->m_backend != this)
        return;
    m_plugged.removeAll(device);
    device->m_backend = nullptr;
    const qint32 id = device->m_info.id;
    // A device the program was never told about removes nothing here, so its departure is not
    // announced either.
    if (m_reported.removeAll(id) > 0)
        scheduler()->schedule(0, [this, id] { emit deviceRemoved(id); }, this);
}

QList<HidDeviceInfo> EmulatedHidBackend::devices() const
{
    QList<HidDeviceInfo> list;
    for (const auto &d : m_plugged)
        if (reported(d))
            list.append(d->m_info);
    return list;
}

EmulatedDevice *EmulatedHidBackend::find(qint32 id) const
{
    for (const auto &d : m_plugged)
        if (d && d->m_info.id == id && reported(d))
            return d;
    return nullptr;
}

bool EmulatedHidBackend::writeOutputReport(qint32 id, const QByteArray &report, WriteFailed)
{
    EmulatedDevice *d = find(id);
    return d && !report.isEmpty() && d->receiveOutput(report);
}

bool EmulatedHidBackend::setFeatureReport(qint32 id, const QByteArray &report)
{
    EmulatedDevice *d = find(id);
    return d && !report.isEmpty() && d->receiveSetFeature(report);
}

std::optional<QByteArray> EmulatedHidBackend::getFeatureReport(qint32 id, quint8 reportId, int length)
{
    EmulatedDevice *d = find(id);
    if (!d)
        return std::nullopt;
    return d->receiveGetFeature(reportId, length);
}

void EmulatedHidBackend::exchangeFeatureReport(qint32 id, const QByteArray &report, quint8 reportId, int length,
                                               FeatureAnswer done)
{
    EmulatedDevice *d = find(id);
    const bool asked = !report.isEmpty() || length > 0;
    // An empty report with a positive length is a read alone and counts as written; with neither a
    // report nor a length the exchange fails.
    const bool written = d && asked && (report.isEmpty() || d->receiveSetFeature(report));
    // Taken and zeroed even when the write failed, so the lateness cannot leak into the next
    // exchange. With a latency of 20 and a lateness of 30 the read runs after 50 ms.
    const int late = d ? std::exchange(d->m_lateFeatureMs, 0) : 0;
    const int latency = written && length > 0 ? qMax(0, d->m_latencyMs + late) : 0;
    scheduler()->schedule(latency, [this, id, reportId, length, written, done] {
        // Looked up again by id because the device may have left while the read was waiting; the
        // answer is then nullopt.
        EmulatedDevice *device = written ? find(id) : nullptr;
        std::optional<QByteArray> answer;
        if (length < 1) {
            if (written)
                answer = QByteArray(); // a write alone: it went out
        } else if (device) {
            if (device->m_silent)
                return;
            answer = device->receiveGetFeature(reportId, length);
        }
        if (done)
            done(answer);
    }, this);
}

QByteArray EmulatedHidBackend::reportDescriptor(qint32 id) const
{
    const EmulatedDevice *d = find(id);
    return d ? d->reportDescriptor() : QByteArray();
}

void EmulatedHidBackend::deliverInput(EmulatedDevice *device, const QByteArray &report, int latencyMs)
{
    if (!reported(device))
        return;
    const qint32 id = device->m_info.id;
    // A real backend drops what its filter refuses on the reader thread,
    // before the report is queued; so does this one.
    if (!passes(m_filter, id, report))
        return;
    // Replies keep their order: a later reply is never due before an earlier
    // one, even when the latency was shortened in between.
    const qint64 now = scheduler()->now();
    // If a reply at time 0 with latency 50 is due at 50, one sent at 10 with latency 0 is also
    // held until 50, a delay of 40.
    const qint64 due = qMax(now + qMax(0, latencyMs), m_lastDue.value(id, 0));
    m_lastDue.insert(id, due);
    scheduler()->schedule(int(due - now), [this, id, report] {
        if (m_reported.contains(id))
            emit inputReport(id, report);
    }, this);
}
