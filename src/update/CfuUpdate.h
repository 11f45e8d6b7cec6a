#pragma once

#include "update/CfuProtocol.h"

#include "platform/HidDeviceInfo.h"
#include "platform/Scheduler.h"

#include <QObject>
#include <QPointer>
#include <optional>

#include "platform/HidBackend.h"

// Which HID devices are one CFU target and how its CFU reports are reached.
// The usages name the reports; the report ids are where the device's report
// descriptor puts them (the ids below serve a device whose descriptor is not
// available or does not name a report).
struct CfuDeviceConfiguration {
    quint16 vendorId = 0;
    quint16 productId = 0;
    quint16 usagePage = 0xFF0B;
    quint16 usage = 0x0104;           // top-level collection
    quint16 versionFeatureUsage = 0x62;
    quint16 contentOutputUsage = 0x61;
    quint16 contentResponseUsage = 0x66;
    quint16 offerOutputUsage = 0x8E;
    quint16 offerResponseUsage = 0x8A;
    quint8 versionFeatureReportId = 0x20;
    quint8 contentOutputReportId = 0x21;
    quint8 contentResponseReportId = 0x22;
    quint8 offerOutputReportId = 0x23;
    quint8 offerResponseReportId = 0x24;
    // A response that does not come in this time ends the update.
    int responseTimeoutMs = 5000;
    // An offer answered "busy" is made again after this pause, this often.
    int busyRetryDelayMs = 1000;
    int busyRetryLimit = 5;

    // The maker's vendor id and the CFU usages above.
    static CfuDeviceConfiguration preset();
    // The vendor and product id match and the device's top-level
    // collection is the CFU one: from the device record, or, when the
    // record names another collection of the same device, from its report
    // descriptor.
    bool matches(const HidDeviceInfo &info, const QByteArray &descriptor = {}) const;
    // This configuration with each report id the descriptor gives for its
    // usage; ids the descriptor does not give stay as they are.
    CfuDeviceConfiguration withReportIdsFrom(const QByteArray &descriptor) const;
};

// One firmware image: the 16 offer bytes and the content bytes.
struct CfuFirmwareImage {
    QByteArray offer;
    QByteArray content;
    // None when the offer is not 16 bytes.
    static std::optional<CfuFirmwareImage> make(const QByteArray &offer, const QByteArray &content);
};

struct CfuImageUpdate {
    CfuFirmwareImage image;
    bool ignoreVersion = false;
    bool immediateReset = false;
};

// Keeps the list of present HID devices that match one configuration.
class CfuDeviceManager : public QObject
{
    Q_OBJECT
public:
    CfuDeviceManager(HidBackend *backend, const CfuDeviceConfiguration &config, QObject *parent = nullptr);
    CfuDeviceConfiguration configuration() const { return m_config; }
    HidBackend *backend() const { return m_backend; }
    QList<HidDeviceInfo> devices() const;

private:
    QPointer<HidBackend> m_backend;
    CfuDeviceConfiguration m_config;
};

// One CFU update of one device: the version query, then per image the
// offer, its response, the content packets and their responses. Ends once
// in finished(): success, a rejected offer, an error status, no response in
// time, or the device's loss.
class CfuUpdate : public QObject
{
    Q_OBJECT
public:
    // The token this host puts in its offers.
    static constexpr quint8 hostToken = 0xA0;

    CfuUpdate(HidBackend *backend, const HidDeviceInfo &device, const CfuDeviceConfiguration &config,
              QList<CfuImageUpdate> images, QObject *parent = nullptr);
    void setScheduler(Scheduler *scheduler) { m_timer.setScheduler(scheduler); }

    void start();
    bool isRunning() const { return m_running; }
    std::optional<Cfu::VersionReport> deviceVersion() const { return m_version; }

signals:
    void progressChanged(double fraction);
    void finished(bool success, const QString &message);

private:
    enum class Step { Idle, Version, Offer, Content };
    void versionRead(const std::optional<QByteArray> &report);
    void sendOffer();
    void sendContent();
    // Writes `report`; false (the run ended with `failure`) when it could not be.
    bool writeReport(const QByteArray &report, const QString &failure);
    void onInput(qint32 id, const QByteArray &data);
    void onOfferResponse(const Cfu::OfferResponse &response);
    void onContentResponse(const Cfu::ContentResponse &response);
    void onTimeout();
    void finish(bool success, const QString &message);

    QPointer<HidBackend> m_backend;
    HidDeviceInfo m_device;
    CfuDeviceConfiguration m_config;
    QList<CfuImageUpdate> m_images;
    SchedulerTimer m_timer;
    std::optional<Cfu::VersionReport> m_version;

    bool m_running = false;
    Step m_step = Step::Idle;
    qsizetype m_imageIndex = 0;
    qsizetype m_contentOffset = 0;
    qsizetype m_lastLength = 0;
    quint16 m_sequence = 0;
    int m_busyRetries = 0;
    quint64 m_run = 0; // counts starts: a version read of an earlier one is dropped
    qint64 m_totalBytes = 0;
    qint64 m_doneBytes = 0;
};
