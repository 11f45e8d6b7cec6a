// A receiver's own queries take their turns on the line of the receiver
// they were asked of, beside the field writes of the controller behind it;
// a receiver gone ends what is on its line at once, and an answer it still
// owes to a query given up answers nothing after it.

#include "support/FieldWrites.h"
#include "support/HubTest.h"

#include "device/DeviceHub.h"
#include "device/GamepadDevice.h"
#include "device/GamepadHeader.h"
#include "device/GlobalTool.h"
#include "device/HidRequestTransport.h"
#include "device/ReceiverManager.h"
#include "emulator/EmulatedConfigController.h"
#include "emulator/EmulatedHubDevices.h"
#include "gamepad/ControllerWriteSession.h"
#include "gamepad/GamepadTransferLink.h"
#include "gamepad/SlotFieldWriter.h"

#include <QObject>

namespace {

// A receiver with a controller paired behind it, one HID device: the
// receiver answers its own queries (version, controller information), the
// controller behind it the configuration protocol (81 04 ...: a field
// write's piece and its save), its answers going out through the receiver.
class EmulatedPairedReceiver : public EmulatedReceiver
{
public:
    explicit EmulatedPairedReceiver(const HidDeviceInfo &info) : EmulatedReceiver(info), controller(info)
    {
        controller.setBlock(QByteArray(2768, '\0'));
        controller.setReplyThrough([this](const QByteArray &r) { reply(r); });
    }
    EmulatedConfigController controller;

protected:
    void handleOutputReport(const QByteArray &report) override
    {
        if (report.size() >= 2 && quint8(report.at(0)) == 0x81 && quint8(report.at(1)) == 0x04)
            return controller.relayOutput(report);
        EmulatedReceiver::handleOutputReport(report);
    }
};

int versionQueriesOf(const EmulatedReceiver &rx)
{
    int n = 0;
    for (const QByteArray &r : rx.outputReports())
        n += r.contains(QByteArray::fromHex("00210100")) ? 1 : 0;
    return n;
}

// The receiver's version answer naming version `hundredths` / 100.
QByteArray versionAnswer(quint8 hundredths)
{
    QByteArray r(64, '\0');
    r[0] = 0x0C;
    r[8] = char(hundredths);
    r[9] = 3;
    return r;
}

// The receiver's controller-information answer naming chip id word `chip`.
QByteArray infoAnswer(quint32 chip)
{
    QByteArray r = EmulatedGamepadController::makeReply(
        0x00, 0, 0xC0, EmulatedReceiver::gamepadInfo(0x1000, 0x2000, {chip, 2, 3}), 0x05);
    r.resize(64);
    return r;
}

class ReceiverLineTest : public HubTest
{
protected:
    // A receiver plugged and shown with a controller behind it, its answers
    // 1.5 s late.
    void SetUp() override
    {
        HubTest::SetUp();
        // The function pages' writers send through the program's hub.
        testHub.setShared();
        FieldWrites::prepare();
        auto r = std::make_unique<EmulatedPairedReceiver>(record(0x9028));
        r->setVersionByte(108, 3);
        rx = plug(std::move(r));
        scheduler.runDue();
        receiver = hub.connectedGamepadDevice;
        ASSERT_TRUE(receiver);
        rx->setLatency(1500);
        rx->clearRecorded();
    }
    void TearDown() override
    {
        FieldWrites::end();
        TestHub::clearShared();
        HubTest::TearDown();
    }

    // The version query of `of` (null: of the receiver connected now).
    void askVersion(const std::shared_ptr<GamepadDevice> &of)
    {
        const auto answered = [this](QString v, QString) { ends << QStringLiteral("version ") + v; };
        if (of)
            rm().getVersion(of, answered, failed());
        else
            rm().getVersion(answered, failed());
    }
    void askInfo()
    {
        rm().readGamepadInfo(receiver, [this] { ends << QStringLiteral("info"); }, failed());
    }
    ReceiverManager::Failed failed()
    {
        return [this](const QString &why) { ends << QStringLiteral("failed: ") + why; };
    }
    // A change of the vibration levels on the function page: the field
    // write of the controller shown (behind the receiver), through the
    // session's writer, and its save.
    void askWrite(int level)
    {
        ControllerWriteSession::of(hub)
            .writer(FieldWrites::rumbleOnly())
            .writeRumbleLevels(level, level, [this](const SlotFieldWriter::Result &r) {
                if (!r)
                    ends << QStringLiteral("write failed: ") + r.error();
                else
                    ends << (*r == SlotFieldWriter::Outcome::Saved ? QStringLiteral("write saved")
                                                                    : QStringLiteral("write stored only"));
            });
    }
    QByteArray rumbleHeld() const { return rx->controller.block().mid(116, 12); }
    std::shared_ptr<ControllerWriteLine> writeLine()
    {
        return ControllerWriteSession::of(hub).lineOf(receiver);
    }
    ReceiverManager &rm() { return hub.receiverManager(); }

    EmulatedPairedReceiver *rx = nullptr;
    std::shared_ptr<GamepadDevice> receiver;
    QStringList ends;
};

TEST_F(ReceiverLineTest, QueriesTakeTheirTurnOnTheReceiversLineBesideTheControllerWrites)
{
    struct Row {
        const char *name;
        // Whether the query is asked first (the write asked while it is
        // out) or while the write is out.
        bool queryFirst;
    };
    int level = 1;
    for (const Row &row : {Row{"query while the write is out", false}, Row{"write while the query is out", true}}) {
        SCOPED_TRACE(row.name);
        ends.clear();
        const QByteArray heldBefore = rumbleHeld();
        const int queriesBefore = versionQueriesOf(*rx);
        const int savesBefore = rx->controller.saveCount();
        if (row.queryFirst) {
            askVersion(receiver);
            askWrite(level);
            // The write waits for the query's answer: nothing of it is out.
            scheduler.advance(1000);
            EXPECT_TRUE(rx->controller.requests().isEmpty());
        } else {
            askWrite(level);
            askVersion(receiver);
            // The query waits for the write and its save: nothing of it is
            // out.
            scheduler.advance(1000);
            EXPECT_EQ(versionQueriesOf(*rx), queriesBefore);
        }
        scheduler.advance(ReceiverManager::versionTimeoutMs + 5000);
        const QStringList expected = row.queryFirst
                                         ? QStringList{QStringLiteral("version V1.08"), QStringLiteral("write saved")}
                                         : QStringList{QStringLiteral("write saved"), QStringLiteral("version V1.08")};
        EXPECT_EQ(ends, expected);
        EXPECT_EQ(versionQueriesOf(*rx), queriesBefore + 1);
        // The controller holds the change, saved.
        EXPECT_NE(rumbleHeld(), heldBefore);
        EXPECT_EQ(rx->controller.saveCount(), savesBefore + 1);
        EXPECT_FALSE(rm().isVersionQueryPending());
        EXPECT_EQ(writeLine()->holder(), nullptr);
        rx->controller.clearRequests();
        ++level;
    }
}

TEST_F(ReceiverLineTest, AQueryGoesToTheReceiverItWasAskedOfWithAnotherShown)
{
    askWrite(3);
    // Asked of this receiver (the step happens now) while its write is out.
    askVersion(nullptr);

    // The carousel turned to another receiver before the query's turn.
    HidDeviceInfo other = record(0x9028);
    other.systemHandle = QStringLiteral("emulated-beside");
    auto beside = std::make_unique<EmulatedReceiver>(other);
    beside->setVersionByte(108, 1);
    EmulatedReceiver *b = plug(std::move(beside));
    scheduler.runDue();
    hub.connectedGamepadDevice = testHub.makeGamepadDevice(b->info());
    ASSERT_NE(hub.connectedGamepadDevice, receiver);
    const int besideReports = int(b->outputReports().size());
    const int besideChanges = b->stateChangingRequests();

    scheduler.advance(ReceiverManager::versionTimeoutMs + 5000);
    EXPECT_EQ(ends, (QStringList{QStringLiteral("write saved"), QStringLiteral("version V1.08")}));
    EXPECT_EQ(b->outputReports().size(), besideReports);
    EXPECT_EQ(b->stateChangingRequests(), besideChanges);
}

// The receiver unplugged with requests on its line: the one out and every
// one waiting end at once as the device lost, each told once, and nothing
// waits for their time-outs.
TEST_F(ReceiverLineTest, TheReceiverGoneEndsEveryRequestOnItsLineAtOnce)
{
    enum class Ask { None, Version, Info, Write };
    struct Row {
        const char *name;
        Ask out;
        Ask waiting;
    };
    const Row rows[] = {
        {"a version query out, a write waiting", Ask::Version, Ask::Write},
        {"a write out, a version query waiting", Ask::Write, Ask::Version},
        {"an information query out, a version query waiting", Ask::Info, Ask::Version},
        {"a version query out alone", Ask::Version, Ask::None},
    };
    const auto ask = [this](Ask a) {
        if (a == Ask::Version)
            askVersion(receiver);
        else if (a == Ask::Info)
            askInfo();
        else if (a == Ask::Write)
            askWrite(2);
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ends.clear();
        ask(row.out);
        ask(row.waiting);
        const int told = row.waiting == Ask::None ? 1 : 2;
        scheduler.advance(500);
        ASSERT_TRUE(ends.isEmpty());
        const std::shared_ptr<ControllerWriteLine> line = writeLine();
        unplug(rx);
        // At once: no time passes.
        ASSERT_EQ(ends.size(), told) << ends.join(QStringLiteral(" | ")).toStdString();
        for (const QString &end : std::as_const(ends))
            EXPECT_TRUE(end.endsWith(HidRequestTransport::deviceLostText())) << end.toStdString();
        EXPECT_FALSE(rm().isVersionQueryPending());
        EXPECT_TRUE(line->deviceLine()->isFree());
        scheduler.advance(ReceiverManager::versionTimeoutMs + 5000);
        EXPECT_EQ(ends.size(), told) << "each told once";

        // The receiver plugged again, for the next row.
        auto again = std::make_unique<EmulatedPairedReceiver>(rx->info());
        again->setVersionByte(108, 3);
        rx = plug(std::move(again));
        scheduler.runDue();
        receiver = hub.connectedGamepadDevice;
        ASSERT_TRUE(receiver);
        rx->setLatency(1500);
    }
}

// A query given up at its time-out may still be answered: that answer is
// owed on the receiver's line and answers nothing, whichever request is
// out when it comes -- the next query of the receiver, or a write to the
// controller behind it.
TEST_F(ReceiverLineTest, AnAnswerOfAQueryGivenUpAnswersNothingAfterIt)
{
    ReceiverManager &manager = rm();
    const std::array<quint32, 3> serialBefore = manager.Device_Serial;

    {
        SCOPED_TRACE("the next version query is out");
        ends.clear();
        rx->setSilent(true);
        askVersion(receiver);
        scheduler.advance(ReceiverManager::versionTimeoutMs + 100);
        ASSERT_EQ(ends, QStringList{QStringLiteral("failed: ") + HidRequestTransport::noAnswerText()});
        // The receiver answers again; the first query's answer (an older
        // version) is on its way as the next query is asked, and comes
        // before that one's own.
        rx->setSilent(false);
        rx->setLatency(1000);
        rx->reply(versionAnswer(107));
        rx->setLatency(1500);
        askVersion(receiver);
        scheduler.advance(3000);
        EXPECT_EQ(ends.value(1), QStringLiteral("version V1.08"));
        EXPECT_EQ(ends.size(), 2);
    }
    scheduler.advance(ReceiverManager::versionTimeoutMs + 1000);
    {
        SCOPED_TRACE("a write to the controller behind the receiver is out");
        ends.clear();
        int listened = 0;
        manager.readGamepadInfoCallback = [&listened](bool) { ++listened; };
        rx->setSilent(true);
        askInfo();
        scheduler.advance(ReceiverManager::versionTimeoutMs + 100);
        ASSERT_EQ(ends, QStringList{QStringLiteral("failed: ") + HidRequestTransport::noAnswerText()});
        // The query's answer comes while the write asked next is out.
        rx->setSilent(false);
        rx->setLatency(1000);
        rx->reply(infoAnswer(0x0BADF00D));
        rx->setLatency(1500);
        askWrite(4);
        scheduler.advance(ReceiverManager::versionTimeoutMs);
        EXPECT_EQ(ends.value(1), QStringLiteral("write saved"));
        // Nothing took the late answer for the controller's information.
        EXPECT_EQ(manager.Device_Serial, serialBefore);
        EXPECT_EQ(listened, 0);
        manager.readGamepadInfoCallback = nullptr;
    }
}

// A write to the controller behind the receiver given up unanswered (and
// its read-back after the time-out unanswered too), a second write
// (another field) waiting behind it: the first's answer comes late,
// through the receiver, while the second is out. It ends nothing of
// the second, whichever route the receiver's replies take (the receiver
// manager's, the shared parser's receiver or controller reading): the second
// ends on its own answer, with its save, and the receiver beside, shown
// meanwhile, is sent nothing.
TEST_F(ReceiverLineTest, ALateAnswerOfAWriteGivenUpEndsNothingOfTheWriteAfterIt)
{
    using D = DeviceType;
    struct Row {
        const char *name;
        D kind;
        quint16 lateStatus; // the late answer: an acknowledgement (4) or a refusal (5)
    };
    const Row rows[] = {
        {"Wendle adapter, a late acknowledgement", D::S_WendleBleAdapter, 4},
        {"Wendle adapter, a late refusal", D::S_WendleBleAdapter, 5},
        {"Lunden receiver, a late refusal", D::LundenReceiver, 5},
        {"S_Gassin receiver, a late refusal", D::S_GassinReceiver, 5},
        {"S_Gassin receiver, a late acknowledgement", D::S_GassinReceiver, 4},
        {"Corvat receiver, a late refusal", D::CorvatReceiver, 5},
    };
    HidDeviceInfo other = record(0x9028);
    other.systemHandle = QStringLiteral("emulated-beside");
    EmulatedPairedReceiver *beside = plug(std::make_unique<EmulatedPairedReceiver>(other));
    scheduler.runDue();
    const std::shared_ptr<GamepadDevice> besideDevice = testHub.makeGamepadDevice(beside->info());
    ControllerFieldProfile profile = FieldWrites::rumbleOnly();
    profile.triggerRanges = {200, 0};
    constexpr quint32 rumbleAt = 116;
    int level = 1;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The receiver listed, and read, as the row's kind: its reports
        // take that kind's route.
        QList<AllDeviceModel> entries = KDeviceManager::shared().devices;
        for (AllDeviceModel &e : entries)
            if (DeviceHub::entryDeviceId(e) == receiver->deviceId())
                e.device = row.kind;
        KDeviceManager::shared().setDevices(entries);
        setKind(row.kind);
        hub.connectedGamepadDevice = receiver;
        ends.clear();
        rx->controller.clearRequests();
        const int besideReports = int(beside->outputReports().size());
        const QByteArray triggersBefore = rx->controller.block().mid(200, 8);
        rx->setSilent(true);
        SlotFieldWriter &writer = ControllerWriteSession::of(hub).writer(profile);
        const auto told = [this](const char *what) {
            return [this, what](const SlotFieldWriter::Result &r) {
                ends << QString::fromLatin1(what) + (r ? QStringLiteral(" saved") : QStringLiteral(" failed: ") + r.error());
            };
        };
        writer.writeRumbleLevels(level, level, told("rumble"));
        writer.writeTriggerRanges(0.1 * level, 0.9, 0.2, 0.8, told("triggers"));
        // The carousel turned to the receiver beside while both wait.
        hub.connectedGamepadDevice = besideDevice;
        // The rumble write is resent and, never answered, given up at about
        // 7 s, then read back in its turn, unanswered too, to about 14 s;
        // the write's answer is on its way then and comes while the trigger
        // write (sent at once) is out, before that one's own answer.
        scheduler.advance(13900);
        ASSERT_TRUE(ends.isEmpty()) << ends.join(QStringLiteral(" | ")).toStdString();
        rx->setSilent(false);
        rx->setLatency(600);
        rx->reply(EmulatedConfigController::answerReport(row.lateStatus, 0x0001, 0, rumbleAt, {}));
        rx->setLatency(1500);
        scheduler.advance(1000);
        EXPECT_EQ(ends, QStringList{QStringLiteral("rumble failed: ") + GamepadTransferLink::noAnswerText()});
        // The trigger write's own answer ends it; its save follows.
        scheduler.advance(ReceiverManager::versionTimeoutMs + 5000);
        EXPECT_EQ(ends, (QStringList{QStringLiteral("rumble failed: ") + GamepadTransferLink::noAnswerText(),
                                     QStringLiteral("triggers saved")}));
        EXPECT_NE(rx->controller.block().mid(200, 8), triggersBefore);
        EXPECT_EQ(beside->outputReports().size(), besideReports);
        EXPECT_TRUE(beside->controller.requests().isEmpty());
        ++level;
        scheduler.advance(15000);
    }
}

} // namespace
