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

class ReceiverLineTest : public HubTest
{
protected:
    EmulatedReceiver *plugReceiver()
    {
        auto r = std::make_unique<EmulatedReceiver>(record(0x9028));
        r->setVersionByte(108, 3);
        return plug(std::move(r));
    }
};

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

TEST_F(ReceiverLineTest, QueriesTakeTheirTurnOnTheReceiversLineBesideTheControllerWrites)
{
    EmulatedReceiver *rx = plugReceiver();
    scheduler.runDue();
    const std::shared_ptr<GamepadDevice> receiver = hub.connectedGamepadDevice;
    ASSERT_TRUE(receiver);
    auto &rm = hub.receiverManager();
    rx->setLatency(2000);
    QStringList ends;
    ReceiverLineWrite write(ControllerWriteSession::of(hub).lineOf(receiver), &ends);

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
        const auto askQuery = [&] {
            rm.getVersion(receiver, [&](QString v, QString) { ends << QStringLiteral("version ") + v; },
                          [&](const QString &why) { ends << QStringLiteral("failed: ") + why; });
        };
        if (row.queryFirst) {
            askQuery();
            write.ask(rm, receiver);
        } else {
            write.ask(rm, receiver);
            askQuery();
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
        EXPECT_FALSE(rm.isVersionQueryPending());
        EXPECT_EQ(write.line->holder(), nullptr);
    }
}

TEST_F(ReceiverLineTest, AQueryGoesToTheReceiverItWasAskedOfWithAnotherShown)
{
    EmulatedReceiver *rx = plugReceiver();
    scheduler.runDue();
    const std::shared_ptr<GamepadDevice> receiver = hub.connectedGamepadDevice;
    ASSERT_TRUE(receiver);
    auto &rm = hub.receiverManager();
    QStringList ends;
    ReceiverLineWrite write(ControllerWriteSession::of(hub).lineOf(receiver), &ends);
    rx->setLatency(2000);
    write.ask(rm, receiver);
    // Asked of this receiver (the step happens now) while its write is out.
    rm.getVersion([&](QString v, QString) { ends << QStringLiteral("version ") + v; },
                  [&](const QString &why) { ends << QStringLiteral("failed: ") + why; });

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
    EmulatedReceiver *rx = plugReceiver();
    scheduler.runDue();
    const std::shared_ptr<GamepadDevice> receiver = hub.connectedGamepadDevice;
    auto &rm = hub.receiverManager();
    QStringList ends;
    ReceiverLineWrite write(ControllerWriteSession::of(hub).lineOf(receiver), &ends);
    rx->setLatency(2000);
    write.ask(rm, receiver);
    rm.getVersion(receiver, [&](QString v, QString) { ends << QStringLiteral("version ") + v; },
                  [&](const QString &why) { ends << QStringLiteral("failed: ") + why; });
    unplug(rx);
    // The write is the session's to end (its unplug); the query waiting
    // behind it ends as the device lost, once.
    write.line->letGo(&write.owner);
    scheduler.advance(ReceiverManager::versionTimeoutMs + 5000);
    EXPECT_EQ(ends, QStringList{QStringLiteral("failed: ") + HidRequestTransport::deviceLostText()});
    EXPECT_FALSE(rm.isVersionQueryPending());
}


} // namespace
