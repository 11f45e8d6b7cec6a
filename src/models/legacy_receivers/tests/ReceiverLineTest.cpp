// A receiver's own queries take their turns on the line of the receiver
// they were asked of, beside the controller writes through it.

#include "support/HubTest.h"

#include "device/DeviceHub.h"
#include "device/GamepadDevice.h"
#include "device/GamepadHeader.h"
#include "device/HidRequestTransport.h"
#include "device/ReceiverManager.h"
#include "emulator/EmulatedHubDevices.h"
#include "gamepad/ControllerWriteSession.h"
#include "gamepad/SlotFieldWriter.h"

#include <QObject>

namespace {


// A controller write through the receiver (its own request, the product-id
// query, answered through the manager's pid callback), holding the line of
// the receiver it was asked on, as the session's writers do.
struct ReceiverLineWrite {
    ReceiverLineWrite(std::shared_ptr<ControllerWriteLine> l, QStringList *e) : line(std::move(l)), ends(e) {}
    QObject owner;
    std::shared_ptr<ControllerWriteLine> line;
    QStringList *ends = nullptr;

    void ask(ReceiverManager &rm, const std::shared_ptr<GamepadDevice> &receiver)
    {
        line->hold(&owner, [this, &rm, receiver] {
            rm.getPidCallback = [this](bool known) {
                ends->append(known ? QStringLiteral("write") : QStringLiteral("write: other answer"));
                line->letGo(&owner);
            };
            GamepadHeader h;
            h.cmd = 8;
            receiver->send(h.toBytes(), false, true);
        });
    }
};

int versionQueriesOf(const EmulatedReceiver &rx)
{
    int n = 0;
    for (const QByteArray &r : rx.outputReports())
        n += r.contains(QByteArray::fromHex("00210100")) ? 1 : 0;
    return n;
}

class ReceiverLineTest : public HubTest
{
protected:
    // A receiver plugged and shown, its answers 2 s late, and a write
    // through it on the line of the session's writers for it.
    void SetUp() override
    {
        HubTest::SetUp();
        auto r = std::make_unique<EmulatedReceiver>(record(0x9028));
        r->setVersionByte(108, 3);
        rx = plug(std::move(r));
        scheduler.runDue();
        receiver = hub.connectedGamepadDevice;
        ASSERT_TRUE(receiver);
        rx->setLatency(2000);
        write = std::make_unique<ReceiverLineWrite>(ControllerWriteSession::of(hub).lineOf(receiver), &ends);
    }
    // The version query of `of` (null: of the receiver connected now).
    void askVersion(const std::shared_ptr<GamepadDevice> &of)
    {
        const auto answered = [this](QString v, QString) { ends << QStringLiteral("version ") + v; };
        const auto failed = [this](const QString &why) { ends << QStringLiteral("failed: ") + why; };
        if (of)
            rm().getVersion(of, answered, failed);
        else
            rm().getVersion(answered, failed);
    }
    ReceiverManager &rm() { return hub.receiverManager(); }

    EmulatedReceiver *rx = nullptr;
    std::shared_ptr<GamepadDevice> receiver;
    QStringList ends;
    std::unique_ptr<ReceiverLineWrite> write;
};

TEST_F(ReceiverLineTest, QueriesTakeTheirTurnOnTheReceiversLineBesideTheControllerWrites)
{
    struct Row {
        const char *name;
        // Whether the query is asked first (the write asked while it is
        // out) or while the write is out.
        bool queryFirst;
    };
    for (const Row &row : {Row{"query while the write is out", false}, Row{"write while the query is out", true}}) {
        SCOPED_TRACE(row.name);
        ends.clear();
        const int queriesBefore = versionQueriesOf(*rx);
        if (row.queryFirst) {
            askVersion(receiver);
            write->ask(rm(), receiver);
        } else {
            write->ask(rm(), receiver);
            askVersion(receiver);
            // The query waits for the write's answer: nothing of it is out.
            scheduler.advance(1000);
            EXPECT_EQ(versionQueriesOf(*rx), queriesBefore);
        }
        scheduler.advance(ReceiverManager::versionTimeoutMs + 5000);
        const QStringList expected = row.queryFirst
                                         ? QStringList{QStringLiteral("version V1.08"), QStringLiteral("write")}
                                         : QStringList{QStringLiteral("write"), QStringLiteral("version V1.08")};
        EXPECT_EQ(ends, expected);
        EXPECT_EQ(versionQueriesOf(*rx), queriesBefore + 1);
        EXPECT_FALSE(rm().isVersionQueryPending());
        EXPECT_EQ(write->line->holder(), nullptr);
    }
}

TEST_F(ReceiverLineTest, AQueryGoesToTheReceiverItWasAskedOfWithAnotherShown)
{
    write->ask(rm(), receiver);
    // Asked of this receiver (the step happens now) while its write is out.
    askVersion(nullptr);

    // The carousel turned to another receiver before the query's turn.
    HidDeviceInfo other = record(0x9028);
    other.systemHandle = QStringLiteral("emulated-beside");
    auto beside = std::make_unique<EmulatedReceiver>(other);
    beside->setVersionByte(108, 1);
    EmulatedReceiver *b = plug(std::move(beside));
    scheduler.runDue();
    ASSERT_NE(hub.connectedGamepadDevice, receiver);
    const int besideReports = int(b->outputReports().size());
    const int besideChanges = b->stateChangingRequests();

    scheduler.advance(ReceiverManager::versionTimeoutMs + 5000);
    EXPECT_EQ(ends, (QStringList{QStringLiteral("write"), QStringLiteral("version V1.08")}));
    EXPECT_EQ(b->outputReports().size(), besideReports);
    EXPECT_EQ(b->stateChangingRequests(), besideChanges);
}

TEST_F(ReceiverLineTest, AQueryOfAReceiverGoneEndsAsTheDeviceLost)
{
    write->ask(rm(), receiver);
    askVersion(receiver);
    unplug(rx);
    // The write is the session's to end (its unplug); the query waiting
    // behind it ends as the device lost, once.
    write->line->letGo(&write->owner);
    scheduler.advance(ReceiverManager::versionTimeoutMs + 5000);
    EXPECT_EQ(ends, QStringList{QStringLiteral("failed: ") + HidRequestTransport::deviceLostText()});
    EXPECT_FALSE(rm().isVersionQueryPending());
}

} // namespace
