// The SGassin profile list opened from the home page's carousel, then the
// function page opened from one of its slots.

#include "models/gassin/SGassinConfigVC.h"
#include "models/gassin/SGassinFunctionVC.h"

#include "app/ShellHarness.h"
#include "support/TestSupport.h"

#include "app/ModelRegistry.h"
#include "app/RootVC.h"
#include "app/RootConfigView.h"
#include "kit/KTextButtons.h"
#include "app/MainWindow.h"

#include <QTest>

namespace {

// Runs the whole application shell on virtual time, so the pages are reached through real
// navigation and not built directly.
class SGassinProfileFromHome : public VirtualTimeTest
{
protected:
    void SetUp() override
    {
        VirtualTimeTest::SetUp();
        ModelRegistry::registerPages();
        h = std::make_unique<ShellHarness>(scheduler);
        ASSERT_EQ(h->launch(), AppDelegate::LaunchResult::Launched);
        h->window()->resize(1100, 720);
        h->settle();
    }
    // The harness was built on the base class's scheduler, so it is destroyed before the base is
    // torn down.
    void TearDown() override
    {
        h.reset();
        VirtualTimeTest::TearDown();
    }

    std::unique_ptr<ShellHarness> h;
};

TEST_F(SGassinProfileFromHome, TheCardOpensTheListWhichOpensTheFunctionPage)
{
    h->plug(h->makeDevice(QStringLiteral("sgassin")));
    h->settle(2000);
    // The settling time before this lets the plugged device reach the carousel; without its card
    // there would be nothing to click.
    ASSERT_TRUE(h->showOnCarousel(DeviceType::S_Gassin));
    QTest::mouseClick(h->home()->configView->configBtn, Qt::LeftButton);
    h->settle(2000);
    auto *list = qobject_cast<SGassinConfigVC *>(h->home()->currentChildViewController.data());
    ASSERT_NE(list, nullptr);
    // The list must have finished reading before its rows are checked: one for each of the three
    // slots, with Shooter in the first.
    EXPECT_FALSE(list->isReading());
    ASSERT_EQ(list->currentRows.size(), 3);
    EXPECT_EQ(list->currentRows.at(0).fileName.text(), "Shooter");

    list->currentRowClicked(true, 0);
    h->settle(100);
    auto *function = qobject_cast<SGassinFunctionVC *>(list->currentChildViewController.data());
    ASSERT_NE(function, nullptr);
    EXPECT_EQ(function->currentRow, 0);
    EXPECT_TRUE(function->isVisible());
    function->back();
    h->settle(100);
    // Going back must remove the function page from the list page, leaving the list without a
    // child.
    EXPECT_EQ(list->currentChildViewController, nullptr);
}

} // namespace
