/*
 * Drives the home page of a launched shell with emulated devices and checks what the carousel, the
 * card, the arrows and the open page do as devices come and go. A test plugs or unplugs through
 * the harness, lets the shell settle, then reads the RootVC's own widgets and compares them with
 * the hub's connected device. The settling between the action and the checks is essential, since
 * arrivals, removals and page changes are worked off there. Pages are watched through QPointers,
 * so a page's deletion can be told from its merely being hidden.
 */
#include "ShellHarness.h"

#include "app/MainWindow.h"
#include "platform/Localizer.h"
#include <QPushButton>
#include "kit/PlaceholderPage.h"
#include "app/RootConfigView.h"
#include "app/RootVC.h"
#include "kit/KImageButtons.h"
#include "kit/KTextButtons.h"
#include "models/mouse/emulator/EmulatedMouse.h"

#include <QDir>
#include <QTest>

// Gives each test a freshly launched shell with nothing plugged in, so a test's carousel holds
// just what that test plugs.
class HomePage : public VirtualTimeTest
{
protected:
    void SetUp() override
    {
        // The base class comes first because the harness is built on its scheduler. A failed
        // launch assertion ends SetUp, and GoogleTest then skips the test body but still runs
        // TearDown.
        VirtualTimeTest::SetUp();
        h = std::make_unique<ShellHarness>(scheduler);
        ASSERT_EQ(h->launch(), AppDelegate::LaunchResult::Launched);
        h->window()->resize(1100, 720);
        h->settle();
    }
    void TearDown() override
    {
        // Destroyed before the base class tears down, the reverse of SetUp, because the shell was
        // built with a reference to the scheduler.
        h.reset();
        VirtualTimeTest::TearDown();
    }
    RootVC *home() const { return h->home(); }
    std::unique_ptr<ShellHarness> h;
};

TEST_F(HomePage, EmptyShowsOnlyThePrompt)
{
    EXPECT_TRUE(home()->tipLb->isVisible());
    EXPECT_FALSE(home()->titleLb->isVisible());
    EXPECT_FALSE(home()->keyImg->isVisible());
    EXPECT_FALSE(home()->leftBtn->isVisible());
    EXPECT_FALSE(home()->rightBtn->isVisible());
    // With no entry there is no card at all: configView is null, not hidden, so code that reaches
    // for the card must check it first.
    EXPECT_EQ(home()->configView, nullptr);
}

TEST_F(HomePage, CarouselFollowsArrivalAndRemovalInRankOrder)
{
    EmulatedDevice *lunden = h->makeDevice("lunden");
    EmulatedDevice *corvat = h->makeDevice("corvat");
    EmulatedDevice *norrow = h->makeDevice("norrow-keyboard");
    h->plug(lunden);
    h->settle();
    EXPECT_EQ(h->carousel(), QList<DeviceType>{DeviceType::Lunden});
    EXPECT_FALSE(home()->tipLb->isVisible());
    // One card has no neighbour on either side, so both arrows stay hidden.
    EXPECT_FALSE(home()->leftBtn->isVisible());
    EXPECT_FALSE(home()->rightBtn->isVisible());
    ASSERT_NE(home()->configView, nullptr);

    h->plug(norrow);
    h->plug(corvat);
    h->settle();
    // Neither the order of making (Lunden, Corvat, Norrow) nor that of plugging (Lunden, Norrow,
    // Corvat) gives this list, so a carousel that merely appended arrivals would fail here.
    const QList<DeviceType> three = {DeviceType::Corvat, DeviceType::Lunden, DeviceType::S_NorrowKeyBoard};
    EXPECT_EQ(h->carousel(), three);
    // Arrows at index 0, 1 and 2.
    struct Step { int index; bool left; bool right; };
    // The first pass finds index 0, now Corvat, although Lunden's card was on show before the two
    // arrivals: with no page open, the carousel went to its first card. Passes run 0, 1, 2, and
    // the last one calls stepRight at index 2, which has nowhere to go.
    for (const Step &s : {Step{0, false, true}, Step{1, true, true}, Step{2, true, false}}) {
        SCOPED_TRACE(s.index);
        EXPECT_EQ(home()->currentIndex, s.index);
        EXPECT_EQ(home()->leftBtn->isVisible(), s.left);
        EXPECT_EQ(home()->rightBtn->isVisible(), s.right);
        EXPECT_EQ(h->hub.connectedDevice(), three[s.index]);
        home()->stepRight();
        h->settle();
    }
    // Stepping right at the end keeps the last entry.
    EXPECT_EQ(home()->currentIndex, 2);

    // Another device leaving keeps the card on show; its own device
    // leaving shows the first card.
    h->unplug(lunden);
    h->settle();
    // Norrow was shown at index 2 and Lunden left from index 1, so the index has to drop to 1 for
    // the same card to stay on show.
    EXPECT_EQ(h->carousel(), (QList<DeviceType>{DeviceType::Corvat, DeviceType::S_NorrowKeyBoard}));
    EXPECT_EQ(home()->currentIndex, 1);
    EXPECT_EQ(h->hub.connectedDevice(), DeviceType::S_NorrowKeyBoard);
    h->unplug(norrow);
    h->settle();
    EXPECT_EQ(h->carousel(), QList<DeviceType>{DeviceType::Corvat});
    EXPECT_EQ(home()->currentIndex, 0);
    EXPECT_EQ(h->hub.connectedDevice(), DeviceType::Corvat);

    h->unplug(corvat);
    h->settle();
    EXPECT_TRUE(h->carousel().isEmpty());
    EXPECT_TRUE(home()->tipLb->isVisible());
    EXPECT_FALSE(home()->titleLb->isVisible());
    EXPECT_EQ(home()->configView, nullptr);
}

TEST_F(HomePage, KeyboardReceiverGetsNoEntryOfItsOwn)
{
    h->plug(h->makeDevice("pavlin-receiver"));
    h->settle();
    // The hub does list the receiver, so the empty carousel comes from the home page's choice of
    // entries and not from a device that went unnoticed.
    EXPECT_EQ(h->hub.devices().size(), 1);
    EXPECT_TRUE(h->carousel().isEmpty());
    EXPECT_TRUE(home()->tipLb->isVisible());
}

TEST_F(HomePage, CardButtonOpensPlaceholderAndRemovalClosesIt)
{
    EmulatedDevice *lunden = h->makeDevice("lunden");
    h->plug(lunden);
    h->settle();
    ASSERT_NE(home()->configView, nullptr);
    QTest::mouseClick(home()->configView->upgradeBtn, Qt::LeftButton);
    h->settle();
    // The QPointer turns null once the page is deleted, which is what the isNull checks below rely
    // on; a plain pointer would dangle.
    QPointer<BaseVC> page = home()->currentChildViewController;
    ASSERT_NE(page, nullptr);
    // The placeholder, or the family's page when an earlier test of this
    // program registered the families' pages.
    const auto pageClass = [](BaseVC *p) {
        // A placeholder reports the class it stands in for, while a real page is asked for its own
        // class name, so one expected name serves both.
        auto *placeholder = qobject_cast<PlaceholderPage *>(p);
        return placeholder ? placeholder->pageClass() : QString::fromLatin1(p->metaObject()->className());
    };
    EXPECT_EQ(pageClass(page), "LundenUpdateVC");
    EXPECT_TRUE(page->isVisible());
    EXPECT_FALSE(home()->isCurrentVC);

    // The page's back button returns to the home page and deletes the page.
    if (auto *placeholder = qobject_cast<PlaceholderPage *>(page.data()))
        QTest::mouseClick(placeholder->backBtn, Qt::LeftButton);
    else
        page->dismiss();
    h->settle();
    EXPECT_TRUE(page.isNull());
    EXPECT_TRUE(home()->isCurrentVC);

    // A page open while its device leaves is closed.
    QTest::mouseClick(home()->configView->configBtn, Qt::LeftButton);
    h->settle();
    page = home()->currentChildViewController;
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(pageClass(page), "LundenConfigVC");
    h->unplug(lunden);
    h->settle();
    EXPECT_TRUE(page.isNull());
    EXPECT_EQ(home()->overlayView, nullptr);
}

// A device arriving or leaving while another device's page is open leaves
// that page open, over its own device's card; only its own device leaving
// closes it. Home then shows what came and went.
TEST_F(HomePage, ADevicePageStaysWhileOtherDevicesComeAndGo)
{
    struct Case {
        const char *name;
        const char *other;
        // The page's button on the keyboard's card.
        KTextImgButton *RootConfigView::*button;
        // The other device's mouse goes to sleep and wakes (behind a
        // receiver), while the page is open.
        bool mouseSleeps = false;
    };
    const Case cases[] = {
        {"a mouse, the keyboard's key page", "mouse", &RootConfigView::configBtn},
        {"a mouse, the keyboard's firmware page", "mouse", &RootConfigView::upgradeBtn},
        {"a mouse receiver whose mouse sleeps, the key page", "mouse-receiver", &RootConfigView::configBtn, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto *keyboard = h->makeDevice("norrow-keyboard");
        h->plug(keyboard);
        h->settle();
        // value() yields a default entry when the index is out of range, so an empty carousel
        // makes this false instead of reading past the list. Kind and id must both match.
        const auto cardShown = [&] {
            const HomeEntry shown = home()->devices.value(home()->currentIndex);
            return shown.device == DeviceType::S_NorrowKeyBoard && shown.deviceId == keyboard->info().id;
        };
        // An ASSERT inside a lambda returns from the lambda alone, so callers check the opened
        // page themselves before going on.
        const auto open = [&] {
            ASSERT_TRUE(h->showOnCarousel(DeviceType::S_NorrowKeyBoard));
            QTest::mouseClick(home()->configView->*c.button, Qt::LeftButton);
            h->settle();
        };
        open();
        const QPointer<BaseVC> page = home()->currentChildViewController;
        ASSERT_NE(page, nullptr);
        const auto pageStays = [&](const char *step) {
            SCOPED_TRACE(step);
            EXPECT_FALSE(page.isNull());
            EXPECT_EQ(home()->currentChildViewController, page);
            // The null test guards the call: the expectation above doesn't stop the step when the
            // page is gone.
            EXPECT_TRUE(page && page->isVisible());
            EXPECT_NE(home()->overlayView, nullptr);
            // The carousel under it keeps the keyboard's card, and the hub
            // still addresses the keyboard.
            EXPECT_TRUE(cardShown());
            ASSERT_NE(home()->configView, nullptr);
            EXPECT_EQ(home()->configView->model.device, DeviceType::S_NorrowKeyBoard);
            EXPECT_EQ(h->hub.connectedDevice(), DeviceType::S_NorrowKeyBoard);
        };

        EmulatedDevice *other = h->makeDevice(QString::fromLatin1(c.other));
        h->plug(other);
        h->settle(3000);
        pageStays("the other device plugged");
        // Kept for the check after the page is dismissed: by then the other device has left and
        // come back, and the list must be the same again, in the same order.
        const QList<DeviceType> both = h->carousel();
        EXPECT_EQ(both.size(), 2) << "the new card is listed";
        if (c.mouseSleeps) {
            auto *mouse = qobject_cast<EmulatedMouse *>(other);
            ASSERT_NE(mouse, nullptr);
            mouse->setMouseOnline(false);
            h->settle(3000);
            pageStays("the mouse asleep");
            mouse->setMouseOnline(true);
            h->settle(3000);
            pageStays("the mouse awake");
        }
        h->unplug(other);
        h->settle(3000);
        pageStays("the other device unplugged");
        EXPECT_EQ(h->carousel(), QList<DeviceType>{DeviceType::S_NorrowKeyBoard});
        h->plug(other);
        h->settle(3000);
        pageStays("the other device plugged again");

        // Home shows the keyboard's card afresh, the other's listed beside
        // it.
        ASSERT_FALSE(page.isNull());
        // A QPointer rather than a raw address: if the old card is deleted this becomes null, so a
        // new card built at the same address can't be mistaken for it.
        const QPointer<RootConfigView> cardUnderPage = home()->configView;
        page->dismiss();
        h->settle(3000);
        EXPECT_TRUE(page.isNull());
        EXPECT_EQ(home()->overlayView, nullptr);
        EXPECT_EQ(h->carousel(), both);
        EXPECT_TRUE(cardShown());
        ASSERT_NE(home()->configView, nullptr);
        EXPECT_NE(home()->configView, cardUnderPage) << "the card was not built again";
        EXPECT_EQ(home()->configView->model.device, DeviceType::S_NorrowKeyBoard);
        EXPECT_EQ(h->hub.connectedDevice(), DeviceType::S_NorrowKeyBoard);

        // Its own device leaving closes the page; the first card shows.
        open();
        // A second pointer, because the first one went null when its page was dismissed.
        const QPointer<BaseVC> again = home()->currentChildViewController;
        ASSERT_NE(again, nullptr);
        h->unplug(keyboard);
        h->settle(3000);
        EXPECT_TRUE(again.isNull());
        EXPECT_EQ(home()->currentChildViewController, nullptr);
        EXPECT_EQ(home()->overlayView, nullptr);
        EXPECT_TRUE(home()->isCurrentVC);
        EXPECT_EQ(home()->currentIndex, 0);
        ASSERT_NE(home()->configView, nullptr);
        EXPECT_NE(home()->configView->model.device, DeviceType::S_NorrowKeyBoard);

        // The keyboard has already left, so this empties the carousel and the next case starts
        // with no cards.
        h->unplug(other);
        h->settle(3000);
    }
}

// Two keyboards of one kind are two devices: the page of one stays while
// the other leaves, and closes when its own leaves, the other still there.
TEST_F(HomePage, APageClosesOnlyForItsOwnDeviceOfTwoAlike)
{
    struct Case {
        const char *name;
        bool ownLeaves;
    };
    for (const Case &c : {Case{"the other keyboard leaves", false}, Case{"the page's keyboard leaves", true}}) {
        SCOPED_TRACE(c.name);
        EmulatedDevice *first = h->makeDevice("norrow-keyboard");
        EmulatedDevice *second = h->makeDevice("norrow-keyboard");
        h->plug(first);
        h->plug(second);
        h->settle();
        ASSERT_EQ(h->carousel().size(), 2);
        // The page of the second card's keyboard.
        home()->currentIndex = 1;
        // The index was written directly, without a step through the carousel, so these two calls
        // bring the hub's device and the card in line with it before the button is clicked.
        home()->syncConnectedDeviceKind();
        home()->reloadDevices();
        h->settle();
        // Two alike can't be told apart by kind, and the test doesn't assume which one sorts
        // second: the id of entry 1 decides which emulator owns the page.
        const qint32 pageDevice = home()->devices.value(1).deviceId;
        EmulatedDevice *own = pageDevice == first->info().id ? first : second;
        EmulatedDevice *other = own == first ? second : first;
        QTest::mouseClick(home()->configView->configBtn, Qt::LeftButton);
        h->settle();
        const QPointer<BaseVC> page = home()->currentChildViewController;
        ASSERT_NE(page, nullptr);

        h->unplug(c.ownLeaves ? own : other);
        h->settle(3000);
        // One expectation covers both cases: with ownLeaves false the page must survive, with true
        // it must be deleted.
        EXPECT_EQ(page.isNull(), c.ownLeaves);
        EXPECT_EQ(home()->overlayView == nullptr, c.ownLeaves);
        ASSERT_EQ(home()->devices.size(), 1);
        // Index 0 is right either way. If the other keyboard leaves, the page's card moves from 1
        // to 0; if its own leaves, the remaining card is the first.
        EXPECT_EQ(home()->currentIndex, 0);
        EXPECT_EQ(home()->devices[0].deviceId, (c.ownLeaves ? other : own)->info().id);
        if (page)
            page->dismiss();
        h->settle();
        // One of the two has already been unplugged above, so just the one still plugged is
        // removed before the next case makes a new pair.
        for (EmulatedDevice *d : {first, second})
            if (d->isPlugged())
                h->unplug(d);
        h->settle();
    }
}

TEST_F(HomePage, UpgradeOverWirelessAsksForUSB)
{
    h->plug(h->makeDevice("sgassin-wireless"));
    h->settle();
    QStringList toasts;
    QObject::connect(home(), &RootVC::toastRequested, [&toasts](const QString &t) { toasts << t; });
    // The handler is called directly, and the refusal shows in two ways: no child page opens and
    // exactly one toast is raised.
    home()->upgradeClicked();
    h->settle();
    EXPECT_EQ(home()->currentChildViewController, nullptr);
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_EQ(toasts[0], L("请使用 USB 连接"));
}

TEST_F(HomePage, RendersTwoDevicesToPng)
{
    h->plug(h->makeDevice("lunden"));
    h->plug(h->makeDevice("norrow-keyboard"));
    h->settle();
    h->window()->show();
    // Waits for the window system to expose the window, so the grab is taken from a window that is
    // really on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(h->window()));
    h->settle();
    const QImage image = h->window()->grab().toImage();
    EXPECT_FALSE(image.isNull());
    const QString path = QDir(testOutputDir()).filePath("home-two-devices.png");
    // No pixels are compared; the test fails if the grab is empty or the file can't be written,
    // and the picture is left for a person to look at.
    EXPECT_TRUE(image.save(path));
}
