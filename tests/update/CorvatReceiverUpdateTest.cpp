#include "support/HubTest.h"
#include "UpdateTestHelpers.h"

#include "update/BlockFirmwareEngine.h"
#include "models/legacy_receivers/CorvatReceiverFraming.h"
#include "update/HubBootLink.h"

#include "device/GamepadDevice.h"
#include "device/GlobalTool.h"
#include "emulator/EmulatedCorvatReceiver.h"

namespace {

using Code = BlockCommandCode;

// The Corvat receiver on the hub, updated by the block firmware engine in
// the receiver's framing, with its replies taken from the hub's boot-reply
// handler as the legacy page takes them.
class CorvatReceiverUpdateTest : public HubTest
{
protected:
    void SetUp() override
    {
        HubTest::SetUp();
        receiver = plug(std::make_unique<EmulatedCorvatReceiver>(record(0x6013), 64 * 1024));
        setKind(DeviceType::CorvatReceiver);
        for (const AllDeviceModel &e : KDeviceManager::shared().devices)
            if (e.device == DeviceType::CorvatReceiver)
                hub.connectedGamepadDevice = hub.entryObjectAs<GamepadDevice>(e.connectedLundenDevice.data());
        ASSERT_TRUE(hub.connectedGamepadDevice);
        link = std::make_unique<HubBootLink>(&hub);
        engine.setFraming(std::make_shared<CorvatReceiverFraming>());
        engine.setPolicy(CorvatReceiverFraming::policy());
        engine.setLink(link.get());
        engine.progressCallback = [this](double f) { progress.append(f); };
    }

    static FirmwareModel segment(const QByteArray &data, quint32 version = 0x0102)
    {
        FirmwareModel m;
        FIRMWARE_HEADER_T h;
        h.version = version;
        h.desLen = quint32(data.size());
        m.header = h;
        m.bytes = data;
        return m;
    }

    // Runs an update of `data` to its end (or for `ms` of virtual time).
    void run(const QByteArray &data, int ms = 60000)
    {
        engine.firmwareArray = {segment(data)};
        ASSERT_TRUE(engine.startUpdate([this](bool ok, const QString &m) { results.append({ok, m}); }));
        scheduler.advance(ms);
    }

    EmulatedCorvatReceiver *receiver = nullptr;
    std::unique_ptr<HubBootLink> link;
    BlockFirmwareEngine engine;
    QList<double> progress;
    QList<std::pair<bool, QString>> results;
};

TEST_F(CorvatReceiverUpdateTest, AReceiverHoldingTheFirmwareOnlyAnswersChecks)
{
    const QByteArray image = patternBytes(3 * 4096 + 100);
    receiver->setFlash(image);
    run(image);
    ASSERT_EQ(results.size(), 1);
    EXPECT_TRUE(results[0].first);
    EXPECT_EQ(receiver->commands(), (QList<quint16>{8, 0xC1, 0xC3, 0xC3, 0xC3, 0xC3, 0xC4, 7}));
    EXPECT_EQ(progress, (QList<double>{4096.0 / 12388, 8192.0 / 12388, 12288.0 / 12388, 1.0}));
    EXPECT_EQ(receiver->badPackets(), 0);
}

TEST_F(CorvatReceiverUpdateTest, TwoBlocksFromABlankFlash)
{
    const QByteArray image = patternBytes(5000);
    run(image);
    ASSERT_EQ(results.size(), 1);
    EXPECT_TRUE(results[0].first) << results[0].second.toStdString();
    EXPECT_EQ(receiver->flash().left(5000), image);
    EXPECT_EQ(receiver->badPackets(), 0);
    EXPECT_EQ(receiver->unerasedWrites(), 0);
    EXPECT_EQ(receiver->savedLength(), 5000u);
    EXPECT_EQ(receiver->savedVersion(), 0x0102u);
    EXPECT_EQ(receiver->restarts(), 1);

    QList<std::pair<quint32, quint32>> queries;
    QList<int> secondBlockWrites;
    for (const auto &p : receiver->packets()) {
        const GamepadHeader &h = p.header;
        switch (h.cmd) {
        case 0xC3:
            EXPECT_EQ(h.len, 12);
            EXPECT_EQ(h.totalLen, 12u);
            EXPECT_EQ(h.offset, 0u);
            EXPECT_EQ(h.crc16, GlobalTool::crc16Modbus(p.payload));
            EXPECT_EQ(readUInt32LE(p.payload, 8), 4096u);
            queries.append({*readUInt32LE(p.payload, 0), *readUInt32LE(p.payload, 4)});
            break;
        case 4:
            EXPECT_EQ(h.totalLen, 4096u) << "erase at " << h.offset;
            EXPECT_EQ(h.len, 0);
            break;
        case 3:
            EXPECT_EQ(h.totalLen, 5000u);
            EXPECT_EQ(h.len, p.payload.size());
            EXPECT_EQ(h.crc16, GlobalTool::crc16Modbus(p.payload));
            if (h.offset >= 4096)
                secondBlockWrites.append(h.len);
            break;
        case 8:
            EXPECT_EQ(h.len, 4);
            EXPECT_EQ(h.totalLen, 4u);
            break;
        default:
            break;
        }
    }
    // Each block is queried, written, and queried again.
    EXPECT_EQ(queries, (QList<std::pair<quint32, quint32>>{{0, 4096}, {0, 4096}, {4096, 904}, {4096, 904}}));
    QList<int> expected(19, 46);
    expected.append(30);
    EXPECT_EQ(secondBlockWrites, expected);
    // Progress reaches the end once and never goes back.
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_DOUBLE_EQ(progress.last(), 1.0);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
}

TEST_F(CorvatReceiverUpdateTest, HeaderSavePacket)
{
    BlockCommand c;
    c.code = Code::SaveHeader;
    const FirmwareModel m = segment(QByteArray(5000, 'x'));
    c.segment = &m;
    const QByteArray packet = CorvatReceiverFraming().packet(c);
    const QByteArray payload = hexBytes("88 13 00 00 02 01 00 00 00 00 00 00 00 00 00 00");
    ASSERT_EQ(packet.size(), 32);
    EXPECT_EQ(packet.mid(16), payload);
    const auto h = GamepadHeader::fromBytes(packet);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->cmd, 0xC4);
    EXPECT_EQ(h->len, 8);
    EXPECT_EQ(h->totalLen, 8u);
    EXPECT_EQ(h->crc16, GlobalTool::crc16Modbus(payload));

    // Without a header both words are 0.
    const FirmwareModel bare;
    c.segment = &bare;
    EXPECT_EQ(CorvatReceiverFraming().packet(c).mid(16), QByteArray(16, '\0'));
}

struct EndCase {
    const char *name;
    std::function<void(EmulatedCorvatReceiver *)> arrange;
    bool success;
    QString message;
    int restarts;
};

class CorvatReceiverEndTest : public CorvatReceiverUpdateTest, public ::testing::WithParamInterface<EndCase>
{
};

TEST_P(CorvatReceiverEndTest, EveryRunEndsOnceWithItsOutcome)
{
    const EndCase &c = GetParam();
    c.arrange(receiver);
    run(patternBytes(5000));
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results[0].first, c.success);
    EXPECT_EQ(results[0].second, c.message);
    EXPECT_EQ(receiver->restarts(), c.restarts);
    EXPECT_FALSE(engine.isUpdating());
}

INSTANTIATE_TEST_SUITE_P(
    Ends, CorvatReceiverEndTest,
    ::testing::Values(
        EndCase{"SaveAnsweredWithC2", [](EmulatedCorvatReceiver *r) { r->setAnswerSaveWithC2(true); }, true,
                BlockFirmwareEngine::successText(), 1},
        EndCase{"SilentFromTheStart", [](EmulatedCorvatReceiver *r) { r->setSilent(true); }, false,
                BlockFirmwareEngine::noAnswerText(), 0},
        EndCase{"StopsAnsweringMidBlock", [](EmulatedCorvatReceiver *r) { r->stopAnsweringAfter(10); }, false,
                BlockFirmwareEngine::noAnswerText(), 0},
        EndCase{"RemovedMidUpdate", [](EmulatedCorvatReceiver *r) { r->unplugAfterWrites(12); }, false,
                BlockFirmwareEngine::deviceLostText(), 0}),
    [](const ::testing::TestParamInfo<EndCase> &info) { return std::string(info.param.name); });

TEST_F(CorvatReceiverUpdateTest, AnUnansweredCommandIsSentFourTimesInAllThenFails)
{
    receiver->stopAnsweringAfter(2); // answers 8 and 0xC1, not the first CRC query
    engine.firmwareArray = {segment(patternBytes(100))};
    engine.startUpdate([this](bool ok, const QString &m) { results.append({ok, m}); });
    scheduler.advance(3999);
    EXPECT_TRUE(results.isEmpty());
    scheduler.advance(2);
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(receiver->count(0xC3), 4);
}

TEST_F(CorvatReceiverUpdateTest, ASecondStartIsRefusedAndALaterRunStartsAfresh)
{
    const QByteArray first = patternBytes(5000, 1);
    engine.firmwareArray = {segment(first)};
    ASSERT_TRUE(engine.startUpdate([this](bool ok, const QString &m) { results.append({ok, m}); }));
    QString refused;
    EXPECT_FALSE(engine.startUpdate([&](bool, const QString &m) { refused = m; }));
    EXPECT_EQ(refused, BlockFirmwareEngine::busyText());
    scheduler.advance(60000);
    ASSERT_EQ(results.size(), 1);
    EXPECT_TRUE(results[0].first);

    // A late reply to the header save changes nothing.
    receiver->reply(hexBytes("00 05 00 00 C4 00 00 00 00 00 00 00 00 00 00 00 00 00").leftJustified(64, '\0'));
    scheduler.advance(100);
    EXPECT_EQ(results.size(), 1);

    // The same engine runs a second update from its opening.
    receiver->clearPackets();
    const QByteArray second = patternBytes(5000, 2);
    run(second);
    ASSERT_EQ(results.size(), 2);
    EXPECT_TRUE(results[1].first);
    EXPECT_EQ(receiver->commands().first(), 8);
    EXPECT_EQ(receiver->flash().left(5000), second);
}

} // namespace
