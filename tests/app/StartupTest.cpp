/*
 * Launches the application shell through a harness on virtual time and checks what has happened by
 * the time launch() returns, and what comes only after settle(). The Startup cases follow one
 * path: build the harness, plug devices if the case needs them, launch, then look at the delegate,
 * backend and window. The SingleInstance cases work on the lock itself, with two objects in one
 * process or with a real second process. Their signals come through the real event loop, so they
 * wait with QTest::qWaitFor and not by advancing the scheduler.
 */
#include "ShellHarness.h"

#include "app/MainWindow.h"
#include "app/RootVC.h"
#include "app/ShellStyle.h"
#include "app/SingleInstance.h"

#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QMenuBar>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>
#include <QToolButton>

#include <cstdlib>

class Startup : public VirtualTimeTest {};

TEST_F(Startup, HubSubscribesBeforeTheMonitorStarts)
{
    ShellHarness h(scheduler);
    ASSERT_EQ(h.launch(), AppDelegate::LaunchResult::Launched);
    // Read before settle(), so the list holds the steps done inside launch() itself. The whole
    // list is compared, so adding, dropping or moving a step means changing it here too.
    const QStringList steps = h.delegate->launchSteps();
    const QStringList expected = {"environment", "singleInstance", "analytics", "launchReport", "language",
                                  "hubSubscribed", "monitorStarted", "languageObserver", "mainWindow",
                                  "menuTitles", "cfuDevices", "accessibility"};
    EXPECT_EQ(steps, expected);
    // The first network request waits until the window is on screen.
    EXPECT_EQ(h.launchReports, 0);
    h.settle();
    EXPECT_EQ(h.launchReports, 1);
}

// Devices plugged before launch and after it both reach the carousel.
TEST_F(Startup, DevicesPresentAtLaunchAndLaterAreFound)
{
    ShellHarness h(scheduler);
    EmulatedDevice *lunden = h.makeDevice("lunden");
    // Plugged before launch, so this device has to be picked up when the monitor starts, not as a
    // later arrival.
    h.plug(lunden);
    ASSERT_EQ(h.launch(), AppDelegate::LaunchResult::Launched);
    EXPECT_TRUE(h.backend.isStarted());
    h.settle();
    EXPECT_EQ(h.carousel(), QList<DeviceType>{DeviceType::Lunden});

    h.plug(h.makeDevice("corvat"));
    h.settle();
    // Corvat was plugged second but is expected first, so carousel order is not plug order. The
    // extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(h.carousel(), (QList<DeviceType>{DeviceType::Corvat, DeviceType::Lunden}));
    EXPECT_EQ(h.updateChecks, 1);
}

TEST_F(Startup, MainWindowShowsDeviceErrorsUntilDismissed)
{
    ShellHarness h(scheduler);
    ASSERT_EQ(h.launch(), AppDelegate::LaunchResult::Launched);
    // A child's isVisible() is true only while its window is shown too, so the window must be up
    // before the error line is checked.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(h.window()));
    emit h.backend.deviceError(QStringLiteral("No permission to open /dev/hidraw3"));
    QLabel *line = h.window()->deviceErrorLine();
    EXPECT_TRUE(line->isVisible());
    EXPECT_TRUE(line->text().contains("hidraw3"));
    QTest::mouseClick(line, Qt::LeftButton);
    EXPECT_FALSE(line->isVisible());
}

// The menu bar's extension button shows the shell's drawn chevrons (in the
// button text colour), not the platform style's picture file, whose reading
// would load the image-format plugins before the first window.
TEST_F(Startup, MenuBarExtensionButtonIsDrawnByTheShell)
{
    ShellHarness h(scheduler);
    ASSERT_EQ(h.launch(), AppDelegate::LaunchResult::Launched);
    EXPECT_NE(qobject_cast<ShellStyle *>(QApplication::style()), nullptr);
    // Qt creates this button itself and QMenuBar has no accessor for it, so it is found by its
    // internal object name.
    auto *extension = h.window()->menuBar()->findChild<QToolButton *>(QStringLiteral("qt_menubar_ext_button"));
    ASSERT_NE(extension, nullptr);
    const QColor ink = QApplication::palette().color(QPalette::Active, QPalette::ButtonText);
    for (const QIcon &icon : {extension->icon(), QApplication::style()->standardIcon(
                                                     QStyle::SP_ToolBarVerticalExtensionButton)}) {
        const QImage image = icon.pixmap(QSize(16, 16)).toImage();
        ASSERT_FALSE(image.isNull());
        // Counts pixels that are at least half opaque and whose three channel differences from the
        // text colour add up to 24 or less. With white ink, (247, 247, 247) differs by 8 + 8 + 8 =
        // 24 and counts, while (246, 247, 247) gives 25 and does not.
        int inked = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (const QColor c = image.pixelColor(x, y); c.alpha() >= 128
                    && std::abs(c.red() - ink.red()) + std::abs(c.green() - ink.green())
                               + std::abs(c.blue() - ink.blue()) <= 24)
                    ++inked;
        EXPECT_GT(inked, 4);
    }
}

// --- Single instance -------------------------------------------------------

// Run only as the second process of the test below.
TEST(SingleInstanceChild, SecondLaunchSignalsTheFirstAndStops)
{
    // The parent test sets this variable; in an ordinary run it is empty and the case skips.
    const QString key = qEnvironmentVariable("TALLOWIN_TEST_INSTANCE_KEY");
    if (key.isEmpty())
        GTEST_SKIP() << "runs as the second process of SingleInstance.SecondProcessRaisesTheFirst";
    VirtualScheduler scheduler;
    // A plain TEST has no fixture to install a scheduler. The inner block destroys the harness
    // while this one is still installed, and the instance is cleared before the scheduler goes out
    // of scope.
    Scheduler::setInstance(&scheduler);
    {
        ShellHarness h(scheduler);
        h.plug(h.makeDevice("lunden"));
        // Must be set before launch(), so that the claim meets the lock the parent process holds.
        h.delegate->instanceKey = key;
        EXPECT_EQ(h.launch(), AppDelegate::LaunchResult::AnotherInstanceRunning);
        // Nothing after the rule ran: no monitor, no report, no window.
        EXPECT_FALSE(h.backend.isStarted());
        EXPECT_EQ(h.hub.hub(), nullptr);
        EXPECT_EQ(h.launchReports, 0);
        EXPECT_EQ(h.window(), nullptr);
    }
    Scheduler::setInstance(nullptr);
}

TEST(SingleInstance, SecondProcessRaisesTheFirst)
{
    // The process id keeps test runs going on at the same time from taking each other's lock.
    const QString key = QStringLiteral("TallowinTwoProc-") + QString::number(QCoreApplication::applicationPid());
    SingleInstance first(key);
    ASSERT_EQ(first.claim(), SingleInstance::Result::Primary);
    int raised = 0;
    QObject::connect(&first, &SingleInstance::activationRequested, [&raised] { ++raised; });

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TALLOWIN_TEST_INSTANCE_KEY"), key);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The child runs its one test whichever shard this process is.
    env.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
    env.remove(QStringLiteral("GTEST_SHARD_INDEX"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=SingleInstanceChild.*")});
    ASSERT_TRUE(child.waitForStarted(10000));
    // Waits for both events in either order; the wait also runs the event loop that delivers them.
    EXPECT_TRUE(QTest::qWaitFor([&] { return child.state() == QProcess::NotRunning && raised > 0; }, 30000));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    // A failed expectation in the child gives a non-zero code. A skipped child would also exit
    // with 0, so it is the raised count that shows the key reached it.
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();
    EXPECT_EQ(raised, 1);
}

TEST(SingleInstance, LockOfTheFirstStaysWhileItRuns)
{
    const QString key = QStringLiteral("TallowinSameProc-") + QString::number(QCoreApplication::applicationPid());
    SingleInstance first(key);
    ASSERT_EQ(first.claim(), SingleInstance::Result::Primary);
    int raised = 0;
    QObject::connect(&first, &SingleInstance::activationRequested, [&raised] { ++raised; });
    SingleInstance second(key);
    // The lock has to hold between two objects of one process as well, not just between processes.
    EXPECT_EQ(second.claim(), SingleInstance::Result::SignalledOther);
    EXPECT_FALSE(second.isPrimary());
    EXPECT_TRUE(QTest::qWaitFor([&] { return raised == 1; }, 5000));
}

TEST(SingleInstance, ReleasedLockIsTakenByTheNextLaunch)
{
    const QString key = QStringLiteral("TallowinRelease-") + QString::number(QCoreApplication::applicationPid());
    {
        SingleInstance first(key);
        ASSERT_EQ(first.claim(), SingleInstance::Result::Primary);
    }
    // The first object was destroyed at the end of the block above, and that alone must free the
    // key.
    SingleInstance next(key);
    EXPECT_EQ(next.claim(), SingleInstance::Result::Primary);
}

TEST_F(Startup, ActivationRequestBringsTheWindowBack)
{
    ShellHarness h(scheduler);
    ASSERT_EQ(h.launch(), AppDelegate::LaunchResult::Launched);
    h.window()->showMinimized();
    // Stands in for a second launch: claiming the key the running shell holds sends it the
    // activation request.
    SingleInstance second(h.instanceKey);
    EXPECT_EQ(second.claim(), SingleInstance::Result::SignalledOther);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !h.window()->isMinimized(); }, 5000));
    EXPECT_TRUE(h.window()->isVisible());
}
