// MouseManager against the emulated mouse through the real hub: requests and
// answers both ways, silence, short answers, removal, the receiver's notices.

#include "MouseHub.h"

#include <QSignalSpy>

namespace {

// Checks the request queue of MouseManager from both ends: the bytes that reach the emulated mouse
// and the results that reach the callers. A test plugs a mouse by cable or behind a receiver,
// queues requests with Heard callbacks, and runs the virtual scheduler, which is when answers
// arrive. Where an answer must have exact bytes or timing, the mouse is silenced or given a fault,
// or a report is handed straight to handleInputReport. Later tests cover the line that the mouse
// shares with other device families.
QByteArray mhex(const char *text) { return hexBytes(text); }



using MouseManagerTest = MouseHubTest;

TEST_F(MouseManagerTest, SettingsAreReadAndWrittenBothWays)
{
    for (bool receiver : {false, true}) {
        SCOPED_TRACE(receiver ? "receiver" : "wired");
        plug(receiver);
        Heard<QString> version;
        Heard<quint8> type, lod, direction;
        Heard<DPIConfig> dpi;
        Heard<MouseManager::ReportRates> rates;
        Heard<bool> rateSet, hand, handRead;
        // All nine requests are queued before the scheduler runs, so their order matters: the
        // report rate and the hand mode are set ahead of the reads that must see the new values.
        manager->readMouseVersion(version.done());
        manager->readMouseType(type.done());
        manager->readDPI(dpi.done());
        manager->setReportRate(2, rateSet.done());
        manager->readReportRate(rates.done());
        manager->setLODDistance(2, lod.done());
        manager->setWheelDirection(1, direction.done());
        manager->setHandMode(true, hand.done());
        manager->readHandMode(handRead.done());
        scheduler.runUntilIdle();
        EXPECT_EQ(version.value(), QStringLiteral("1.05"));
        EXPECT_EQ(type.value(), 1);
        // Reading the type also stores it in the manager, besides handing it to the caller.
        EXPECT_EQ(manager->deviceType, 1);
        EXPECT_EQ(dpi.value().dpiValues, (QList<quint16>{800, 1200, 1600, 2400, 3200, 6400}));
        EXPECT_TRUE(rateSet.ok());
        EXPECT_EQ(rates.value().current, 2);
        EXPECT_EQ(rates.value().rates, (QList<quint16>{125, 250, 500, 1000, 2000}));
        EXPECT_EQ(lod.value(), 2);
        EXPECT_EQ(device->lod, 2);
        EXPECT_EQ(direction.value(), 1);
        EXPECT_TRUE(hand.value());
        EXPECT_TRUE(handRead.value());
        EXPECT_TRUE(device->refusals().isEmpty()) << device->refusals().join(", ").toStdString();
        backend->unplug(device.get());
        // Lets the hub handle the removal before the next pass plugs a mouse with the other
        // connection.
        scheduler.runUntilIdle();
    }
}

TEST_F(MouseManagerTest, ReceiverVersionAndActivity)
{
    plug(true);
    Heard<QString> version;
    Heard<bool> active;
    manager->readActivity(active.done());
    manager->readReceiverVersion(version.done());
    scheduler.runUntilIdle();
    EXPECT_EQ(version.value(), QStringLiteral("2.00"));
    EXPECT_TRUE(active.value());
    // The receiver's own queries start with 06, where requests to the mouse start with 01. Both
    // share one queue, so they leave in the order asked.
    EXPECT_EQ(sent(4), (QList<QByteArray>{mhex("06 03 0A 01"), mhex("06 02 03 01")}));
}

TEST_F(MouseManagerTest, RequestsGoOneAtATimeInOrder)
{
    plug(false);
    Heard<quint8> a, b, c;
    manager->readLODDistance(a.done());
    manager->readWheelSpeed(b.done());
    manager->readWheelDirection(c.done());
    // Only the first request has left. It still counts as pending until its answer comes, which is
    // why the count below is three and not two.
    EXPECT_EQ(device->outputReports().size(), 1);
    EXPECT_EQ(manager->pendingRequests(), 3);
    scheduler.runUntilIdle();
    EXPECT_EQ(sent(4), (QList<QByteArray>{mhex("01 06 26 01"), mhex("01 06 24 01"), mhex("01 06 23 01")}));
    EXPECT_EQ(a.value(), 1);
    EXPECT_EQ(b.value(), 3);
    EXPECT_EQ(c.value(), 0);
    EXPECT_EQ(manager->pendingRequests(), 0);
}

// Silence, a short answer, removal, no mouse, a refused value: each request
// ends once, with its failure, and the next one goes out.
TEST_F(MouseManagerTest, EveryRequestEndsOnce)
{
    plug(false);
    Heard<QString> silent;
    Heard<quint8> after;
    // Swallows one answer only: the version read runs into its time-out, while the read queued
    // behind it is answered normally.
    device->dropReplies(1);
    manager->readMouseVersion(silent.done());
    manager->readLODDistance(after.done());
    // Stops one millisecond short of the time-out and then takes the last one, which pins the
    // limit exactly.
    scheduler.advance(MouseManager::answerTimeoutMs - 1);
    EXPECT_EQ(silent.calls, 0);
    scheduler.advance(1);
    EXPECT_EQ(silent.error(), MouseManager::noAnswerText());
    scheduler.runUntilIdle();
    EXPECT_EQ(after.value(), 1);
    EXPECT_EQ(silent.calls, 1);

    Heard<QString> shortAnswer;
    device->injectReplyFault(1, EmulatedDevice::ReplyFault::Short, 10);
    manager->readMouseVersion(shortAnswer.done());
    scheduler.runUntilIdle();
    EXPECT_EQ(shortAnswer.error(), MouseManager::shortAnswerText());

    Heard<quint8> refused;
    manager->setLODDistance(3, refused.done());
    // The error is there without running the scheduler: a refused value calls back from inside the
    // setter, so callers must be ready for that.
    EXPECT_EQ(refused.error(), MouseManager::refusedText());

    Heard<QString> removed;
    Heard<quint8> queued;
    // Silence keeps the first request waiting for its answer, so the removal meets one request
    // already sent and one still queued. Both must fail.
    device->setSilent(true);
    manager->readMouseVersion(removed.done());
    manager->readLODDistance(queued.done());
    backend->unplug(device.get());
    scheduler.runUntilIdle();
    EXPECT_EQ(removed.error(), MouseManager::noMouseText());
    EXPECT_EQ(queued.error(), MouseManager::noMouseText());
    // Each callback has reported an error, so a sum of two means that neither was called twice.
    EXPECT_EQ(removed.calls + queued.calls, 2);

    Heard<bool> none;
    manager->readHandMode(none.done());
    // With no mouse connected the request is not queued; it fails before the call returns.
    EXPECT_EQ(none.error(), MouseManager::noMouseText());
}

TEST_F(MouseManagerTest, AnAnswerToAnotherAccessDoesNotEndARequest)
{
    plug(false);
    Heard<quint8> lod;
    device->setSilent(true);
    manager->readLODDistance(lod.done());
    // The fourth byte names the access, and an answer carries the request's value plus 0x10: a
    // read 01 is answered by 11, a write 04 by 14. This report answers a write, so the waiting
    // read stays open.
    manager->handleInputReport(mhex("01 06 26 14 02"));
    EXPECT_EQ(lod.calls, 0);
    // Same command and value, but now the answer to a read, which ends the request.
    manager->handleInputReport(mhex("01 06 26 11 02"));
    EXPECT_EQ(lod.value(), 2);
}

TEST_F(MouseManagerTest, FunctionKeysInOneRequestWiredAndFourOtherwise)
{
    struct Case {
        bool receiver;
        // The last two bytes of each request are the first table position and how many to read. By
        // cable that is 0 and 7; through the receiver 2 + 2 + 2 + 1 cover the same seven
        // positions.
        QList<QByteArray> requests;
    } cases[] = {{false, {mhex("01 06 14 01 00 00 07")}},
                 {true, {mhex("01 06 14 01 00 00 02"), mhex("01 06 14 01 00 02 02"), mhex("01 06 14 01 00 04 02"),
                         mhex("01 06 14 01 00 06 01")}}};
    for (const Case &c : cases) {
        plug(c.receiver);
        // Position 5 of the mouse's table belongs to hardware index 9, not 5: the seven positions
        // stand for hardware indexes 0 to 4, 9 and 10. The 36 set here therefore comes back beside
        // the 9.
        device->functions[5] = 36;
        Heard<QList<MouseFunctionKeyModel>> keys;
        manager->readFunctionKeys(keys.done());
        scheduler.runUntilIdle();
        EXPECT_EQ(sent(7), c.requests);
        ASSERT_TRUE(keys.ok());
        QList<quint8> hardware;
        QList<quint32> functions;
        for (const auto &k : keys.value()) {
            hardware << k.hardwareIndex;
            functions << k.functionIndex;
        }
        EXPECT_EQ(hardware, (QList<quint8>{0, 1, 2, 3, 4, 9, 10}));
        EXPECT_EQ(functions, (QList<quint32>{1, 2, 3, 5, 4, 36, 255}));
        backend->unplug(device.get());
        scheduler.runUntilIdle();
    }
}

TEST_F(MouseManagerTest, ConfiguredKeyIsReadBack)
{
    plug(false);
    Heard<bool> configured;
    Heard<QList<MouseFunctionKeyModel>> keys;
    manager->configureKey(9, 164, configured.done());
    manager->readFunctionKeys(keys.done());
    scheduler.runUntilIdle();
    EXPECT_TRUE(configured.value());
    // The key was configured by hardware index 9 but is found at list position 5.
    EXPECT_EQ(keys.value().at(5).functionIndex, 164u);
    // The function goes out as four bytes, low byte first: 164 is 0xA4, hence A4 00 00 00.
    EXPECT_EQ(device->outputReports().first().left(10), mhex("01 06 10 04 00 09 A4 00 00 00"));
}

TEST_F(MouseManagerTest, DeviceNameWrittenAndReadBack)
{
    const auto packets = MouseManager::deviceNamePackets(QStringLiteral("Mouse"));
    // Each packet holds ten name bytes, which is five 16-bit units with the high byte first, so M
    // is 00 4D. The five letters fill the first packet and leave the name bytes of the second at
    // zero.
    EXPECT_EQ(packets[0], mhex("01 06 1C 04 00 00 0A 00 00 4D 00 6F 00 75 00 73 00 65"));
    EXPECT_EQ(packets[1], mhex("01 06 1C 04 00 00 36 00") + QByteArray(10, '\0'));
    // Names past 16 units are cut: the chunk word stays 0x36.
    EXPECT_EQ(MouseManager::deviceNamePackets(QString(21, QChar('a')))[1].mid(6, 2), mhex("36 00"));

    for (bool receiver : {false, true}) {
        plug(receiver);
        Heard<QString> written, read;
        manager->writeDeviceName(QStringLiteral("Mouse"), written.done());
        manager->readDeviceName(read.done());
        scheduler.runUntilIdle();
        EXPECT_EQ(written.value(), QStringLiteral("Success"));
        // The name comes back with five null characters after it. They count towards the string's
        // length, so comparing with the bare name would fail.
        EXPECT_EQ(read.value(), QStringLiteral("Mouse") + QString(5, QChar(0)));
        backend->unplug(device.get());
        scheduler.runUntilIdle();
    }
}

TEST_F(MouseManagerTest, AnswersAreAnnouncedAndTheFirstByteRuleHolds)
{
    plug(true);
    QSignalSpy battery(manager.get(), &MouseManager::batteryRead);
    QSignalSpy hand(manager.get(), &MouseManager::handModeRead);
    // A report that nobody asked for is still announced by signal. The voltage is low byte first,
    // 10 0E being 0x0E10 or 3600, and 0x55 is 85 percent.
    manager->handleInputReport(mhex("01 01 02 11 10 0E 55 00 02 00 00 00"));
    ASSERT_EQ(battery.size(), 1);
    const auto info = battery.first().first().value<BatteryInfo>();
    EXPECT_EQ(info.voltage, 3600);
    EXPECT_EQ(info.percentage, 85);
    EXPECT_EQ(info.status, BatteryStatus::critical);

    manager->handleInputReport(mhex("21 06 27 11 01"));
    EXPECT_EQ(hand.size(), 0); // over the receiver only 0x01 counts
    backend->unplug(device.get());
    scheduler.runUntilIdle();
    plug(false); // on its cable it does not apply
    manager->handleInputReport(mhex("21 06 27 11 01"));
    ASSERT_EQ(hand.size(), 1);
    EXPECT_TRUE(hand.first().first().toBool());
    manager->handleInputReport(mhex("01 06 27")); // too short to be a packet
    EXPECT_EQ(hand.size(), 1);
}

TEST_F(MouseManagerTest, SerialNumberFragmentsJoinInKeyOrder)
{
    QSignalSpy serial(manager.get(), &MouseManager::deviceSNRead);
    // The second fragment comes first and then once more with other content. Nothing is announced
    // while fragment 0 is absent, and the later copy of fragment 1 replaces the earlier one.
    manager->handleInputReport(mhex("01 01 0B 11 00 01") + QByteArray("67890abcde"));
    manager->handleInputReport(mhex("01 01 0B 11 00 01") + QByteArray("XXXXXXXXXX"));
    EXPECT_EQ(serial.size(), 0);
    manager->handleInputReport(mhex("01 01 0B 11 00 00") + QByteArray("SN12345678"));
    ASSERT_EQ(serial.size(), 1);
    // The number starts with the fragment that arrived last, since the fragment index decides the
    // order and not the arrival.
    EXPECT_EQ(serial.first().first().toString(), QStringLiteral("SN12345678XXXXXXXXXX"));
}

// The receiver's notices bring the wireless mouse on and off the carousel.
TEST_F(MouseManagerTest, NoticesOnVirtualTime)
{
    plug(true);
    QSignalSpy connected(hub.get(), &DeviceHub::USBConnect);
    QSignalSpy disconnected(hub.get(), &DeviceHub::USBDisConnect);
    int usbFalse = 0;
    // Counts only the calls that report a disconnection; those for a connection add nothing.
    hub->handlerUSBConnect = [&usbFalse](bool on) { usbFalse += on ? 0 : 1; };

    device->setMouseOnline(true);
    scheduler.runUntilIdle();
    EXPECT_TRUE(hub.hasEntry(DeviceType::Mouse));
    EXPECT_EQ(manager->connectionType(), ConnectionType::wireless);
    EXPECT_EQ(connected.size(), 1);
    manager->handleInputReport(mhex("0B 0D 01 00"));
    EXPECT_EQ(connected.size(), 1); // already online: nothing changes

    // Offline notice, the mouse answers that it is active: it stays.
    device->reply(mhex("0B 0B 00") + QByteArray(61, '\0'));
    scheduler.runUntilIdle();
    EXPECT_TRUE(hub.hasEntry(DeviceType::Mouse));

    // Offline notice and the mouse says it is inactive: it goes.
    device->setMouseOnline(false);
    // The offline notice alone removes nothing. After this delay the manager asks whether the
    // mouse is active, and the entry goes only once the answer says it is not.
    scheduler.advance(MouseManager::activityCheckDelayMs);
    EXPECT_EQ(sent(4).last(), mhex("06 03 0A 01"));
    scheduler.runUntilIdle();
    EXPECT_FALSE(hub.hasEntry(DeviceType::Mouse));
    EXPECT_EQ(disconnected.size(), 1);
    // One removal is told twice over, by the signal and by this handler, once each.
    EXPECT_EQ(usbFalse, 1);
    EXPECT_EQ(manager->connectionType(), ConnectionType::wireless); // kept when offline

    // Online again, then an offline notice followed by silence.
    device->setMouseOnline(true);
    scheduler.runUntilIdle();
    ASSERT_TRUE(hub.hasEntry(DeviceType::Mouse));
    device->reply(mhex("0B 0B 00") + QByteArray(61, '\0'));
    // Delivers the notice without moving the clock, so the mouse falls silent only after it and
    // the wait below is measured from the notice.
    scheduler.runDue();
    device->setSilent(true);
    // Without an answer the mouse stays listed until the full silence period has passed, and goes
    // on its last millisecond.
    scheduler.advance(MouseManager::offlineSilenceMs - 1);
    EXPECT_TRUE(hub.hasEntry(DeviceType::Mouse));
    scheduler.advance(1);
    EXPECT_FALSE(hub.hasEntry(DeviceType::Mouse));
    // The counter runs on from the first removal, so two means one more call.
    EXPECT_EQ(usbFalse, 2);
}

// The emulator refuses what the mouse refuses, answers nothing and changes
// nothing.
TEST_F(MouseManagerTest, EmulatorRefusals)
{
    plug(false);
    // Every row must be refused by the emulator. Values are low byte first, so C2 65 in the axis
    // row is 0x65C2 or 26050, just above the 26000 that AxisLevelsReadAndWrittenPerAxis writes
    // successfully.
    struct Row {
        const char *why;
        QByteArray report;
    } rows[] = {
        {"not 64 bytes", mhex("01 06 26 04 02")},
        {"unknown command", mhex("01 06 77 01")},
        {"unknown group", mhex("01 09 26 01")},
        {"lift-off distance 3", mhex("01 06 26 04 03")},
        {"bytes after the payload", mhex("01 06 26 04 02 01")},
        {"button 7", mhex("01 06 10 04 00 07 01 00 00 00")},
        {"function 253", mhex("01 06 10 04 00 01 FD 00 00 00")},
        {"button table past 7", mhex("01 06 14 01 00 05 03")},
        {"name chunk 2", mhex("01 06 1C 01 00 00 4A 00")},
        {"macro index 7", mhex("01 06 0F 01 01 20 07")},
        {"macro units before a header", mhex("01 06 0F 04 02 00 00 00 01 0A 04 00 32 00")},
        {"macro end with a wrong checksum", mhex("01 06 0F 04 03 01 00 00 00")},
        {"axis write of five values", mhex("01 06 28 04 00 3F 20 03 B0 04 40 06 60 09 80 0C")},
        {"axis write with a byte more", mhex("01 06 28 04 00 3F 20 03 B0 04 40 06 60 09 80 0C 00 19 01")},
        {"axis write of 26050", mhex("01 06 28 04 01 3F 20 03 B0 04 40 06 60 09 80 0C C2 65")},
        {"axis 2", mhex("01 06 28 04 02 3F 20 03 B0 04 40 06 60 09 80 0C 00 19")},
        {"axis read with a byte more", mhex("01 06 28 01 00 01")},
    };
    // Copies of the state a write could touch, taken before the first row and compared after the
    // last, so a change made by any row shows up.
    const auto lodBefore = device->lod;
    const auto functionsBefore = device->functions;
    const auto macrosBefore = device->macros;
    const auto axesBefore = device->axisDpis;
    const auto masksBefore = device->axisMasks;
    for (const Row &r : rows) {
        // Cleared for each row, so that exactly one refusal can be tied to the report just sent.
        device->clearRefusals();
        const int repliesBefore = device->repliesSent();
        // The label is wrapped because comparing two plain C strings with == would compare their
        // addresses. This row goes to the backend directly, as its short length is the very thing
        // under test.
        if (QByteArray(r.why) == "not 64 bytes")
            backend->writeOutputReport(device->info().id, r.report); // written as it stands
        else
            hub->connectedMouseDevice->send(r.report);
        scheduler.runUntilIdle();
        EXPECT_EQ(device->refusals().size(), 1) << r.why;
        // A refused request gets no answer at all, not an error answer, so a caller learns of it
        // only by time-out.
        EXPECT_EQ(device->repliesSent(), repliesBefore) << r.why;
    }
    EXPECT_EQ(device->lod, lodBefore);
    EXPECT_EQ(device->functions, functionsBefore);
    EXPECT_EQ(device->macros, macrosBefore);
    EXPECT_EQ(device->axisDpis, axesBefore);
    EXPECT_EQ(device->axisMasks, masksBefore);
}

// Each axis read and written on its own; an answer is taken for the axis
// asked about only.
TEST_F(MouseManagerTest, AxisLevelsReadAndWrittenPerAxis)
{
    plug(false);
    Heard<bool> wrote;
    // The write is queued ahead of both reads. Axis 1 must return the new levels while axis 0
    // still holds its former ones.
    manager->writeXYAxisDPI({1, 0x1F, {400, 800, 1600, 3200, 6400, 26000}}, wrote.done());
    Heard<XYAxisDPIConfig> x, y;
    manager->readXYAxisDPI(0, x.done());
    manager->readXYAxisDPI(1, y.done());
    scheduler.runUntilIdle();
    EXPECT_TRUE(wrote.ok());
    // Six bytes of head, the axis and mask included, then six levels of two bytes with the low
    // byte first: 400 is 90 01 and 26000 is 90 65.
    EXPECT_EQ(sent(18)[0], mhex("01 06 28 04 01 1F 90 01 20 03 40 06 80 0C 00 19 90 65"));
    EXPECT_EQ(x.value(), (XYAxisDPIConfig{0, 0x3F, {800, 1200, 1600, 2400, 3200, 6400}}));
    EXPECT_EQ(y.value(), (XYAxisDPIConfig{1, 0x1F, {400, 800, 1600, 3200, 6400, 26000}}));
    Heard<XYAxisDPIConfig> asked;
    device->setSilent(true);
    manager->readXYAxisDPI(0, asked.done());
    manager->handleInputReport(mhex("01 06 28 11 01 3F 20 03 B0 04 40 06 60 09 80 0C 00 19 00 00"));
    // The fifth byte of the report names axis 1 while axis 0 was asked for. Unlike an answer to
    // another access, which is passed over, this one ends the request with an error.
    EXPECT_EQ(asked.error(), MouseManager::wrongAnswerText());
}

} // namespace

namespace {

// Each mouse has its own link: a cable mouse's is USB, a receiver's object
// carries its mouse wirelessly, whatever other mouse came or went.
TEST_F(MouseHubTest, EachMouseHasItsOwnLink)
{
    plug(false);
    emit hub->mouseCableConnected();
    EXPECT_EQ(manager->connectionType(), ConnectionType::usb);
    EXPECT_EQ(MouseManager::connectionOf(hub->connectedMouseDevice.get()), ConnectionType::usb);
    backend->unplug(device.get());
    scheduler.runUntilIdle();
    plug(true);
    // The same cable signal as above, now with a receiver plugged in: it must not turn the
    // wireless link into USB.
    emit hub->mouseCableConnected();
    EXPECT_EQ(manager->connectionType(), ConnectionType::wireless);
    // With no device at all the link counts as USB.
    EXPECT_EQ(MouseManager::connectionOf(nullptr), ConnectionType::usb);
}

} // namespace

namespace {

// The key-configuration read and the pairing address travel big-endian.
TEST_F(MouseHubTest, BigEndianAnswers)
{
    QSignalSpy key(manager.get(), &MouseManager::keyConfigRead);
    QSignalSpy pair(manager.get(), &MouseManager::pairAddressRead);
    manager->handleInputReport(hexBytes("01 06 10 11 00 00 00 00 03 05 00 00 01 02"));
    manager->handleInputReport(hexBytes("01 06 30 11 11 22 33 44"));
    ASSERT_EQ(key.size(), 1);
    // The function is the last four bytes, high byte first: 00 00 01 02 is 0x0102. Configuring a
    // key sends it the other way round, so the two directions cannot share one conversion.
    EXPECT_EQ(key.first().at(2).toUInt(), 0x0102u);
    ASSERT_EQ(pair.size(), 1);
    EXPECT_EQ(pair.first().first().toUInt(), 0x11223344u);
    manager->handleInputReport(hexBytes("01 06 10 11 00 00 00 00 03 05 00 00 01")); // 9 bytes: too short
    // Still one: the answer cut by a byte was dropped without a signal.
    EXPECT_EQ(key.size(), 1);
}

} // namespace

namespace {

// The mouse's requests take turns on its device's line with every other
// family speaking to that device (an update, another family's query): the
// wired mouse's, and the receiver's for the mouse behind it and for the
// receiver's own queries.
struct LineRow {
    const char *name;
    bool receiver;
    // Starts one request and reduces its result to success or failure, so that reads with
    // different result types fit the same table.
    std::function<void(MouseManager &, std::function<void(bool ok)>)> ask;
};

const LineRow kLineRows[] = {
    {"the wired mouse's lift-off read", false,
     [](MouseManager &m, std::function<void(bool)> ended) {
         m.readLODDistance([ended](const MouseManager::Result<quint8> &r) { ended(r.has_value()); });
     }},
    {"the lift-off read of the mouse behind its receiver", true,
     [](MouseManager &m, std::function<void(bool)> ended) {
         m.readLODDistance([ended](const MouseManager::Result<quint8> &r) { ended(r.has_value()); });
     }},
    {"the receiver's own version query", true,
     [](MouseManager &m, std::function<void(bool)> ended) {
         m.readReceiverVersion([ended](const MouseManager::Result<QString> &r) { ended(r.has_value()); });
     }},
};

TEST_F(MouseHubTest, TheMousesRequestsAndAnotherFamilysTakeTurnsOnTheDevicesLine)
{
    using F = DataManagerFamily;
    for (const LineRow &row : kLineRows) {
        SCOPED_TRACE(row.name);
        plug(row.receiver);
        // Looked up anew for each row, since a line belongs to the device that is plugged in at
        // the time.
        const std::shared_ptr<DeviceLine> line = hub->line(hub->connectedMouseDevice->deviceId());
        int ended = 0;
        bool ok = false;
        const auto heard = [&ended, &ok](bool o) {
            ++ended;
            ok = o;
        };

        // Another family's turn is out: the mouse's request waits for it,
        // however long, and its time-out counts from its sending.
        bool otherOut = false;
        // The line is free, so the turn is granted from inside the call; the check below relies on
        // that.
        DeviceLine::Turn other = line->ask(F::Controller, [&otherOut](DeviceLine::Turn) { otherOut = true; });
        ASSERT_TRUE(otherOut);
        row.ask(*manager, heard);
        // Three time-outs go by while the line is taken. A time-out counted from the asking would
        // have ended the request by now.
        scheduler.advance(3 * MouseManager::answerTimeoutMs);
        EXPECT_TRUE(device->outputReports().isEmpty());
        EXPECT_EQ(ended, 0);
        // The turn lasts until it is given back here; only then can the mouse's request leave.
        line->end(other);
        scheduler.runUntilIdle();
        EXPECT_EQ(ended, 1);
        EXPECT_TRUE(ok);
        EXPECT_EQ(device->outputReports().size(), 1);

        // The mouse's request is out, its answer late: another family's turn
        // asked meanwhile waits for that answer.
        device->clearRecorded();
        // The answer is set to arrive 100 ms before the time-out: late enough to leave a gap for
        // the other family's request, early enough for the read to succeed.
        device->injectReplyFault(1, EmulatedDevice::ReplyFault::Late, MouseManager::answerTimeoutMs - 100);
        ended = 0;
        ok = false;
        row.ask(*manager, heard);
        // The mouse's family holds the line as soon as the request is made, before any time
        // passes.
        EXPECT_EQ(line->holder(), F::Mouse);
        otherOut = false;
        other = line->ask(F::Controller, [&otherOut](DeviceLine::Turn) { otherOut = true; });
        // One millisecond before the answer is due, so both the read and the other family must
        // still be waiting.
        scheduler.advance(MouseManager::answerTimeoutMs - 101);
        EXPECT_FALSE(otherOut);
        EXPECT_EQ(ended, 0);
        scheduler.advance(1);
        EXPECT_EQ(ended, 1);
        EXPECT_TRUE(ok);
        // The waiting turn is granted in the same step in which the answer ends the mouse's
        // request, with no further delay.
        EXPECT_TRUE(otherOut);
        EXPECT_EQ(device->outputReports().size(), 1);
        line->end(other);
        backend->unplug(device.get());
        scheduler.runUntilIdle();
    }
}

// A setting write left unanswered leaves its answer owed on the mouse's
// line: should it come late, the line's hub drops it, whichever family's
// turn is out by then; the write still ends as the mouse is read back to
// hold.
TEST_F(MouseHubTest, AWritesLateAnswerIsOwedOnTheMousesLine)
{
    using Fault = EmulatedDevice::RequestFault;
    for (bool receiver : {false, true}) {
        SCOPED_TRACE(receiver ? "behind its receiver" : "wired");
        plug(receiver);
        const qint32 id = hub->connectedMouseDevice->deviceId();
        // Delays the write's answer and, on the next line, that of the read which follows it, so
        // neither has come when the write's time-out passes.
        device->failRequests(EmulatedMouse::requestOf(0x06, 0x26, true), 1, Fault::Late, 1500);
        device->failRequests(EmulatedMouse::requestOf(0x06, 0x26, false), 1, Fault::Late, 1000);
        Heard<quint8> lod;
        manager->setLODDistance(2, lod.done());
        scheduler.advance(MouseManager::answerTimeoutMs);
        // The time-out does not end a write with an error. The callback stays open until the
        // setting has been read back.
        EXPECT_EQ(lod.calls, 0);
        // The late answer is nobody's: the line knows it is owed, once.
        const QByteArray late = mhex("01 06 26 14 02");
        // Each unanswered write leaves one answer owed. The first matching report settles it and
        // is taken; an identical second one is not.
        EXPECT_TRUE(hub->takeOwedAnswer(id, late));
        EXPECT_FALSE(hub->takeOwedAnswer(id, late));
        scheduler.runUntilIdle();
        // The value reported is the one read back from the mouse, since the write's own answer was
        // already used up as owed.
        EXPECT_EQ(lod.value(), 2);
        EXPECT_EQ(device->lod, 2);
        backend->unplug(device.get());
        scheduler.runUntilIdle();
    }
}

} // namespace
