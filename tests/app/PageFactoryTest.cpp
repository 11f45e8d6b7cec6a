/*
 * Checks how pages are made from their class names and how an opener presents, replaces and closes
 * them. Presenting only queues the work, so the tests run the scheduler before they look at the
 * opener's current child. Where a deletion is checked, the deferred delete events are sent by hand
 * as well. Registrations belong to PageFactory and not to the fixture, so each test that registers
 * a page uses a name of its own.
 */
#include "support/TestSupport.h"

#include "kit/BaseVC.h"
#include "platform/Localizer.h"
#include <QCoreApplication>
#include <QPushButton>
#include "kit/PageFactory.h"
#include "kit/PlaceholderPage.h"

#include <QPointer>

namespace {

class FactoryProbePage : public BaseVC
{
public:
    // Static because the factory makes the page, and its handlers may have run before a test can
    // reach the object. It keeps counting across tests, so a test that reads it sets it to zero
    // first.
    static inline int installs = 0;
    void installHandlers() override { ++installs; }
};

} // namespace

class PageFactoryTest : public VirtualTimeTest
{
protected:
    void SetUp() override
    {
        VirtualTimeTest::SetUp();
        // The opener has a known size and is shown, because a child page can only be visible
        // inside a visible parent and its geometry is compared with the opener's.
        opener = new BaseVC;
        opener->resize(800, 600);
        opener->show();
    }
    void TearDown() override
    {
        delete opener;
        VirtualTimeTest::TearDown();
    }
    BaseVC *opener = nullptr;
};

TEST_F(PageFactoryTest, UnbuiltPageOpensAPlaceholderThatSaysSo)
{
    // A page class the shell knows and no family has built yet.
    QString unbuilt;
    // Takes the first known class without a registration, so the test follows the families as they
    // are built and skips itself when none is left.
    for (const QString &name : PageFactory::knownPageClasses()) {
        if (!PageFactory::isRegistered(name)) {
            unbuilt = name;
            break;
        }
    }
    if (unbuilt.isEmpty())
        GTEST_SKIP() << "every known page is built";
    bool configuredBeforeShown = false;
    BaseVC *completed = nullptr;
    // The first callback must see the page before it has a parent or is visible; the second
    // receives the page once it is presented.
    opener->presentChildPage(
        unbuilt, [&](BaseVC *p) { configuredBeforeShown = !p->isVisible() && p->parent() == nullptr; },
        [&](BaseVC *p) { completed = p; });
    EXPECT_EQ(opener->currentChildViewController, nullptr); // queued
    scheduler.runDue();
    auto *page = qobject_cast<PlaceholderPage *>(opener->currentChildViewController.data());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->pageClass(), unbuilt);
    EXPECT_EQ(completed, page);
    EXPECT_TRUE(configuredBeforeShown);
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(page->geometry(), opener->rect());
    ASSERT_NE(opener->overlayView, nullptr);
    EXPECT_EQ(page->messageLb->text(), L("app.placeholder.message"));
}

TEST_F(PageFactoryTest, RegisteredPageIsCreatedAndInstallsOnAppearing)
{
    PageFactory::registerPage("FactoryProbePage", [] { return new FactoryProbePage; });
    FactoryProbePage::installs = 0;
    opener->presentChildPage("FactoryProbePage");
    scheduler.runDue();
    // The probe page has no Q_OBJECT, so qobject_cast cannot be used for it.
    ASSERT_NE(dynamic_cast<FactoryProbePage *>(opener->currentChildViewController.data()), nullptr);
    EXPECT_EQ(FactoryProbePage::installs, 1);
    EXPECT_TRUE(opener->currentChildViewController->isCurrent);
}

TEST_F(PageFactoryTest, OpeningAnotherPageDeletesThePreviousOne)
{
    opener->presentChildPage("LundenConfigVC");
    scheduler.runDue();
    // A QPointer turns null when its object is destroyed, so the two pointers prove the deletion
    // without touching freed memory.
    QPointer<BaseVC> a = opener->currentChildViewController;
    QPointer<QWidget> coverA = opener->overlayView;
    opener->presentChildPage("LundenFunctionVC");
    scheduler.runDue();
    // No event loop runs here, so objects given to deleteLater would stay alive until these events
    // are sent.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(a.isNull());
    EXPECT_TRUE(coverA.isNull());
    // The second page: the family's own once registered, else its stand-in.
    BaseVC *b = opener->currentChildViewController.data();
    ASSERT_NE(b, nullptr);
    if (auto *stand = qobject_cast<PlaceholderPage *>(b))
        EXPECT_EQ(stand->pageClass(), "LundenFunctionVC");
    else
        EXPECT_STREQ(b->metaObject()->className(), "LundenFunctionVC");
    // Only the child that is the current overlay adds to the sum, so 1 means the new cover is a
    // direct child of the opener. That the old cover is gone is shown by coverA.
    int covers = 0;
    for (QObject *c : opener->children())
        covers += c == opener->overlayView.data();
    EXPECT_EQ(covers, 1);
}

TEST_F(PageFactoryTest, ClosingDeletesThePageAndTheCover)
{
    opener->presentChildPage("PavlinUpdateVC");
    scheduler.runDue();
    QPointer<BaseVC> page = opener->currentChildViewController;
    opener->closeChildPage();
    scheduler.runDue();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(page.isNull());
    EXPECT_EQ(opener->overlayView, nullptr);
    // Closing with nothing open changes nothing.
    opener->closeChildPage();
    scheduler.runDue();
    EXPECT_EQ(opener->currentChildViewController, nullptr);
}

// The opener dies between the request and its run. Both callbacks set the same flag, so either one
// running fails the test.
TEST_F(PageFactoryTest, OpenerGoneBeforeThePresentationRunsCreatesNothing)
{
    auto *gone = new BaseVC;
    bool ran = false;
    gone->presentChildPage("MouseConfigVC", [&](BaseVC *) { ran = true; }, [&](BaseVC *) { ran = true; });
    delete gone;
    scheduler.runDue();
    EXPECT_FALSE(ran);
}

TEST(PageFactoryTable, EveryKnownClassCreatesAPage)
{
    for (const QString &name : PageFactory::knownPageClasses()) {
        // An unbuilt class must give a page too, never null. The caller owns what create returns.
        std::unique_ptr<BaseVC> page(PageFactory::create(name));
        ASSERT_NE(page, nullptr) << name.toStdString();
    }
    // Adding or removing a known page class means changing this number.
    EXPECT_EQ(PageFactory::knownPageClasses().size(), 54);
}

TEST(PageBase, VersionLabelShowsVersionAndBuild)
{
    BaseVC page;
    page.resize(400, 300);
    page.show();
    EXPECT_EQ(page.verison->text(), BaseVC::versionText());
    EXPECT_TRUE(page.verison->text().endsWith(")"));
    // QRect::right() is left plus width minus 1, so a label ending 10 short of a 400 wide page has
    // its right at 389.
    EXPECT_EQ(page.verison->geometry().right(), 400 - 10 - 1);
}

TEST_F(PageFactoryTest, WaitingRegistrationsRunOnceOnTheFirstRequest)
{
    // The first request is a lookup, then a creation.
    int runs = 0;
    // The callback waits until the first isRegistered or create and is then used up. It holds runs
    // by reference, so it has to be consumed before this test ends.
    PageFactory::registerOnFirstRequest([&runs] {
        ++runs;
        PageFactory::registerPage("LookedUpPage", [] { return new FactoryProbePage; });
    });
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(PageFactory::isRegistered("LookedUpPage"));
    EXPECT_EQ(runs, 1);
    delete PageFactory::create("LookedUpPage");
    EXPECT_EQ(runs, 1);

    // A callback given after the first was used up waits in the same way, and here create sets it
    // off.
    PageFactory::registerOnFirstRequest([&runs] {
        ++runs;
        PageFactory::registerPage("CreatedPage", [] { return new FactoryProbePage; });
    });
    BaseVC *page = PageFactory::create("CreatedPage");
    EXPECT_NE(dynamic_cast<FactoryProbePage *>(page), nullptr);
    EXPECT_EQ(runs, 2);
    delete page;
    EXPECT_TRUE(PageFactory::isRegistered("LookedUpPage"));
    EXPECT_EQ(runs, 2);
}

namespace {
int pointerRegistrations = 0;
void registerPointerPage()
{
    ++pointerRegistrations;
    PageFactory::registerPage("PointerPage", [] { return new FactoryProbePage; });
}
} // namespace

// A page's own registration, kept at start, runs once on the first request
// even when the program's registrations were replaced since.
TEST_F(PageFactoryTest, PageRegistrationsKeptAtStartRunOnTheFirstRequest)
{
    PageFactory::registerPageOnFirstRequest(&registerPointerPage);
    // Replaces the program's callback with an empty one; the page registration kept above must
    // survive that.
    PageFactory::registerOnFirstRequest([] {});
    EXPECT_EQ(pointerRegistrations, 0);
    EXPECT_TRUE(PageFactory::isRegistered("PointerPage"));
    delete PageFactory::create("PointerPage");
    EXPECT_EQ(pointerRegistrations, 1);
}

TEST_F(PageFactoryTest, RegisteringMovesTheCreatorIn)
{
    // A copy would run the creator's own code at start, in its family's
    // code, for a page nobody may open.
    struct CountedCreator {
        int *copies;
        explicit CountedCreator(int *counter) : copies(counter) {}
        // The counter is reached through a pointer, so a copy made anywhere inside the factory
        // shows up in the test's variable: one copy gives 1 and fails the check. Moves are not
        // counted.
        CountedCreator(const CountedCreator &other) : copies(other.copies) { ++*copies; }
        CountedCreator(CountedCreator &&) = default;
        BaseVC *operator()() const { return new FactoryProbePage; }
    };
    int copies = 0;
    PageFactory::registerPage("CountedPage", CountedCreator(&copies));
    EXPECT_EQ(copies, 0);
    delete PageFactory::create("CountedPage");
}
