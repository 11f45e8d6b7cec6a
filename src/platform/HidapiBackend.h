#pragma once

#include "platform/HidBackend.h"
#include "platform/HidEnumeration.h"

#include <QHash>
#include <QSet>
#include <QThread>

#include <memory>

struct hid_device_;
struct udev;
struct udev_monitor;

class HidapiMonitor;
class HidReportReader;
class HidDeviceLine;
class QSocketNotifier;
class QTimer;

// The product's HID backend, on hidapi (hidraw).
//
// A monitor thread enumerates once at start and again whenever udev reports
// a hidraw node added, removed or changed, and reports the difference; where
// udev is absent it enumerates every 0.5 s instead. Each open node has a
// reader thread blocked on the node until a report arrives or the node is
// closed (HidReportReader), which drops what the input filter refuses. Both
// threads only move bytes: arrivals, removals and reports reach this object
// (on the GUI thread) through queued signals, in the order they happened,
// and are re-emitted from there. Nothing here that can wait for a device
// runs on the GUI thread: output writes run, in the order they were asked,
// on a thread of the device's own (its write line, made at its first
// write), feature exchanges on another (its feature line, started when the
// device is opened, so that the first exchange waits for no thread to
// start; its handle is opened at that exchange); a failed write and each exchange's answer come back to the GUI
// thread as queued calls. Closing a device or the backend never waits for a
// call the device holds.
class HidapiBackend : public HidBackend
{
    Q_OBJECT
public:
    explicit HidapiBackend(QObject *parent = nullptr);
    ~HidapiBackend() override;

    void start() override;
    void stop() override;

    QList<HidDeviceInfo> devices() const override;
    bool writeOutputReport(qint32 id, const QByteArray &report, WriteFailed failed = {}) override;
    void exchangeFeatureReport(qint32 id, const QByteArray &report, quint8 reportId, int length,
                               FeatureAnswer done) override;
    QByteArray reportDescriptor(qint32 id) const override;

    static constexpr int kPollIntervalMs = 500;

private:
    struct Open {
        HidDeviceInfo info;
        QByteArray descriptor;
        // hidapi keeps per-handle error state that its calls rewrite without
        // a lock, so no two threads share a handle: the reader, the write
        // line and the feature line each have their own open of the node.
        std::shared_ptr<hid_device_> writeHandle; // opened at arrival, used by the write line only
        int readFd = -1;                          // input reports (reader thread)
        HidReportReader *reader = nullptr;
        // The threads of the calls that must not hold the GUI thread: the
        // write line made at the first write, the feature line at arrival.
        std::shared_ptr<HidDeviceLine> writeLine;
        std::shared_ptr<HidDeviceLine> featureLine;
    };
    void onArrived(const EnumeratedHid &e);
    void onRemoved(const QString &path);
    void onReport(qint32 id, const QByteArray &data);
    void onReadFailed(qint32 id);
    void closeDevice(qint32 id);

    QThread m_monitorThread;
    HidapiMonitor *m_monitor = nullptr;
    QHash<qint32, Open> m_open;
    QHash<QString, qint32> m_byPath;
    QSet<QString> m_refused; // paths already reported as not openable
    qint32 m_nextId = 1;
    bool m_started = false;
};

// Enumerates on its own thread and reports differences (internal).
class HidapiMonitor : public QObject
{
    Q_OBJECT
public:
    explicit HidapiMonitor(const HidMatchingList &matching) : m_matching(matching) {}
    ~HidapiMonitor() override;
    void begin();
    void finish();
    void forget(const QString &path) { m_known.remove(path); }
    // True when udev events drive the enumeration (no periodic pass).
    bool usesUdev() const { return m_udevMonitor != nullptr; }

signals:
    void arrived(const EnumeratedHid &e);
    void removed(const QString &path);

private:
    bool startUdev();
    void stopUdev();
    void onUdevEvent();
    void poll();
    HidMatchingList m_matching;
    QSet<QString> m_known;
    QTimer *m_timer = nullptr;
    struct udev *m_udev = nullptr;
    struct udev_monitor *m_udevMonitor = nullptr;
    QSocketNotifier *m_notifier = nullptr;
};
