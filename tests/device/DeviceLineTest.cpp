// One physical device's line: turns of several families, one out at a
// time in the order asked, a waiting turn ended before it starts, and the
// answers owed to requests that have ended.

#include "device/DeviceLine.h"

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

} // namespace
