#pragma once

#include "platform/HidBackend.h"

#include <QHash>
#include <QList>
#include <QPointer>

class EmulatedDevice;
class Scheduler;

// The HID backend of the tests. Devices are plugged and unplugged by the
// test; arrivals, removals and input reports are delivered through the
// scheduler (zero delay unless the device has a latency), so they reach the
// program asynchronously and in order, as real ones do. With a
// VirtualScheduler, `scheduler.runDue()` or `advance()` delivers them.
class EmulatedHidBackend : public HidBackend
{
    Q_OBJECT
public:
    explicit EmulatedHidBackend(Scheduler *scheduler = nullptr, QObject *parent = nullptr);
    ~EmulatedHidBackend() override;

    void start() override;
    void stop() override;
    bool isStarted() const { return m_started; }
    // Reports every device plugged, whatever the matching list says (the
    // system below a real backend, which does its own matching).
    void setReportsEveryDevice(bool all) { m_reportsEveryDevice = all; }

    // Takes no ownership. A device not on the matching list is never
    // reported. A device plugged before start() is reported by start().
    void plug(EmulatedDevice *device);
    void unplug(EmulatedDevice *device);

    QList<HidDeviceInfo> devices() const override;
    // Made at once, within the call: its result is the write's own, and
    // `failed` is never needed.
    bool writeOutputReport(qint32 id, const QByteArray &report, WriteFailed failed = {}) override;
    // The device takes the write at once and is read after its latency,
    // through the scheduler; a silent device is never read (the exchange
    // stays unanswered, as a real device's read would hang). A write alone
    // is answered on the scheduler's next turn.
    void exchangeFeatureReport(qint32 id, const QByteArray &report, quint8 reportId, int length,
                               FeatureAnswer done) override;
    QByteArray reportDescriptor(qint32 id) const override;

    // A feature write and a feature read answered at once, as the device
    // would answer them: for tests of an emulator, and for a stand-in of
    // the system below a real backend, which calls them from the thread
    // its devices live on.
    bool setFeatureReport(qint32 id, const QByteArray &report);
    std::optional<QByteArray> getFeatureReport(qint32 id, quint8 reportId, int length);

    // Used by EmulatedDevice.
    void deliverInput(EmulatedDevice *device, const QByteArray &report, int latencyMs);
    Scheduler *scheduler() const;

private:
    EmulatedDevice *find(qint32 id) const;
    bool reported(const EmulatedDevice *d) const;
    bool matches(const HidDeviceInfo &info) const
    {
        return m_reportsEveryDevice || matchesList(m_matching, info.vendorId, info.productId);
    }

    Scheduler *m_scheduler;
    QList<QPointer<EmulatedDevice>> m_plugged;
    QList<qint32> m_reported;
    QHash<qint32, qint64> m_lastDue;
    bool m_started = false;
    bool m_reportsEveryDevice = false;
    qint32 m_nextId = 1;
};
