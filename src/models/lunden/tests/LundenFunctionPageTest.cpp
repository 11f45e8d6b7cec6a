/*
 * Drives a page widget through clicks, key presses and direct calls, then checks it from three
 * sides: what the widgets show, which reports an emulated controller recorded, and what the
 * in-memory profile holds. The fixture opens the page inside a host window and sorts recorded
 * reports into live-input polls and other requests. Time moves when a test advances the scheduler,
 * so delays and report counts are exact enough to assert. Platform, connection type, current
 * profile and connected device are process-wide singletons: a test sets them before opening the
 * page, and what it changes there can reach the next test unless put back. Tests that open several
 * pages delete each one before the next.
 */
#include "models/lunden/tests/LundenHubFixture.h"

#include "models/lunden/LundenFunctionVC.h"
#include "models/lunden/LundenKeyCatalogue.h"
#include "models/lunden/LundenMappingView.h"
#include "models/lunden/LundenTopView.h"

#include "app/ModelRegistry.h"
#include "gamepad/ControllerWriteSession.h"
#include "kit/PageFactory.h"
#include "gamepad/views/ControllerChooseKeyView.h"
#include "gamepad/views/ControllerInputPoll.h"
#include "gamepad/views/ControllerMappingView.h"
#include "gamepad/views/CustomImageView.h"
#include "gamepad/views/FunctionTabPage.h"
#include "kit/FunctionBtnView.h"
#include "kit/Hud.h"
#include "kit/KImageView.h"
#include "kit/KTextButtons.h"
#include "kit/LineViews.h"
#include "platform/Localizer.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QTest>

namespace {

using M = GamepadMode;
using F = FunctionType;
using LK = LundenKeyType;

// The spaces in the literals just separate bytes for the reader: "07 00" becomes the two bytes
// 0x07 and 0x00.
QByteArray hex(const char *text) { return QByteArray::fromHex(QByteArray(text).replace(' ', "")); }

// The Lunden function page opened through the page factory over the real
// hub, with an emulated Lunden as the connected controller, on virtual
// time.
class LundenFunctionPageTest : public LundenHubTest
{
protected:
    // Prepares the state that open() depends on: page names known to the factory, a wired
    // connection and a host of fixed size.
    void SetUp() override
    {
        LundenHubTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so without this
        // check the lines below would run on a half-built fixture.
        if (HasFatalFailure())
            return;
        ModelRegistry::registerPages();
        KSaveGamepadData::shared().connectType = ConnectionType::usb;
        // The page takes this rectangle as its own, so the centring sums work on 1100 by 720: five
        // tabs are 500 wide and start at x 300.
        host.resize(1100, 720);
    }

    // The page goes before the base teardown because host, its parent, is a member and lives until
    // the fixture object is destroyed; a page left to host would outlive the hub that the base
    // takes down.
    void TearDown() override
    {
        delete page.data();
        KSaveGamepadData::shared().connectType = ConnectionType::usb;
        LundenHubTest::TearDown();
    }

    // Replaces the whole current profile with the platform's default, so call it before open() and
    // before editing the profile; edits made earlier are lost.
    static void setPlatform(M platform)
    {
        GamepadManager::shared().currentPlatform = platform;
        KSaveGamepadData::shared().currentGamepadConfig = GamepadSlotConfig::defaultConfig(platform);
    }

    // Opens the page as the profile page does: through the factory, over
    // its opener, with a back handler that closes it.
    LundenFunctionVC *open()
    {
        // The factory hands back a BaseVC. The cast gives null for a null or differently typed
        // result, and open() then returns null, which callers turn into a stop with
        // ASSERT_TRUE(open()).
        BaseVC *made = PageFactory::create(QStringLiteral("LundenFunctionVC"));
        page = qobject_cast<LundenFunctionVC *>(made);
        EXPECT_NE(page, nullptr);
        if (!page)
            return nullptr;
        page->setParent(&host);
        page->setGeometry(host.rect());
        // Notes whether the poll is still running at the moment the handler is called, which lets
        // a test tell the order of the two steps of going back.
        page->dismissHandler = [this] {
            ++dismissals;
            pollActiveAtDismiss = page->poll()->isActive();
        };
        // A child widget counts as visible only when its ancestors are, so the host is shown too;
        // the isVisible() checks in the tests rest on this.
        host.show();
        page->show();
        return page;
    }

    // Needs an open page, since it goes through page without a check. Ask again after a reopen:
    // the view belongs to the page that was deleted.
    ControllerMappingView *mapping() const
    {
        return qobject_cast<ControllerMappingView *>(page->tabPage(F::lundenMapping));
    }

    static bool isPoll(const QByteArray &r)
    {
        // The size is tested first so that the indexing stays in range. The casts matter where
        // char is signed: byte 0x81 would read as -127 and not equal 0x81. Bytes after the sixth
        // are ignored.
        return r.size() >= 6 && quint8(r[0]) == 0x81 && quint8(r[1]) == 0x04 && r.mid(2, 4) == hex("03 00 01 00");
    }
    int polls() const
    {
        // Counts everything since the last clearRecorded(), so a test either clears first or
        // compares with a count it took earlier.
        int n = 0;
        for (const QByteArray &r : lunden->outputReports())
            n += isPoll(r) ? 1 : 0;
        return n;
    }
    // The non-poll reports without their 81 04 prefix.
    QList<QByteArray> requests() const
    {
        // Drops the first two bytes without looking at them; a request then starts with its header
        // command, which is what the packet comparisons expect.
        QList<QByteArray> out;
        for (const QByteArray &r : lunden->outputReports())
            if (!isPoll(r))
                out.append(r.mid(2));
        return out;
    }
    // Key-reporting switches (header command 7) the controller saw.
    int reportingSwitches() const
    {
        // Counts switching on and switching off alike: a wireless page that is shown and then
        // hidden gives 2.
        int n = 0;
        for (const QByteArray &r : requests())
            n += r.startsWith(hex("07 00")) ? 1 : 0;
        return n;
    }

    QWidget host;
    // Becomes null by itself when the page is deleted, so a test may delete the page early and
    // TearDown can delete page.data() again without harm.
    QPointer<LundenFunctionVC> page;
    int dismissals = 0;
    bool pollActiveAtDismiss = false;
};

TEST_F(LundenFunctionPageTest, TheTabsFollowThePlatformAndThePageOpensOnMapping)
{
    // The third platform has no vibration tab, so its bar has four tabs: 400 wide, starting at x
    // (1100 - 400) / 2 = 350.
    const struct {
        M platform;
        QList<F> tabs;
    } cases[] = {
        {M::switchMode, {F::lundenMapping, F::lundenMacro, F::lundenJoy, F::lundenTrigger, F::lundenVibration}},
        {M::xinputMode, {F::lundenMapping, F::lundenMacro, F::lundenJoy, F::lundenTrigger, F::lundenVibration}},
        {M::dinputMode, {F::lundenMapping, F::lundenMacro, F::lundenJoy, F::lundenTrigger}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.platform));
        setPlatform(c.platform);
        ASSERT_TRUE(open());
        EXPECT_EQ(page->topView->tabs(), c.tabs);
        EXPECT_EQ(page->topView->width(), 100 * int(c.tabs.size()));
        EXPECT_EQ(page->topView->x(), (page->width() - page->topView->width()) / 2);
        EXPECT_EQ(page->functionType, F::lundenMapping);
        EXPECT_TRUE(page->topView->button(F::lundenMapping)->isSelec());
        EXPECT_TRUE(page->currentTab()->isVisible());
        // Every tab page exists once; the others are hidden.
        for (F type : {F::lundenMapping, F::lundenJoy, F::lundenTrigger, F::lundenVibration, F::lundenMacro})
            ASSERT_NE(page->tabPage(type), nullptr);
        // Counting visible pages catches a tab that stays shown beneath another, which checking
        // the current tab alone would miss.
        int shown = 0;
        for (F type : {F::lundenMapping, F::lundenJoy, F::lundenTrigger, F::lundenVibration, F::lundenMacro})
            shown += page->tabPage(type)->isVisible() ? 1 : 0;
        EXPECT_EQ(shown, 1);

        // A click on a tab swaps the same instances; showing the page again
        // returns to mapping.
        FunctionTabPage *joy = page->tabPage(F::lundenJoy);
        QTest::mouseClick(page->topView->button(F::lundenJoy), Qt::LeftButton);
        EXPECT_EQ(page->functionType, F::lundenJoy);
        EXPECT_TRUE(joy->isVisible());
        EXPECT_FALSE(mapping()->isVisible());
        // A second click on the tab already selected must neither rebuild its page nor hide it.
        QTest::mouseClick(page->topView->button(F::lundenJoy), Qt::LeftButton);
        EXPECT_EQ(page->tabPage(F::lundenJoy), joy);
        EXPECT_TRUE(joy->isVisible());
        page->hide();
        page->show();
        EXPECT_EQ(page->functionType, F::lundenMapping);
        EXPECT_TRUE(mapping()->isVisible());
        EXPECT_TRUE(page->topView->button(F::lundenMapping)->isSelec());
        EXPECT_FALSE(page->topView->button(F::lundenJoy)->isSelec());
        // The next row sets another platform and opens a new page; this one has to go first or
        // both would sit in the host.
        delete page.data();
    }
}

TEST_F(LundenFunctionPageTest, TheHeaderShowsTheProfileNameAndAfterALanguageChangeWhetherItIsActive)
{
    KSaveGamepadData::shared().currentGamepadConfig.fileName = ConfigFileName::fromText(QStringLiteral("Race"));
    // Marks the profile as not the active one. The title set on opening ignores this; refreshUI()
    // is what picks the other wording and the orange colour.
    KSaveKeyData::shared().isNeedSync = false;
    ASSERT_TRUE(open());
    EXPECT_EQ(page->titleLb->text(), L(QStringLiteral("当前配置")));
    EXPECT_EQ(page->titleDetailLb->text(), QStringLiteral("Race"));
    page->refreshUI();
    EXPECT_EQ(page->titleLb->text(), L(QStringLiteral("配置名（非当前启用配置)")) + QStringLiteral(":"));
    EXPECT_TRUE(page->titleLb->styleSheet().contains(QStringLiteral("#FFA500")));
    EXPECT_EQ(page->functionType, F::lundenMapping);

    GamepadSlotConfig other = GamepadSlotConfig::defaultConfig(M::switchMode);
    // A name of 32 zero bytes must come out as an empty text and not as a string of 32 null
    // characters.
    other.fileName.name = QByteArray(32, '\0');
    page->setConfigModel(other);
    EXPECT_EQ(page->titleDetailLb->text(), QString());
}

TEST_F(LundenFunctionPageTest, ThePollRunsOffTheMappingTabPausesWhileWritingAndStopsOnBack)
{
    ASSERT_TRUE(open());
    // Half a second is long enough for about ten polls, so a poll wrongly running on this tab
    // would show.
    scheduler.advance(500);
    EXPECT_EQ(polls(), 0) << "the mapping tab wants no live input";

    page->selectTab(F::lundenJoy);
    scheduler.advance(500);
    // Between 9 and 11 polls in 500 ms means one about every 50 ms; the margin of one each way
    // allows for where the first tick falls.
    const int running = polls();
    EXPECT_GE(running, 9);
    EXPECT_LE(running, 11);

    // While this flag is set the poll sends nothing, but it is not stopped: clearing the flag is
    // enough for the count to grow again within 100 ms, about two periods.
    GamepadManager::shared().controlNeedStop = true;
    scheduler.advance(500);
    EXPECT_EQ(polls(), running);
    GamepadManager::shared().controlNeedStop = false;
    scheduler.advance(100);
    EXPECT_GT(polls(), running);

    // Back: the opener's handler first, then the poll stops.
    QTest::mouseClick(page->backBtn, Qt::LeftButton);
    EXPECT_EQ(dismissals, 1);
    // True here and inactive on the next line together prove the order: the handler ran while the
    // poll was still going.
    EXPECT_TRUE(pollActiveAtDismiss);
    EXPECT_FALSE(page->poll()->isActive());
    const int stopped = polls();
    // A poll still alive would add about twenty reports in this second.
    scheduler.advance(1000);
    EXPECT_EQ(polls(), stopped);
}

TEST_F(LundenFunctionPageTest, TheControllersRemovalStopsThePollAndAClosedPageLeavesNothingRunning)
{
    ASSERT_TRUE(open());
    page->selectTab(F::lundenTrigger);
    scheduler.advance(200);
    ASSERT_GT(polls(), 0);
    ASSERT_TRUE(page->poll()->isActive());
    backend->unplug(lunden);
    // Runs the work that is due after the unplugging before the poll is looked at.
    scheduler.runDue();
    EXPECT_FALSE(page->poll()->isActive());

    // Shown again, it polls again; closed, it stops for good.
    page->hide();
    page->show();
    // Showing the page returns it to the mapping tab, so the poll is active here although that tab
    // asks for no input. An active poll and a sending poll are two different things.
    EXPECT_TRUE(page->poll()->isActive());
    page->selectTab(F::lundenTrigger);
    // Deletes the page while its poll is running. No expectation follows: the test passes when
    // nothing left on the scheduler touches the deleted page during the next second.
    delete page.data();
    scheduler.advance(1000);
}

TEST_F(LundenFunctionPageTest, OnAWirelessControllerKeyReportsAreOnWhileShownAndThePollWaitsASecond)
{
    // Set before opening, because showing the page is what sends the switch, and whether it is
    // sent depends on the connection type.
    KSaveGamepadData::shared().connectType = ConnectionType::wireless;
    ASSERT_TRUE(open());
    EXPECT_EQ(reportingSwitches(), 1);
    page->selectTab(F::lundenJoy);
    // Virtual time has not moved since the page opened, so 990 ms stays just short of the
    // one-second wait, and the 20 ms after it bring the total to 1010, just past it.
    scheduler.advance(990);
    EXPECT_EQ(polls(), 0);
    scheduler.advance(20);
    EXPECT_GE(polls(), 1);
    page->hide();
    EXPECT_EQ(reportingSwitches(), 2);

    // USB: no switch, the poll at once.
    delete page.data();
    // Cleared after the delete, so that nothing the old page sent while closing counts for the
    // wired half of the test.
    lunden->clearRecorded();
    KSaveGamepadData::shared().connectType = ConnectionType::usb;
    ASSERT_TRUE(open());
    page->selectTab(F::lundenJoy);
    // Far less than the 50 ms or so between polls, so a report here shows that the wired poll
    // starts at once.
    scheduler.advance(10);
    EXPECT_GE(polls(), 1);
    page->hide();
    EXPECT_EQ(reportingSwitches(), 0);
}

// The page's key-report switches go to the controller it was opened for,
// framed for how its carousel entry says it is attached, each in its turn
// behind a write of that controller out, whichever card is shown when they
// leave: the page hidden, or shown again, with a Corvat's card on show
// (wired, or reached through its receiver), or the switch waiting behind a
// write while the carousel turns. The Corvat is sent nothing, not even the
// page's live-input poll.
TEST_F(LundenFunctionPageTest, KeyReportSwitchesGoToThePagesControllerWhateverCardIsShown)
{
    // What happens to the page around the moment the other controller's card comes up: it is
    // hidden, it is hidden beforehand and shown again, or its first switch is still queued.
    enum class Step { Hidden, ShownAgain, BehindAWrite };
    struct Row {
        const char *name;
        Step step;
        // How the Corvat's entry is attached. The Lunden is wireless in every row, so a switch
        // framed by the shown card would differ in the wired rows.
        ConnectionType shown;
    };
    const Row rows[] = {
        {"hidden with a wired controller shown", Step::Hidden, ConnectionType::usb},
        {"hidden with a wireless controller shown", Step::Hidden, ConnectionType::wireless},
        {"shown again with a wired controller shown", Step::ShownAgain, ConnectionType::usb},
        {"waiting behind a write while the carousel turns", Step::BehindAWrite, ConnectionType::usb},
    };
    // Keeps the Lunden's device at hand while the hub's connected device is swapped for the other
    // one, so that it can be put back.
    const std::shared_ptr<GamepadDevice> own = hub->connectedGamepadDevice;
    ASSERT_TRUE(own);
    std::unique_ptr<EmulatedDevice> corvat = DeviceEmulators::make(QStringLiteral("corvat"));
    ASSERT_NE(corvat, nullptr);
    backend->setMatchingList(
        {{lunden->info().vendorId, lunden->info().productId}, {corvat->info().vendorId, corvat->info().productId}});
    backend->plug(corvat.get());
    scheduler.runUntilIdle();
    const std::shared_ptr<GamepadDevice> other = rig->hub.makeGamepadDevice(corvat->info());
    // The shown card is spread over three globals: the device, its type and its connection. They
    // are changed together here and in showOther, as changing one alone would describe a mix of
    // two controllers.
    const auto showOwn = [&] {
        hub->connectedGamepadDevice = own;
        KDeviceManager::shared().connectedDevice = DeviceType::Lunden;
        KSaveGamepadData::shared().connectType = ConnectionType::wireless;
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The Lunden reached through its receiver, beside the Corvat.
        KDeviceManager::shared().setDevices({});
        // This entry says wireless and stays so in each row, while the global connection type may
        // change to usb when the other card is shown.
        rig->hub.appendEntry(rig->hub.makeEntry(DeviceType::Lunden, own, GamepadMode::switchMode,
                                                ConnectionType::wireless));
        rig->hub.appendEntry(rig->hub.makeEntry(DeviceType::Corvat, other, GamepadMode::xinputMode, row.shown));
        showOwn();
        const auto showOther = [&] {
            hub->connectedGamepadDevice = other;
            KDeviceManager::shared().connectedDevice = DeviceType::Corvat;
            KSaveGamepadData::shared().connectType = row.shown;
        };
        lunden->clearRecorded();
        corvat->clearRecorded();
        // Stands for the writer that occupies the line. letGo() is given the same object that
        // hold() was.
        QObject writer;
        const std::shared_ptr<ControllerWriteLine> line = ControllerWriteSession::shared().lineOf(own);
        // The line is taken before the page opens, so that the switch sent on showing has to queue
        // behind it.
        if (row.step == Step::BehindAWrite)
            line->hold(&writer, [] {});
        ASSERT_TRUE(open());
        page->selectTab(F::lundenJoy);
        if (row.step == Step::BehindAWrite) {
            EXPECT_EQ(reportingSwitches(), 0) << "the switch waits for the write out";
            // The card turns first and the line is freed after, so the queued switch leaves while
            // the Corvat is the connected device.
            showOther();
            line->letGo(&writer);
        } else {
            ASSERT_TRUE(lunden->keyReporting());
            if (row.step == Step::ShownAgain) {
                // Hidden while its own card is still up, which switches reporting off; the later
                // show() must then switch it on again with the other card up.
                page->hide();
                ASSERT_FALSE(lunden->keyReporting());
            }
            showOther();
            if (row.step == Step::Hidden) {
                page->hide();
            } else {
                page->show();
                page->selectTab(F::lundenJoy);
            }
        }
        // Past the poll's first tick.
        scheduler.advance(LundenFunctionVC::wirelessPollDelayMs + 500);
        EXPECT_EQ(lunden->keyReporting(), row.step != Step::Hidden);
        // Shown again: on, off, on makes 3. Hidden: on, off makes 2. Behind a write: the one
        // queued switch makes 1.
        EXPECT_EQ(reportingSwitches(), row.step == Step::ShownAgain ? 3 : row.step == Step::Hidden ? 2 : 1);
        if (row.step != Step::Hidden)
            EXPECT_GT(polls(), 0) << "the page polls its own controller";
        // Closed: its controller's reports off again.
        delete page.data();
        // Gives the off switch time to leave. In the hidden row reporting was off already, and it
        // must stay so.
        scheduler.advance(100);
        EXPECT_FALSE(lunden->keyReporting());
        EXPECT_TRUE(corvat->outputReports().isEmpty())
            << "the Corvat shown was sent " << corvat->outputReports().size() << " reports";
    }
    // showOwn() also sets the connection to wireless, so the line that puts usb back has to come
    // after it.
    showOwn();
    KDeviceManager::shared().setDevices({});
    KSaveGamepadData::shared().connectType = ConnectionType::usb;
    // The backend was given a bare pointer, while corvat is owned by this test and destroyed at
    // its end, so it is unplugged first.
    backend->unplug(corvat.get());
    scheduler.runDue();
}

// --- The mapping tab ---------------------------------------------------------

TEST_F(LundenFunctionPageTest, EachSideShowsItsKeysAndPicture)
{
    ASSERT_TRUE(open());
    ControllerMappingView *m = mapping();
    ASSERT_NE(m, nullptr);
    // Collects the visible keys in ascending key number, which fixes the order of the lists
    // compared below, and checks on the way that each visible key has its line visible as well.
    const auto shownKeys = [&] {
        QList<LK> out;
        for (int k = 0; k < LundenKeyCatalogue::keyCount; ++k)
            if (KeyImageView *image = m->keyImage(quint8(k)); image && image->isVisible()) {
                out.append(LK(k));
                EXPECT_TRUE(m->lineView(quint8(k))->isVisible());
            }
        return out;
    };
    EXPECT_EQ(shownKeys(), (QList<LK>{LK::Key_A, LK::Key_B, LK::Key_X, LK::Key_Y, LK::Key_LeftJoy, LK::Key_RightJoy,
                                      LK::Key_Reduce, LK::Key_Add, LK::Key_Up, LK::Key_Down, LK::Key_Left,
                                      LK::Key_Right, LK::Key_Star}));
    EXPECT_EQ(m->controllerImg->imageName(), QStringLiteral("LundenMapping"));
    EXPECT_TRUE(m->frontBtn->isSelec);
    // Home, N and Turbo are never drawn.
    for (LK k : {LK::Key_Home, LK::Key_N, LK::Key_Turbo})
        EXPECT_EQ(m->keyImage(quint8(k)), nullptr);
    // A left key's picture ends 72 left of the controller picture; its line
    // starts 16 beside it at the picture's middle height.
    KeyImageView *up = m->keyImage(quint8(LK::Key_Up));
    // QRect::right() is x + width - 1, so one is added to get the true edge.
    EXPECT_EQ(up->geometry().right() + 1, m->controllerImg->x() - 72);
    const int lift = m->controllerImg->y() - 84; // a short tab moves the drawing up
    EXPECT_LE(lift, 0);
    // The line's start is 110 below the top of an unmoved drawing (327 - 217) and rises with it: a
    // lift of -20 would give 90.
    EXPECT_EQ(m->lineView(quint8(LK::Key_Up))->k1, QPointF(m->width() / 2 - 296, 327 - 217 + lift));
    EXPECT_LE(m->backBtn->geometry().bottom(), m->height());
    // Four points make a line with bends; the two points of the A key's line make a straight one.
    EXPECT_EQ(m->lineView(quint8(LK::Key_Right))->linePoints().size(), 4);
    EXPECT_EQ(m->lineView(quint8(LK::Key_A))->linePoints().size(), 2);

    // This is the mapping view's own button for the controller's back side. The page has a backBtn
    // too, and that one closes the page.
    QTest::mouseClick(m->backBtn, Qt::LeftButton);
    EXPECT_EQ(shownKeys(), (QList<LK>{LK::Key_L, LK::Key_L2, LK::Key_R, LK::Key_R2, LK::Key_R4, LK::Key_L4,
                                      LK::Key_PR, LK::Key_PL}));
    EXPECT_EQ(m->controllerImg->imageName(), QStringLiteral("LundenbackMapping"));
    EXPECT_TRUE(m->backBtn->isSelec);
    EXPECT_FALSE(m->frontBtn->isSelec);
    // The second argument matters for the back picture: 1 adds the _tr ending, while the front
    // picture with 2 keeps its plain name.
    EXPECT_EQ(LundenMappingView::pictureName(true, 1), QStringLiteral("LundenbackMapping_tr"));
    EXPECT_EQ(LundenMappingView::pictureName(false, 2), QStringLiteral("LundenMapping"));
}

TEST_F(LundenFunctionPageTest, TheChooserOffersThePlatformsKeysMarksTheEditedOneAndEscClosesIt)
{
    // Star is offered more than the other keys: 20 tiles on switch and 19 on dinput, against 18.
    // On xinput the first four tiles swap within their pairs, A with B and X with Y.
    const struct {
        M platform;
        LK key;
        int tiles;
        QList<LK> first;
        LK last;
        // False for L4, which is not among the tiles offered, so there is none to carry the dot.
        bool marked;
    } cases[] = {
        {M::switchMode, LK::Key_A, 18, {LK::Key_A, LK::Key_B, LK::Key_X, LK::Key_Y}, LK::Key_N, true},
        {M::xinputMode, LK::Key_A, 18, {LK::Key_B, LK::Key_A, LK::Key_Y, LK::Key_X}, LK::Key_N, true},
        {M::switchMode, LK::Key_Star, 20, {LK::Key_A, LK::Key_B, LK::Key_X, LK::Key_Y}, LK::Key_Turbo, true},
        {M::dinputMode, LK::Key_Star, 19, {LK::Key_A, LK::Key_B, LK::Key_X, LK::Key_Y}, LK::Key_Star, true},
        {M::switchMode, LK::Key_L4, 18, {LK::Key_A, LK::Key_B, LK::Key_X, LK::Key_Y}, LK::Key_N, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(LundenKeyCatalogue::keyName(c.key).toStdString());
        setPlatform(c.platform);
        ASSERT_TRUE(open());
        mapping()->showKeyChooser(quint8(c.key));
        ControllerChooseKeyView *chooser = mapping()->chooser();
        ASSERT_NE(chooser, nullptr);
        EXPECT_EQ(chooser->parentWidget(), page.data()) << "it covers the whole function page";
        // Tile places are measured from this rectangle. Index 7 is the second tile of the second
        // row: x is (1100 - 400) / 2 + 70 = 420 and y is (720 - 190) / 2 - 30 + 70 = 305. The 190
        // is three rows high and is used for 19 and 20 tiles too, though they fill a fourth row.
        EXPECT_EQ(chooser->geometry(), page->rect());
        ASSERT_EQ(chooser->items.size(), c.tiles);
        for (int i = 0; i < c.first.size(); ++i)
            EXPECT_EQ(chooser->items[i], quint8(c.first[i]));
        EXPECT_EQ(chooser->items.last(), quint8(c.last));
        EXPECT_EQ(chooser->dotView != nullptr, c.marked);
        if (c.marked) {
            EXPECT_EQ(chooser->dotView->parentWidget(), chooser->tileFor(quint8(c.key)));
            EXPECT_EQ(chooser->dotView->size(), QSize(4, 4));
        }
        // Six to a row, 70 apart, centred.
        EXPECT_EQ(chooser->tiles()[7]->geometry(),
                  QRect((page->width() - 400) / 2 + 70, (page->height() - 190) / 2 - 30 + 70, 50, 50));

        // Becomes null once the chooser is really destroyed, which shows more than its being
        // hidden would.
        QPointer<ControllerChooseKeyView> guard(chooser);
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(chooser, &esc);
        QApplication::processEvents();
        // Deferred deletions are not carried out by a plain processEvents() call here, so they are
        // flushed by name before the guard is read.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(guard.isNull());
        EXPECT_TRUE(requests().isEmpty()) << "closing without a choice writes nothing";
        delete page.data();
    }
}

TEST_F(LundenFunctionPageTest, ARemapGoesOutAsOneWriteThenTheSaveAndShowsOnTheKey)
{
    const struct {
        const char *what;
        M platform;
        // Counts from zero: the row described as slot 2 has 1 here.
        int slot;
        LK clicked;
        LK chosen;
        // The start of the expected write. Bytes 12 and 13 hold the offset and bytes 16 to 19 the
        // new value, low byte first: E4 00 is offset 228 and 00 10 00 00 is 0x1000.
        QByteArray packet;
        // Names follow what is drawn on the platform, not the chosen key's own name: Y chosen on
        // xinput shows the X picture.
        QString shownImage; // the clicked key's picture afterwards
    } cases[] = {
        {"switch, slot 1, A becomes B", M::switchMode, 0, LK::Key_A, LK::Key_B,
         hex("01 00 00 00 04 00 00 00 2C 09 00 00 E4 00 00 00 00 10 00 00 00 00 00 00"), QStringLiteral("mapping_B_")},
        {"xinput, slot 2, A becomes Y", M::xinputMode, 1, LK::Key_A, LK::Key_Y,
         hex("01 00 00 00 04 00 00 00 2C 09 00 00 40 01 00 00 10 00 00 00 00 00 00 00"), QStringLiteral("mapping_X_")},
        {"switch, star becomes turbo", M::switchMode, 0, LK::Key_Star, LK::Key_Turbo,
         hex("01 00 00 00 04 00 00 00 2C 09 00 00 14 01 00 00 00 00 01 00 00 00 00 00"),
         QStringLiteral("mapping_Share_")},
        {"switch, star back to the screenshot", M::switchMode, 0, LK::Key_Star, LK::Key_Star,
         hex("01 00 00 00 04 00 00 00 2C 09 00 00 14 01 00 00 00 00 40 00 00 00 00 00"),
         QStringLiteral("mapping_Screenshot_")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        setPlatform(c.platform);
        GamepadManager::shared().currentSlot = ConfigSlotState(c.slot);
        ASSERT_TRUE(open());
        // Lets the traffic of opening finish before the record is cleared; otherwise the first
        // request looked at below might not be the write.
        scheduler.runUntilIdle(2000);
        lunden->clearRecorded();
        const int saves = lunden->saveCount();

        mapping()->showKeyChooser(quint8(c.clicked));
        ASSERT_NE(mapping()->chooser(), nullptr);
        KeyImageView *tile = mapping()->chooser()->tileFor(quint8(c.chosen));
        ASSERT_NE(tile, nullptr);
        QTest::mouseClick(tile, Qt::LeftButton);
        scheduler.runUntilIdle(5000);
        // The chooser is removed by a deferred deletion, which has to run before chooser() can be
        // expected to be null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(mapping()->chooser(), nullptr);

        const QList<QByteArray> sent = requests();
        ASSERT_FALSE(sent.isEmpty());
        // Compares the beginning only, so whatever follows the 24 expected bytes in the report is
        // left open.
        EXPECT_EQ(sent.first().left(c.packet.size()), c.packet);
        EXPECT_EQ(lunden->saveCount(), saves + 1);
        // The controller and the memory hold the value.
        const quint32 offset = quint32(quint8(c.packet[12])) | quint32(quint8(c.packet[13])) << 8;
        EXPECT_EQ(lunden->block().mid(offset, 4), c.packet.mid(16, 4));
        // The key words start at 228, four bytes each, and slots lie 92 bytes apart. Star in slot
        // 0 has offset 0x114 = 276, so (276 - 228) / 4 = 12; A in slot 1 on xinput has 320, so
        // (320 - 228 - 92) / 4 = 0.
        const int index = int(offset - 228 - 92 * c.slot) / 4;
        // Three bytes are enough, since the fourth is zero in each row: 00 00 40 gives 0x400000.
        const quint32 value = quint32(quint8(c.packet[16])) | quint32(quint8(c.packet[17])) << 8
            | quint32(quint8(c.packet[18])) << 16;
        EXPECT_EQ(KSaveGamepadData::shared().currentGamepadConfig.mapKey.key[std::size_t(index)], value);
        // The clicked key shows its new function.
        KeyImageView *image = mapping()->keyImage(quint8(c.clicked));
        EXPECT_EQ(image->baseImageName, c.shownImage);
        // Choosing a key for itself puts the default back, so its picture returns to Normal and
        // its line loses the highlight, although a write and a save still go out.
        const bool changed = c.clicked != c.chosen;
        EXPECT_EQ(image->currentState, changed ? KeyImageView::Selected : KeyImageView::Normal);
        EXPECT_EQ(mapping()->lineView(quint8(c.clicked))->isHighlighted, changed);
        delete page.data();
    }
}

TEST_F(LundenFunctionPageTest, AStoredProfileRemapChangesTheMemoryAndSendsNothing)
{
    KSaveKeyData::shared().isNeedSync = false;
    ASSERT_TRUE(open());
    scheduler.runUntilIdle(2000);
    lunden->clearRecorded();
    // The chosen key comes first and the edited key second: this makes A act as B. The chooser is
    // skipped, as the point here is what happens after the choice.
    mapping()->handleKeyChosen(quint8(LK::Key_B), quint8(LK::Key_A));
    scheduler.runUntilIdle(5000);
    EXPECT_TRUE(requests().isEmpty());
    // The word for A in slot 0 is still zero on the controller, while the profile in memory holds
    // 0x1000.
    EXPECT_EQ(lunden->block().mid(228, 4), QByteArray(4, '\0'));
    const auto index = LundenKeyCatalogue::catalogue().mapKeyIndex(KeyMap::K_A, M::switchMode);
    ASSERT_TRUE(index);
    EXPECT_EQ(KSaveGamepadData::shared().currentGamepadConfig.mapKey.key[std::size_t(*index)], 0x1000u);
    EXPECT_EQ(mapping()->keyImage(quint8(LK::Key_A))->baseImageName, QStringLiteral("mapping_B_"));
}

TEST_F(LundenFunctionPageTest, RemappedKeysAndMacroBindingsShowFromTheProfile)
{
    // Two macros on the controller: the first binds A and B, the second Up.
    GamepadSlotConfig &config = KSaveGamepadData::shared().currentGamepadConfig;
    config.recordMacroFun.flag = ControllerMappingView::macroRecordFlag;
    // Counts the empty record in the middle as well, so the walk has to go past it to reach the
    // third.
    config.recordMacroFun.totalCnt = 3;
    config.recordMacroFun.record[0].maxSteps = 2;
    config.recordMacroFun.record[0].offset = 0x0000;
    config.recordMacroFun.record[0].keyMap = quint32(KeyMap::K_A) | quint32(KeyMap::K_B);
    config.recordMacroFun.record[1].maxSteps = 0; // empty: never read
    // A key is bound here on purpose: if the empty record were used, X would show a macro, and it
    // is expected to be Normal below.
    config.recordMacroFun.record[1].keyMap = quint32(KeyMap::K_X);
    config.recordMacroFun.record[2].maxSteps = 1;
    // The third record points at the second stored region, so its data is found by offset and not
    // by its place in the list.
    config.recordMacroFun.record[2].offset = 0x1000;
    config.recordMacroFun.record[2].keyMap = quint32(KeyMap::K_Up);
    // Ten bytes a step: the two steps of the first macro take 20 bytes and the single step of the
    // other takes 10.
    lunden->setMacroRegion(0, 0, QByteArray(20, '\x01'));
    lunden->setMacroRegion(0, 1, QByteArray(10, '\x02'));
    // Star remapped to turbo, P1 remapped to A.
    const auto &cat = LundenKeyCatalogue::catalogue();
    // The profile is indexed by the platform's key order, so the index comes from the catalogue.
    // It is an optional and is read without a check, which needs keys the platform has.
    config.mapKey.key[std::size_t(*cat.mapKeyIndex(KeyMap::K_ScreenShot, M::switchMode))] = quint32(KeyMap::K_Turbo);
    config.mapKey.key[std::size_t(*cat.mapKeyIndex(KeyMap::K_P1, M::switchMode))] = quint32(KeyMap::K_A);

    ASSERT_TRUE(open());
    ControllerMappingView *m = mapping();
    // The macros are read from the controller after opening, so their pictures can be checked once
    // that walk is over.
    scheduler.runUntilIdle(5000);
    ASSERT_FALSE(m->isReadingMacros());
    ASSERT_EQ(m->macroArrs.size(), 2);

    const auto image = [&](LK k) { return m->keyImage(quint8(k)); };
    for (LK k : {LK::Key_A, LK::Key_B}) {
        EXPECT_EQ(image(k)->currentState, KeyImageView::Macro);
        EXPECT_EQ(image(k)->baseMacroImageName, QStringLiteral("mapping_m1_Selection"));
    }
    EXPECT_EQ(image(LK::Key_Up)->currentState, KeyImageView::Macro);
    // The third record is shown as m2: numbering follows the macros that were read and skips the
    // empty one.
    EXPECT_EQ(image(LK::Key_Up)->baseMacroImageName, QStringLiteral("mapping_m2_Selection"));
    EXPECT_EQ(image(LK::Key_X)->currentState, KeyImageView::Normal);
    EXPECT_EQ(image(LK::Key_Star)->currentState, KeyImageView::Selected);
    EXPECT_EQ(image(LK::Key_Star)->baseImageName, QStringLiteral("mapping_Share_"));
    EXPECT_TRUE(m->lineView(quint8(LK::Key_Star))->isHighlighted);
    // The back key shows only on the back.
    EXPECT_EQ(image(LK::Key_PR)->currentState, KeyImageView::Normal);
    m->switchSide(true);
    EXPECT_EQ(image(LK::Key_PR)->currentState, KeyImageView::Selected);
    EXPECT_EQ(image(LK::Key_PR)->baseImageName, QStringLiteral("mapping_A_"));

    // The mask is split from the lowest bit up: 0x3000 is 0x1000, which is B, and 0x2000, which is
    // A.
    EXPECT_EQ(ControllerMappingView::keysInMask(0x3000), (QList<KeyMap>{KeyMap::K_B, KeyMap::K_A}));
    EXPECT_TRUE(ControllerMappingView::keysInMask(0).isEmpty());
}

TEST_F(LundenFunctionPageTest, ARemapDuringAMacroWalkWaitsForItAndTheWalkRunsAgainAfterTheWrite)
{
    GamepadSlotConfig &config = KSaveGamepadData::shared().currentGamepadConfig;
    config.recordMacroFun.flag = ControllerMappingView::macroRecordFlag;
    config.recordMacroFun.totalCnt = 1;
    // Forty steps are 400 bytes, so the reading is still going on when the remap is asked for; the
    // check of isReadingMacros() after opening makes sure of it.
    config.recordMacroFun.record[0].maxSteps = 40;
    config.recordMacroFun.record[0].keyMap = quint32(KeyMap::K_Y);
    lunden->setMacroRegion(0, 0, QByteArray(400, '\x03'));
    ASSERT_TRUE(open());
    ControllerMappingView *m = mapping();
    ASSERT_TRUE(m->isReadingMacros());
    int writes = 0;
    int walks = 0;
    QObject listeners; // the listeners go with the test's locals
    QObject::connect(m, &ControllerMappingView::remapFinished, &listeners, [&](const SlotFieldWriter::Result &r) {
        EXPECT_TRUE(r.has_value());
        ++writes;
    });
    QObject::connect(m, &ControllerMappingView::macrosShown, &listeners, [&] { ++walks; });
    // Asked for in the middle of the walk. The write must wait its turn and still end as one
    // successful write, and the pictures must be read anew afterwards.
    m->handleKeyChosen(quint8(LK::Key_B), quint8(LK::Key_A));
    scheduler.runUntilIdle(10000);
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(walks, 2) << "the first walk, then one after the saved write";
    EXPECT_EQ(lunden->block().mid(228, 4), hex("00 10 00 00"));
    // The second walk has to bring back the macro picture of a key that the remap did not touch.
    EXPECT_EQ(m->keyImage(quint8(LK::Key_Y))->currentState, KeyImageView::Macro);
}

// The carousel turned to a Corvat beside while the mapping tab's macro
// walk is out: every record's read, the later ones too, goes to the Lunden
// the walk was asked of; the Corvat is sent nothing.
TEST_F(LundenFunctionPageTest, AMacroWalkStaysWithItsControllerWhenTheCarouselTurns)
{
    GamepadSlotConfig &config = KSaveGamepadData::shared().currentGamepadConfig;
    config.recordMacroFun.flag = ControllerMappingView::macroRecordFlag;
    config.recordMacroFun.totalCnt = 2;
    config.recordMacroFun.record[0].maxSteps = 2;
    config.recordMacroFun.record[0].offset = 0x0000;
    config.recordMacroFun.record[0].keyMap = quint32(KeyMap::K_A);
    config.recordMacroFun.record[1].maxSteps = 1;
    config.recordMacroFun.record[1].offset = 0x1000;
    config.recordMacroFun.record[1].keyMap = quint32(KeyMap::K_Up);
    lunden->setMacroRegion(0, 0, QByteArray(20, '\x01'));
    lunden->setMacroRegion(0, 1, QByteArray(10, '\x02'));
    std::unique_ptr<EmulatedDevice> corvat = DeviceEmulators::make(QStringLiteral("corvat"));
    ASSERT_NE(corvat, nullptr);
    backend->setMatchingList(
        {{lunden->info().vendorId, lunden->info().productId}, {corvat->info().vendorId, corvat->info().productId}});
    backend->plug(corvat.get());
    scheduler.runUntilIdle();
    const std::shared_ptr<GamepadDevice> own = hub->connectedGamepadDevice;
    const std::shared_ptr<GamepadDevice> other = rig->hub.makeGamepadDevice(corvat->info());
    // Drops anything the Corvat was sent while being plugged in, so that the final check covers
    // the walk alone.
    corvat->clearRecorded();
    // Delays the Lunden's answers, so the first read is still unanswered when the card is turned
    // and the second read has to be sent after that.
    lunden->setLatency(5);

    ASSERT_TRUE(open());
    ControllerMappingView *m = mapping();
    ASSERT_TRUE(m->isReadingMacros());
    // The first record's read is out: the card shown becomes the Corvat's.
    hub->connectedGamepadDevice = other;
    KDeviceManager::shared().connectedDevice = DeviceType::Corvat;
    scheduler.runUntilIdle(5000);

    EXPECT_FALSE(m->isReadingMacros());
    // Two macros prove that the second record was read after the turn; an empty record at the
    // Corvat alone could also mean that the walk had given up.
    EXPECT_EQ(m->macroArrs.size(), 2) << "both macros read from the Lunden";
    EXPECT_TRUE(corvat->outputReports().isEmpty())
        << "the Corvat shown was sent " << corvat->outputReports().size() << " reports";
    // Puts the Lunden back as the connected device before the page and the Corvat go, since the
    // page and the base teardown work with these shared values.
    hub->connectedGamepadDevice = own;
    KDeviceManager::shared().connectedDevice = DeviceType::Lunden;
    delete page.data();
    backend->unplug(corvat.get());
    scheduler.runDue();
}

TEST_F(LundenFunctionPageTest, TheTabBarReportsEveryClickAndMarksOneTab)
{
    setPlatform(M::dinputMode);
    // Built alone, without a page. It takes its tabs from the current platform, hence the four
    // buttons for dinput.
    LundenTopView bar;
    EXPECT_EQ(bar.btnArr.size(), 4);
    // Places are 100 wide and the button sits 4 inside its own, so the second one starts at 104.
    EXPECT_EQ(bar.btnArr[1]->x(), 104);
    QList<F> reported;
    // With no handler set, a click must still move the selection and must not fail.
    QTest::mouseClick(bar.btnArr[2], Qt::LeftButton);
    EXPECT_TRUE(reported.isEmpty());
    EXPECT_TRUE(bar.btnArr[2]->isSelec());
    bar.selecHandle = [&](F type) { reported.append(type); };
    // Clicked twice, since a click on the selected tab is reported again and not swallowed.
    QTest::mouseClick(bar.btnArr[1], Qt::LeftButton);
    QTest::mouseClick(bar.btnArr[1], Qt::LeftButton);
    EXPECT_EQ(reported, (QList<F>{F::lundenMacro, F::lundenMacro}));
    int selected = 0;
    for (FunctionBtnView *b : bar.btnArr)
        selected += b->isSelec() ? 1 : 0;
    EXPECT_EQ(selected, 1);
}

} // namespace

namespace {

TEST_F(LundenFunctionPageTest, ARefusedWriteIsShownAndNotSavedAndTheKeyboardOpensTheChooser)
{
    ASSERT_TRUE(open());
    scheduler.runUntilIdle(2000);
    lunden->clearRecorded();
    // The count starts over, so that the 1 passed to setErrorAnswer() is counted from here and not
    // from the answers given while the page opened.
    lunden->resetAnswerCount();
    lunden->setErrorAnswer(1);
    const int saves = lunden->saveCount();
    QStringList toasts;
    // Two levels: the outer optional tells whether the remap has ended at all, the inner result
    // whether the write succeeded. Hence has_value() is asked twice below.
    std::optional<SlotFieldWriter::Result> ended;
    // Both listeners go with the test's locals.
    QObject listeners;
    QObject::connect(Hud::shared(), &Hud::toastShown, &listeners, [&](const QString &m) { toasts.append(m); });
    QObject::connect(mapping(), &ControllerMappingView::remapFinished, &listeners,
                     [&](const SlotFieldWriter::Result &r) { ended = r; });

    // Space on a focused key picture opens the chooser; Enter on a tile picks.
    KeyImageView *a = mapping()->keyImage(quint8(LK::Key_A));
    // The key is sent to the picture itself, as if it had the focus, so this path needs no mouse.
    QTest::keyClick(a, Qt::Key_Space);
    ASSERT_NE(mapping()->chooser(), nullptr);
    QTest::keyClick(mapping()->chooser()->tileFor(quint8(LK::Key_X)), Qt::Key_Return);
    scheduler.runUntilIdle(10000);

    ASSERT_TRUE(ended.has_value());
    EXPECT_FALSE(ended->has_value());
    EXPECT_EQ(lunden->saveCount(), saves) << "no save after a refused write";
    // One refusal must give one message; a second toast would mean it was reported in two places.
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_EQ(toasts.first(), L(ended->error()));
    // The page shows again what the controller holds.
    EXPECT_EQ(mapping()->keyImage(quint8(LK::Key_A))->baseImageName, QStringLiteral("mapping_A_"));
}

} // namespace
