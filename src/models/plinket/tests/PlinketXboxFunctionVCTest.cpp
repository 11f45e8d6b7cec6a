// The PlinketXbox function page: its header, its tabs and its 30 ms
// key-state poll against an emulated Plinket on virtual time; and the
// profile page reached from the home page's carousel.

#include "PlinketHubFixture.h"
#include "app/ShellHarness.h"

#include "models/plinket/PlinketXboxConfigVC.h"
#include "models/plinket/PlinketXboxFunctionVC.h"

#include "app/MainWindow.h"
#include "app/ModelRegistry.h"
#include "app/RootConfigView.h"
#include "app/RootVC.h"
#include "device/KData.h"
#include "gamepad/views/ControllerInputPoll.h"
#include "gamepad/views/FunctionTabPage.h"
#include "gamepad/views/GamepadConfigTableView.h"
#include "kit/FunctionBtnView.h"
#include "kit/KTextButtons.h"
#include "platform/Localizer.h"

#include <QLabel>
#include <QTest>

namespace {

// Holds the page under test and the count of its dismissals. open() replaces the page, and polls()
// consumes the recorded reports, so the tests work in turns of advancing virtual time and then
// counting.
class PlinketXboxFunctionTest : public PlinketHubTest
{
protected:
    void SetUp() override
    {
        PlinketHubTest::SetUp();
        // Both flags sit in process-wide singletons and would carry over from one test to the
        // next, so they are set here and put back in TearDown.
        KSaveKeyData::shared().isNeedSync = true;
        GamepadManager::shared().controlNeedStop = false;
    }
    void TearDown() override
    {
        // The page is destroyed first, while what the base fixture set up still exists.
        page.reset();
        KSaveKeyData::shared().isNeedSync = true;
        GamepadManager::shared().controlNeedStop = false;
        PlinketHubTest::TearDown();
    }
    void open(const QString &name = QStringLiteral("Arcade"))
    {
        // On a second call the new page is built before the old one is destroyed, so two pages
        // exist for a moment.
        page = std::make_unique<PlinketXboxFunctionVC>();
        page->resize(1100, 720);
        GamepadSlotConfig config = GamepadSlotConfig::defaultConfig();
        config.fileName = ConfigFileName::fromText(name);
        page->setConfigModel(config);
        page->dismissHandler = [this] { ++dismissed; };
        page->show();
        scheduler.runDue();
    }
    // The key-state requests written since the last call: each must be
    // 81 04 with header cmd 3, cmdParams 1 and nothing else.
    int polls()
    {
        int n = 0;
        for (const QByteArray &r : plinket->outputReports()) {
            // The size test comes first because at() needs a valid index; other traffic is
            // skipped, not counted as an error.
            if (r.size() < 6 || quint8(r.at(0)) != 0x81 || quint8(r.at(1)) != 0x04 || quint8(r.at(2)) != 3)
                continue;
            // mid() returns fewer bytes when the report is short, so a truncated request fails
            // this comparison too. It is still counted.
            EXPECT_EQ(r.mid(2, 16), QByteArray::fromHex("03000100000000000000000000000000"));
            ++n;
        }
        // Forgetting the reports here is what makes the next call count new requests alone.
        plinket->clearRecorded();
        return n;
    }

    std::unique_ptr<PlinketXboxFunctionVC> page;
    int dismissed = 0;
};

TEST_F(PlinketXboxFunctionTest, ThePollAsksEvery30MsOnlyWhileAllowedAndStopsOnBackOrDisconnect)
{
    open();
    // The mapping tab, shown first, keeps the poll silent; the macro
    // recorder clears the flag while it records.
    scheduler.advance(300);
    EXPECT_EQ(polls(), 0);
    // The flag is cleared by hand, without leaving the mapping tab, so the poll is tested apart
    // from the recorder.
    GamepadManager::shared().controlNeedStop = false;
    scheduler.advance(300);
    const int free = polls();
    // 300 ms at one request per 30 ms gives 10; one more or one less is accepted for where the
    // first tick falls.
    EXPECT_GE(free, 9);
    EXPECT_LE(free, 11);

    GamepadManager::shared().controlNeedStop = true;
    scheduler.advance(300);
    EXPECT_EQ(polls(), 0);
    GamepadManager::shared().controlNeedStop = false;
    scheduler.advance(300);
    EXPECT_GT(polls(), 0);

    // A disconnect stops it until the page is shown again.
    emit hub->usbDisconnected();
    // controlNeedStop is still false at this point, so the silence comes from the disconnect and
    // not from the flag.
    scheduler.advance(300);
    EXPECT_EQ(polls(), 0);
    page->hide();
    page->show();
    // Showing the page brings the mapping tab back, which holds the poll silent, so the flag has
    // to be cleared again before requests can be expected.
    GamepadManager::shared().controlNeedStop = false;
    scheduler.advance(300);
    EXPECT_GT(polls(), 0);

    page->back();
    EXPECT_EQ(dismissed, 1);
    scheduler.advance(300);
    EXPECT_EQ(polls(), 0);
    // The test owns the page, so it outlives back() and its poll can still be asked.
    EXPECT_FALSE(page->poll()->isActive());
}

TEST_F(PlinketXboxFunctionTest, TheHeaderTellsTheControllersProfileFromAStoredOne)
{
    struct Case {
        bool needSync;
        QString title;
        QString colour;
    };
    // The title and its colour change together: white for the profile in use on the controller,
    // orange for one that is not.
    const Case cases[] = {{true, L(QStringLiteral("当前配置")) + ":", QStringLiteral("#FFFFFF")},
                          {false, L(QStringLiteral("配置名（非当前启用配置)")) + ":", QStringLiteral("#FFA500")}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.needSync);
        // Set before open(), so the page is built and shown with this value.
        KSaveKeyData::shared().isNeedSync = c.needSync;
        open(QStringLiteral("Fight"));
        EXPECT_EQ(page->titleLb->text(), c.title);
        EXPECT_TRUE(page->titleLb->styleSheet().contains(c.colour));
        EXPECT_EQ(page->titleDetailLb->text(), "Fight");
        // The profile given to the page also becomes the shared current one, which is the copy the
        // macro tab edits.
        EXPECT_EQ(KSaveGamepadData::shared().currentGamepadConfig.fileName.text(), "Fight");
        // A language change keeps the colour.
        page->refreshUI();
        EXPECT_TRUE(page->titleLb->styleSheet().contains(c.colour));
    }
}

TEST_F(PlinketXboxFunctionTest, EachAppearanceOpensOnTheMappingTab)
{
    open();
    ASSERT_NE(page->topView, nullptr);
    QStringList titles;
    for (FunctionBtnView *b : page->topView->btnArr)
        titles << b->name();
    EXPECT_EQ(titles, (QStringList{L(QStringLiteral("映射")), L(QStringLiteral("宏")), L(QStringLiteral("SOCD"))}));
    EXPECT_EQ(page->topView->width(), 300);
    // A missing tab page ends the test here, before the lines below dereference it.
    for (FunctionType type : PlinketTopView::types())
        ASSERT_NE(page->tabPage(type), nullptr);
    EXPECT_EQ(page->functionType, FunctionType::lundenMapping);
    EXPECT_TRUE(page->tabPage(FunctionType::lundenMapping)->isVisible());

    QTest::mouseClick(page->topView->button(FunctionType::lundenMacro), Qt::LeftButton);
    EXPECT_EQ(page->functionType, FunctionType::lundenMacro);
    EXPECT_TRUE(page->tabPage(FunctionType::lundenMacro)->isVisible());
    EXPECT_FALSE(page->tabPage(FunctionType::lundenMapping)->isVisible());

    // The macro tab is selected when the page is hidden, so this shows that a new appearance drops
    // the earlier choice in the page's type, the button strip and the visible tab alike.
    page->hide();
    page->show();
    EXPECT_EQ(page->functionType, FunctionType::lundenMapping);
    EXPECT_EQ(page->topView->selected(), FunctionType::lundenMapping);
    EXPECT_TRUE(page->tabPage(FunctionType::lundenMapping)->isVisible());
    EXPECT_FALSE(page->tabPage(FunctionType::lundenMacro)->isVisible());
}

// Goes through the whole application shell instead of building the page directly, so the steps
// from home page to profile page to function page are the real ones.
class PlinketXboxFromHome : public VirtualTimeTest
{
protected:
    void SetUp() override
    {
        VirtualTimeTest::SetUp();
        // Pages are registered before the launch, so they can be found once a device is plugged
        // in.
        ModelRegistry::registerPages();
        h = std::make_unique<ShellHarness>(scheduler);
        ASSERT_EQ(h->launch(), AppDelegate::LaunchResult::Launched);
        h->window()->resize(1100, 720);
        h->settle();
    }
    void TearDown() override
    {
        // The harness was given the scheduler, so it goes before the base fixture is torn down.
        h.reset();
        KSaveKeyData::shared().isNeedSync = true;
        GamepadManager::shared().controlNeedStop = false;
        VirtualTimeTest::TearDown();
    }
    std::unique_ptr<ShellHarness> h;
};

TEST_F(PlinketXboxFromHome, TheCardOpensTheProfilePageWhichOpensTheFunctionPage)
{
    h->plug(h->makeDevice(QStringLiteral("plinket")));
    h->settle(2000);
    ASSERT_TRUE(h->showOnCarousel(DeviceType::S_Plinket));
    QTest::mouseClick(h->home()->configView->configBtn, Qt::LeftButton);
    h->settle(2000);
    // qobject_cast gives null both for no child and for a child of another class, so the one
    // assertion below covers both.
    auto *profiles = qobject_cast<PlinketXboxConfigVC *>(h->home()->currentChildViewController.data());
    ASSERT_NE(profiles, nullptr);
    EXPECT_FALSE(profiles->isReading());
    // Fatal on purpose: at(0) on the next line needs an entry.
    ASSERT_EQ(profiles->currentTbView->datas.size(), 1);
    EXPECT_EQ(profiles->currentTbView->datas.at(0).fileName.text(), "Arcade");

    profiles->currentTbView->clickHandle(1, 0, {}, 0);
    h->settle(100);
    auto *function = qobject_cast<PlinketXboxFunctionVC *>(profiles->currentChildViewController.data());
    ASSERT_NE(function, nullptr);
    EXPECT_TRUE(function->isVisible());
    EXPECT_EQ(function->titleDetailLb->text(), "Arcade");
    function->back();
    h->settle(100);
    // back() must also clear the profile page's child, not just hide the function page.
    EXPECT_EQ(profiles->currentChildViewController, nullptr);
}

} // namespace
