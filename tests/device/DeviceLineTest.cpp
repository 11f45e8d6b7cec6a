// One physical device's line: turns of several families, one out at a
// time in the order asked, a waiting turn ended before it starts, and the
// answers owed to requests that have ended, a request waiting for those
// it could be taken for, and the device gone.

#include "device/DeviceLine.h"
#include "platform/Scheduler.h"

#include <gtest/gtest.h>

namespace {

using F = DataManagerFamily;

TEST(DeviceLine, TurnsOfSeveralFamiliesGoOneAtATimeInTheOrderAsked)
{
    DeviceLine line(7);
    QStringList started;
    DeviceLine::Turn keyboardTurn = 0, mouseTurn = 0, laterTurn = 0;
    keyboardTurn = line.ask(F::STamskKB, [&](DeviceLine::Turn) { started << "keyboard"; });
    mouseTurn = line.ask(F::STamskMouse, [&](DeviceLine::Turn) { started << "mouse"; });
    laterTurn = line.ask(F::STamskKB, [&](DeviceLine::Turn) { started << "keyboard again"; });
    EXPECT_EQ(started, QStringList{"keyboard"}) << "the first starts within its ask, the others wait";
    EXPECT_EQ(line.holder(), F::STamskKB);
    // A waiting turn ended leaves the line unstarted; ending one twice, or
    // one the line never gave, changes nothing.
    line.end(mouseTurn);
    line.end(999);
    EXPECT_EQ(line.holder(), F::STamskKB);
    line.end(keyboardTurn);
    EXPECT_EQ(started, (QStringList{"keyboard", "keyboard again"}));
    EXPECT_TRUE(line.isOut(laterTurn));
    line.end(keyboardTurn);
    EXPECT_TRUE(line.isOut(laterTurn));
    line.end(laterTurn);
    EXPECT_TRUE(line.isFree());
    EXPECT_EQ(line.holder(), std::nullopt);
    // A turn that ends within its start lets the next start after it.
    line.ask(F::STamskMouse, [&](DeviceLine::Turn t) {
        started << "mouse at once";
        line.end(t);
    });
    EXPECT_TRUE(line.isFree());
    EXPECT_EQ(started.last(), QStringLiteral("mouse at once"));
}

TEST(DeviceLine, AnOwedAnswerIsTakenOnceAndOnlyUntilItsTime)
{
    DeviceLine line(7);
    const auto named = [](char c) { return [c](const QByteArray &r) { return r.startsWith(c); }; };
    line.owe(named('a'), 1000);
    line.owe(named('a'), 1000);
    line.owe(named('b'), 500);
    EXPECT_FALSE(line.takeOwed("c", 100)) << "not owed";
    EXPECT_TRUE(line.takeOwed("a", 100));
    EXPECT_TRUE(line.takeOwed("a", 200)) << "owed twice";
    EXPECT_FALSE(line.takeOwed("a", 300)) << "owed no more";
    EXPECT_FALSE(line.takeOwed("b", 600)) << "past its time";
}

// What lapses by an entry's own rule: a request of its name asked makes its
// answers that request's, a request answered in order ends the entries of
// a device that answers in order (not the others'), an entry owes as many
// answers as it was given, and a device gone owes nothing.
TEST(DeviceLine, OwedAnswersLapseByTheRuleTheyWereOwedUnder)
{
    const auto named = [](char c) { return [c](const QByteArray &r) { return r.startsWith(c); }; };
    enum class Then { Nothing, AskedA, AskedOther, AnsweredInOrder, Gone };
    struct Row {
        const char *name;
        Then then;
        // Whether an 'a' (owed twice, named 1, in order) and a 'k' (a
        // keyboard's, unnamed) are owed then, and a second 'a' after the first.
        bool a, aAgain, k;
    };
    const Row rows[] = {
        {"nothing happens", Then::Nothing, true, true, true},
        {"a request of the same name asked", Then::AskedA, false, false, true},
        {"a request of another name asked", Then::AskedOther, true, true, true},
        {"a request answered in order", Then::AnsweredInOrder, false, false, true},
        {"the device gone", Then::Gone, false, false, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        DeviceLine line(7);
        line.owe({.matches = named('a'), .untilMs = 1000, .answers = 2, .request = 1, .inOrder = true});
        line.owe(named('k'), 1000);
        if (row.then == Then::AskedA)
            line.asked(1);
        else if (row.then == Then::AskedOther)
            line.asked(2);
        else if (row.then == Then::AnsweredInOrder)
            line.answeredInOrder();
        else if (row.then == Then::Gone)
            line.deviceGone();
        EXPECT_EQ(line.isOwed("a", 100), row.a) << "a peek takes nothing";
        EXPECT_EQ(line.takeOwed("a", 100), row.a);
        EXPECT_EQ(line.takeOwed("a", 100), row.aAgain);
        EXPECT_FALSE(line.takeOwed("a", 100)) << "owed twice, no more";
        EXPECT_EQ(line.takeOwed("k", 100), row.k);
        EXPECT_FALSE(line.owes(100));
    }
}

// The device gone, nothing on its line waits for it: the turn out and every
// waiting turn asked with a gone handler end at once, each told, in the
// order asked; one asked from then on is told within its ask. A family that
// ends its own turns (no handler) is left to do so; its waiting turns start
// in their turn.
TEST(DeviceLine, TheDeviceGoneEndsTheTurnOutAndEveryWaitingTurnEachTold)
{
    struct Row {
        const char *name;
        // Whether the turn out was asked with a gone handler.
        bool outTold;
    };
    for (const Row &row : {Row{"the turn out told", true}, Row{"the turn out its family's to end", false}}) {
        SCOPED_TRACE(row.name);
        DeviceLine line(7);
        QStringList heard;
        const auto start = [&heard](const char *name) {
            return [&heard, name](DeviceLine::Turn) { heard << QStringLiteral("start ") + name; };
        };
        const auto gone = [&heard](const char *name) {
            return [&heard, name](DeviceLine::Turn) { heard << QStringLiteral("gone ") + name; };
        };
        const DeviceLine::Turn out = row.outTold ? line.ask(F::Controller, start("out"), gone("out"))
                                                 : line.ask(F::Controller, start("out"));
        line.ask(F::Controller, start("query"), gone("query"));
        const DeviceLine::Turn write = line.ask(F::Controller, start("write"));
        line.ask(F::STamskKB, start("keyboard"), gone("keyboard"));
        heard.clear();

        line.deviceGone();
        EXPECT_TRUE(line.isGone());
        if (row.outTold) {
            // The turn out ended at once: the turn without a handler starts
            // (its family finds the device gone).
            EXPECT_EQ(heard, (QStringList{"gone out", "gone query", "gone keyboard", "start write"}));
            EXPECT_TRUE(line.isOut(write));
        } else {
            EXPECT_EQ(heard, (QStringList{"gone query", "gone keyboard"}));
            EXPECT_TRUE(line.isOut(out));
            line.end(out);
            EXPECT_EQ(heard.last(), QStringLiteral("start write"));
        }
        line.end(write);
        EXPECT_TRUE(line.isFree());
        EXPECT_EQ(line.waiting(), 0);

        heard.clear();
        line.ask(F::Controller, start("later"), gone("later"));
        EXPECT_EQ(heard, QStringList{"gone later"}) << "told within its ask";
        EXPECT_TRUE(line.isFree());
        line.deviceGone();
        EXPECT_EQ(heard, QStringList{"gone later"}) << "once";
    }
}

// A request whose answer could not be told from one owed (the entry's own
// rule of alike requests) waits, and goes, on its own task, once every
// entry it is alike is in, stopped being owed, lapsed or the device gone;
// an unlike request goes within the call, and a request keeps waiting while
// one alike entry is left.
TEST(DeviceLine, ARequestAlikeAnAnswerOwedWaitsUntilItIsInOrLapsed)
{
    const auto named = [](char c) { return [c](const QByteArray &r) { return r.startsWith(c); }; };
    enum class Then { AnswersIn, AskedAlike, AnsweredInOrder, Gone, Lapsed };
    struct Row {
        const char *name;
        Then then;
    };
    const Row rows[] = {
        {"the answers owed come", Then::AnswersIn},
        {"a request of the owed name asked", Then::AskedAlike},
        {"a request answered in order", Then::AnsweredInOrder},
        {"the device gone", Then::Gone},
        {"their time past", Then::Lapsed},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        VirtualScheduler clock;
        DeviceLine line(7);
        // 'a' is owed twice to request 1 until 1000 and once more, by a
        // later entry, until 1500; request 1 and request 3 are alike it
        // (as a command's refusal names no offset), request 2 is not.
        const auto alike = [](quint64 request) { return request != 2; };
        line.owe({.matches = named('a'), .untilMs = 1000, .answers = 2, .request = 1, .inOrder = true,
                  .alike = alike});
        line.owe({.matches = named('a'), .untilMs = 1500, .answers = 1, .request = 1, .inOrder = true,
                  .alike = alike});
        QStringList went;
        EXPECT_FALSE(line.afterOwed(2, &clock, [&went] { went << "unlike"; }));
        EXPECT_EQ(went, QStringList{"unlike"}) << "within the call";
        EXPECT_TRUE(line.afterOwed(3, &clock, [&went] { went << "alike"; }));
        EXPECT_TRUE(line.hasWaiting());
        clock.advance(100);
        EXPECT_EQ(went, QStringList{"unlike"}) << "it waits";

        switch (row.then) {
        case Then::AnswersIn:
            EXPECT_TRUE(line.takeOwed("a", clock.now()));
            EXPECT_TRUE(line.takeOwed("a", clock.now()));
            clock.runDue();
            EXPECT_EQ(went, QStringList{"unlike"}) << "one answer is owed still";
            EXPECT_TRUE(line.takeOwed("a", clock.now()));
            break;
        case Then::AskedAlike:
            line.asked(1);
            break;
        case Then::AnsweredInOrder:
            line.answeredInOrder();
            break;
        case Then::Gone:
            line.deviceGone();
            break;
        case Then::Lapsed:
            clock.advance(1400 - clock.now());
            EXPECT_EQ(went, QStringList{"unlike"}) << "the later entry is owed still";
            clock.advance(100);
            EXPECT_EQ(went, QStringList{"unlike"}) << "owed until its time";
            clock.advance(1);
            break;
        }
        if (row.then != Then::Lapsed)
            EXPECT_EQ(went, QStringList{"unlike"}) << "on a task of its own";
        clock.runDue();
        EXPECT_EQ(went, (QStringList{"unlike", "alike"}));
        EXPECT_FALSE(line.hasWaiting());
        clock.runUntilIdle();
        EXPECT_EQ(went.size(), 2) << "once";
    }
}

} // namespace
