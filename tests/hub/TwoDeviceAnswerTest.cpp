#include "HubFixture.h"

#include "device/DataManagerFamily.h"
#include "device/GamepadDevice.h"
#include "device/HidRequestTransport.h"
#include "device/MouseDevice.h"
#include "emulator/EmulatedConfigController.h"
#include "emulator/EmulatedHubDevices.h"

namespace {

using D = DeviceType;

// Two controllers on the hub: the hub's controller A has a request pending
// while controller B sends what looks like an answer.
class TwoDeviceAnswerTest : public HubTest
{
protected:
    void SetUp() override
    {
        HubTest::SetUp();
        a = plug(std::make_unique<EmulatedGamepadController>(record(0x7A01)));
        b = plug(std::make_unique<EmulatedGamepadController>(record(0x7A02)));
        hub.connectedGamepadDevice = hub.makeGamepadDevice(a->info());
        setKind(D::Lunden);
        hub.handlerGamepadLundenReadConfig = [this](const QByteArray &p) { answers.append(p.left(4)); };
    }

    // Arms a read of the configuration on the hub's controller (A).
    void askA()
    {
        hub.connectedGamepadDevice->armAndWriteCommand(GamepadCustomCommand::customReadDataCmd,
                                                        GamepadHeader::commandBytes(0x0002),
                                                        0, 0, HIDGamepadWriteControlType::Type_readConfig);
    }
    static QByteArray configReply(const char *firstBytes)
    {
        return EmulatedGamepadController::makeReply(2, 4, 2, hexBytes(firstBytes).leftJustified(32, '\0'));
    }

    EmulatedGamepadController *a = nullptr;
    EmulatedGamepadController *b = nullptr;
    QList<QByteArray> answers;
};

TEST_F(TwoDeviceAnswerTest, AnotherDevicesReplyNeitherAnswersNorStopsThePendingRequest)
{
    a->setSilent(true);
    askA();
    ASSERT_TRUE(hub.connectedGamepadDevice->isWaitingForResponse());

    b->reply(configReply("BB BB BB BB"));
    scheduler.runDue();
    EXPECT_TRUE(answers.isEmpty());
    EXPECT_TRUE(hub.connectedGamepadDevice->isWaitingForResponse());

    // A's request keeps its resends: written again after the watchdog.
    scheduler.advance(2000);
    EXPECT_EQ(a->outputReports().size(), 2);

    // A's own answer ends it, with A's bytes.
    a->setSilent(false);
    a->reply(configReply("AA AA AA AA"));
    scheduler.runDue();
    EXPECT_EQ(answers, QList<QByteArray>{hexBytes("AA AA AA AA")});
    EXPECT_FALSE(hub.connectedGamepadDevice->isWaitingForResponse());
    scheduler.advance(10000);
    EXPECT_EQ(a->outputReports().size(), 2);
}

// A request awaiting its answer on A (a write at 0x40): only A's answer to
// that command and offset completes it, only A's refusal of that command
// (or of none) fails it; B's answers of the same kind and A's answers to
// other requests end nothing, and A's request goes on being resent.
TEST_F(TwoDeviceAnswerTest, AnAnswerEndsOnlyTheRequestItAnswersOnItsOwnDevice)
{
    struct Row {
        const char *what;
        bool fromB;
        quint16 status;
        quint16 command;
        quint32 offset;
        const char *heard;
        bool aStillWaits;
    };
    const Row rows[] = {
        {"A's answer to the command and offset asked", false, 4, 1, 0x40, "answered", false},
        {"B's answer of the same command and offset", true, 4, 1, 0x40, "", true},
        {"A's answer at another offset (an earlier write's)", false, 4, 1, 0x80, "", true},
        {"A's answer to another command", false, 4, 6, 0, "", true},
        {"A's refusal of the command asked", false, 5, 1, 0x40, "refused", false},
        {"A's refusal of another command", false, 5, 6, 0, "", true},
        {"B's refusal of the command asked", true, 5, 1, 0x40, "", true},
        {"A's refusal naming no command, one request out", false, 5, 0, 0, "refused", false},
    };
    auto other = hub.makeGamepadDevice(b->info());
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        a->setSilent(true);
        hub.connectedGamepadDevice->armAndWriteCommand(GamepadCustomCommand::customWriteDataCmd,
                                                        GamepadHeader::commandBytes(0x0001, 0, 0, 0, 0x40));
        QString heard;
        hub.controllerAnswers().await(a->info().id, {.command = 1,
                                                     .offset = 0x40,
                                                     .answered = [&heard](const QByteArray &) { heard = "answered"; },
                                                     .refused = [&heard] { heard = "refused"; },
                                                     .owner = this});
        // B was written to as well: its reports are heard.
        ASSERT_TRUE(other->writeRawReport(hexBytes("81 04") + GamepadHeader::commandBytes(0x0003)));
        scheduler.runDue();
        a->setSilent(false);
        (r.fromB ? b : a)->reply(EmulatedConfigController::answerReport(r.status, r.command, 0, r.offset, {}));
        scheduler.runDue();
        EXPECT_EQ(heard, QString::fromLatin1(r.heard));
        EXPECT_EQ(hub.connectedGamepadDevice->isWaitingForResponse(), r.aStillWaits);
        hub.controllerAnswers().drop(this);
        hub.connectedGamepadDevice->cancelPendingRequest();
        scheduler.runUntilIdle();
    }
}

// A request of the request transport (the PlinketPro's) to A is answered by
// A's reply alone: B's reply naming the same command and offset leaves it
// waiting.
TEST_F(TwoDeviceAnswerTest, ATransportRequestIsAnsweredOnlyByTheControllerItWentTo)
{
    setKind(D::S_PlinketPro);
    HidRequestTransport transport(HidRequestRules{});
    transport.setHub(&hub);
    hub.registerDataManager(DataManagerFamily::PlinketPro,
                            [&transport](const QByteArray &r) { transport.handleInputReport(r); });
    auto other = hub.makeGamepadDevice(b->info());
    a->setSilent(true);
    std::optional<HidRequestTransport::Result> got;
    transport.sendTo(hub.connectedGamepadDevice, GamepadHeader::commandBytes(0x0001, 0, 0, 0, 0x40), 4, true,
                     [&got](const HidRequestTransport::Result &r) { got = r; });
    ASSERT_TRUE(other->writeRawReport(hexBytes("81 04") + GamepadHeader::commandBytes(0x0003)));
    scheduler.runDue();
    b->reply(EmulatedConfigController::answerReport(4, 1, 0, 0x40, {}));
    scheduler.runDue();
    EXPECT_FALSE(got) << "B's reply answered A's request";
    a->setSilent(false);
    a->reply(EmulatedConfigController::answerReport(4, 1, 0, 0x40, {}));
    scheduler.runDue();
    ASSERT_TRUE(got);
    EXPECT_TRUE(got->has_value());
    hub.unregisterDataManager(DataManagerFamily::PlinketPro);
}

TEST_F(TwoDeviceAnswerTest, AnAnswerEndsOnlyItsOwnDevicesKeyboardWait)
{
    // A keyboard-protocol wait runs on B while A answers its own request.
    auto kb = hub.makePavlinKBDevice(b->info());
    b->setSilent(true);
    kb->sendReportWithRetry(hexBytes("81 04 0B"));
    askA();
    scheduler.runDue();
    EXPECT_EQ(answers.size(), 1);
    EXPECT_FALSE(hub.connectedGamepadDevice->isWaitingForResponse());
    EXPECT_EQ(PavlinKeyboardResponseWait::deviceId(), b->info().id);

    // B's wait goes on with its resends until B's own report ends it.
    scheduler.advance(1000);
    const qsizetype writes = b->outputReports().size();
    EXPECT_GE(writes, 2);
    b->setSilent(false);
    b->reply(configReply("00"));
    scheduler.runDue();
    EXPECT_FALSE(PavlinKeyboardResponseWait::deviceId().has_value());
    scheduler.advance(5000);
    EXPECT_EQ(b->outputReports().size(), writes);
}

// A device written to without a resend (a plain command) may answer while
// another device's request waits; its next, unasked report may not.
TEST_F(TwoDeviceAnswerTest, AReplyToAPlainWriteIsHeardWhileAnotherRequestWaits)
{
    a->setSilent(true);
    askA();
    b->setPayload(2, hexBytes("CC CC CC CC").leftJustified(32, '\0'));
    auto other = hub.makeGamepadDevice(b->info());
    ASSERT_TRUE(other->writeRawReport(hexBytes("81 04") + GamepadHeader::commandBytes(0x0002)));
    scheduler.runDue();
    EXPECT_EQ(answers, QList<QByteArray>{hexBytes("CC CC CC CC")});
    EXPECT_TRUE(hub.connectedGamepadDevice->isWaitingForResponse());

    b->reply(configReply("BB BB BB BB"));
    scheduler.runDue();
    EXPECT_EQ(answers.size(), 1);
}

TEST_F(TwoDeviceAnswerTest, WithNothingPendingEitherDeviceIsHeard)
{
    b->reply(configReply("BB"));
    a->reply(configReply("AA"));
    scheduler.runDue();
    EXPECT_EQ(answers, (QList<QByteArray>{hexBytes("BB 00 00 00"), hexBytes("AA 00 00 00")}));
}

// What the reader threads drop: plain input-state reports of controllers,
// of receivers while nothing waits for them, and live key states while
// nothing takes them. Key states with a taker arrive, in order.
TEST_F(TwoDeviceAnswerTest, UnheardStateReportsAreDroppedBeforeTheHub)
{
    QList<QByteArray> arrived;
    QObject::connect(&backend, &HidBackend::inputReport, [&](qint32, const QByteArray &r) { arrived.append(r); });
    const QByteArray state = hexBytes("03 00 04 00 02 00").leftJustified(64, '\x11');
    const QByteArray reply = configReply("01");
    QByteArray keys = hexBytes("81 00 03 09").leftJustified(64, '\0');

    for (D kind : {D::Lunden, D::LundenReceiver, D::S_Plinket}) {
        arrived.clear();
        setKind(kind);
        a->reply(state);
        a->reply(reply);
        scheduler.runDue();
        EXPECT_EQ(arrived, QList<QByteArray>{reply}) << deviceTypeName(kind).toStdString();
    }
    // A receiver's state report still ends the hub's pending request to it.
    arrived.clear();
    setKind(D::LundenReceiver);
    a->setSilent(true);
    askA();
    a->setSilent(false);
    a->reply(state);
    scheduler.runDue();
    EXPECT_EQ(arrived.size(), 1);
    EXPECT_FALSE(hub.connectedGamepadDevice->isWaitingForResponse());
    a->reply(state);
    scheduler.runDue();
    EXPECT_EQ(arrived.size(), 1);

    // A bootloader reads every report.
    arrived.clear();
    setKind(D::LundenBoot);
    a->reply(state);
    scheduler.runDue();
    EXPECT_EQ(arrived.size(), 1);

    setKind(D::PavlinKeyBoard);
    arrived.clear();
    a->reply(keys);
    scheduler.runDue();
    EXPECT_TRUE(arrived.isEmpty());

    KSaveKeyData::shared().isStopDealKey = false;
    QList<quint8> bitmaps;
    hub.setKeyStateSink({nullptr, [&](const QByteArray &bitmap) { bitmaps.append(quint8(bitmap.at(0))); },
                         [] { return 0.0; }});
    for (quint8 k = 1; k <= 3; ++k) {
        keys[10] = char(k);
        a->reply(keys);
        scheduler.advance(1);
    }
    EXPECT_EQ(arrived.size(), 3);
    EXPECT_EQ(bitmaps, (QList<quint8>{1, 2, 3}));
    KSaveKeyData::shared().isStopDealKey = true;
}

// The reader threads drop a report by what its own device's kind hears,
// not by the kind of the card on show: a controller's card showing drops
// its plain input states, never another device's reports.
TEST_F(TwoDeviceAnswerTest, EachDevicesReportsAreFilteredByItsOwnKind)
{
    QList<qint32> arrived;
    QObject::connect(&backend, &HidBackend::inputReport, [&](qint32 id, const QByteArray &) { arrived.append(id); });
    hub.appendEntry(hub.makeEntry(D::Mouse, hub.makeMouseDevice(a->info())));
    hub.appendEntry(hub.makeEntry(D::S_Plinket, hub.makeGamepadDevice(b->info())));
    const QByteArray state = hexBytes("03 00 04 00 02 00").leftJustified(64, '\x11');
    for (D shown : {D::S_Plinket, D::Mouse}) {
        SCOPED_TRACE(deviceTypeName(shown).toStdString());
        arrived.clear();
        setKind(shown);
        a->reply(state);
        b->reply(state);
        scheduler.runDue();
        EXPECT_EQ(arrived, QList<qint32>{a->info().id});
    }
}

} // namespace
