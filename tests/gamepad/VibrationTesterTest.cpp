/*
 * Plays scripts of trigger positions and button events into a VibrationTester on virtual time. The
 * tester asks its levels callback for the slider values, sends motor levels through the function
 * given to its constructor, and reports the running motors through onMotors. Both outputs are
 * recorded and compared after the script. The cases separate analog input, which has a start-up
 * pause and a repeat interval, from button input, which has neither here.
 */
#include "gamepad/VibrationTester.h"

#include <gtest/gtest.h>

namespace {

// One step of a script: at a time, the analog triggers or a button.
struct Step {
    qint64 at;
    int l2 = -1, r2 = -1;        // analog values, when >= 0
    const char *button = nullptr; // else a button event
    bool pressed = false;
};

struct Case {
    const char *what;
    std::pair<int, int> levels;
    QList<Step> script;
    QList<std::pair<int, int>> tests; // levels sent, in order
    std::pair<bool, bool> lastMotors;
};

TEST(VibrationTester, TriggersPlayTheirMotorsAtTheSlidersLevels)
{
    // Full travel at 300 ms sends a test, 400 ms is too soon to repeat, and 500 and 700 ms each
    // send again, which makes three. A steady 128 sends once, and letting go sends a single {0, 0}
    // however many zero readings follow.
    const Case cases[] = {
        {"L2 held then let go, both at 3", {3, 3},
         {{300, 128, 0}, {600, 0, 0}, {900, 0, 0}},
         {{3, 0}, {0, 0}}, {false, false}},
        {"held steady below full travel tests once", {3, 3},
         {{300, 128, 0}, {600, 128, 0}, {900, 128, 0}},
         {{3, 0}}, {true, false}},
        {"held at full travel repeats every 0.2 s", {2, 2},
         {{300, 255, 0}, {400, 255, 0}, {500, 255, 0}, {700, 255, 0}},
         {{2, 0}, {2, 0}, {2, 0}}, {true, false}},
        {"a motor at level 0 sends nothing", {0, 4},
         {{300, 200, 0}},
         {}, {false, false}},
        {"both held with only the right motor set", {0, 4},
         {{300, 200, 200}},
         {{0, 4}}, {false, true}},
        {"the first 0.2 s are ignored", {3, 3},
         {{100, 128, 0}},
         {}, {false, false}},
        {"buttons are taken at once", {5, 1},
         {{50, -1, -1, "L2", true}, {60, -1, -1, "R2", true}, {70, -1, -1, "L2", false}, {80, -1, -1, "R2", false},
          {90, -1, -1, "A", true}},
         {{5, 0}, {5, 1}, {0, 1}, {0, 0}}, {false, false}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        VirtualScheduler s;
        // Declared before the tester, so the list its callback refers to outlives it.
        QList<std::pair<int, int>> tests;
        VibrationTester t([&tests](int l, int r) { tests.append({l, r}); }, &s);
        t.levels = [&c] { return c.levels; };
        std::pair<bool, bool> motors{false, false};
        t.onMotors = [&motors](bool l, bool r) { motors = {l, r}; };
        t.observing = true;
        for (const Step &step : c.script) {
            // Moves the clock by the difference to the step's absolute time, so steps must be
            // listed in time order.
            s.advance(step.at - s.now());
            if (step.button)
                t.buttonChanged(QString::fromLatin1(step.button), step.pressed);
            else
                t.triggersMoved(step.l2, step.r2);
        }
        EXPECT_EQ(tests, c.tests);
        EXPECT_EQ(motors, c.lastMotors);
    }
}

TEST(VibrationTester, NothingWhileNotObserving)
{
    VirtualScheduler s;
    int tests = 0;
    VibrationTester t([&tests](int, int) { ++tests; }, &s);
    t.levels = [] { return std::pair{3, 3}; };
    // Passes the 0.2 s in which analog values are ignored, so the silence below comes from
    // observing being false.
    s.advance(1000);
    t.triggersMoved(255, 255);
    t.buttonChanged("L2", true);
    EXPECT_EQ(tests, 0);
    t.observing = true;
    t.buttonChanged("L2", false);
    EXPECT_EQ(tests, 1); // the release of both: one zero test
}

} // namespace
