#include "HubFixture.h"

#include "device/BootManager.h"
#include "device/GamepadDevice.h"
#include "emulator/EmulatedHubDevices.h"
#include "platform/Logging.h"

namespace {

using D = DeviceType;

TEST_F(HubTest, KeyboardReceiverPollAddsTheKeyboardAndRemovalTakesBoth)
{
    auto *rx = plug(std::make_unique<EmulatedPavlinKeyboard>(record(0x202E)));
    EXPECT_EQ(kinds(), QList<D>{D::PavlinKeyBoardReceiver});
    EXPECT_TRUE(hub.isKeyboardAdapterPollActive());
    rx->setKeyboardLinked(true);
    scheduler.advance(2000); // poll, answer, entry
    EXPECT_EQ(kinds(), (QList<D>{D::PavlinKeyBoardReceiver, D::PavlinKeyBoard}));
    scheduler.advance(2000); // present again: still one entry
    EXPECT_EQ(kinds().count(D::PavlinKeyBoard), 1);
    EXPECT_EQ(connects, 2);
    // The carousel sorts the keyboard first; removing the receiver still
    // removes both entries.
    KDeviceManager::shared().sortDevices();
    unplug(rx);
    EXPECT_TRUE(kinds().isEmpty());
    EXPECT_EQ(usbDisconnecteds, 1);
    EXPECT_EQ(disconnects, 1);
    const int writes = int(rx->outputReports().size());
    scheduler.advance(10000);
    EXPECT_EQ(rx->outputReports().size(), writes); // the poll stopped
    EXPECT_FALSE(hub.isKeyboardAdapterPollActive());
}

TEST_F(HubTest, RemovalCascade)
{
    struct Case {
        quint16 first;
        QString firstName;
        quint16 second;
        QString secondName;
        QList<D> afterRemovingFirst;
    };
    const QList<Case> cases = {
        {0x600F, {}, 0x3109, QStringLiteral("Kestrune Corvat Receiver"), {D::S_GassinReceiver}},
        // A Plinket on its cable and a Plinket receiver beside: each is a
        // device of its own, and the receiver keeps its card.
        {0x600B, {}, 0x600C, {}, {D::S_PlinketReceiver}},
        {0x2060, {}, 0x202E, {}, {D::PavlinKeyBoardReceiver}},
    };
    for (const Case &c : cases) {
        KDeviceManager::shared().setDevices({});
        auto *a = plugPlain(record(c.first, 64, c.firstName));
        plugPlain(record(c.second, 64, c.secondName));
        unplug(a);
        EXPECT_EQ(kinds(), c.afterRemovingFirst) << c.first;
    }
    // Removing a device whose entry is already gone posts only usbDisconnected.
    KDeviceManager::shared().setDevices({});
    auto *x = plugPlain(record(0x1234));
    const int before = disconnects;
    const int beforeUsb = usbDisconnecteds;
    unplug(x);
    EXPECT_EQ(disconnects, before);
    EXPECT_EQ(usbDisconnecteds, beforeUsb + 1);
}

TEST_F(HubTest, DisconnectDuringFirmwareUpdateKeepsTheList)
{
    auto *d = plugPlain(record(0x600B));
    KSaveKeyData::shared().isUpdateStatus = true;
    unplug(d);
    EXPECT_EQ(kinds(), QList<D>{D::S_Plinket});
    EXPECT_EQ(usbDisconnecteds, 0);
    KSaveKeyData::shared().isUpdateStatus = false;
    // When the update ends the removal held back is carried out: no stale
    // entry stays in the carousel.
    hub.updateStatusEnded();
    EXPECT_TRUE(kinds().isEmpty());
    EXPECT_EQ(usbDisconnecteds, 1);
    hub.updateStatusEnded();
    EXPECT_EQ(usbDisconnecteds, 1);
}

TEST_F(HubTest, TheKeyboardPollStopsWhenItsReceiverLeavesWhileTheCableIsIn)
{
    auto *rx = plug(std::make_unique<EmulatedPavlinKeyboard>(record(0x202E)));
    ASSERT_TRUE(hub.isKeyboardAdapterPollActive());
    hub.isUSBConnected = true;
    unplug(rx);
    hub.isUSBConnected = true;
    scheduler.advance(5000);
    EXPECT_FALSE(hub.isKeyboardAdapterPollActive());
    hub.isUSBConnected = false;
}

TEST_F(HubTest, CorvatReceiverReportsItsControllerOnce)
{
    auto controller = std::make_unique<EmulatedGamepadController>(
        record(0x310B, 64, QStringLiteral("Kestrune Corvat Wireless Controller for PC")));
    controller->setAnswerPid(0x6013);
    auto *c = plug(std::move(controller));
    scheduler.runDue();
    EXPECT_EQ(kinds(), QList<D>{D::CorvatReceiver});
    EXPECT_TRUE(hub.isControllerPollActive());
    QList<bool> userCalls;
    hub.handlerUSBConnect = [&](bool v) { userCalls.append(v); };
    c->setPayload(0x120, hexBytes("01"));
    scheduler.advance(1000);
    scheduler.advance(1000);
    EXPECT_EQ(kinds(), (QList<D>{D::CorvatReceiver, D::Corvat}));
    EXPECT_EQ(userCalls, QList<bool>{true});
    c->setPayload(0x120, hexBytes("00"));
    scheduler.advance(1000);
    EXPECT_EQ(kinds(), QList<D>{D::CorvatReceiver});
    EXPECT_EQ(userCalls, (QList<bool>{true, false}));
    unplug(c);
    const int writes = int(c->outputReports().size());
    scheduler.advance(5000);
    EXPECT_EQ(c->outputReports().size(), writes);
}

TEST_F(HubTest, LundenReceiverKeyAndStickReplyAddsOneEntry)
{
    auto *c = plug(std::make_unique<EmulatedGamepadController>(record(0x600A)));
    QByteArray payload(40, '\0');
    payload[22] = 1;
    c->setPayload(3, payload);
    c->reply(EmulatedGamepadController::makeReply(2, 4, 3, payload));
    c->reply(EmulatedGamepadController::makeReply(2, 4, 3, payload));
    scheduler.runDue();
    EXPECT_EQ(kinds().count(D::Lunden), 1);
}

TEST_F(HubTest, WorkModeReplyIdentifiesTheLunden)
{
    auto *c = plug(std::make_unique<EmulatedGamepadController>(record(0x6009)));
    QByteArray reply = EmulatedGamepadController::makeReply(2, 4, 0x105, {});
    reply[14] = 5;
    c->reply(reply);
    scheduler.advance(300);
    ASSERT_EQ(kinds(), QList<D>{D::Lunden});
    EXPECT_EQ(KDeviceManager::shared().devices.first().platform, GamepadMode::xinputMode);
    EXPECT_EQ(GamepadManager::shared().currentPlatform, GamepadMode::xinputMode);
}

TEST_F(HubTest, BootloaderAnswerIdentifiesOnlyTheDeviceThatWasAsked)
{
    plug(std::make_unique<EmulatedBootIdentity>(record(0x3208), 0x6009));
    scheduler.runDue();
    EXPECT_EQ(kinds(), QList<D>{D::LundenBoot});
    EXPECT_EQ(KDeviceManager::shared().devices.first().platform, GamepadMode::unKnown);

    // An identity report from a device nobody asked is not given to a query
    // waiting for another device, and a silent device's query ends.
    KDeviceManager::shared().setDevices({});
    auto *silent = plugPlain(record(0x3208));
    auto *other = plug(std::make_unique<EmulatedBootIdentity>(record(0x1234), 0x6009));
    setKind(D::None);
    other->reply(EmulatedGamepadController::makeReply(0, 0, 8, hexBytes("09 60"), 0x05));
    scheduler.runDue();
    EXPECT_TRUE(kinds().isEmpty());
    EXPECT_EQ(hub.bootManager().pendingQueries(), 1);
    scheduler.advance(8000);
    EXPECT_EQ(hub.bootManager().pendingQueries(), 0);
    Q_UNUSED(silent)
}

// A controller whose identification asks for its product id, and whose card
// takes the entry's own controller object (as the home page does when it
// shows the card) before the answer comes: the answer ends the query's
// resends too. The controller hears the query once, not again every two
// seconds in the middle of an update or a page's writes.
TEST_F(HubTest, AnIdentityQueryAnsweredAfterTheCardTookItsEntrysObjectIsNotResent)
{
    struct Case {
        quint16 pid;
        D kind;
    };
    for (const Case c : {Case{0x2084, D::S_Brindle}, Case{0x2085, D::S_PlinketProReceiver}}) {
        SCOPED_TRACE(QString::number(c.pid, 16).toStdString());
        KDeviceManager::shared().setDevices({});
        auto identity = std::make_unique<EmulatedBootIdentity>(record(c.pid), c.pid);
        identity->setLatency(5);
        auto *d = plug(std::move(identity));
        ASSERT_EQ(kinds(), QList<D>{c.kind});
        ASSERT_EQ(d->outputReports().size(), 1);
        hub.connectedGamepadDevice =
            hub.entryObjectAs<GamepadDevice>(KDeviceManager::shared().devices.first().connectedLundenDevice.data());
        ASSERT_TRUE(hub.connectedGamepadDevice);
        scheduler.advance(10000);
        EXPECT_EQ(d->outputReports().size(), 1);
        EXPECT_FALSE(hub.connectedGamepadDevice->isWaitingForResponse());
        unplug(d);
    }
}

TEST_F(HubTest, ConsoleStyleIdentityGivesTheOrletEntryWithItsVersion)
{
    auto boot = std::make_unique<EmulatedBootIdentity>(record(0x2019, 64, {}, AppConfig::nintendoVendorId), 0x3019);
    boot->setVersion(0x1234, 2);
    auto *b = plug(std::move(boot));
    scheduler.runDue();
    ASSERT_EQ(kinds(), QList<D>{D::S_Orlet});
    EXPECT_EQ(KDeviceManager::shared().devices.first().version, 0x1234);
    EXPECT_EQ(KDeviceManager::shared().devices.first().beta, 2);
    EXPECT_EQ(b->outputReports().last().size(), 49);
    EXPECT_EQ(b->outputReports().last().left(12), hexBytes("01 0C 00 00 00 00 00 00 00 00 30 01"));
}

TEST_F(HubTest, PlinketControllerFallsBackAfterOneSecond)
{
    plugPlain(record(0x310B, 64, QStringLiteral("Kestrune Plinket Controller")));
    scheduler.advance(999);
    EXPECT_TRUE(kinds().isEmpty());
    scheduler.advance(1);
    EXPECT_EQ(kinds(), (QList<D>{D::S_Plinket, D::S_PlinketReceiver}));
    EXPECT_EQ(KDeviceManager::shared().devices.first().connectionType, ConnectionType::wireless);
}

TEST(BootManagerParse, IdentityShapes)
{
    struct Case {
        QByteArray report;
        std::optional<D> type;
    };
    const auto at18 = [](const char *head, quint16 pid, int size = 21) {
        QByteArray r = hexBytes(head).leftJustified(size, '\0');
        if (size >= 20) {
            r[18] = char(pid & 0xFF);
            r[19] = char(pid >> 8);
        }
        return r;
    };
    const QList<Case> cases = {
        {at18("00 05", 0x600B), D::S_PlinketBoot},
        {at18("02 04 00 00 01", 0x600F), D::S_Gassin},
        {at18("02 05", 0x600F), D::S_GassinBoot},
        {at18("00 05", 0x600F, 20), std::nullopt},
        {at18("00 05", 0x1111), std::nullopt},
        {hexBytes("81 66 00 30 19 00 34 12 02 00").leftJustified(21, '\0'), D::S_Orlet},
        {hexBytes("07 07").leftJustified(21, '\0'), std::nullopt},
    };
    for (const Case &c : cases) {
        const auto p = BootManager::parseBootReport(c.report);
        EXPECT_EQ(p ? std::optional<D>(p->type) : std::nullopt, c.type) << hexDump(c.report).toStdString();
    }
    const auto orlet = BootManager::parseBootReport(cases[5].report);
    ASSERT_TRUE(orlet && orlet->versionBeta);
    EXPECT_EQ(orlet->versionBeta->first, 0x1234);
    EXPECT_EQ(orlet->versionBeta->second, 2);
}

} // namespace
