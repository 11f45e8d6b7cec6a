/*
 * Runs a firmware update against an emulated mouse on virtual time and checks what the host sends
 * and how the run ends. The fixture plugs the mouse into an emulated HID backend, hands that
 * backend to an UpdateManager and collects each completion callback in one list, so the list's
 * size shows whether an update ended once. A file is a 16-byte offer followed by the content,
 * which the host sends in packets of up to 52 bytes. Tests that run several cases share one mouse
 * and manager, so each case must reset the results and the settings it relies on. The last test
 * checks the byte layout of the records without a device.
 */
#include "UpdateTestHelpers.h"
#include "support/TestSupport.h"

#include "update/UpdateManager.h"

#include "emulator/EmulatedCfuDevice.h"
#include "emulator/EmulatedHidBackend.h"
#include "platform/AppConfig.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

using Behaviour = EmulatedCfuDevice::Behaviour;

class CfuUpdateTest : public VirtualTimeTest
{
protected:
    // The mouse is plugged and the backend started before the manager is configured, so the
    // manager has to pick up a device that is already there. The receiver's product id is
    // configured as well but no receiver is ever plugged in, which CallsThatCannotStartStillEnd
    // relies on.
    void SetUp() override
    {
        VirtualTimeTest::SetUp();
        backend = std::make_unique<LateWriteFailures>(&scheduler);
        const quint16 vid = AppConfig::makerVendorId();
        backend->setMatchingList({{vid, UpdateManager::mouseProductId}, {vid, UpdateManager::receiverProductId}});
        HidDeviceInfo info;
        info.vendorId = vid;
        info.productId = UpdateManager::mouseProductId;
        // This usage pair in the device record is enough to make the mouse a CFU target without a
        // report descriptor. DeviceFoundByItsDescriptorCollection replaces it to show the other
        // way of being found.
        info.usagePage = 0xFF0B;
        info.usage = 0x0104;
        mouse = std::make_unique<EmulatedCfuDevice>(info);
        backend->plug(mouse.get());
        backend->start();
        scheduler.runDue();
        manager.setScheduler(&scheduler);
        manager.configureCFUDeviceManager(backend.get(), UpdateManager::mouseProductId);
        manager.configureCFUDeviceManager(backend.get(), UpdateManager::receiverProductId);
    }

    // Returns once the scheduler has nothing left to do, so the result can be checked straight
    // away, and retries and time-outs have passed in virtual time.
    void updateMouse(const QByteArray &file)
    {
        manager.updateDevice(file, [this](bool ok, const QString &detail) { results.append({ok, detail}); });
        scheduler.runUntilIdle();
    }

    // The third byte is component 1, and the second group is the version in little-endian order:
    // 02 00 00 01 reads as 0x01000002.
    static QByteArray offer() { return QByteArray::fromHex("00000100" "02000001" "00000000" "02000000"); }

    // Members are destroyed in reverse order, so the manager goes before the backend it holds a
    // raw pointer to.
    std::unique_ptr<LateWriteFailures> backend;
    std::unique_ptr<EmulatedCfuDevice> mouse;
    UpdateManager manager;
    QList<std::pair<bool, QString>> results;
};

TEST_F(CfuUpdateTest, OffersTheImageAndSendsTheContentInPackets)
{
    const QByteArray content = patternBytes(200);
    QList<double> progress;
    QObject::connect(&manager, &UpdateManager::progressChanged, [&](double f) { progress.append(f); });
    updateMouse(offer() + content);

    ASSERT_EQ(results.size(), 1);
    EXPECT_TRUE(results.first().first) << results.first().second.toStdString();
    ASSERT_EQ(mouse->offers().size(), 1);
    const Cfu::Offer sent = mouse->offers().first();
    // Flags and token are set by the host, while component and version are passed on from the
    // file's offer.
    EXPECT_EQ(sent.flags, Cfu::offerForceIgnoreVersion); // ignore version, no immediate reset
    EXPECT_EQ(sent.token, CfuUpdate::hostToken);
    EXPECT_EQ(sent.componentId, 1);
    EXPECT_EQ(sent.firmwareVersion, 0x01000002u);

    const auto packets = mouse->contentPackets();
    ASSERT_EQ(packets.size(), 4); // 52 + 52 + 52 + 44
    EXPECT_EQ(packets.first().flags, Cfu::contentFirstBlock);
    EXPECT_EQ(packets.at(1).flags, 0);
    EXPECT_EQ(packets.last().flags, Cfu::contentLastBlock);
    // Addresses count from the start of the content, not of the file, so the 16 offer bytes are
    // left out: the packets begin at 0, 52, 104 and 156.
    for (int i = 0; i < packets.size(); ++i) {
        EXPECT_EQ(packets.at(i).sequenceNumber, i);
        EXPECT_EQ(packets.at(i).address, quint32(52 * i));
    }
    EXPECT_EQ(mouse->image(), content);
    EXPECT_TRUE(mouse->completed());
    EXPECT_DOUBLE_EQ(progress.last(), 1.0);
}

TEST_F(CfuUpdateTest, AFileOfOnlyTheOfferSendsOneEmptyContentPacket)
{
    // With no content the single packet is both first and last, so it carries both flags; the
    // device still gets a last block to complete on.
    updateMouse(offer());
    ASSERT_EQ(results.size(), 1);
    EXPECT_TRUE(results.first().first);
    ASSERT_EQ(mouse->contentPackets().size(), 1);
    EXPECT_EQ(mouse->contentPackets().first().flags, Cfu::contentFirstBlock | Cfu::contentLastBlock);
    EXPECT_TRUE(mouse->contentPackets().first().data.isEmpty());
}

TEST_F(CfuUpdateTest, ReportsEveryOutcome)
{
    struct Case {
        const char *name;
        Behaviour behaviour;
        int after;
        bool success;
        qint64 endsAt; // virtual ms after the start
    };
    // A refusal ends the run with no virtual time passed. A busy answer costs a wait of 1000 ms
    // before the offer succeeds, and a missing answer costs 5000 ms, whether it is the offer or a
    // content packet that goes unanswered.
    const Case cases[] = {
        {"accepts", Behaviour::Accept, 0, true, 0},
        {"rejects the offer", Behaviour::Reject, 0, false, 0},
        {"busy once, then accepts", Behaviour::BusyOnce, 0, true, 1000},
        {"never answers the offer", Behaviour::StallOffer, 0, false, 5000},
        {"stops answering content", Behaviour::StallContent, 2, false, 5000},
        {"refuses a content packet", Behaviour::FailContent, 1, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        results.clear();
        mouse->setBehaviour(c.behaviour, c.after);
        const qint64 start = scheduler.now();
        updateMouse(offer() + patternBytes(300));
        ASSERT_EQ(results.size(), 1);
        EXPECT_EQ(results.first().first, c.success) << results.first().second.toStdString();
        // Measured after the scheduler is idle, so a retry or time-out still running after the
        // result would show up here as extra time.
        EXPECT_EQ(scheduler.now() - start, c.endsAt);
        EXPECT_FALSE(manager.isUpdating());
    }
}

// A write taken and failed later (the offer, a content packet) ends the
// update once, with that packet's message, and nothing is sent after it.
TEST_F(CfuUpdateTest, AWriteThatFailsAfterItWasTakenEndsTheUpdateOnce)
{
    struct Case {
        const char *name;
        int failing;
        const char *message;
        int writesToTheMouse;
    };
    // Writes are counted from 1 with the offer first, so the second content packet is write 3, and
    // the mouse has received the two before it. The version request is not among the counted
    // writes.
    const Case cases[] = {
        {"the offer", 1, "The offer could not be sent", 0},
        {"the second content packet", 3, "A content packet could not be sent", 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        results.clear();
        mouse->clearRecorded();
        // The failing write is picked by its number, so the count must start again or the second
        // case would go on from the first one's writes.
        backend->writes = 0;
        backend->failing = c.failing;
        updateMouse(offer() + patternBytes(300));
        ASSERT_EQ(results.size(), 1);
        EXPECT_FALSE(results.first().first);
        EXPECT_EQ(results.first().second, c.message);
        EXPECT_EQ(mouse->outputReports().size(), c.writesToTheMouse);
        EXPECT_FALSE(manager.isUpdating());
    }
}

TEST_F(CfuUpdateTest, CallsThatCannotStartStillEnd)
{
    struct Case {
        const char *name;
        std::function<void()> call;
    };
    // Both calls must report before they return: the result is checked without running the
    // scheduler. Fifteen bytes is one short of an offer.
    const Case cases[] = {
        {"short file", [&] { manager.updateDevice(QByteArray(15, '\0'), [&](bool ok, const QString &d) { results.append({ok, d}); }); }},
        {"receiver not connected", [&] { manager.updateReceiver(offer(), [&](bool ok, const QString &d) { results.append({ok, d}); }); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        results.clear();
        c.call();
        ASSERT_EQ(results.size(), 1);
        EXPECT_FALSE(results.first().first);
    }
    EXPECT_TRUE(mouse->outputReports().isEmpty());

    // A manager that was never given a backend or a scheduler must still call back, and at once.
    UpdateManager unconfigured;
    results.clear();
    unconfigured.updateDevice(offer(), [&](bool ok, const QString &d) { results.append({ok, d}); });
    ASSERT_EQ(results.size(), 1);
    EXPECT_FALSE(results.first().first);
}

// The version is read on the device's feature line: a mouse that never
// answers it ends the update once, in the answer time-out, before any offer.
TEST_F(CfuUpdateTest, AMouseThatNeverGivesItsVersionEndsInTheTimeOut)
{
    mouse->setSilent(true);
    const qint64 start = scheduler.now();
    updateMouse(offer() + patternBytes(300));
    ASSERT_EQ(results.size(), 1);
    EXPECT_FALSE(results.first().first);
    EXPECT_TRUE(results.first().second.contains("firmware version")) << results.first().second.toStdString();
    // The wait is exactly one response time-out, so the version request is not tried again.
    EXPECT_EQ(scheduler.now() - start, CfuDeviceConfiguration{}.responseTimeoutMs);
    EXPECT_TRUE(mouse->outputReports().isEmpty());
    EXPECT_FALSE(manager.isUpdating());
}

TEST_F(CfuUpdateTest, RemovalDuringTheUpdateEndsIt)
{
    // 500 bytes make ten content packets, so with the offer there are eleven writes, and the
    // removal after three falls inside the transfer.
    mouse->unplugAfterWrites(3);
    updateMouse(offer() + patternBytes(500));
    ASSERT_EQ(results.size(), 1);
    EXPECT_FALSE(results.first().first);
    EXPECT_FALSE(manager.isUpdating());
}

TEST_F(CfuUpdateTest, ASecondUpdateWhileOneRunsIsRefused)
{
    // The delayed answers keep the first update open while the second is asked for. The refusal
    // comes back at once, so it is the first result, and the first update's success is the last.
    mouse->setLatency(10);
    manager.updateDevice(offer() + patternBytes(100), [&](bool ok, const QString &d) { results.append({ok, d}); });
    manager.updateDevice(offer(), [&](bool ok, const QString &d) { results.append({ok, d}); });
    ASSERT_EQ(results.size(), 1);
    EXPECT_FALSE(results.first().first);
    scheduler.runUntilIdle();
    ASSERT_EQ(results.size(), 2);
    EXPECT_TRUE(results.last().first);
}

// The host takes the report ids from the device's report descriptor; a
// device without one is reached at the configured ids.
TEST_F(CfuUpdateTest, ReportIdsComeFromTheDescriptor)
{
    struct Case {
        const char *name;
        bool describe;
        quint8 version, content, contentResponse, offer, offerResponse;
    };
    // The first case uses 0x2D for both the offer and its response: one is an output report and
    // the other an input report, so they can share an id.
    const Case cases[] = {
        {"described, other ids", true, 0x2A, 0x2B, 0x2C, 0x2D, 0x2D},
        {"described, default ids", true, 0x20, 0x21, 0x22, 0x23, 0x24},
        {"not described", false, 0x20, 0x21, 0x22, 0x23, 0x24},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        results.clear();
        mouse->versionReportId = c.version;
        mouse->contentReportId = c.content;
        mouse->contentResponseReportId = c.contentResponse;
        mouse->offerReportId = c.offer;
        mouse->offerResponseReportId = c.offerResponse;
        // Built only after the ids above are set, so that the descriptor describes this case's
        // ids.
        mouse->setReportDescriptor(c.describe ? mouse->cfuReportDescriptor() : QByteArray());
        mouse->setBehaviour(Behaviour::Accept);
        mouse->clearRecorded();
        const QByteArray content = patternBytes(120);
        updateMouse(offer() + content);
        ASSERT_EQ(results.size(), 1);
        EXPECT_TRUE(results.first().first) << results.first().second.toStdString();
        EXPECT_EQ(mouse->image(), content);
        const auto outputs = mouse->outputReports();
        ASSERT_EQ(outputs.size(), 4); // the offer and three content packets
        EXPECT_EQ(quint8(outputs.first().at(0)), c.offer);
        for (qsizetype i = 1; i < outputs.size(); ++i)
            EXPECT_EQ(quint8(outputs.at(i).at(0)), c.content);
    }

    // Ids the device's own numbering does not match end the update instead
    // of writing to the wrong reports: without a descriptor the host
    // offers at 0x23, which this device does not take.
    mouse->setReportDescriptor({});
    // The version stays at its default id so that reading it succeeds and the run gets as far as
    // the offer, the step meant to fail.
    mouse->versionReportId = 0x20;
    mouse->offerReportId = 0x2D;
    results.clear();
    updateMouse(offer() + patternBytes(10));
    ASSERT_EQ(results.size(), 1);
    EXPECT_FALSE(results.first().first);
}

// A device whose record names its first (mouse) collection is still a CFU
// target when its descriptor also holds the CFU collection.
TEST_F(CfuUpdateTest, DeviceFoundByItsDescriptorCollection)
{
    backend->unplug(mouse.get());
    HidDeviceInfo info = mouse->info();
    info.usagePage = 0x0001;
    info.usage = 0x0002;
    mouse->setInfo(info);
    mouse->setReportDescriptor({});
    backend->plug(mouse.get());
    scheduler.runDue();
    // With neither a CFU usage in the record nor a descriptor, the plugged mouse is not listed.
    // This shows that the descriptor set next is what makes it a target.
    ASSERT_TRUE(manager.deviceManager()->devices().isEmpty());

    mouse->setReportDescriptor(hexBytes("05 01 09 02 A1 01 09 01 75 08 95 03 81 02 C0") + mouse->cfuReportDescriptor());
    // The mouse was not plugged in again and the scheduler has not run, so the list has to follow
    // the descriptor as it is now.
    ASSERT_EQ(manager.deviceManager()->devices().size(), 1);
    updateMouse(offer() + patternBytes(60));
    ASSERT_EQ(results.size(), 1);
    EXPECT_TRUE(results.first().first) << results.first().second.toStdString();
}

TEST(CfuRecords, RoundTripAtTheirWireSizes)
{
    Cfu::Content c{Cfu::contentFirstBlock, 7, 0x1234, QByteArray(52, 'x')};
    const QByteArray bytes = c.toBytes();
    ASSERT_EQ(bytes.size(), Cfu::contentSize);
    // In order: flags 0x80, data length 0x34 (52), sequence number 7 in two bytes and address
    // 0x1234 in four, both little-endian.
    EXPECT_EQ(bytes.left(8), QByteArray::fromHex("8034070034120000"));
    const auto back = Cfu::Content::fromBytes(bytes);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->data, c.data);
    QByteArray tooLong = bytes;
    // Byte 1 is the data length. 53 is more than the 52 bytes a packet holds, so the record is
    // refused instead of being read past its data.
    tooLong[1] = char(53);
    EXPECT_FALSE(Cfu::Content::fromBytes(tooLong).has_value());

    Cfu::OfferResponse r{0xA0, 3, Cfu::OfferStatus::Reject};
    // The token 0xA0 is in byte 3, the 3 in byte 8 and the status, 2 for Reject, in byte 12; the
    // other bytes are zero.
    EXPECT_EQ(r.toBytes(), QByteArray::fromHex("000000a0000000000300000002000000"));
    EXPECT_FALSE(Cfu::VersionReport::fromBytes(QByteArray(4, '\0')).has_value()); // no component
    EXPECT_FALSE(Cfu::OfferResponse::fromBytes(QByteArray(15, '\0')).has_value());
}

} // namespace
