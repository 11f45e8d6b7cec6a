#include "support/TestSupport.h"

#include "emulator/EmulatedDevice.h"
#include "emulator/EmulatedHidBackend.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QThread>

namespace {

// Echoes every output report back with the first byte incremented.
class EchoDevice : public EmulatedDevice
{
public:
    using EmulatedDevice::EmulatedDevice;

protected:
    void handleOutputReport(const QByteArray &report) override
    {
        QByteArray answer = report;
        answer[0] = char(quint8(answer[0]) + 1);
        reply(answer);
    }
};

HidDeviceInfo deviceInfo(quint16 vid, quint16 pid)
{
    HidDeviceInfo info;
    info.vendorId = vid;
    info.productId = pid;
    info.reportSize = 64;
    info.productName = QStringLiteral("Emulated");
    return info;
}

class EmulatedBackendTest : public VirtualTimeTest
{
protected:
    void SetUp() override
    {
        VirtualTimeTest::SetUp();
        backend.setMatchingList({{0x1234, 0x0001}, {0x1234, 0x0002}});
    }
    EmulatedHidBackend backend{&scheduler};
};

} // namespace

TEST_F(EmulatedBackendTest, ArrivalWriteReplyAndRemovalOnTheGuiThread)
{
    EchoDevice device(deviceInfo(0x1234, 0x0001));
    QSignalSpy arrived(&backend, &HidBackend::deviceArrived);
    QSignalSpy removed(&backend, &HidBackend::deviceRemoved);
    QThread *guiThread = QThread::currentThread();
    QList<QThread *> reportThreads;
    QList<QByteArray> reports;
    QObject::connect(&backend, &HidBackend::inputReport, [&](qint32, const QByteArray &data) {
        reportThreads << QThread::currentThread();
        reports << data;
    });

    backend.plug(&device);
    backend.start();
    EXPECT_EQ(arrived.count(), 0) << "arrivals are asynchronous";
    scheduler.runDue();
    ASSERT_EQ(arrived.count(), 1);
    const auto info = arrived.at(0).at(0).value<HidDeviceInfo>();
    EXPECT_EQ(info.productId, 0x0001);

    EXPECT_TRUE(backend.writeOutputReport(info.id, hexBytes("81 04 07 00")));
    EXPECT_TRUE(reports.isEmpty());
    scheduler.runDue();
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports[0], hexBytes("82 04 07 00"));
    EXPECT_EQ(reportThreads[0], guiThread);

    backend.unplug(&device);
    scheduler.runDue();
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.at(0).at(0).toInt(), info.id);
    EXPECT_FALSE(backend.writeOutputReport(info.id, hexBytes("81 00")));
    EXPECT_FALSE(backend.getFeatureReport(info.id, 0x81, 64).has_value());
}

TEST_F(EmulatedBackendTest, DevicesOffTheMatchingListAreNeverReported)
{
    EchoDevice stranger(deviceInfo(0x1234, 0x0099));
    QSignalSpy arrived(&backend, &HidBackend::deviceArrived);
    backend.start();
    backend.plug(&stranger);
    scheduler.runDue();
    EXPECT_EQ(arrived.count(), 0);
    EXPECT_TRUE(backend.devices().isEmpty());
    EXPECT_FALSE(backend.writeOutputReport(stranger.info().id, hexBytes("01")));
    EXPECT_TRUE(stranger.outputReports().isEmpty());
}

TEST_F(EmulatedBackendTest, ReplugGetsANewIdentifier)
{
    EchoDevice device(deviceInfo(0x1234, 0x0002));
    QSignalSpy arrived(&backend, &HidBackend::deviceArrived);
    backend.start();
    backend.plug(&device);
    scheduler.runDue();
    backend.unplug(&device);
    backend.plug(&device);
    scheduler.runDue();
    ASSERT_EQ(arrived.count(), 2);
    EXPECT_NE(arrived.at(0).at(0).value<HidDeviceInfo>().id, arrived.at(1).at(0).value<HidDeviceInfo>().id);
}

TEST_F(EmulatedBackendTest, FaultsLatencyDropsCorruptionAndUnplugMidTransfer)
{
    EchoDevice device(deviceInfo(0x1234, 0x0001));
    QList<QByteArray> reports;
    QObject::connect(&backend, &HidBackend::inputReport, [&](qint32, const QByteArray &d) { reports << d; });
    QSignalSpy removed(&backend, &HidBackend::deviceRemoved);
    backend.start();
    backend.plug(&device);
    scheduler.runDue();
    const qint32 id = device.info().id;

    device.setLatency(30);
    backend.writeOutputReport(id, hexBytes("10 00 00"));
    device.setLatency(0); // a shorter latency must not reorder replies
    backend.writeOutputReport(id, hexBytes("20 00 00"));
    scheduler.advance(29);
    EXPECT_TRUE(reports.isEmpty());
    scheduler.advance(1);
    EXPECT_EQ(reports, QList<QByteArray>({hexBytes("11 00 00"), hexBytes("21 00 00")}));

    reports.clear();
    device.dropReplies(1);
    device.corruptReplies(1, 1);
    backend.writeOutputReport(id, hexBytes("30 00 00"));
    backend.writeOutputReport(id, hexBytes("40 00 00"));
    scheduler.runDue();
    EXPECT_EQ(reports, QList<QByteArray>({hexBytes("41 FF 00")}));

    device.unplugAfterWrites(1);
    EXPECT_TRUE(backend.writeOutputReport(id, hexBytes("50 00 00")));
    EXPECT_FALSE(backend.writeOutputReport(id, hexBytes("60 00 00")));
    scheduler.runDue();
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(reports.size(), 1) << "no report arrives after the removal";
}
