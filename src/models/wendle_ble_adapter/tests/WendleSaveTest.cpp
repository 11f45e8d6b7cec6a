// The Wendle adapter's save transfer against its emulated adapter through
// the real hub, and the local saves.

#include "WendleTestHub.h"
#include "support/TestSupport.h"

#include "models/wendle_ble_adapter/SWendleDataManager.h"
#include "models/wendle_ble_adapter/SWendleLocalFileManager.h"
#include "models/wendle_ble_adapter/emulator/EmulatedWendle.h"

#include "device/GamepadDevice.h"
#include "device/GamepadHeader.h"
#include "support/TestHub.h"
#include "device/KDeviceManager.h"
#include "device/ReceiverManager.h"
#include "emulator/DeviceEmulators.h"
#include "emulator/EmulatedDevice.h"
#include "emulator/EmulatedHidBackend.h"
#include "platform/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

// Repeatable bytes: one seed gives one image, and tests use different seeds for the save held and
// the save written, so a comparison tells which of the two the adapter ends up with.
QByteArray wendlePattern(qsizetype n, quint32 seed)
{
    QRandomGenerator gen(seed);
    QByteArray out(n, '\0');
    for (qsizetype i = 0; i < n; ++i)
        out[i] = char(gen.bounded(256));
    return out;
}

// Calls the save manager directly, without a page, and judges it from both ends: by what its
// callbacks report and by what the emulated adapter holds and was sent. A test loads a save, sets
// up faults on the adapter, starts an operation and lets virtual time run with settle(). The
// manager is taken from this fixture's own hub, so the hub need not be the shared one. Tests that
// loop over cases call TearDown() and SetUp() themselves to start each case with a fresh adapter
// and an empty request record.
class WendleSaveTest : public VirtualTimeTest
{
public:
    void SetUp() override
    {
        VirtualTimeTest::SetUp();
        backend = std::make_unique<EmulatedHidBackend>(&scheduler);
        hub = TestHub(backend.get(), &scheduler);
        backend->start();
        adapter = plugWendle(*backend, hub, scheduler);
        manager = SWendleDataManager::of(hub.get());
    }
    // The device object is released through the hub, so this comes before the hub is dropped, and
    // the hub goes before the backend it points to. The device manager is shared by all tests: its
    // current kind and its carousel entries are cleared so that the next test does not find this
    // one's adapter there.
    void TearDown() override
    {
        hub->connectedGamepadDevice.reset();
        KDeviceManager::shared().setConnectedDevice(DeviceType::None);
        KDeviceManager::shared().setDevices({});
        hub.reset();
        adapter.reset();
        backend.reset();
        VirtualTimeTest::TearDown();
    }
    // Two virtual minutes, room for a failed write with its retries and time-outs followed by the
    // whole save being written back.
    void settle()
    {
        for (int i = 0; i < 120; ++i)
            scheduler.advance(1000);
    }
    // Picks the packets of one command out of everything the adapter was sent, in sending order. A
    // packet is a report with id 0x05 whose bytes 1 to 16 are the header, so reports of 17 bytes
    // or fewer are passed over, as are those whose header does not parse. Resends are separate
    // reports and are counted too: three refusals and one success show as four requests.
    QList<GamepadHeader> requests(quint16 cmd) const
    {
        QList<GamepadHeader> out;
        for (const QByteArray &r : adapter->outputReports())
            if (r.size() > 17 && quint8(r.at(0)) == 0x05)
                if (const auto h = GamepadHeader::fromBytes(QByteArrayView(r).sliced(1, 16)); h && h->cmd == cmd)
                    out.append(*h);
        return out;
    }
    // An empty result means the callback did not run, which is different from false, a failure
    // that was reported. The callback writes into a local variable, so the operation has to end
    // within settle().
    std::optional<bool> writeSave(const QByteArray &data)
    {
        std::optional<bool> result;
        manager->writeSave(data, [&](bool ok) { result = ok; });
        settle();
        return result;
    }

    std::unique_ptr<EmulatedHidBackend> backend;
    TestHub hub;
    std::unique_ptr<EmulatedWendle> adapter;
    SWendleDataManager *manager = nullptr;
};

// At 46 bytes a packet, 712 packets carry 32752 of the 32768 bytes and the 713th carries the
// remaining 16. If the doubled reply were taken as the answer to the following request, a chunk
// would be stored twice or skipped, and the bytes or the count would differ.
TEST_F(WendleSaveTest, ReadIsByteEqualIn713RequestsDespiteADuplicatedReply)
{
    const QByteArray content = wendlePattern(32768, 1);
    adapter->setSave(content);
    adapter->injectReplyFault(100, EmulatedDevice::ReplyFault::Duplicate);
    // The outer optional tells whether the callback ran, the inner one whether the read gave data.
    std::optional<std::optional<QByteArray>> got;
    int calls = 0;
    manager->readSave([&](std::optional<QByteArray> r) { got = r; ++calls; });
    settle();
    ASSERT_EQ(calls, 1);
    ASSERT_TRUE(got && *got);
    EXPECT_EQ(**got, content);
    const auto reads = requests(5);
    ASSERT_EQ(reads.size(), 713);
    EXPECT_EQ(reads.last().len, 16);
    // The last packet starts 712 * 46 = 32752 bytes into the save, so with its length of 16 it
    // ends exactly at 32768.
    EXPECT_EQ(reads.last().offset, SWendleDataManager::saveBaseAddress + 712 * 46);
    EXPECT_EQ(reads.first().totalLen, 32768u);
}

// Writing splits the save as reading does, 712 packets of 46 bytes and one of 16, after a single
// erase. The doubled reply must not move the write on by two chunks, which would leave a gap, nor
// make it send one again.
TEST_F(WendleSaveTest, WriteIsByteEqualAfterTheEraseDespiteADuplicatedReply)
{
    const QByteArray image = wendlePattern(32768, 2);
    adapter->injectReplyFault(50, EmulatedDevice::ReplyFault::Duplicate);
    EXPECT_EQ(writeSave(image), std::optional<bool>(true));
    EXPECT_EQ(adapter->save(), image);
    const auto writes = requests(2);
    ASSERT_EQ(writes.size(), 713);
    EXPECT_EQ(writes.last().len, 16);
    EXPECT_EQ(requests(4).size(), 1);
    // The receiver manager's file-writing flag must be down again once the operation has ended.
    EXPECT_FALSE(hub->receiverManager().isWriteFile);
}

// A refused packet gets three more tries, so three refusals still end well with the fourth
// sending, while a fourth refusal fails the operation. This is checked for the erase (command 4)
// and for the data packets (command 2).
TEST_F(WendleSaveTest, RefusalsAreSentAgainThreeTimesThenTheOperationFails)
{
    struct Case {
        quint16 cmd;
        int refusals;
        bool ok;
    };
    for (const Case c : {Case{4, 3, true}, Case{4, 4, false}, Case{2, 3, true}, Case{2, 4, false}}) {
        SCOPED_TRACE(testing::Message() << "cmd " << c.cmd << ", " << c.refusals << " refusals");
        // A fresh adapter for each case, so refusals left over and requests recorded in one case
        // do not count in the next.
        TearDown();
        SetUp();
        const QByteArray before = adapter->save();
        adapter->refuseNext(c.cmd, c.refusals);
        const QByteArray image = wendlePattern(32768, 3);
        EXPECT_EQ(writeSave(image), std::optional<bool>(c.ok));
        EXPECT_EQ(adapter->save() == image, c.ok);
        // An erase refused for good has taken nothing, so the old save must still be there
        // untouched.
        if (c.cmd == 4 && !c.ok)
            EXPECT_EQ(adapter->save(), before);
        // A lower bound, because command 2 also counts the other chunks and the packets that put
        // the old save back. For the erase with three refusals it asks for at least 3 + 1 = 4
        // requests.
        EXPECT_EQ(requests(c.cmd).size() >= qsizetype(c.refusals) + (c.ok ? 1 : 0), true);
        EXPECT_FALSE(hub->receiverManager().isWriteFile);
        // The data handler has to be cleared after success and failure alike, or a late report
        // would reach an operation that has ended.
        EXPECT_FALSE(hub->receiverManager().onSWendleDataReceived);
    }
}

// What the erase took goes back when the write after it fails: a packet
// refused for good or never answered at the first, a middle or the last
// chunk, the adapter ends holding the save it had and the caller hears that
// the save was kept; an adapter that leaves mid-write cannot be given it
// back, and the caller hears so.
TEST_F(WendleSaveTest, AWriteThatFailsAfterTheEraseWritesBackTheSaveItTook)
{
    using F = EmulatedDevice::RequestFault;
    struct Case {
        const char *name;
        int chunk;
        F fault;
        bool kept;
    };
    // Chunks are counted from 1 to 713, so 357 is the middle one. The first, a middle and the last
    // chunk leave the adapter with nothing, half or nearly all of the new save written when the
    // failure comes.
    const Case cases[] = {
        {"the first chunk refused", 1, F::Refuse, true},
        {"a middle chunk refused", 357, F::Refuse, true},
        {"the last chunk refused", 713, F::Refuse, true},
        {"the first chunk unanswered", 1, F::Silent, true},
        {"a middle chunk unanswered", 357, F::Silent, true},
        {"the last chunk unanswered", 713, F::Silent, true},
        {"the adapter gone at a middle chunk", 357, F::Unplug, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // Different seeds for the save held and the one written, so the final comparison cannot be
        // met by the new data.
        const QByteArray held = wendlePattern(32768, 31);
        adapter->setSave(held);
        // The packet and the three retries after its refusals all refused,
        // or the packet and its device object's two resends all meet the
        // fault.
        if (c.fault == F::Refuse) {
            // The last argument is how many write packets pass first: for chunk 357, 356 are
            // accepted and the next four sendings are refused.
            adapter->refuseNext(2, 4, c.chunk - 1);
        } else {
            // A late answer with a delay of 0 is an ordinary answer. It uses up the packets before
            // the chosen chunk, so that the fault queued next falls on that chunk: for 713, the
            // first 712 pass.
            if (c.chunk > 1)
                adapter->failRequests(2, c.chunk - 1, F::Late, 0);
            adapter->thenFailRequests(2, 3, c.fault);
        }
        std::optional<SWendleDataManager::SaveWrite> result;
        int calls = 0;
        manager->writeSave(wendlePattern(32768, 32), [&](SWendleDataManager::SaveWrite r) {
            result = r;
            ++calls;
        });
        settle();
        // Asserted before result is read, since without a callback it would be empty.
        ASSERT_EQ(calls, 1);
        EXPECT_FALSE(result->written);
        // written and kept are separate answers: the write has failed in all of these cases, and
        // kept tells whether the old save is back on the adapter.
        EXPECT_EQ(result->kept, c.kept);
        if (c.kept) {
            EXPECT_EQ(adapter->save(), held);
            EXPECT_EQ(requests(4).size(), 2) << "erased once for the write, once to put the save back";
        }
        EXPECT_FALSE(hub->receiverManager().isWriteFile);
    }
}

// A packet answered only after the program gave it up (the adapter took
// it; its resends, onto bytes written, are refused behind that answer):
// those answers are owed on the adapter's line and end nothing of the
// request out after it. Here the erase that puts the save back is lost at
// its first sending and answered when resent, the late answers arriving in
// between: the save still goes back.
TEST_F(WendleSaveTest, AnswersOwedByAPacketGivenUpEndNothingOfTheRequestAfterIt)
{
    using F = EmulatedDevice::RequestFault;
    struct Case {
        const char *name;
        int chunk;
    };
    const Case cases[] = {
        {"the first chunk answered after its time-out", 1},
        {"a middle chunk answered after its time-out", 357},
        {"the last chunk answered after its time-out", 713},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        const QByteArray held = wendlePattern(32768, 41);
        adapter->setSave(held);
        // Lets the chunks ahead of the chosen one be answered normally, so the late answer queued
        // next belongs to that chunk.
        if (c.chunk > 1)
            adapter->failRequests(2, c.chunk - 1, F::Late, 0);
        // After the transfer's give-up (5 s), before the erase's resend.
        adapter->thenFailRequests(2, 1, F::Late, SWendleDataManager::answerTimeoutMs + 1000);
        // The first erase, which opens the write, is answered at once; the one queued after it,
        // the erase for putting the save back, gets no answer and lives by its resend.
        adapter->failRequests(4, 1, F::Late, 0);
        adapter->thenFailRequests(4, 1, F::Silent);
        std::optional<SWendleDataManager::SaveWrite> result;
        int calls = 0;
        manager->writeSave(wendlePattern(32768, 42), [&](SWendleDataManager::SaveWrite r) {
            result = r;
            ++calls;
        });
        settle();
        ASSERT_EQ(calls, 1);
        EXPECT_FALSE(result->written);
        EXPECT_TRUE(result->kept);
        // Had a late answer to the data packet been taken for the answer to the lost erase, the
        // write-back would have gone on without an erase and the old save would not be whole.
        EXPECT_EQ(adapter->save(), held);

        // The adapter answers the next operation at once, owing nothing.
        std::optional<std::optional<QByteArray>> got;
        // A full read as a check on the line: an answer still owed would be matched with one of
        // its requests and spoil the data or end the read.
        manager->readSave([&](std::optional<QByteArray> r) { got = r; });
        settle();
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(*got, std::optional<QByteArray>(held));
    }
}

// The blank check compares one CRC for each block of 4096 bytes, and 8 * 4096 = 32768 covers the
// save, so it needs eight queries instead of 713 reads. The text it returns lists the blocks that
// differ.
TEST_F(WendleSaveTest, BlankCheckQueriesEightBlocksAndNamesAChangedOne)
{
    std::optional<std::pair<bool, QString>> result;
    // An absent answer is folded into false here, so the check counts as passed only when it
    // finished and matched.
    manager->verifyBlankSave([&](std::optional<bool> ok, QString text) { result = {ok.value_or(false), text}; });
    settle();
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->first) << result->second.toStdString();
    const auto queries = requests(0xC3);
    ASSERT_EQ(queries.size(), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(queries[i].offset, SWendleDataManager::saveBaseAddress + 4096u * quint32(i));

    QByteArray changed = adapter->save();
    // Byte 5 * 4096 + 17 = 20497 lies in block 5, which runs from 20480 to 24575. Flipping a bit
    // with XOR changes the byte whatever its value was, so one bit has to be enough to name the
    // block.
    changed[5 * 4096 + 17] = char(changed[5 * 4096 + 17] ^ 0x40);
    adapter->setSave(changed);
    // Cleared so that the answer of the first check cannot stand in for the second.
    result.reset();
    manager->verifyBlankSave([&](std::optional<bool> ok, QString text) { result = {ok.value_or(false), text}; });
    settle();
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->first);
    EXPECT_TRUE(result->second.endsWith(QStringLiteral("[5]"))) << result->second.toStdString();
}

// Lists of different length fail as a whole, even when the shorter one matches the start of the
// longer. With equal lengths the differing positions are listed from zero: 9 against 2 and 8
// against 4 give [1, 3].
TEST_F(WendleSaveTest, CompareBlockCRCsTellsCountsAndMismatches)
{
    EXPECT_EQ(SWendleDataManager::compareBlockCRCs({1, 2}, {1, 2, 3}).first, false);
    EXPECT_TRUE(SWendleDataManager::compareBlockCRCs({1, 2}, {1, 2, 3}).second.startsWith(QStringLiteral("CRC数量不匹配")));
    EXPECT_EQ(SWendleDataManager::compareBlockCRCs({1, 2, 3}, {1, 2, 3}).first, true);
    EXPECT_TRUE(SWendleDataManager::compareBlockCRCs({1, 9, 3, 8}, {1, 2, 3, 4}).second.endsWith(QStringLiteral("[1, 3]")));
}

// A read that loses its adapter part of the way, by silence or by removal, must end with one
// callback and without the part already read.
TEST_F(WendleSaveTest, SilenceAndRemovalEachEndOnceAsFailures)
{
    for (int fault : {0, 1}) {
        SCOPED_TRACE(fault);
        TearDown();
        SetUp();
        int calls = 0;
        // Starts with a value, so an empty result at the end shows that the callback cleared it
        // and not merely that nothing happened.
        std::optional<QByteArray> got = QByteArray("x");
        if (fault == 0)
            adapter->injectOutputFault(10, EmulatedDevice::OutputFault::Silent);
        else
            adapter->injectOutputFault(10, EmulatedDevice::OutputFault::Unplug);
        manager->readSave([&](std::optional<QByteArray> r) { got = r; ++calls; });
        settle();
        EXPECT_EQ(calls, 1);
        EXPECT_FALSE(got.has_value());
    }
}

// An operation asked for while another runs (the blank check of a page
// opened while a write is out) waits for it: the write is not cut short
// with the save half erased, and each ends once with its own result.
TEST_F(WendleSaveTest, AnOperationAskedMeanwhileWaitsForTheOneOut)
{
    const QByteArray content = wendlePattern(32768, 12);
    QList<QString> ends;
    manager->writeSave(content, [&](SWendleDataManager::SaveWrite r) { ends << (r.written ? "written" : "failed"); });
    // The write counts as running as soon as it has been asked for, before any virtual time
    // passes, so the two requests below really meet a busy manager.
    ASSERT_TRUE(manager->isBusy());
    std::optional<QByteArray> got;
    manager->readSave([&](std::optional<QByteArray> r) {
        ends << QStringLiteral("read");
        got = r;
    });
    std::optional<bool> erased;
    manager->eraseSave([&](bool ok) {
        ends << QStringLiteral("erased");
        erased = ok;
    });
    settle();
    // Operations run in the order they were asked for. That order also decides the data: the read
    // finds the new content because it comes after the write and before the erase.
    EXPECT_EQ(ends, (QList<QString>{"written", "read", "erased"}));
    EXPECT_EQ(got, std::optional<QByteArray>(content));
    EXPECT_EQ(erased, std::optional<bool>(true));
    EXPECT_FALSE(manager->isBusy());
}

// The adapter's own version query and a save take turns on the adapter's
// line, whichever is asked first: the one asked second sends nothing until
// the first has ended. The first's answer is lost once, so it lives by its
// device object's resend, which a request of the other sent meanwhile would
// have cancelled (the query then given up unanswered, or the save's read
// left waiting until it failed).
TEST_F(WendleSaveTest, TheAdaptersQueryAndASaveTakeTurnsOnItsLine)
{
    // Counts the adapter's version queries by the first five bytes of the report; they do not have
    // the save packets' header, so requests() cannot find them.
    const auto versionQueries = [this] {
        int n = 0;
        for (const QByteArray &r : adapter->outputReports())
            n += r.startsWith(QByteArray::fromHex("8105002101")) ? 1 : 0;
        return n;
    };
    struct Row {
        const char *name;
        bool queryFirst;
    };
    for (const Row &row : {Row{"the save asked while the query is out", true},
                           Row{"the query asked while the save is out", false}}) {
        SCOPED_TRACE(row.name);
        TearDown();
        SetUp();
        // Holds the device object itself, so the query and the save are asked of the same adapter
        // by name and share its line.
        const std::shared_ptr<GamepadDevice> adapterObject = hub->connectedGamepadDevice;
        ASSERT_TRUE(adapterObject);
        const QByteArray content = wendlePattern(32768, 41);
        adapter->setSave(content);
        QStringList ends;
        std::optional<QByteArray> got;
        const auto askQuery = [&] {
            hub->receiverManager().getVersion(
                adapterObject, [&](QString v, QString) { ends << QStringLiteral("version ") + v; },
                [&](const QString &why) { ends << QStringLiteral("query failed: ") + why; });
        };
        const auto askSave = [&] {
            // This form is given the adapter to use, where the form without a device has to find
            // one for itself.
            manager->readSave(adapterObject, [&](std::optional<QByteArray> r) {
                ends << (r ? QStringLiteral("read") : QStringLiteral("read failed"));
                got = r;
            });
        };
        // The answer to the first request sent is lost.
        adapter->dropReplies(1);
        if (row.queryFirst) {
            askQuery();
            askSave();
            // One second is short of the resend after the lost answer, so the first operation is
            // still waiting and the second must not have sent anything.
            scheduler.advance(1000);
            EXPECT_TRUE(requests(5).isEmpty()) << "the save waits for the query";
        } else {
            askSave();
            askQuery();
            scheduler.advance(1000);
            EXPECT_EQ(versionQueries(), 0) << "the query waits for the save";
            // Just the first read packet is out: it has not been resent yet, and no further chunk
            // is asked for until it is answered.
            EXPECT_EQ(requests(5).size(), 1);
        }
        // Runs past the version query's own time-out, so a query cancelled by the save would show
        // here as a failure in ends.
        scheduler.advance(ReceiverManager::versionTimeoutMs + 5000);
        settle();
        const QStringList expected = row.queryFirst
                                         ? QStringList{QStringLiteral("version V1.08"), QStringLiteral("read")}
                                         : QStringList{QStringLiteral("read"), QStringLiteral("version V1.08")};
        EXPECT_EQ(ends, expected);
        EXPECT_EQ(got, std::optional<QByteArray>(content));
        // Both sides must have let go: the manager idle, no query pending and the adapter's line
        // free, or the next operation would wait on a line nobody uses.
        EXPECT_FALSE(manager->isBusy());
        EXPECT_FALSE(hub->receiverManager().isVersionQueryPending());
        EXPECT_TRUE(hub->line(adapterObject->deviceId())->isFree());
    }
}

// The adapter unplugged while a save waits behind its query: both end at
// once, each told once, nothing waiting for a time-out; a save asked of the
// adapter gone ends at once too.
TEST_F(WendleSaveTest, TheAdapterGoneEndsTheSaveWaitingOnItsLine)
{
    const std::shared_ptr<GamepadDevice> adapterObject = hub->connectedGamepadDevice;
    ASSERT_TRUE(adapterObject);
    // Answers take 1.5 s, so at 500 ms the query is still out and the write is waiting behind it
    // when the adapter is unplugged.
    adapter->setLatency(1500);
    QStringList ends;
    hub->receiverManager().getVersion(
        adapterObject, [&](QString v, QString) { ends << QStringLiteral("version ") + v; },
        [&](const QString &) { ends << QStringLiteral("query failed"); });
    manager->writeSave(wendlePattern(32768, 42), [&](SWendleDataManager::SaveWrite r) {
        ends << (r.written ? QStringLiteral("written") : QStringLiteral("write failed"));
    });
    scheduler.advance(500);
    ASSERT_TRUE(ends.isEmpty());
    backend->unplug(adapter.get());
    // No time passes: the removal is heard.
    scheduler.runDue();
    // The query held the line and ends first, then the write that waited for it.
    EXPECT_EQ(ends, (QStringList{QStringLiteral("query failed"), QStringLiteral("write failed")}));
    EXPECT_FALSE(manager->isBusy());
    EXPECT_TRUE(requests(5).isEmpty()) << "nothing of the save went out";
    std::optional<bool> erased;
    manager->eraseSave(adapterObject, [&](bool ok) { erased = ok; });
    // Checked before any time runs: for an adapter already gone the callback comes within the call
    // itself.
    EXPECT_EQ(erased, std::optional<bool>(false));
    settle();
    // Later time-outs of the two ended operations must not report them a second time.
    EXPECT_EQ(ends.size(), 2) << "each told once";
}

TEST_F(WendleSaveTest, AReadAnswerForAnotherAddressIsNeverTaken)
{
    const QByteArray content = wendlePattern(32768, 4);
    adapter->setSave(content);
    // The fifth answer names the address of the one before it.
    adapter->injectReplyFault(5, EmulatedDevice::ReplyFault::Mutate, 0, [](const QByteArray &r) {
        QByteArray out = r;
        // The reply carries its address in bytes 14 to 17, lowest byte first. The quint8 casts
        // keep bytes of 0x80 and above from being widened as negative numbers and filling the
        // upper bits.
        const quint32 offset = quint32(quint8(out[14])) | quint32(quint8(out[15])) << 8 | quint32(quint8(out[16])) << 16
                               | quint32(quint8(out[17])) << 24;
        // One packet back, 46 bytes: an answer for offset 184 of the save then claims offset 138.
        // The data is left as it is, so only the address tells that it is not the answer expected.
        const quint32 earlier = offset - 46;
        for (int i = 0; i < 4; ++i)
            out[14 + i] = char(earlier >> (8 * i));
        return out;
    });
    // The adapter's answer ended the device object's resends; the read
    // waits for the right answer and, when none comes, ends without data
    // rather than with bytes from the wrong place.
    int calls = 0;
    // Filled beforehand, so the empty value at the end must have been delivered by the callback.
    std::optional<QByteArray> got = QByteArray("x");
    manager->readSave([&](std::optional<QByteArray> r) { got = r; ++calls; });
    settle();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(got.has_value());
}

// Another controller plugged beside the adapter and its card brought on
// show: the hub's controller and the current kind are the other's then.
// An operation keeps going to the adapter it began on, a new one finds the
// adapter by its carousel entry, and with no adapter left the adapter's
// save commands are never sent to the controller on show.
TEST_F(WendleSaveTest, SaveRequestsGoToTheAdapterWhateverControllerIsOnShow)
{
    auto made = DeviceEmulators::make(QStringLiteral("orlet"));
    ASSERT_TRUE(made);
    EmulatedDevice *other = made.get();
    auto list = backend->matchingList();
    // The other controller's ids are added to the backend's matching list before it is plugged in;
    // the entries already there are kept so the adapter still matches.
    list.append({other->info().vendorId, other->info().productId});
    backend->setMatchingList(list);
    backend->plug(other);
    scheduler.runUntilIdle(10000);
    // The carousel is rebuilt with exactly two entries, the adapter's and the other controller's,
    // so that finding the adapter by its entry has one right answer.
    KDeviceManager::shared().setDevices({});
    const std::shared_ptr<GamepadDevice> adapterObject = hub->connectedGamepadDevice;
    hub.appendEntry(hub.makeEntry(DeviceType::S_WendleBleAdapter, adapterObject));
    hub.appendEntry(hub.makeEntry(DeviceType::S_Orlet, hub.makeGamepadDevice(other->info())));
    // Turns both things that say which controller is on show, the current kind and the hub's
    // device. Turning just one would leave the adapter reachable through the other and prove less.
    const auto showOther = [&] {
        KDeviceManager::shared().setConnectedDevice(DeviceType::S_Orlet);
        hub->connectedGamepadDevice = hub.makeGamepadDevice(other->info());
    };
    // Counts the four save commands, write, erase, read and block check, in what a given device
    // was sent. Other traffic to it is allowed.
    const auto saveRequestsTo = [](const EmulatedDevice &d) {
        int n = 0;
        for (const QByteArray &r : d.outputReports())
            if (r.size() > 17 && quint8(r.at(0)) == 0x05)
                if (const auto h = GamepadHeader::fromBytes(QByteArrayView(r).sliced(1, 16));
                    h && (h->cmd == 2 || h->cmd == 4 || h->cmd == 5 || h->cmd == 0xC3))
                    ++n;
        return n;
    };
    // Forgets what the other controller was sent while it was being connected, so the counts below
    // cover the save operations alone.
    other->clearRecorded();

    // Turned to the other card while the write is out.
    const QByteArray content = wendlePattern(32768, 21);
    std::optional<bool> written;
    // The first data packet is answered after 600 ms, which holds the write open at its first
    // chunk while the card is turned at 100 ms.
    adapter->failRequests(2, 1, EmulatedDevice::RequestFault::Late, 600);
    manager->writeSave(content, [&](bool ok) { written = ok; });
    scheduler.advance(100);
    ASSERT_FALSE(written.has_value()) << "the write ended before the carousel turned";
    // Exactly one data packet out means that the other 712 are sent after the turn and have to
    // pick the right device.
    ASSERT_EQ(requests(2).size(), 1);
    showOther();
    settle();
    EXPECT_EQ(written, std::optional<bool>(true));
    EXPECT_EQ(adapter->save(), content);

    // Begun with the other card on show.
    std::optional<QByteArray> got;
    // No device is named here and the hub shows the other controller, so the adapter has to be
    // found through its carousel entry.
    manager->readSave([&](std::optional<QByteArray> r) { got = r; });
    settle();
    EXPECT_EQ(got, std::optional<QByteArray>(content));
    EXPECT_EQ(saveRequestsTo(*other), 0);

    // No adapter on the carousel: nothing goes to the other controller.
    KDeviceManager::shared().setDevices({});
    hub.appendEntry(hub.makeEntry(DeviceType::S_Orlet, hub->connectedGamepadDevice));
    std::optional<bool> erased;
    manager->eraseSave([&](bool ok) { erased = ok; });
    settle();
    // The erase must fail rather than fall back on the controller on show; the adapter is still
    // plugged in, yet its save stays as it was.
    EXPECT_EQ(erased, std::optional<bool>(false));
    EXPECT_EQ(saveRequestsTo(*other), 0);
    EXPECT_EQ(adapter->save(), content);
}

// --- Local saves ------------------------------------------------------------------------------

class LocalSavesTest : public ::testing::Test
{
public:
    void SetUp() override { files.clear(); }
    SWendleLocalFileManager &store() { return SWendleLocalFileManager::shared(); }
    QString path(const QString &name) { return QDir(store().directory()).filePath(name); }
    // Puts bytes on disk without going through the store, for files the store would not write
    // itself. WriteOnly replaces a file of the same name. A failed ASSERT ends this helper, not
    // the calling test.
    void writeRaw(const QString &name, const QByteArray &bytes)
    {
        QDir().mkpath(store().directory());
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Dates are given as seconds from the start of 2001 in UTC, the reference the files count
    // from: 86400 is 2 January 2001. Both dates of the profile get the same value.
    ProfileModel profile(const QString &name, qint64 createdSecs, QByteArray data = wendlePattern(32768, 9))
    {
        const QDateTime t = QDateTime(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc()).addSecs(createdSecs);
        return ProfileModel{data, name, t, t};
    }
    QStringList files;
};

TEST_F(LocalSavesTest, APrettyJsonFileWithBase64DataAndReferenceDates)
{
    ASSERT_TRUE(store().saveProfile(profile(QStringLiteral("A"), 86400), QStringLiteral("A")));
    QFile f(path(QStringLiteral("A")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.contains('\n'));
    const QJsonObject o = QJsonDocument::fromJson(bytes).object();
    // Base64 turns every 3 bytes into 4 characters and pads the rest: 32768 bytes make 10923
    // groups, so 43692 characters.
    EXPECT_EQ(o.value(QStringLiteral("data")).toString().size(), 43692);
    EXPECT_EQ(o.value(QStringLiteral("createdAt")).toDouble(), 86400.0);
    EXPECT_EQ(o.value(QStringLiteral("text")).toString(), QStringLiteral("A"));
}

// The first save takes A, the second A_1 and the third A_2. Only the file name gets the suffix;
// the text inside stays the name that was asked for, so the two may differ.
TEST_F(LocalSavesTest, TakenNamesGetTheNextSuffixAndKeepTheirText)
{
    ASSERT_TRUE(store().saveProfile(profile(QStringLiteral("A"), 1), QStringLiteral("A")));
    ASSERT_TRUE(store().saveProfile(profile(QStringLiteral("A"), 2), QStringLiteral("A")));
    const auto third = store().saveProfile(profile(QStringLiteral("A"), 3), QStringLiteral("A"));
    ASSERT_TRUE(third);
    EXPECT_EQ(*third, QStringLiteral("A_2"));
    QFile f(path(QStringLiteral("A_2")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(ProfileModel::fromJson(f.readAll())->text, QStringLiteral("A"));
}

// Four reasons decide the list: notes.txt holds a valid profile but has an extension, B is not
// JSON, huge is one byte over the limit, and the two that remain are ordered by creation date, 100
// before 500, although they were saved the other way round.
TEST_F(LocalSavesTest, ListingSkipsExtensionsUndecodableAndOversizedFilesOldestFirst)
{
    ASSERT_TRUE(store().saveProfile(profile(QStringLiteral("new"), 500), QStringLiteral("new")));
    ASSERT_TRUE(store().saveProfile(profile(QStringLiteral("D"), 100), QStringLiteral("C")));
    writeRaw(QStringLiteral("notes.txt"), profile(QStringLiteral("x"), 1).toJson());
    writeRaw(QStringLiteral("B"), "{not json");
    writeRaw(QStringLiteral("huge"), QByteArray(SWendleLocalFileManager::maxProfileBytes + 1, ' '));
    const auto list = store().loadProfiles();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 2);
    EXPECT_EQ((*list)[0].first, QStringLiteral("C"));
    // The profile came in with the text D but was saved as C, and it is listed with the name it
    // was saved under.
    EXPECT_EQ((*list)[0].second.text, QStringLiteral("C"));
    EXPECT_EQ((*list)[1].first, QStringLiteral("new"));
}

TEST_F(LocalSavesTest, RenameCopyAndDeleteRefuseWhatTheyMust)
{
    using K = ProfileManagerError::Kind;
    ASSERT_TRUE(store().saveProfile(profile(QStringLiteral("A"), 10), QStringLiteral("A")));
    ASSERT_TRUE(store().saveProfile(profile(QStringLiteral("B"), 20), QStringLiteral("B")));
    // Renaming onto a taken name is refused, unlike saving and copying, which move on to a free
    // suffix.
    EXPECT_EQ(store().renameProfile(QStringLiteral("A"), QStringLiteral("B")).error().kind, K::profileAlreadyExists);
    EXPECT_EQ(store().renameProfile(QStringLiteral("Z"), QStringLiteral("Y")).error().kind, K::profileNotFound);
    ASSERT_TRUE(store().renameProfile(QStringLiteral("A"), QStringLiteral("R")));
    EXPECT_FALSE(store().profileExists(QStringLiteral("A")));
    // A copy may be given its own source's name; it becomes R_1, and the comparison below shows
    // that the bytes are carried over unchanged.
    const auto copy = store().copyProfile(QStringLiteral("R"), QStringLiteral("R"));
    ASSERT_TRUE(copy);
    EXPECT_EQ(*copy, QStringLiteral("R_1"));
    QFile a(path(QStringLiteral("R"))), b(path(QStringLiteral("R_1")));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), b.readAll());
    ASSERT_TRUE(store().deleteProfile(QStringLiteral("R_1")));
    EXPECT_EQ(store().deleteProfile(QStringLiteral("R_1")).error().kind, K::profileNotFound);
    // Separators, two dots in a row anywhere in the name, the characters Windows forbids, the
    // percent sign, a NUL and the empty name. Such names could leave the saves directory or fail
    // on some file systems.
    for (const QString &bad : {QString(), QStringLiteral("a/b"), QStringLiteral("a\\b"), QStringLiteral(".."),
                              QStringLiteral("x..y"), QStringLiteral("a?"), QStringLiteral("%"), QStringLiteral("a*"),
                              QStringLiteral("|"), QStringLiteral("\""), QStringLiteral("<"), QStringLiteral(">"),
                              QStringLiteral("a:b"), QString(QChar(0))}) {
        SCOPED_TRACE(bad.toStdString());
        EXPECT_EQ(store().saveProfile(profile(bad, 1), bad).error().kind, K::invalidName);
        EXPECT_EQ(store().deleteProfile(bad).error().kind, K::invalidName);
        // B exists, so the error can only come from the new name and not from a missing source.
        EXPECT_EQ(store().renameProfile(QStringLiteral("B"), bad).error().kind, K::invalidName);
        EXPECT_EQ(store().copyProfile(QStringLiteral("B"), bad).error().kind, K::invalidName);
        EXPECT_FALSE(store().profileExists(bad));
    }
}

TEST_F(LocalSavesTest, AFileLargerThanASaveIsNeitherCopiedNorRead)
{
    // A 1 GiB file that takes no disk space (sparse).
    QDir().mkpath(store().directory());
    {
        QFile f(path(QStringLiteral("big")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(qint64(1) << 30));
    }
    const auto copy = store().copyProfile(QStringLiteral("big"), QStringLiteral("copy"));
    // The size has to stop the copy before a target is made, so no partial file named copy may be
    // left behind.
    ASSERT_FALSE(copy);
    EXPECT_EQ(copy.error().kind, ProfileManagerError::Kind::unableToSave);
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("copy"))));
    QStringList unreadable;
    // Listing succeeds despite the oversized file; its name goes into the list of unreadable ones
    // instead.
    ASSERT_TRUE(store().loadProfiles(&unreadable));
    EXPECT_EQ(unreadable, QStringList{QStringLiteral("big")});
    EXPECT_EQ(QFileInfo(path(QStringLiteral("big"))).size(), qint64(1) << 30) << "left as it was";
}

TEST_F(LocalSavesTest, DatesThatCannotBeRepresentedMakeTheFileUnreadableNotAnotherDate)
{
    // Builds a profile file with chosen dates. The empty data string decodes to an empty save, so
    // the dates alone decide whether the file reads.
    const auto file = [](const QJsonValue &created, const QJsonValue &updated) {
        return QJsonDocument(QJsonObject{{"data", ""}, {"text", "T"}, {"createdAt", created}, {"updatedAt", updated}})
            .toJson();
    };
    struct Case {
        const char *name;
        QByteArray json;
        bool reads;
    };
    // Values are seconds from 2001, at about 3.16e7 a year. 2.5e11 is some 7900 years and stays
    // before 10000, 2.6e11 is some 8200 years and passes it, and -6.4e10 goes back about 2030
    // years, before year 1. The far past case puts its bad value in updatedAt, so either date can
    // make a file unreadable.
    const QList<Case> cases = {
        {"far future", file(1e300, 0.0), false},
        {"far past", file(0.0, -1e20), false},
        {"after year 9999", file(2.6e11, 0.0), false},
        {"before year 1", file(-6.4e10, 0.0), false},
        {"year 9999", file(2.5e11, 0.0), true},
        {"a fraction of a second", file(86400.25, 86400.25), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto profile = ProfileModel::fromJson(c.json);
        ASSERT_EQ(profile.has_value(), c.reads);
        if (!c.reads) {
            // Listed as unreadable, never renamed (rewritten) into another date.
            writeRaw(QStringLiteral("D"), c.json);
            QStringList unreadable;
            ASSERT_TRUE(store().loadProfiles(&unreadable));
            EXPECT_EQ(unreadable, QStringList{QStringLiteral("D")});
            // Renaming needs a profile that can be read; had it gone ahead with a clamped or
            // default date, the rewritten file would have lost the original value.
            EXPECT_FALSE(store().renameProfile(QStringLiteral("D"), QStringLiteral("E")));
            QFile f(path(QStringLiteral("D")));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), c.json);
            EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("E"))));
            // There is no profile to write back in this case, so the round trip below is skipped.
            continue;
        }
        // Written back as the same date.
        const auto again = ProfileModel::fromJson(profile->toJson());
        ASSERT_TRUE(again);
        EXPECT_EQ(again->createdAt, profile->createdAt);
        // Compared as the numbers in the files, since a date object could hide a lost fraction:
        // 86400.25 has to come back as 86400.25.
        EXPECT_EQ(QJsonDocument::fromJson(profile->toJson()).object().value("createdAt").toDouble(),
                  QJsonDocument::fromJson(c.json).object().value("createdAt").toDouble());
    }
}

// Empty data is a valid save, distinct from one that fails to decode, so the file is listed and
// gives back no bytes. The blank template in contrast has the full 32768 bytes of an adapter save.
TEST_F(LocalSavesTest, AnEmptySaveRoundTripsAndTheBlankTemplateIsAFullSave)
{
    ASSERT_TRUE(store().saveProfile(profile(QStringLiteral("E"), 1, {}), QStringLiteral("E")));
    const auto list = store().loadProfiles();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 1);
    EXPECT_TRUE(list->first().second.data.isEmpty());
    const auto blank = store().loadBlankTemplate();
    ASSERT_TRUE(blank);
    EXPECT_EQ(blank->size(), 32768);
}

} // namespace
