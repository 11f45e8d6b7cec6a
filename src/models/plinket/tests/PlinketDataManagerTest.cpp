#include "PlinketHubFixture.h"

#include "support/TestHub.h"
#include "models/plinket/PlinketConfigManager.h"
#include "models/plinket/PlinketDataManager.h"
#include "models/plinket/PlinketTransferLink.h"

#include "device/ByteWriter.h"
#include "device/GlobalTool.h"
#include "gamepad/GamepadConfigManager.h"
#include "gamepad/GamepadTransferLink.h"

#include <gtest/gtest.h>
#include <QSignalSpy>

namespace {

// A reply: the two leading bytes, the header words and the payload.
QByteArray reply(quint16 w1, quint16 w2, quint16 len, const QByteArray &payload, qsizetype size = 64)
{
    ByteWriter w(18);
    w.u8(0x02);
    w.u8(0x00);
    w.u16(w1);
    w.u16(w2);
    w.u16(len);
    w.u16(0);
    w.u32(0);
    w.u32(0);
    QByteArray r = w.result() + payload;
    r.resize(size, '\0');
    return r;
}

// Which slot heard a report, and with what.
struct Heard {
    QString slot;
    QByteArray payload;
};

TEST(PlinketReplyParser, EachReportReachesTheSlotOfWhatItAnswers)
{
    const QByteArray five = QByteArray::fromHex("0102030405");
    struct Case {
        const char *what;
        QByteArray report;
        QString slot; // empty: no slot hears it
        QByteArray payload;
    };
    QByteArray version = reply(4, 2, 5, five);
    version[0] = 0x02;
    version[1] = 0x22;
    const Case cases[] = {
        {"read answer hands exactly L bytes", reply(4, 2, 5, five), "read", five},
        {"read answer of 17 bytes calls nothing", reply(4, 2, 0, {}, 17), "", {}},
        {"under 16 bytes is dropped", reply(4, 1, 0, {}, 15), "", {}},
        {"length past the report is refused", reply(4, 2, 60, five), "", {}},
        {"02 22 is the version report, bytes 2-9", version, "version", version.mid(2, 8)},
        {"write acknowledgement", reply(4, 1, 0, {}), "write", {}},
        {"key state", reply(4, 3, 5, five), "keys", five},
        {"save acknowledgement", reply(4, 6, 0, {}), "save", {}},
        {"version answer", reply(4, 0x100, 5, five), "version", five},
        {"macro read", reply(4, 0x102, 5, five), "macroRead", five},
        {"macro write", reply(4, 0x103, 0, {}), "macroWrite", {}},
        {"macro erase", reply(4, 0x104, 0, {}), "erase", {}},
        {"unknown command", reply(4, 0x77, 0, {}), "", {}},
        {"error status", reply(5, 2, 0, {}), "error", {}},
        {"cmd word 0 is a bootloader reply", reply(0, 4, 0, {}), "boot", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        VirtualScheduler scheduler;
        EmulatedHidBackend backend(&scheduler);
        TestHub hub(&backend, &scheduler);
        PlinketDataManager *dm = PlinketDataManager::of(hub.get());
        ASSERT_EQ(dm, PlinketDataManager::of(hub.get()));
        QList<Heard> heard;
        const auto with = [&heard](QString s) { return [&heard, s](const QByteArray &p) { heard.append({s, p}); }; };
        const auto bare = [&heard](QString s) { return [&heard, s] { heard.append({s, {}}); }; };
        dm->handlerReadData = with("read");
        dm->handlerGetVersion = with("version");
        dm->handlerWriteData = bare("write");
        dm->handlerPlinketKeyAndJoy = with("keys");
        dm->handlerCustomSaveDataCmd = bare("save");
        dm->handlerGamepadPlinketReadMacroComplete = with("macroRead");
        dm->handlerGamepadPlinketWriteMacroComplete = bare("macroWrite");
        dm->handlerGamepadERASEComplete = bare("erase");
        dm->handlerErrorAnswer = [&heard](quint16) { heard.append(Heard{"error", {}}); };
        dm->handlerBootReply = [&heard](quint16, const PlinketDataManager::Reply &) { heard.append(Heard{"boot", {}}); };
        // The hub hands the family's reports to its manager.
        ASSERT_TRUE(hub->deliverToDataManager(DataManagerFamily::Plinket, c.report));
        if (c.slot.isEmpty()) {
            EXPECT_TRUE(heard.isEmpty());
            continue;
        }
        ASSERT_EQ(heard.size(), 1);
        EXPECT_EQ(heard.first().slot, c.slot);
        EXPECT_EQ(heard.first().payload, c.payload);
        // While replies are not taken, nothing is heard.
        heard.clear();
        dm->canRequest = false;
        dm->handleInputReport(c.report);
        EXPECT_TRUE(heard.isEmpty());
    }
}

// Operations take the manager in call order, one at a time; one that lets
// go while still in line never starts, and an owner destroyed, in line or
// holding, lets go.
TEST(PlinketDataManagerLine, OperationsRunOneAtATimeInCallOrder)
{
    VirtualScheduler scheduler;
    EmulatedHidBackend backend(&scheduler);
    TestHub hub(&backend, &scheduler);
    PlinketDataManager *dm = PlinketDataManager::of(hub.get());
    QStringList started;
    auto a = std::make_unique<QObject>();
    auto b = std::make_unique<QObject>();
    auto c = std::make_unique<QObject>();
    auto d = std::make_unique<QObject>();
    auto e = std::make_unique<QObject>();
    const auto start = [&started](const char *name) { return [&started, name] { started << name; }; };
    dm->hold(a.get(), start("a"));
    dm->hold(b.get(), start("b"));
    dm->hold(c.get(), start("c"));
    dm->hold(d.get(), start("d"));
    dm->hold(e.get(), start("e"));
    EXPECT_EQ(started, QStringList{"a"});
    EXPECT_EQ(dm->holder(), a.get());
    dm->letGo(b.get()); // b leaves the line
    c.reset();          // c is destroyed in line
    dm->letGo(e.get());
    dm->letGo(a.get());
    EXPECT_EQ(started, (QStringList{"a", "d"}));
    EXPECT_EQ(dm->holder(), d.get());
    dm->letGo(a.get()); // a holds nothing any more: nothing changes
    EXPECT_EQ(dm->holder(), d.get());
    dm->hold(a.get(), start("a again"));
    d.reset(); // the holder is destroyed
    EXPECT_EQ(started, (QStringList{"a", "d", "a again"}));
    dm->letGo(a.get());
    EXPECT_EQ(dm->holder(), nullptr);
}

using PlinketConfigReadTest = PlinketHubTest;

TEST_F(PlinketConfigReadTest, ReadsTheBlockIn53RequestsAndParsesItsSlots)
{
    PlinketConfigManager reader(hub);
    reader.transfer().link()->address(hub->connectedGamepadDevice);
    QList<std::pair<QByteArray, int>> heard;
    reader.readConfig([&heard](const QByteArray &block, int status) { heard.append({block, status}); });
    settle();
    ASSERT_EQ(heard.size(), 1);
    EXPECT_EQ(heard.first().second, PlinketConfigManager::Read);
    EXPECT_EQ(heard.first().first, plinket->block());

    const auto requests = plinket->requests();
    ASSERT_EQ(requests.size(), 53);
    for (qsizetype i = 0; i < requests.size(); ++i) {
        const auto &r = requests.at(i);
        SCOPED_TRACE(i);
        EXPECT_EQ(r.cmd, 2);
        EXPECT_EQ(r.cmdParams, quint16(GamepadMode::xinputMode));
        EXPECT_EQ(r.len, i < 52 ? 45 : 8);
        EXPECT_EQ(r.offset, quint32(i * 45));
        EXPECT_EQ(r.totalLen, 2348u);
        EXPECT_TRUE(r.crcOk); // the CRC covers the 16 header bytes
    }
    const auto parsed = PlinketConfigManager::parseConfig(heard.first().first);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->fileName[1].text(), "Fight");
    EXPECT_FALSE(PlinketConfigManager::parseConfig(heard.first().first.left(2300)));

    // The next read starts at offset 0 again.
    plinket->clearRequests();
    reader.readConfig([&heard](const QByteArray &block, int status) { heard.append({block, status}); });
    settle();
    ASSERT_EQ(heard.size(), 2);
    EXPECT_EQ(plinket->requests().first().offset, 0u);
}

// Every way a read can go wrong ends it once, with status 1, and leaves no
// handler behind: a later reply reaches nobody.
TEST_F(PlinketConfigReadTest, AFailedReadEndsOnceWithStatusOne)
{
    struct Case {
        const char *what;
        std::function<void(EmulatedPlinket &, EmulatedHidBackend &)> fault;
    };
    const Case cases[] = {
        {"silent", [](EmulatedPlinket &p, EmulatedHidBackend &) { p.setAnswerLimit(3); }},
        {"short answer", [](EmulatedPlinket &p, EmulatedHidBackend &) { p.setShortAnswer(4, 10); }},
        {"long answer", [](EmulatedPlinket &p, EmulatedHidBackend &) { p.setAnswerLength(4, 46); }},
        {"error answer", [](EmulatedPlinket &p, EmulatedHidBackend &) { p.setErrorAnswer(2); }},
        {"removed mid-read", [](EmulatedPlinket &p, EmulatedHidBackend &) { p.unplugAfterWrites(5); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        c.fault(*plinket, *backend);
        PlinketConfigManager reader(hub);
        reader.transfer().link()->address(hub->connectedGamepadDevice);
        QList<int> statuses;
        reader.readConfig([&statuses](const QByteArray &block, int status) {
            EXPECT_TRUE(block.isEmpty());
            statuses.append(status);
        });
        settle();
        ASSERT_EQ(statuses, QList<int>{PlinketConfigManager::Failed});
        EXPECT_FALSE(reader.isReading());
        EXPECT_FALSE(manager->handlerReadData);
        EXPECT_FALSE(manager->handlerErrorAnswer);
    }
}

TEST_F(PlinketConfigReadTest, AnAnswerAtAnotherOffsetIsNotTakenForTheOneAskedFor)
{
    PlinketConfigManager reader(hub);
    reader.transfer().link()->address(hub->connectedGamepadDevice);
    std::optional<ChunkedTransfer::ReadResult> result;
    reader.readConfig([&result](const ChunkedTransfer::ReadResult &r) { result = r; });
    // Before the device answers, a stray read answer for offset 90 arrives.
    const QByteArray stray = EmulatedConfigController::answerReport(4, 2, 2348, 90, QByteArray(45, '\x5A'));
    hub->deliverToDataManager(DataManagerFamily::Plinket, stray);
    settle();
    ASSERT_TRUE(result);
    ASSERT_TRUE(*result);
    EXPECT_EQ(**result, plinket->block());
}

// An error answer naming another command (the late refusal of another
// page's macro read) is not the read's refusal: the read goes on.
TEST_F(PlinketConfigReadTest, AnErrorAnswerToAnotherCommandIsNotTakenForTheRead)
{
    PlinketConfigManager reader(hub);
    reader.transfer().link()->address(hub->connectedGamepadDevice);
    QList<ChunkedTransfer::ReadResult> ends;
    reader.readConfig([&ends](const ChunkedTransfer::ReadResult &r) { ends.append(r); });
    hub->deliverToDataManager(DataManagerFamily::Plinket, reply(PlinketDataManager::errorStatus, 0x102, 0, {}));
    settle();
    ASSERT_EQ(ends.size(), 1);
    ASSERT_TRUE(ends.first());
    EXPECT_EQ(*ends.first(), plinket->block());
}

// A write whose second piece is answered only after the write gave it up
// (the controller answers in order: that answer, then its resends', come
// while the next write's first piece is out): they are owed, and neither
// fail nor end the next write, which the controller takes whole.
TEST_F(PlinketConfigReadTest, AnswersOwedByAWriteGivenUpEndNothingOfTheWriteAfterIt)
{
    using F = EmulatedDevice::RequestFault;
    struct Case {
        const char *name;
        F fault;
    };
    const Case cases[] = {
        {"the piece refused after its time-out", F::Refuse},
        {"the piece taken after its time-out", F::Late},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        const QByteArray held = plinket->block();
        QByteArray first = held, second = held;
        first[10] = char(first[10] ^ 0x11);
        second[100] = char(second[100] ^ 0x22);
        // The first piece answered at once; the second's first sending
        // answered after the device object's give-up (7 s).
        plinket->failRequests(1, 1, F::Late, 0);
        plinket->thenFailRequests(1, 1, c.fault, 7500);
        const qint64 start = scheduler.now();
        std::optional<ChunkedTransfer::WriteResult> firstEnd, nextEnd;
        qint64 firstAt = -1;
        int ends = 0;
        PlinketTransferLink firstLink(hub), nextLink(hub);
        firstLink.address(hub->connectedGamepadDevice);
        nextLink.address(hub->connectedGamepadDevice);
        GamepadWriteConfigManager firstWriter(&firstLink), nextWriter(&nextLink);
        firstWriter.write(first, [&](const ChunkedTransfer::WriteResult &r) {
            ++ends;
            firstEnd = r;
            firstAt = scheduler.now();
            // The next write at once.
            nextWriter.write(second, [&](const ChunkedTransfer::WriteResult &n) {
                ++ends;
                nextEnd = n;
            });
        });
        settle();
        ASSERT_EQ(ends, 2);
        ASSERT_FALSE(firstEnd->has_value());
        EXPECT_EQ(firstEnd->error(), ChunkedTransfer::noAnswerText());
        ASSERT_LT(firstAt - start, 7500) << "given up before the late answer came";
        EXPECT_TRUE(nextEnd->has_value()) << nextEnd->error().toStdString();
        EXPECT_EQ(plinket->block(), second);
    }
}

// A request the controller's link does not offer (an opening command, the
// keyboards' light requests) ends at once: send says so, nothing reaches
// the controller and nothing is left waiting for an answer.
TEST_F(PlinketConfigReadTest, ARequestTheLinkDoesNotOfferEndsAtOnce)
{
    using Request = ConfigTransferLink::Request;
    for (const Request kind : {Request::Open, Request::LightMode, Request::LightQuery}) {
        SCOPED_TRACE(int(kind));
        PlinketTransferLink link(hub);
        QSignalSpy answered(&link, &ConfigTransferLink::answered);
        QSignalSpy failed(&link, &ConfigTransferLink::failed);
        EXPECT_FALSE(link.send(kind, GamepadHeader{.cmd = 0x0002, .len = 16}.toBytes()));
        settle();
        EXPECT_TRUE(plinket->requests().isEmpty());
        EXPECT_EQ(answered.size() + failed.size(), 0);
    }
}

} // namespace

#include "emulator/DeviceEmulators.h"
#include "support/EmulatorRefusals.h"

namespace {

class EmulatedPlinketRefusals : public VirtualTimeTest
{
};

// The special-feature writes' total (2768) is taken besides the block's.
TEST_F(EmulatedPlinketRefusals, EachRefusalIsAnErrorAndChangesNothing)
{
    auto made = DeviceEmulators::make(QStringLiteral("plinket"));
    auto *plinket = qobject_cast<EmulatedPlinket *>(made.get());
    ASSERT_TRUE(plinket);
    expectConfigRefusals(scheduler, plinket, configRefusals(EmulatedPlinket::blockSize, 1592));
}

// In its bootloader a refused packet is not answered and changes nothing;
// the same packet then goes through.
TEST_F(EmulatedPlinketRefusals, ARefusedBootPacketGoesUnansweredAndErasesNothing)
{
    auto made = DeviceEmulators::make(QStringLiteral("plinket"));
    auto *plinket = qobject_cast<EmulatedPlinket *>(made.get());
    ASSERT_TRUE(plinket);
    plinket->startInBootloader();
    RawEmulatorLink link(scheduler, plinket);
    GamepadHeader erase;
    erase.cmd = 4;
    erase.totalLen = 64;
    erase.offset = 0x1000;
    const QByteArray packet = (QByteArray(1, char(0x05)) + erase.toBytes()).leftJustified(64, '\0');

    plinket->failRequests(4, 1, EmulatedDevice::RequestFault::Refuse);
    EXPECT_TRUE(link.send(packet).isEmpty());
    EXPECT_TRUE(plinket->flash(0x1000, 64).isEmpty());
    EXPECT_EQ(plinket->unrefusable(), 0);

    EXPECT_EQ(link.send(packet).size(), 1);
    EXPECT_EQ(plinket->flash(0x1000, 64), QByteArray(64, char(0xFF)));
}

} // namespace
