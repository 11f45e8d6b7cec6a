// The command engine and its feature-report transport against the emulated
// mouse through the real hub, on virtual time; the emulator's refusals.

#include "QuessaMouseFixture.h"

#include <gtest/gtest.h>

namespace {

using Replies = QList<QuessaMouseReply>;

// QByteArray::fromHex reads two digits per byte and skips characters that are not hex, so a header
// is written as twelve digits. "0000001A0181" gives the six bytes 00 00 00 1A 01 81, where the
// fourth is the declared payload length and the last two name the command, written 0x0181 when
// commands are compared.
QByteArray hdr(const char *hex) { return QByteArray::fromHex(hex); }

// Supplies the completions for the tests below. They drive the engine by moving the virtual clock,
// then look at the replies collected and at the commands the emulated mouse recorded.
class QuessaEngineTest : public QuessaMouseTest
{
protected:
    // The returned completion holds only a reference to the list, so the list must outlive the
    // request. A test that leaves a request pending when its list goes out of scope would have the
    // completion write into a dead object.
    QuessaMouseDataManager::Completion collect(Replies &into)
    {
        return [&into](const QuessaMouseReply &r) { into.append(r); };
    }
};

TEST_F(QuessaEngineTest, PacketsFollowTheLengthRuleAndTheTypedRequestVectors)
{
    // Only the leading bytes are compared, as many as `expected` holds, so a case states just the
    // part it is about.
    struct Case {
        const char *name;
        QByteArray packet;
        QByteArray expected; // first bytes of the 64
    };
    // The length rule in numbers: a 64-byte packet less its 6 header bytes leaves 58 = 0x3A, the
    // highest length declared even for 60 bytes. The stage payload is 2 bytes plus six stages of
    // 4, 26 = 0x1A, with 800 sent as 03 20 and unused stages as zeros. Macro name M1 is the id 01
    // 02, the byte count 04 and the UTF-16 text 4D 00 31 00, low byte first: 7 bytes, so the 00
    // passed as length becomes 07.
    const QList<Case> cases = {
        {"read without payload keeps its declared length", QuessaMouseDataManager::buildPacket(hdr("0000001A0181"), {}),
         hdr("0000001A0181")},
        {"id 0x83 keeps its declared length", QuessaMouseDataManager::buildPacket(hdr("00000009B083"), hdr("0102030405")),
         hdr("00000009B0830102030405")},
        {"58 bytes declare 58", QuessaMouseDataManager::buildPacket(hdr("000000000101"), QByteArray(58, 'a')),
         hdr("0000003A0101")},
        {"60 bytes still declare 58", QuessaMouseDataManager::buildPacket(hdr("000000000101"), QByteArray(60, 'a')),
         hdr("0000003A0101")},
        {"writeDPIStages(1, [(800,800)])",
         QuessaMouseDataManager::buildPacket(hdr("0000001A0101"), QuessaMouseDataManager::dpiStagePayload(1, {{800, 800}})),
         hdr("0000001A0101") + hdr("010603200320") + QByteArray(20, '\0')},
        {"writeMacroName M1", QuessaMouseDataManager::buildPacket(hdr("000002000406"),
                                                                  QuessaMouseDataManager::macroNamePayload(0x0102, "M1")),
         hdr("00000207040601020" "44D003100")},
        {"writeMacroName empty", QuessaMouseDataManager::buildPacket(hdr("000002000406"),
                                                                     QuessaMouseDataManager::macroNamePayload(0x0102, "")),
         hdr("00000203040601020" "0")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Compared as hex text so that a failure prints readable bytes.
        EXPECT_EQ(c.packet.left(c.expected.size()).toHex(), c.expected.toHex());
    }
    // Seven stages send six.
    QList<QuessaMouseDataManager::StagePair> seven(7, {100, 200});
    // Still 2 + 6 × 4 = 26 bytes. A seventh stage would make it 30 and no longer match the 0x1A
    // the header declares.
    EXPECT_EQ(QuessaMouseDataManager::dpiStagePayload(0, seven).size(), 26);
    // A name is cut where a character ends, never inside a surrogate pair.
    const QString longName = QString(26, QLatin1Char('a')) + QString::fromUtf8("😀");
    // After the id and the count byte, 55 of the 58 payload bytes are left, enough for 27 UTF-16
    // units at most. The 26 letters take 26 units and the emoji needs two, so the 27th would be
    // half a pair. The cut therefore falls back to 26 units, 52 bytes, and the count byte must say
    // the same.
    const QByteArray cut = QuessaMouseDataManager::macroNamePayload(1, longName);
    EXPECT_EQ(quint8(cut.at(2)), 52);
    EXPECT_EQ(cut.size(), 3 + 52);
}

TEST_F(QuessaEngineTest, ASilentMouseSeesThePacketThreeTimesThenTheRequestTimesOut)
{
    // A silent mouse still records what it receives, so commands() counts the sends although
    // nothing is answered.
    mouse->setSilent(true);
    Replies replies;
    // The third argument allows re-sends. The packet goes out at 0, 1200 and 2400 ms, and the
    // request ends at 3600 ms.
    engine->sendCommand(hdr("000000010085"), {}, true, false, collect(replies));
    advance(0);
    EXPECT_EQ(commands().size(), 1);
    // One millisecond short of the time-out nothing may have been sent again; the next step of 1
    // ms must bring the second send. The pair of checks pins the exact moment instead of a range.
    advance(1199);
    EXPECT_EQ(commands().size(), 1);
    advance(1);
    EXPECT_EQ(commands().size(), 2);
    advance(1200);
    EXPECT_EQ(commands().size(), 3);
    // Re-sends are not reported: the completion is called once, after the last attempt has run out
    // too.
    EXPECT_TRUE(replies.isEmpty());
    advance(1200);
    ASSERT_EQ(replies.size(), 1);
    EXPECT_TRUE(replies[0].timedOut);
    // A time-out carries no status at all, which tells it apart from a mouse that answered with a
    // failure.
    EXPECT_FALSE(replies[0].status);
    EXPECT_TRUE(replies[0].payload.isEmpty());
    EXPECT_EQ(commands().size(), 3);
}

TEST_F(QuessaEngineTest, ARequestSentAsTheLastOneEndsTimesOutFromItsOwnSending)
{
    // The first request is answered after `busy` busy re-reads (100 ms
    // apart); its completion sends the second, which the mouse never
    // answers: the second times out 1.2 s after its own sending, neither
    // when the first one's time-out would have run out nor later.
    for (const int busy : {0, 1, 3}) {
        SCOPED_TRACE(testing::Message() << busy << " busy");
        mouse->setSilent(false);
        mouse->busyReads = busy;
        Replies first;
        Replies second;
        qint64 sentAt = -1;
        qint64 endedAt = -1;
        // The second request is sent from inside the first one's completion, so the engine must
        // accept a new request while it is still ending the old one. The mouse is silenced before
        // that send; otherwise the second request would be answered. Re-sends are off, so a single
        // time-out ends it.
        engine->sendCommand(hdr("000000010085"), {}, false, false, [&](const QuessaMouseReply &r) {
            first.append(r);
            mouse->setSilent(true);
            sentAt = scheduler.now();
            engine->sendCommand(hdr("000000010086"), {}, false, false, [&](const QuessaMouseReply &r2) {
                second.append(r2);
                endedAt = scheduler.now();
            });
        });
        advance(0);
        // Each step lets one busy pause run out and so one re-read happen. With three busy answers
        // the first request ends 300 ms after its start.
        for (int i = 0; i < busy; ++i)
            advance(QuessaMouseTransport::busyPauseMs);
        ASSERT_EQ(first.size(), 1);
        EXPECT_TRUE(first[0].succeeded());
        // Shows that the first request ended exactly on the last step, so the intervals below are
        // counted from the second one's sending.
        EXPECT_EQ(sentAt, scheduler.now());
        // With three busy answers a time-out left over from the first request would fire 900 ms
        // into this wait and end the second too early. Nothing may have arrived after 1199 ms.
        advance(QuessaMouseDataManager::requestTimeoutMs - 1);
        EXPECT_TRUE(second.isEmpty());
        advance(1);
        ASSERT_EQ(second.size(), 1);
        EXPECT_TRUE(second[0].timedOut);
        EXPECT_EQ(endedAt - sentAt, QuessaMouseDataManager::requestTimeoutMs);
        mouse->busyReads = 0;
    }
}

TEST_F(QuessaEngineTest, TheRecentCommandLogKeepsTheLastEightMappingAndMacroCommands)
{
    // Macro info reads (type 4) of macros 1 to 9 and a setting read
    // (type 0), which is not kept.
    for (int id = 1; id <= 9; ++id)
        engine->sendCommand(hdr("000002000483"), QByteArray::fromHex("00") + char(id), false, false, {});
    engine->sendCommand(hdr("000000010085"), {}, false, false, {});
    settle(10000);
    // Nine macro reads into eight places push out macro 1, so the log runs from 00 02 to 00 09,
    // oldest first. Had the settings read been kept as well, macro 2 would be gone too and the
    // first entry would end in 00 03.
    const QStringList log = engine->recentCommandLog();
    ASSERT_EQ(log.size(), 8);
    // An entry shows the header as it was passed to sendCommand, then the payload size and the
    // payload bytes.
    EXPECT_EQ(log.first(), QStringLiteral("[00 00 02 00 04 83] 2B: 00 02"));
    EXPECT_EQ(log.last(), QStringLiteral("[00 00 02 00 04 83] 2B: 00 09"));
}

TEST_F(QuessaEngineTest, BusyAnswersAreReadAgainUntilTheRealOne)
{
    // `sends` is how many packets the mouse gets for one request. Busy re-reads fetch the answer
    // again without sending, so they do not raise it.
    struct Case {
        int busy;
        bool retry;
        bool succeeds;
        int sends;
    };
    // One busy then the answer; ten busy (the tenth re-read answers);
    // eleven busy: handed on busy, the request waits for its time-out.
    for (const Case c : {Case{1, false, true, 1}, Case{10, false, true, 1}, Case{11, false, false, 1},
                         Case{11, true, true, 2}}) {
        SCOPED_TRACE(testing::Message() << c.busy << " busy, retry " << c.retry);
        // The recorded commands pile up over the cases, so each case counts from where it began.
        const qsizetype before = commands().size();
        mouse->busyReads = c.busy;
        Replies replies;
        engine->sendCommand(hdr("000000010085"), {}, c.retry, false, collect(replies));
        settle(10000);
        ASSERT_EQ(replies.size(), 1);
        EXPECT_EQ(replies[0].succeeded(), c.succeeds);
        // Eleven busy answers use up the first read and all ten re-reads. Without a retry the
        // request then fails after one send; with a retry the second packet finds no busy answers
        // left and succeeds, which makes two.
        EXPECT_EQ(commands().size() - before, c.sends);
        mouse->busyReads = 0;
        if (c.succeeds) {
            // The one payload byte is the active profile, 0 here. A busy answer taken for the real
            // one would show up in this check or in succeeded().
            EXPECT_EQ(replies[0].payload, QByteArray(1, '\0'));
        }
    }
}

TEST_F(QuessaEngineTest, CancelEndsTheRequestInFlightFirstThenTheQueuedOnes)
{
    mouse->setSilent(true);
    QList<int> order;
    Replies replies;
    // `i` is captured by value because the completions run after the loop has moved on; the two
    // lists are shared by reference. The first request goes out during the 10 ms below and the
    // other three wait behind it.
    for (int i = 0; i < 4; ++i)
        engine->sendCommand(hdr("000000010085"), {}, true, false, [&, i](const QuessaMouseReply &r) {
            order.append(i);
            replies.append(r);
        });
    advance(10);
    // The requests may re-send, yet cancelling ends them all without waiting for a time-out: their
    // completions have run once the work due at the same moment is done.
    engine->cancelAllRequests();
    advance(0);
    EXPECT_EQ(order, (QList<int>{0, 1, 2, 3}));
    for (const QuessaMouseReply &r : replies) {
        // A cancelled request is reported like one that ran out of time, so a completion needs no
        // separate case for cancelling.
        EXPECT_TRUE(r.timedOut);
        EXPECT_TRUE(r.payload.isEmpty());
    }
    EXPECT_TRUE(engine->lastResponseTimedOut());
    EXPECT_TRUE(engine->isIdle());
    // Runs far past any time-out or re-send of the four requests. A timer left behind by the
    // cancel would call a completion a second time and raise the count above four.
    settle(10000);
    EXPECT_EQ(replies.size(), 4);
}

TEST_F(QuessaEngineTest, EachCompletionHearsItsOwnRequestsStatus)
{
    // The emulator answers this command with a failure status. The number joins the last two
    // header bytes, 00 and 07.
    mouse->failCommands = {0x0007};
    Replies replies;
    // The payload is the profile number 00 followed by 0x012C = 300, high byte first.
    engine->sendCommand(hdr("000000030007"), hdr("00012C"), false, false, collect(replies));
    engine->sendCommand(hdr("000000010085"), {}, false, false, collect(replies));
    settle(5000);
    ASSERT_EQ(replies.size(), 2);
    EXPECT_EQ(replies[0].status, MouseStatus::failure);
    // The failure belongs to the first request alone: the read queued behind it must end with its
    // own status and not inherit the one before.
    EXPECT_FALSE(replies[0].succeeded());
    EXPECT_TRUE(replies[1].succeeded());
}

TEST_F(QuessaEngineTest, AReplyNamingAnotherCommandEntirelyIsNotTheAnswer)
{
    // The answer of the active-profile read arrives as the answer of 02/81.
    mouse->injectReplyFault(1, EmulatedDevice::ReplyFault::Mutate, 0, [](const QByteArray &r) {
        // The raw report begins with the report number, so everything sits one place later than in
        // a header: the two command bytes, 4 and 5 of the packet, are 5 and 6 here.
        QByteArray out = r;
        out[5] = char(0x02);
        out[6] = char(0x81);
        return out;
    });
    Replies replies;
    engine->sendCommand(hdr("000000010085"), {}, true, false, collect(replies));
    advance(10);
    EXPECT_TRUE(replies.isEmpty()) << "the foreign reply is not taken";
    // The ignored reply does not end the request. Its time-out runs on, the packet is sent once
    // more, and that answer counts, hence two commands.
    settle(5000);
    ASSERT_EQ(replies.size(), 1);
    EXPECT_TRUE(replies[0].succeeded()) << "the re-send's answer is";
    EXPECT_EQ(commands().size(), 2);
}

TEST_F(QuessaEngineTest, APacketLongerThanAReportFailsAtOnceWithoutBeingSent)
{
    Replies replies;
    // 6 header bytes and 60 of payload make 66, two more than a packet holds. Re-sends are
    // allowed, but the request ends without any, since the same packet would never fit.
    engine->sendCommand(hdr("000000000101"), QByteArray(60, 'a'), true, false, collect(replies));
    advance(0);
    ASSERT_EQ(replies.size(), 1);
    // The refusal uses the time-out flag although no time has passed, so the flag alone does not
    // prove that the mouse was asked.
    EXPECT_TRUE(replies[0].timedOut);
    EXPECT_TRUE(commands().isEmpty());
}

TEST_F(QuessaEngineTest, ShortRepliesKeepTheRequestWaitingAndRemovalEndsIt)
{
    // A reply cut to 4 bytes ends before the command bytes and cannot be matched to the request,
    // so the request goes on waiting and the re-send gets it answered.
    mouse->injectReplyFault(1, EmulatedDevice::ReplyFault::Short, 4);
    Replies replies;
    engine->sendCommand(hdr("000000010085"), {}, true, false, collect(replies));
    advance(10);
    EXPECT_TRUE(replies.isEmpty());
    settle(5000);
    ASSERT_EQ(replies.size(), 1);
    EXPECT_TRUE(replies[0].succeeded());

    unplug(mouse);
    // With the mouse gone the request ends at once, without three attempts of 1.2 s each. The list
    // already holds one reply, so this one is the second.
    engine->sendCommand(hdr("000000010085"), {}, true, false, collect(replies));
    advance(0);
    ASSERT_EQ(replies.size(), 2);
    EXPECT_TRUE(replies[1].timedOut);
}

TEST_F(QuessaEngineTest, UnsolicitedReportsReachTheHandlerAndEveryObserver)
{
    QList<std::pair<MouseNTFType, QByteArray>> seen;
    engine->notificationHandler = [&](MouseNTFType k, const QByteArray &d) { seen.append({k, d}); };
    const QUuid id = engine->addNotificationObserver([&](MouseNTFType k, const QByteArray &d) { seen.append({k, d}); });
    mouse->notify(0x03, hdr("6400"));
    mouse->notify(0x02, hdr("01")); // not a kind: ignored
    advance(0);
    // Two entries come from one report, one by the handler and one by the observer. The ignored
    // kind added none.
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[0].first, MouseNTFType::battery);
    // The data handed on still starts with the kind byte 03, so the battery value 0x64 = 100 is at
    // index 1. Only the first three bytes are compared.
    EXPECT_EQ(seen[0].second.left(3), hdr("036400"));
    EXPECT_EQ(seen[1], seen[0]);
    engine->removeNotificationObserver(id);
}

TEST_F(QuessaEngineTest, AMappingEchoIsReadAgainWithDeclaredLengthFive)
{
    mouse->mappingEchoes = 1;
    // The key joins profile 0 and button 3. The stored value is function 1 with the parameter 02,
    // which the decoded reply must give back.
    mouse->mappings.insert(0x0003, hdr("0102"));
    Replies replies;
    engine->readButtonMapping(0, 3, collect(replies));
    settle(5000);
    ASSERT_EQ(replies.size(), 1);
    ASSERT_EQ(packets().size(), 2);
    // Both packets ask for the same button, profile 00 and button 03. Only the declared length
    // differs: 08 in the first, 05 in the one sent after the echo.
    EXPECT_EQ(packets()[0].left(8), hdr("0000020803800003"));
    EXPECT_EQ(packets()[1].left(8), hdr("0000020503800003"));
    const auto decoded = QuessaCodec::decodeMappingReply(replies[0].payload);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->functionID(), 1);
    EXPECT_EQ(decoded->params, hdr("02"));
}

// --- The emulator's refusals ------------------------------------------------------------

TEST_F(QuessaEngineTest, TheEmulatorRefusesWhatTheMouseRefusesAndChangesNothing)
{
    // `boot` starts the emulator in its bootloader, which takes other commands than the running
    // mouse. In the table 0xA3 answers a command not known in that mode or group, and 0xA2 a known
    // command with wrong contents.
    struct Case {
        const char *name;
        bool boot;
        QByteArray packet;
        quint8 status;
    };
    // A program payload is a count byte, a four-byte address and the data: 1 + 4 + 4 = 9, the
    // declared length. This one is well formed and aims at the flash base 0x02027000, so it is
    // refused only because of the byte there that is not erased.
    const QByteArray programAt0 = hdr("00000009B002") + hdr("0402027000") + hdr("01020304");
    // The limits in numbers: four bytes from 0x0206FFFE would run to 0x02070001, across the end of
    // the flash. A count of 0x21 is 33, one over the limit, and its length 1 + 4 + 33 = 38 = 0x26
    // is right, so only the count can be the reason. The wrong length declares 10 for 9 bytes.
    const QList<Case> cases = {
        {"unknown command", false, hdr("000000010077") + hdr("00"), 0xA3},
        {"wrong declared length", false, hdr("000000040007") + hdr("00012C"), 0xA2},
        {"bytes after the declared length", false, hdr("000000030007") + hdr("00012C07"), 0xA2},
        {"profile past the last", false, hdr("000000030007") + hdr("09012C"), 0xA2},
        {"settings command in the mapping group", false, hdr("000002030007") + hdr("00012C"), 0xA3},
        {"bootloader command in the mouse", false, hdr("00000006B080"), 0xA3},
        {"program outside the flash", true, hdr("00000009B002") + hdr("0400000000") + hdr("01020304"), 0xA2},
        {"program past the end", true, hdr("00000009B002") + hdr("040206FFFE") + hdr("01020304"), 0xA2},
        {"program over 32 bytes", true, hdr("00000026B002") + hdr("2102027000") + QByteArray(33, 'a'), 0xA2},
        {"program with a wrong length", true, hdr("0000000AB002") + hdr("0402027000") + hdr("01020304"), 0xA2},
        {"program onto flash not erased", true, programAt0, 0xA2},
        {"erase with a payload", true, hdr("00000008B001") + hdr("01"), 0xA2},
        {"unknown bootloader command", true, hdr("00000001B009") + hdr("00"), 0xA3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own mouse and bus, so a change that slipped through in one case
        // cannot hide in or disturb the next.
        EmulatedQuessaMouse device(c.boot, 0x1000);
        QByteArray flash = device.flash();
        flash[0] = char(0x11); // not erased at the base
        device.setFlash(flash);
        const EmulatedQuessaMouse::Profile before = device.profiles[0];
        EmulatedHidBackend bus(&scheduler);
        bus.setMatchingList({{device.info().vendorId, device.info().productId}});
        bus.plug(&device);
        bus.start();
        scheduler.runDue();
        // The report goes straight to the bus, past the engine, so that badly formed packets
        // arrive exactly as the table has them. The leading zero is the report number, and with
        // the packet padded to 64 bytes it makes the 65 the emulator expects.
        ASSERT_TRUE(bus.setFeatureReport(device.info().id, QByteArray(1, '\0') + c.packet.leftJustified(64, '\0')));
        const auto answer = bus.getFeatureReport(device.info().id, 0, 65);
        ASSERT_TRUE(answer);
        // The status is at index 1, behind the report number.
        EXPECT_EQ(quint8(answer->at(1)), c.status);
        EXPECT_EQ(device.flash(), flash);
        // Equal contents alone would not notice a write that put back the same bytes, so the
        // number of flash changes is checked as well.
        EXPECT_EQ(device.flashChanges(), 0);
        EXPECT_EQ(device.profiles[0].sleep, before.sleep);
        bus.unplug(&device);
    }
    // A report that is not the 65 bytes of report 0 gets no answer.
    EmulatedQuessaMouse device(false);
    EmulatedHidBackend bus(&scheduler);
    bus.setMatchingList({{device.info().vendorId, device.info().productId}});
    bus.plug(&device);
    bus.start();
    scheduler.runDue();
    // Sending still succeeds on the bus; the missing report number makes it 64 bytes, and the
    // refusal shows only in that no answer can be read.
    ASSERT_TRUE(bus.setFeatureReport(device.info().id, hdr("000000010085").leftJustified(64, '\0')));
    EXPECT_FALSE(bus.getFeatureReport(device.info().id, 0, 65));
    bus.unplug(&device);
}

} // namespace

namespace {

// Two mice plugged, each with its own engine: a request asked of the mouse
// commands go to (the first) stays with it, its resends included,
// whichever mouse is shown once it is out; one asked while the second is
// shown goes to the second alone and ends on its own answer, never behind
// the first's resends, nor ending the first's.
TEST_F(QuessaEngineTest, ARequestGoesToTheMouseItWasAskedOfWhicheverIsShownLater)
{
    struct Case {
        const char *name;
        bool firstSilent;
        // When the second's read is asked, after the first's write went out.
        int secondAskedAfterMs;
    };
    const QList<Case> cases = {
        {"the first answered", false, 0},
        {"the first never answered: its resends stay with it and it times out", true, 0},
        {"the first's write being resent: the second's read answered meanwhile", true,
         QuessaMouseDataManager::requestTimeoutMs + 100},
    };
    auto *beside = plug(std::make_unique<EmulatedQuessaMouse>(false));
    // The shown mouse is switched through the hub's device objects, not through the emulators, so
    // both are looked up from the device list first.
    QList<std::shared_ptr<PavlinKBDevice>> mice;
    for (const AllDeviceModel &e : KDeviceManager::shared().devices)
        if (auto d = hub.entryObjectAs<PavlinKBDevice>(e.connectedPavlinDevice.data()))
            mice << d;
    ASSERT_EQ(mice.size(), 2);
    const std::shared_ptr<PavlinKBDevice> first = mice.first();
    const std::shared_ptr<PavlinKBDevice> second = mice.last();
    // Kept to be put back at the end, because the test changes which mouse the hub shows.
    const std::shared_ptr<PavlinKBDevice> shownBefore = hub.connectedPavlinKBDevice;
    const QByteArray sleepPayload = hdr("00012C");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A read answered first: the write is sent as it is (no read goes
        // before it to clear an earlier write's answer).
        hub.connectedPavlinKBDevice = first;
        mouse->setSilent(false);
        QuessaMouseDataManager::of(&hub)->sendCommand(hdr("000000010085"), {}, false, false, {});
        advance(0);
        mouse->setSilent(c.firstSilent);
        // Earlier cases and the read just above have left commands in both records, so each case
        // looks only at what comes after these marks.
        const qsizetype firstBefore = mouse->commands().size();
        const qsizetype besideBefore = beside->commands().size();
        Replies firstReplies;
        Replies besideReplies;
        qint64 firstEnded = -1;
        qint64 besideEnded = -1;
        hub.connectedPavlinKBDevice = first;
        // of() is asked again after each switch, as it gives the engine of the mouse shown at that
        // moment. A pointer kept from before the switch would send the second read to the first
        // mouse.
        QuessaMouseDataManager::of(&hub)->sendCommand(hdr("000000030007"), sleepPayload, true, false,
                                                      [&](const QuessaMouseReply &r) {
            firstReplies.append(r);
            firstEnded = scheduler.now();
        });
        // With 0 this only lets the write go out before the other mouse is shown. With 1300 ms the
        // write has already been sent again at 1200, so the switch falls between two re-sends.
        advance(c.secondAskedAfterMs);
        hub.connectedPavlinKBDevice = second;
        const qint64 asked = scheduler.now();
        QuessaMouseDataManager::of(&hub)->sendCommand(hdr("000000010086"), {}, true, false,
                                                      [&](const QuessaMouseReply &r) {
            besideReplies.append(r);
            besideEnded = scheduler.now();
        });
        advance(0);
        EXPECT_EQ(besideReplies.size(), 1) << "the second's read ended on its own answer, at once";
        settle();
        ASSERT_EQ(firstReplies.size(), 1);
        ASSERT_EQ(besideReplies.size(), 1);
        EXPECT_EQ(firstReplies[0].succeeded(), !c.firstSilent);
        EXPECT_EQ(firstReplies[0].timedOut, c.firstSilent);
        EXPECT_TRUE(besideReplies[0].succeeded());
        EXPECT_EQ(besideEnded, asked);
        if (c.firstSilent)
            EXPECT_EQ(firstEnded - asked + c.secondAskedAfterMs, 3 * QuessaMouseDataManager::requestTimeoutMs)
                << "the first's time-out, as without the second";
        // A silent mouse must have received its write three times, all after the switch included.
        // One re-send gone astray would be missing here and appear in the other mouse's list.
        EXPECT_EQ(mouse->commands().mid(firstBefore), QList<quint16>(c.firstSilent ? 3 : 1, 0x0007))
            << "what the first mouse got";
        EXPECT_EQ(beside->commands().mid(besideBefore), QList<quint16>{0x0086}) << "what the mouse beside got";
    }
    mouse->setSilent(false);
    hub.connectedPavlinKBDevice = shownBefore;
}


// The engine's mouse restarting (its update's restart awaited) with a second
// mouse beside that no engine serves: the first unplugged while a request of
// its engine waits behind one out, and another asked of the engine then,
// with no mouse of its own. Neither goes to the mouse beside: both end told
// their mouse was gone, nothing sent. The mouse back (the same serial
// number) is the engine's again and a request asked then goes to it.
TEST_F(QuessaEngineTest, ARequestOfAMouseThatLeftNeverGoesToAMouseBeside)
{
    auto made = std::make_unique<EmulatedQuessaMouse>(false);
    // The serial number must differ, since it is how the returning mouse is recognised as the
    // engine's own.
    made->setSerialNumber(QStringLiteral("beside"));
    EmulatedQuessaMouse *beside = plug(std::move(made));
    std::shared_ptr<PavlinKBDevice> second;
    for (const AllDeviceModel &e : KDeviceManager::shared().devices)
        if (auto d = hub.entryObjectAs<PavlinKBDevice>(e.connectedPavlinDevice.data()); d && !engine->serves(d))
            second = d;
    ASSERT_TRUE(second);
    // The test means something only if no engine serves the second mouse; otherwise a command sent
    // there could have come from that engine.
    for (const QuessaMouseDataManager *e : hub.findChildren<QuessaMouseDataManager *>())
        ASSERT_FALSE(e->serves(second)) << "the mouse beside has an engine already";
    beside->clearRecorded();

    engine->setAwaitingRestart(true);
    mouse->setSilent(true);
    Replies out;
    Replies waiting;
    Replies askedAfter;
    // This request occupies the engine, as the silent mouse never answers it, so the next one is
    // still unsent when the mouse is unplugged.
    engine->sendCommand(hdr("000000010085"), {}, true, false, collect(out));
    engine->sendCommand(hdr("000000030007"), hdr("00012C"), true, false, collect(waiting));
    advance(10);
    ASSERT_TRUE(waiting.isEmpty());
    unplug(mouse);
    engine->sendCommand(hdr("000000010086"), {}, true, false, collect(askedAfter));
    settle();
    ASSERT_EQ(waiting.size(), 1);
    ASSERT_EQ(askedAfter.size(), 1);
    // Both ended without being sent: one was queued when the mouse left, the other asked after.
    // `reachedMouse` and `mouseGone` let the caller tell this from a mouse that was asked and
    // stayed silent.
    for (const QuessaMouseReply &r : {waiting[0], askedAfter[0]}) {
        EXPECT_FALSE(r.succeeded());
        EXPECT_FALSE(r.reachedMouse);
        EXPECT_TRUE(r.mouseGone) << "not told the mouse was gone";
    }
    EXPECT_TRUE(beside->commands().isEmpty()) << "the mouse beside was sent " << beside->commands().size()
                                              << " commands";
    EXPECT_EQ(beside->stateChangingRequests(), 0);

    // The same mouse back while its restart is awaited: its engine's again.
    mouse->setSilent(false);
    mouse->clearRecorded();
    // The same emulator object is plugged again, so it returns with its old serial number. Its
    // record was cleared first, so the read found below must have been sent after the return.
    backend.plug(mouse);
    advance(1000);
    Replies back;
    engine->sendCommand(hdr("000000010085"), {}, true, false, collect(back));
    settle();
    ASSERT_EQ(back.size(), 1);
    EXPECT_TRUE(back[0].succeeded());
    EXPECT_FALSE(back[0].mouseGone);
    EXPECT_TRUE(mouse->commands().contains(0x0085)) << "the mouse back was not asked";
    EXPECT_TRUE(beside->commands().isEmpty());
    engine->setAwaitingRestart(false);
}

} // namespace
