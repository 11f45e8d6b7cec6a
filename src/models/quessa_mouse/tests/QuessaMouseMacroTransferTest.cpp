// The macro commands against the emulated mouse through the real hub and
// the command queue: the emulator's refusals, the slot list, reads of known
// and unknown length, the checked save, delete, bind, unbind and rename.

#include "QuessaMouseFixture.h"

#include "models/quessa_mouse/QuessaMouseMacroDataManager.h"

#include "macro/MacroListStore.h"
#include "platform/Settings.h"

#include <gtest/gtest.h>

namespace {

QByteArray mhex(const char *hex) { return QByteArray::fromHex(hex); }

using TT = QuessaMouseMacroActionType;
using TS = QuessaMouseMacroKeyState;

// The names come from the same functions the product code uses, without regard to shift, so these
// steps match decoded ones only for keys pressed with no shift held.
QuessaMouseMacroAction keyStep(quint8 usage, TS state) { return {TT::keyboard, usage, 0, quessaMouseKeyName(usage), state}; }
QuessaMouseMacroAction buttonStep(quint8 code, TS state) { return {TT::mouse, code, 0, quessaMouseButtonName(code), state}; }
QuessaMouseMacroAction delayStep(quint16 ms) { return {TT::delay, 0, ms, QString::number(ms), TS::down}; }

class QuessaMouseMacroTest : public QuessaMouseTest
{
protected:
    // The base SetUp runs first because the manager is taken for its hub. The local names are
    // removed because they live in Settings, not in the manager: a stored one would fill in for a
    // slot that has no name on the mouse.
    void SetUp() override
    {
        QuessaMouseTest::SetUp();
        macros = QuessaMouseMacroDataManager::of(&hub);
        Settings::open()->remove(QString::fromLatin1(QuessaMouseMacroDataManager::namesKey));
    }

    // This goes straight to the engine and past the manager, so a test can send packets the
    // manager would not build. The callback writes to a local by reference, so it has to run
    // before settle() returns; the same holds for the helpers below.
    QuessaMouseReply raw(const QByteArray &packet)
    {
        QuessaMouseReply out;
        engine->enqueue(packet, false, false, [&out](const QuessaMouseReply &r) { out = r; });
        settle();
        return out;
    }
    // An empty result means the callback did not run, which is different from a save that reported
    // false. Comparing with true or false therefore also checks that the save ended.
    std::optional<bool> save(const QuessaMouseMacro &m)
    {
        std::optional<bool> out;
        macros->saveMacro(m, [&out](bool ok) { out = ok; });
        settle();
        return out;
    }
    QList<QuessaMouseMacro> load()
    {
        QList<QuessaMouseMacro> out;
        macros->loadMacros([&out](const QList<QuessaMouseMacro> &list) { out = list; });
        settle();
        return out;
    }
    std::optional<QByteArray> readEvents(quint16 id)
    {
        std::optional<QByteArray> out;
        macros->readMacroEvents(id, [&out](const QByteArray &e) { out = e; });
        settle();
        return out;
    }
    // The macro ID comes from empty(), which sets it along with the slot, so slot 2 here is
    // written as ID 2.
    static QuessaMouseMacro macroWith(int slot, QList<QuessaMouseMacroAction> actions)
    {
        QuessaMouseMacro m = QuessaMouseMacro::empty(slot);
        m.actions = std::move(actions);
        return m;
    }
    // A macro of `n` event bytes (key presses and releases of A).
    static QuessaMouseMacro macroOfBytes(int slot, int n)
    {
        // Each press or release of A is two bytes, so n bytes are n / 2 actions: 120 gives 60. An
        // odd n is rounded down, and an odd number of actions ends on a press, as with n = 10.
        QList<QuessaMouseMacroAction> a;
        for (int i = 0; i < n / 2; ++i)
            a << keyStep(4, i % 2 ? TS::up : TS::down);
        return macroWith(slot, a);
    }
    // A packet's byte 3 is the payload length, byte 4 the command group and byte 5 the command.
    // Only group 04 is kept, so mapping requests in between do not disturb the order the tests
    // compare.
    QList<quint8> macroCommandIds() const
    {
        QList<quint8> ids;
        for (const QByteArray &p : packets())
            if (quint8(p.at(2)) == 0x02 && quint8(p.at(4)) == 0x04)
                ids << quint8(p.at(5));
        return ids;
    }

    QuessaMouseMacroDataManager *macros = nullptr;
};

TEST_F(QuessaMouseMacroTest, TheEmulatedMouseRefusesWhatItsMacroMemoryRefuses)
{
    mouse->putMacro(2, mhex("02040304"));
    mouse->macroNames.insert(2, QStringLiteral("Two"));
    // A copy by value, so it keeps the state from before the rows even if a request were to change
    // the mouse's own map.
    const QMap<quint16, EmulatedQuessaMouse::StoredMacro> before = mouse->macros;
    // The head is six bytes: two zeros, 02, the payload length, then the two command bytes. The
    // length is written by hand rather than computed, which lets a row state a wrong one.
    const auto packet = [](const char *head, const QByteArray &payload) {
        return (QByteArray::fromHex(head) + payload).leftJustified(64, '\0');
    };
    struct Row {
        const char *what;
        QByteArray packet;
        MouseStatus status;
    };
    // Reads and writes start with the ID in two bytes, the offset in four and the count in one.
    // With the six-byte head that leaves 64 - 6 - 7 = 51 bytes for data, so a count of 52 (34 hex)
    // is refused. M2 was created with four bytes, so offset 4 is already past its end. The memory
    // holds 8192 bytes: a length of 2001 hex is one too many, and a read at offset 2000 hex starts
    // beyond it.
    const Row rows[] = {
        {"unknown macro command", packet("000002020499", mhex("0002")), MouseStatus::unsupported},
        {"count with a wrong length", packet("000002030484", {}), MouseStatus::failure},
        {"info of ID 0", packet("000002060481", mhex("000000000000")), MouseStatus::failure},
        {"info of ID 65", packet("000002060481", mhex("004100000000")), MouseStatus::failure},
        {"info with bytes after it", packet("000002060481", mhex("00020000000001")), MouseStatus::failure},
        {"create of an ID that exists", packet("000002060401", mhex("000200000004")), MouseStatus::failure},
        {"create of length 0", packet("000002060401", mhex("000300000000")), MouseStatus::failure},
        {"create longer than the space", packet("000002060401", mhex("000300002001")), MouseStatus::failure},
        {"write onto written bytes", packet("000002080403", mhex("00020000000001AA")), MouseStatus::failure},
        {"write past the created length", packet("000002080403", mhex("00020000000401AA")), MouseStatus::failure},
        {"write to no macro", packet("000002080403", mhex("00030000000001AA")), MouseStatus::failure},
        {"write of 52 bytes", packet("0000023A0403", mhex("00020000000034") + QByteArray(51, 'a')), MouseStatus::failure},
        {"write whose count is not its length", packet("000002090403", mhex("00020000000001AA")), MouseStatus::failure},
        {"read of no macro", packet("0000023A0483", mhex("00030000000033")), MouseStatus::failure},
        {"read of 52 bytes", packet("0000023A0483", mhex("00020000000034")), MouseStatus::failure},
        {"read past the memory", packet("0000023A0483", mhex("00020000200033")), MouseStatus::failure},
        {"read with the wrong length", packet("000002070483", mhex("00020000000033")), MouseStatus::failure},
        {"delete of no macro", packet("000002020402", mhex("0005")), MouseStatus::failure},
        {"name of an odd length", packet("000002060406", mhex("000203410042")), MouseStatus::failure},
        {"name of ID 0", packet("000002050406", mhex("0000024100")), MouseStatus::failure},
        {"name read of no name", packet("000002390486", mhex("0003")), MouseStatus::failure},
    };
    // The rows share one mouse, so the state is compared after every packet. A request that is
    // refused but still changes something is caught at its own row instead of confusing later
    // ones.
    for (const Row &row : rows) {
        const QuessaMouseReply r = raw(row.packet);
        EXPECT_EQ(r.status, row.status) << row.what;
        EXPECT_EQ(mouse->macros.keys(), before.keys()) << row.what;
        EXPECT_EQ(mouse->macros.value(2).data, before.value(2).data) << row.what;
        EXPECT_EQ(mouse->macroNames.value(2), QStringLiteral("Two")) << row.what;
    }
}

TEST_F(QuessaMouseMacroTest, TheSlotListNamesBindingsAndInfos)
{
    mouse->putMacro(1, mhex("02040304"));
    mouse->putMacro(7, mhex("02050305"));
    mouse->macroNames.insert(1, QStringLiteral("Copy"));
    // Forward runs M2 while held; back runs a macro outside the slots.
    mouse->mappings.insert(quint16(0 << 8 | 5), mhex("110002"));
    // Mappings are keyed by profile in the high byte and button in the low one. The value is the
    // function byte and its params: 10 hex is function 16, followed by ID 9 and loop 1.
    mouse->mappings.insert(quint16(0 << 8 | 4), mhex("10000901"));
    // The spaces around the name test that it is trimmed when stored; the slot is expected to show
    // it without them.
    QuessaMouseMacroDataManager::setLocalName(QStringLiteral(" Paste "), 3);

    const QList<QuessaMouseMacro> list = load();
    ASSERT_EQ(list.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(list[i].slot, i + 1);
        EXPECT_EQ(list[i].macroID, i + 1);
    }
    EXPECT_EQ(list[0].name, QStringLiteral("Copy"));
    EXPECT_TRUE(list[0].exists);
    EXPECT_EQ(list[1].name, QString());
    EXPECT_FALSE(list[1].exists);
    EXPECT_EQ(list[1].boundButtons, (QSet<MouseButtonID>{MouseButtonID::forward}));
    EXPECT_EQ(list[1].execution, QuessaMouseMacroExecution::hold);
    EXPECT_EQ(list[2].name, QStringLiteral("Paste")) << "the local name when the mouse has none";
    EXPECT_TRUE(list[2].boundButtons.isEmpty());
    // M7 exists on the mouse but is given no slot: the slots stand for the IDs 1 to 3 whatever the
    // ID list says.
    EXPECT_EQ(macros->slotMacroIDs, (QList<quint16>{1, 2, 3}));
    // Bindings are kept by macro ID, not by slot, so the one for ID 9 can be looked up although no
    // slot shows it. Both buttons are counted in buttonBindings.
    EXPECT_EQ(macros->binding(2)->execution, QuessaMouseMacroExecution::hold);
    EXPECT_EQ(macros->binding(9)->loopCount, 1);
    EXPECT_EQ(macros->buttonBindings.size(), 2);
    // count, ID list, five mappings, three names, three infos.
    EXPECT_EQ(commands().size(), 1 + 1 + 5 + 3 + 3);
    EXPECT_EQ(commands().first(), 0x0484);
}

TEST_F(QuessaMouseMacroTest, TheSlotListCountsTheActionsOfWhatWasReadOrSavedWhole)
{
    mouse->putMacro(1, mhex("0204 2014 0304"));
    mouse->putMacro(2, mhex("02050305"));
    // Each call is a complete load with its 13 requests, which is what the difference in commands
    // below measures.
    const auto counts = [this] {
        QList<int> c;
        for (const QuessaMouseMacro &m : load())
            c << m.actionCount;
        return c;
    };
    // An actionCount of 0 on a macro that exists means not known, not empty.
    EXPECT_EQ(counts(), (QList<int>{0, 0, 0})) << "the infos give bytes, not actions";
    ASSERT_TRUE(readEvents(1));
    const qsizetype before = commands().size();
    EXPECT_EQ(counts(), (QList<int>{3, 0, 0}));
    EXPECT_EQ(commands().size() - before, 1 + 1 + 5 + 3 + 3) << "the load reads nothing more for it";
    EXPECT_EQ(save(macroOfBytes(3, 8)), true);
    EXPECT_EQ(counts(), (QList<int>{3, 0, 4})) << "the save's read-back";

    // Whatever may have changed M1 on the mouse, or the mouse itself,
    // drops the count, though the mouse may still report the old length.
    const QByteArray eight = encodeQuessaMouseMacroEvents(macroOfBytes(1, 8));
    struct Case {
        const char *what;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"another length", [&] { mouse->putMacro(1, mhex("02040304")); }},
        {"a save that failed after its create",
         [&] {
             // Writes are refused until the set is cleared, including any attempt to put the old
             // macro back. M1 is left created with a length of 8, the same as before, so a count
             // remembered by length alone would wrongly survive.
             mouse->failCommands.insert(0x0403);
             EXPECT_EQ(save(macroOfBytes(1, 8)), false);
             mouse->failCommands.clear();
         }},
        {"deleted, then made again elsewhere",
         [&] {
             std::optional<bool> out;
             macros->deleteMacro(load().at(0), [&out](bool ok) { out = ok; });
             settle();
             EXPECT_EQ(out, true);
             // These are also eight bytes but six actions: 0903 presses two modifiers, 0A03
             // releases them, and A goes down and up. Keeping the old count would show 4.
             mouse->putMacro(1, mhex("0903 0A03 0204 0304"));
         }},
        {"another mouse", [&] { macros->forgetDevice(); }},
    };
    for (const Case &c : cases) {
        // Each case first rebuilds the macro and its known count of 4, so the 0 at the end can
        // only come from the change in that case.
        mouse->putMacro(1, eight);
        ASSERT_TRUE(readEvents(1));
        ASSERT_EQ(counts().at(0), 4) << c.what;
        c.change();
        const QuessaMouseMacro m1 = load().at(0);
        EXPECT_TRUE(m1.exists) << c.what;
        EXPECT_EQ(m1.actionCount, 0) << c.what;
    }
}

TEST_F(QuessaMouseMacroTest, ASilentMouseStillGivesThreeEmptySlots)
{
    mouse->setSilent(true);
    QuessaMouseMacroDataManager::setLocalName(QStringLiteral("Kept"), 2);
    const QList<QuessaMouseMacro> list = load();
    ASSERT_EQ(list.size(), 3);
    EXPECT_FALSE(list[0].exists);
    EXPECT_EQ(list[1].name, QStringLiteral("Kept"));
    // macroID() keeps the slot within 1 to 3, so 0 gives the first ID and 5 the last. It answers
    // even when the mouse has sent nothing.
    EXPECT_EQ(macros->macroID(0), 1);
    EXPECT_EQ(macros->macroID(5), 3);
}

TEST_F(QuessaMouseMacroTest, ASaveOfANewIDWritesInPiecesOf51AndReadsBack)
{
    const QuessaMouseMacro m = macroOfBytes(2, 120);
    ASSERT_EQ(encodeQuessaMouseMacroEvents(m).size(), 120);
    EXPECT_EQ(save(m), true);
    EXPECT_EQ(mouse->macros.value(2).data, encodeQuessaMouseMacroEvents(m));
    // space, ID list, create, info, three writes, info, three reads.
    EXPECT_EQ(macroCommandIds(), (QList<quint8>{0x80, 0x85, 0x01, 0x81, 0x03, 0x03, 0x03, 0x81, 0x83, 0x83, 0x83}));
    // The offset's four bytes stand at 8 to 11 and the count at 12. The two high bytes are
    // ignored, as these offsets stay far below 65536. 120 bytes split into 51 + 51 + 18.
    QList<std::pair<int, int>> writes;
    for (const QByteArray &p : packets())
        if (quint8(p.at(5)) == 0x03 && quint8(p.at(4)) == 0x04)
            writes.append({quint8(p.at(10)) << 8 | quint8(p.at(11)), quint8(p.at(12))});
    EXPECT_EQ(writes, (QList<std::pair<int, int>>{{0, 51}, {51, 51}, {102, 18}}));
    // The create must announce the full length, 78 hex = 120, before any data goes out, because
    // the mouse refuses writes past the created length.
    const QByteArray create = packets().at(2);
    EXPECT_EQ(create.mid(2, 10), mhex("0206040100020000 0078"));
}

TEST_F(QuessaMouseMacroTest, ASaveOverAnExistingIDDeletesItFirst)
{
    mouse->putMacro(2, mhex("0204030402050305"));
    const QuessaMouseMacro m = macroWith(2, {keyStep(6, TS::down), delayStep(30), keyStep(6, TS::up)});
    EXPECT_EQ(save(m), true);
    // 0206 presses the key, 201E is the delay of 30 ms and 0306 releases it: six bytes, so one
    // write and one read are enough.
    EXPECT_EQ(mouse->macros.value(2).data, mhex("0206201E0306"));
    // The old macro is read (its info, its data) before it is deleted.
    EXPECT_EQ(macroCommandIds(), (QList<quint8>{0x80, 0x85, 0x81, 0x83, 0x02, 0x85, 0x01, 0x81, 0x03, 0x81, 0x83}));
}

TEST_F(QuessaMouseMacroTest, EndingsThatLookLikePaddingSaveAndLoadWhole)
{
    const QList<QList<QuessaMouseMacroAction>> endings = {
        {buttonStep(1, TS::down), delayStep(20), buttonStep(1, TS::up)},                 // ... 01 00
        {keyStep(4, TS::down), buttonStep(0x11, TS::down), buttonStep(0x11, TS::up)},    // ... 10 FF
        {keyStep(4, TS::down), keyStep(4, TS::up), delayStep(256)},                     // ... 21 01 00
    };
    // The emulated mouse pads its replies with this byte. Both fillers are tried because the
    // endings finish in 00 or FF: trimming the padding by value would eat the last data byte, so
    // the length from the info has to decide.
    for (const char filler : {'\0', char(0xFF)}) {
        for (const auto &actions : endings) {
            mouse->macros.clear();
            mouse->macroFiller = filler;
            const QuessaMouseMacro m = macroWith(1, actions);
            EXPECT_EQ(save(m), true) << int(filler);
            // This second read is separate from the one inside the save, so it shows that a plain
            // read keeps the ending too.
            const auto back = readEvents(1);
            ASSERT_TRUE(back);
            EXPECT_EQ(*back, encodeQuessaMouseMacroEvents(m)) << int(filler);
            QuessaMouseMacro decoded = QuessaMouseMacro::empty(1);
            decodeQuessaMouseMacroEvents(*back, decoded);
            // A wheel press and its release are one step, read back as one action.
            EXPECT_EQ(decoded.actions.size(), actions.size() - (actions.last().value == 0x11 ? 1 : 0))
                << int(filler) << " " << back->toHex().constData();
        }
    }
}

TEST_F(QuessaMouseMacroTest, AReadOfUnknownLengthEndsAtThePadding)
{
    const QByteArray events = encodeQuessaMouseMacroEvents(macroOfBytes(1, 60));
    mouse->putMacro(1, events);
    // The info is refused: the length is not known.
    mouse->failCommands.insert(0x0481);
    const auto back = readEvents(1);
    ASSERT_TRUE(back);
    // 60 bytes fill the first piece and 9 bytes of the second, whose other 42 are padding. They
    // are returned with the data, since without a length nothing tells them apart; the first 60
    // bytes are the macro. The third piece ends the read and is dropped.
    EXPECT_EQ(back->size(), 102) << "two pieces, the third is padding only";
    EXPECT_EQ(back->first(60), events);
    EXPECT_EQ(macroCommandIds(), (QList<quint8>{0x81, 0x83, 0x83, 0x83}));
}

TEST_F(QuessaMouseMacroTest, FailuresEndTheSaveWithFalse)
{
    struct Case {
        const char *what;
        std::function<void(EmulatedQuessaMouse *)> fault;
    };
    const Case cases[] = {
        {"create refused", [](EmulatedQuessaMouse *m) { m->failCommands.insert(0x0401); }},
        {"write refused", [](EmulatedQuessaMouse *m) { m->failCommands.insert(0x0403); }},
        {"silence", [](EmulatedQuessaMouse *m) { m->setSilent(true); }},
        {"read-back refused", [](EmulatedQuessaMouse *m) { m->failCommands.insert(0x0483); }},
    };
    for (const Case &c : cases) {
        // Faults and macros are reset before each case, as failCommands and the silence last until
        // they are cleared. Without the reset, a later case could fail for an earlier one's
        // reason.
        mouse->macros.clear();
        mouse->failCommands.clear();
        mouse->setSilent(false);
        c.fault(mouse);
        EXPECT_EQ(save(macroOfBytes(1, 10)), false) << c.what;
    }
    mouse->failCommands.clear();
    mouse->setSilent(false);
    // An empty macro has no event bytes, and the mouse refuses a create of length 0.
    EXPECT_EQ(save(QuessaMouseMacro::empty(1)), false) << "an empty macro sends nothing";
    // A delay alone is enough to be a macro. This save also shows that none of the failed ones
    // left the queue blocked.
    EXPECT_EQ(save(macroWith(1, {delayStep(10)})), true) << "a fresh save works";
}

// A save over M2, which holds a macro of three pieces: the old macro is
// read, deleted, the new one created and written. A piece of the new one
// refused or unanswered (the first, a middle, the last) ends the save
// failed with the old macro written back whole; an old macro that cannot
// be read is not deleted at all.
TEST_F(QuessaMouseMacroTest, ASaveThatFailsAfterTheDeletePutsTheOldMacroBack)
{
    using Fault = EmulatedDevice::RequestFault;
    constexpr quint32 kWritePiece = 0x0403, kReadPiece = 0x0483;
    // 140 bytes make pieces of 51, 51 and 38, so putting the old macro back also takes three
    // writes. The 150 bytes of the new one differ in length, which lets the comparison tell the
    // two apart.
    const QByteArray old = encodeQuessaMouseMacroEvents(macroOfBytes(2, 140));
    ASSERT_GT(old.size(), 2 * 51) << "three pieces";
    const QuessaMouseMacro fresh = macroWith(2, {keyStep(6, TS::down), delayStep(30), keyStep(6, TS::up),
                                                 keyStep(7, TS::down), delayStep(40), keyStep(7, TS::up)});
    struct Case {
        const char *what;
        int piecesTaken; // before the failing one
        Fault fault;
        // The defaults suit the write faults. Only the last case names its own kind and expects
        // that no delete is sent.
        quint32 kind = kWritePiece;
        bool deleted = true;
    };
    const Case cases[] = {
        {"the first piece refused", 0, Fault::Refuse},
        {"a middle piece refused", 1, Fault::Refuse},
        {"the last piece refused", 2, Fault::Refuse},
        {"the first piece unanswered", 0, Fault::Silent},
        {"the last piece unanswered", 2, Fault::Silent},
        {"the old macro unreadable", 0, Fault::Refuse, kReadPiece, false},
    };
    // The new macro spans three pieces too.
    const QuessaMouseMacro longer = macroOfBytes(2, 150);
    ASSERT_NE(encodeQuessaMouseMacroEvents(longer), old);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        mouse->macros.clear();
        mouse->clearFaults();
        mouse->putMacro(2, old);
        const qsizetype mark = packets().size();
        if (c.kind == kWritePiece) {
            // Late with a delay of 0 lets these pieces through while still counting them, so the
            // real fault meets the next one: with 2 taken, it is the third write that fails.
            if (c.piecesTaken > 0)
                mouse->failRequests(c.kind, c.piecesTaken, Fault::Late, 0);
            // The fault is queued for a single request after those. The writes that put the old
            // macro back use the same command and must go through, so it may not last longer.
            mouse->thenFailRequests(c.kind, 1, c.fault);
        } else {
            mouse->failRequests(c.kind, 1, c.fault);
        }
        EXPECT_EQ(save(longer), false);
        // Had the fault not been met, the save would have ended false for some other reason and
        // the case would prove nothing.
        EXPECT_EQ(mouse->requestFaultsLeft(c.kind), 0) << "the fault was not met";
        ASSERT_TRUE(mouse->macros.contains(2)) << "M2 is gone";
        EXPECT_EQ(mouse->macros.value(2).data.toHex(), old.toHex()) << "M2 holds what it held";
        bool deleteSent = false;
        // Only packets after the mark are searched, because the recording runs on through all the
        // cases. 02, 04, 02 at bytes 2, 4 and 5 is the macro delete.
        for (const QByteArray &p : packets().mid(mark))
            deleteSent = deleteSent || (quint8(p.at(2)) == 0x02 && quint8(p.at(4)) == 0x04 && quint8(p.at(5)) == 0x02);
        EXPECT_EQ(deleteSent, c.deleted);
    }
    // Nothing in the way: the new macro is saved.
    mouse->clearFaults();
    EXPECT_EQ(save(fresh), true);
    EXPECT_EQ(mouse->macros.value(2).data, encodeQuessaMouseMacroEvents(fresh));
}

// The slot list loaded with one of its reads refused (the count, the ID
// list, a button's binding): the page does not know what the mouse holds.
// A save with its bindings and a delete then write nothing; the list
// loaded whole, both go out.
TEST_F(QuessaMouseMacroTest, NothingIsWrittenOverASlotListNotRead)
{
    using Fault = EmulatedDevice::RequestFault;
    using Outcome = QuessaMouseMacroDataManager::SaveOutcome;
    const QuessaMouseMacro fresh = macroWith(1, {keyStep(6, TS::down), delayStep(30), keyStep(6, TS::up)});
    const struct {
        const char *read;
        quint32 kind;
    } cases[] = {{"the count", 0x0484}, {"the ID list", 0x0485}, {"a binding", 0x0380}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.read);
        mouse->macros.clear();
        mouse->putMacro(2, mhex("02040304"));
        // One refusal only, used up by the first load, so the second load in the same round can
        // read everything.
        mouse->failRequests(c.kind, 1, Fault::Refuse);
        load();
        EXPECT_FALSE(macros->slotsRead());
        // The recording is cleared after the failed load, so the count of state-changing requests
        // covers just the save and the delete.
        mouse->clearRecorded();
        std::optional<Outcome> saved;
        macros->saveWithBindings(fresh, QuessaMouseMacro::empty(1), [&saved](Outcome o) { saved = o; }, nullptr);
        std::optional<bool> deleted;
        QuessaMouseMacro second = QuessaMouseMacro::empty(2);
        second.macroID = 2;
        macros->deleteMacro(second, [&deleted](bool ok) { deleted = ok; });
        settle();
        // notRead is an outcome of its own, so a caller can tell that nothing was tried from a
        // save that failed on the mouse. The delete has only a bool and reports false.
        EXPECT_EQ(saved, std::optional<Outcome>(Outcome::notRead));
        EXPECT_EQ(deleted, std::optional<bool>(false));
        EXPECT_EQ(mouse->stateChangingRequests(), 0) << "written over a slot list not read";
        EXPECT_TRUE(mouse->macros.contains(2)) << "M2 is gone";
        EXPECT_FALSE(mouse->macros.contains(1));
        // Read whole, the save and the delete go out.
        load();
        ASSERT_TRUE(macros->slotsRead());
        // saved and deleted still hold the results of the refused calls, so the changed values
        // below prove that the new callbacks ran.
        macros->saveWithBindings(fresh, QuessaMouseMacro::empty(1), [&saved](Outcome o) { saved = o; }, nullptr);
        macros->deleteMacro(second, [&deleted](bool ok) { deleted = ok; });
        settle();
        EXPECT_EQ(saved, std::optional<Outcome>(Outcome::saved));
        EXPECT_EQ(deleted, std::optional<bool>(true));
        EXPECT_EQ(mouse->macros.value(1).data, encodeQuessaMouseMacroEvents(fresh));
        EXPECT_FALSE(mouse->macros.contains(2));
    }
}

TEST_F(QuessaMouseMacroTest, ACreateRefusedWhileTheIDIsStillListedIsRecovered)
{
    mouse->putMacro(3, mhex("02040304"));
    // The first delete is refused: the ID is still listed, the create is
    // refused, and the save deletes once more and creates again.
    mouse->refuseDeletes = 1;
    EXPECT_EQ(save(macroOfBytes(3, 6)), true);
    // The first delete and the first create are refused, the second of each succeeds, so each
    // command appears twice. The data check shows that the write followed the second create.
    EXPECT_EQ(macroCommandIds().count(0x01), 2);
    EXPECT_EQ(macroCommandIds().count(0x02), 2);
    EXPECT_EQ(mouse->macros.value(3).data, encodeQuessaMouseMacroEvents(macroOfBytes(3, 6)));
}

TEST_F(QuessaMouseMacroTest, ADeleteGivesEveryButtonThatRanTheMacroItsOwnFunctionBack)
{
    mouse->putMacro(2, mhex("02040304"));
    // 12 hex is function 18, the toggle, with ID 2. Two buttons run the same macro, so the delete
    // has two mappings to give back.
    mouse->mappings.insert(quint16(0 << 8 | 5), mhex("120002"));
    mouse->mappings.insert(quint16(0 << 8 | 4), mhex("120002"));
    const QList<QuessaMouseMacro> list = load();
    ASSERT_EQ(list[1].boundButtons, (QSet<MouseButtonID>{MouseButtonID::forward, MouseButtonID::back}));
    // The recording is cleared after the load, so the packets taken below start with the delete.
    mouse->clearRecorded();
    const quint16 before = quint16(mouse->packets().size());
    std::optional<bool> out;
    macros->deleteMacro(list[1], [&out](bool ok) { out = ok; });
    settle();
    EXPECT_EQ(out, true);
    EXPECT_FALSE(mouse->macros.contains(2));
    const QList<QByteArray> sent = mouse->packets().mid(before);
    ASSERT_GE(sent.size(), 3);
    // The delete goes out first, and the buttons change only once it has succeeded. Each then gets
    // function 1 with its own button number as the param: 0105 for button 5, 0104 for button 4.
    EXPECT_EQ(sent[0].mid(2, 6), mhex("020204020002"));
    EXPECT_EQ(sent[1].mid(2, 10), mhex("0206030000050001 0105"));
    EXPECT_EQ(sent[2].mid(2, 10), mhex("0206030000040001 0104"));
    EXPECT_EQ(mouse->mappings.value(5), mhex("0105"));
    EXPECT_EQ(mouse->mappings.value(4), mhex("0104"));
    EXPECT_TRUE(macros->buttonBindings.isEmpty());

    // A refused delete changes nothing and says so.
    mouse->putMacro(1, mhex("0204"));
    // Setting this after the successful delete makes the next one the first to be refused. The
    // result variable still holds true, so the false below comes from this call.
    mouse->failCommands.insert(0x0402);
    macros->deleteMacro(list[0], [&out](bool ok) { out = ok; });
    settle();
    EXPECT_EQ(out, false);
    EXPECT_TRUE(mouse->macros.contains(1));
}

TEST_F(QuessaMouseMacroTest, BindWritesTheMappingAndItsCacheEntry)
{
    // The mapping goes to the active profile. Setting it to 1 makes the profile visible in the
    // packet and in the cache key, where 0 could pass for padding.
    store->activeProfileID = 1;
    QuessaMouseMacro m = QuessaMouseMacro::empty(2);
    m.execution = QuessaMouseMacroExecution::once;
    m.loopCount = 3;
    std::optional<bool> out;
    macros->bindMacro(m, MouseButtonID::back, [&out](bool ok) { out = ok; });
    settle();
    EXPECT_EQ(out, true);
    const QByteArray write = packets().first();
    EXPECT_EQ(write.mid(2, 4), mhex("02080300"));
    // Profile 1, button 4, a zero, function 10 hex, a length of 3, then ID 2 and loop 3. The cache
    // entry below holds the same function and params without the length.
    EXPECT_EQ(write.mid(6, 8), mhex("0104001003000203"));
    EXPECT_EQ(QuessaMouseMappingCache::baseline(1, 4), (std::optional<std::pair<quint8, QByteArray>>{{16, mhex("000203")}}));
    EXPECT_EQ(commands().last(), 0x0380) << "the read-back follows";

    QuessaMouseMacro toggle = QuessaMouseMacro::empty(1);
    const qsizetype before = packets().size();
    macros->bindMacro(toggle, MouseButtonID::forward, [&out](bool ok) { out = ok; });
    settle();
    // A fresh macro runs as a toggle, function 12 hex. It sends no loop count, so the length is 2
    // and only the ID follows.
    EXPECT_EQ(packets().at(before).mid(6, 7), mhex("01050012020001"));

    // A refused write is reported and leaves the cache alone.
    mouse->failCommands.insert(0x0300);
    macros->bindMacro(m, MouseButtonID::left, [&out](bool ok) { out = ok; });
    settle();
    EXPECT_EQ(out, false);
    EXPECT_FALSE(QuessaMouseMappingCache::baseline(1, 1));
}

TEST_F(QuessaMouseMacroTest, RenamesAreKeptLocallyWhateverTheMouseSays)
{
    std::optional<bool> out;
    // The mouse gets the name with its spaces, while the local copy is trimmed. The two can differ
    // after one rename.
    macros->renameMacro(1, QStringLiteral("  Fire  "), [&out](bool ok) { out = ok; });
    settle();
    EXPECT_EQ(out, true);
    EXPECT_EQ(mouse->macroNames.value(1), QStringLiteral("  Fire  ")) << "sent as handed in";
    EXPECT_EQ(QuessaMouseMacroDataManager::localName(1), QStringLiteral("Fire"));

    // The callback still reports true when the mouse refuses, since the name was kept locally. A
    // caller cannot learn from it whether the mouse took the name.
    mouse->failCommands.insert(0x0406);
    macros->renameMacro(2, QStringLiteral("Refused"), [&out](bool ok) { out = ok; });
    settle();
    EXPECT_EQ(out, true);
    EXPECT_EQ(QuessaMouseMacroDataManager::localName(2), QStringLiteral("Refused"));
    // A name of spaces only is empty once trimmed and removes the local entry instead of storing
    // an empty one.
    macros->renameMacro(2, QStringLiteral("   "), [&out](bool ok) { out = ok; });
    settle();
    EXPECT_FALSE(QuessaMouseMacroDataManager::localName(2));
}

TEST_F(QuessaMouseMacroTest, ACorruptNameStoreIsSetAsideNotReplaced)
{
    // Reading the names is what notices the broken text: it returns an empty map and moves the
    // text to a key of its own. The next rename writes a new store, and without that copy the old
    // text would be lost.
    Settings::open()->setValue(QString::fromLatin1(QuessaMouseMacroDataManager::namesKey), QStringLiteral("{not json"));
    EXPECT_TRUE(QuessaMouseMacroDataManager::localMacroNames().isEmpty());
    const QString aside = MacroListStore::asideKeyFor(QString::fromLatin1(QuessaMouseMacroDataManager::namesKey), 1);
    EXPECT_TRUE(Settings::open()->contains(aside));
    QuessaMouseMacroDataManager::setLocalName(QStringLiteral("New"), 1);
    EXPECT_TRUE(Settings::open()->contains(aside)) << "the copy stays";
    EXPECT_EQ(QuessaMouseMacroDataManager::localName(1), QStringLiteral("New"));
}

TEST_F(QuessaMouseMacroTest, ChainsRunOneAtATimeInCallOrder)
{
    mouse->putMacro(1, mhex("02040304"));
    std::optional<bool> saved;
    QList<QuessaMouseMacro> loaded;
    // Both calls are made before anything settles, so the load is still running when the save is
    // asked for. If the two mixed, the save could work from a half-read slot list.
    macros->loadMacros([&loaded](const QList<QuessaMouseMacro> &l) { loaded = l; });
    macros->saveMacro(macroOfBytes(2, 4), [&saved](bool ok) { saved = ok; });
    settle();
    EXPECT_EQ(loaded.size(), 3);
    EXPECT_EQ(saved, true);
    const QList<quint16> c = commands();
    // The load's 13 requests come first, then the save's space record.
    ASSERT_GT(c.size(), 14);
    // The load takes the indexes 0 to 12, so the save's first request, for the space, must be at
    // 13.
    EXPECT_EQ(c.at(0), 0x0484);
    EXPECT_EQ(c.at(13), 0x0480);
}

} // namespace

namespace {

// A link that answers each read with the next scripted piece.
class ScriptedMacroLink : public ConfigTransferLink
{
public:
    // Asking beyond the last piece gives an empty array, which ends a read like a real empty
    // answer. The count in asked therefore has to be checked as well as the data.
    QList<QByteArray> pieces;
    int asked = 0;
    bool send(Request, const QByteArray &) override
    {
        const QByteArray next = pieces.value(asked++);
        // The answer is queued, not emitted inside send(), so the transfer has finished sending
        // before it hears back. The piece is captured by value because next is gone by then.
        QMetaObject::invokeMethod(this, [this, next] { emit answered(next); }, Qt::QueuedConnection);
        return true;
    }
    void release() override {}
};

TEST(QuessaMouseMacroReadToEndTest, AReadOfUnknownLengthEndsWhereTheDataEnds)
{
    const QByteArray full(51, 'a');
    struct Case {
        const char *what;
        QList<QByteArray> pieces;
        quint32 cap;
        QByteArray block;
        int asked;
    };
    // A piece counts as filler only if it is 00 or FF throughout: 50 zeros and an x are data and
    // are kept whole. Anything shorter than 51 bytes ends the read after being kept. With a cap of
    // 102, two full pieces reach it and the third is not asked for.
    const Case cases[] = {
        {"a short piece is kept and ends it", {full, QByteArray(10, 'b')}, 8192, full + QByteArray(10, 'b'), 2},
        {"an empty piece ends it", {full, {}}, 8192, full, 2},
        {"zero filler is not kept", {full, QByteArray(51, '\0')}, 8192, full, 2},
        {"FF filler is not kept", {QByteArray(51, char(0xFF))}, 8192, {}, 1},
        {"mixed bytes are data", {QByteArray(50, '\0') + "x", QByteArray(3, 'c')}, 8192,
         QByteArray(50, '\0') + "x" + QByteArray(3, 'c'), 2},
        {"the cap ends it", {full, full, full}, 102, full + full, 2},
    };
    for (const Case &c : cases) {
        // The link is declared before the transfer that points to it, so it is destroyed after it.
        ScriptedMacroLink link;
        link.pieces = c.pieces;
        ChunkedTransfer transfer;
        transfer.setLink(&link);
        transfer.setFraming(quessaMouseMacroFraming(1));
        std::optional<ChunkedTransfer::ReadResult> out;
        transfer.readToEnd(c.cap, [&out](const ChunkedTransfer::ReadResult &r) { out = r; });
        // The queued answers need the event loop. Ten passes are more than the two pieces at most
        // that a case asks for, and the bound stops a read that does not end from hanging the
        // test.
        for (int i = 0; i < 10 && !out; ++i)
            QCoreApplication::processEvents();
        ASSERT_TRUE(out) << c.what;
        // The outer optional says that the callback ran, the inner one that the read succeeded. An
        // empty block, as in the FF case, is still a success.
        ASSERT_TRUE(out->has_value()) << c.what;
        EXPECT_EQ(**out, c.block) << c.what;
        EXPECT_EQ(link.asked, c.asked) << c.what;
    }
}

} // namespace
