#include "models/corvat/tests/CorvatFunctionFixture.h"

#include "models/corvat/CorvatTopView.h"

#include "gamepad/ControllerAsk.h"
#include "support/LateControllerWrite.h"
#include "gamepad/views/ControllerInputPoll.h"
#include "device/GamepadDevice.h"
#include "device/GamepadHeader.h"
#include "kit/FunctionBtnView.h"
#include "kit/KImageView.h"
#include "kit/KTextButtons.h"

#include "platform/Localizer.h"

#include <QLabel>
#include <QTest>

namespace {

using M = GamepadMode;
using F = FunctionType;

using CorvatFunctionPageTest = CorvatFunctionTest;

TEST_F(CorvatFunctionPageTest, TheTabsFollowThePlatformWithLightingAndMotionLast)
{
    struct Case {
        M platform;
        QList<F> tabs;
        int barWidth;
    };
    const Case cases[] = {
        {M::xinputMode,
         {F::lundenMapping, F::lundenMacro, F::lundenJoy, F::lundenTrigger, F::lundenVibration, F::light, F::gyroscope},
         700},
        {M::dinputMode, {F::lundenMapping, F::lundenMacro, F::lundenJoy, F::lundenTrigger, F::light, F::gyroscope}, 600},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.platform));
        setPlatformAndSlot(c.platform, 0);
        ASSERT_TRUE(open());
        EXPECT_EQ(page->topView->tabs(), c.tabs);
        EXPECT_EQ(page->topView->width(), c.barWidth);
        EXPECT_EQ(page->topView->selected(), F::lundenMapping);
        EXPECT_EQ(page->functionType, F::lundenMapping);
        EXPECT_TRUE(page->currentTab()->isVisible());
        // Every page exists from the start, also the vibration page in D-input.
        for (F type : {F::lundenMapping, F::lundenJoy, F::lundenTrigger, F::lundenVibration, F::lundenMacro, F::light,
                       F::gyroscope})
            EXPECT_NE(page->tabPage(type), nullptr) << int(type);
        delete page.data();
    }
}

TEST_F(CorvatFunctionPageTest, TheHeaderShowsTheSlotPictureOnlyForTheControllersSlots)
{
    struct Case {
        bool isNeedSync;
        int row;
        QString picture; // empty: hidden
        QString title;
        int titleLeft;
    };
    const Case cases[] = {
        {true, 1, "开启有焦点-2", "当前配置", 78},
        {true, 2, "开启有焦点-3", "当前配置", 78},
        {false, 0, {}, "配置名（非当前启用配置)", 48},
        {true, 10, {}, "当前配置", 48},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.row);
        KSaveKeyData::shared().isNeedSync = c.isNeedSync;
        record().fileName = ConfigFileName::fromText("Arena");
        ASSERT_TRUE(open(c.row));
        EXPECT_EQ(page->picImageView->isVisible(), !c.picture.isEmpty());
        if (!c.picture.isEmpty())
            EXPECT_EQ(page->picImageView->imageName(), c.picture);
        EXPECT_EQ(page->titleLb->text(), L(c.title) + ":");
        EXPECT_EQ(page->titleLb->x(), c.titleLeft);
        EXPECT_EQ(page->titleLb->styleSheet().contains("#FFA500"), !c.isNeedSync);
        EXPECT_EQ(page->titleDetailLb->text(), "Arena");
        delete page.data();
    }
}

TEST_F(CorvatFunctionPageTest, ThePollRunsEvery15msOnEveryTabPausesWhileWritingAndStopsOnBack)
{
    ASSERT_TRUE(open());
    for (F type : {F::lundenMapping, F::lundenJoy, F::light}) {
        SCOPED_TRACE(int(type));
        page->selectTab(type);
        const int before = polls();
        wait(150);
        EXPECT_GE(polls() - before, 9);
        EXPECT_LE(polls() - before, 11);
    }
    GamepadManager::shared().controlNeedStop = true;
    const int paused = polls();
    wait(300);
    EXPECT_EQ(polls(), paused);
    GamepadManager::shared().controlNeedStop = false;
    wait(30);
    EXPECT_GT(polls(), paused);

    QTest::mouseClick(page->backBtn, Qt::LeftButton);
    EXPECT_EQ(dismissals, 1);
    EXPECT_FALSE(page->poll()->isActive());
    const int stopped = polls();
    wait(300);
    EXPECT_EQ(polls(), stopped);

    // A removal stops it as well; a page gone leaves nothing running.
    page->hide();
    page->show();
    EXPECT_TRUE(page->poll()->isActive());
    backend->unplug(corvat);
    scheduler.runDue();
    EXPECT_FALSE(page->poll()->isActive());
    delete page.data();
    wait(100);
}

// A tab change saves the pieces written since the last save, once; with
// none written (the page only looked at) it writes nothing. The shown tab
// again is no change.
TEST_F(CorvatFunctionPageTest, ATabChangeSavesOnlyWhatWasWrittenSinceTheLastSave)
{
    struct Case {
        const char *name;
        bool pieceWritten; // a configuration piece went out after opening, its save not yet
        QList<int> saves;  // the saves seen after each click of `order`
    };
    const F order[] = {F::lundenJoy, F::lundenJoy, F::light, F::lundenTrigger, F::lundenTrigger, F::gyroscope,
                       F::lundenMapping};
    const Case cases[] = {
        {"nothing written", false, {0, 0, 0, 0, 0, 0, 0}},
        {"a piece written, not saved", true, {1, 1, 1, 1, 1, 1, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(open());
        EXPECT_EQ(saves(), 0) << "the first tab when the page is shown";
        if (c.pieceWritten) {
            const auto device = rig->hub->connectedGamepadDevice;
            ASSERT_NE(device, nullptr);
            const QByteArray name = corvat->block().mid(0, 2);
            GamepadHeader h;
            h.cmd = rawValue(GamepadCustomCommand::customWriteDataCmd);
            h.len = 2;
            h.totalLen = quint32(corvat->block().size());
            ASSERT_TRUE(device->writeRawReport(hex("81 04") + h.toBytes() + name));
            settle();
        }
        forget();
        for (int i = 0; i < int(std::size(order)); ++i) {
            QTest::mouseClick(page->topView->button(order[i]), Qt::LeftButton);
            wait(50);
            EXPECT_EQ(saves(), c.saves[i]) << int(order[i]);
        }
        delete page.data();
    }
}

// The save a tab change asks for while a write of the page is out on the
// controller's line, answered late: it waits its turn, so nothing else goes
// out until the write is answered, the write ends on its own answer, and
// the save follows.
TEST_F(CorvatFunctionPageTest, ATabChangesSaveWaitsForTheWriteOut)
{
    ASSERT_TRUE(open());
    const auto device = rig->hub->connectedGamepadDevice;
    ASSERT_NE(device, nullptr);
    forget();
    std::optional<ControllerAsk::Result> ended;
    const QByteArray piece = askLateFirstPiece(device, *corvat, 400, ended);
    QTest::mouseClick(page->topView->button(F::light), Qt::LeftButton);
    wait(200);
    ASSERT_EQ(sent().size(), 1) << "only the write is out";
    EXPECT_TRUE(sent().at(0).startsWith(piece.mid(2)));
    EXPECT_FALSE(ended.has_value());
    wait(500);
    ASSERT_TRUE(ended.has_value());
    EXPECT_TRUE(ended->has_value()) << "the write ends on its own answer";
    EXPECT_EQ(saves(), 1);
    ASSERT_GE(sent().size(), 2);
    EXPECT_TRUE(isSave(sent().at(1))) << "the save next, before the tab's own requests";
    delete page.data();
}

} // namespace
