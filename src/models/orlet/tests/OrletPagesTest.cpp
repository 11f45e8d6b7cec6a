// The Orlet stick ring and the two stick check pages against the emulated
// controller and joystick, on virtual time.

#include "support/TestHub.h"
#include "OrletTestFixture.h"

#include "models/orlet/OrletFirmwareUpdate.h"
#include "models/orlet/OrletRingViews.h"
#include "models/orlet/OrletUpdateVC.h"
#include "models/orlet/OrletStickCheckPages.h"
#include "models/orlet/SOrletJoyDataManager.h"
#include "models/orlet/SOrletManager.h"
#include "models/orlet/emulator/EmulatedOrlet.h"

#include "device/DevVersion.h"
#include "device/GamepadManager.h"
#include "emulator/DeviceEmulators.h"
#include "platform/AppConfig.h"
#include "platform/Localizer.h"
#include "kit/KCustomAlertView.h"
#include "kit/KTextButtons.h"

#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// At 320 by 320 the ring's gate has a radius of 130. No hub or device is needed: the tests feed
// the view directly.
class RingTest : public ::testing::Test
{
public:
    RingTest() { ring.resize(320, 320); }
    FaceIDRingAnimationView ring;
};

TEST_F(RingTest, PositionsOnTheRingMarkTheirDirection)
{
    struct Case {
        int x, y;
        std::optional<int> marked;
    };
    EXPECT_EQ(OrletGate::radius(QSizeF(320, 320)), 130);
    // The axes run from 0 to 254 with 127 as the centre, and y grows downwards: full right is 0
    // degrees, up (y = 0) is 90, left 180, down 270. The centre has no direction, so it marks
    // nothing.
    for (const Case c : {Case{254, 127, 0}, Case{0, 127, 180}, Case{127, 0, 90}, Case{127, 254, 270},
                         Case{127, 127, std::nullopt}}) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        ring.reset();
        ring.updateStickPosition(c.x, c.y);
        // The pointer is placed even at the centre, where no direction is reached.
        ASSERT_TRUE(ring.stickPosition);
        // A position marks one direction only, unlike a joystick report, which marks the
        // neighbours as well.
        EXPECT_EQ(ring.reachedCount(), c.marked ? 1 : 0);
        if (c.marked)
            EXPECT_TRUE(ring.highlightData[size_t(*c.marked)]);
    }
}

TEST_F(RingTest, BitmapBytesMarkFourDirectionsPerNibbleAndCompleteOnce)
{
    int completions = 0;
    ring.onComplete = [&] { ++completions; };
    // 360 directions at four to a nibble make 90 nibbles, or 45 bytes. In byte 0 the low nibble
    // stands for directions 0 to 3 and the high nibble for 4 to 7.
    QByteArray bitmap(45, '\0');
    bitmap[0] = 0x01;
    ring.updateHighlights(bitmap);
    EXPECT_EQ(ring.reachedCount(), 4);
    EXPECT_TRUE(ring.highlightData[3]);
    bitmap[0] = 0x10;
    ring.updateHighlights(bitmap);
    // A bitmap replaces what was shown instead of adding to it: with 0x10 after 0x01, directions 4
    // to 7 are marked and 3 is cleared.
    EXPECT_TRUE(ring.highlightData[4] && ring.highlightData[7] && !ring.highlightData[3]);
    ring.updateHighlights(QByteArray(44, char(0xFF)));
    ring.updateHighlights(QByteArray(46, char(0xFF)));
    // Bitmaps of 44 and 46 bytes are ignored whole, so the four directions from before remain.
    EXPECT_EQ(ring.reachedCount(), 4);
    ring.updateHighlights(QByteArray(45, char(0xFF)));
    ring.updateHighlights(QByteArray(45, char(0xFF)));
    // The second full bitmap does not complete the ring again; only a reset arms the callback once
    // more.
    EXPECT_EQ(completions, 1);
    ring.reset();
    ring.updateHighlights(QByteArray(45, char(0xFF)));
    EXPECT_EQ(completions, 2);
}

TEST_F(RingTest, ReportsMarkTheDirectionAndItsNeighbours)
{
    struct Case {
        quint8 b7, b8;
        QList<int> marked;
    };
    // The low nibble of byte 7 and all of byte 8 form the direction: 0x11 0x67 gives 0x167, or
    // 359. Neighbours do not wrap round, so 0 marks 0 and 1, and 359 marks 358 and 359. 0x13 0xFF
    // gives 1023, beyond the circle, and marks nothing.
    for (const Case &c : {Case{0x10, 0x00, {0, 1}}, Case{0x11, 0x67, {358, 359}}, Case{0x13, 0xFF, {}},
                          Case{0x0F, 0x20, {}}, Case{0x10, 0x2D, {44, 45, 46}}}) {
        SCOPED_TRACE(testing::Message() << int(c.b7) << " " << int(c.b8));
        ring.reset();
        QByteArray r(9, '\0');
        r[7] = char(c.b7);
        r[8] = char(c.b8);
        ring.handleJoystickData(r);
        QList<int> got;
        for (int i = 0; i < 360; ++i)
            if (ring.highlightData[size_t(i)])
                got.append(i);
        EXPECT_EQ(got, c.marked);
    }
    ring.reset();
    // Eight bytes end before byte 8, so the report holds no full direction and is ignored.
    ring.handleJoystickData(QByteArray(8, char(0x10)));
    EXPECT_EQ(ring.reachedCount(), 0);
}

// Runs a check page against an emulated device. The pages are built without a hub argument, so the
// fixture makes its own hub the shared one. Each test plugs one device, creates a page, presses
// its buttons through their handlers and moves the virtual clock.
class CheckPageTest : public OrletHubTest
{
public:
    void SetUp() override
    {
        OrletHubTest::SetUp();
        hub.setShared();
    }
    void TearDown() override
    {
        // The page goes before the devices and before the shared hub is cleared, so it is not left
        // running without what it works with.
        page.reset();
        controller.reset();
        joystick.reset();
        TestHub::clearShared();
        OrletHubTest::TearDown();
    }
    void plugJoystick()
    {
        HidDeviceInfo info = DeviceEmulators::makerDevice(0x3021, QStringLiteral("Kestrune Orlet Joystick"));
        info.reportSize = 20;
        joystick = std::make_unique<EmulatedOrletJoystick>(info, false);
        plug(joystick.get(), DeviceType::S_OrletJoyStick);
        // The result is not used: the manager is asked for here so that it is there before a page
        // starts a check.
        SOrletJoyDataManager::of(hub.get());
    }
    void plugController()
    {
        controller = std::make_unique<EmulatedOrlet>(
            DeviceEmulators::makerDevice(0x3019, QStringLiteral("Kestrune Orlet")), false);
        plug(controller.get(), DeviceType::S_Orlet);
        SOrletManager::of(hub.get());
    }
    // The alert the page is showing, or null when there is none. The page must exist when this is
    // called.
    KCustomAlertView *alert() const { return page->findChild<KCustomAlertView *>(); }

    std::unique_ptr<EmulatedOrletJoystick> joystick;
    std::unique_ptr<EmulatedOrlet> controller;
    std::unique_ptr<OrletStickCheckPage> page;
};

using Status = OrletStickCheckPage::JoyStatusEnum;

TEST_F(CheckPageTest, SingleStickPollsOnlyWhileARunGoesAndFinishesWhenEveryDirectionIsReached)
{
    plugJoystick();
    page = std::make_unique<SOrletSingleJoyCheckVC>();
    auto *single = static_cast<SOrletSingleJoyCheckVC *>(page.get());
    int left = 0;
    page->dismissHandler = [&] { ++left; };
    page->checkButtonClicked();
    scheduler.advance(10);
    EXPECT_EQ(page->joyStatus, Status::Starting);
    EXPECT_TRUE(single->isPolling());
    // Every poll is answered with the stick somewhere on the gate.
    joystick->reachHigh = 0x10;
    // Each answer marks a direction and both its neighbours, so steps of 2 degrees cover the
    // circle: 0 marks 0 and 1, 2 marks 1 to 3, and 358 marks 357 to 359. The clock moves 2 ms a
    // step, the time between two polls.
    for (int d = 0; d < 360; d += 2) {
        // The ninth bit of the angle goes into the high byte: 300 is 0x12C, sent as 0x11 and 0x2C.
        joystick->reachHigh = quint8(0x10 | (d >> 8));
        joystick->reachLow = quint8(d & 0xFF);
        scheduler.advance(2);
    }
    scheduler.advance(10);
    EXPECT_EQ(page->joyStatus, Status::Finish);
    EXPECT_FALSE(single->isPolling());
    // At one poll every 2 ms a poll still running would add about 50 in the next 100 ms, so an
    // unchanged count shows that it stopped.
    const int polls = joystick->polls();
    scheduler.advance(100);
    EXPECT_EQ(joystick->polls(), polls);
    EXPECT_EQ(page->tipLbFinnish->text(), QStringLiteral("Stick calibration complete"));
    // Once the check has finished, the same button leaves the page instead of starting a run.
    page->checkButtonClicked();
    EXPECT_EQ(left, 1);
}

// In the smallest window, in each state and both languages, the two
// buttons hold their titles with room at both ends, side by side, on the
// page.
TEST_F(CheckPageTest, TheButtonsHoldTheirTitlesInTheSmallestWindow)
{
    for (const char *language : {"en", "zh-Hans"}) {
        // Set before the page is built, so its texts are made in this language.
        Localizer::instance()->setLanguage(QString::fromLatin1(language));
        page = std::make_unique<SOrletSingleJoyCheckVC>();
        page->resize(1024, 620);
        page->show();
        for (Status status : {Status::UnStart, Status::Starting, Status::Finish}) {
            // The state is set by hand and the views refreshed, so no device is needed to reach
            // all three states.
            page->joyStatus = status;
            page->updateStatusViews();
            // Lets pending layout work run, so that the widths and positions read below belong to
            // this state's titles.
            QCoreApplication::processEvents();
            SCOPED_TRACE(std::string(language) + " state " + std::to_string(int(status)));
            for (KTitleButton *b : {page->backBtn, page->checkBtn}) {
                // The title's width as drawn in the button's own font, to which 12 pixels are
                // added at each end.
                const int title = b->textField->fontMetrics().horizontalAdvance(b->textField->text());
                EXPECT_LE(title + 2 * 12, b->width()) << b->textField->text().toStdString();
                EXPECT_TRUE(page->rect().contains(b->geometry())) << b->textField->text().toStdString();
            }
            EXPECT_LE(page->backBtn->geometry().right(), page->checkBtn->x());
        }
    }
    // The language is shared by the whole program, and other tests here compare English texts.
    Localizer::instance()->setLanguage(QStringLiteral("en"));
}

// A start the joystick does not take says why, once: refused, the stick is
// off centre; unanswered, the joystick did not answer (a second press
// while the first start waits replaces it and is not told as a failure of
// its own). Either way the page stays un-started, polls nothing, and a
// start after the alert can succeed.
TEST_F(CheckPageTest, SingleStickStartNotTakenSaysWhyAndStaysUnStarted)
{
    const struct {
        const char *why;
        // Called with true it brings the fault about, with false it lifts it, so the second half
        // of each case can start on the same page and joystick.
        std::function<void(EmulatedOrletJoystick &, bool)> fault;
        qint64 waitMs;
        const char *message;
        int presses;
    } cases[] = {
        {"refused", [](EmulatedOrletJoystick &js, bool on) { js.stickCentred = !on; }, 10,
         "Centre the stick, then start the calibration", 1},
        {"unanswered", [](EmulatedOrletJoystick &js, bool on) { js.setSilent(on); },
         SOrletJoyDataManager::answerTimeoutMs + 10,
         "The stick did not answer. Check its cable, then start the calibration again", 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        TearDown();
        SetUp();
        plugJoystick();
        c.fault(*joystick, true);
        page = std::make_unique<SOrletSingleJoyCheckVC>();
        // In the unanswered case the second press comes 1 ms after the first, well inside the
        // answer timeout, while the first start is still waiting.
        for (int i = 0; i < c.presses; ++i) {
            page->checkButtonClicked();
            scheduler.advance(1);
        }
        scheduler.advance(c.waitMs);
        EXPECT_EQ(page->joyStatus, Status::UnStart);
        // One alert even after two presses: the replaced start must not raise its own.
        EXPECT_EQ(page->findChildren<KCustomAlertView *>().size(), 1);
        ASSERT_TRUE(alert());
        EXPECT_EQ(alert()->showlabel->text().toStdString(), c.message);
        EXPECT_FALSE(static_cast<SOrletSingleJoyCheckVC *>(page.get())->isPolling());
        alert()->confirmAction();
        scheduler.advance(10);
        EXPECT_FALSE(alert());
        // With the fault gone, the page that showed the alert must be able to start without being
        // opened again.
        c.fault(*joystick, false);
        page->checkButtonClicked();
        scheduler.advance(10);
        EXPECT_EQ(page->joyStatus, Status::Starting);
        EXPECT_FALSE(alert());
    }
}

TEST_F(CheckPageTest, LeavingARunAsksFirstAndThenStopsThePoll)
{
    plugJoystick();
    page = std::make_unique<SOrletSingleJoyCheckVC>();
    int left = 0;
    page->dismissHandler = [&] { ++left; };
    page->checkButtonClicked();
    scheduler.advance(10);
    page->checkButtonClicked(); // nothing while a run goes
    EXPECT_EQ(page->joyStatus, Status::Starting);
    page->backButtonClicked();
    ASSERT_TRUE(alert());
    // Answering no must leave the run as it was, with the poll still going.
    alert()->cancelAction();
    scheduler.advance(10);
    EXPECT_TRUE(static_cast<SOrletSingleJoyCheckVC *>(page.get())->isPolling());
    page->backButtonClicked();
    ASSERT_TRUE(alert());
    alert()->confirmAction();
    scheduler.advance(10);
    // The page is dismissed once, and only on the confirmed attempt: the cancelled one before it
    // must not have counted.
    EXPECT_EQ(left, 1);
    EXPECT_FALSE(static_cast<SOrletSingleJoyCheckVC *>(page.get())->isPolling());
}

TEST_F(CheckPageTest, RemovalStopsThePoll)
{
    plugJoystick();
    page = std::make_unique<SOrletSingleJoyCheckVC>();
    page->checkButtonClicked();
    scheduler.advance(10);
    backend->unplug(joystick.get());
    scheduler.advance(10);
    // The page itself stays open here; it is the loss of the joystick that ends its poll.
    EXPECT_FALSE(static_cast<SOrletSingleJoyCheckVC *>(page.get())->isPolling());
}

// A manager that ends before its hub takes no more reports: the
// controller's calibration data and the joystick's answer to a poll come
// after it and reach nothing (under ASan a call into the ended manager
// stops the run).
TEST_F(CheckPageTest, AManagerEndedBeforeItsHubIsNotCalledWithLaterReports)
{
    const struct {
        const char *device;
        std::function<void(CheckPageTest &)> plugAndEnd;
        std::function<void(CheckPageTest &)> report;
    } cases[] = {
        {"controller",
         [](CheckPageTest &t) {
             t.plugController();
             // Deletes the manager while its hub lives on, the reverse of the usual end, so any
             // connection that outlived it would be called by the report sent next.
             delete SOrletManager::of(t.hub.get());
         },
         [](CheckPageTest &t) { t.controller->sendCheckData(10, 20, QByteArray(45, char(0xFF))); }},
        {"joystick",
         [](CheckPageTest &t) {
             t.plugJoystick();
             delete SOrletJoyDataManager::of(t.hub.get());
         },
         [](CheckPageTest &t) { t.hub->connectedGamepadDevice->sendRaw(QByteArray::fromHex("81050236")); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.device);
        TearDown();
        SetUp();
        c.plugAndEnd(*this);
        const int pollsBefore = joystick ? joystick->polls() : 0;
        c.report(*this);
        scheduler.advance(50);
        // The count proves that the joystick was really polled; without it the case would pass
        // even if no report had been sent.
        if (joystick)
            EXPECT_EQ(joystick->polls(), pollsBefore + 1) << "the joystick was not asked";
    }
}

TEST_F(CheckPageTest, ControllerRunCompletesFromAFullBitmapAndSendsTheEnd)
{
    for (const bool dinput : {true, false}) {
        SCOPED_TRACE(dinput);
        TearDown();
        SetUp();
        plugController();
        // The platform decides where the bitmap lies in a report: from byte 11 in D-input mode and
        // from byte 13 in Switch mode.
        GamepadManager::shared().currentPlatform = dinput ? GamepadMode::dinputMode : GamepadMode::switchMode;
        page = std::make_unique<SWendleJoyStickCheckVC>();
        page->checkButtonClicked();
        scheduler.advance(10);
        EXPECT_EQ(page->joyStatus, Status::Starting);
        EXPECT_TRUE(controller->calibrating());
        // A short report moves the pointer only.
        QByteArray shortReport(20, '\0');
        shortReport[0] = 0x02;
        shortReport[1] = 0x10;
        // Handed to the page directly. Its 20 bytes end long before a bitmap from byte 11 would
        // (byte 55), so the ring must not change.
        static_cast<SWendleJoyStickCheckVC *>(page.get())->handleCheckData(shortReport);
        EXPECT_EQ(page->ringView->reachedCount(), 0);
        QByteArray full(64, '\0');
        full[0] = 0x02;
        full[1] = 0x10;
        // Replaces 45 bytes with 45, so the report keeps its 64 bytes; even from byte 13 the
        // bitmap ends at byte 57.
        full.replace(dinput ? 11 : 13, 45, QByteArray(45, char(0xFF)));
        controller->reply(full);
        scheduler.advance(10);
        EXPECT_EQ(page->joyStatus, Status::Finish);
        // The page must also tell the controller that the run is over, not just show it as
        // finished.
        EXPECT_FALSE(controller->calibrating());
    }
    // The platform is kept in a shared manager and would carry over into later tests.
    GamepadManager::shared().currentPlatform = GamepadMode::none;
}

// A second Orlet beside the one calibrating, the carousel turned to it
// while the run goes: its reports never move the ring, the end goes to the
// controller the run began on, and the one beside is never calibrated.
// The same for the joystick's polls.
TEST_F(CheckPageTest, ACalibrationStaysOnTheDeviceItBeganOn)
{
    for (const bool stick : {false, true}) {
        SCOPED_TRACE(stick ? "the joystick" : "the controller");
        TearDown();
        SetUp();
        std::unique_ptr<EmulatedDevice> beside;
        EmulatedDevice *own = nullptr;
        if (stick) {
            plugJoystick();
            own = joystick.get();
            HidDeviceInfo info = DeviceEmulators::makerDevice(0x3021, QStringLiteral("Kestrune Orlet Joystick"));
            info.reportSize = 20;
            // Both devices have the same ids and name, so a handle of its own is what tells the
            // second one apart.
            info.systemHandle += QStringLiteral("-beside");
            beside = std::make_unique<EmulatedOrletJoystick>(info, false);
        } else {
            plugController();
            own = controller.get();
            HidDeviceInfo info = DeviceEmulators::makerDevice(0x3019, QStringLiteral("Kestrune Orlet"));
            info.systemHandle += QStringLiteral("-beside");
            beside = std::make_unique<EmulatedOrlet>(info, false);
        }
        // Plugging the second device turns the hub to it. Both device objects are kept so that the
        // hub can be set back to the first before the run and turned to the second during it.
        const std::shared_ptr<GamepadDevice> ownObject = hub->connectedGamepadDevice;
        const DeviceType kind = stick ? DeviceType::S_OrletJoyStick : DeviceType::S_Orlet;
        plug(beside.get(), kind);
        const std::shared_ptr<GamepadDevice> besideObject = hub->connectedGamepadDevice;
        hub->connectedGamepadDevice = ownObject;
        GamepadManager::shared().currentPlatform = GamepadMode::dinputMode;
        if (stick)
            page = std::make_unique<SOrletSingleJoyCheckVC>();
        else
            page = std::make_unique<SWendleJoyStickCheckVC>();
        page->checkButtonClicked();
        scheduler.advance(10);
        ASSERT_EQ(page->joyStatus, Status::Starting);
        // The carousel turned to the one beside.
        hub->connectedGamepadDevice = besideObject;
        if (stick) {
            auto *j = static_cast<EmulatedOrletJoystick *>(own);
            // The same sweep as in the single-stick test, now with the hub addressing the other
            // joystick: the run can finish only if the polls still go to its own.
            for (int d = 0; d < 360; d += 2) {
                j->reachHigh = quint8(0x10 | (d >> 8));
                j->reachLow = quint8(d & 0xFF);
                scheduler.advance(2);
            }
            EXPECT_EQ(static_cast<EmulatedOrletJoystick *>(beside.get())->polls(), 0) << "polled the one beside";
        } else {
            QByteArray full(64, '\0');
            full[0] = 0x02;
            full[1] = 0x10;
            full.replace(11, 45, QByteArray(45, char(0xFF)));
            // A full bitmap would finish the run if it were taken, so the other controller sends
            // it first and the run must go on; the same bytes from its own controller then finish
            // it.
            beside->reply(full);
            scheduler.advance(10);
            EXPECT_EQ(page->joyStatus, Status::Starting) << "the data of the one beside moved the ring";
            own->reply(full);
        }
        scheduler.advance(10);
        EXPECT_EQ(page->joyStatus, Status::Finish);
        if (!stick) {
            EXPECT_FALSE(controller->calibrating()) << "the end did not reach the controller calibrating";
            EXPECT_FALSE(static_cast<EmulatedOrlet *>(beside.get())->calibrating());
        }
        EXPECT_EQ(beside->stateChangingRequests(), 0);
        // The page ends before the second device is unplugged and destroyed at the close of this
        // round.
        page.reset();
        backend->unplug(beside.get());
    }
    GamepadManager::shared().currentPlatform = GamepadMode::none;
}

// Makes queryVersion public, so that a test can ask for the version without going through the
// page's own opening.
class OrletUpdateProbe : public OrletUpdateVC
{
public:
    using OrletUpdateVC::queryVersion;
};

// Outside D-input mode the page asks the version with the console-style
// identity query, with no kind addressed meanwhile; the kind is addressed
// again and the player light sent whether the query was answered or not.
TEST_F(CheckPageTest, OutsideDInputTheVersionComesFromTheBootQuery)
{
    for (const bool answers : {true, false}) {
        SCOPED_TRACE(answers ? "answered" : "silent");
        TearDown();
        SetUp();
        HidDeviceInfo info = DeviceEmulators::makerDevice(0x2019, QStringLiteral("Kestrune Orlet"));
        info.vendorId = AppConfig::nintendoVendorId;
        controller = std::make_unique<EmulatedOrlet>(info, false);
        controller->bootPid = 0x3019;
        controller->version = 123;
        controller->beta = 2;
        plug(controller.get(), DeviceType::S_Orlet);
        SOrletManager::of(hub.get());
        // The identity is taken away only after plugging, so the device is set up alike in both
        // cases and only the query goes unanswered.
        if (!answers)
            controller->bootPid = 0;
        GamepadManager::shared().currentPlatform = GamepadMode::switchMode;
        const int lights = controller->shortReports();
        OrletUpdateProbe page;
        page.currentGDevice.device = DeviceType::S_Orlet;
        page.queryVersion();
        // Checked before the clock moves: no kind is addressed from the moment the query goes out.
        EXPECT_EQ(KDeviceManager::shared().connectedDevice, DeviceType::None);
        EXPECT_TRUE(controller->outputReports().value(0).startsWith(QByteArray::fromHex("0166AA0021010000")));
        // Long enough for the unanswered query to be given up as well.
        scheduler.advance(8000);
        EXPECT_EQ(KDeviceManager::shared().connectedDevice, DeviceType::S_Orlet);
        // The count was taken just before the query, so this asks for exactly one light report,
        // not one for each attempt.
        EXPECT_EQ(controller->shortReports(), lights + 1);
        if (answers) {
            EXPECT_TRUE(page.detailLb->text().endsWith(QStringLiteral("V1.23 beta 2"))) << page.detailLb->text().toStdString();
            EXPECT_EQ(page.version, 123);
            EXPECT_EQ(page.beta, 2);
            // The id comes from the answer (0x3019), not from the 0x2019 the controller is plugged
            // under.
            EXPECT_EQ(page.pid, 0x3019);
        } else {
            EXPECT_TRUE(page.detailLb->text().isEmpty());
            EXPECT_EQ(page.version, 0);
        }
    }
    GamepadManager::shared().currentPlatform = GamepadMode::none;
}

// The controller restarts silently at the end of its update and comes back
// under a new id, running the new image: the page reads its version again
// and shows it.
TEST_F(CheckPageTest, AfterItsUpdateThePageReadsTheVersionTheControllerCameBackWith)
{
    plugController();
    GamepadManager::shared().currentPlatform = GamepadMode::dinputMode;
    const qint32 firstId = controller->info().id;
    OrletUpdateProbe page;
    // The page works on an entry from the manager's device list, so the plugged Orlet's own entry
    // is copied instead of a blank one being filled in.
    std::optional<AllDeviceModel> entry;
    for (const AllDeviceModel &e : std::as_const(KDeviceManager::shared().devices))
        if (e.device == DeviceType::S_Orlet)
            entry = e;
    ASSERT_TRUE(entry);
    page.currentGDevice = *entry;
    page.queryVersion();
    scheduler.advance(100);
    EXPECT_EQ(page.version, 104);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("orlet.bin"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const QByteArray image = orletPattern(300, 31);
    file.write(orletSegment(image, 0x3019, EmulatedOrlet::appBase, 0x0106));
    file.close();
    QSignalSpy ended(&page, &LegacyReceiverUpdatePage::updateEnded);
    ASSERT_TRUE(page.startUpdateFromFile(path));
    // At most 60 virtual seconds, in steps of 500 ms. Stopping soon after the end is what lets the
    // test see the controller while it is still off the bus.
    for (int s = 0; s < 120 && ended.isEmpty(); ++s)
        scheduler.advance(500);
    ASSERT_EQ(ended.size(), 1);
    EXPECT_TRUE(ended.at(0).at(0).toBool());
    EXPECT_EQ(controller->firmware().read(EmulatedOrlet::appBase, image.size()), image);
    EXPECT_FALSE(controller->isPlugged()); // restarting, and saying nothing
    scheduler.advance(5000);
    ASSERT_TRUE(controller->isPlugged());
    EXPECT_NE(controller->info().id, firstId);
    // The version is a plain number shown in hundredths: 0x0106 is 262, shown as V2.62.
    EXPECT_EQ(page.version, 0x0106);
    EXPECT_TRUE(page.detailLb->text().endsWith(QStringLiteral("V2.62"))) << page.detailLb->text().toStdString();
    EXPECT_EQ(KDeviceManager::shared().connectedDevice, DeviceType::S_Orlet);
    GamepadManager::shared().currentPlatform = GamepadMode::none;
}

// Another Orlet plugged while the update runs (the hub then addresses it)
// is not the controller back from its restart: the page reads the version
// of the one it updated, and the other receives nothing that changes it.
TEST_F(CheckPageTest, AControllerPluggedDuringTheUpdateIsNotTakenForTheOneBackFromItsRestart)
{
    plugController();
    GamepadManager::shared().currentPlatform = GamepadMode::dinputMode;
    OrletUpdateProbe page;
    std::optional<AllDeviceModel> entry;
    for (const AllDeviceModel &e : std::as_const(KDeviceManager::shared().devices))
        if (e.device == DeviceType::S_Orlet)
            entry = e;
    ASSERT_TRUE(entry);
    page.currentGDevice = *entry;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("orlet.bin"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const QByteArray image = orletPattern(300, 32);
    file.write(orletSegment(image, 0x3019, EmulatedOrlet::appBase, 0x0106));
    file.close();
    QSignalSpy ended(&page, &LegacyReceiverUpdatePage::updateEnded);
    ASSERT_TRUE(page.startUpdateFromFile(path));
    // 200 ms in, the update is under way but not over, so the second controller arrives in the
    // middle of it.
    scheduler.advance(200);
    ASSERT_TRUE(ended.isEmpty()) << "the update ended before the other controller came";
    auto other = std::make_unique<EmulatedOrlet>(
        DeviceEmulators::makerDevice(0x3019, QStringLiteral("Kestrune Orlet")), false);
    other->restartMs = -1;
    plug(other.get(), DeviceType::S_Orlet);
    for (int s = 0; s < 120 && ended.isEmpty(); ++s)
        scheduler.advance(500);
    ASSERT_EQ(ended.size(), 1);
    EXPECT_TRUE(ended.at(0).at(0).toBool());
    EXPECT_EQ(controller->firmware().read(EmulatedOrlet::appBase, image.size()), image);
    scheduler.advance(5000);
    ASSERT_TRUE(controller->isPlugged());
    // An emulated Orlet that has not been updated reads 104, as the test before this one shows, so
    // 0x0106 can only come from the one that was.
    EXPECT_EQ(page.version, 0x0106) << "the version read is the other controller's";
    EXPECT_EQ(other->stateChangingRequests(), 0);
    GamepadManager::shared().currentPlatform = GamepadMode::none;
}

} // namespace

namespace {

TEST(OrletUpdatePage, VersionTextsAndPidComeFromTheVersionAnswer)
{
    OrletUpdateVC page;
    // Numbers come low byte first: 04 01 is 0x0104, or 260, shown as V2.60, and 19 30 is the id
    // 0x3019. In the second answer 69 00 is 105, shown as V1.05, and the next byte, 3, is the beta
    // number.
    page.showVersion(*readDevVersion(QByteArray::fromHex("040100001930")));
    EXPECT_TRUE(page.detailLb->text().endsWith(QStringLiteral("V2.60"))) << page.detailLb->text().toStdString();
    EXPECT_EQ(page.pid, 0x3019);
    EXPECT_EQ(page.version, 260);
    page.showVersion(*readDevVersion(QByteArray::fromHex("690003011930")));
    EXPECT_TRUE(page.detailLb->text().endsWith(QStringLiteral("V1.05 beta 3"))) << page.detailLb->text().toStdString();
    EXPECT_EQ(page.beta, 3);
}

TEST(OrletUpdatePage, KindsAskForTheirFirmwareTypes)
{
    // The controller and its boot loader share one firmware type, while the joystick and its boot
    // loader have one each.
    EXPECT_EQ(OrletUpdateVC::firmwareTypeFor(DeviceType::S_Orlet), 78);
    EXPECT_EQ(OrletUpdateVC::firmwareTypeFor(DeviceType::S_OrletBoot), 78);
    EXPECT_EQ(OrletUpdateVC::firmwareTypeFor(DeviceType::S_OrletJoyStick), 109);
    EXPECT_EQ(OrletUpdateVC::firmwareTypeFor(DeviceType::S_OrletJoyStickBoot), 1109);
    EXPECT_EQ(OrletUpdateVC::firmwareTypeFor(DeviceType::CorvatWirelessBoot), 1001);
    EXPECT_FALSE(OrletUpdateVC::servesDeviceKind(DeviceType::Lunden));
}

TEST(OrletFirmwareFile, SegmentsAreCutAtMostThreeAndALaterSegmentPastTheEndEndsTheList)
{
    const QByteArray a = orletPattern(100, 1);
    auto one = OrletFirmwareUpdate::splitFile(orletSegment(a, 0x3019, 0));
    ASSERT_TRUE(one);
    ASSERT_EQ(one->size(), 1);
    EXPECT_EQ(one->first().bytes, a);
    auto withEmpty = OrletFirmwareUpdate::splitFile(orletSegment(a, 0x3019, 0) + orletSegment({}, 0x3019, 0));
    ASSERT_TRUE(withEmpty);
    ASSERT_EQ(withEmpty->size(), 2);
    // An empty segment after the first is kept in the list; it is only as the first that it makes
    // the writer refuse the file.
    EXPECT_TRUE((*withEmpty)[1].bytes.isEmpty());
    QByteArray past = orletSegment(a, 0x3019, 0) + orletSegment(a, 0x3019, 0);
    // One byte short, the second segment is dropped and the file is still accepted with the first.
    // A first segment cut short like this gets the whole file refused.
    past.chop(1);
    auto cut = OrletFirmwareUpdate::splitFile(past);
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->size(), 1);
    QByteArray four;
    for (int i = 0; i < 4; ++i)
        four += orletSegment(a, 0x3019, 0);
    // A fourth segment is left out without an error.
    EXPECT_EQ(OrletFirmwareUpdate::splitFile(four)->size(), 3);
}

} // namespace

namespace {

TEST(OrletUpdatePage, TheRunningVersionAndBetaAreNotWrittenAgain)
{
    OrletUpdateVC page;
    // 105 stands for the text "1.05". Both the version and the beta must match: a beta of 2 or a
    // version of 1.06 alone makes the entry a different firmware.
    page.version = 105;
    page.beta = 0;
    FirmwareListModel entry;
    entry.fileVersion = QStringLiteral("1.05");
    entry.isSelect = true;
    page.datas = {entry};
    EXPECT_TRUE(page.isAlreadyInstalled());
    page.datas[0].beta = 2;
    EXPECT_FALSE(page.isAlreadyInstalled());
    page.datas[0].beta = 0;
    page.datas[0].fileVersion = QStringLiteral("1.06");
    EXPECT_FALSE(page.isAlreadyInstalled());
}

} // namespace
