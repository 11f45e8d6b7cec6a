/*
 * Feeds key events with chosen scan codes and timestamps to a widget and checks what the
 * application-wide key monitor reports. The monitor queues its reports, so each test sends events
 * and then flushes the event loop to collect them. Durations and intervals come from the
 * timestamps in the events, which makes them exact and independent of how fast the test runs.
 */
#include "macro/CommandKeyMonitor.h"
#include "macro/KeyCodeMapper.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

#include <memory>

namespace {

// XKB key codes of a few keys.
constexpr quint32 kA = 38, kB = 56, kLShift = 50, kRShift = 62, kLCtrl = 37, kRCtrl = 105, kRAlt = 108;

struct Report
{
    std::optional<KeyConfig> key;
    bool pressed;
    qint64 duration;
    qint64 interval;
    // Compares all four fields, so a wrong duration or interval fails a test just like a wrong
    // key.
    bool operator==(const Report &) const = default;
};

class KeyCaptureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        monitor = std::make_unique<CommandKeyMonitor>();
        // The last argument of the callback is not recorded, so no test here depends on it.
        monitor->onKeyStateChanged = [this](std::optional<KeyConfig> k, bool p, qint64 d, qint64 i, quint32) {
            reports.push_back({k, p, d, i});
        };
    }

    // Sends a key event to a widget, as the window system would; the
    // monitor sees it through its application filter.
    void key(QEvent::Type type, quint32 scan, quint64 ms, bool autoRepeat = false, int qtKey = Qt::Key_unknown)
    {
        // The key symbol is unknown by default and the native virtual key is 0, so the scan code
        // is what identifies the key.
        QKeyEvent ev(type, qtKey, Qt::NoModifier, scan, 0, 0, QString(), autoRepeat);
        ev.setTimestamp(ms);
        QCoreApplication::sendEvent(&target, &ev);
    }
    void press(quint32 scan, quint64 ms, bool repeat = false) { key(QEvent::KeyPress, scan, ms, repeat); }
    void release(quint32 scan, quint64 ms, bool repeat = false) { key(QEvent::KeyRelease, scan, ms, repeat); }
    std::vector<Report> flush()
    {
        // Runs the queued reports before copying them; the list is then emptied, so each flush
        // returns what came since the last one.
        QCoreApplication::processEvents();
        auto out = reports;
        reports.clear();
        return out;
    }

    QWidget target;
    std::unique_ptr<CommandKeyMonitor> monitor;
    std::vector<Report> reports;
};

} // namespace

TEST_F(KeyCaptureTest, PressAndReleaseReportDurationAndInterval)
{
    press(kA, 1000);
    release(kA, 1250);
    press(kB, 1400);
    release(kB, 1410);
    // The interval runs from press to press: 1400 - 1000 = 400, not the 150 since the release of
    // A. The first press and the releases report 0.
    const std::vector<Report> want = {
        {KeyConfig::k_A, true, 0, 0},
        {KeyConfig::k_A, false, 250, 0},
        {KeyConfig::k_B, true, 0, 400},
        {KeyConfig::k_B, false, 10, 0},
    };
    EXPECT_EQ(flush(), want);
}

TEST_F(KeyCaptureTest, AutoRepeatReportsNothingButRestampsTheLastPress)
{
    press(kA, 1000);
    release(kA, 1500, true);
    press(kA, 1500, true);
    release(kA, 1530, true);
    press(kA, 1530, true);
    release(kA, 1600);
    press(kB, 1700);
    // The release counts from the first press, 1600 - 1000 = 600, but the next interval counts
    // from the last repeat, 1700 - 1530 = 170.
    const std::vector<Report> want = {
        {KeyConfig::k_A, true, 0, 0},
        {KeyConfig::k_A, false, 600, 0},
        {KeyConfig::k_B, true, 0, 170},
    };
    EXPECT_EQ(flush(), want);
}

TEST_F(KeyCaptureTest, LeftAndRightModifiersAreToldApart)
{
    struct Case { quint32 scan; KeyConfig key; };
    const Case cases[] = {{kLShift, KeyConfig::k_Shift}, {kRShift, KeyConfig::k_rShift}, {kLCtrl, KeyConfig::k_Ctrl},
                          {kRCtrl, KeyConfig::k_rCtrl}, {kRAlt, KeyConfig::k_rAlt}};
    quint64 t = 100;
    for (const auto &c : cases) {
        press(c.scan, t);
        release(c.scan, t + 5);
        t += 100;
        const auto got = flush();
        ASSERT_EQ(got.size(), 2u);
        EXPECT_EQ(got[0].key, c.key);
        EXPECT_EQ(got[1].key, c.key);
    }
    // Without a native code the key symbol decides (X keysyms Shift_L/R).
    EXPECT_EQ(KeyCodeMapper::mapQtKey(Qt::Key_Shift, 0xffe2, false), KeyConfig::k_rShift);
    EXPECT_EQ(KeyCodeMapper::mapQtKey(Qt::Key_Shift, 0xffe1, false), KeyConfig::k_Shift);
    // The last argument marks the keypad, which separates the two keys for the digit 5.
    EXPECT_EQ(KeyCodeMapper::mapQtKey(Qt::Key_5, 0, true), KeyConfig::k_Num5);
    EXPECT_EQ(KeyCodeMapper::mapQtKey(Qt::Key_5, 0, false), KeyConfig::k_5);
}

TEST_F(KeyCaptureTest, StrayReleasesAndUnknownKeys)
{
    release(kA, 50); // never seen pressed
    press(250, 100); // in no table
    release(250, 130);
    // The stray release neither reports nor counts as a press, so the next interval is still 0. A
    // key without a mapping is reported without a name but timed as usual, 130 - 100 = 30.
    const std::vector<Report> want = {{std::nullopt, true, 0, 0}, {std::nullopt, false, 30, 0}};
    EXPECT_EQ(flush(), want);
}

TEST_F(KeyCaptureTest, DestroyedMonitorDeliversNothingMore)
{
    press(kA, 10);
    // The report of the first press is still queued here and must die with the monitor. The press
    // after that shows that the application filter is gone too.
    monitor.reset();
    EXPECT_TRUE(flush().empty());
    press(kB, 20);
    EXPECT_TRUE(flush().empty());
}

TEST_F(KeyCaptureTest, KeyHeldWhileTheApplicationLostFocusStartsAfresh)
{
    press(kA, 10);
    QEvent deactivate(QEvent::ApplicationDeactivate);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &deactivate);
    press(kA, 500);
    const auto got = flush();
    // Losing focus reports no release of its own. It forgets that A was held, yet keeps the time
    // of the last press: 500 - 10 = 490.
    ASSERT_EQ(got.size(), 2u);
    EXPECT_TRUE(got[1].pressed);
    EXPECT_EQ(got[1].interval, 490);
}
