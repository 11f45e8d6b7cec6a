#pragma once

#include "platform/HidBackend.h"
#include "platform/HidDeviceInfo.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>

class HidBackend;
class DeviceHub;
class Scheduler;

// Common base of the device objects the hub makes for a connected device
// (controller, keyboard, mouse): the device record it was made from, the
// backend it writes through and the one write procedure every report takes
// (zero-filled to the report length, logged, written as an output report
// whose first byte is the report id).
//
// Once the device has gone (markRemoved()), every write is refused and the
// object's timers stop; objects that callers still hold stay harmless.
class HidDeviceObject : public QObject
{
    Q_OBJECT
public:
    HidDeviceObject(HidBackend *backend, const HidDeviceInfo &info, DeviceHub *hub = nullptr,
                    Scheduler *scheduler = nullptr, QObject *parent = nullptr);
    ~HidDeviceObject() override;

    const HidDeviceInfo &deviceInfo() const { return m_info; }
    qint32 deviceId() const { return m_info.id; }
    bool isRemoved() const { return m_removed; }
    // Called by the hub when the device leaves. Stops timers (onRemoved())
    // and makes every later write fail.
    void markRemoved();
    // True while a request written to the device waits for its answer (or
    // for the resend that follows a silence); a report from another device
    // is then not taken as an answer.
    virtual bool awaitsAnswer() const { return false; }

    DeviceHub *hub() const;
    Scheduler *scheduler() const;

    // The device's feature reports, on the backend's feature line: this
    // thread is never held. `report`, when not empty, is written as it
    // stands (report id first); then, when `length` > 0, feature report
    // `reportId` is read, up to `length` bytes, report id included. `done`
    // runs later on this thread exactly once: with the answer (an empty one
    // for a write alone), or with nothing when the write or the read
    // failed, when the device goes (at its removal, at once) or, when
    // `timeoutMs` > 0, when no answer came within it. An answer that comes
    // after that is dropped.
    void exchangeFeature(const QByteArray &report, quint8 reportId, int length, int timeoutMs,
                         HidBackend::FeatureAnswer done);

    // Standard report lengths.
    static constexpr int reportLength = 64;
    static constexpr int shortReportLength = 49;

signals:
    // A write this object made was taken by the backend and failed later
    // (the product's backend writes on the device's own thread); never after
    // the device has gone. onWriteFailed() has run by then.
    void writeFailed();

protected:
    // Pads `report` with zeros to `length` (a longer buffer is cut to it),
    // writes the dump line ("<prefix><hex>") unless `dumpPrefix` is null, and
    // writes the report. On success logs "✅" when `tick` is set. False when
    // the device has gone or the write failed at once; a write the backend
    // makes later and that fails then ends in onWriteFailed() and
    // writeFailed() instead.
    bool writeReport(QByteArray report, int length, const char *dumpPrefix, bool tick = true);
    HidBackend *backend() const { return m_backend; }
    virtual void onRemoved() {}
    // Every write is numbered, from 1 on: `write` is the number of the one
    // that failed, writesMade() the number of the last one handed over.
    virtual void onWriteFailed(quint64 write) { Q_UNUSED(write); }
    // A report writeReport() handed to the backend (padded as written).
    virtual void reportHandedOver(const QByteArray &report) { Q_UNUSED(report); }
    quint64 writesMade() const { return m_writes; }

private:
    QPointer<HidBackend> m_backend;
    HidDeviceInfo m_info;
    QPointer<DeviceHub> m_hub;
    Scheduler *m_scheduler;
    bool m_removed = false;
    quint64 m_writes = 0;
    // The feature exchanges waiting for their answer (ended on removal).
    using FeatureWait = std::shared_ptr<HidBackend::FeatureAnswer>;
    QList<FeatureWait> m_featureWaits;
};
