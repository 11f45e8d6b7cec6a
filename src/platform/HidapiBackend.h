#pragma once

#include "platform/HidBackend.h"
#include "platform/HidEnumeration.h"

#include <QHash>
#include <QSet>
#include <QThread>
#include <atomic>

struct hid_device_;

class HidapiMonitor;
class HidapiReader;

// The product's HID backend, on hidapi (hidraw).
//
// hidapi has no hot-plug callback, so a monitor thread enumerates every
// 0.5 s and reports the difference. Each open device has a reader thread
// blocked in hid_read_timeout. Both threads only move bytes: arrivals,
// removals and reports reach this object (on the GUI thread) through queued
// signals, in the order they happened, and are re-emitted from there.
class HidapiBackend : public HidBackend
{
    Q_OBJECT
public:
    explicit HidapiBackend(QObject *parent = nullptr);
    ~HidapiBackend() override;

    void start() override;
    void stop() override;

    QList<HidDeviceInfo> devices() const override;
    bool writeOutputReport(qint32 id, const QByteArray &report) override;
    bool setFeatureReport(qint32 id, const QByteArray &report) override;
    std::optional<QByteArray> getFeatureReport(qint32 id, quint8 reportId, int length) override;
    QByteArray reportDescriptor(qint32 id) const override;

    static constexpr int kPollIntervalMs = 500;

private:
    struct Open {
        HidDeviceInfo info;
        QByteArray descriptor;
        // hidapi keeps per-handle error state that its calls rewrite without
        // a lock, so the reader thread and the GUI thread never share a
        // handle: each gets its own open of the node.
        hid_device_ *handle = nullptr;     // writes and feature reports (GUI thread)
        hid_device_ *readHandle = nullptr; // input reports (reader thread)
        HidapiReader *reader = nullptr;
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
    void begin();
    void finish();
    void forget(const QString &path) { m_known.remove(path); }

signals:
    void arrived(const EnumeratedHid &e);
    void removed(const QString &path);

private:
    void poll();
    HidMatchingList m_matching;
    QSet<QString> m_known;
    class QTimer *m_timer = nullptr;
};

// Reads one device's input reports on its own thread (internal).
class HidapiReader : public QThread
{
    Q_OBJECT
public:
    HidapiReader(qint32 id, hid_device_ *handle, int reportSize)
        : m_id(id), m_handle(handle), m_reportSize(reportSize) {}
    void requestStop() { m_stop = true; }

signals:
    void report(qint32 id, const QByteArray &data);
    void failed(qint32 id);

protected:
    void run() override;

private:
    qint32 m_id;
    hid_device_ *m_handle;
    int m_reportSize;
    std::atomic_bool m_stop{false};
};
