#include "UpdateTestHelpers.h"
#include "support/TestSupport.h"

#include "update/BlockFirmwareEngine.h"
#include "update/GamepadBootLink.h"

#include "emulator/EmulatedBlockBootloader.h"
#include "emulator/EmulatedHidBackend.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

constexpr quint16 kVid = 0x1A2B;
constexpr quint16 kPid = 0x3C4D;

// A bootloader with 64 KiB of flash on the emulated backend, the controller
// link to it and an engine on virtual time.
class BlockFirmwareEngineTest : public VirtualTimeTest
{
protected:
    void SetUp() override
    {
        VirtualTimeTest::SetUp();
        backend = std::make_unique<LateWriteFailures>(&scheduler);
        backend->setMatchingList({{kVid, kPid}});
        HidDeviceInfo info;
        info.vendorId = kVid;
        info.productId = kPid;
        info.reportSize = 64;
        device = std::make_unique<EmulatedBlockBootloader>(info, 64 * 1024);
        backend->plug(device.get());
        backend->start();
        scheduler.runDue();
        link = std::make_unique<GamepadBootLink>(backend.get(), device->info().id);
        engine.setScheduler(&scheduler);
        engine.setLink(link.get());
        engine.progressCallback = [this](double f) { progress.append(f); };
    }

    void start(const QByteArray &file)
    {
        auto segments = parseFirmwareSegments(file);
        ASSERT_TRUE(segments.has_value());
        engine.firmwareArray = *segments;
        ASSERT_TRUE(engine.startUpdate([this](bool ok, const QString &message) { results.append({ok, message}); }));
    }

    // Runs until the engine has ended (or a virtual minute has passed).
    void run() { scheduler.runUntilIdle(3600 * 1000); }

    std::unique_ptr<LateWriteFailures> backend;
    std::unique_ptr<EmulatedBlockBootloader> device;
    std::unique_ptr<GamepadBootLink> link;
    BlockFirmwareEngine engine;
    QList<double> progress;
    QList<std::pair<bool, QString>> results;
};

using BlockCmd = BlockFirmwareEngine::Command;

QList<quint16> repeated(quint16 cmd, int n)
{
    return QList<quint16>(n, cmd);
}

TEST_F(BlockFirmwareEngineTest, IdenticalFlashSendsOnlyCrcQueriesHeaderSaveAndRestart)
{
    const QByteArray image = patternBytes(10000);
    device->setFlash(image);
    start(segmentBytes(image, 0x0207));
    run();

    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results.first(), std::make_pair(true, BlockFirmwareEngine::successText()));
    EXPECT_EQ(device->commands(), (QList<quint16>{0xC3, 0xC3, 0xC3, 0xC4, 7}));
    EXPECT_EQ(device->savedVersion(), 0x0207u);
    EXPECT_TRUE(device->restarted());
    // Progress by block lengths: 4096, 8192, 10000 of 10000.
    EXPECT_EQ(progress, (QList<double>{4096 / 10000.0, 8192 / 10000.0, 1.0}));
    EXPECT_FALSE(engine.isUpdating());
}

TEST_F(BlockFirmwareEngineTest, WritesOnlyTheChangedBlockInPacketsOfAtMost46Bytes)
{
    const QByteArray image = patternBytes(10000);
    QByteArray old = image;
    old[5000] = char(~old[5000]); // block 1 differs
    device->setFlash(old);
    start(segmentBytes(image));
    run();

    ASSERT_EQ(results.size(), 1);
    EXPECT_TRUE(results.first().first) << results.first().second.toStdString();
    // 4096 / 46 rounded up: 90 packets, the last carrying 4096 - 89 * 46 = 2 bytes.
    // The written block is queried again before the next one.
    const QList<quint16> expected =
        QList<quint16>{0xC3, 0xC3, 4} + repeated(3, 90) + QList<quint16>{0xC3, 0xC3, 0xC4, 7};
    EXPECT_EQ(device->commands(), expected);
    EXPECT_EQ(device->flash().left(10000), image);
    EXPECT_EQ(device->largestWrite(), 46);
    EXPECT_EQ(device->badPackets(), 0);
    EXPECT_EQ(device->unerasedWrites(), 0);
    const QByteArray lastWrite = device->outputReports().at(2 + 90);
    EXPECT_EQ(quint8(lastWrite[2 + 4]), 2); // header len of the last packet

    // Progress rises with every acknowledged packet and ends at 1.
    EXPECT_EQ(progress.size(), 1 + 90 + 1);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_DOUBLE_EQ(progress.last(), 1.0);
}

TEST_F(BlockFirmwareEngineTest, WritesEverySegmentIntoBlankFlashAndSavesTheFirstVersion)
{
    const QByteArray a = patternBytes(300, 1);
    const QByteArray b = patternBytes(50, 2);
    // The second segment's data lands at offset 0 too: offsets count within each segment.
    start(segmentBytes(a, 0x0301) + segmentBytes({}, 0x0999) + segmentBytes(b, 0x0999));
    run();
    ASSERT_EQ(results.size(), 1);
    EXPECT_TRUE(results.first().first);
    EXPECT_EQ(device->savedVersion(), 0x0301u);
    // Each written block: its query, and its query again once written.
    EXPECT_EQ(device->count(0xC3), 4);
    EXPECT_EQ(device->count(4), 2);
    EXPECT_EQ(device->count(3), 7 + 2);
    EXPECT_EQ(device->flash().left(50), b);
}

TEST_F(BlockFirmwareEngineTest, EndsWithTheRightFailure)
{
    struct Case {
        const char *name;
        QList<FirmwareModel> segments;
        int crcReplyLength;
        QString message;
        int packetsSent;
    };
    const FirmwareModel headerless{std::nullopt, patternBytes(10)};
    const FirmwareModel tenBytes{FIRMWARE_HEADER_T{1, 0, 10, 0, 0, 0, 0}, patternBytes(10)};
    FirmwareModel shortData{FIRMWARE_HEADER_T{1, 0, 100, 0, 0, 0, 0}, patternBytes(10)};
    const FirmwareModel headerOnly{FIRMWARE_HEADER_T{1, 0, 0, 0, 0, 0, 0}, {}};
    const Case cases[] = {
        // Refused before anything is sent.
        {"no segments", {}, 2, BlockFirmwareEngine::noHeaderText(), 0},
        {"only a segment without header", {headerless}, 2, BlockFirmwareEngine::invalidFileText(), 0},
        {"a header and no data", {headerOnly}, 2, BlockFirmwareEngine::invalidFileText(), 0},
        // The header announces 100 bytes but only 10 are there to write.
        {"data shorter than its header says", {shortData}, 2, BlockFirmwareEngine::invalidFileText(), 0},
        // Query, erase, one write, the confirming query; then no header to save.
        {"first segment without header", {headerless, tenBytes}, 2, QStringLiteral("没有有效的固件头信息"), 4},
        {"one-byte CRC reply", {tenBytes}, 1, QStringLiteral("CRC响应解析失败"), 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        results.clear();
        device->clearRecorded();
        device->setFlash(QByteArray(64 * 1024, char(0xFF)));
        device->setCrcReplyLength(c.crcReplyLength);
        engine.firmwareArray = c.segments;
        EXPECT_EQ(engine.startUpdate([this](bool ok, const QString &m) { results.append({ok, m}); }), c.packetsSent > 0);
        run();
        ASSERT_EQ(results.size(), 1);
        EXPECT_EQ(results.first(), std::make_pair(false, c.message));
        EXPECT_EQ(device->outputReports().size(), c.packetsSent);
        EXPECT_FALSE(engine.isUpdating());
        EXPECT_EQ(engine.currentState(), BlockFirmwareEngine::UpdateState::idle);
    }
}

TEST_F(BlockFirmwareEngineTest, ADeviceThatStopsAnsweringFailsAfterFiveResends)
{
    // The device answers two packets and then nothing.
    int written = 0;
    device->onOutput = [&](const QByteArray &) {
        if (++written == 3)
            device->setSilent(true);
    };
    start(segmentBytes(patternBytes(5000)));
    scheduler.runDue();
    ASSERT_EQ(device->outputReports().size(), 3);
    const QByteArray unanswered = device->outputReports().at(2);
    // Resent every 3 s, five times, then the update ends 3 s after the last.
    for (int i = 1; i <= 5; ++i) {
        scheduler.advance(2999);
        EXPECT_EQ(device->outputReports().size(), 3 + i - 1);
        scheduler.advance(1);
        ASSERT_EQ(device->outputReports().size(), 3 + i);
        EXPECT_EQ(device->outputReports().last(), unanswered);
    }
    scheduler.advance(2999);
    EXPECT_TRUE(results.isEmpty());
    scheduler.advance(1);
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results.first(), std::make_pair(false, BlockFirmwareEngine::noAnswerText()));
    EXPECT_FALSE(engine.isUpdating());
    EXPECT_EQ(device->outputReports().size(), 8);
    scheduler.runUntilIdle();
    EXPECT_EQ(results.size(), 1);
}

TEST_F(BlockFirmwareEngineTest, ALostReplyIsResentAndTheUpdateGoesOn)
{
    const QByteArray image = patternBytes(5000);
    device->dropReplies(3);
    start(segmentBytes(image));
    run();
    ASSERT_EQ(results.size(), 1);
    EXPECT_TRUE(results.first().first);
    EXPECT_EQ(device->flash().left(5000), image);
}

TEST_F(BlockFirmwareEngineTest, LateDuplicateRepliesAreIgnored)
{
    // Every reply comes after the first resend, so each command is answered twice.
    const QByteArray image = patternBytes(500);
    device->setLatency(3500);
    start(segmentBytes(image));
    run();
    ASSERT_EQ(results.size(), 1);
    EXPECT_TRUE(results.first().first) << results.first().second.toStdString();
    EXPECT_EQ(device->flash().left(500), image);
    EXPECT_EQ(device->badPackets(), 0);
}

TEST_F(BlockFirmwareEngineTest, RemovalMidUpdateEndsIt)
{
    device->unplugAfterWrites(6);
    start(segmentBytes(patternBytes(5000)));
    run();
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results.first(), std::make_pair(false, BlockFirmwareEngine::deviceLostText()));
    EXPECT_FALSE(engine.isUpdating());
}

// A packet the link took whose write fails later ends the update as a
// packet refused at once does: once, and nothing more is sent.
TEST_F(BlockFirmwareEngineTest, APacketWhoseWriteFailsAfterItWasTakenEndsTheUpdateOnce)
{
    backend->failing = 6;
    start(segmentBytes(patternBytes(5000)));
    run();
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results.first(), std::make_pair(false, BlockFirmwareEngine::sendFailedText()));
    EXPECT_EQ(device->outputReports().size(), 5);
    EXPECT_FALSE(engine.isUpdating());
}

TEST_F(BlockFirmwareEngineTest, ASecondStartIsRefusedAndTheFirstRunCompletes)
{
    const QByteArray image = patternBytes(3000);
    start(segmentBytes(image));
    QList<std::pair<bool, QString>> second;
    EXPECT_FALSE(engine.startUpdate([&](bool ok, const QString &m) { second.append({ok, m}); }));
    EXPECT_EQ(second, (QList<std::pair<bool, QString>>{{false, BlockFirmwareEngine::busyText()}}));
    run();
    ASSERT_EQ(results.size(), 1);
    EXPECT_TRUE(results.first().first);
    EXPECT_EQ(device->flash().left(3000), image);
}

TEST_F(BlockFirmwareEngineTest, EveryRunStartsFresh)
{
    const QByteArray image = patternBytes(6000);
    device->unplugAfterWrites(4);
    start(segmentBytes(image));
    run();
    ASSERT_EQ(results.size(), 1);
    EXPECT_FALSE(results.first().first);

    // The device comes back (with a new id); the same engine writes it all.
    backend->plug(device.get());
    scheduler.runDue();
    link = std::make_unique<GamepadBootLink>(backend.get(), device->info().id);
    engine.setLink(link.get());
    progress.clear();
    results.clear();
    start(segmentBytes(image));
    run();
    ASSERT_EQ(results.size(), 1);
    EXPECT_TRUE(results.first().first);
    EXPECT_EQ(device->flash().left(6000), image);
    EXPECT_GT(progress.first(), 0.0);
    EXPECT_LT(progress.first(), 0.01);
    EXPECT_DOUBLE_EQ(progress.last(), 1.0);
}

TEST_F(BlockFirmwareEngineTest, DestroyingALinkNoLongerInUseDoesNotEndTheRun)
{
    // The engine moves from one link to another; the first one goes away
    // while the update runs over the second.
    auto second = std::make_unique<GamepadBootLink>(backend.get(), device->info().id);
    engine.setLink(second.get());
    const QByteArray image = patternBytes(3000);
    start(segmentBytes(image));
    link.reset();
    run();
    ASSERT_EQ(results.size(), 1);
    EXPECT_TRUE(results.first().first) << results.first().second.toStdString();
    EXPECT_EQ(device->flash().left(3000), image);
}

TEST(BlockFirmwarePacket, HeaderFieldsAreLittleEndian)
{
    const QByteArray payload = QByteArray::fromHex("0010000000100000" "00000000");
    const QByteArray packet = BlockFirmwareEngine::commandPacket(BlockCmd::BlockCrc, 0x1000, payload);
    ASSERT_EQ(packet.size(), 16 + 12);
    EXPECT_EQ(packet.left(6), QByteArray::fromHex("c30000000c00"));
    EXPECT_EQ(packet.mid(8, 8), QByteArray::fromHex("0000000000100000"));
    EXPECT_EQ(BlockFirmwareEngine::commandPacket(BlockCmd::Restart, 0, {}), QByteArray::fromHex("0700000000000000" "0000000000000000"));
}

} // namespace
