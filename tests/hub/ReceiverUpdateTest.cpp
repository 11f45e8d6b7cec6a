#include "HubFixture.h"

#include "device/GamepadDevice.h"
#include "device/GamepadHeader.h"
#include "device/GlobalTool.h"
#include "device/ReceiverManager.h"
#include "emulator/EmulatedHubDevices.h"

namespace {

QByteArray info44(quint32 idAddr, quint32 verAddr, std::array<quint32, 3> chip)
{
    QByteArray b;
    b += GlobalTool::littleEndianBytes(0x9028).left(2);
    b += QByteArray(2, '\0');
    b += GlobalTool::littleEndianBytes(150);
    for (quint32 w : chip)
        b += GlobalTool::littleEndianBytes(w);
    b += QByteArray(12, '\0');
    b += GlobalTool::littleEndianBytes(0);
    b += GlobalTool::littleEndianBytes(idAddr);
    b += GlobalTool::littleEndianBytes(verAddr);
    return b;
}

QByteArray packet(quint16 cmd, quint16 len, quint16 crc, quint32 total, quint32 offset, const QByteArray &data = {})
{
    GamepadHeader h{};
    h.cmd = cmd;
    h.len = len;
    h.crc16 = crc;
    h.totalLen = total;
    h.offset = offset;
    return (QByteArray(1, '\x05') + h.toBytes() + data).leftJustified(64, '\0');
}

class ReceiverUpdateTest : public HubTest
{
protected:
    EmulatedReceiver *plugReceiver()
    {
        auto r = std::make_unique<EmulatedReceiver>(record(0x9028));
        r->setVersionByte(108, 3);
        r->setGamepadInfo(info44(0x0801401C, 0x08014034, {0x11, 0x22, 0x33}));
        return plug(std::move(r));
    }
    static ReceiverManager::FirmwareImage image(int size, quint32 address, quint32 version)
    {
        ReceiverManager::FirmwareImage i;
        i.hasHeader = true;
        i.version = version;
        i.desAddress = address;
        i.desLen = quint32(size);
        for (int k = 0; k < size; ++k)
            i.bytes.append(char(k * 7 + 1));
        return i;
    }
};

TEST_F(ReceiverUpdateTest, VersionReplyAddsTheHeldBackAdapterEntry)
{
    plugReceiver();
    scheduler.runDue();
    EXPECT_EQ(kinds(), (QList<DeviceType>{DeviceType::S_WendleBleAdapter}));
    EXPECT_EQ(connects, 1);
}

TEST_F(ReceiverUpdateTest, VersionQueryEndsInItsAnswerOrAfterItsTimeOut)
{
    // Answered: the completion, and no time-out later.
    EmulatedReceiver *rx = plugReceiver();
    scheduler.runDue();
    auto &rm = hub.receiverManager();
    QStringList versions;
    int timeouts = 0;
    rm.getVersion([&](QString v, QString) { versions << v; }, [&] { ++timeouts; });
    scheduler.advance(ReceiverManager::versionTimeoutMs + 1000);
    EXPECT_EQ(versions, QStringList{QStringLiteral("V1.08")});
    EXPECT_EQ(timeouts, 0);
    EXPECT_FALSE(rm.isVersionQueryPending());

    // Silent: the query ends at its time-out, to the millisecond.
    rx->setSilent(true);
    versions.clear();
    rm.getVersion([&](QString v, QString) { versions << v; }, [&] { ++timeouts; });
    scheduler.advance(ReceiverManager::versionTimeoutMs - 1);
    EXPECT_EQ(timeouts, 0);
    EXPECT_TRUE(rm.isVersionQueryPending());
    scheduler.advance(1);
    EXPECT_EQ(timeouts, 1);
    EXPECT_TRUE(versions.isEmpty());
    EXPECT_FALSE(rm.isVersionQueryPending());
}

TEST_F(ReceiverUpdateTest, VersionTexts)
{
    struct Case {
        QByteArray reply;
        QString version, second;
    };
    const QList<Case> cases = {
        {hexBytes("0C 00 00 00 00 00 00 00 7B 02"), QStringLiteral("V1.23"), QStringLiteral("2")},
        {hexBytes("02 22 7B 00 01 00"), QStringLiteral("V1.23"), QStringLiteral("1")},
    };
    for (const Case &c : cases) {
        QStringList got;
        hub.receiverManager().canRequest = true;
        hub.receiverManager().receiverVersionCallback = [&](QString a, QString b) { got = {a, b}; };
        hub.receiverManager().parseReply(c.reply);
        EXPECT_EQ(got, (QStringList{c.version, c.second}));
    }
}

TEST_F(ReceiverUpdateTest, TwoImageUpdateProducesTheExactPacketSequence)
{
    EmulatedReceiver *rx = plugReceiver();
    scheduler.runDue();
    rx->clearRecorded();
    auto &rm = hub.receiverManager();
    rm.fwArrs = {image(100, 0x08008000, 0x0105), image(50, 0x08010000, 0x0106)};
    QList<quint32> progress;
    int finished = 0;
    QObject::connect(&rm, &ReceiverManager::updateFinished, [&] { ++finished; });
    rm.startUpdate([&](quint32 p) { progress.append(p); });
    scheduler.advance(10000);

    const QByteArray a = rm.fwArrs[0].bytes, b = rm.fwArrs[1].bytes;
    const QByteArray id = GlobalTool::uint32LittleEndianBytes(
        {ReceiverManager::identityWord(0x11), ReceiverManager::identityWord(0x22), ReceiverManager::identityWord(0x33)});
    const QByteArray v1 = GlobalTool::littleEndianBytes(0x0105), v2 = GlobalTool::littleEndianBytes(0x0106);
    const auto crc = [](const QByteArray &d) { return GlobalTool::crc16Modbus(d); };
    GamepadHeader erase2{};
    erase2.cmd = 4;
    erase2.totalLen = 0x8000;
    erase2.offset = 0x88010000;
    const QList<QByteArray> expected = {
        hexBytes("81 05 00 50 01 00").leftJustified(64, '\0'),
        packet(0xC0, 44, 0, 44, 0),
        hexBytes("05 08 00 00 04 00 00 00 04").leftJustified(64, '\0'),
        packet(4, 0, 0, 0x8000, 0x08008000),
        packet(3, 46, crc(a.mid(0, 46)), 100, 0x08008000, a.mid(0, 46)),
        packet(3, 46, crc(a.mid(46, 46)), 100, 0x08008000 + 46, a.mid(46, 46)),
        packet(3, 8, crc(a.mid(92)), 100, 0x08008000 + 92, a.mid(92)),
        packet(2, 12, crc(id), 12, 0x0801401C, id),
        packet(2, 4, crc(v1), 4, 0x08014034, v1),
        packet(4, 0, erase2.headerCrc(), 0x8000, 0x88010000),
        packet(3, 46, crc(b.mid(0, 46)), 50, 0x88010000, b.mid(0, 46)),
        packet(3, 4, crc(b.mid(46)), 50, 0x88010000 + 46, b.mid(46)),
        packet(2, 12, crc(id), 12, 0x0801401C | 0x80000000u, id),
        packet(2, 4, crc(v2), 4, 0x88004034, v2),
        packet(7, 8, 0, 8, 0),
    };
    EXPECT_EQ(rx->outputReports(), expected);
    EXPECT_EQ(progress, (QList<quint32>{0, 46, 92, 100, 100, 146, 150}));
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(rm.canRequest);
}

TEST_F(ReceiverUpdateTest, MerrowStopsAfterTheFirstImageWithZeroChecksums)
{
    EmulatedReceiver *rx = plugReceiver();
    scheduler.runDue();
    setKind(DeviceType::Merrow);
    rx->clearRecorded();
    auto &rm = hub.receiverManager();
    rm.fwArrs = {image(50, 0x08008000, 7), image(50, 0x08010000, 8)};
    rm.startUpdate({});
    scheduler.advance(10000);
    QList<quint16> cmds;
    const auto outs = rx->outputReports();
    ASSERT_FALSE(outs.isEmpty());
    EXPECT_EQ(outs.first().left(6), hexBytes("81 05 00 50 01 00"));
    for (const QByteArray &r : outs.mid(1)) {
        cmds.append(quint16(quint8(r.at(1)) | (quint8(r.at(2)) << 8)));
        if (quint8(r.at(1)) == 3 || quint8(r.at(1)) == 2) {
            EXPECT_EQ(r.mid(7, 2), QByteArray(2, '\0')) << "checksum of a Merrow packet";
        }
    }
    EXPECT_EQ(cmds, (QList<quint16>{0xC0, 8, 4, 3, 3, 2, 2, 7}));
}

TEST_F(ReceiverUpdateTest, UnknownProductIdOrSilenceEndsTheUpdateWithAFailure)
{
    EmulatedReceiver *rx = plugReceiver();
    scheduler.runDue();
    QStringList failures;
    QObject::connect(&hub.receiverManager(), &ReceiverManager::updateFailed,
                     [&](const QString &why) { failures.append(why); });
    rx->setAnswerPid(0x1111);
    hub.receiverManager().startUpdate({});
    scheduler.advance(10000);
    EXPECT_EQ(failures.size(), 1);

    rx->setAnswerPid(0x9028);
    rx->setSilent(true);
    hub.receiverManager().startUpdate({});
    scheduler.advance(20000);
    EXPECT_EQ(failures.size(), 2);
}

TEST_F(ReceiverUpdateTest, RepliesArrivingAfterAFailedUpdateDoNotResumeIt)
{
    // The product-id reply comes only after the controller has given up on
    // the request: the update has failed, and the late replies must not
    // start erasing and writing the receiver behind the user's back.
    EmulatedReceiver *rx = plugReceiver();
    scheduler.runDue();
    rx->clearRecorded();
    rx->onOutput = [rx](const QByteArray &report) {
        if (report.size() > 1 && quint8(report[1]) == 0x08)
            rx->setLatency(20000);
    };
    auto &rm = hub.receiverManager();
    rm.fwArrs = {image(100, 0x08008000, 0x0105), image(50, 0x08010000, 0x0106)};
    QStringList failures;
    int finished = 0;
    QObject::connect(&rm, &ReceiverManager::updateFailed, [&](const QString &why) { failures.append(why); });
    QObject::connect(&rm, &ReceiverManager::updateFinished, [&] { ++finished; });
    rm.startUpdate({});
    scheduler.advance(60000);

    EXPECT_EQ(failures.size(), 1);
    EXPECT_EQ(finished, 0);
    EXPECT_FALSE(rm.isUpdating());
    for (const QByteArray &r : rx->outputReports()) {
        const quint8 cmd = r.size() > 1 ? quint8(r[1]) : 0;
        EXPECT_NE(cmd, 4) << "erase sent after the update had failed";
        EXPECT_NE(cmd, 3) << "write sent after the update had failed";
    }
}

TEST_F(ReceiverUpdateTest, ShortAndForwardedReplies)
{
    auto &rm = hub.receiverManager();
    int infos = 0;
    rm.readGamepadInfoCallback = [&](bool) { ++infos; };
    QByteArray c0 = EmulatedGamepadController::makeReply(0, 0, 0xC0, QByteArray(44, '\1'), 0x05);
    rm.parseReply(c0.left(61));
    EXPECT_EQ(infos, 0);
    rm.parseReply(c0.left(62));
    EXPECT_EQ(infos, 1);

    int forwarded = 0, erased = 0;
    rm.isWriteFile = true;
    rm.onSWendleDataReceived = [&](GamepadHeader, QByteArray) { ++forwarded; };
    rm.earseCallback = [&](bool) { ++erased; };
    rm.parseReply(EmulatedGamepadController::makeReply(0, 0, 4, {}, 0x05));
    EXPECT_EQ(forwarded, 1);
    EXPECT_EQ(erased, 0);
}

} // namespace
