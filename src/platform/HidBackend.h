#pragma once

#include "platform/HidDeviceInfo.h"

#include <QByteArrayView>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>

// Decides, where an input report is read, whether it is worth handing to
// the GUI thread; a report it refuses is dropped there and costs the GUI
// thread nothing. It runs on reader threads, concurrently, so it may only
// read state that is safe to read there (atomics, immutable data).
using HidInputFilter = std::function<bool(qint32 id, QByteArrayView report)>;

// The one seam through which the program reaches HID devices.
//
// The product uses HidapiBackend (hidapi, a monitor thread and one reader
// thread per open device); tests use EmulatedHidBackend. Whatever the
// implementation, every signal is emitted on the thread that owns the
// backend object (the GUI thread), in the order the device produced it.
// Nothing asked of it holds that thread: a write to a device that has gone
// returns false and does nothing else.
class HidBackend : public QObject
{
    Q_OBJECT
public:
    explicit HidBackend(QObject *parent = nullptr) : QObject(parent) {}
    ~HidBackend() override = default;

    // Only devices on this list are ever reported. Set it before start().
    virtual void setMatchingList(const HidMatchingList &list) { m_matching = list; }
    HidMatchingList matchingList() const { return m_matching; }
    // Set it before start(): devices opened later use the filter set then.
    void setInputFilter(HidInputFilter filter)
    {
        m_filter = filter ? std::make_shared<const HidInputFilter>(std::move(filter)) : nullptr;
    }
    std::shared_ptr<const HidInputFilter> inputFilter() const { return m_filter; }

    virtual void start() = 0;
    virtual void stop() = 0;

    // The devices currently reported as present.
    virtual QList<HidDeviceInfo> devices() const = 0;
    std::optional<HidDeviceInfo> device(qint32 id) const;

    // `report[0]` is the report id (0 for devices without numbered reports).
    // False when the write is refused at once (the device is not there, the
    // report is empty). A backend may make the write later, off this thread
    // (hidapi's: on the device's write line, in the order asked; a USB
    // device may hold a write until the system's time-out): true then says
    // the write was taken, and `failed`, when given, runs later on this
    // object's thread, never from within this call and at most once, if the
    // write could not be made. It never runs once the device has been
    // reported removed, and a write still queued then is dropped.
    using WriteFailed = std::function<void()>;
    virtual bool writeOutputReport(qint32 id, const QByteArray &report, WriteFailed failed = {}) = 0;
    // The device's feature reports, without holding the calling thread (a
    // device may take a USB time-out to answer one): `report`, when not
    // empty, is written as a feature report, then, when `length` > 0, the
    // feature report `reportId` (up to `length` bytes, report id included)
    // is read. `done` runs later on this object's thread, never from within
    // this call and at most once: with the answer (an empty one for a write
    // alone), or with nothing when the write or the read failed or the
    // device was not there. A device that does not answer holds the read
    // until the system gives up on it (an emulated one for good), and an
    // exchange still queued when its device is closed is dropped, so a
    // caller keeps its own time-out. There is no blocking form: nothing on
    // the GUI thread can wait for a device's feature report.
    using FeatureAnswer = std::function<void(std::optional<QByteArray>)>;
    virtual void exchangeFeatureReport(qint32 id, const QByteArray &report, quint8 reportId, int length,
                                       FeatureAnswer done) = 0;
    // A feature read alone (the same ending rules).
    void readFeatureReport(qint32 id, quint8 reportId, int length, FeatureAnswer done)
    {
        exchangeFeatureReport(id, QByteArray(), reportId, length, std::move(done));
    }
    // The report descriptor of an open device, read once when it arrived;
    // empty when the backend cannot tell or the device is not present.
    virtual QByteArray reportDescriptor(qint32 id) const
    {
        Q_UNUSED(id);
        return {};
    }

signals:
    void deviceArrived(const HidDeviceInfo &info);
    void deviceRemoved(qint32 id);
    // `data` is the report as the device sent it, report id first when the
    // device numbers its reports.
    void inputReport(qint32 id, const QByteArray &data);
    // A device on the matching list that cannot be used (for example for
    // lack of permission); the text says what to do about it.
    void deviceError(const QString &message);
    // A device of ours could not be opened for lack of permission (the udev
    // rule is not installed); the shell explains how to install it.
    void devicePermissionDenied(const QString &productName, const QString &path);

protected:
    // True when the filter lets `report` through (or there is none).
    static bool passes(const std::shared_ptr<const HidInputFilter> &filter, qint32 id, QByteArrayView report)
    {
        return !filter || (*filter)(id, report);
    }

    HidMatchingList m_matching;
    std::shared_ptr<const HidInputFilter> m_filter;
};
