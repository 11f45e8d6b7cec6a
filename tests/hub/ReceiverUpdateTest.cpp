#include "HubFixture.h"

#include "device/GamepadDevice.h"
#include "device/GamepadHeader.h"
#include "device/GlobalTool.h"
#include "device/ReceiverManager.h"
#include "emulator/EmulatedHubDevices.h"

namespace {

class ReceiverUpdateTest : public HubTest
{
protected:
    EmulatedReceiver *plugReceiver()
    {
        auto r = std::make_unique<EmulatedReceiver>(record(0x9028));
        r->setVersionByte(108, 3);
        r->setGamepadInfo(EmulatedReceiver::gamepadInfo(0x0801401C, 0x08014034, {0x11, 0x22, 0x33}));
        return plug(std::move(r));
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
    rm.getVersion([&](QString v, QString) { versions << v; }, [&](const QString &) { ++timeouts; });
    scheduler.advance(ReceiverManager::versionTimeoutMs + 1000);
    EXPECT_EQ(versions, QStringList{QStringLiteral("V1.08")});
    EXPECT_EQ(timeouts, 0);
    EXPECT_FALSE(rm.isVersionQueryPending());

    // Silent: the query ends at its time-out, to the millisecond.
    rx->setSilent(true);
    versions.clear();
    rm.getVersion([&](QString v, QString) { versions << v; }, [&](const QString &) { ++timeouts; });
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
