/*
 * Drives the PlinketPro function page against the fixture's emulated stick: tab switching, the
 * live-input poll, a language change and a config being applied. The page talks through the shared
 * PlinketProDataManager, so the fixture attaches that to the test's hub before building the page
 * and detaches it afterwards. GamepadManager's controlNeedStop is shared too: while it is true the
 * poll sends nothing, so the tests set it by hand to hold or release the poll.
 */
#include "PlinketProHubFixture.h"
#include "models/plinket_pro/PlinketProModel.h"

#include "models/plinket_pro/PlinketProFunctionVC.h"
#include "models/plinket_pro/PlinketProMappingView.h"
#include "models/plinket_pro/PlinketProSocdView.h"
#include "models/plinket_pro/PlinketProTabBar.h"

#include "gamepad/views/ControllerInputPoll.h"
#include "kit/FunctionBtnView.h"
#include "kit/KTextButtons.h"
#include "models/plinket_pro/PlinketProKeyPicker.h"
#include "platform/Localizer.h"

#include <QSignalSpy>
#include <QTest>

// The function page as the shell opens it: the program's PlinketPro
// transport on the test's hub.
class PlinketProFunctionVCTest : public PlinketProHubTest
{
public:
    void SetUp() override
    {
        PlinketProHubTest::SetUp();
        hub->registerDataManager(DataManagerFamily::PlinketPro,
                                 [](const QByteArray &r) { PlinketProDataManager::shared().handleInputReport(r); });
        PlinketProDataManager::shared().setHub(hub);
        GamepadManager::shared().controlNeedStop = false;
        page = std::make_unique<PlinketProFunctionVC>();
        page->resize(1100, 720);
    }
    void TearDown() override
    {
        // The page goes first, while the manager still has its hub. The hub is detached before the
        // base fixture tears down, since the shared manager outlives the test.
        page.reset();
        PlinketProDataManager::shared().failAll(QStringLiteral("test over"));
        PlinketProDataManager::shared().setHub(nullptr);
        GamepadManager::shared().controlNeedStop = false;
        PlinketProHubTest::TearDown();
    }

    // Live-input requests the controller got: 81 04, header command 3.
    int polls() const
    {
        int n = 0;
        for (const QByteArray &r : pro->outputReports())
            n += r.size() > 4 && quint8(r[0]) == 0x81 && r[1] == 4 && r[2] == 3 && r[3] == 0 && r[4] == 1 ? 1 : 0;
        return n;
    }

    std::unique_ptr<PlinketProFunctionVC> page;
};

TEST_F(PlinketProFunctionVCTest, TabBarOffersFourTabsAndSwapsTheShownTab)
{
    page->show();
    PlinketProTopView *bar = page->topView;
    ASSERT_EQ(bar->btnArr.size(), 4);
    EXPECT_EQ(bar->tabs(), (QList<FunctionType>{FunctionType::lundenMapping, FunctionType::lundenMacro,
                                                FunctionType::SOCD, FunctionType::light}));
    EXPECT_EQ(bar->selected(), FunctionType::lundenMapping);
    EXPECT_EQ(bar->btnArr[1]->geometry(), QRect(104, 0, 88, 86));
    EXPECT_NE(qobject_cast<PlinketProMappingView *>(page->currentTab()), nullptr);
    EXPECT_FALSE(page->currentTab()->isHidden());

    QTest::mouseClick(bar->button(FunctionType::SOCD), Qt::LeftButton);
    EXPECT_EQ(page->functionType, FunctionType::SOCD);
    auto *socd = qobject_cast<PlinketProSOCDView *>(page->currentTab());
    ASSERT_NE(socd, nullptr);
    EXPECT_FALSE(socd->isHidden());
    EXPECT_TRUE(page->tabPage(FunctionType::lundenMapping)->isHidden());
    int selected = 0;
    // Counted over the whole bar, since selected() alone would not show an old button still
    // marked.
    for (FunctionBtnView *b : bar->btnArr)
        selected += b->isSelec() ? 1 : 0;
    EXPECT_EQ(selected, 1);
    EXPECT_GE(socd->y(), 48 + 152 + 22);

    // Shown again, the page opens on the mapping tab.
    page->hide();
    page->show();
    EXPECT_EQ(page->functionType, FunctionType::lundenMapping);
    EXPECT_EQ(bar->selected(), FunctionType::lundenMapping);
    EXPECT_TRUE(socd->isHidden());
}

// The 30 ms poll of the page's controller sends only while no view holds
// it; "usbDisconnected" and back stop it until the page shows again.
TEST_F(PlinketProFunctionVCTest, PollsOnlyWhileReleasedAndStopsOnDisconnectionAndBack)
{
    page->show();
    EXPECT_TRUE(page->poll()->isActive());
    EXPECT_TRUE(GamepadManager::shared().controlNeedStop); // the mapping tab holds it
    scheduler.advance(300);
    EXPECT_EQ(polls(), 0);

    GamepadManager::shared().controlNeedStop = false; // as a recording recorder does
    // 300 ms at one tick per 30 ms gives 10 requests; the clock is the test's scheduler, so the
    // count is exact.
    scheduler.advance(300);
    EXPECT_EQ(polls(), 10);

    emit hub->usbDisconnected();
    EXPECT_FALSE(page->poll()->isActive());
    scheduler.advance(300);
    EXPECT_EQ(polls(), 10);

    page->hide();
    page->show();
    // The page opens on the mapping tab, which takes hold of the poll again, so the release has to
    // come after show(), not before.
    GamepadManager::shared().controlNeedStop = false;
    scheduler.advance(90);
    EXPECT_GT(polls(), 10);

    // No controller's card on show: the ticks still ask the page's own
    // controller, never the card shown.
    const int before = polls();
    auto device = std::exchange(hub->connectedGamepadDevice, nullptr);
    scheduler.advance(300);
    EXPECT_EQ(polls(), before + 10);
    hub->connectedGamepadDevice = device;

    bool dismissed = false;
    page->dismissHandler = [&] { dismissed = true; };
    page->backBtn->click();
    EXPECT_TRUE(dismissed);
    EXPECT_FALSE(page->poll()->isActive());
    // Time passes before anything is read, so that what leaving the page sends can reach the
    // stick. The count taken after it is the baseline that must not grow.
    scheduler.advance(300);
    EXPECT_EQ(pro->advancedConfig(), 0);
    const int atBack = polls();
    scheduler.advance(300);
    EXPECT_EQ(polls(), atBack);

    // Gone, the page leaves the poll free for the next function page.
    GamepadManager::shared().controlNeedStop = true;
    // The flag was set to true just before, so the false below has to come from the page's
    // destruction.
    page.reset();
    EXPECT_FALSE(GamepadManager::shared().controlNeedStop);
}

TEST_F(PlinketProFunctionVCTest, ALanguageChangeBuildsANewBarAndMappingTabAndKeepsTheTabShown)
{
    page->show();
    QTest::mouseClick(page->topView->button(FunctionType::SOCD), Qt::LeftButton);
    // A QPointer turns null when its object is deleted, which tells a rebuilt bar and mapping tab
    // from reused ones. The SOCD tab is kept, so a plain pointer to it stays valid.
    const QPointer<PlinketProTopView> oldBar = page->topView;
    const QPointer<FunctionTabPage> oldMapping = page->tabPage(FunctionType::lundenMapping);
    FunctionTabPage *socd = page->tabPage(FunctionType::SOCD);
    page->refreshUI();
    QApplication::processEvents();
    EXPECT_TRUE(oldBar.isNull());
    EXPECT_TRUE(oldMapping.isNull());
    EXPECT_EQ(page->tabPage(FunctionType::SOCD), socd);
    EXPECT_EQ(page->functionType, FunctionType::SOCD);
    EXPECT_EQ(page->topView->selected(), FunctionType::SOCD);
    EXPECT_FALSE(socd->isHidden());
    // topView is read again because refreshUI() replaced the bar; the click shows that the new bar
    // is connected to the page.
    QTest::mouseClick(page->topView->button(FunctionType::lundenMapping), Qt::LeftButton);
    EXPECT_FALSE(page->currentTab()->isHidden());
    EXPECT_NE(page->currentTab(), socd);
}

TEST_F(PlinketProFunctionVCTest, ApplyingASlotMakesItTheEditedSlot)
{
    // The values are set on the page's own configModel; applyConfigModel() then has to carry them
    // to the shared config, the title and the SOCD tab. The specialFeature pair ending in 0x40000
    // shows there as row 3.
    page->configModel.fileName = ConfigFileName::fromText(QStringLiteral("Arcade"));
    page->configModel.specialFeature = {0x20200911, 0x40000};
    page->applyConfigModel();
    EXPECT_EQ(PlinketProConfigData::shared().currentPlinketProConfig.fileName.text(), QStringLiteral("Arcade"));
    EXPECT_EQ(page->titleDetailLb->text(), QStringLiteral("Arcade"));
    EXPECT_EQ(qobject_cast<PlinketProSOCDView *>(page->tabPage(FunctionType::SOCD))->selectRow, 3);
}
